#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace kesto {

// Kesto's own dictionary articles are written in a small markup: paragraphs separated by a
// blank line, "## Heading" lines, "- " bullet items (one line each), *emphasis* and links
// [text](topic) to other articles by their topic name. Nothing else has a meaning: there
// are no web addresses and no HTML, and every character of the text is shown as it is.

// The groups the start page lists the topics under, in this order.
const QStringList &ArticleGroups();

// A topic's name: lower-case ASCII letters, digits and hyphens, at most 64 characters.
bool IsTopicName(const QString &text);

struct ArticleInline
{
    enum class Kind { Text, Emphasis, Link };
    Kind kind = Kind::Text;
    QString text;
    QString topic; // for a link
};

struct ArticleBlock
{
    enum class Kind { Paragraph, Heading, Item };
    Kind kind = Kind::Paragraph;
    QList<ArticleInline> inlines;
};

struct ArticleMarkup
{
    QList<ArticleBlock> blocks;
    // Every topic a link names, in order of appearance (repeats kept).
    QStringList links;
    // What does not follow the markup, one text each, with its line number (1-based, counted
    // in the body). The blocks are still made: a stray character shows as text.
    QStringList errors;
};

ArticleMarkup ParseArticleMarkup(const QString &body);

// The words of the body's prose (markup characters and link targets not counted).
int ArticleWordCount(const ArticleMarkup &markup);

} // namespace kesto
