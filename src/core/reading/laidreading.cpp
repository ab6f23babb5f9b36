#include "core/reading/laidreading.h"

#include "core/reading/placement.h"

#include <algorithm>

namespace kesto {

QRect LaidCard::boxTwips() const
{
    if (!originTwips)
        return {};
    const QSize upright = kCardPictureSize * kPictureTwipsPerPixel;
    return QRect(*originTwips, angle == CardAngle::Sideways ? upright.transposed() : upright);
}

CardAngle AngleFor(const LayoutPosition &position, bool reversed)
{
    if (position.quarterTurned)
        return CardAngle::Sideways;
    return reversed ? CardAngle::UpsideDown : CardAngle::Upright;
}

LaidCard LayCard(std::optional<SpreadIndex> layout, int position, CardId card, bool reversed)
{
    LaidCard laid;
    laid.position = position;
    laid.card = card;
    laid.reversed = reversed;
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
    if (reading.isManualPick != FlagTrue && !cards.isEmpty())
        cards.removeLast();
    return cards;
}

LaidReading LayReading(const CurrentReading &reading)
{
    LaidReading laid;
    laid.layout = FinishedReadingLayout(reading);
    if (laid.layout)
        laid.extentTwips = LayoutBoundsTwips(*laid.layout);
    const QList<CardId> cards = ReportedCards(reading);
    const int count = std::min(int(cards.size()), kMaxLayoutPositions);
    for (int i = 0; i < count; ++i)
        laid.cards.append(LayCard(laid.layout, i + 1, cards[i], IsInArray(cards[i], reading.reversedCards)));
    return laid;
}

} // namespace kesto
