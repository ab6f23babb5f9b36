#pragma once
#include "core/reading/currentreading.h"
#include "core/reading/deck.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace kesto {

// What a picture's file name names: a card of the catalogue, the deck's back, or nothing.
inline constexpr int kDeckBack = -2;
inline constexpr int kNoCard = -1;

// The card a file name names, read the way readers name their scans: a whole deck numbered
// 00 to 77 (the major arcana 0 to 21, then Wands, Cups, Swords and Pentacles, each Ace to
// Page, Knight, Queen, King); the major arcana by their usual numbers (0 The Fool to 21 The
// World, Strength 8, Justice 11), alone or with a word ("m00", "maj00", "00-fool"), or by
// name ("the-fool", "TheFool", "fool"); the minor arcana by suit and rank in any order and
// with the suits' and court cards' other names ("w01", "cups_king", "Ace of Cups",
// "pents10", "Knave of Coins"); the back ("back", "cardback"). Case, accents, blanks and
// separators do not count. `strengthJusticeSwapped` reads 8 as Justice and 11 as Strength,
// as in older decks; a name is read as it stands either way.
// `baseName` is the file name without its extension. kNoCard when it names nothing.
int CardOfFileName(const QString &baseName, bool strengthJusticeSwapped = false);

// The card of the major arcana that stands at `number` (0 to 21) in the usual order.
CardId MajorByNumber(int number, bool strengthJusticeSwapped = false);

// The files of a folder laid on the 78 cards and the back.
struct DeckMapping
{
    // The file (name within the folder) of each card, empty where none is mapped.
    std::array<QString, kCardCount> files;
    QString back;
    // Files whose names name no card.
    QStringList unmapped;
    // Files naming a card (or the back) that an earlier file, in name order, already has.
    QStringList duplicates;

    QList<CardId> missing() const;
    int mappedCount() const;
    // The 22 major arcana and no minor card: a deck for "Major Arcana" readings only.
    bool majorsOnly() const;
    // All 78 cards, or the 22 major arcana alone: what can be written as a deck.
    bool complete() const;
};

// Maps the picture files of a folder (names with their extensions) to the cards. Names are
// taken in order of their own text, so that the result does not depend on the order the
// system lists them in.
DeckMapping MapDeckFiles(QStringList fileNames, bool strengthJusticeSwapped = false);

} // namespace kesto
