#pragma once
#include "core/dictionary/articles.h"

#include <QString>
#include <QUrl>

namespace kesto {

// Kesto's own pages (articles, the start page, card pictures) are reached inside the program
// through addresses of its own scheme:
//   kesto:/start                     the start page: every topic by group
//   kesto:/article/<topic>           an article
//   kesto:/keyword/<keyword>         the article a keyword maps to (the start page if none)
//   kesto:/card/<id>                 a card's picture, from the program's cards folder
// A page address may carry "?unreachable=<web address>": the page then begins with one line
// saying that web page could not be reached and a link to try it again.
inline QString ArticleScheme() { return QStringLiteral("kesto"); }
QUrl StartPageUrl(const QUrl &unreachable = {});
QUrl ArticleUrl(const QString &topic, const QUrl &unreachable = {});
QUrl KeywordArticleUrl(const QString &keyword, const QUrl &unreachable = {});
QUrl CardPictureUrl(CardId id);
bool IsArticleUrl(const QUrl &url);

// What a card article shows beside its prose, from the deck catalogue.
struct CardFacts
{
    QString number; // "XVI" for a major, "2" or the court rank for a minor
    QString arcana; // "Major Arcana" or "Minor Arcana"
    QString suit; // "Cups", ... ; empty for a major
};
CardFacts CardFactsOf(CardId id);
// The card's place in the traditional order: the major arcana 0 to 21 by their traditional
// numbers, then each suit (wands, cups, swords, pentacles) from the ace to the king.
int TraditionalOrder(CardId id);

// The pages as HTML, complete documents in one style. They hold no script; every text of an
// article is escaped, so nothing in an article's body can become markup of the page.
QString ArticlePageHtml(const Article &article, const QUrl &unreachable = {});
QString StartPageHtml(const QList<ArticleGroup> &groups, const QUrl &unreachable = {});

// The line shown above a page in place of a web page that could not be reached.
QString UnreachableLineText();
QString TryAgainText();

} // namespace kesto
