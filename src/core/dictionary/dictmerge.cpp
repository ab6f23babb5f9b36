#include "core/dictionary/dictmerge.h"

#include "core/dictionary/articlemarkup.h"
#include "core/dictionary/articles.h"
#include "core/dictionary/articlesql.h"
#include "core/dictionary/dictdb.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <optional>

namespace kesto {

QString NothingToUpdateMessage() { return QStringLiteral("There is nothing to Update"); }

QString WrongFileMessage() { return QStringLiteral("This is the wrong file! Lookup online help"); }

QString UpdatedMessage()
{
    return QStringLiteral("Tarot Dictionary Successfully Updated") + QChar(u'\r')
        + QStringLiteral("Please restart dictionary ");
}

namespace {

struct Entry
{
    QString key;
    QString link;
};

// The chosen file's rows up to (not including) the first foreign one.
struct ChosenRows
{
    bool readable = false;
    QString refusal; // why the file was not read to its end within the limits

    qsizetype rowCount = 0; // rows read, the foreign one included
    bool foreignRow = false;
    QList<Entry> entries; // in read order; an empty (or NULL) keyword or address is an empty text

    // Kesto's own articles the file brings, if it has the tables.
    bool hasArticles = false;
    bool articlesDamaged = false;
    QList<Article> articles;
    QList<std::pair<QString, QString>> keyTopics; // keyword, topic
};

// Reads the articles tables of the chosen file into `chosen`, or marks them damaged.
void readChosenArticles(DictionaryConnection &connection, ChosenRows &chosen)
{
    QSqlDatabase &db = connection.database();
    QueryGuard guard(db);
    const ArticleTables tables = CheckArticleTables(db);
    if (tables == ArticleTables::Absent)
        return;
    chosen.hasArticles = true;
    auto damaged = [&chosen] {
        chosen.articlesDamaged = true;
        chosen.articles.clear();
        chosen.keyTopics.clear();
    };
    if (tables == ArticleTables::Damaged)
        return damaged();
    QSet<QString> topics;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT \"Topic\", \"Title\", \"Group\", \"Card\", \"Text\" FROM articles")))
            return damaged();
        while (q.next()) {
            std::optional<Article> article = ArticleFromRow(q.value(0), q.value(1), q.value(2), q.value(3), q.value(4));
            if (!article || topics.contains(article->topic) || topics.size() >= kArticleRowLimit)
                return damaged();
            topics.insert(article->topic);
            chosen.articles.append(std::move(*article));
        }
        if (q.lastError().isValid())
            return damaged();
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT \"Key\", \"Topic\" FROM article_keys")))
        return damaged();
    QSet<QString> keys;
    while (q.next()) {
        const QVariant key = q.value(0);
        const QVariant topic = q.value(1);
        if (key.isNull() || topic.isNull() || key.metaType().id() != QMetaType::QString
            || topic.metaType().id() != QMetaType::QString || key.toString().isEmpty()
            || !IsTopicName(topic.toString()) || keys.contains(key.toString()) || keys.size() >= kArticleRowLimit)
            return damaged();
        keys.insert(key.toString());
        chosen.keyTopics.append({key.toString(), topic.toString()});
    }
    if (q.lastError().isValid())
        return damaged();
}

// True when the file's "tarot" is a stored table: a view (or a virtual table) can yield rows
// without end and is never read.
bool tarotIsTable(DictionaryConnection &connection)
{
    QSqlQuery schema(connection.database());
    schema.setForwardOnly(true);
    if (!schema.exec(QStringLiteral("select type, sql from sqlite_master where name = 'tarot' "
                                    "collate nocase and type in ('table', 'view')"))
        || !schema.next())
        return true; // no such table: the read of the rows says so
    return schema.value(0).toString() == QLatin1String("table")
        && !schema.value(1).toString().simplified().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive);
}

ChosenRows readChosenFile(const QString &path, const MergeLimits &limits)
{
    ChosenRows chosen;
    // The chosen file is read as it stands, and nothing is made beside it. When the engine's
    // log lies beside it (a -wal not yet written back, as a program that still has the file
    // open or was stopped leaves it), the file alone misses what the log holds: then a private
    // copy of the file with its log is read instead, in a folder of its own, where the engine
    // may work as it needs to. The user's files stay exactly as they are either way.
    QTemporaryDir privateFolder;
    QString readPath = path;
    DictionaryAccess access = DictionaryAccess::ReadOnly;
    if (HasPendingLog(path)) {
        const QString copy = privateFolder.filePath(QStringLiteral("update.dll"));
        if (!privateFolder.isValid() || !CopyDatabaseWithLogs(path, copy)) {
            chosen.refusal = QStringLiteral("The update file could not be copied for reading.");
            return chosen;
        }
        readPath = copy;
        access = DictionaryAccess::ReadWrite;
    }
    DictionaryConnection connection = OpenDictionaryConnection(readPath, access);
    if (connection.isOpen() && !tarotIsTable(connection)) {
        chosen.refusal = QStringLiteral("The update file's tarot is not a table of entries.");
        return chosen;
    }
    DictionaryCursor rows = OpenDictionaryRecordset(connection, UpdateQueryText());
    if (!rows.isValid())
        return chosen;
    const QString tarot = TarotDictionaryName();
    qsizetype totalBytes = 0;
    while (rows.next()) {
        if (chosen.rowCount == limits.rows) {
            chosen.refusal = QStringLiteral("The update file has more than %L1 entries.").arg(limits.rows);
            return chosen;
        }
        ++chosen.rowCount;
        // A table without all three columns holds no row of a tarot dictionary.
        if (!rows.hasKey() || !rows.hasLink() || !rows.hasNames() || rows.names() != tarot) {
            chosen.foreignRow = true;
            break;
        }
        Entry entry{rows.key(), rows.link()};
        const qsizetype keyBytes = entry.key.size() * qsizetype(sizeof(QChar));
        const qsizetype linkBytes = entry.link.size() * qsizetype(sizeof(QChar));
        if (keyBytes > limits.bytesPerText || linkBytes > limits.bytesPerText) {
            chosen.refusal = QStringLiteral("The update file has an entry longer than %L1 characters.")
                                 .arg(limits.bytesPerText / qsizetype(sizeof(QChar)));
            return chosen;
        }
        totalBytes += keyBytes + linkBytes;
        if (totalBytes > limits.totalBytes) {
            chosen.refusal = QStringLiteral("The update file's entries are larger than %L1 MB in all.")
                                 .arg(limits.totalBytes / (1024 * 1024));
            return chosen;
        }
        chosen.entries.append(std::move(entry));
    }
    chosen.readable = !rows.failed();
    // A file of another dictionary brings nothing more.
    if (chosen.readable && !chosen.foreignRow)
        readChosenArticles(connection, chosen);
    return chosen;
}

QString notChangedMessage(const QString &reason)
{
    return QStringLiteral("The Tarot Dictionary was not changed.") + QChar(u'\r') + reason;
}

// Plain words for why the installed file could not be written, from SQLite's result code.
QString writeFailureReason(const QSqlError &error)
{
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known) & 0xff;
    if (known) {
        switch (code) {
        case 3: // SQLITE_PERM
        case 8: // SQLITE_READONLY
        case 23: // SQLITE_AUTH
            return QStringLiteral("The dictionary file is read-only.");
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return QStringLiteral("The dictionary file is in use by another program.");
        case 13: // SQLITE_FULL
            return QStringLiteral("The disk is full.");
        case 10: // SQLITE_IOERR
            return QStringLiteral("The disk could not be written to.");
        case 14: // SQLITE_CANTOPEN
            return QStringLiteral("The dictionary file could not be opened for writing.");
        case 11: // SQLITE_CORRUPT
        case 26: // SQLITE_NOTADB
            return QStringLiteral("The installed dictionary is damaged.");
        default:
            break;
        }
    }
    const QString detail = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return QStringLiteral("A new entry could not be saved: ") + detail;
}

MergeReport notChanged(const QString &reason)
{
    MergeReport report;
    report.outcome = MergeOutcome::NotChanged;
    report.message = notChangedMessage(reason);
    report.icon = MessageIcon::Error;
    return report;
}

// One write transaction on the installed dictionary; rolled back unless committed.
class WriteTransaction
{
public:
    explicit WriteTransaction(DictionaryConnection &connection) : m_connection(connection) {}
    ~WriteTransaction()
    {
        if (m_open)
            QSqlQuery(m_connection.database()).exec(QStringLiteral("ROLLBACK"));
    }
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;

    // Takes the write lock at once, so that the known addresses cannot change between
    // reading them and adding to them.
    QSqlError begin()
    {
        QSqlQuery begin(m_connection.database());
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return begin.lastError();
        m_open = true;
        return QSqlError();
    }
    QSqlError commit()
    {
        QSqlQuery commit(m_connection.database());
        if (!commit.exec(QStringLiteral("COMMIT")))
            return commit.lastError();
        m_open = false;
        return QSqlError();
    }

private:
    DictionaryConnection &m_connection;
    bool m_open = false;
};

// The reason given when the chosen file's articles turn out to be damaged only against the
// installed ones (a keyword linked to a topic neither file has).
const QString kArticlesDamaged = QStringLiteral("articles damaged");

// Adds or replaces the chosen file's articles and keyword links in the installed file, inside
// the open transaction; gives the reason when that cannot be done.
std::optional<QString> mergeArticles(DictionaryConnection &connection, const ChosenRows &chosen, qsizetype &changed)
{
    QSqlDatabase &db = connection.database();
    switch (CheckArticleTables(db)) {
    case ArticleTables::Damaged:
        return QStringLiteral("The installed dictionary is damaged.");
    case ArticleTables::Absent: // a dictionary made before the articles
        for (const QString &statement : ArticleTablesSchema()) {
            QSqlQuery create(db);
            if (!create.exec(statement))
                return writeFailureReason(create.lastError());
        }
        break;
    case ArticleTables::Present:
        break;
    }

    QHash<QString, Article> installed;
    QHash<QString, QString> installedKeys;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT \"Topic\", \"Title\", \"Group\", \"Card\", \"Text\" FROM articles")))
            return writeFailureReason(q.lastError());
        while (q.next()) {
            Article a{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), std::nullopt,
                      q.value(4).toString()};
            if (!q.value(3).isNull())
                a.card = q.value(3).toInt();
            installed.insert(a.topic, a);
        }
        QSqlQuery k(db);
        k.setForwardOnly(true);
        if (!k.exec(QStringLiteral("SELECT \"Key\", \"Topic\" FROM article_keys")))
            return writeFailureReason(k.lastError());
        while (k.next())
            installedKeys.insert(k.value(0).toString(), k.value(1).toString());
    }
    QSet<QString> topics(installed.keyBegin(), installed.keyEnd());
    for (const Article &article : chosen.articles)
        topics.insert(article.topic);
    for (const auto &[key, topic] : chosen.keyTopics) {
        if (!topics.contains(topic))
            return kArticlesDamaged;
    }

    QSqlQuery update(db);
    QSqlQuery insert(db);
    if (!update.prepare(QStringLiteral("UPDATE articles SET \"Title\" = ?, \"Group\" = ?, \"Card\" = ?, \"Text\" = ? "
                                       "WHERE \"Topic\" = ?"))
        || !insert.prepare(QStringLiteral("INSERT INTO articles (\"Title\", \"Group\", \"Card\", \"Text\", \"Topic\") "
                                          "VALUES (?, ?, ?, ?, ?)")))
        return writeFailureReason(update.lastError().isValid() ? update.lastError() : insert.lastError());
    for (const Article &article : chosen.articles) {
        const auto found = installed.constFind(article.topic);
        if (found != installed.constEnd() && *found == article)
            continue;
        QSqlQuery &q = found == installed.constEnd() ? insert : update;
        q.bindValue(0, article.title);
        q.bindValue(1, article.group);
        q.bindValue(2, article.card ? QVariant(*article.card) : QVariant(QMetaType::fromType<int>()));
        q.bindValue(3, article.text);
        q.bindValue(4, article.topic);
        if (!q.exec())
            return writeFailureReason(q.lastError());
        ++changed;
    }
    QSqlQuery updateKey(db);
    QSqlQuery insertKey(db);
    if (!updateKey.prepare(QStringLiteral("UPDATE article_keys SET \"Topic\" = ? WHERE \"Key\" = ?"))
        || !insertKey.prepare(QStringLiteral("INSERT INTO article_keys (\"Topic\", \"Key\") VALUES (?, ?)")))
        return writeFailureReason(updateKey.lastError().isValid() ? updateKey.lastError() : insertKey.lastError());
    for (const auto &[key, topic] : chosen.keyTopics) {
        const auto found = installedKeys.constFind(key);
        if (found != installedKeys.constEnd() && *found == topic)
            continue;
        QSqlQuery &q = found == installedKeys.constEnd() ? insertKey : updateKey;
        q.bindValue(0, topic);
        q.bindValue(1, key);
        if (!q.exec())
            return writeFailureReason(q.lastError());
        ++changed;
    }
    return std::nullopt;
}

// Adds the chosen file's new entries to the installed file in one transaction and gives the
// number added, or the reason why none was. Every statement, the transaction and the
// connection are gone by the time it returns: a failed write has been rolled back and the
// file closed.
std::optional<QString> addEntries(const QString &installedFile, const ChosenRows &chosen, const MergeOptions &options,
                                  qsizetype &added, qsizetype &articlesChanged)
{
    DictionaryConnection connection
        = OpenDictionaryConnection(installedFile, DictionaryAccess::ReadWrite, options.busyTimeoutMs);
    if (!connection.isOpen())
        return writeFailureReason(connection.openError());
    WriteTransaction transaction(connection);
    if (const QSqlError error = transaction.begin(); error.isValid())
        return writeFailureReason(error);

    // Every address the installed dictionary knows, read inside the transaction.
    QSet<QString> known;
    {
        DictionaryCursor installed = OpenDictionaryRecordset(connection, UpdateQueryText());
        if (!installed.isValid() || !installed.hasKey() || !installed.hasLink() || !installed.hasNames())
            return QStringLiteral("The installed dictionary is damaged.");
        while (installed.next())
            known.insert(installed.link());
        if (installed.failed())
            return writeFailureReason(installed.error());
    }

    QSqlQuery insert(connection.database());
    if (!insert.prepare(QStringLiteral("INSERT INTO tarot (\"Names\", \"Key\", \"Link\") VALUES (?, ?, ?)")))
        return writeFailureReason(insert.lastError());
    const QString tarot = TarotDictionaryName();
    qsizetype written = 0;
    for (const Entry &entry : chosen.entries) {
        if (known.contains(entry.link))
            continue;
        insert.bindValue(0, tarot);
        insert.bindValue(1, entry.key);
        insert.bindValue(2, entry.link);
        if (!insert.exec())
            return writeFailureReason(insert.lastError());
        known.insert(entry.link);
        ++written;
        if (options.progress && written % 1024 == 0)
            options.progress(written);
    }
    insert.finish();
    qsizetype changed = 0;
    if (chosen.hasArticles) {
        if (std::optional<QString> reason = mergeArticles(connection, chosen, changed))
            return reason;
    }
    // Committed before any wrong-file message: the rows before a foreign row stay.
    if (const QSqlError error = transaction.commit(); error.isValid())
        return writeFailureReason(error);
    added = written;
    articlesChanged = changed;
    return std::nullopt;
}

// When a write fails because the disk is full or cannot be written, the database engine
// cannot roll the transaction back in place: the file keeps the pages written so far, grown,
// with its journal beside it, until the next opening of the file rolls it back. That opening
// is made at once, so that the file is exactly as it was before the failure is reported.
void restoreAfterFailedWrite(const QString &installedFile, int busyTimeoutMs)
{
    if (!QFileInfo::exists(installedFile + QStringLiteral("-journal"))
        && !QFileInfo::exists(installedFile + QStringLiteral("-wal")))
        return;
    DictionaryConnection connection
        = OpenDictionaryConnection(installedFile, DictionaryAccess::ReadWrite, busyTimeoutMs);
    if (connection.isOpen())
        QSqlQuery(connection.database()).exec(QStringLiteral("select count(*) from sqlite_master"));
}

} // namespace

MergeReport MergeDictionary(const QString &chosenFile, const QString &installedFile, const MergeOptions &options)
{
    MergeReport report;
    if (chosenFile.isEmpty())
        return report;

    // The chosen file is read completely and released before the installed one is
    // opened for writing, so the two may be the same file.
    const ChosenRows chosen = readChosenFile(chosenFile, options.limits);
    if (!chosen.refusal.isEmpty()) {
        report = notChanged(chosen.refusal);
        report.outcome = MergeOutcome::Refused;
        return report;
    }
    // Damaged articles make the whole file the wrong one, before anything is written.
    if (chosen.articlesDamaged) {
        report.outcome = MergeOutcome::WrongFile;
        report.message = WrongFileMessage();
        return report;
    }
    const bool bringsArticles = chosen.hasArticles && (!chosen.articles.isEmpty() || !chosen.keyTopics.isEmpty());
    if (!chosen.readable || (chosen.rowCount == 0 && !bringsArticles)) {
        report.outcome = MergeOutcome::NothingToUpdate;
        report.message = NothingToUpdateMessage();
        return report;
    }
    if (!chosen.entries.isEmpty() || bringsArticles) {
        if (!QFileInfo::exists(installedFile))
            return notChanged(QStringLiteral("The installed dictionary file is missing."));
        qsizetype added = 0;
        qsizetype articlesChanged = 0;
        if (const std::optional<QString> reason
            = addEntries(installedFile, chosen, options, added, articlesChanged)) {
            if (*reason == kArticlesDamaged) {
                report.outcome = MergeOutcome::WrongFile;
                report.message = WrongFileMessage();
                return report;
            }
            restoreAfterFailedWrite(installedFile, options.busyTimeoutMs);
            return notChanged(*reason);
        }
        report.rowsAdded = added;
        report.articlesChanged = articlesChanged;
    }

    if (chosen.foreignRow) {
        report.outcome = MergeOutcome::WrongFile;
        report.message = WrongFileMessage();
    } else {
        report.outcome = MergeOutcome::Updated;
        report.message = UpdatedMessage();
    }
    return report;
}

} // namespace kesto
