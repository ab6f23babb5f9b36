#pragma once
#include "core/reading/currentreading.h"
#include "core/reading/layouts.h"
#include "core/reading/spreaddefinition.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <optional>

namespace kesto {

// The turn a laid card's upright picture is shown at.
enum class CardAngle {
    Upright = 0,
    Sideways = 90, // the crossing position: a quarter turn, whichever way the card came
    UpsideDown = 180, // a reversed card anywhere else
};

// Degrees of a turn, for the rotation engine.
inline constexpr double Degrees(CardAngle angle) { return double(int(angle)); }

// One card as it lies on the table.
struct LaidCard
{
    int position = 0; // counted from 1
    CardId card = -1;
    // The top-left corner of the card's box in twips from the table's client area; none
    // when the reading's layout is unknown.
    std::optional<QPoint> originTwips;
    CardAngle angle = CardAngle::Upright;
    bool reversed = false; // the report reads the card's reversed meaning

    // The box the card covers in twips (its picture's size, on its side when sideways); null
    // without an origin.
    QRect boxTwips() const;

    friend bool operator==(const LaidCard &, const LaidCard &) = default;
};

// A finished reading as its cards lie: every view of a reading (the card table, the manual
// pick's placements, the printed sheet, the close-up) lays cards from this one value.
struct LaidReading
{
    // The built-in layout the cards lie in; none for a user spread (see spread) or an unknown
    // layout.
    std::optional<SpreadIndex> layout;
    // The user's spread the cards lie in; null for the built-in spreads.
    std::shared_ptr<const SpreadDefinition> spread;
    QList<LaidCard> cards; // in position order, at most one per position of the layout
    QRect extentTwips; // every box of the layout, laid or not; null for an unknown layout
};

// Which way a card lies at a position: the crossing position turns it sideways (the report
// may still read it reversed), any other position upside down when it is reversed.
CardAngle AngleFor(const LayoutPosition &position, bool reversed);
CardAngle AngleFor(const SpreadPlace &place, bool reversed);

// One card laid at position 1.. of a layout. Outside the layout's positions the card has no
// origin and lies upside down exactly when it is reversed.
LaidCard LayCard(std::optional<SpreadIndex> layout, int position, CardId card, bool reversed);
// One card laid at position 1.. of a spread given as data.
LaidCard LayCard(const SpreadDefinition &spread, int position, CardId card, bool reversed);

// The cards a finished reading reports, in order: an automatic cast's draw keeps one spare
// slot at the end, which is no card of the reading.
QList<CardId> ReportedCards(const CurrentReading &reading);

// A finished reading (cast, manual pick, or a kept one restored) laid out in its layout: a
// user spread's cards one per position of the spread, a built-in spread's at most
// kMaxLayoutPositions. A card is reversed when the reading's reversed cards hold it.
LaidReading LayReading(const CurrentReading &reading);

// The four ways the arrow keys move among laid cards, screen coordinates growing right and
// down.
enum class Heading { Left, Right, Up, Down };

// Of the boxes (none where no card lies), the index of the one nearest box `from` in the
// heading: its centre lies ahead of `from`'s centre, and the smallest distance ahead plus
// twice the distance aside wins, so a card straight ahead wins over one off to the side
// unless that one is much nearer; among equals the lower index. -1 when none lies that way.
int NearestBoxInDirection(const QList<std::optional<QRect>> &boxes, int from, Heading heading);

} // namespace kesto
