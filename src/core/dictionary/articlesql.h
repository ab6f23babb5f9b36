#pragma once
// The pieces the articles' reads and the merge share; not for use outside core/dictionary.
#include "core/dictionary/articles.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QVariant>

struct sqlite3;

namespace kesto {

// While it lives, every query on the connection stops once the time limit has passed (it then
// fails like any other query), and no value longer than kArticleTextLimit is handed over: a
// planted file can neither run a query for ever nor hand over a text as large as the
// database engine allows.
class QueryGuard
{
public:
    static constexpr int kDefaultBudgetMs = 2000;
    explicit QueryGuard(QSqlDatabase &db, int budgetMs = kDefaultBudgetMs);
    ~QueryGuard();
    QueryGuard(const QueryGuard &) = delete;
    QueryGuard &operator=(const QueryGuard &) = delete;

private:
    static int onProgress(void *guard);
    sqlite3 *m_handle = nullptr;
    QDeadlineTimer m_deadline;
    int m_previousLength = -1;
};

// How the articles tables of an open file stand.
ArticleTables CheckArticleTables(QSqlDatabase &db);

// An article from the five columns of a row; nothing when the row is not a sound article (a
// topic that is no topic name, an empty title, a group not in ArticleGroups(), a card that is
// not a catalogue id, a body that is not text).
std::optional<Article> ArticleFromRow(const QVariant &topic, const QVariant &title, const QVariant &group,
                                      const QVariant &card, const QVariant &text);

} // namespace kesto
