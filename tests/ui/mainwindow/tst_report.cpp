/*
 * Checks the reading report: the spread header and card section that WriteSpreadHeader and
 * WriteCardReadings write into a TextEditRichText over a QTextEdit. The whole text is checked for
 * many spreads, alongside emphasis, alignment and rule paragraphs. The box's CR LF view of the
 * document is checked against Qt's one paragraph per line, along with caret placement and writes
 * inside a Batch. Expected texts are built from small helpers that mirror each piece of the
 * report, so a row's expectation reads as the sequence of blocks the writers produce. Each test
 * makes its own ReadingDisplay, so no state passes between rows.
 */
#include "core/platform/maker.h"
#include "core/reading/deck.h"
#include "core/reading/report.h"
#include "core/reading/spreaddefinition.h"
#include "core/reading/spreads.h"
#include "ui/mainwindow/texteditrichtext.h"
#include "ui/widgets/twipsplacement.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>
#include <functional>

using namespace kesto;
using namespace Qt::StringLiterals;

namespace {

// Line break of the report text as the box reports it; the QTextEdit itself holds paragraphs
// instead, which wholeText checks by swapping each CR LF for a single newline.
const QString kCrLf = u"\r\n"_s;

// A separator line is 512 blanks; the tests find separator paragraphs by comparing a block's whole
// text with this.
QString separator() { return QString(512, QLatin1Char(' ')); }

QString banner()
{
    // Forum line, a blank line, then the "Visit ", site address and "Now " lines each ending in a
    // blank, then a separator; emphasisAndAlignment expects those three short lines centred and
    // alone in their paragraphs.
    return maker::forumName()
        + u" the most popular online discussion forum. A place to learn, to share and to make new friends."_s + kCrLf
        + kCrLf + u"Visit "_s + kCrLf + maker::siteAddress() + u" "_s + kCrLf + u"Now "_s + kCrLf + separator() + kCrLf;
}

QString spreadPart(const QString &heading, SpreadIndex index, bool emptyLineAfterHeading,
                   bool emptyLineAfterDescription)
{
    // Heading, an optional blank line, description, an optional blank line, then a separator and
    // one blank line. With both flags false this is heading CR LF description CR LF separator CR
    // LF CR LF; each true flag adds one more CR LF at its place.
    return heading + (emptyLineAfterHeading ? kCrLf : QString()) + kCrLf + SpreadByIndex(index)->description
        + (emptyLineAfterDescription ? kCrLf : QString()) + kCrLf + separator() + kCrLf + kCrLf;
}

// A position's title and meaning joined below.
QString below(SpreadIndex index, int position)
{
    // Expected text for a position joined below its title: the title, one line break, then the
    // meaning.
    const SpreadPosition *p = PositionText(index, position);
    return p->title + kCrLf + p->meaning;
}

// One position block after its position text.
QString card(CardId id, bool reversed)
{
    // Two line breaks normally open a card block; only card 0 reversed gets one. For example
    // card(33, false) is CR LF CR LF, title, CR LF, meaning, CR LF, separator, CR LF.
    const QString lead = (id == 0 && reversed) ? kCrLf : kCrLf + kCrLf;
    return lead + CardTitle(id, reversed) + kCrLf + CardMeaning(id, reversed) + kCrLf + separator() + kCrLf;
}

// What a card id outside the deck leaves behind: just its separator line.
QString separatorOnly() { return kCrLf + separator() + kCrLf; }

QString closing()
{
    // Starts with a line break of its own, so it sits one blank line below the last card block's
    // separator.
    return kCrLf + u"Thank You for using Kesto. Come spend some time with us online at "_s + maker::siteAddress()
        + u". The best online discussion forum for every esoteric."_s + kCrLf;
}

// Where two texts first differ, with a little context, for a readable failure.
QByteArray difference(const QString &actual, const QString &expected)
{
    // i ends as the length of the common prefix, equal to the shorter length when one text starts
    // the other.
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual.at(i) == expected.at(i))
        ++i;
    // Shows up to 80 characters starting 40 before the difference, for example characters 60 to
    // 139 when i is 100, with CR and LF escaped so the message stays on one line.
    const auto show = [i](const QString &s) {
        return s.mid(qMax<qsizetype>(0, i - 40), 80).replace(u"\r"_s, u"\\r"_s).replace(u"\n"_s, u"\\n"_s);
    };
    return QStringLiteral("first difference at %1 (lengths %2 and %3)\n  actual:   ...%4...\n  expected: ...%5...")
        .arg(i)
        .arg(actual.size())
        .arg(expected.size())
        .arg(show(actual), show(expected))
        .toUtf8();
}

// Evaluates each argument once into a local; the do-while makes the macro a single statement after
// an if.
#define COMPARE_TEXT(actual, expected)                      \
    do {                                                    \
        const QString a_ = (actual);                        \
        const QString e_ = (expected);                      \
        QVERIFY2(a_ == e_, difference(a_, e_).constData()); \
    } while (false)

// std::nullopt is passed as cards or reversed in some rows to test readings without those lists.
CurrentReading readingOf(const QString &spreadName, bool manual, const CardArray &cards, const CardArray &reversed)
{
    CurrentReading r;
    r.spreadName = spreadName;
    r.isManualPick = toFlag(manual);
    r.drawnCards = cards;
    r.reversedCards = reversed;
    return r;
}

// The reading display as the main window has it: a narrow box.
struct ReadingDisplay
{
    // The box is read-only as in the main window; the size fixes where lines wrap and what the
    // scroll test sees.
    ReadingDisplay()
    {
        edit.resize(px(&edit, 3645), px(&edit, 8875));
        edit.setReadOnly(true);
    }
    // Declared before box so it is constructed first and destroyed last, since box is given its
    // address.
    QTextEdit edit;
    TextEditRichText box{&edit};
};

// Document range of the first occurrence of a text (no line breaks in it).
std::pair<int, int> rangeOf(const QTextDocument *doc, const QString &text, int from = 0)
{
    // QTextDocument::find matches within one paragraph, so a text spanning a line break is not
    // found; a miss gives a null cursor whose range everyChar rejects.
    const QTextCursor found = doc->find(text, from, QTextDocument::FindCaseSensitively);
    return {found.selectionStart(), found.selectionEnd()};
}

// True when every character in [start, end) satisfies the check.
template<typename Check>
bool everyChar(const QTextDocument *doc, std::pair<int, int> range, Check check)
{
    // A missing or empty range fails the check instead of passing with nothing to check.
    if (range.first < 0 || range.second <= range.first)
        return false;
    // QTextCursor needs a non-const document; this cursor only moves and reads formats.
    QTextCursor c(const_cast<QTextDocument *>(doc));
    for (int p = range.first; p < range.second; ++p) {
        c.setPosition(p + 1); // the format of the character before the cursor
        if (!check(c.charFormat()))
            return false;
    }
    return true;
}

// Checks only the weight, so underlining does not matter here.
bool isBold(const QTextCharFormat &f) { return f.fontWeight() == QFont::Bold; }
// Plain means neither bold nor underlined.
bool isPlain(const QTextCharFormat &f) { return f.fontWeight() != QFont::Bold && !f.fontUnderline(); }
// The separator format: underlined without bold.
bool isUnderlinedOnly(const QTextCharFormat &f) { return f.fontUnderline() && f.fontWeight() != QFont::Bold; }

Qt::Alignment alignmentAt(const QTextDocument *doc, int position)
{
    // Masked to the horizontal bits so the result compares equal to Qt::AlignLeft or
    // Qt::AlignHCenter.
    return doc->findBlock(position).blockFormat().alignment() & Qt::AlignHorizontal_Mask;
}

} // namespace

// QTest runs the private slots in declaration order; each _data slot feeds the slot of the same
// name.
class tst_Report : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wholeText_data();
    void wholeText();
    void noBoundsWritesNothing();
    void emphasisAndAlignment();
    void cardSectionFollowsCaret();
    void headerGoesAtTheEnd();
    void boxSpeaksCrLf();
    void separatorIsARule();
    void batchWritesTheSame_data();
    void batchWritesTheSame();
    void batchedReportScrollsWhole();
};

// Each row pairs a reading with the full report text, CR LF line breaks included, that the header
// and card section together must produce.
void tst_Report::wholeText_data()
{
    QTest::addColumn<CurrentReading>("reading");
    QTest::addColumn<QString>("expected");

    // Ten card ids for the ten Celtic Cross positions.
    const QList<qint32> celtic{6, 21, 77, 30, 45, 12, 0, 55, 3, 60};
    const QList<qint32> celticReversed{77, 55};
    // Position i + 1 gets its below-joined text and then card i, reversed whenever that card's id
    // appears in celticReversed.
    const auto celticSection = [&] {
        QString s;
        for (int i = 0; i < celtic.size(); ++i)
            s += below(kCelticCross, i + 1) + card(celtic[i], celticReversed.contains(celtic[i]));
        return s;
    };
    // Celtic Cross has no blank line after its heading or its description.
    const QString celticHeader
        = banner() + spreadPart(u"Spread Type - Celtic Cross Spread"_s, kCelticCross, false, false);

    // The spare slot holds card 0; reporting it would add a block for Death.
    QTest::newRow("celtic cross automatic")
        << readingOf(u"Celtic Cross"_s, false, QList<qint32>(celtic) << 0, celticReversed)
        << celticHeader + celticSection() + closing();
    // A manual pick of exactly ten cards reports the same text as the automatic draw with its
    // extra card 0.
    QTest::newRow("celtic cross manual") << readingOf(u"Celtic Cross"_s, true, celtic, celticReversed)
                                         << celticHeader + celticSection() + closing();

    // An inline position line: the "Card 1:" text runs into its meaning on one line, and the
    // trailing card 0 is not reported.
    QTest::newRow("one card") << readingOf(u"One Card"_s, false, QList<qint32>{33, 0}, std::nullopt)
                              << banner() + u"Spread Type - One Card"_s + kCrLf + SpreadByIndex(kOneCard)->description
            + kCrLf + kCrLf + separator() + kCrLf + kCrLf
            + u"Card 1:  This represents the most important factor that affects the issue in hand."_s + card(33, false)
            + closing();

    // This spread has a blank line after its heading; card 4 is the one reversed.
    QTest::newRow("eliphas levy wheel") << readingOf(u"Eliphas Levy Wheel Spread(Halvery)"_s, true,
                                                     QList<qint32>{1, 2, 3, 4, 5}, QList<qint32>{4})
                                        << banner()
            + spreadPart(u"Spread Type - Eliphas Levy Wheel Spread(Halvery)"_s, kEliphasLevyWheel, true, false)
            + below(kEliphasLevyWheel, 1) + card(1, false) + below(kEliphasLevyWheel, 2) + card(2, false)
            + below(kEliphasLevyWheel, 3) + card(3, false) + below(kEliphasLevyWheel, 4) + card(4, true)
            + below(kEliphasLevyWheel, 5) + card(5, false) + closing();

    // Positions here are single inline lines, each followed directly by its card block; the sixth
    // id, 0, adds nothing.
    QTest::newRow("line spread") << readingOf(u"The Line Spread"_s, false, QList<qint32>{22, 23, 24, 25, 26, 0},
                                              std::nullopt)
                                 << banner() + spreadPart(u"Spread Type - The Line Spread"_s, kLineSpread, false, false)
            + u"Card 1 - This card represents the distant past."_s + card(22, false)
            + u"Card 2 - This card represents the recent past."_s + card(23, false)
            + u"Card 3 - This card represents the present."_s + card(24, false)
            + u"Card 4 - This card represents the near future."_s + card(25, false)
            + u"Card 5 - This card represents the distant future."_s + card(26, false) + closing();

    // Death's reversed title follows one line break, not two.
    QTest::newRow("death reversed") << readingOf(u"One Card"_s, true, QList<qint32>{0}, QList<qint32>{0})
                                    << banner() + spreadPart(u"Spread Type - One Card"_s, kOneCard, false, true)
            + u"Card 1:  This represents the most important factor that affects the issue in hand."_s + kCrLf
            + u"Death - Reversed"_s + kCrLf + CardMeaning(0, true) + kCrLf + separator() + kCrLf + closing();

    // Orientation follows the card id: the card listed first in reversedCards lies at position 3.
    QTest::newRow("reversed by card, not position")
        << readingOf(u"Three Cards"_s, false, QList<qint32>{14, 7, 40, 0}, QList<qint32>{40})
        << banner() + spreadPart(u"Spread Type - Three Cards"_s, kThreeCards, false, true) + below(kThreeCards, 1)
            + card(14, false) + below(kThreeCards, 2) + card(7, false) + below(kThreeCards, 3) + card(40, true)
            + closing();

    // A user's spread: its list name as the heading, its description, no blank lines of the
    // built-in spreads' own; an inline title without blanks at its end gets two.
    {
        // A user's spread: one position joined below and two joined inline, one of the inline
        // titles already ending in two blanks.
        SpreadDefinition own;
        own.listName = u"Path Ahead"_s;
        own.description = u"Where the road leads."_s;
        // Below joins title and meaning with a line break; Inline puts them on one line, and the
        // expected text shows "Then:" gaining two blanks while "Last:  " gains none.
        own.positions = {SpreadPlace{u"The Step"_s, u"What to do first."_s, PositionJoin::Below, {}, false},
                         SpreadPlace{u"Then:"_s, u"What follows."_s, PositionJoin::Inline, {}, true},
                         SpreadPlace{u"Last:  "_s, u"Where it ends."_s, PositionJoin::Inline, {}, false}};
        // Card 40 is reversed; the trailing 0 is not reported.
        CurrentReading r = readingOf(own.listName, false, QList<qint32>{8, 40, 61, 0}, QList<qint32>{40});
        // The reading points to a const copy of the definition, so later changes to own do not
        // reach it.
        r.userSpread = std::make_shared<const SpreadDefinition>(own);
        QTest::newRow("user spread") << r
                                     << banner() + u"Spread Type - Path Ahead"_s + kCrLf + own.description + kCrLf
                + separator() + kCrLf + kCrLf + u"The Step"_s + kCrLf + u"What to do first."_s + card(8, false)
                + u"Then:  What follows."_s + card(40, true) + u"Last:  Where it ends."_s + card(61, false)
                + closing();
        // A name that is also a built-in spread's prints the user's spread all the same.
        CurrentReading shadow = r;
        // The copy keeps userSpread, so only the name changes and the expected text stays that of
        // the user's spread.
        shadow.spreadName = u"Celtic Cross"_s;
        QTest::newRow("user spread named like a built-in one")
            << shadow
            << banner() + u"Spread Type - Path Ahead"_s + kCrLf + own.description + kCrLf + separator() + kCrLf
                + kCrLf + u"The Step"_s + kCrLf + u"What to do first."_s + card(8, false) + u"Then:  What follows."_s
                + card(40, true) + u"Last:  Where it ends."_s + card(61, false) + closing();
    }

    // Name "-1": after the banner come only the card blocks, with no heading, description or
    // position texts; card 63 is reversed.
    QTest::newRow("no spread chosen") << readingOf(u"-1"_s, false, QList<qint32>{5, 63, 0}, QList<qint32>{63})
                                      << banner() + card(5, false) + card(63, true) + closing();

    // An unknown card gets only its separator; the next position still has its own number.
    QTest::newRow("card ids outside the deck")
        << readingOf(u"Two Cards"_s, true, QList<qint32>{78, 9, -1}, std::nullopt)
        << banner() + spreadPart(u"Spread Type - Two Cards"_s, kTwoCards, false, true) + separatorOnly() + u"Card 2: "_s
            + PositionText(kTwoCards, 2)->meaning + card(9, false) + separatorOnly() + closing();
}

// Writes the header and then the card section at the caret the header left, which is the end of
// the text.
void tst_Report::wholeText()
{
    QFETCH(CurrentReading, reading);
    QFETCH(QString, expected);

    // A fresh display per row, so no text or caret carries over.
    ReadingDisplay display;
    WriteSpreadHeader(display.box, reading);
    QVERIFY(WriteCardReadings(display.box, reading));
    COMPARE_TEXT(display.box.text(), expected);
    // The caret counts in the box's CR LF text, where each line break is two characters, so after
    // the whole report it equals the expected length.
    QCOMPARE(display.box.caret(), expected.size());
    // The document itself holds one paragraph per line.
    COMPARE_TEXT(display.edit.toPlainText(), QString(expected).replace(kCrLf, u"\n"_s));
}

// A reading with no drawn cards: the header is still written, but the card section writes nothing
// and reports failure.
void tst_Report::noBoundsWritesNothing()
{
    const CurrentReading reading = readingOf(u"One Card"_s, false, std::nullopt, QList<qint32>{3});
    ReadingDisplay display;
    WriteSpreadHeader(display.box, reading);
    const QString header = display.box.text();
    QCOMPARE(header, banner() + spreadPart(u"Spread Type - One Card"_s, kOneCard, false, true));

    // False here means nothing was written, so the text must still be the header alone.
    QVERIFY(!WriteCardReadings(display.box, reading));
    COMPARE_TEXT(display.box.text(), header);
}

// Writes a Three Cards reading with card 7 reversed and checks emphasis and paragraph alignment
// piece by piece.
void tst_Report::emphasisAndAlignment()
{
    const CurrentReading reading = readingOf(u"Three Cards"_s, true, QList<qint32>{14, 7, 40}, QList<qint32>{7});
    ReadingDisplay display;
    WriteSpreadHeader(display.box, reading);
    WriteCardReadings(display.box, reading);
    const QTextDocument *doc = display.edit.document();

    // Banner: bold throughout; the three lines after the forum line are centred, the rest left.
    const auto forumLine = rangeOf(doc, maker::forumName() + u" the most popular"_s);
    QVERIFY(everyChar(doc, forumLine, isBold));
    // The forum line is left-aligned, unlike the three lines below it.
    QCOMPARE(alignmentAt(doc, forumLine.first), Qt::AlignLeft);
    for (const QString &line : QStringList{u"Visit "_s, maker::siteAddress() + u" "_s, u"Now "_s}) {
        const auto range = rangeOf(doc, line);
        QVERIFY2(everyChar(doc, range, isBold), qPrintable(line));
        QCOMPARE(alignmentAt(doc, range.first), Qt::AlignHCenter);
        // Each centred line is its own whole paragraph, so the centring belongs to it alone.
        QCOMPARE(doc->findBlock(range.first).text(), line);
    }

    // Heading bold, description plain.
    const auto heading = rangeOf(doc, u"Spread Type - Three Cards"_s);
    QVERIFY(everyChar(doc, heading, isBold));
    QVERIFY(everyChar(doc, rangeOf(doc, SpreadByIndex(kThreeCards)->description), isPlain));

    // Position titles and card titles bold; meanings plain.
    int from = heading.second;
    for (int p = 1; p <= 3; ++p) {
        const SpreadPosition *position = PositionText(kThreeCards, p);
        const auto title = rangeOf(doc, position->title, from);
        QVERIFY(everyChar(doc, title, isBold));
        QVERIFY(everyChar(doc, rangeOf(doc, position->meaning, title.second), isPlain));
        // Same ids as the reading; 7 is the only reversed one, which picks the reversed title and
        // meaning.
        const CardId id = QList<qint32>{14, 7, 40}.at(p - 1);
        const auto cardTitle = rangeOf(doc, CardTitle(id, id == 7), title.second);
        QVERIFY(everyChar(doc, cardTitle, isBold));
        const auto cardMeaning = rangeOf(doc, CardMeaning(id, id == 7), cardTitle.second);
        QVERIFY(everyChar(doc, cardMeaning, isPlain));
        from = cardMeaning.second;
    }
    // The closing line is bold as well.
    QVERIFY(everyChar(doc, rangeOf(doc, u"Thank You for using Kesto."_s), isBold));

    // Every separator: 512 underlined, not bold blanks, left-aligned, alone in its paragraph.
    int separators = 0;
    // Counts separator paragraphs: two in the header (banner and spread part) and one per card, so
    // 2 + 3 for three cards.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block.text() != separator())
            continue;
        ++separators;
        // Checks the 512 blanks of the block, that is all of its characters.
        QVERIFY(everyChar(doc, {block.position(), block.position() + 512}, isUnderlinedOnly));
        QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }
    QCOMPARE(separators, 2 + 3);
}

// The card section is inserted at the caret, not appended: the header text before the caret stays
// in front and the rest moves after the section.
void tst_Report::cardSectionFollowsCaret()
{
    const CurrentReading reading = readingOf(u"One Card"_s, true, QList<qint32>{57}, std::nullopt);
    // One Card, manual pick, card 57 upright: the inline position line, its card block and the
    // closing.
    const QString section = u"Card 1:  This represents the most important factor that affects the issue in hand."_s
        + card(57, false) + closing();

    // The caret at the start of the heading line (after many CR LFs) and at the very start.
    for (const int caret : {int(banner().size()), 0}) {
        ReadingDisplay display;
        WriteSpreadHeader(display.box, reading);
        const QString header = display.box.text();
        display.box.setCaret(caret);
        WriteCardReadings(display.box, reading);
        // The section lands between header.left(caret) and header.mid(caret), and the caret ends
        // just after it.
        COMPARE_TEXT(display.box.text(), header.left(caret) + section + header.mid(caret));
        QCOMPARE(display.box.caret(), caret + section.size());
    }
}

// Unlike the card section, the header ignores the caret and goes after all existing text.
void tst_Report::headerGoesAtTheEnd()
{
    // The header is appended even when the caret stands elsewhere.
    ReadingDisplay display;
    display.box.insert(u"earlier\r\ntext"_s);
    display.box.setCaret(2);
    // The overload taking only a name; "-1" writes the banner alone.
    WriteSpreadHeader(display.box, u"-1"_s);
    COMPARE_TEXT(display.box.text(), u"earlier\r\ntext"_s + banner());
}

void tst_Report::boxSpeaksCrLf()
{
    ReadingDisplay display;
    TextEditRichText &box = display.box;
    // Four paragraphs: "ab", "cd", an empty one and "ef"; in CR LF form that is 2 + 2 + 2 + 2 + 2
    // + 2 = 12 characters.
    box.insert(u"ab\r\ncd\r\n\r\nef"_s);
    QCOMPARE(box.text(), u"ab\r\ncd\r\n\r\nef"_s);
    QCOMPARE(box.caret(), 12);
    QCOMPARE(display.edit.document()->blockCount(), 4);

    // Counting a, b, CR, LF, position 4 is the start of the second line.
    box.setCaret(4); // before "c"
    QCOMPARE(box.caret(), 4);
    box.insert(u"X"_s);
    QCOMPARE(box.text(), u"ab\r\nXcd\r\n\r\nef"_s);
    QCOMPARE(box.caret(), 5);

    // In "ab\r\nXcd\r\n\r\nef", position 9 is the CR that begins the empty line's break, so the
    // insert fills the empty line.
    box.setCaret(9); // the empty line
    box.insert(u"Y"_s);
    QCOMPARE(box.text(), u"ab\r\nXcd\r\nY\r\nef"_s);

    // A caret between CR and LF would split the break, so it moves back to before the CR.
    box.setCaret(3); // between CR and LF: before the line break
    QCOMPARE(box.caret(), 2);

    // Past the end the caret clamps to the text length.
    box.setCaret(1000);
    QCOMPARE(box.caret(), int(box.text().size()));
    box.setCaret(-1); // refused
    QCOMPARE(box.caret(), int(box.text().size()));

    // A lone CR or LF also starts a paragraph.
    box.insert(u"\ng\rh"_s);
    QCOMPARE(box.text(), u"ab\r\nXcd\r\nY\r\nef\r\ng\r\nh"_s);

    // Inserting replaces a selection made in the display.
    QTextCursor cursor = display.edit.textCursor();
    cursor.setPosition(0);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    display.edit.setTextCursor(cursor);
    // With a selection, the box's caret is reported at its start.
    QCOMPARE(box.caret(), 0);
    box.insert(u"Z"_s);
    QCOMPARE(box.text(), u"Z\r\nXcd\r\nY\r\nef\r\ng\r\nh"_s);
}

// One Card with one card gives three separators: the banner's, the spread part's and the card's.
void tst_Report::separatorIsARule()
{
    const CurrentReading reading = readingOf(u"One Card"_s, true, QList<qint32>{8}, std::nullopt);
    ReadingDisplay display;
    WriteSpreadHeader(display.box, reading);
    WriteCardReadings(display.box, reading);
    const QTextDocument *doc = display.edit.document();

    // Qt draws no underline under blanks at a line's end, so the separator paragraphs, and only
    // they, carry a rule across the box.
    QList<int> rules;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // isRuleBlock is true for exactly the blocks whose text is a separator.
        QCOMPARE(TextEditRichText::isRuleBlock(block), block.text() == separator());
        if (TextEditRichText::isRuleBlock(block)) {
            rules.append(block.blockNumber());
            // Each rule spans the full width of the box.
            QCOMPARE(block.blockFormat().lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth),
                     QTextLength(QTextLength::PercentageLength, 100));
        }
    }
    QCOMPARE(rules.size(), 3);

    // Text typed into a separator turns it back into an ordinary paragraph.
    const QTextBlock first = doc->findBlockByNumber(rules.first());
    // Box carets count two characters per line break and document positions one, so adding the
    // block number converts the paragraph's document position to a caret; 10 more lands ten blanks
    // into the separator.
    display.box.setCaret(int(first.position() + first.blockNumber() + 10));
    display.box.insert(u"x"_s);
    QVERIFY(!TextEditRichText::isRuleBlock(doc->findBlockByNumber(rules.first())));

    // Blanks that are not underlined are no rule.
    ReadingDisplay other;
    // Inserted with the box's default format, so the blanks are not underlined.
    other.box.insert(separator() + kCrLf);
    QVERIFY(!TextEditRichText::isRuleBlock(other.edit.document()->firstBlock()));
}

namespace {

// Everything the report sets, paragraph by paragraph: alignment, rule, and each run of
// characters with its emphasis.
QString formatsOf(const QTextDocument *doc)
{
    // One line per paragraph: "[alignment rule]" followed by " length" plus b and u for each
    // fragment; a centred bold paragraph "first" reads "[4] 5b".
    QString out;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        out += u"[%1%2]"_s.arg(int(format.alignment() & Qt::AlignHorizontal_Mask))
                   .arg(TextEditRichText::isRuleBlock(block) ? u" rule"_s : QString());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            out += u" %1%2%3"_s.arg(fragment.length())
                       .arg(fragment.charFormat().fontWeight() == QFont::Bold ? u"b"_s : QString())
                       .arg(fragment.charFormat().fontUnderline() ? u"u"_s : QString());
        }
        out += u"\n"_s;
    }
    return out;
}

// A display prepared the same way for a direct and a batched write.
using Preparation = std::function<void(ReadingDisplay &)>;
using Writing = std::function<void(TextEditRichText &)>;

} // namespace

// Each row is a preparation and a write; batchWritesTheSame runs both with and without a Batch and
// expects the same document.
void tst_Report::batchWritesTheSame_data()
{
    QTest::addColumn<Preparation>("prepare");
    QTest::addColumn<Writing>("write");

    // Eleven ids with the trailing 0; nine of the ten reported cards are reversed.
    const CurrentReading celtic = readingOf(u"Celtic Cross"_s, false,
                                            QList<qint32>{3, 17, 25, 40, 52, 61, 70, 8, 33, 77, 0},
                                            QList<qint32>{3, 25, 40, 52, 61, 70, 8, 33, 77});
    // Card 0 reversed, which gives its block a single leading line break.
    const CurrentReading three = readingOf(u"Three Cards"_s, true, QList<qint32>{14, 0, 40}, QList<qint32>{0});
    const Preparation nothing = [](ReadingDisplay &) {};

    QTest::newRow("header into an empty display")
        << nothing << Writing([celtic](TextEditRichText &box) { WriteSpreadHeader(box, celtic); });
    QTest::newRow("card section after the header")
        << Preparation([celtic](ReadingDisplay &d) { WriteSpreadHeader(d.box, celtic); })
        << Writing([celtic](TextEditRichText &box) { WriteCardReadings(box, celtic); });
    // banner().size() + 7 is just past "Spread " in the heading line.
    QTest::newRow("card section at a caret moved into the header")
        << Preparation([three](ReadingDisplay &d) {
               WriteSpreadHeader(d.box, three);
               d.box.setCaret(int(banner().size()) + 7);
           })
        << Writing([three](TextEditRichText &box) { WriteCardReadings(box, three); });
    // A selection from 3 to 9 stands in the header when the card section is written; the caret is
    // then set back to 0.
    QTest::newRow("selection replaced, caret set back to the start")
        << Preparation([three](ReadingDisplay &d) {
               WriteSpreadHeader(d.box, three);
               QTextCursor cursor = d.edit.textCursor();
               cursor.setPosition(3);
               cursor.setPosition(9, QTextCursor::KeepAnchor);
               d.edit.setTextCursor(cursor);
           })
        << Writing([three](TextEditRichText &box) {
               WriteCardReadings(box, three);
               box.setCaret(0);
           });
    // The first paragraph keeps the alignment and emphasis it had.
    QTest::newRow("after a centred bold first paragraph")
        << Preparation([](ReadingDisplay &d) {
               // Bold and centring are set before the insert so the first paragraph gets them;
               // bold is then switched off again.
               d.box.setBold(true);
               d.box.setAlignment(RichTextBox::Alignment::Centre);
               d.box.insert(u"first"_s);
               d.box.setBold(false);
           })
        << Writing([](TextEditRichText &box) { WriteSpreadHeader(box, u"-1"_s); });
    // A selection made backwards, anchor 4 and position 1, with a write that does nothing; both
    // anchor and position must survive the batch.
    QTest::newRow("selection left standing")
        << Preparation([](ReadingDisplay &d) {
               d.box.insert(u"ab\r\ncd"_s);
               QTextCursor cursor = d.edit.textCursor();
               cursor.setPosition(4);
               cursor.setPosition(1, QTextCursor::KeepAnchor);
               d.edit.setTextCursor(cursor);
           })
        << Writing([](TextEditRichText &) {});
}

// Runs the same preparation and write once directly and once inside a Batch, then compares text,
// formats, cursor and caret.
void tst_Report::batchWritesTheSame()
{
    QFETCH(Preparation, prepare);
    QFETCH(Writing, write);

    ReadingDisplay direct;
    prepare(direct);
    write(direct.box);

    ReadingDisplay batched;
    prepare(batched);
    {
        // The Batch holds writes for as long as it lives; leaving the enclosing block ends it.
        const TextEditRichText::Batch batch(batched.box);
        write(batched.box);
        // Nothing reaches the display until the batch ends.
        ReadingDisplay untouched;
        prepare(untouched);
        QCOMPARE(batched.edit.toPlainText(), untouched.edit.toPlainText());
    }

    // Compared after the batch has ended, when its writes have reached the document.
    COMPARE_TEXT(batched.box.text(), direct.box.text());
    QCOMPARE(formatsOf(batched.edit.document()), formatsOf(direct.edit.document()));
    // Both position and anchor are compared, so a selection's direction must match too.
    QCOMPARE(batched.edit.textCursor().position(), direct.edit.textCursor().position());
    QCOMPARE(batched.edit.textCursor().anchor(), direct.edit.textCursor().anchor());
    QCOMPARE(batched.box.caret(), direct.box.caret());
}

// The window must be shown and exposed before the scroll bar's visibility and range mean anything.
void tst_Report::batchedReportScrollsWhole()
{
    const CurrentReading celtic = readingOf(u"Celtic Cross"_s, false,
                                            QList<qint32>{3, 17, 25, 40, 52, 61, 70, 8, 33, 77, 0}, QList<qint32>{});
    ReadingDisplay display;
    display.edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display.edit));

    // A header alone fits: no scroll bar, and the box keeps the bar only as needed.
    {
        const TextEditRichText::Batch batch(display.box);
        // Header alone through the name-only overload, inside a batch.
        WriteSpreadHeader(display.box, u"One Card"_s);
    }
    // After the batch the policy is back to showing the bar only as needed.
    QCOMPARE(display.edit.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QVERIFY(!display.edit.verticalScrollBar()->isVisible());

    // A whole report is shown from the top, and once the box has laid out the rest in the
    // background its scroll bar reaches the last line.
    {
        const TextEditRichText::Batch batch(display.box);
        WriteCardReadings(display.box, celtic);
        // Setting the caret to 0 inside the batch is what leaves the view at the top.
        display.box.setCaret(0);
    }
    QCOMPARE(display.edit.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // The view starts at the top of the report.
    QCOMPARE(display.edit.verticalScrollBar()->value(), 0);
    QAbstractTextDocumentLayout *layout = display.edit.document()->documentLayout();
    const qreal height = layout->documentSize().height(); // lays out whatever is left
    // QTRY waits for the box to finish laying out the rest before the bar appears.
    QTRY_VERIFY(display.edit.verticalScrollBar()->isVisible());
    // The scroll range is the laid-out document height, rounded, minus the viewport height.
    QTRY_COMPARE(display.edit.verticalScrollBar()->maximum(),
                 qRound(height) - display.edit.viewport()->height());
}

// Creates the application object, runs the test slots, and the included moc output supplies
// Q_OBJECT for the class in this file.
QTEST_MAIN(tst_Report)
#include "tst_report.moc"
