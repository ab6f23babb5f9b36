#include "core/journal/journalbackup.h"

#include "core/journal/journalstore.h"
#include "core/platform/filereplacement.h"
#include "core/platform/regularfile.h"
#include "core/platform/sqlitehandle.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QUrl>

#include <sqlite3.h>

namespace kesto {

namespace {

// How long the engine may take over the checks of a backup before they are given up: a
// backup is checked page by page, some seconds for a journal of 100,000 readings.
constexpr int kCheckBudgetMs = 60000;

// A connection of our own to a file, closed when it goes.
class Connection
{
public:
    Connection() = default;
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool open(const QString &path, bool readOnly)
    {
        // Read-only as an unchanging file: nothing is written beside the user's backup, not
        // even the engine's shared-memory file.
        const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + (readOnly ? "?immutable=1" : "");
        const int flags
            = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_URI;
        return sqlite3_open_v2(uri.constData(), &m_db, flags, nullptr) == SQLITE_OK;
    }
    sqlite3 *db() const { return m_db; }

    // Stops the engine once the deadline has passed.
    void bound(QDeadlineTimer *deadline)
    {
        sqlite3_progress_handler(
            m_db, 1000, [](void *d) { return static_cast<QDeadlineTimer *>(d)->hasExpired() ? 1 : 0; }, deadline);
    }

    // The first column of the first row, as text; empty when the query fails.
    QString single(const char *sql) const
    {
        sqlite3_stmt *statement = nullptr;
        QString value;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return value;
    }

private:
    sqlite3 *m_db = nullptr;
};

// Copies one database into another, whole, as one consistent picture of it.
bool copyDatabase(sqlite3 *from, sqlite3 *to)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return false;
    int step = SQLITE_OK;
    do {
        step = sqlite3_backup_step(backup, -1);
    } while (step == SQLITE_BUSY || step == SQLITE_LOCKED);
    return sqlite3_backup_finish(backup) == SQLITE_OK && step == SQLITE_DONE;
}

// Writes a copy of a live connection's database to a file through a file replacement.
bool writeCopy(sqlite3 *from, const QString &path, QString *error)
{
    FileReplacement replacement(path);
    if (!replacement.begin()) {
        *error = replacement.troubleText();
        return false;
    }
    bool copied = false;
    {
        Connection to;
        copied = to.open(replacement.writingPath(), false) && copyDatabase(from, to.db());
        // A backup stands on its own: no write-ahead log is needed beside it.
        copied
            = copied && sqlite3_exec(to.db(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    if (!copied) {
        replacement.abandonIncomplete();
        *error = replacement.trouble() != FileReplacement::Trouble::None
            ? replacement.troubleText()
            : QStringLiteral("The journal could not be copied.");
        return false;
    }
    if (!replacement.commit()) {
        *error = replacement.troubleText();
        return false;
    }
    QFile::setPermissions(replacement.finalPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

QString unusable(const QString &path, const QString &why)
{
    return QStringLiteral("\"%1\" %2 The journal was not changed.").arg(QFileInfo(path).fileName(), why);
}

} // namespace

BackupResult BackupJournal(JournalStore &store, const QString &path)
{
    BackupResult result;
    sqlite3 *live = store.open() ? SqliteHandle(store.database()) : nullptr;
    if (!live) {
        result.error = store.problemMessage().isEmpty() ? QStringLiteral("The reading journal cannot be read.")
                                                        : store.problemMessage();
        return result;
    }
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(store.path()).absoluteFilePath()) {
        result.error = QStringLiteral("A backup cannot take the journal's own place.");
        return result;
    }
    result.ok = writeCopy(live, path, &result.error);
    return result;
}

BackupResult RestoreJournal(JournalStore &store, const QString &backupPath)
{
    BackupResult result;
    sqlite3 *live = store.open() ? SqliteHandle(store.database()) : nullptr;
    if (!live || store.isReadOnly()) {
        result.error = store.problemMessage().isEmpty()
            ? QStringLiteral("The reading journal cannot be written, so it cannot be replaced.")
            : store.problemMessage();
        return result;
    }
    {
        QFile file;
        if (!OpenRegularFile(file, backupPath)) {
            result.error = unusable(backupPath, QStringLiteral("cannot be read."));
            return result;
        }
    }

    // The backup is checked in a copy of its own in a scratch folder beside the journal: the
    // user's file is only read, and the journal's own checks run on the copy.
    QTemporaryDir scratch(store.folder() + QStringLiteral("/restore-XXXXXX"));
    if (!scratch.isValid()) {
        result.error = QStringLiteral("The journal's folder cannot be written, so the journal cannot be replaced.");
        return result;
    }
    const QString copyPath = scratch.filePath(JournalStore::fileName());
    QDeadlineTimer deadline(kCheckBudgetMs);
    {
        Connection from;
        Connection to;
        if (!from.open(backupPath, true) || !to.open(copyPath, false)) {
            result.error = unusable(backupPath, QStringLiteral("cannot be read."));
            return result;
        }
        from.bound(&deadline);
        if (from.single("PRAGMA integrity_check") != QLatin1String("ok") || !copyDatabase(from.db(), to.db())) {
            result.error = deadline.hasExpired()
                ? unusable(backupPath, QStringLiteral("took too long to check."))
                : unusable(backupPath, QStringLiteral("is no journal backup, or it is damaged."));
            return result;
        }
        // An empty database, or one without the journal's version mark, is no journal: the
        // journal's own opening would take it for a new one.
        if (to.single("PRAGMA user_version").toInt() < 1) {
            result.error = unusable(backupPath, QStringLiteral("holds no reading journal of Kesto's."));
            return result;
        }
    }
    {
        JournalStore check(scratch.path());
        const bool opened = check.open();
        if (!opened || check.problem() != JournalProblem::None || check.isReadOnly()) {
            result.error = check.problem() == JournalProblem::Newer
                ? unusable(backupPath, QStringLiteral("was written by a newer Kesto."))
                : unusable(backupPath, QStringLiteral("holds no reading journal of Kesto's."));
            return result;
        }
    }

    // Keep the journal being replaced, then take the checked copy into it in one step.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = store.path() + QStringLiteral(".replaced-") + stamp;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = store.path() + QStringLiteral(".replaced-") + stamp + QLatin1Char('-') + QString::number(n);
    QString error;
    if (!writeCopy(live, aside, &error)) {
        result.error = QStringLiteral("The journal could not be kept aside, so it was not replaced. ") + error;
        return result;
    }
    Connection checked;
    if (!checked.open(copyPath, false) || !copyDatabase(checked.db(), live)) {
        result.error = QStringLiteral("The journal could not be replaced; it is as it was.");
        return result;
    }
    result.ok = true;
    result.keptAside = aside;
    return result;
}

} // namespace kesto
