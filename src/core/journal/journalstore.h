#pragma once
#include "core/reading/currentreading.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace kesto {

// A dated note of what happened after a reading.
struct JournalFollowUp
{
    qint64 id = 0;
    qint64 readingId = 0;
    // The day it happened, as the user gives it.
    QDate date;
    QString text;

    bool operator==(const JournalFollowUp &) const = default;
};

// One kept reading: everything needed to show it again exactly as it was.
struct JournalReading
{
    qint64 id = 0;
    // When the reading was kept, in UTC.
    QDateTime keptAt;

    // The querent, exactly as typed.
    QString strName;
    QString strCountry;
    QString strQ;
    QString strDate;
    QString strMonth;
    QString strYear;
    QString strDOB;

    // The cast, exactly as it ended: drawnCards keeps the automatic cast's spare slot, and
    // reversedCards keeps "without bounds" apart from an empty list.
    QString spreadName;
    qint32 cardCount = 0;
    Flag minorOnly = FlagFalse;
    Flag majorOnly = FlagFalse;
    Flag allowReversed = FlagFalse;
    Flag startedByAutoCast = FlagFalse;
    Flag startedByManual = FlagFalse;
    // The cards were laid with the user's own deck and entered by hand.
    Flag startedByOwnDeck = FlagFalse;
    Flag isManualPick = FlagFalse;
    // The spread list's selection when the cast started; the manual pick lays out by it.
    qint32 spreadListIndex = 0;
    CardArray drawnCards;
    CardArray reversedCards;
    // The user's own spread the reading was laid out in, as it was then: a copy of its whole
    // definition, so editing or deleting the spread later never changes a kept reading. Null
    // for the built-in spreads.
    std::shared_ptr<const SpreadDefinition> userSpread;
    // The user's own deck the reading was cast with; empty for Kesto's own deck. A deck
    // deleted since is shown as Kesto's own.
    QString deckId;

    // The report as the display showed it, text and emphasis (EncodeReport).
    QByteArray report;
    QString note;
    // What happened afterwards, earliest first. Kept with the reading when it is added, read
    // back with it, and changed one by one through the store.
    QList<JournalFollowUp> followUps;

    // The reading in progress, with its report, as a journal entry kept now.
    static JournalReading fromCurrent(const CurrentReading &reading, const QByteArray &report);
    // The querent and cast values written back into a current reading (the rest untouched).
    void restoreInto(CurrentReading &reading) const;

    // The positions the report covers: an automatic cast's spare slot is left out.
    QList<CardId> reportedCards() const;
    // How many of the reported cards lie reversed.
    int reversedCount() const;
};

// A reading as the journal's list shows it; filled without reading the report.
struct JournalSummary
{
    qint64 id = 0;
    QDateTime keptAt;
    QString name;
    QString question;
    QString spreadName;
    // The cards were laid with the user's own deck.
    bool ownDeck = false;
    int reversedCount = 0;
    // The reported cards' titles, one a line, as the report names them.
    QString cardNames;
    QString note;
};

// Which readings a list holds: every word of the filter text (whatever the case) found in the
// querent's name, the question, the spread, the cards' names, the note or a follow-up.
struct JournalQuery
{
    QString filterText;
    // Where a list continues: the readings after this one in the list's order (newest first).
    // Nothing set: from the start.
    qint64 afterId = 0;
    QDateTime afterKeptAt;
    // At most this many; 0 for every one.
    int limit = 0;
    // Only the readings kept more than kFollowUpDays before this time that have no follow-up.
    QDateTime awaitingAt;
};

// What went wrong with the journal file, for the one message a run shows about it.
enum class JournalProblem {
    None,
    // The folder cannot be made or written: nothing can be kept.
    FolderUnusable,
    // The file was no journal (garbage, truncated, a folder, a FIFO): it was moved aside
    // under a dated name and a new journal started.
    MovedAside,
    // Written by a newer Kesto: open read-only, new readings are not kept.
    Newer,
    // The file or its folder is read-only: the journal is read, new readings are not kept.
    ReadOnly,
    // Another program holds the file locked.
    Locked,
    // The disk is full: the reading was not kept.
    DiskFull,
    // A query ran out of time (a journal grown huge, or changed by another program while
    // Kesto ran): it was stopped, and nothing of it was kept.
    TooSlow,
    // One kept reading cannot be read back (its report is damaged or far too large); the
    // rest of the journal is left as it is.
    DamagedReading,
    // Any other failure to read or write.
    Failed,
};

// The journal of kept readings: an SQLite file readable by the user alone. Every write is
// one transaction, so a program killed in the middle of a save leaves all or nothing of
// that reading. A file that cannot be read is never deleted or overwritten: it is moved
// aside under a dated name and a new journal is started in its place.
//
// The file is the user's, and anything may stand in its place: the store never changes its
// permissions or its folder's, never opens it through a symbolic link, and looks at it
// read-only before it writes: only a file whose schema is exactly the one this build makes
// (no view or trigger of anyone else's) is used. Every query runs against a deadline, and a
// kept report is inflated only up to a size limit, so a planted or damaged file can neither
// freeze the program nor exhaust its memory.
class JournalStore
{
public:
    // The schema this build writes (PRAGMA user_version).
    static constexpr int kSchemaVersion = 4;
    // How long one operation of the store (opening, keeping, reading back, a note) may run
    // its queries before they are stopped.
    static constexpr int kQueryBudgetMs = 500;
    // The whole list's share: a journal of tens of thousands of readings lists in a few
    // hundred milliseconds on a busy machine.
    static constexpr int kListBudgetMs = 2000;
    // The largest report read back, inflated; a report is some tens of kilobytes.
    static constexpr qsizetype kReportLimit = 16 * 1024 * 1024;
    static QString fileName() { return QStringLiteral("journal.sqlite"); }

    explicit JournalStore(const QString &folder);
    ~JournalStore();
    JournalStore(const JournalStore &) = delete;
    JournalStore &operator=(const JournalStore &) = delete;

    QString folder() const { return m_folder; }
    QString path() const;
    // Opens (or creates, or migrates) the journal; true when it can at least be read.
    bool open();
    bool isOpen() const { return m_open; }
    bool isReadOnly() const { return m_readOnly; }

    // Keeps a reading as one transaction; gives its id, or nothing when it was not kept.
    std::optional<qint64> add(const JournalReading &reading);
    // Many readings kept as one transaction: between beginBatch and commitBatch every add
    // joins it, and rollbackBatch (or a failed commit) takes all of them back.
    bool beginBatch();
    bool commitBatch();
    void rollbackBatch();
    // Every reading, newest first, as the list shows it.
    QList<JournalSummary> list();
    // Every reading's id, oldest first (by time, then as kept), read from the index of times
    // alone: what an export of the whole journal goes through.
    QList<qint64> ids();
    // The readings a query selects, newest first: one page of a filtered list. Filtering goes
    // through an index of the readings' words, so a keystroke costs about the same in a
    // journal of a hundred readings as in one of a hundred thousand.
    QList<JournalSummary> list(const JournalQuery &query);
    // How many readings a query selects (its place and limit aside); -1 when the journal
    // cannot be read.
    qint64 count(const JournalQuery &query = {});
    // The same count made on a connection of its own, for another thread while this store
    // goes on: read-only, stopped when `stop` becomes true or the list's time is up (then -1).
    // The journal must have been opened by a store first.
    static qint64 countApart(const QString &folder, const JournalQuery &query, const std::atomic<bool> &stop);
    // Every reading's time, querent's name, question and cast, oldest first, without its
    // report or note: what the statistics count.
    QList<JournalReading> casts();
    std::optional<JournalReading> reading(qint64 id);
    // Many readings read back in one run, each as reading() gives it, in the order of the ids:
    // each is handed to `each`, which returns false to stop early. False when a reading could
    // not be read (its problem noted, or a reading that is gone); true when stopped early.
    bool readings(const QList<qint64> &ids, const std::function<bool(JournalReading &&)> &each);
    bool setNote(qint64 id, const QString &note);
    // Deletes the reading with its follow-ups.
    bool remove(qint64 id);

    // Follow-ups of a reading, earliest first (by date, then as they were added).
    QList<JournalFollowUp> followUps(qint64 readingId);
    // Adds a follow-up to a kept reading; gives its id, or nothing when it was not kept (the
    // reading is gone, the date is not valid, the journal cannot be written).
    std::optional<qint64> addFollowUp(qint64 readingId, const QDate &date, const QString &text);
    bool setFollowUp(qint64 followUpId, const QDate &date, const QString &text);
    bool removeFollowUp(qint64 followUpId);
    // How old a reading with no follow-up is when it is listed as awaiting one.
    static constexpr int kFollowUpDays = 30;
    // The readings kept more than kFollowUpDays before now that have no follow-up yet, newest
    // first: what is still waiting to be looked back on.
    QList<JournalSummary> awaitingFollowUp(const QDateTime &now);

    // The last failure and the user's message for it (empty when there is none). A moved
    // journal's message names the file it was moved to.
    JournalProblem problem() const { return m_problem; }
    QString problemMessage() const { return m_problemMessage; }
    void clearProblem() { setProblem(JournalProblem::None, QString()); }
    // Where the unreadable journal was moved, if it was.
    QString movedAsidePath() const { return m_movedAside; }

    // The connection, for tests that need to make the engine fail (a full disk).
    QSqlDatabase database() const { return m_db; }

private:
    // Arms the query deadline for one operation; nested operations share the outer one.
    class Bounded;
    // The statements that read readings back, prepared once for many readings.
    class ReadingReader;
    // The statements a batch's adds share, prepared once for the batch.
    struct BatchStatements;
    // What a failed query was doing, for the message.
    enum class Doing { Reading, Writing };

    bool openConnection(bool readOnly);
    void closeConnection();
    // Moves the file (and the engine's files beside it) aside under a dated name.
    bool moveAside();
    bool migrate(int fromVersion);
    // Runs work as one transaction: all of it is kept, or nothing (its failure noted).
    bool transact(const std::function<bool(QSqlQuery &)> &work);
    // Writes the words a reading is found by into the filter's index, from what the journal
    // holds now for it (its texts and its follow-ups' texts).
    bool indexReading(QSqlQuery &query, qint64 id);
    // Reads the readings of a page of ids (and their follow-ups) into `read`, by id.
    bool readPage(ReadingReader &reader, const QList<qint64> &ids, QHash<qint64, JournalReading> &read);
    // The reading in a query's current row, without its follow-ups; nothing when it is
    // damaged (its problem noted).
    std::optional<JournalReading> readingAt(const QSqlQuery &query);
    // The condition (over the reading table) and its values that select a query's readings.
    static QString condition(const JournalQuery &query, QVariantList &values, bool withPlace);
    // Whether the open file holds exactly the schema of the given version (nothing but the
    // engine's own statistics beside it). Foreign covers a file found damaged on the way;
    // Failed, a query that failed otherwise (its problem noted).
    enum class Schema { Own, Foreign, Failed };
    Schema checkSchema(int version);
    // Sets problem and message from an engine error; true when the file itself is damaged.
    bool noteError(const class QSqlError &error, Doing doing = Doing::Writing);
    void setProblem(JournalProblem problem, const QString &message);
    static int onProgress(void *store);

    QString m_folder;
    QString m_connection;
    QSqlDatabase m_db;
    bool m_open = false;
    bool m_readOnly = false;
    // A read-only journal that holds no schema yet (an empty file): it lists nothing.
    bool m_empty = false;
    // When the running operation's queries are stopped; not armed outside an operation.
    QDeadlineTimer m_deadline;
    bool m_armed = false;
    // Set when the deadline stopped a query, to tell it from other failures.
    bool m_stopped = false;
    // Between beginBatch and commitBatch or rollbackBatch.
    bool m_inBatch = false;
    std::unique_ptr<BatchStatements> m_batch;
    JournalProblem m_problem = JournalProblem::None;
    QString m_problemMessage;
    QString m_movedAside;
};

// The cards as the journal stores them: "" for an empty list, ids joined by commas, and a
// null value (SQL NULL) for an array without bounds.
QVariant EncodeCardArray(const CardArray &cards);
// The reverse; a text that is not a list of ids reads as an array without bounds.
CardArray DecodeCardArray(const QVariant &stored);

} // namespace kesto
