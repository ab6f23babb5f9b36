#pragma once
#include "core/decks/deckstore.h"
#include "core/dictionary/dictstore.h"
#include "core/journal/journal.h"
#include "core/reading/currentreading.h"
#include "core/reading/spreadfile.h"
#include <QString>
#include <memory>

namespace kesto {

class Platform;

// The process-wide state: created once by main (and afresh by each test) and handed to
// every collaborator through its constructor.
struct Session
{
    explicit Session(Platform &p) : platform(p), journal(p) {}
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    Platform &platform;
    CurrentReading reading;
    // The address the dictionary browser opens when it is created; also the dictionary
    // search's scratch text.
    QString dictionaryLink;
    // 1 when the last internet test found a connection.
    qint32 internetConnected = 0;
    // The step of the dictionary update's progress window; it outlives the window and goes
    // back to 0 when the window closes.
    qint16 ProgressCount = 0;
    // Which dictionary file the dictionary actions read and the update writes.
    DictionaryStore dictionaryStore;
    // The kept readings.
    Journal journal;

    // The user's own spreads, kept beside the journal in the user's data folder and read on
    // first use; null while no folder is set (nothing is kept then).
    UserSpreadStore *userSpreads()
    {
        if (!m_userSpreads && !journal.folder().isEmpty()) {
            m_userSpreads = std::make_unique<UserSpreadStore>(journal.folder());
            m_userSpreads->load();
        }
        return m_userSpreads.get();
    }

    // The user's own decks, kept beside the journal; null while no folder is set.
    DeckStore *decks()
    {
        if (!m_decks && !journal.folder().isEmpty())
            m_decks = std::make_unique<DeckStore>(platform, journal.folder());
        return m_decks.get();
    }
    // The folder the card pictures of the reading in hand are read from, laid out as the
    // program folder is (cards/r<id>.jpg): its deck's, or the program folder for the built-in
    // deck and a deck that is gone.
    QString cardPictureFolder() { return pictureFolderOf(reading.deckId); }
    // The same for a deck named by its id, a kept reading's among them.
    QString pictureFolderOf(const QString &deckId)
    {
        DeckStore *store = decks();
        return store ? store->pictureFolder(deckId) : platform.programFolder();
    }
    // Takes the active deck for the cast about to start, from the spread screen's published
    // choice; a sentence for the user when that deck cannot lay the chosen part of the deck
    // out (a deck of the major arcana alone reads only "Major Arcana"), empty otherwise.
    QString takeActiveDeck()
    {
        DeckStore *store = decks();
        reading.deckId = store ? store->activeId() : QString();
        const auto deck = store && !reading.deckId.isEmpty() ? store->deck(reading.deckId) : std::nullopt;
        if (deck && deck->majorsOnly && reading.hboo != FlagTrue)
            return QStringLiteral("The deck \"%1\" holds only the major arcana: choose \"Major Arcana\" to read "
                                  "with it, or choose another deck under Decks.")
                .arg(deck->name);
        return {};
    }

private:
    std::unique_ptr<UserSpreadStore> m_userSpreads;
    std::unique_ptr<DeckStore> m_decks;
};

} // namespace kesto
