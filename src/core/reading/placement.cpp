/*
 * Builds the texts the manual pick screen shows for spread positions, and picks the card-table
 * layout a finished reading is drawn in. Built-in spreads (Spread) and user spreads
 * (SpreadDefinition) each get a PositionDisplayText, which joins title and meaning inline or by CR
 * LF, and a PlacementHint. The hint shown after position picIndex + 1 is placed is the text of
 * position picIndex + 2, except for the Celtic Cross, which has fixed short titles.
 * FinishedReadingLayout chooses between the spread list's selection and CastLayoutFor's mapping
 * from card count.
 */
#include "core/reading/placement.h"

#include "core/reading/spreaddefinition.h"
#include "core/reading/spreads.h"

namespace kesto {

namespace {

// The line break is kept as UTF-16 so that QString::fromUtf16 can build it wherever it is needed.
constexpr char16_t kLineBreak[] = u"\r\n";

} // namespace

QString PositionDisplayText(const Spread &spread, int position)
{
    const SpreadPosition *text = PositionText(spread, position);
    if (!text)
        return {};
    // Nothing is put between the two: any spacing must already be at the end of the built-in
    // title.
    if (text->join == PositionJoin::Inline)
        return text->title + text->meaning;
    return text->title + QString::fromUtf16(kLineBreak) + text->meaning;
}

std::optional<QString> PositionDisplayText(const QString &spreadName, int position)
{
    const Spread *spread = SpreadByName(spreadName);
    // The position is tested here so that a missing one yields none, not the empty string the
    // Spread overload returns.
    if (!spread || !PositionText(*spread, position))
        return std::nullopt;
    return PositionDisplayText(*spread, position);
}

std::optional<QString> PlacementHint(SpreadIndex spreadIndex, int picIndex)
{
    const Spread *spread = SpreadByIndex(spreadIndex);
    // The last position has no next one: a 3-card spread gives hints for picIndex 0 and 1
    // (positions 2 and 3), and none for 2.
    if (!spread || picIndex < 0 || picIndex >= spread->cardCount - 1)
        return std::nullopt;
    if (spreadIndex != kCelticCross)
        return PositionDisplayText(*spread, picIndex + 2);

    // The Celtic Cross names the next position by its title only; the last two positions
    // are announced together.
    const QString br = QString::fromUtf16(kLineBreak);
    // picIndex 7 and 8 give the same text, which announces positions 9 and 10 together.
    switch (picIndex) {
    case 0:
        return QStringLiteral("Card 2") + br + br + QStringLiteral("The Crossing");
    case 1:
        return QStringLiteral("Card 3: The Root");
    case 2:
        return QStringLiteral("Card 4: The Past");
    case 3:
        return QStringLiteral("Card 5: The Crown");
    case 4:
        return QStringLiteral("Card 6: The Future");
    case 5:
        return QStringLiteral("Card 7: The Questioner");
    case 6:
        return QStringLiteral("Card 8: The House");
    case 7:
    case 8:
        return QStringLiteral("Card 9: The Inside") + br + QStringLiteral("Card 10: The Outcome");
    default:
        return std::nullopt;
    }
}

QString PositionDisplayText(const SpreadDefinition &spread, int position)
{
    if (position < 1 || position > spread.positions.size())
        return {};
    const SpreadPlace &place = spread.positions.at(position - 1);
    // User titles go through reportTitle, which adds two blanks when the title does not end in
    // one.
    if (place.join == PositionJoin::Inline)
        return place.reportTitle() + place.meaning;
    // The line break separates the two, so the plain title is used here.
    return place.title + QString::fromUtf16(kLineBreak) + place.meaning;
}

std::optional<QString> PlacementHint(const SpreadDefinition &spread, int picIndex)
{
    if (picIndex < 0 || picIndex >= spread.cardCount() - 1)
        return std::nullopt;
    return PositionDisplayText(spread, picIndex + 2);
}

std::optional<SpreadIndex> FinishedReadingLayout(const CurrentReading &reading)
{
    // A manual pick's layout is the spread list index as it stands; card count and name are not
    // consulted.
    if (reading.isManualPick == FlagTrue)
        return reading.spreadListIndex;
    return CastLayoutFor(reading.cardCount, reading.spreadName);
}

std::optional<SpreadIndex> CastLayoutFor(int cardCount, const QString &spreadName)
{
    switch (cardCount) {
    case 1:
        return kOneCard;
    case 2:
        return kTwoCards;
    case 3:
        return kThreeCards;
    case 5:
        // The match must be exact and case-sensitive; five cards under any other name give none,
        // as do counts such as 4, 6 or 9.
        if (spreadName == SpreadByIndex(kEliphasLevyWheel)->listName)
            return kEliphasLevyWheel;
        if (spreadName == SpreadByIndex(kLineSpread)->listName)
            return kLineSpread;
        return std::nullopt;
    case 7:
        return kChakraLayout;
    case 8:
        return kFourSeasons;
    case 10:
        return kCelticCross;
    default:
        return std::nullopt;
    }
}

} // namespace kesto
