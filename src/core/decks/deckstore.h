#pragma once
#include "core/decks/decknames.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kesto {

class Platform;

// A file of a folder handed to an import, and what is wrong with it.
struct DeckFileProblem
{
    QString file;
    QString problem;
};

// A folder of pictures as an import finds it: the files laid on the cards, and every file
// that cannot be used, by name. Nothing is written.
struct DeckSurvey
{
    QString folder;
    DeckMapping mapping;
    // Mapped files that cannot be read as pictures (their cards are missing from `mapping`),
    // and entries of the folder that are no files of pictures at all.
    QList<DeckFileProblem> problems;
    // A word on the folder as a whole (empty, unreadable, too many files); empty when none.
    QString note;
};

// The most entries of a folder an import looks at.
inline constexpr int kMaxDeckFolderEntries = 20000;

// Lists the folder and maps its pictures to the cards; each mapped picture is looked at (is
// it a regular file, does it read as a picture) without being decoded whole.
DeckSurvey SurveyDeckFolder(const QString &folder, bool strengthJusticeSwapped = false);
// What is wrong with a picture file for a deck; empty when it reads.
QString CheckDeckPicture(const QString &path);

// A deck of the user's own, as its manifest describes it.
struct DeckInfo
{
    QString id; // the name of its folder
    QString name;
    QDateTime created;
    QString source;
    bool majorsOnly = false;
    bool hasBack = false;
};

struct DeckImportResult
{
    bool ok = false;
    bool cancelled = false;
    QString deckId;
    // Why the import failed, in one sentence for the user; empty when it did not.
    QString message;
};

// Called after each picture with how many are done of how many; false stops the import.
using DeckImportProgress = std::function<bool(int done, int total)>;

// The user's own decks, each a folder under decks/ in the user's data folder, and the one that
// is active. A deck's folder holds cards/ with the pictures named as the program's own
// (r<id>.jpg with its @2x and @4x pictures, back.jpg and back@2x.jpg) and a manifest.
class DeckStore
{
public:
    // `dataFolder` is the user's data folder (the journal's); empty keeps no decks.
    DeckStore(Platform &platform, const QString &dataFolder);

    QString folder() const { return m_folder; }

    // The decks, by name.
    QList<DeckInfo> decks() const;
    std::optional<DeckInfo> deck(const QString &id) const;

    // Writes the mapped pictures as a new deck. The deck is made in a folder of its own that
    // takes the deck's place only once every picture and the manifest are written; a
    // cancelled or failed import leaves nothing behind. The source folder is only read.
    DeckImportResult import(const QString &name, const QString &sourceFolder, const DeckMapping &mapping,
                            const DeckImportProgress &progress = {});

    // False, with `error` set, when the deck is unknown, the name is empty or the manifest
    // cannot be written.
    bool rename(const QString &id, const QString &name, QString *error = nullptr);
    bool remove(const QString &id, QString *error = nullptr);

    // The active deck's id, empty for the built-in deck. A remembered deck that no longer
    // exists gives the built-in deck, and a note says so once.
    QString activeId();
    bool setActive(const QString &id);
    QString takeNote();

    // The folder to read a deck's pictures from, laid out as the program folder is (cards/
    // inside it): the program folder for the built-in deck (an empty id) and for a deck that
    // no longer exists.
    QString pictureFolder(const QString &id) const;
    // The path of a deck's card back at its own size; empty when the deck has none of its own.
    QString backPicturePath(const QString &id) const;
    // True when the deck holds the card's picture (a majors-only deck has no minor cards).
    bool hasCard(const QString &id, CardId card) const;

private:
    QString deckFolder(const QString &id) const;
    bool ensureFolder(QString *error) const;

    Platform &m_platform;
    QString m_folder;
    QString m_note;
};

// True for a text that can name a deck's folder (what settings or a kept reading hold is
// checked before it becomes a path).
bool IsDeckId(const QString &id);

} // namespace kesto
