/*
 * Holds the pieces the article reads share. QueryGuard hooks the SQLite handle under a Qt
 * connection to stop slow queries and cap value lengths. CheckArticleTables reads sqlite_master
 * and table_info to classify the two tables. ArticleFromRow turns one row's values into an Article
 * only when every column has the expected type and range. A guard belongs on an open connection
 * before its queries, and must go before that connection closes.
 */
#include "core/dictionary/articlesql.h"

#include "core/dictionary/articlemarkup.h"
#include "core/platform/sqlitehandle.h"
#include "core/reading/deck.h"

#include <QMetaType>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>

namespace kesto {

namespace {

// The deadline is looked at every this many steps of the engine's virtual machine.
constexpr int kProgressSteps = 1000;

} // namespace

// m_deadline starts at construction, so the budget covers every query made while the guard lives,
// not each query alone: with 2000 ms, a query begun 1900 ms in has 100 ms left.
QueryGuard::QueryGuard(QSqlDatabase &db, int budgetMs) : m_handle(SqliteHandle(db)), m_deadline(budgetMs)
{
    // Without a SQLite handle the guard does nothing, and its destructor does nothing either.
    if (!m_handle)
        return;
    sqlite3_progress_handler(m_handle, kProgressSteps, &QueryGuard::onProgress, this);
    // sqlite3_limit returns the old limit, which is kept for the destructor. While the guard
    // lives, a string or blob longer than 262144 bytes makes its query fail instead of being
    // returned.
    m_previousLength = sqlite3_limit(m_handle, SQLITE_LIMIT_LENGTH, int(kArticleTextLimit));
}

QueryGuard::~QueryGuard()
{
    if (!m_handle)
        return;
    // Zero steps and a null callback clear the handler, so the handle keeps no pointer to this
    // guard.
    sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
    sqlite3_limit(m_handle, SQLITE_LIMIT_LENGTH, m_previousLength);
}

// A nonzero return makes SQLite interrupt the running statement, which then fails.
int QueryGuard::onProgress(void *guard) { return static_cast<QueryGuard *>(guard)->m_deadline.hasExpired() ? 1 : 0; }

namespace {

// The columns of a stored table (not a view, not a virtual table); nothing when there is no
// such table.
std::optional<QSet<QString>> tableColumns(QSqlDatabase &db, const QString &table)
{
    QSqlQuery schema(db);
    schema.setForwardOnly(true);
    // Table names are matched without regard to case, as SQLite itself resolves them, so a table
    // "ARTICLES" is found too.
    schema.prepare(QStringLiteral("select type, sql from sqlite_master where name = ? collate nocase"));
    schema.addBindValue(table);
    if (!schema.exec() || !schema.next())
        return std::nullopt;
    QSet<QString> columns;
    if (schema.value(0).toString() != QLatin1String("table")
        || schema.value(1).toString().simplified().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
        return columns; // there, but not a table: no columns count
    schema.finish();
    QSqlQuery info(db);
    info.setForwardOnly(true);
    if (!info.exec(QStringLiteral("pragma table_info(") + table + u')'))
        return columns;
    // Column 1 of table_info holds the column's name.
    while (info.next())
        columns.insert(info.value(1).toString());
    return columns;
}

} // namespace

ArticleTables CheckArticleTables(QSqlDatabase &db)
{
    const std::optional<QSet<QString>> articles = tableColumns(db, ArticlesTable());
    const std::optional<QSet<QString>> keys = tableColumns(db, ArticleKeysTable());
    if (!articles && !keys)
        return ArticleTables::Absent;
    const QSet<QString> articleColumns{QStringLiteral("Topic"), QStringLiteral("Title"), QStringLiteral("Group"),
                                       QStringLiteral("Card"), QStringLiteral("Text")};
    const QSet<QString> keyColumns{QStringLiteral("Key"), QStringLiteral("Topic")};
    // contains() checks for a superset, so extra columns are allowed. Only one of the two tables,
    // or a missing column, gives Damaged.
    if (articles && keys && articles->contains(articleColumns) && keys->contains(keyColumns))
        return ArticleTables::Present;
    return ArticleTables::Damaged;
}

std::optional<Article> ArticleFromRow(const QVariant &topic, const QVariant &title, const QVariant &group,
                                      const QVariant &card, const QVariant &text)
{
    // Only values the driver hands over as QString count as text; an integer or blob in "Title"
    // rejects the row instead of being converted.
    auto isText = [](const QVariant &v) { return !v.isNull() && v.metaType().id() == QMetaType::QString; };
    if (!isText(topic) || !isText(title) || !isText(group) || !isText(text))
        return std::nullopt;
    Article article{topic.toString(), title.toString(), group.toString(), std::nullopt, text.toString()};
    if (!IsTopicName(article.topic) || article.title.trimmed().isEmpty() || !ArticleGroups().contains(article.group))
        return std::nullopt;
    if (!card.isNull()) {
        // "Card" must arrive as an integer; a real or the text "5" rejects the row. The range 0 to
        // kCardCount - 1 is checked before narrowing to CardId.
        if (card.metaType().id() != QMetaType::LongLong && card.metaType().id() != QMetaType::Int)
            return std::nullopt;
        const qlonglong id = card.toLongLong();
        if (id < 0 || id >= kCardCount)
            return std::nullopt;
        article.card = CardId(id);
    }
    return article;
}

} // namespace kesto
