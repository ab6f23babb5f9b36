/*
 * Turns a finished reading into LaidCards. For a user's spread each card takes its place from the
 * spread's own data; for a built-in spread it takes its place from the layout found by
 * FinishedReadingLayout and LayoutPositionOf. ReportedCards first drops an automatic cast's spare
 * slot, and a card counts as reversed when its id is in reversedCards. boxTwips gives each laid
 * card's box, and NearestBoxInDirection picks the arrow-key neighbour among such boxes.
 */
#include "core/reading/laidreading.h"

#include "core/reading/placement.h"

#include <algorithm>
#include <cstdlib>

namespace kesto {

QRect LaidCard::boxTwips() const
{
    if (!originTwips)
        return {};
    // A sideways card swaps width and height, so its box covers the turned picture.
    const QSize upright = kCardPictureSize * kPictureTwipsPerPixel;
    return QRect(*originTwips, angle == CardAngle::Sideways ? upright.transposed() : upright);
}

CardAngle AngleFor(const LayoutPosition &position, bool reversed)
{
    // A quarter-turned position wins over reversal; the reversed flag itself stays on the LaidCard
    // for the report.
    if (position.quarterTurned)
        return CardAngle::Sideways;
    return reversed ? CardAngle::UpsideDown : CardAngle::Upright;
}

CardAngle AngleFor(const SpreadPlace &place, bool reversed)
{
    // The spread place is recast as a LayoutPosition so both kinds of spread share one rule.
    return AngleFor(LayoutPosition{place.originTwips.x(), place.originTwips.y(), place.sideways}, reversed);
}

LaidCard LayCard(const SpreadDefinition &spread, int position, CardId card, bool reversed)
{
    LaidCard laid;
    laid.position = position;
    laid.card = card;
    laid.reversed = reversed;
    // Positions count from 1 but index the list from 0; outside the range the card gets no origin.
    if (position >= 1 && position <= spread.positions.size()) {
        const SpreadPlace &place = spread.positions.at(position - 1);
        laid.originTwips = place.originTwips;
        laid.angle = AngleFor(place, reversed);
    } else {
        laid.angle = reversed ? CardAngle::UpsideDown : CardAngle::Upright;
    }
    return laid;
}

LaidCard LayCard(std::optional<SpreadIndex> layout, int position, CardId card, bool reversed)
{
    LaidCard laid;
    laid.position = position;
    laid.card = card;
    laid.reversed = reversed;
    // No layout, or a position the layout lacks, gives no place and so no origin.
    const auto place = layout ? LayoutPositionOf(*layout, position) : std::nullopt;
    if (place) {
        laid.originTwips = QPoint(place->left, place->top);
        laid.angle = AngleFor(*place, reversed);
    } else {
        laid.angle = reversed ? CardAngle::UpsideDown : CardAngle::Upright;
    }
    return laid;
}

QList<CardId> ReportedCards(const CurrentReading &reading)
{
    if (!reading.drawnCards)
        return {};
    QList<CardId> cards = *reading.drawnCards;
    // A manual pick has no spare slot, so its list is kept whole.
    if (reading.isManualPick != FlagTrue && !cards.isEmpty())
        cards.removeLast();
    return cards;
}

LaidReading LayReading(const CurrentReading &reading)
{
    LaidReading laid;
    if (reading.userSpread) {
        laid.spread = reading.userSpread;
        laid.extentTwips = reading.userSpread->extentTwips();
        const QList<CardId> cards = ReportedCards(reading);
        // Cards beyond the spread's positions are not laid.
        const int count = std::min(int(cards.size()), reading.userSpread->cardCount());
        for (int i = 0; i < count; ++i)
            laid.cards.append(
                LayCard(*reading.userSpread, i + 1, cards[i], IsInArray(cards[i], reading.reversedCards)));
        return laid;
    }
    // With no known layout the cards are still laid, without origins, and extentTwips stays null.
    laid.layout = FinishedReadingLayout(reading);
    if (laid.layout)
        laid.extentTwips = LayoutBoundsTwips(*laid.layout);
    const QList<CardId> cards = ReportedCards(reading);
    const int count = std::min(int(cards.size()), kMaxLayoutPositions);
    for (int i = 0; i < count; ++i)
        laid.cards.append(LayCard(laid.layout, i + 1, cards[i], IsInArray(cards[i], reading.reversedCards)));
    return laid;
}

int NearestBoxInDirection(const QList<std::optional<QRect>> &boxes, int from, Heading heading)
{
    // An index out of range, or one with no box, has no neighbour.
    if (from < 0 || from >= boxes.size() || !boxes[from])
        return -1;
    QPoint ahead;
    switch (heading) {
    case Heading::Right:
        ahead = {1, 0};
        break;
    case Heading::Left:
        ahead = {-1, 0};
        break;
    case Heading::Down:
        ahead = {0, 1};
        break;
    case Heading::Up:
        ahead = {0, -1};
        break;
    }
    const QPoint centre = boxes[from]->center();
    int best = -1;
    qint64 bestScore = 0;
    for (int i = 0; i < boxes.size(); ++i) {
        if (i == from || !boxes[i])
            continue;
        const QPoint offset = boxes[i]->center() - centre;
        // The 64-bit products project the offset onto the heading (along) and across it (aside);
        // for example, heading Right with offset (300, -100) gives along 300, aside 100 and a
        // score of 500.
        const qint64 along = qint64(offset.x()) * ahead.x() + qint64(offset.y()) * ahead.y();
        const qint64 aside = std::abs(qint64(offset.x()) * ahead.y()) + std::abs(qint64(offset.y()) * ahead.x());
        // Boxes whose centre is level with or behind the starting centre are skipped.
        if (along <= 0)
            continue;
        const qint64 score = along + 2 * aside;
        // The strict comparison keeps the lower index when scores are equal.
        if (best < 0 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

} // namespace kesto
