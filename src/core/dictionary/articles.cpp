/*
 * Reads Kesto's articles from the dictionary files through ArticleLibrary, whose lookups each
 * build a fresh ArticleFile and let it go when the call returns. ArticleFile walks the list of
 * files in order and keeps the first whose articles tables CheckArticleTables reports as Present,
 * with a QueryGuard on that connection for the rest of the call. The lookups run forward-only
 * queries through readArticle and keywordTopic, and every article row passes through
 * ArticleFromRow, which turns unsound rows into nothing. Nothing is kept between calls but the
 * list of files.
 */
#include "core/dictionary/articles.h"

#include "core/dictionary/articlemarkup.h"
#include "core/dictionary/articlepage.h"
#include "core/dictionary/articlesql.h"
#include "core/dictionary/dictdb.h"
#include "core/reading/deck.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <memory>

namespace kesto {

// Every name is double-quoted so that "Group", an SQL keyword, can serve as a column name.
QStringList ArticleTablesSchema()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS articles (\"Topic\" TEXT PRIMARY KEY, \"Title\" TEXT, "
                       "\"Group\" TEXT, \"Card\" INTEGER, \"Text\" TEXT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS article_keys (\"Key\" TEXT PRIMARY KEY, \"Topic\" TEXT)"),
    };
}

ArticleLibrary ArticleLibrary::forFolders(const QString &programFolder, const QString &dictionaryFolder)
{
    QStringList files{InstalledDictionaryPath(dictionaryFolder)};
    const QString shipped = InstalledDictionaryPath(programFolder);
    // Comparing absolute paths drops the shipped file when both folders are the same;
    // forFolders("/opt/k", "/opt/k") gives a list of one path, so that file is not opened twice.
    if (QFileInfo(shipped).absoluteFilePath() != QFileInfo(files.first()).absoluteFilePath())
        files.append(shipped);
    return ArticleLibrary(files);
}

namespace {

// The first of the files whose articles tables are sound, opened for the lookups; nothing is
// open when none is.
class ArticleFile
{
public:
    // Each file is opened with ReadInstalled access and a 250 ms busy wait. A file that fails to
    // open, or whose tables are Absent or Damaged, is closed and the next is tried. When every
    // file fails, m_connection is null and isOpen() is false.
    explicit ArticleFile(const QStringList &files)
    {
        for (const QString &path : files) {
            // Made in place: a connection is neither copied nor moved.
            m_connection.reset(
                new DictionaryConnection(OpenDictionaryConnection(path, DictionaryAccess::ReadInstalled, kReadBusyMs)));
            if (m_connection->isOpen()) {
                // The guard goes on before the tables check, so even the schema queries run under
                // its time and length limits.
                m_guard.emplace(m_connection->database());
                if (CheckArticleTables(m_connection->database()) == ArticleTables::Present)
                    return;
                // The guard is dropped before the connection it hooks is reset.
                m_guard.reset();
            }
            m_connection.reset();
        }
    }
    bool isOpen() const { return m_connection != nullptr; }
    // Only for use once isOpen() is true; otherwise m_connection is null.
    QSqlDatabase &database() { return m_connection->database(); }

private:
    static constexpr int kReadBusyMs = 250;
    // Declared first: the guard is removed before the connection closes.
    std::unique_ptr<DictionaryConnection> m_connection;
    std::optional<QueryGuard> m_guard;
};

// Gives nothing when the query fails, when no row has the topic, or when ArticleFromRow rejects
// the row. "Topic" is the primary key, so at most one row matches.
std::optional<Article> readArticle(QSqlDatabase &db, const QString &topic)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"Topic\", \"Title\", \"Group\", \"Card\", \"Text\" FROM articles "
                             "WHERE \"Topic\" = ?"));
    q.addBindValue(topic);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return ArticleFromRow(q.value(0), q.value(1), q.value(2), q.value(3), q.value(4));
}

std::optional<QString> keywordTopic(QSqlDatabase &db, const QString &keyword)
{
    // Keys are compared here rather than in SQL so that both sides are trimmed and lowercased the
    // same way; " Tower " matches a stored key "tower".
    const QString wanted = keyword.trimmed().toLower();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT \"Key\", \"Topic\" FROM article_keys")))
        return std::nullopt;
    qsizetype rows = 0;
    // Only the first kArticleRowLimit rows are looked at, and the first match in the file's row
    // order wins.
    while (q.next() && ++rows <= kArticleRowLimit) {
        if (q.value(0).toString().trimmed().toLower() == wanted)
            return q.value(1).toString();
    }
    return std::nullopt;
}

} // namespace

std::optional<Article> ArticleLibrary::byTopic(const QString &topic) const
{
    // A name that is no topic name is rejected before any file is opened.
    if (!IsTopicName(topic))
        return std::nullopt;
    ArticleFile file(m_files);
    if (!file.isOpen())
        return std::nullopt;
    return readArticle(file.database(), topic);
}

std::optional<QString> ArticleLibrary::topicForKeyword(const QString &keyword) const
{
    ArticleFile file(m_files);
    if (!file.isOpen())
        return std::nullopt;
    return keywordTopic(file.database(), keyword);
}

std::optional<Article> ArticleLibrary::forKeyword(const QString &keyword) const
{
    ArticleFile file(m_files);
    if (!file.isOpen())
        return std::nullopt;
    // One ArticleFile serves both queries, so the keyword and its article come from the same file.
    const std::optional<QString> topic = keywordTopic(file.database(), keyword);
    if (!topic)
        return std::nullopt;
    return readArticle(file.database(), *topic);
}

std::optional<Article> ArticleLibrary::forCard(CardId id) const
{
    if (!IsCatalogueCard(id))
        return std::nullopt;
    ArticleFile file(m_files);
    if (!file.isOpen())
        return std::nullopt;
    QSqlQuery q(file.database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"Topic\" FROM articles WHERE \"Card\" = ? LIMIT 1"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return std::nullopt;
    const QString topic = q.value(0).toString();
    // Releases the first statement's result before the second query runs on the same connection.
    q.finish();
    return readArticle(file.database(), topic);
}

QList<ArticleGroup> ArticleLibrary::topicsByGroup() const
{
    QList<ArticleGroup> groups;
    ArticleFile file(m_files);
    if (!file.isOpen())
        return groups;
    // Groups are made in ArticleGroups() order first, so the result keeps that order whatever
    // order the rows come in.
    for (const QString &name : ArticleGroups())
        groups.append({name, {}});
    struct Listed
    {
        int order; // the card's traditional place; after every card for other topics
        ArticleTopic topic;
    };
    QList<QList<Listed>> listed(groups.size());
    QSqlQuery q(file.database());
    q.setForwardOnly(true);
    // A failed query gives an empty list, not the empty groups built above.
    if (!q.exec(QStringLiteral("SELECT \"Topic\", \"Title\", \"Group\", \"Card\" FROM articles")))
        return {};
    qsizetype rows = 0;
    while (q.next() && ++rows <= kArticleRowLimit) {
        const qsizetype index = ArticleGroups().indexOf(q.value(2).toString());
        const QString topic = q.value(0).toString();
        // Rows whose group is not in ArticleGroups(), or whose topic is no topic name, are
        // skipped; the title is not checked here.
        if (index < 0 || !IsTopicName(topic))
            continue;
        bool isCard = false;
        const int card = q.value(3).toInt(&isCard);
        // A NULL "Card", or a value toInt cannot read, takes order 1000.
        const int order = isCard && !q.value(3).isNull() ? TraditionalOrder(card) : 1000;
        listed[index].append({order, {topic, q.value(1).toString()}});
    }
    // Cards in the deck's traditional order, then the other topics by title.
    for (qsizetype i = 0; i < groups.size(); ++i) {
        std::sort(listed[i].begin(), listed[i].end(), [](const Listed &a, const Listed &b) {
            if (a.order != b.order)
                return a.order < b.order;
            // Equal orders fall back to the titles in locale order, so topics that are not cards,
            // all at 1000, come alphabetically.
            return a.topic.title.localeAwareCompare(b.topic.title) < 0;
        });
        for (const Listed &entry : listed[i])
            groups[i].topics.append(entry.topic);
    }
    // Groups that got no rows are removed here.
    groups.removeIf([](const ArticleGroup &g) { return g.topics.isEmpty(); });
    return groups;
}

// True when some file in the list has Present tables; the connection closes again at once.
bool ArticleLibrary::hasArticles() const { return ArticleFile(m_files).isOpen(); }

ArticleTables InspectArticleTables(const QString &path)
{
    // Opened ReadOnly, which is immutable and takes no lock, unlike the lookups; a file that will
    // not open counts as Absent.
    DictionaryConnection connection = OpenDictionaryConnection(path, DictionaryAccess::ReadOnly);
    if (!connection.isOpen())
        return ArticleTables::Absent;
    QueryGuard guard(connection.database());
    return CheckArticleTables(connection.database());
}

} // namespace kesto
