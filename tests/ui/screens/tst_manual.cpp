// The manual pick, walked from the mode screen: the face-down table, the position texts
// after each click, the completion with its pause, draw, orientation, placements and hints,
// the report, and leaving the screen early; plus the texts the screen shows.
#include "readingwalk.h"

#include "core/journal/journalstore.h"
#include "core/reading/layouts.h"
#include "core/reading/placement.h"
#include "core/reading/report.h"
#include "core/reading/spreaddefinition.h"
#include "core/reading/spreadfile.h"
#include "core/reading/spreads.h"
#include "ui/mainwindow/frmmdi.h"
#include "ui/screens/frmauto.h"
#include "ui/screens/frmmanual.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace kesto;
using namespace kesto::test;

namespace {

// The opening words of the report's closing line; counting them shows how many times a completed
// report was written, which the tests expect to be exactly once.
const QString kClosingLineStart = QStringLiteral("Thank You for using Kesto.");

// The position texts carry CR LF pairs (see the br rows below), while the comparisons against the
// text box use LF only, so expected texts are normalised the same way before comparing.
QString shown(const QString &text) { return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// Dereferences the optional text without a check, so the spread must really have that position;
// positions are counted from 1.
QString positionText(int spread, int position)
{
    // Looks the text up through the spread's list name, the same key the screen itself is tested
    // against in screenTexts.
    return shown(*PositionDisplayText(SpreadByIndex(spread)->listName, position));
}

// The fractions of a manual pick: per position the card, then its orientation number.
void scriptPick(FakePlatform &platform, Deck deck, const QList<int> &cards, const QList<float> &orientations)
{
    // Card fractions depend on which part of the deck is offered, so each one is mapped within the
    // subset rather than the whole deck.
    const DeckSubset subset = subsetOf(deck);
    // The fractions are queued interleaved in position order: card, then orientation. For two
    // cards with orientations {0.875, 0.25}, the queue is card0, 0.875, card1, 0.25.
    for (qsizetype i = 0; i < cards.size(); ++i) {
        // When orientations is shorter, as it is empty for upright-only rows, only the card
        // fractions are queued.
        platform.queueFractions({fractionFor(cards[i], subset)});
        if (i < orientations.size())
            platform.queueFractions({orientations[i]});
    }
}

// A box taken by a click is both hidden and disabled, so counting only boxes that are visible and
// enabled gives the cards still on the table.
int visibleFaceDown(const frmManual *manual)
{
    int count = 0;
    // controlArray collects the boxes sharing the control name "p".
    for (const FaceDownBox *box : controlArray<FaceDownBox>(manual, "p"))
        count += box->isVisible() && box->isEnabled() ? 1 : 0;
    // The result is 78, 56 or 22 on a fresh screen, depending on the deck part chosen.
    return count;
}

// Scans every top-level widget for a visible frmFront, so the answer does not depend on the shell
// having created or kept one.
bool querentScreenShown()
{
    // The list is copied once, so windows opened or closed during the scan do not disturb the
    // loop.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (qobject_cast<frmFront *>(window) && window->isVisible())
            return true;
    }
    // False when no frmFront exists at all, or when each one is hidden.
    return false;
}

} // namespace

// Each test function, and each data row, runs on its own ReadingWalk, built in init and destroyed
// in cleanup, so platform counters and the session start fresh.
class TestManual : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReadingWalk> w;

    // Spread screen with the spread and options chosen, then Manual.
    frmManual *openManual(int spread, Deck deck, bool reversed)
    {
        // Walks from the start to the spread screen, then selects the spread and the deck and
        // reversal options before pressing Manual.
        frmTarot *tarot = w->toSpreadScreen();
        ReadingWalk::choose(tarot, spread, deck, reversed);
        QTest::mouseClick(child<QPushButton>(tarot, "cmdManual"), Qt::LeftButton);
        // May return null if pressing Manual did not open the screen; callers check it.
        return w->shell.existingManualPickScreen();
    }

private Q_SLOTS:
    // QTest calls init before every data row, so queued fractions, pause lists and saved spreads
    // never leak between rows.
    void init() { w = std::make_unique<ReadingWalk>(); }
    // Resetting the walk destroys its windows and session before the next row starts.
    void cleanup() { w.reset(); }

    void screenTexts_data();
    void screenTexts();
    void manualPick_data();
    void manualPick();
    void clicksDuringCompletionAreBlocked();
    void missingPictureLeavesNumberedEmptyBox();
    void leavingBeforeTheLastPick_data();
    void leavingBeforeTheLastPick();
    void invitationAndFlatSecondCard();
    void userSpreadPick();
    void wholeDeckSpreadPick();
};

// Two kinds of rows share one table: position texts shown while picking, and hints shown after a
// card is placed.
void TestManual::screenTexts_data()
{
    QTest::addColumn<bool>("hint"); // false: the position's own text; true: the hint after placing it
    QTest::addColumn<int>("spread");
    QTest::addColumn<int>("index"); // position counted from 1, or the picIndex placed
    // QString() is null while a literal, even an empty one, is not; that is how a row asks for no
    // text at all.
    QTest::addColumn<QString>("expected"); // a null text: none

    // The expected texts join their parts with CR LF, exactly as the lookups return them; shown()
    // is only applied when comparing against the text box.
    const QString br = QStringLiteral("\r\n");
    QTest::newRow("celtic cross, position 1")
        << false << 0 << 1
        << QString(QStringLiteral("Card 1: The Covering") + br
                   + QStringLiteral("This represents the overall events, situations or influences surrounding the "
                                    "present question."));
    // The one-card text joins label and description on one line with two spaces rather than a line
    // break.
    QTest::newRow("one card, position 1, inline")
        << false << 1 << 1
        << QStringLiteral("Card 1:  This represents the most important factor that affects the issue in hand.");
    // The one-card spread has a single position, so position 2 yields no text.
    QTest::newRow("one card, beyond its only position") << false << 1 << 2 << QString();
    QTest::newRow("three cards, position 1")
        << false << 3 << 1
        << QString(QStringLiteral("Card 1 - Past") + br
                   + QStringLiteral("This represents certain events in the past which have influenced the present "
                                    "condition. These events are responsible for the current events surrounding the "
                                    "asked question or current situation."));
    QTest::newRow("line spread, position 1, inline")
        << false << 5 << 1 << QStringLiteral("Card 1 - This card represents the distant past.");

    // Hint indexes are 0-based picIndex values: placing the first card names Card 2, and so on.
    QTest::newRow("celtic cross, placing 0")
        << true << 0 << 0 << QString(QStringLiteral("Card 2") + br + br + QStringLiteral("The Crossing"));
    QTest::newRow("celtic cross, placing 1") << true << 0 << 1 << QStringLiteral("Card 3: The Root");
    QTest::newRow("celtic cross, placing 2") << true << 0 << 2 << QStringLiteral("Card 4: The Past");
    QTest::newRow("celtic cross, placing 3") << true << 0 << 3 << QStringLiteral("Card 5: The Crown");
    QTest::newRow("celtic cross, placing 4") << true << 0 << 4 << QStringLiteral("Card 6: The Future");
    QTest::newRow("celtic cross, placing 5") << true << 0 << 5 << QStringLiteral("Card 7: The Questioner");
    QTest::newRow("celtic cross, placing 6") << true << 0 << 6 << QStringLiteral("Card 8: The House");
    const QString lastTwo = QStringLiteral("Card 9: The Inside") + br + QStringLiteral("Card 10: The Outcome");
    // Placing 7 and placing 8 give the same two-line text, which is why manualPick drops repeated
    // texts while recording.
    QTest::newRow("celtic cross, placing 7") << true << 0 << 7 << lastTwo;
    QTest::newRow("celtic cross, placing 8") << true << 0 << 8 << lastTwo;
    // Placing the Celtic Cross's last card (index 9) has nothing left to announce.
    QTest::newRow("celtic cross, placing 9: nothing") << true << 0 << 9 << QString();
    // A one-card spread has nothing to hint after its only card.
    QTest::newRow("one card, placing 0: nothing") << true << 1 << 0 << QString();
    QTest::newRow("two cards, placing 0")
        << true << 2 << 0
        << QStringLiteral("Card 2: This card signifies what can happen if you carry out the solution that this card "
                          "represents.");
    QTest::newRow("two cards, placing 1: nothing") << true << 2 << 1 << QString();
    QTest::newRow("three cards, placing 0")
        << true << 3 << 0
        << QString(QStringLiteral("Card 2 - Present") + br
                   + QStringLiteral("This card represents the present state surrounding some current event or "
                                    "situation. This may also be the problems and obstacles that the person may "
                                    "have to face."));
    QTest::newRow("four seasons, placing 0")
        << true << 7 << 0
        << QString(QStringLiteral("Card 2") + br + QStringLiteral("This card alters the next card (Card 3)"));
    // Placing index 7 of the four seasons spread, its last card, gives no text.
    QTest::newRow("four seasons, placing 7: nothing") << true << 7 << 7 << QString();
}

// Calls the text functions directly, with no screen open.
void TestManual::screenTexts()
{
    QFETCH(bool, hint);
    QFETCH(int, spread);
    QFETCH(int, index);
    QFETCH(QString, expected);

    const std::optional<QString> text
        = hint ? PlacementHint(spread, index) : PositionDisplayText(SpreadByIndex(spread)->listName, index);
    // First checks presence, so a missing text and an expected empty text are kept apart.
    QCOMPARE(text.has_value(), !expected.isNull());
    if (text)
        QCOMPARE(*text, expected);
}

// The cards are fixed by queued fractions, not by which boxes are clicked; the clicks only choose
// the boxes that vanish.
void TestManual::manualPick_data()
{
    QTest::addColumn<int>("spread");
    QTest::addColumn<Deck>("deck");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QList<int>>("clicks"); // face-down boxes, in click order
    QTest::addColumn<QList<int>>("cards"); // drawn, in position order
    // For example, 0.875 gives 8.75, rounding to 9, which is odd, so reversed; 0.125 gives 1.25,
    // rounding to 1, so reversed as well.
    QTest::addColumn<QList<float>>("orientations"); // round(r x 10) odd: reversed
    // An empty list means the reversed array must stay undimensioned, not merely empty.
    QTest::addColumn<QList<int>>("reversedCards"); // expected; empty: without bounds

    // With one card the first click is already the last, so the loop of earlier clicks does not
    // run.
    QTest::newRow("one card, whole deck, upright only: cast by the first click")
        << 1 << Deck::Whole << false << QList<int>{40} << QList<int>{77} << QList<float>{} << QList<int>{};
    QTest::newRow("two cards, major arcana, 8.75 reversed, 2.5 upright")
        << 2 << Deck::Major << true << QList<int>{21, 0} << QList<int>{0, 21} << QList<float>{0.875f, 0.25f}
        << QList<int>{0};
    QTest::newRow("three cards, minor arcana, 1.25 reversed, 7.5 upright")
        << 3 << Deck::Minor << true << QList<int>{55, 22, 0} << QList<int>{22, 77, 50}
        << QList<float>{0.25f, 0.125f, 0.75f} << QList<int>{77};
    // The crossing card 11 is reversed (0.875) but lies at a quarter-turned place, so its picture
    // shows the quarter turn rather than the half turn.
    QTest::newRow("celtic cross, whole deck, crossing card recorded reversed")
        << 0 << Deck::Whole << true << QList<int>{77, 5, 13, 26, 39, 52, 65, 1, 2, 3}
        << QList<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}
        << QList<float>{0.25f, 0.875f, 0.25f, 0.25f, 0.125f, 0.75f, 0.25f, 0.25f, 0.25f, 0.95f}
        << QList<int>{11, 14, 19};
    QTest::newRow("levy wheel, whole deck, upright only")
        << 4 << Deck::Whole << false << QList<int>{0, 1, 2, 3, 4} << QList<int>{60, 0, 77, 30, 45} << QList<float>{}
        << QList<int>{};
    QTest::newRow("line spread, major arcana, upright only")
        << 5 << Deck::Major << false << QList<int>{21, 20, 19, 18, 17} << QList<int>{1, 2, 3, 4, 21} << QList<float>{}
        << QList<int>{};
    // All seven orientations are 0.25, so nothing is reversed even though reversal is allowed, and
    // the array stays undimensioned.
    QTest::newRow("chakra layout, minor arcana, none reversed")
        << 6 << Deck::Minor << true << QList<int>{50, 40, 30, 20, 10, 5, 0} << QList<int>{70, 60, 50, 40, 30, 24, 22}
        << QList<float>(7, 0.25f) << QList<int>{};
    // The first orientation, 0.95, reverses card 8 and the last, 0.875, reverses card 1; the 0.75
    // values leave their cards upright.
    QTest::newRow("four seasons, whole deck, first and last reversed")
        << 7 << Deck::Whole << true << QList<int>{70, 71, 72, 73, 74, 75, 76, 77} << QList<int>{8, 7, 6, 5, 4, 3, 2, 1}
        << QList<float>{0.95f, 0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f, 0.875f} << QList<int>{8, 1};
}

void TestManual::manualPick()
{
    QFETCH(int, spread);
    QFETCH(Deck, deck);
    QFETCH(bool, reversed);
    QFETCH(QList<int>, clicks);
    QFETCH(QList<int>, cards);
    QFETCH(QList<float>, orientations);
    QFETCH(QList<int>, reversedCards);

    // The spread's position count comes from the number of cards in the row.
    const int n = int(cards.size());
    // QPointer, because the screen closes itself on completion and the yield hook must not touch
    // it afterwards.
    QPointer<frmManual> manual = openManual(spread, deck, reversed);
    QVERIFY(manual && manual->isVisible());
    QCOMPARE(manual->windowTitle(), QStringLiteral("Kesto v1.55"));

    // The face-down table offers the chosen part of the deck; the text names position 1.
    const int offered = deck == Deck::Major ? 22 : deck == Deck::Minor ? 56 : 78;
    QCOMPARE(visibleFaceDown(manual), offered);
    // Box 1 is drawn without a frame while box 0 has a Panel frame; invitationAndFlatSecondCard
    // checks what that frameless box looks like.
    QVERIFY(!child<FaceDownBox>(manual, "p", 1)->pixmap().isNull());
    QCOMPARE(child<FaceDownBox>(manual, "p", 1)->frameShape(), QFrame::NoFrame);
    QCOMPARE(child<FaceDownBox>(manual, "p", 0)->frameShape(), QFrame::Panel);
    QVERIFY(!child<QLabel>(manual, "picManual")->pixmap().isNull());
    // The wait panel stays hidden until the last click starts the completion.
    QVERIFY(!child<QFrame>(manual, "picMessage")->isVisible());
    QCOMPARE(child<QPlainTextEdit>(manual, "txtDisp")->toPlainText(), positionText(spread, 1));
    // The reading is marked as a manual pick as soon as the screen opens, before any click.
    QCOMPARE(w->session.reading.isManualPick, FlagTrue);

    // Every click but the last takes a card off the table and names the next position.
    for (int k = 0; k + 1 < n; ++k) {
        // Each click but the last names the next position, k+2 counted from 1, since position k+1
        // has just been taken.
        QTest::mouseClick(child<FaceDownBox>(manual, "p", clicks[k]), Qt::LeftButton);
        QVERIFY(!child<FaceDownBox>(manual, "p", clicks[k])->isVisible());
        QVERIFY(!child<FaceDownBox>(manual, "p", clicks[k])->isEnabled());
        QCOMPARE(child<QPlainTextEdit>(manual, "txtDisp")->toPlainText(), positionText(spread, k + 2));
    }
    // Earlier clicks draw nothing and consume no random fractions; the whole draw happens on the
    // last click.
    QVERIFY(!IsArrayDimensioned(w->session.reading.drawnCards));
    // Confirms that no random fraction has been consumed yet.
    QCOMPARE(w->platform.fractionsServed, 0);

    // The last click: wait panel, pause, then each position drawn and placed in turn, the
    // text box naming what comes next.
    scriptPick(w->platform, deck, cards, orientations);
    bool panelAtPause = false;
    QString textAtPause;
    // Captures the screen at the pause: the wait panel should be up and the text should still name
    // the last position.
    w->platform.onPause = [&] {
        panelAtPause = child<QFrame>(manual, "picMessage")->isVisible();
        textAtPause = child<QPlainTextEdit>(manual, "txtDisp")->toPlainText();
    };
    QStringList textsWhileLaying;
    // Called while the cards are laid out; records each text only when it changes, so repeated
    // hints collapse into one entry.
    w->platform.onYield = [&] {
        // The screen may already be gone by a late yield; QPointer turns null then.
        if (!manual)
            return;
        const QString text = child<QPlainTextEdit>(manual, "txtDisp")->toPlainText();
        if (textsWhileLaying.isEmpty() || textsWhileLaying.last() != text)
            textsWhileLaying.append(text);
    };
    // The last click runs the whole completion before mouseClick returns, so every hook has fired
    // by the next line.
    QTest::mouseClick(child<FaceDownBox>(manual, "p", clicks.last()), Qt::LeftButton);

    QVERIFY(panelAtPause);
    QCOMPARE(textAtPause, positionText(spread, n));
    // Exactly one pause of 3000 is expected across the whole completion.
    QCOMPARE(w->platform.pauses, QList<int>{3000});
    // One reseed per position drawn.
    QCOMPARE(w->platform.reseeds, n);
    QStringList expectedTexts{positionText(spread, n)};
    // Hints for every placement except the last, which has none, deduplicated the same way the
    // yield hook does it.
    for (int i = 0; i + 1 < n; ++i) {
        const QString hint = shown(*PlacementHint(spread, i));
        if (expectedTexts.last() != hint)
            expectedTexts.append(hint);
    }
    // The recorded texts must match the expected ones exactly, in order.
    QCOMPARE(textsWhileLaying, expectedTexts);

    // The screen has closed; the main window shows the table and the report.
    QVERIFY(!w->shell.existingManualPickScreen());
    // Completing the pick must not end the program.
    QCOMPARE(w->platform.endCount, 0);
    frmMDI *frame = w->shell.existingMainWindow();
    QVERIFY(frame && frame->isVisible());
    frmAuto *table = w->shell.existingCardTable();
    QVERIFY(table && table->isVisible());

    const CurrentReading &r = w->session.reading;
    QCOMPARE(r.isManualPick, FlagTrue);
    // The drawn array holds exactly n entries.
    QCOMPARE(*r.drawnCards, cards); // one slot per card, no spare
    if (reversedCards.isEmpty())
        QVERIFY(!IsArrayDimensioned(r.reversedCards));
    else
        QCOMPARE(*r.reversedCards, reversedCards);

    // The table has kBoxCount boxes; those beyond the spread's positions stay hidden along with
    // their labels.
    for (int i = 0; i < frmAuto::kBoxCount; ++i) {
        QLabel *box = child<QLabel>(table, "p", i);
        if (i >= n) {
            QVERIFY(!box->isVisible());
            QVERIFY(!child<QLabel>(table, "lbl", i)->isVisible());
            continue;
        }
        // Layout positions are numbered from 1, so box i sits at position i+1.
        const LayoutPosition place = *LayoutPositionOf(spread, i + 1);
        QVERIFY(box->isVisible() && box->isEnabled());
        QVERIFY(child<QLabel>(table, "lbl", i)->isVisible() && child<QLabel>(table, "lbl", i)->isEnabled());
        // Layout coordinates are in twips; twipsPoint converts them to the box's pixel position.
        QCOMPARE(box->pos(), twipsPoint(box, place.left, place.top));
        // The crossing card lies sideways even when it was recorded reversed.
        const QImage upright = cardImage(w->folder, cards[i]);
        QImage expected = upright;
        // The quarter turn is checked first, so a card that is both sideways and reversed shows
        // only the quarter turn.
        if (place.quarterTurned)
            expected = quarterTurn(upright);
        else if (reversedCards.contains(cards[i]))
            expected = halfTurn(upright);
        QCOMPARE(boxImage(box), expected);
    }

    const QString text = w->report();
    // Titles are compared as whole lines, so a reversed title cannot match inside the upright one
    // or the other way round.
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY(text.contains(SpreadByIndex(spread)->heading));
    for (int card : cards) {
        const bool isReversed = reversedCards.contains(card);
        // Each card appears with the title for its own orientation, and the opposite title must be
        // absent.
        QVERIFY2(lines.contains(CardTitle(card, isReversed)), qPrintable(CardTitle(card, isReversed)));
        QVERIFY(!lines.contains(CardTitle(card, !isReversed)));
    }
    // Exactly one closing line means the report was written once.
    QCOMPARE(text.count(kClosingLineStart), 1);
    // The report display's caret is at the start.
    QCOMPARE(frame->readingDisplay().caret(), 0);
}

void TestManual::clicksDuringCompletionAreBlocked()
{
    // Three cards: two clicks now, and the third starts the completion.
    QPointer<frmManual> manual = openManual(kThreeCards, Deck::Whole, true);
    QTest::mouseClick(child<FaceDownBox>(manual, "p", 0), Qt::LeftButton);
    QTest::mouseClick(child<FaceDownBox>(manual, "p", 1), Qt::LeftButton);

    // While the cards are laid out, the user clicks further face-down cards and Back, a click
    // reaches the handler itself, and the close box is pressed: none of it starts a second
    // completion or ends the program.
    bool tried = false;
    bool stillOnTable = false;
    // Runs only on the first yield, so the stray input happens once, in the middle of laying out.
    w->platform.onYield = [&] {
        if (tried || !manual)
            return;
        // Set before the clicks, so a yield triggered by these clicks cannot re-enter this block.
        tried = true;
        QTest::mouseClick(child<FaceDownBox>(manual, "p", 10), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(manual, "cmdBack"), Qt::LeftButton);
        // Calls the click handler directly, bypassing any widget-level blocking, to show the
        // handler itself refuses.
        manual->p_Click(11);
        // Closing through the native window handle imitates the close box.
        manual->windowHandle()->close();
        // Boxes 10 and 11 still visible means neither click took a card; the screen is still shown
        // because the close was refused.
        stillOnTable = child<FaceDownBox>(manual, "p", 10)->isVisible()
            && child<FaceDownBox>(manual, "p", 11)->isVisible() && manual->isVisible();
    };
    QTest::mouseClick(child<FaceDownBox>(manual, "p", 2), Qt::LeftButton);

    QVERIFY(tried);
    QVERIFY(stillOnTable);
    // A second completion would add a second pause, a second draw and a second closing line.
    QCOMPARE(w->platform.pauses, QList<int>{3000});
    QCOMPARE(w->session.reading.drawnCards->size(), 3);
    QCOMPARE(w->report().count(kClosingLineStart), 1);
    // A refused close or Back must not bring up the querent screen.
    QVERIFY(!querentScreenShown());
    QCOMPARE(w->platform.endCount, 0);
    QVERIFY(w->shell.existingMainWindow()->isVisible());
}

void TestManual::missingPictureLeavesNumberedEmptyBox()
{
    // Position 1's card has no file, the crossing card's file is not a picture, and the
    // reversed card of position 4 has no file either.
    QFile::remove(w->folder.filePath(QStringLiteral("cards/r30.jpg")));
    w->folder.writeFile(QStringLiteral("cards/r31.jpg"), QByteArrayLiteral("not a picture"));
    QFile::remove(w->folder.filePath(QStringLiteral("cards/r33.jpg")));
    frmManual *manual = openManual(kCelticCross, Deck::Whole, true);
    const QList<int> cards{30, 31, 32, 33, 34, 35, 36, 37, 38, 39};
    // Positions 2 and 4 get 0.875 and are reversed, so cards 31 and 33 are recorded reversed.
    scriptPick(w->platform, Deck::Whole, cards,
               {0.25f, 0.875f, 0.25f, 0.875f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f});
    // Ten clicks; the tenth is the last pick and runs the completion.
    for (int k = 0; k < 10; ++k)
        QTest::mouseClick(child<FaceDownBox>(manual, "p", k), Qt::LeftButton);

    frmAuto *table = w->shell.existingCardTable();
    QVERIFY(table);
    // Boxes 0, 1 and 3 have no usable picture, yet each is still shown empty, placed at its
    // position and labelled.
    for (int i : {0, 1, 3}) {
        const LayoutPosition place = *LayoutPositionOf(kCelticCross, i + 1);
        QVERIFY(child<QLabel>(table, "p", i)->isVisible());
        QVERIFY(child<QLabel>(table, "p", i)->pixmap().isNull());
        QCOMPARE(child<QLabel>(table, "p", i)->pos(), twipsPoint(table, place.left, place.top));
        QVERIFY(child<QLabel>(table, "lbl", i)->isVisible());
    }
    // The neighbouring card with a good file still shows its picture.
    QCOMPARE(boxImage(child<QLabel>(table, "p", 2)), cardImage(w->folder, 32));
    // Orientation is recorded even when the picture is missing.
    QCOMPARE(*w->session.reading.reversedCards, (QList<int>{31, 33}));
    QCOMPARE(w->report().count(kClosingLineStart), 1);
    // The report lists card 33 as reversed even though its picture file is missing.
    QVERIFY(w->report().split(QLatin1Char('\n')).contains(CardTitle(33, true)));
}

void TestManual::leavingBeforeTheLastPick_data()
{
    // The object name of a button or menu action to use; an empty text means closing the window
    // instead.
    QTest::addColumn<QString>("how");
    // Whether leaving ends the program, counted by the platform's endCount.
    QTest::addColumn<bool>("ends");
    QTest::newRow("back button") << QStringLiteral("cmdBack") << false;
    QTest::newRow("file, start again") << QStringLiteral("mnuStart") << false;
    QTest::newRow("exit button") << QStringLiteral("cmdCancel") << true;
    QTest::newRow("file, exit") << QStringLiteral("mnuExit") << true;
    QTest::newRow("close box") << QString() << true;
}

void TestManual::leavingBeforeTheLastPick()
{
    QFETCH(QString, how);
    QFETCH(bool, ends);

    // Two picks are made, so the screen is left in the middle of a pick.
    QPointer<frmManual> manual = openManual(kCelticCross, Deck::Whole, true);
    QTest::mouseClick(child<FaceDownBox>(manual, "p", 3), Qt::LeftButton);
    QTest::mouseClick(child<FaceDownBox>(manual, "p", 4), Qt::LeftButton);
    // Tries a button by name first, then falls back to an action of the same name.
    if (how.isEmpty())
        manual->close();
    else if (auto *button = manual->findChild<QPushButton *>(how))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        manual->findChild<QAction *>(how)->trigger();

    // The screen may have been deleted (QPointer null) or just hidden; either passes.
    QVERIFY(!manual || !manual->isVisible());
    QCOMPARE(w->platform.endCount, ends ? 1 : 0);
    // Leaving early draws nothing and consumes no fractions.
    QVERIFY(!IsArrayDimensioned(w->session.reading.drawnCards));
    QCOMPARE(w->platform.fractionsServed, 0);
    // Once the program has ended, there is no next reading to check.
    if (ends)
        return;

    // The querent screen; the next reading starts with a full face-down table.
    QVERIFY(querentScreenShown());
    // A name is typed and Next pressed to reach the spread screen again.
    frmFront *front = w->shell.querentScreen();
    QTest::keyClicks(child<QLineEdit>(front, "txtName"), QStringLiteral("Bob"));
    QTest::mouseClick(child<QPushButton>(front, "cmdNext"), Qt::LeftButton);
    frmTarot *tarot = w->shell.spreadScreen();
    // The spread screen keeps the Celtic Cross and Whole options, as the position text checked
    // below shows.
    QTest::mouseClick(child<QPushButton>(tarot, "cmdManual"), Qt::LeftButton);
    frmManual *next = w->shell.existingManualPickScreen();
    // A fresh screen instance must open, not the earlier one reused.
    QVERIFY(next && next != manual);
    QCOMPARE(visibleFaceDown(next), 78);
    QCOMPARE(child<QPlainTextEdit>(next, "txtDisp")->toPlainText(), positionText(kCelticCross, 1));
    // Its count of picks starts again from none: the first click names the second position.
    QTest::mouseClick(child<FaceDownBox>(next, "p", 0), Qt::LeftButton);
    // One click leaves 77 boxes and names position 2, showing the earlier two picks were
    // forgotten.
    QCOMPARE(visibleFaceDown(next), 77);
    QCOMPARE(child<QPlainTextEdit>(next, "txtDisp")->toPlainText(), positionText(kCelticCross, 2));
}

void TestManual::invitationAndFlatSecondCard()
{
    frmTarot *tarot = w->toSpreadScreen();
    ReadingWalk::choose(tarot, kCelticCross, Deck::Whole, false);
    QTest::mouseClick(child<QPushButton>(tarot, "cmdManual"), Qt::LeftButton);
    frmManual *manual = w->shell.existingManualPickScreen();
    QVERIFY(manual);

    // The invitation stays on one line within its label.
    QVERIFY(!child<LinkLabel>(manual, "Label6")->wordWrap());
    // The text's width in its own font fits the label's contents rect.
    QVERIFY(QFontMetrics(child<LinkLabel>(manual, "Label6")->font())
                .horizontalAdvance(child<LinkLabel>(manual, "Label6")->text())
            <= child<LinkLabel>(manual, "Label6")->contentsRect().width());

    // The second face-down card has no border: it shows what its neighbour shows inside its
    // border, and around that the plain background, not a dark edge of the picture.
    QCOMPARE(child<FaceDownBox>(manual, "p", 1)->frameShape(), QFrame::NoFrame);
    // Both grabs are converted to one pixel format so that pixels compare by value.
    const QImage flat = child<FaceDownBox>(manual, "p", 1)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage framed = child<FaceDownBox>(manual, "p", 2)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(flat.size(), framed.size());
    const int border = child<FaceDownBox>(manual, "p", 2)->frameWidth();
    // The frame width of the framed neighbour marks the interior to compare.
    const QRect inside = flat.rect().adjusted(border, border, -border, -border);
    QCOMPARE(flat.copy(inside), framed.copy(inside));
    // The top and bottom pixel rows of the frameless box must equal the palette's Window colour.
    const QRgb background = child<FaceDownBox>(manual, "p", 1)->palette().color(QPalette::Window).rgb();
    for (int x = 0; x < flat.width(); ++x) {
        QCOMPARE(flat.pixel(x, 0), background);
        QCOMPARE(flat.pixel(x, flat.height() - 1), background);
    }
}


// A manual pick of the user's own spread: the screen names its positions and shows its drawn
// pattern, each card is laid at its position's place (the sideways one turned whichever way it
// came), the report carries the spread's own texts, and the journal keeps the spread with it.
void TestManual::userSpreadPick()
{
    // Four positions: two joined Below and one Inline; the second is sideways and the others are
    // upright.
    SpreadDefinition own;
    own.listName = QStringLiteral("Crossroads");
    own.description = QStringLiteral("Two ways and the walker.");
    own.positions = {SpreadPlace{QStringLiteral("The Walker"), QStringLiteral("Who stands here."), PositionJoin::Below,
                                 QPoint(4000, 4000), false},
                     SpreadPlace{QStringLiteral("Across:"), QStringLiteral("What stands in the way."),
                                 PositionJoin::Inline, QPoint(3300, 4700), true},
                     SpreadPlace{QStringLiteral("Left Road"), QStringLiteral("One way."), PositionJoin::Below,
                                 QPoint(600, 1000), false},
                     SpreadPlace{QStringLiteral("Right Road"), QStringLiteral("The other."), PositionJoin::Below,
                                 QPoint(7400, 1000), false}};
    // Saves as the only user spread.
    QVERIFY(w->session.userSpreads()->save({own}));

    frmTarot *tarot = w->toSpreadScreen();
    // Spread index kSpreadCount selects the saved spread, as the picture's accessible name checked
    // below confirms.
    ReadingWalk::choose(tarot, kSpreadCount, Deck::Whole, true);
    QTest::mouseClick(child<QPushButton>(tarot, "cmdManual"), Qt::LeftButton);
    QPointer<frmManual> manual = w->shell.existingManualPickScreen();
    QVERIFY(manual && manual->isVisible());
    QCOMPARE(child<QLabel>(manual, "picManual")->accessibleName(), QStringLiteral("Spread picture: Crossroads"));
    QVERIFY(!child<QLabel>(manual, "picManual")->pixmap().isNull());
    // A Below join puts the name and description on two lines; an Inline join, as on the next
    // click, joins them with two spaces.
    QCOMPARE(child<QPlainTextEdit>(manual, "txtDisp")->toPlainText(), QStringLiteral("The Walker\nWho stands here."));
    QTest::mouseClick(child<FaceDownBox>(manual, "p", 10), Qt::LeftButton);
    QCOMPARE(child<QPlainTextEdit>(manual, "txtDisp")->toPlainText(),
             QStringLiteral("Across:  What stands in the way."));
    QTest::mouseClick(child<FaceDownBox>(manual, "p", 11), Qt::LeftButton);
    QTest::mouseClick(child<FaceDownBox>(manual, "p", 12), Qt::LeftButton);

    const QList<int> cards{30, 45, 3, 60};
    // 0.875 reverses positions 2 and 3; position 2 is sideways, so only position 3 shows a half
    // turn.
    scriptPick(w->platform, Deck::Whole, cards, QList<float>{0.25f, 0.875f, 0.875f, 0.25f});
    // The fourth click is the last position and completes the pick.
    QTest::mouseClick(child<FaceDownBox>(manual, "p", 13), Qt::LeftButton);
    QVERIFY(!w->shell.existingManualPickScreen());

    frmAuto *table = w->shell.existingCardTable();
    QVERIFY(table && table->isVisible());
    for (int i = 0; i < cards.size(); ++i) {
        QLabel *box = child<QLabel>(table, "p", i);
        const SpreadPlace &place = own.positions.at(i);
        QVERIFY(box->isVisible());
        QCOMPARE(box->pos(), twipsPoint(box, place.originTwips.x(), place.originTwips.y()));
        const QImage upright = cardImage(w->folder, cards[i]);
        // Sideways wins over reversed, the same rule as the Celtic Cross crossing card.
        const QImage expected = place.sideways ? quarterTurn(upright) : i == 2 ? halfTurn(upright) : upright;
        QCOMPARE(boxImage(box), expected);
    }
    for (int i = int(cards.size()); i < frmAuto::kBoxCount; ++i)
        QVERIFY(!child<QLabel>(table, "p", i)->isVisible());

    const QString text = w->report();
    QVERIFY(text.contains(QStringLiteral("Spread Type - Crossroads\n") + own.description));
    QVERIFY(text.contains(QStringLiteral("Across:  What stands in the way.")));
    // The report still calls card 45 reversed, though its box shows only the quarter turn.
    QVERIFY(text.contains(CardTitle(45, true)));
    QVERIFY(text.contains(CardTitle(3, true)));

    JournalStore *store = w->session.journal.store();
    QVERIFY(store);
    const QList<JournalSummary> kept = store->list();
    // Completing the pick keeps exactly one reading in the journal.
    QCOMPARE(kept.size(), 1);
    const auto reading = store->reading(kept.first().id);
    QVERIFY(reading && reading->userSpread);
    // The journal stores a full copy of the spread, equal field for field.
    QCOMPARE(*reading->userSpread, own);
}


// A manual pick of a user's spread of all 78 positions: every face-down card is taken, and
// each card is laid in a box of its own, far beyond the table's ten.
void TestManual::wholeDeckSpreadPick()
{
    SpreadDefinition own;
    own.listName = QStringLiteral("Whole Deck");
    // A grid of 13 columns spaced 2300 twips apart and rows 3700 apart; only position 41 (i == 40)
    // is sideways.
    for (int i = 0; i < kMaxSpreadPositions; ++i)
        own.positions.append(SpreadPlace{QStringLiteral("Place %1").arg(i + 1), QString(), PositionJoin::Below,
                                         QPoint((i % 13) * 2300, (i / 13) * 3700), i == 40});
    QVERIFY(w->session.userSpreads()->save({own}));

    frmTarot *tarot = w->toSpreadScreen();
    ReadingWalk::choose(tarot, kSpreadCount, Deck::Whole, false);
    QTest::mouseClick(child<QPushButton>(tarot, "cmdManual"), Qt::LeftButton);
    QPointer<frmManual> manual = w->shell.existingManualPickScreen();
    QVERIFY(manual);
    QList<int> cards;
    // 11 shares no factor with 78, so this yields each card once: i=0 gives 5, i=1 gives 16, i=7
    // gives 82 mod 78 = 4.
    for (int i = 0; i < kCardCount; ++i)
        cards.append((i * 11 + 5) % kCardCount);
    // 77 clicks leave only the last box, whose position text is checked before the final click.
    for (int k = 0; k + 1 < kCardCount; ++k)
        QTest::mouseClick(child<FaceDownBox>(manual, "p", k), Qt::LeftButton);
    // An empty description with a Below join leaves a trailing newline after the name.
    QCOMPARE(child<QPlainTextEdit>(manual, "txtDisp")->toPlainText(), QStringLiteral("Place 78\n"));
    // Reversal is off, so no orientation fractions are queued.
    scriptPick(w->platform, Deck::Whole, cards, {});
    QTest::mouseClick(child<FaceDownBox>(manual, "p", kCardCount - 1), Qt::LeftButton);

    QCOMPARE(*w->session.reading.drawnCards, cards);
    frmAuto *table = w->shell.existingCardTable();
    QVERIFY(table);
    // The table grows past its ten boxes to one box per position.
    QCOMPARE(table->boxCount(), kMaxSpreadPositions);
    for (int i = 0; i < kMaxSpreadPositions; ++i) {
        QLabel *box = child<QLabel>(table, "p", i);
        const SpreadPlace &place = own.positions.at(i);
        QVERIFY(box->isVisible());
        QCOMPARE(box->pos(), twipsPoint(box, place.originTwips.x(), place.originTwips.y()));
        const QImage upright = cardImage(w->folder, cards[i]);
        // With reversal off, only the sideways position is turned.
        QCOMPARE(boxImage(box), place.sideways ? quarterTurn(upright) : upright);
    }
}

// Generates the main function that runs every TestManual slot with a QApplication.
QTEST_MAIN(TestManual)
#include "tst_manual.moc"
