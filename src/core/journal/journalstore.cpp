#include "core/journal/journalstore.h"

#include "core/reading/spreadfile.h"

#include "core/platform/sqlitehandle.h"
#include "core/reading/deck.h"
#include "core/reading/laidreading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUrl>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include <sqlite3.h>
#include <sys/stat.h>
#include <zlib.h>

namespace kesto {

namespace {

constexpr int kBusyTimeoutMs = 250;
// The deadline is looked at every this many steps of the engine's virtual machine.
constexpr int kProgressSteps = 1000;
// Of an operation's time, what the whole-file check at opening may take. A journal that
// needs longer is large, not damaged: it is used unchecked, and damage in it is still found
// by the query that meets it.
constexpr int kCheckBudgetMs = 150;
// The longest single text or blob the engine hands over; a compressed report, a querent's
// text or a note is far smaller.
constexpr int kValueLimit = 32 * 1024 * 1024;

// How hard a batch's reports are compressed. Compressing is most of what keeping a reading
// costs, and a batch (an import) keeps many thousands at once: the fastest level takes much
// less time for reports somewhat larger. Read back, they are the same.
constexpr int kBatchCompression = 1;

// How long one reading of a batch may take to keep. The index of words merges its parts now
// and then as readings go in, and in a batch of tens of thousands (an import) such a merge
// takes far longer than keeping one reading: stopped, it would take the whole batch back.
constexpr int kBatchAddBudgetMs = 30000;

// The engine's page cache of a journal's connection, in KiB.
constexpr int kCacheKiB = 32 * 1024;

// SQLite's primary result codes that matter here.
enum SqliteCode {
    Busy = 5,
    Locked = 6,
    ReadOnly = 8,
    Interrupt = 9,
    IoError = 10,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    NotADb = 26
};

int sqliteCode(const QSqlError &error)
{
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known) & 0xff;
    return known ? code : -1;
}

QString uniqueConnectionName()
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("kesto-journal-") + QString::number(++counter);
}

const QFileDevice::Permissions kFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions kFolderPermissions
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The files the engine keeps beside a database while it writes.
const char16_t *const kCompanionSuffixes[] = {u"-journal", u"-wal", u"-shm"};

QString companionOf(const QString &path, const char16_t *suffix) { return path + QString::fromUtf16(suffix); }

// What lies at a path, the path itself: a symbolic link is not followed.
enum class Entry { Missing, RegularFile, Other };

Entry entryAt(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? Entry::Missing : Entry::Other;
    return S_ISREG(status.st_mode) ? Entry::RegularFile : Entry::Other;
}

// Whether Kesto may write a file or folder: the user can, and its owner's write permission
// is set. A file or folder the user made read-only stays read-only, even for an administrator
// to whom the system would allow the write.
bool mayWrite(const QString &path)
{
    const QFileInfo info(path);
    return info.isWritable() && info.permissions().testFlag(QFileDevice::WriteOwner);
}

// Renames the entry itself (a symbolic link as a link), never copying what it leads to.
bool renameEntry(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The schema of each version, applied in order from the file's version to the current one.
// A new version appends its step; a step never changes once released.
const char *const kMigrations[] = {
    // 0 -> 1
    "CREATE TABLE reading ("
    " id INTEGER PRIMARY KEY,"
    " kept_at TEXT NOT NULL,"
    " name TEXT NOT NULL, country TEXT NOT NULL, question TEXT NOT NULL,"
    " birth_day TEXT NOT NULL, birth_month TEXT NOT NULL, birth_year TEXT NOT NULL, birth_text TEXT NOT NULL,"
    " spread_name TEXT NOT NULL, card_count INTEGER NOT NULL,"
    " minor_only INTEGER NOT NULL, major_only INTEGER NOT NULL, allow_reversed INTEGER NOT NULL,"
    " started_by_autocast INTEGER NOT NULL, started_by_manual INTEGER NOT NULL,"
    " is_manual_pick INTEGER NOT NULL, spread_list_index INTEGER NOT NULL,"
    " drawn_cards TEXT, reversed_cards TEXT,"
    " card_names TEXT NOT NULL, reversed_count INTEGER NOT NULL,"
    " report BLOB NOT NULL,"
    " note TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX reading_kept_at ON reading (kept_at)",
    // 1 -> 2: a reading of the user's own spread keeps the spread's definition (a spread
    // file's bytes); NULL for the built-in spreads.
    "ALTER TABLE reading ADD COLUMN spread BLOB",
    // 2 -> 3: whether the user laid the reading's cards with their own deck and entered them,
    // and the user's own deck a reading was cast with (its folder's name; NULL for Kesto's
    // own deck).
    "ALTER TABLE reading ADD COLUMN started_by_own_deck INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE reading ADD COLUMN deck TEXT",
    // 3 -> 4: follow-ups, dated notes of what happened after a reading; and the index the
    // list's filter finds readings by: each reading's words, case-folded, cut into every run
    // of three characters, so that any part of a word three characters long or more is found
    // without reading the readings. Filled from the readings already kept by the same step.
    "CREATE TABLE follow_up ("
    " id INTEGER PRIMARY KEY,"
    " reading_id INTEGER NOT NULL,"
    " happened_on TEXT NOT NULL,"
    " text TEXT NOT NULL)",
    "CREATE INDEX follow_up_reading ON follow_up (reading_id, happened_on, id)",
    "CREATE VIRTUAL TABLE reading_words USING fts5(words, tokenize = 'trigram case_sensitive 1')",
};
// Where each version's steps start in kMigrations, and where the last ends.
const int kMigrationStart[] = {0, 2, 3, 5, 8};
// Bringing a journal forward indexes every reading it holds once: a journal of a hundred
// thousand readings takes some seconds, still bounded.
constexpr int kMigrationBudgetMs = 120000;

// The schema's objects, one a line; the engine's statistics tables (which its query planner
// may add) are no part of it.
const char *const kSchemaQuery = "SELECT type, name, tbl_name, sql FROM sqlite_schema"
                                 " WHERE name NOT LIKE 'sqlite\\_stat%' ESCAPE '\\' ORDER BY type, name";

QString schemaLine(const QString &type, const QString &name, const QString &table, const QString &sql)
{
    return type + QChar(0x1f) + name + QChar(0x1f) + table + QChar(0x1f) + sql;
}

QStringList makeReferenceSchema(int version)
{
    QStringList lines;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("unavailable")};
    }
    for (int step = 0; step < kMigrationStart[version]; ++step)
        sqlite3_exec(db, kMigrations[step], nullptr, nullptr, nullptr);
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, kSchemaQuery, -1, &statement, nullptr) == SQLITE_OK) {
        auto column = [statement](int i) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)));
        };
        while (sqlite3_step(statement) == SQLITE_ROW)
            lines.append(schemaLine(column(0), column(1), column(2), column(3)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return lines;
}

// The schema a journal of each version holds, as the engine records it (type, name, table
// and SQL of every object), made by running the migration steps in a scratch database in
// memory. A journal must hold exactly this.
QStringList referenceSchema(int version)
{
    static const QList<QStringList> schemas = [] {
        QList<QStringList> all;
        for (int v = 0; v <= JournalStore::kSchemaVersion; ++v)
            all.append(makeReferenceSchema(v));
        return all;
    }();
    return schemas.value(version);
}

QString utcText(const QDateTime &time) { return time.toUTC().toString(Qt::ISODateWithMs); }

QDateTime fromUtcText(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    time.setTimeSpec(Qt::UTC);
    return time;
}

// The engine converts every text between UTF-16 and its own UTF-8, and the conversion is not
// exact for everything a QString can hold: a lone surrogate is joined with the unit after it
// (U+D800 then U+FFFF comes back as U+103FF), and U+FFFE and U+FFFF come back as U+FFFD. Such
// a text is kept as a blob of its UTF-16 code units, low byte first, and read back from it.
bool keepsAsText(const QString &text)
{
    if (!text.isValidUtf16())
        return false;
    for (const QChar c : text)
        if (c.unicode() >= 0xFFFE)
            return false;
    return true;
}

// A text as a bound value: a null text would be stored as SQL NULL.
QVariant textValue(const QString &text)
{
    if (keepsAsText(text))
        return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
    QByteArray units;
    units.reserve(text.size() * 2);
    for (const QChar c : text) {
        units.append(char(c.unicode() & 0xff));
        units.append(char(c.unicode() >> 8));
    }
    return QVariant(units);
}

QString storedText(const QVariant &value)
{
    if (value.typeId() != QMetaType::QByteArray)
        return value.toString();
    const QByteArray units = value.toByteArray();
    QString text(units.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(units[2 * i]) | uchar(units[2 * i + 1]) << 8));
    return text;
}

// A report as qCompress stored it (its inflated length, four bytes big-endian, then a zlib
// stream), inflated only up to that length and never beyond the limit: a damaged or planted
// value that claims or makes more is refused before it is held in memory.
std::optional<QByteArray> inflateReport(const QByteArray &stored, qsizetype limit)
{
    if (stored.size() < 4)
        return std::nullopt;
    const quint32 claimed = qFromBigEndian<quint32>(stored.constData());
    if (claimed == 0)
        return QByteArray();
    if (qsizetype(claimed) > limit)
        return std::nullopt;
    QByteArray report(qsizetype(claimed), Qt::Uninitialized);
    z_stream stream{};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stored.constData() + 4));
    stream.avail_in = uInt(stored.size() - 4);
    stream.next_out = reinterpret_cast<Bytef *>(report.data());
    stream.avail_out = uInt(claimed);
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    // With room for the claimed length only, a stream that makes more stops short of its end.
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.total_out == claimed;
    inflateEnd(&stream);
    if (!whole)
        return std::nullopt;
    return report;
}

// How much of a reading's texts the filter's index holds. Indexing costs time with every
// character (a note pasted from a whole diary would make each save slow); a reading's
// querent, question, cards and notes are far shorter than this.
constexpr qsizetype kSearchWordsLimit = 32 * 1024;

// What the filter finds a reading by: its texts one a line, case-folded the way the filter's
// words are, so that the index compares them exactly; at most kSearchWordsLimit characters.
QString searchWords(const QStringList &texts) { return texts.join(u'\n').left(kSearchWordsLimit).toCaseFolded(); }

// A filter text as the index is asked: the words of three characters or more as one match
// expression (each a quoted string, all of them required), the shorter ones apart, looked for
// in each reading's words (a run of three characters is the shortest the index holds).
struct FilterWords
{
    QString match;
    QStringList shortWords;
    bool isEmpty() const { return match.isEmpty() && shortWords.isEmpty(); }
};

FilterWords filterWords(const QString &text)
{
    FilterWords words;
    QStringList longWords;
    for (const QString &word : text.simplified().split(u' ', Qt::SkipEmptyParts)) {
        const QString folded = word.toCaseFolded();
        // Characters, not UTF-16 units: the index counts a character beyond the first plane
        // as one.
        if (folded.toUcs4().size() >= 3)
            longWords.append(u'"' + QString(folded).replace(u'"', QStringLiteral("\"\"")) + u'"');
        else
            words.shortWords.append(folded);
    }
    words.match = longWords.join(u' ');
    return words;
}

// The folded words of three characters or more, each as it is looked for in a reading's words.
QStringList filterTerms(const QString &text)
{
    QStringList terms;
    for (const QString &word : text.simplified().split(u' ', Qt::SkipEmptyParts)) {
        const QString folded = word.toCaseFolded();
        if (folded.toUcs4().size() >= 3)
            terms.append(folded);
    }
    return terms;
}

// A summary from a query of the list's columns, in the list's order.
JournalSummary summaryAt(const QSqlQuery &query)
{
    JournalSummary row;
    row.id = query.value(0).toLongLong();
    row.keptAt = fromUtcText(query.value(1).toString());
    row.name = storedText(query.value(2));
    row.question = storedText(query.value(3));
    row.spreadName = storedText(query.value(4));
    row.reversedCount = query.value(5).toInt();
    row.cardNames = storedText(query.value(6));
    row.note = storedText(query.value(7));
    row.ownDeck = query.value(8).toInt() != 0;
    return row;
}

// How long a page of a filtered list is looked for by walking down the list before the index
// is asked instead.
constexpr int kWalkBudgetMs = 4;

QString joinLines(std::initializer_list<QString> lines)
{
    QStringList parts(lines);
    return parts.join(QChar(u'\r'));
}

} // namespace

QVariant EncodeCardArray(const CardArray &cards)
{
    if (!cards)
        return QVariant(QMetaType::fromType<QString>());
    QStringList ids;
    ids.reserve(cards->size());
    for (qint32 id : *cards)
        ids.append(QString::number(id));
    return textValue(ids.join(u','));
}

CardArray DecodeCardArray(const QVariant &stored)
{
    if (stored.isNull())
        return std::nullopt;
    const QString text = stored.toString();
    QList<qint32> ids;
    if (text.isEmpty())
        return ids;
    const QStringList parts = text.split(u',');
    ids.reserve(parts.size());
    for (const QString &part : parts) {
        bool ok = false;
        const qint32 id = part.toInt(&ok);
        if (!ok)
            return std::nullopt;
        ids.append(id);
    }
    return ids;
}

JournalReading JournalReading::fromCurrent(const CurrentReading &reading, const QByteArray &report)
{
    JournalReading kept;
    kept.keptAt = QDateTime::currentDateTimeUtc();
    kept.strName = reading.strName;
    kept.strCountry = reading.strCountry;
    kept.strQ = reading.strQ;
    kept.strDate = reading.strDate;
    kept.strMonth = reading.strMonth;
    kept.strYear = reading.strYear;
    kept.strDOB = reading.strDOB;
    kept.spreadName = reading.spreadName;
    kept.cardCount = reading.cardCount;
    kept.minorOnly = reading.minorOnly;
    kept.majorOnly = reading.majorOnly;
    kept.allowReversed = reading.allowReversed;
    kept.startedByAutoCast = reading.startedByAutoCast;
    kept.startedByManual = reading.startedByManual;
    kept.startedByOwnDeck = reading.startedByOwnDeck;
    kept.isManualPick = reading.isManualPick;
    kept.spreadListIndex = reading.spreadListIndex;
    kept.drawnCards = reading.drawnCards;
    kept.reversedCards = reading.reversedCards;
    kept.userSpread = reading.userSpread;
    kept.deckId = reading.deckId;
    kept.report = report;
    return kept;
}

void JournalReading::restoreInto(CurrentReading &reading) const
{
    reading.strName = strName;
    reading.strCountry = strCountry;
    reading.strQ = strQ;
    reading.strDate = strDate;
    reading.strMonth = strMonth;
    reading.strYear = strYear;
    reading.strDOB = strDOB;
    reading.spreadName = spreadName;
    reading.cardCount = cardCount;
    reading.minorOnly = minorOnly;
    reading.majorOnly = majorOnly;
    reading.allowReversed = allowReversed;
    reading.startedByAutoCast = startedByAutoCast;
    reading.startedByManual = startedByManual;
    reading.startedByOwnDeck = startedByOwnDeck;
    reading.isManualPick = isManualPick;
    reading.spreadListIndex = spreadListIndex;
    reading.drawnCards = drawnCards;
    reading.reversedCards = reversedCards;
    reading.userSpread = userSpread;
    reading.deckId = deckId;
}

QList<CardId> JournalReading::reportedCards() const
{
    CurrentReading reading;
    reading.isManualPick = isManualPick;
    reading.drawnCards = drawnCards;
    return ReportedCards(reading);
}

int JournalReading::reversedCount() const
{
    int count = 0;
    for (CardId card : reportedCards())
        if (IsCatalogueCard(card) && IsInArray(card, reversedCards))
            ++count;
    return count;
}

class JournalStore::Bounded
{
public:
    explicit Bounded(JournalStore &store, int budgetMs = kQueryBudgetMs) : m_store(store), m_nested(store.m_armed)
    {
        if (m_nested)
            return;
        m_store.m_deadline = QDeadlineTimer(budgetMs);
        m_store.m_armed = true;
        m_store.m_stopped = false;
    }
    ~Bounded()
    {
        if (!m_nested)
            m_store.m_armed = false;
    }
    Bounded(const Bounded &) = delete;
    Bounded &operator=(const Bounded &) = delete;

private:
    JournalStore &m_store;
    const bool m_nested;
};

JournalStore::JournalStore(const QString &folder) : m_folder(folder), m_connection(uniqueConnectionName()) {}

JournalStore::~JournalStore() { closeConnection(); }

QString JournalStore::path() const { return m_folder + QLatin1Char('/') + fileName(); }

void JournalStore::setProblem(JournalProblem problem, const QString &message)
{
    m_problem = problem;
    m_problemMessage = message;
}

int JournalStore::onProgress(void *store)
{
    auto *self = static_cast<JournalStore *>(store);
    if (!self->m_armed || !self->m_deadline.hasExpired())
        return 0;
    self->m_stopped = true;
    return 1;
}

bool JournalStore::openConnection(bool readOnly)
{
    closeConnection();
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    QString mode = readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw");
    if (readOnly) {
        // A read-only connection to a journal in write-ahead mode makes the log and its index
        // beside the file (and leaves them there), or cannot open at all in a folder it
        // cannot write. With no log beside the file there is nothing the file does not hold
        // already, and the engine is told so: it then reads the file alone and makes nothing.
        bool companions = false;
        for (const char16_t *suffix : kCompanionSuffixes)
            companions = companions || entryAt(companionOf(path(), suffix)) != Entry::Missing;
        if (!companions)
            mode += QStringLiteral("&immutable=1");
    }
    m_db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path()).absoluteFilePath()).toString(QUrl::FullyEncoded) + mode);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=") + QString::number(kBusyTimeoutMs)
                           + (readOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
    m_readOnly = readOnly;
    if (!m_db.open())
        return false;
    // Every query runs against the operation's deadline, and no value read may be larger
    // than any the journal writes: without both, a planted file can run a query for ever or
    // hand over a blob as large as the engine allows.
    sqlite3 *handle = SqliteHandle(m_db);
    if (!handle)
        return false;
    sqlite3_progress_handler(handle, kProgressSteps, &JournalStore::onProgress, this);
    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, kValueLimit);
    // Room for the pages a filtered list goes through (the index of times and the readings'
    // words) to stay in memory from one keystroke to the next in a journal of a hundred
    // thousand readings; the engine's default holds a tenth of them.
    QSqlQuery(m_db).exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kCacheKiB));
    return true;
}

void JournalStore::closeConnection()
{
    // The batch's statements go before the connection they were prepared on.
    m_batch.reset();
    m_open = false;
    m_empty = false;
    if (!m_db.isValid() && !QSqlDatabase::contains(m_connection))
        return;
    if (sqlite3 *handle = SqliteHandle(m_db))
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

bool JournalStore::moveAside()
{
    closeConnection();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path() + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; entryAt(target) != Entry::Missing; ++n)
        target = path() + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    // The entry itself is moved: a symbolic link as a link, whatever it leads to untouched.
    if (entryAt(path()) != Entry::Missing && !renameEntry(path(), target)) {
        setProblem(JournalProblem::FolderUnusable,
                   joinLines({QStringLiteral("The reading journal %1 could not be read, nor moved aside.").arg(path()),
                              QStringLiteral("It is left as it is, and readings are not kept.")}));
        return false;
    }
    // A rollback journal or a log left beside the old file belongs to it: beside the new file
    // the engine would play it back into that one.
    for (const char16_t *suffix : kCompanionSuffixes) {
        const QString companion = companionOf(path(), suffix);
        if (entryAt(companion) != Entry::Missing)
            renameEntry(companion, companionOf(target, suffix));
    }
    m_movedAside = target;
    setProblem(
        JournalProblem::MovedAside,
        joinLines(
            {QStringLiteral("The reading journal could not be read."),
             QStringLiteral("It has been kept as %1 and a new journal started.").arg(QFileInfo(target).fileName())}));
    return true;
}

bool JournalStore::noteError(const QSqlError &error, Doing doing)
{
    const int code = sqliteCode(error);
    // A full disk reaches the engine as a failed write as often as as a full one; so does a
    // file size limit. What the system said tells them apart.
    if (code == IoError || code == CantOpen || code == Full) {
        sqlite3 *handle = SqliteHandle(m_db);
        const int cause = handle ? sqlite3_system_errno(handle) : 0;
        if (code == Full || cause == ENOSPC || cause == EDQUOT || cause == EFBIG) {
            setProblem(JournalProblem::DiskFull,
                       joinLines({QStringLiteral("The disk is full."),
                                  QStringLiteral("The reading was not kept in the journal.")}));
            return false;
        }
    }
    switch (code) {
    case Busy:
    case Locked:
        setProblem(JournalProblem::Locked,
                   joinLines({QStringLiteral("The reading journal is in use by another program."),
                              QStringLiteral("Readings are shown as usual but are not kept until it is free.")}));
        return false;
    case Interrupt:
        setProblem(JournalProblem::TooSlow,
                   joinLines({QStringLiteral("The reading journal took too long to answer, so Kesto stopped waiting."),
                              doing == Doing::Writing ? QStringLiteral("The reading was not kept in the journal.")
                                                      : QStringLiteral("Readings are shown as usual.")}));
        return false;
    case Corrupt:
    case NotADb:
        return true;
    case ReadOnly:
    case CantOpen:
        setProblem(JournalProblem::FolderUnusable,
                   joinLines({QStringLiteral("The reading journal cannot be written in %1.").arg(m_folder),
                              QStringLiteral("Readings are shown as usual but are not kept.")}));
        return false;
    default:
        setProblem(JournalProblem::Failed,
                   joinLines({doing == Doing::Reading ? QStringLiteral("The reading journal could not be read.")
                                                      : QStringLiteral("The reading journal could not be written."),
                              error.text()}));
        return false;
    }
}

bool JournalStore::migrate(int fromVersion)
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        noteError(query.lastError());
        return false;
    }
    // The upgrade has a budget of its own: it reads and indexes every reading once.
    const QDeadlineTimer operation = m_deadline;
    m_deadline = QDeadlineTimer(kMigrationBudgetMs);
    QSqlError failure;
    bool ok = true;
    const int first = kMigrationStart[fromVersion];
    const int last = kMigrationStart[kSchemaVersion];
    for (int step = first; ok && step < last; ++step) {
        ok = query.exec(QString::fromLatin1(kMigrations[step]));
    }
    // Readings kept before the filter's index existed are indexed now, in the same
    // transaction: an upgrade stopped half-way leaves the journal as it was.
    if (ok && fromVersion > 0 && fromVersion < 4) {
        QSqlQuery insert(m_db);
        ok = query.exec(QStringLiteral("SELECT id, name, question, spread_name, card_names, note FROM reading"))
            && insert.prepare(QStringLiteral("INSERT INTO reading_words (rowid, words) VALUES (?, ?)"));
        while (ok && query.next()) {
            insert.addBindValue(query.value(0));
            insert.addBindValue(searchWords({storedText(query.value(1)), storedText(query.value(2)),
                                             storedText(query.value(3)), storedText(query.value(4)),
                                             storedText(query.value(5))}));
            ok = insert.exec();
        }
        if (!ok && insert.lastError().isValid())
            failure = insert.lastError();
        else if (ok && query.lastError().isValid())
            ok = false;
        query.finish();
    }
    if (ok)
        ok = query.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    if (ok)
        ok = query.exec(QStringLiteral("COMMIT"));
    if (!ok) {
        noteError(failure.isValid() ? failure : query.lastError());
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    }
    m_deadline = operation;
    return ok;
}

bool JournalStore::transact(const std::function<bool(QSqlQuery &)> &work)
{
    QSqlQuery query(m_db);
    // Inside a batch the batch's transaction holds the work, and its owner undoes it all.
    if (m_inBatch) {
        const bool ok = work(query);
        if (!ok && query.lastError().isValid())
            noteError(query.lastError());
        return ok;
    }
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        noteError(query.lastError());
        return false;
    }
    bool ok = work(query);
    // A work that found nothing to do (no such reading) fails without an engine error.
    const QSqlError error = query.lastError();
    if (ok)
        ok = query.exec(QStringLiteral("COMMIT"));
    if (ok)
        return true;
    if (error.isValid() || query.lastError().isValid())
        noteError(query.lastError().isValid() ? query.lastError() : error);
    QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool JournalStore::indexReading(QSqlQuery &query, qint64 id)
{
    query.prepare(QStringLiteral("SELECT name, question, spread_name, card_names, note FROM reading WHERE id = ?"));
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return false;
    QStringList texts;
    for (int c = 0; c < 5; ++c)
        texts.append(storedText(query.value(c)));
    query.prepare(QStringLiteral("SELECT text FROM follow_up WHERE reading_id = ?"));
    query.addBindValue(id);
    if (!query.exec())
        return false;
    while (query.next())
        texts.append(storedText(query.value(0)));
    if (query.lastError().isValid())
        return false;
    query.prepare(QStringLiteral("DELETE FROM reading_words WHERE rowid = ?"));
    query.addBindValue(id);
    if (!query.exec())
        return false;
    query.prepare(QStringLiteral("INSERT INTO reading_words (rowid, words) VALUES (?, ?)"));
    query.addBindValue(id);
    query.addBindValue(searchWords(texts));
    return query.exec();
}

JournalStore::Schema JournalStore::checkSchema(int version)
{
    if (version < 0 || version > kSchemaVersion)
        return Schema::Foreign;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    QStringList lines;
    if (query.exec(QString::fromLatin1(kSchemaQuery))) {
        while (query.next())
            lines.append(schemaLine(query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                                    query.value(3).toString()));
    }
    if (query.lastError().isValid())
        return noteError(query.lastError(), Doing::Reading) ? Schema::Foreign : Schema::Failed;
    return lines == referenceSchema(version) ? Schema::Own : Schema::Foreign;
}

bool JournalStore::open()
{
    if (m_open)
        return true;
    if (m_folder.isEmpty())
        return false;
    Bounded bounded(*this);

    // The folder, readable by the user alone when Kesto makes it. A folder that exists keeps
    // the permissions it has.
    QDir folder(m_folder);
    if (!folder.exists()) {
        const QFileInfo info(m_folder);
        if (!QDir().mkpath(info.absolutePath()) || !QDir().mkdir(m_folder, kFolderPermissions)) {
            setProblem(JournalProblem::FolderUnusable,
                       joinLines({QStringLiteral("The reading journal cannot be kept in %1.").arg(m_folder),
                                  QStringLiteral("Readings are shown as usual but are not kept.")}));
            return false;
        }
    }

    // Two tries: the file as it is, then (when it proved unreadable and was moved aside) a
    // new one in its place.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Only a regular file is handed to the engine, and only beside regular files of the
        // engine's own: opening a FIFO would block, a folder is no journal, and through a
        // symbolic link the engine would write wherever the link leads.
        bool foreign = entryAt(path()) == Entry::Other;
        for (const char16_t *suffix : kCompanionSuffixes)
            foreign = foreign || entryAt(companionOf(path(), suffix)) == Entry::Other;
        if (foreign) {
            if (!moveAside())
                return false;
            continue;
        }
        if (entryAt(path()) == Entry::Missing) {
            QFile create(path());
            if (!create.open(QIODevice::WriteOnly | QIODevice::NewOnly, kFilePermissions)) {
                setProblem(JournalProblem::FolderUnusable,
                           joinLines({QStringLiteral("The reading journal cannot be kept in %1.").arg(m_folder),
                                      QStringLiteral("Readings are shown as usual but are not kept.")}));
                return false;
            }
        }
        const bool writable = mayWrite(m_folder) && mayWrite(path());

        // The file is looked at read-only first: nothing is written into it before it has
        // proved to be a journal of Kesto's.
        if (!openConnection(true)) {
            if (noteError(m_db.lastError(), Doing::Reading) && moveAside())
                continue;
            closeConnection();
            return false;
        }

        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
            if (noteError(query.lastError(), Doing::Reading) && moveAside())
                continue;
            closeConnection();
            return false;
        }
        const int version = query.value(0).toInt();
        query.finish();

        // The whole file is checked once: a truncated or damaged journal is moved aside now,
        // not found out half-way through a list or a save. The check has a part of the
        // operation's time; a journal too large to check in it is used unchecked.
        const QDeadlineTimer operation = m_deadline;
        m_deadline = std::min(operation, QDeadlineTimer(kCheckBudgetMs));
        const bool checked = query.exec(QStringLiteral("PRAGMA quick_check(1)")) && query.next();
        const bool damaged = checked ? query.value(0).toString() != QStringLiteral("ok")
                                     : !m_stopped && noteError(query.lastError(), Doing::Reading);
        const bool failed = !checked && !m_stopped && !damaged;
        m_deadline = operation;
        m_stopped = false;
        query.finish();
        if (damaged && moveAside())
            continue;
        if (damaged || failed) {
            closeConnection();
            return false;
        }

        // Only a journal whose schema is exactly the one this build makes for its version is
        // used: another program's database, a view in place of the table, a trigger, a
        // dropped column, a version below any Kesto wrote. A newer Kesto's schema is its own.
        if (version <= kSchemaVersion) {
            const Schema schema = checkSchema(version);
            if (schema == Schema::Foreign && moveAside())
                continue;
            if (schema != Schema::Own) {
                closeConnection();
                return false;
            }
        }

        if (version > kSchemaVersion) {
            setProblem(JournalProblem::Newer,
                       joinLines({QStringLiteral("The reading journal was written by a newer version of Kesto."),
                                  QStringLiteral("It can be read, but new readings are not kept in it.")}));
            m_open = true;
            return true;
        }
        if (!writable) {
            setProblem(JournalProblem::ReadOnly,
                       joinLines({QStringLiteral("The reading journal %1 is read-only.").arg(path()),
                                  QStringLiteral("It can be read, but new readings are not kept in it.")}));
            // A file with no schema yet holds no readings; one of an older schema cannot be
            // brought forward without writing.
            if (version < kSchemaVersion && version != 0) {
                closeConnection();
                return false;
            }
            m_empty = version == 0;
            m_open = true;
            return true;
        }

        if (!openConnection(false)) {
            noteError(m_db.lastError());
            closeConnection();
            return false;
        }
        // Write-ahead logging: a save is one append to the log, made whole or not at all, and
        // waits for the disk only at checkpoints. A program killed in the middle of a save
        // loses nothing the journal had; only a power cut may take back the last readings.
        // Set before a new journal's schema is made, so that making it is logged as well.
        QSqlQuery pragma(m_db);
        pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        pragma.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        if (version < kSchemaVersion && !migrate(version)) {
            closeConnection();
            return false;
        }
        m_open = true;
        return true;
    }
    return false;
}

namespace {

const char *const kInsertReading
    = "INSERT INTO reading (kept_at, name, country, question, birth_day, birth_month, birth_year, birth_text,"
      " spread_name, card_count, minor_only, major_only, allow_reversed, started_by_autocast,"
      " started_by_manual, is_manual_pick, spread_list_index, drawn_cards, reversed_cards, card_names,"
      " reversed_count, report, note, spread, started_by_own_deck, deck)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char *const kInsertFollowUp = "INSERT INTO follow_up (reading_id, happened_on, text) VALUES (?, ?, ?)";
const char *const kUnindexReading = "DELETE FROM reading_words WHERE rowid = ?";
const char *const kIndexReading = "INSERT INTO reading_words (rowid, words) VALUES (?, ?)";

} // namespace

// The statements that keep a reading: prepared once for a batch, so that a batch of many
// readings (an import) does not prepare them again for each one.
struct JournalStore::BatchStatements
{
    explicit BatchStatements(const QSqlDatabase &db) : reading(db), followUp(db), unindex(db), index(db) {}
    bool prepare()
    {
        return reading.prepare(QString::fromLatin1(kInsertReading))
            && followUp.prepare(QString::fromLatin1(kInsertFollowUp))
            && unindex.prepare(QString::fromLatin1(kUnindexReading)) && index.prepare(QString::fromLatin1(kIndexReading));
    }
    QSqlError error() const
    {
        for (const QSqlQuery *q : {&reading, &followUp, &unindex, &index})
            if (q->lastError().isValid())
                return q->lastError();
        return {};
    }
    QSqlQuery reading;
    QSqlQuery followUp;
    QSqlQuery unindex;
    QSqlQuery index;
};

std::optional<qint64> JournalStore::add(const JournalReading &reading)
{
    Bounded bounded(*this, m_inBatch ? kBatchAddBudgetMs : kQueryBudgetMs);
    for (const JournalFollowUp &followUp : reading.followUps) {
        if (!followUp.date.isValid()) {
            setProblem(JournalProblem::Failed,
                       joinLines({QStringLiteral("The reading journal could not be written."),
                                  QStringLiteral("A follow-up of the reading has no valid date.")}));
            return std::nullopt;
        }
    }
    QStringList names;
    for (CardId card : reading.reportedCards())
        if (IsCatalogueCard(card))
            names.append(CardTitle(card, IsInArray(card, reading.reversedCards)));
    const QString cardNames = names.join(u'\n');
    // The follow-ups as the journal gives them back: by day, then as added.
    QList<JournalFollowUp> followUps = reading.followUps;
    std::stable_sort(followUps.begin(), followUps.end(), [](const JournalFollowUp &a, const JournalFollowUp &b) {
        return a.date.toString(Qt::ISODate) < b.date.toString(Qt::ISODate);
    });
    // What the filter finds the reading by, made from the values kept (as indexReading reads
    // them back).
    QStringList texts{reading.strName, reading.strQ, reading.spreadName, cardNames, reading.note};
    for (const JournalFollowUp &followUp : std::as_const(followUps))
        texts.append(followUp.text);
    const QString words = searchWords(texts);

    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!open())
            return std::nullopt;
        if (m_readOnly)
            return std::nullopt;

        // Inside a batch the batch's transaction holds this reading with the others, and its
        // statements are the batch's.
        const bool own = !m_inBatch;
        QSqlQuery control(m_db);
        if (own && !control.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            if (noteError(control.lastError()) && moveAside())
                continue;
            return std::nullopt;
        }
        std::unique_ptr<BatchStatements> single;
        BatchStatements *statements = m_batch.get();
        bool ok = true;
        if (own || !statements) {
            single = std::make_unique<BatchStatements>(m_db);
            ok = single->prepare();
            statements = single.get();
        }
        QSqlQuery &insert = statements->reading;
        const QDateTime keptAt = reading.keptAt.isValid() ? reading.keptAt : QDateTime::currentDateTimeUtc();
        int column = 0;
        for (const QVariant &value : {QVariant(utcText(keptAt)),
                                      textValue(reading.strName),
                                      textValue(reading.strCountry),
                                      textValue(reading.strQ),
                                      textValue(reading.strDate),
                                      textValue(reading.strMonth),
                                      textValue(reading.strYear),
                                      textValue(reading.strDOB),
                                      textValue(reading.spreadName),
                                      QVariant(reading.cardCount),
                                      QVariant(int(reading.minorOnly)),
                                      QVariant(int(reading.majorOnly)),
                                      QVariant(int(reading.allowReversed)),
                                      QVariant(int(reading.startedByAutoCast)),
                                      QVariant(int(reading.startedByManual)),
                                      QVariant(int(reading.isManualPick)),
                                      QVariant(reading.spreadListIndex),
                                      EncodeCardArray(reading.drawnCards),
                                      EncodeCardArray(reading.reversedCards),
                                      textValue(cardNames),
                                      QVariant(reading.reversedCount()),
                                      QVariant(qCompress(reading.report, own ? -1 : kBatchCompression)),
                                      textValue(reading.note),
                                      reading.userSpread ? QVariant(SpreadToFileBytes(*reading.userSpread))
                                                         : QVariant(QMetaType(QMetaType::QByteArray)),
                                      QVariant(int(reading.startedByOwnDeck)),
                                      reading.deckId.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                                               : QVariant(reading.deckId)})
            insert.bindValue(column++, value);
        ok = ok && insert.exec();
        const qint64 id = ok ? insert.lastInsertId().toLongLong() : 0;
        insert.finish();
        for (const JournalFollowUp &followUp : std::as_const(followUps)) {
            if (!ok)
                break;
            QSqlQuery &later = statements->followUp;
            later.bindValue(0, id);
            later.bindValue(1, followUp.date.toString(Qt::ISODate));
            later.bindValue(2, textValue(followUp.text));
            ok = later.exec();
            later.finish();
        }
        if (ok) {
            statements->unindex.bindValue(0, id);
            ok = statements->unindex.exec();
            statements->unindex.finish();
        }
        if (ok) {
            statements->index.bindValue(0, id);
            statements->index.bindValue(1, words);
            ok = statements->index.exec();
            statements->index.finish();
        }
        if (ok && own)
            ok = control.exec(QStringLiteral("COMMIT"));
        if (ok)
            return id;
        // Told before the rollback, while the engine still knows what the system said.
        const QSqlError statementError = statements->error();
        const bool damaged = noteError(statementError.isValid() ? statementError : control.lastError());
        if (!own)
            return std::nullopt; // the batch's owner rolls the whole batch back
        single.reset();
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
        if (damaged && moveAside())
            continue;
        return std::nullopt;
    }
    return std::nullopt;
}

bool JournalStore::beginBatch()
{
    if (m_inBatch || !open() || m_readOnly)
        return false;
    Bounded bounded(*this);
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        noteError(query.lastError());
        return false;
    }
    m_batch = std::make_unique<BatchStatements>(m_db);
    if (!m_batch->prepare()) {
        noteError(m_batch->error());
        m_batch.reset();
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    m_inBatch = true;
    return true;
}

bool JournalStore::commitBatch()
{
    if (!m_inBatch)
        return false;
    m_inBatch = false;
    m_batch.reset();
    Bounded bounded(*this);
    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral("COMMIT")))
        return true;
    noteError(query.lastError());
    QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    return false;
}

void JournalStore::rollbackBatch()
{
    if (!m_inBatch)
        return;
    m_inBatch = false;
    m_batch.reset();
    QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
}

QList<JournalSummary> JournalStore::list() { return list(JournalQuery()); }

QList<qint64> JournalStore::ids()
{
    Bounded bounded(*this, kListBudgetMs);
    QList<qint64> rows;
    if (!open() || m_empty)
        return rows;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id FROM reading ORDER BY kept_at, id"))) {
        noteError(query.lastError(), Doing::Reading);
        return rows;
    }
    while (query.next())
        rows.append(query.value(0).toLongLong());
    if (query.lastError().isValid())
        noteError(query.lastError(), Doing::Reading);
    return rows;
}

QList<JournalReading> JournalStore::casts()
{
    Bounded bounded(*this, kListBudgetMs);
    QList<JournalReading> rows;
    if (!open() || m_empty)
        return rows;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT id, kept_at, name, question, spread_name, card_count, minor_only, major_only,"
                           " allow_reversed, started_by_autocast, started_by_manual, is_manual_pick,"
                           " spread_list_index, drawn_cards, reversed_cards, spread, started_by_own_deck"
                           " FROM reading ORDER BY kept_at, id"))) {
        noteError(query.lastError(), Doing::Reading);
        return rows;
    }
    // Readings of the same user spread share one copy of its definition.
    QHash<QByteArray, std::shared_ptr<const SpreadDefinition>> spreads;
    while (query.next()) {
        JournalReading r;
        r.id = query.value(0).toLongLong();
        r.keptAt = fromUtcText(query.value(1).toString());
        r.strName = storedText(query.value(2));
        r.strQ = storedText(query.value(3));
        r.spreadName = storedText(query.value(4));
        r.cardCount = query.value(5).toInt();
        r.minorOnly = Flag(query.value(6).toInt());
        r.majorOnly = Flag(query.value(7).toInt());
        r.allowReversed = Flag(query.value(8).toInt());
        r.startedByAutoCast = Flag(query.value(9).toInt());
        r.startedByManual = Flag(query.value(10).toInt());
        r.isManualPick = Flag(query.value(11).toInt());
        r.spreadListIndex = query.value(12).toInt();
        r.drawnCards = DecodeCardArray(query.value(13));
        r.reversedCards = DecodeCardArray(query.value(14));
        const QVariant spread = query.value(15);
        if (!spread.isNull()) {
            const QByteArray bytes = spread.toByteArray();
            auto it = spreads.find(bytes);
            if (it == spreads.end()) {
                const SpreadFileRead read = SpreadFromFileBytes(bytes);
                it = spreads.insert(bytes,
                                    read.spread ? std::make_shared<const SpreadDefinition>(*read.spread)
                                                : std::shared_ptr<const SpreadDefinition>());
            }
            r.userSpread = it.value();
        }
        r.startedByOwnDeck = Flag(query.value(16).toInt());
        rows.append(std::move(r));
    }
    if (query.lastError().isValid())
        noteError(query.lastError(), Doing::Reading);
    return rows;
}

namespace {

// The columns a reading is read back from, then the condition on its id.
const char *const kReadingColumns
    = "SELECT id, kept_at, name, country, question, birth_day, birth_month, birth_year, birth_text,"
      " spread_name, card_count, minor_only, major_only, allow_reversed, started_by_autocast,"
      " started_by_manual, is_manual_pick, spread_list_index, drawn_cards, reversed_cards, report, note, spread,"
      " started_by_own_deck, deck FROM reading WHERE id IN (";
const char *const kFollowUpsOf
    = "SELECT id, reading_id, happened_on, text FROM follow_up WHERE reading_id IN (";
// How many readings one pair of queries reads back: many readings cost a few queries, not
// two each.
constexpr qsizetype kReadingsPage = 128;

QString placeholders(qsizetype count)
{
    QString marks;
    marks.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return marks + u')';
}

} // namespace

// The statements reading back a page of readings, prepared once for pages of one size.
class JournalStore::ReadingReader
{
public:
    ReadingReader(const QSqlDatabase &db, qsizetype count) : row(db), followUps(db), size(count)
    {
        row.setForwardOnly(true);
        followUps.setForwardOnly(true);
        prepared = row.prepare(QString::fromLatin1(kReadingColumns) + placeholders(count))
            && followUps.prepare(QString::fromLatin1(kFollowUpsOf) + placeholders(count)
                                 + QStringLiteral(" ORDER BY reading_id, happened_on, id"));
    }
    QSqlError error() const { return row.lastError().isValid() ? row.lastError() : followUps.lastError(); }
    QSqlQuery row;
    QSqlQuery followUps;
    const qsizetype size;
    bool prepared = false;
};

std::optional<JournalReading> JournalStore::reading(qint64 id)
{
    std::optional<JournalReading> found;
    readings({id}, [&found](JournalReading &&r) {
        found = std::move(r);
        return true;
    });
    return found;
}

bool JournalStore::readings(const QList<qint64> &ids, const std::function<bool(JournalReading &&)> &each)
{
    {
        Bounded bounded(*this);
        if (!open())
            return false;
    }
    if (m_empty)
        return ids.isEmpty();
    std::unique_ptr<ReadingReader> full;
    for (qsizetype first = 0; first < ids.size(); first += kReadingsPage) {
        // Each page has the time of one operation.
        Bounded bounded(*this);
        const QList<qint64> page = ids.mid(first, kReadingsPage);
        std::unique_ptr<ReadingReader> last;
        ReadingReader *reader = nullptr;
        if (page.size() == kReadingsPage) {
            if (!full)
                full = std::make_unique<ReadingReader>(m_db, kReadingsPage);
            reader = full.get();
        } else {
            last = std::make_unique<ReadingReader>(m_db, page.size());
            reader = last.get();
        }
        if (!reader->prepared) {
            noteError(reader->error(), Doing::Reading);
            return false;
        }
        QHash<qint64, JournalReading> read;
        if (!readPage(*reader, page, read))
            return false;
        for (qint64 id : page) {
            const auto it = read.constFind(id);
            // A reading that is gone.
            if (it == read.cend())
                return false;
            // A copy: the same id may be asked for twice; its texts are shared, not copied.
            if (!each(JournalReading(*it)))
                return true;
        }
    }
    return true;
}

bool JournalStore::readPage(ReadingReader &reader, const QList<qint64> &ids, QHash<qint64, JournalReading> &read)
{
    QSqlQuery &query = reader.row;
    for (qsizetype i = 0; i < reader.size; ++i)
        query.bindValue(int(i), ids.value(i));
    if (!query.exec()) {
        noteError(query.lastError(), Doing::Reading);
        return false;
    }
    while (query.next()) {
        std::optional<JournalReading> r = readingAt(query);
        if (!r) {
            query.finish();
            return false;
        }
        read.insert(r->id, std::move(*r));
    }
    QSqlError error = query.lastError();
    query.finish();
    if (error.isValid()) {
        noteError(error, Doing::Reading);
        return false;
    }
    QSqlQuery &later = reader.followUps;
    for (qsizetype i = 0; i < reader.size; ++i)
        later.bindValue(int(i), ids.value(i));
    if (!later.exec()) {
        noteError(later.lastError(), Doing::Reading);
        return false;
    }
    while (later.next()) {
        const qint64 readingId = later.value(1).toLongLong();
        const auto it = read.find(readingId);
        if (it != read.end())
            it->followUps.append({later.value(0).toLongLong(), readingId,
                                  QDate::fromString(later.value(2).toString(), Qt::ISODate),
                                  storedText(later.value(3))});
    }
    error = later.lastError();
    later.finish();
    if (error.isValid()) {
        noteError(error, Doing::Reading);
        return false;
    }
    return true;
}

std::optional<JournalReading> JournalStore::readingAt(const QSqlQuery &query)
{
    JournalReading r;
    int c = 0;
    r.id = query.value(c++).toLongLong();
    r.keptAt = fromUtcText(query.value(c++).toString());
    r.strName = storedText(query.value(c++));
    r.strCountry = storedText(query.value(c++));
    r.strQ = storedText(query.value(c++));
    r.strDate = storedText(query.value(c++));
    r.strMonth = storedText(query.value(c++));
    r.strYear = storedText(query.value(c++));
    r.strDOB = storedText(query.value(c++));
    r.spreadName = storedText(query.value(c++));
    r.cardCount = query.value(c++).toInt();
    r.minorOnly = Flag(query.value(c++).toInt());
    r.majorOnly = Flag(query.value(c++).toInt());
    r.allowReversed = Flag(query.value(c++).toInt());
    r.startedByAutoCast = Flag(query.value(c++).toInt());
    r.startedByManual = Flag(query.value(c++).toInt());
    r.isManualPick = Flag(query.value(c++).toInt());
    r.spreadListIndex = query.value(c++).toInt();
    r.drawnCards = DecodeCardArray(query.value(c++));
    r.reversedCards = DecodeCardArray(query.value(c++));
    const std::optional<QByteArray> report = inflateReport(query.value(c++).toByteArray(), kReportLimit);
    if (!report) {
        setProblem(JournalProblem::DamagedReading,
                   joinLines({QStringLiteral("This reading could not be read back from the journal."),
                              QStringLiteral("Its report is damaged or far too large; the rest of the journal is "
                                             "left as it is.")}));
        return std::nullopt;
    }
    r.report = *report;
    r.note = storedText(query.value(c++));
    const QVariant spread = query.value(c++);
    if (!spread.isNull()) {
        const SpreadFileRead read = SpreadFromFileBytes(spread.toByteArray());
        if (!read.spread) {
            setProblem(JournalProblem::DamagedReading,
                       joinLines({QStringLiteral("This reading could not be read back from the journal."),
                                  QStringLiteral("The spread it was laid out in is damaged; the rest of the journal "
                                                 "is left as it is.")}));
            return std::nullopt;
        }
        r.userSpread = std::make_shared<const SpreadDefinition>(*read.spread);
    }
    r.startedByOwnDeck = Flag(query.value(c++).toInt());
    r.deckId = query.value(c++).toString();
    return r;
}

bool JournalStore::setNote(qint64 id, const QString &note)
{
    Bounded bounded(*this);
    if (!open() || m_readOnly)
        return false;
    return transact([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("UPDATE reading SET note = ? WHERE id = ?"));
        query.addBindValue(textValue(note));
        query.addBindValue(id);
        if (!query.exec())
            return false;
        // A note on a reading that is gone changes nothing, as it always did.
        return query.numRowsAffected() == 0 || indexReading(query, id);
    });
}

bool JournalStore::remove(qint64 id)
{
    Bounded bounded(*this);
    if (!open() || m_readOnly)
        return false;
    bool removed = false;
    const bool ok = transact([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("DELETE FROM reading WHERE id = ?"));
        query.addBindValue(id);
        if (!query.exec())
            return false;
        removed = query.numRowsAffected() > 0;
        for (const QString &sql : {QStringLiteral("DELETE FROM follow_up WHERE reading_id = ?"),
                                   QStringLiteral("DELETE FROM reading_words WHERE rowid = ?")}) {
            query.prepare(sql);
            query.addBindValue(id);
            if (!query.exec())
                return false;
        }
        return true;
    });
    return ok && removed;
}

QList<JournalFollowUp> JournalStore::followUps(qint64 readingId)
{
    Bounded bounded(*this);
    QList<JournalFollowUp> rows;
    if (!open() || m_empty)
        return rows;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT id, happened_on, text FROM follow_up WHERE reading_id = ?"
                                 " ORDER BY happened_on, id"));
    query.addBindValue(readingId);
    if (!query.exec()) {
        noteError(query.lastError(), Doing::Reading);
        return rows;
    }
    while (query.next())
        rows.append({query.value(0).toLongLong(), readingId, QDate::fromString(query.value(1).toString(), Qt::ISODate),
                     storedText(query.value(2))});
    if (query.lastError().isValid())
        noteError(query.lastError(), Doing::Reading);
    return rows;
}

std::optional<qint64> JournalStore::addFollowUp(qint64 readingId, const QDate &date, const QString &text)
{
    Bounded bounded(*this, m_inBatch ? kBatchAddBudgetMs : kQueryBudgetMs);
    if (!date.isValid() || !open() || m_readOnly)
        return std::nullopt;
    qint64 id = 0;
    const bool ok = transact([&](QSqlQuery &query) {
        // Only a reading the journal still holds takes a follow-up.
        query.prepare(QStringLiteral("INSERT INTO follow_up (reading_id, happened_on, text)"
                                     " SELECT id, ?, ? FROM reading WHERE id = ?"));
        query.addBindValue(date.toString(Qt::ISODate));
        query.addBindValue(textValue(text));
        query.addBindValue(readingId);
        if (!query.exec() || query.numRowsAffected() != 1)
            return false;
        id = query.lastInsertId().toLongLong();
        return indexReading(query, readingId);
    });
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

bool JournalStore::setFollowUp(qint64 followUpId, const QDate &date, const QString &text)
{
    Bounded bounded(*this);
    if (!date.isValid() || !open() || m_readOnly)
        return false;
    return transact([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("UPDATE follow_up SET happened_on = ?, text = ? WHERE id = ?"));
        query.addBindValue(date.toString(Qt::ISODate));
        query.addBindValue(textValue(text));
        query.addBindValue(followUpId);
        if (!query.exec() || query.numRowsAffected() != 1)
            return false;
        query.prepare(QStringLiteral("SELECT reading_id FROM follow_up WHERE id = ?"));
        query.addBindValue(followUpId);
        if (!query.exec() || !query.next())
            return false;
        const qint64 readingId = query.value(0).toLongLong();
        return indexReading(query, readingId);
    });
}

bool JournalStore::removeFollowUp(qint64 followUpId)
{
    Bounded bounded(*this);
    if (!open() || m_readOnly)
        return false;
    return transact([&](QSqlQuery &query) {
        query.prepare(QStringLiteral("SELECT reading_id FROM follow_up WHERE id = ?"));
        query.addBindValue(followUpId);
        if (!query.exec() || !query.next())
            return false;
        const qint64 readingId = query.value(0).toLongLong();
        query.prepare(QStringLiteral("DELETE FROM follow_up WHERE id = ?"));
        query.addBindValue(followUpId);
        return query.exec() && indexReading(query, readingId);
    });
}

QString JournalStore::condition(const JournalQuery &query, QVariantList &values, bool withPlace)
{
    QStringList terms;
    const FilterWords words = filterWords(query.filterText);
    if (!words.isEmpty()) {
        QStringList inner;
        if (!words.match.isEmpty()) {
            inner.append(QStringLiteral("reading_words MATCH ?"));
            values.append(words.match);
        }
        for (const QString &word : words.shortWords) {
            inner.append(QStringLiteral("instr(words, ?) > 0"));
            values.append(word);
        }
        terms.append(QStringLiteral("reading.id IN (SELECT rowid FROM reading_words WHERE ")
                     + inner.join(QStringLiteral(" AND ")) + u')');
    }
    if (query.awaitingAt.isValid()) {
        terms.append(QStringLiteral("kept_at < ? AND NOT EXISTS (SELECT 1 FROM follow_up WHERE reading_id = reading.id)"));
        values.append(utcText(query.awaitingAt.addDays(-kFollowUpDays)));
    }
    if (withPlace && query.afterId != 0) {
        const QString keptAt = utcText(query.afterKeptAt);
        // Said so that the index of times can start at the place rather than at the top.
        terms.append(QStringLiteral("kept_at <= ? AND (kept_at < ? OR reading.id < ?)"));
        values << keptAt << keptAt << query.afterId;
    }
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

QList<JournalSummary> JournalStore::list(const JournalQuery &request)
{
    Bounded bounded(*this, kListBudgetMs);
    QList<JournalSummary> rows;
    if (!open() || m_empty)
        return rows;
    const QString columns = QStringLiteral(
        "SELECT reading.id, kept_at, name, question, spread_name, reversed_count, card_names, note,"
        " started_by_own_deck FROM reading");
    const QString order = QStringLiteral(" ORDER BY kept_at DESC, reading.id DESC")
        + (request.limit > 0 ? QStringLiteral(" LIMIT ") + QString::number(request.limit) : QString());
    QSqlQuery query(m_db);
    query.setForwardOnly(true);

    // A page of words found in most readings is found soonest by going down the list and
    // looking at each reading's words, where the index would first gather every reading that
    // holds them. Rare words are the other way round: the walk is given a few milliseconds,
    // and when they are not enough the index answers. A word of one or two characters is in
    // no index: with one, the walk goes on as long as it needs.
    const FilterWords words = filterWords(request.filterText);
    if (!words.isEmpty() && request.limit > 0) {
        JournalQuery rest = request;
        rest.filterText.clear();
        QVariantList values;
        QString where = condition(rest, values, true);
        QStringList found;
        for (const QString &word : words.shortWords + filterTerms(request.filterText)) {
            found.append(QStringLiteral("instr(words.c0, ?) > 0"));
            values.append(word);
        }
        where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + found.join(QStringLiteral(" AND "));
        const QDeadlineTimer operation = m_deadline;
        if (words.shortWords.isEmpty())
            m_deadline = std::min(operation, QDeadlineTimer(kWalkBudgetMs));
        // The walk goes down the index of times (which holds each reading's time and id, all
        // it needs to keep the list's order) and looks up each reading's words in the index's
        // own table of them; only the page found is read from the readings themselves, whose
        // rows carry their reports.
        query.prepare(QStringLiteral("SELECT reading.id, kept_at, name, question, spread_name, reversed_count,"
                                     " card_names, note, started_by_own_deck FROM"
                                     " (SELECT reading.id AS found FROM reading INDEXED BY reading_kept_at"
                                     " CROSS JOIN reading_words_content AS words ON words.id = reading.id")
                      + where + order + QStringLiteral(") CROSS JOIN reading ON reading.id = found") + order);
        for (const QVariant &value : values)
            query.addBindValue(value);
        QList<JournalSummary> walked;
        if (query.exec()) {
            while (query.next())
                walked.append(summaryAt(query));
        }
        const bool stopped = m_stopped;
        m_deadline = operation;
        m_stopped = false;
        if (!query.lastError().isValid())
            return walked;
        if (!stopped) {
            noteError(query.lastError(), Doing::Reading);
            return rows;
        }
        query.finish();
    }

    QVariantList values;
    if (request.limit > 0) {
        // The page is chosen by the readings' times and ids alone; only its rows are read whole.
        query.prepare(QStringLiteral("SELECT reading.id, kept_at, name, question, spread_name, reversed_count,"
                                     " card_names, note, started_by_own_deck FROM"
                                     " (SELECT reading.id AS found FROM reading")
                      + condition(request, values, true) + order
                      + QStringLiteral(") CROSS JOIN reading ON reading.id = found") + order);
    } else {
        query.prepare(columns + condition(request, values, true) + order);
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        noteError(query.lastError(), Doing::Reading);
        return rows;
    }
    while (query.next())
        rows.append(summaryAt(query));
    if (query.lastError().isValid())
        noteError(query.lastError(), Doing::Reading);
    return rows;
}

qint64 JournalStore::count(const JournalQuery &request)
{
    Bounded bounded(*this, kListBudgetMs);
    if (!open())
        return -1;
    if (m_empty)
        return 0;
    QVariantList values;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT count(*) FROM reading") + condition(request, values, false));
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec() || !query.next()) {
        noteError(query.lastError(), Doing::Reading);
        return -1;
    }
    return query.value(0).toLongLong();
}

qint64 JournalStore::countApart(const QString &folder, const JournalQuery &request, const std::atomic<bool> &stop)
{
    struct Watch
    {
        const std::atomic<bool> *stop;
        QDeadlineTimer deadline;
    } watch{&stop, QDeadlineTimer(kListBudgetMs)};
    const QString name = uniqueConnectionName();
    qint64 result = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        const QString path = folder + QLatin1Char('/') + fileName();
        db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                           + QStringLiteral("?mode=ro"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=")
                             + QString::number(kBusyTimeoutMs));
        // Only a regular file, as the store itself looks at.
        if (entryAt(path) == Entry::RegularFile && db.open()) {
            if (sqlite3 *handle = SqliteHandle(db)) {
                sqlite3_progress_handler(
                    handle, kProgressSteps,
                    [](void *data) {
                        const auto *w = static_cast<const Watch *>(data);
                        return w->stop->load() || w->deadline.hasExpired() ? 1 : 0;
                    },
                    &watch);
                sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, kValueLimit);
                QVariantList values;
                QSqlQuery query(db);
                query.setForwardOnly(true);
                query.prepare(QStringLiteral("SELECT count(*) FROM reading") + condition(request, values, false));
                for (const QVariant &value : values)
                    query.addBindValue(value);
                if (query.exec() && query.next())
                    result = query.value(0).toLongLong();
                query.finish();
                sqlite3_progress_handler(handle, 0, nullptr, nullptr);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

QList<JournalSummary> JournalStore::awaitingFollowUp(const QDateTime &now)
{
    JournalQuery query;
    query.awaitingAt = now;
    return list(query);
}

} // namespace kesto
