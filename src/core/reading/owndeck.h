#pragma once
#include "core/reading/currentreading.h"
#include "core/reading/draw.h"

#include <QList>
#include <QString>
#include <optional>

namespace kesto {

// One position of a reading laid from the user's own deck: the card the user says lies there.
struct EnteredCard
{
    CardId card = -1; // -1 while the position has no card
    bool reversed = false;

    bool isSet() const { return card >= 0; }
    friend bool operator==(const EnteredCard &, const EnteredCard &) = default;
};

// The cards of a reading the user laid with their own cards, entered position by position. It
// keeps the rules of a reading: a card lies once, only cards of the chosen part of the deck,
// and none reversed unless reversed cards are allowed.
class OwnDeckEntry
{
public:
    OwnDeckEntry(int positions, const DeckOptions &options);

    int positionCount() const { return int(m_cards.size()); }
    // The position being entered, from 0.
    int current() const { return m_current; }
    void setCurrent(int position);
    bool next() { return moveBy(1); }
    bool back() { return moveBy(-1); }

    const EnteredCard &at(int position) const { return m_cards.at(position); }
    const QList<EnteredCard> &cards() const { return m_cards; }
    bool allowsReversed() const { return m_allowReversed; }
    const DeckSubset &subset() const { return m_subset; }

    // Why a card cannot lie at the current position: outside the chosen part of the deck, or
    // already laid at another position (named); empty when it can.
    QString refusal(CardId card) const;
    // Lays a card at the current position (replacing the one there); false, changing nothing,
    // when refusal() names a reason. Reversed is kept only when reversed cards are allowed.
    bool lay(CardId card, bool reversed);
    // Turns the current position's card (or the one to come) over; false when reversed cards
    // are not allowed.
    bool setReversed(bool reversed);
    bool reversedHere() const { return m_cards.at(m_current).reversed; }
    // Takes the current position's card back.
    void clear();

    // The cards of the chosen part of the deck that lie nowhere else (the current position's own
    // card stays offered), in catalogue order.
    QList<CardId> offeredCards() const;
    // The position a card lies at, or -1.
    int positionOf(CardId card) const;
    bool complete() const;
    // The first position without a card; -1 when every position has one.
    int firstEmpty() const;

private:
    bool moveBy(int step);

    QList<EnteredCard> m_cards;
    int m_current = 0;
    DeckSubset m_subset;
    bool m_allowReversed = false;
};

// Starts a reading of cards laid from the user's own deck, as the spread screen's choice stands:
// the spread screen's values are taken into the cast as for AutoCast and Manual, and the cards
// go in as they were entered, one slot per position (no spare slot, as after a manual pick),
// the reversed ones listed in position order (without bounds when none lies reversed).
void StartOwnDeckReading(CurrentReading &reading, const QList<EnteredCard> &cards);

} // namespace kesto
