/*
 * Keeps the cards a user enters, position by position, for a reading laid from their own deck, and
 * turns the finished list into a started reading. An OwnDeckEntry holds one EnteredCard per
 * position and a current index that setCurrent, next and back keep within range. lay, setReversed
 * and clear act only on the current position. lay goes through refusal, so the catalogue, subset
 * and no-duplicate rules are kept in one place, and offeredCards applies the same subset and
 * duplicate rules to build its list. StartOwnDeckReading then copies the entered list into a
 * CurrentReading.
 */
#include "core/reading/owndeck.h"

#include "core/reading/deck.h"

#include <algorithm>

namespace kesto {

// A negative count gives an empty entry; lay, setReversed and clear test positionCount() before
// touching m_cards[m_current].
OwnDeckEntry::OwnDeckEntry(int positions, const DeckOptions &options)
    : m_cards(std::max(0, positions)), m_subset(ManualPickSubset(options)),
      m_allowReversed(options.allowReversed == FlagTrue)
{
}

void OwnDeckEntry::setCurrent(int position)
{
    // An out-of-range position is ignored, so the current index stays where it was.
    if (position >= 0 && position < positionCount())
        m_current = position;
}

bool OwnDeckEntry::moveBy(int step)
{
    const int to = m_current + step;
    // Moving past either end changes nothing: with 3 positions and current 2, next() computes 3
    // and returns false.
    if (to < 0 || to >= positionCount())
        return false;
    m_current = to;
    return true;
}

int OwnDeckEntry::positionOf(CardId card) const
{
    for (int i = 0; i < positionCount(); ++i) {
        if (m_cards[i].card == card)
            return i;
    }
    return -1;
}

QString OwnDeckEntry::refusal(CardId card) const
{
    if (!IsCatalogueCard(card))
        return QStringLiteral("There is no such card.");
    // A card belongs to the subset when first <= card < first + size; a subset starting at card 0
    // is named the Major Arcana, any other the Minor.
    if (card < m_subset.first || card >= m_subset.first + m_subset.size)
        return CardName(card)
            + (m_subset.first == 0 ? QStringLiteral(" is no card of the Major Arcana.")
                                   : QStringLiteral(" is no card of the Minor Arcana."));
    const int at = positionOf(card);
    // A card already lying at the current position is not refused, so laying it there again, for
    // instance to turn it, succeeds.
    if (at >= 0 && at != m_current)
        return CardName(card) + QStringLiteral(" already lies at position %1.").arg(at + 1);
    return {};
}

bool OwnDeckEntry::lay(CardId card, bool reversed)
{
    if (positionCount() == 0 || !refusal(card).isEmpty())
        return false;
    // A reversed request is dropped rather than refused when reversed cards are not allowed.
    m_cards[m_current] = EnteredCard{card, reversed && m_allowReversed};
    return true;
}

bool OwnDeckEntry::setReversed(bool reversed)
{
    // Setting a card upright always succeeds when there are positions; only reversing depends on
    // the option.
    if (positionCount() == 0 || (reversed && !m_allowReversed))
        return false;
    m_cards[m_current].reversed = reversed;
    return true;
}

void OwnDeckEntry::clear()
{
    if (positionCount() > 0)
        m_cards[m_current] = EnteredCard{};
}

QList<CardId> OwnDeckEntry::offeredCards() const
{
    QList<CardId> offered;
    // Catalogue order comes from walking the subset's range upwards.
    for (CardId c = m_subset.first; c < m_subset.first + m_subset.size; ++c) {
        const int at = positionOf(c);
        if (at < 0 || at == m_current)
            offered.append(c);
    }
    return offered;
}

int OwnDeckEntry::firstEmpty() const
{
    for (int i = 0; i < positionCount(); ++i) {
        if (!m_cards[i].isSet())
            return i;
    }
    return -1;
}

// An entry with no positions is never complete, even though it has no empty position.
bool OwnDeckEntry::complete() const { return positionCount() > 0 && firstEmpty() < 0; }

void StartOwnDeckReading(CurrentReading &reading, const QList<EnteredCard> &cards)
{
    reading.isManualPick = FlagTrue;
    reading.startedByAutoCast = FlagFalse;
    reading.startedByManual = FlagFalse;
    reading.startedByOwnDeck = FlagTrue;
    reading.takeSpreadChoice();

    QList<qint32> drawn;
    // Emptied first, so that only the reversed cards entered here are listed.
    reading.reversedCards.reset();
    for (const EnteredCard &entered : cards) {
        drawn.append(entered.card);
        if (entered.reversed)
            AppendReversed(reading, entered.card);
    }
    // Assigned once, after the loop, with one slot per entered position in position order.
    reading.drawnCards = drawn;
}

} // namespace kesto
