/*
 * Writes a reading's printed report into a RichTextBox: a banner, the spread's heading and
 * description, each position's text followed by the card's title and meaning, and a closing line.
 * The header writers first move the caret to the end of the box, and every later insert continues
 * from the caret. Each public writer has one form for a built-in spread and one for a
 * CurrentReading; the second switches to the user spread when one is set. Bold and underline are
 * switched on around single inserts and then off, so each piece leaves the box in plain style.
 */
#include "core/reading/report.h"

#include "core/platform/maker.h"
#include "core/reading/deck.h"
#include "core/reading/spreaddefinition.h"
#include "core/reading/spreads.h"

namespace kesto {

namespace {

// Built once and returned by reference, so the many % concatenations do not rebuild them.
const QString &crlf()
{
    static const QString s = QStringLiteral("\r\n");
    return s;
}

const QString &separatorLine()
{
    // The rule is a row of blanks, and it shows only because underline is on when it is inserted.
    static const QString s(kSeparatorBlanks, QLatin1Char(' '));
    return s;
}

void insertBold(RichTextBox &box, const QString &text)
{
    // Bold is always turned off afterwards, not restored to what it was before.
    box.setBold(true);
    box.insert(text);
    box.setBold(false);
}

// The Eliphas Levy Wheel has an empty line between its heading and its description.
bool emptyLineAfterHeading(SpreadIndex index) { return index == kEliphasLevyWheel; }

// The three smallest spreads have an empty line after their description.
bool emptyLineAfterDescription(SpreadIndex index)
{
    return index == kOneCard || index == kTwoCards || index == kThreeCards;
}

// The banner every report starts with, down to its separator rule.
void writeBanner(RichTextBox &box)
{
    // Moves to the end so the banner is appended after any text already in the box.
    box.setCaret(int(box.text().size()));

    box.setBold(true);
    box.insert(maker::forumName()
               % QStringLiteral(" the most popular online discussion forum. A place to learn, to share "
                                "and to make new friends.")
               % crlf() % crlf());

    box.setAlignment(RichTextBox::Alignment::Centre);
    box.insert(QStringLiteral("Visit ") % crlf());
    box.insert(maker::siteAddress() % QStringLiteral(" ") % crlf());
    box.insert(QStringLiteral("Now ") % crlf());

    // Alignment returns to Left before the rule, so the rest of the report is left-aligned.
    box.setAlignment(RichTextBox::Alignment::Left);
    box.setBold(false);
    box.setUnderline(true);
    box.insert(separatorLine() % crlf());
    box.setUnderline(false);
}

// The spread's heading and description, then a rule.
void writeSpreadPart(RichTextBox &box, const QString &heading, const QString &description, bool emptyAfterHeading,
                     bool emptyAfterDescription)
{
    insertBold(box, heading);
    // With both flags set, the order is heading, CR LF, CR LF, description, CR LF, CR LF, then the
    // rule and two more breaks.
    if (emptyAfterHeading)
        box.insert(crlf());
    if (emptyAfterDescription)
        box.insert(crlf() % description % crlf());
    else
        box.insert(crlf() % description);
    box.insert(crlf());

    box.setUnderline(true);
    box.insert(separatorLine() % crlf() % crlf());
    box.setUnderline(false);
}

void writePosition(RichTextBox &box, const QString &title, const QString &meaning, PositionJoin join)
{
    insertBold(box, title);
    // Inline meanings follow the bold title directly; the blank between them comes from the title
    // itself.
    if (join == PositionJoin::Inline)
        box.insert(meaning);
    else
        box.insert(crlf() % meaning);
}

} // namespace

void WriteSpreadHeader(RichTextBox &box, const QString &spreadName)
{
    writeBanner(box);
    const Spread *spread = SpreadByName(spreadName);
    // An unknown name still gets the banner, just no spread part.
    if (!spread)
        return;
    writeSpreadPart(box, spread->heading, spread->description, emptyLineAfterHeading(spread->index),
                    emptyLineAfterDescription(spread->index));
}

void WriteSpreadHeader(RichTextBox &box, const CurrentReading &reading)
{
    if (!reading.userSpread) {
        WriteSpreadHeader(box, reading.spreadName);
        return;
    }
    writeBanner(box);
    // A user spread gets its list name after a fixed prefix and no extra empty lines.
    writeSpreadPart(box, QStringLiteral("Spread Type - ") + reading.userSpread->listName,
                    reading.userSpread->description, false, false);
}

bool WriteCardReadings(RichTextBox &box, const CurrentReading &reading, const CardArray &cards,
                       const CardArray &reversed)
{
    // An undimensioned array writes nothing, not even the closing line, and returns false.
    if (!IsArrayDimensioned(cards))
        return false;

    // An automatic cast leaves one spare slot at the top; a manual pick fills every slot.
    const qsizetype upperBound = cards->size() - 1;
    // An 11-slot array from a cast gives upperBound 10 and lastIndex 9; a 10-slot manual pick
    // gives 9 directly, so both write 10 positions.
    const qsizetype lastIndex = reading.isManualPick == FlagTrue ? upperBound : upperBound - 1;

    for (qsizetype i = 0; i <= lastIndex; ++i) {
        const CardId card = cards->at(i);
        // A slot that holds no catalogue card gets no texts but still gets its rule, so the rules
        // stay one per slot.
        if (IsCatalogueCard(card)) {
            const bool isReversed = IsInArray(card, reversed);
            WritePositionMeaning(box, reading, int(i));
            // Death's reversed title follows a single line break, every other title two.
            const QString lead = (card == 0 && isReversed) ? crlf() : crlf() % crlf();
            insertBold(box, lead % CardTitle(card, isReversed));
            box.insert(crlf() % CardMeaning(card, isReversed));
        }
        box.setUnderline(true);
        box.insert(crlf() % separatorLine() % crlf());
        box.setUnderline(false);
    }

    // The closing line is written even when no slot held a card.
    insertBold(box,
               crlf() % QStringLiteral("Thank You for using Kesto. Come spend some time with us online at ")
                   % maker::siteAddress() % QStringLiteral(". The best online discussion forum for every esoteric.")
                   % crlf());
    return true;
}

bool WriteCardReadings(RichTextBox &box, const CurrentReading &reading)
{
    return WriteCardReadings(box, reading, reading.drawnCards, reading.reversedCards);
}

void WritePositionMeaning(RichTextBox &box, const QString &spreadName, int positionIndex)
{
    // positionIndex counts from 0 while PositionText counts from 1.
    const SpreadPosition *position = PositionText(spreadName, positionIndex + 1);
    if (!position)
        return;
    writePosition(box, position->title, position->meaning, position->join);
}

void WritePositionMeaning(RichTextBox &box, const CurrentReading &reading, int positionIndex)
{
    if (!reading.userSpread) {
        WritePositionMeaning(box, reading.spreadName, positionIndex);
        return;
    }
    // An index outside the user spread's positions writes nothing.
    if (positionIndex < 0 || positionIndex >= reading.userSpread->positions.size())
        return;
    const SpreadPlace &place = reading.userSpread->positions.at(positionIndex);
    writePosition(box, place.reportTitle(), place.meaning, place.join);
}

} // namespace kesto
