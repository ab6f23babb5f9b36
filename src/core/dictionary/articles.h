#pragma once
#include "core/reading/currentreading.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kesto {

// Kesto's own articles live in the dictionary file beside the table "tarot", in two tables
// of their own:
//   articles      "Topic" (the article's name in links), "Title", "Group" (one of
//                 ArticleGroups()), "Card" (the card's id for a card article, else NULL),
//                 "Text" (the body, in the markup of articlemarkup.h)
//   article_keys  "Key" (a keyword of the table "tarot"), "Topic" (its article)
// A dictionary file without them (one made before the articles, or an update file of
// keywords only) simply has no articles.
inline QString ArticlesTable() { return QStringLiteral("articles"); }
inline QString ArticleKeysTable() { return QStringLiteral("article_keys"); }
// The statements that make both tables in a file that lacks them.
QStringList ArticleTablesSchema();

// The longest article body read from a file; far above any real article.
constexpr qsizetype kArticleTextLimit = 256 * 1024;
// The most articles and keyword links a file may hold for them to be read.
constexpr qsizetype kArticleRowLimit = 100'000;

struct Article
{
    QString topic;
    QString title;
    QString group;
    std::optional<CardId> card;
    QString text;

    friend bool operator==(const Article &, const Article &) = default;
};

struct ArticleTopic
{
    QString topic;
    QString title;
};

struct ArticleGroup
{
    QString name;
    QList<ArticleTopic> topics; // in title order
};

// How the articles tables of a file stand.
enum class ArticleTables {
    Absent, // neither table: no articles
    Present, // both are stored tables with every column
    Damaged, // one without the other, a view, a virtual table or a missing column
};

// Read-only lookups of the articles. Each call opens the dictionary files afresh, as every
// dictionary action does: only regular files are opened, the tables' form is checked first,
// a lock held by another program is waited for only briefly, and every query runs against a
// time limit and reads no value longer than kArticleTextLimit. A file that cannot be read
// gives nothing.
//
// The files are tried in order: the user's own copy of the dictionary first (it holds the
// articles that updates brought), then the shipped file, whose articles a copy made before
// the articles existed lacks.
class ArticleLibrary
{
public:
    explicit ArticleLibrary(QStringList files) : m_files(std::move(files)) {}
    // The dictionary of a program folder, with the user's copy of it in dictionaryFolder (the
    // same folder when there is no copy).
    static ArticleLibrary forFolders(const QString &programFolder, const QString &dictionaryFolder);

    std::optional<Article> byTopic(const QString &topic) const;
    // The article a keyword maps to; the keyword is compared without regard to case and
    // blanks around it.
    std::optional<Article> forKeyword(const QString &keyword) const;
    std::optional<QString> topicForKeyword(const QString &keyword) const;
    // The article of a card.
    std::optional<Article> forCard(CardId id) const;
    // Every group of ArticleGroups() that has articles, in that order.
    QList<ArticleGroup> topicsByGroup() const;
    // True when any file holds articles.
    bool hasArticles() const;

    QStringList files() const { return m_files; }

private:
    QStringList m_files;
};

// How the articles tables of one file stand (see ArticleTables); the file is read only.
ArticleTables InspectArticleTables(const QString &path);

} // namespace kesto
