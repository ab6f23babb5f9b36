#pragma once
#include "core/reading/currentreading.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace kesto {

// What a card name typed by a reader names. Readers write card names many ways: "3 cups",
// "three of cups", "III of Cups", "ace wands", "the tower", "tower", "XVI", "16", "kn wands",
// "queen of coins", "princess of disks". The text is understood without regard to case,
// punctuation, accents, "of" and "the"; suits and courts have their usual other names (coins
// and disks for Pentacles, rods, staves and batons for Wands, princess and knave for the
// Page, prince for the Knight), and a major arcana card can be named by its traditional number
// in digits or roman numerals (8 and 11 name Strength and Justice, which decks number either
// way). A last word "reversed" (or "rev", "r") marks the card reversed, "upright" upright, so
// the program's own reversed titles ("The Fool - Reversed") read back.
struct CardNameMatch
{
    // The one card the text names; none when it names no card or several.
    std::optional<CardId> card;
    // The cards the text could name when it names more than one ("king": the four kings), in
    // reading order (see ReadingOrder); empty otherwise.
    QList<CardId> candidates;
    // The text ends in a word of orientation: "reversed" and its short forms, or "upright".
    bool markedReversed = false;
    bool markedUpright = false;

    bool isCard() const { return card.has_value(); }
    bool isAmbiguous() const { return !candidates.isEmpty(); }
};

// Understands a whole typed name. A text that names one card exactly ("king of cups"), or
// whose words belong to one card alone ("hanged"), gives that card; one whose words belong to
// several ("king", "cups") gives them as candidates; anything else gives neither.
CardNameMatch MatchCardName(QStringView text);

// The cards a text typed so far may become, in reading order, among the allowed cards (every
// card when `allowed` is empty): every word but the last must be a whole word of the card's
// name or one of its other names, and the last may be the start of one ("qu" → the queens,
// "queen of co" → Queen of Pentacles, "1" → The Magician, Ten of ..., Ace of ...). Text that
// ends in a blank completes its last word. An empty text gives every allowed card.
QList<CardId> CardNameCompletions(QStringView prefix, const QList<CardId> &allowed = {});

// A card's place in the order a reader lists a deck: the major arcana by their traditional
// numbers (The Fool first, The World last), then Wands, Cups, Swords and Pentacles, each from
// the Ace to the King. For sorting: lower comes first; -1 for an id outside the catalogue.
int ReadingOrder(CardId id);

} // namespace kesto
