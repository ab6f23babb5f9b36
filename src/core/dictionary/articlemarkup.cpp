/*
 * Turns the dictionary's article markup into blocks of inline runs, and checks topic names.
 * ParseArticleMarkup sorts each trimmed line into a heading, a bullet item or part of a paragraph,
 * then hands each block's text to an InlineParser, which splits it into plain, emphasis and link
 * runs. Both write errors and link topics into the one shared ArticleMarkup but still make the
 * block, so a faulty character ends up as plain text. ArticleWordCount works only on the finished
 * blocks.
 */
#include "core/dictionary/articlemarkup.h"

#include <QRegularExpression>

namespace kesto {

const QStringList &ArticleGroups()
{
    static const QStringList groups = {
        QStringLiteral("Major Arcana"),
        QStringLiteral("Minor Arcana"),
        QStringLiteral("Suits and Courts"),
        QStringLiteral("Spreads"),
        QStringLiteral("Reading Practice"),
        QStringLiteral("History and Decks"),
        QStringLiteral("Astrology, Elements and Numbers"),
        QStringLiteral("Neighbouring Practices"),
    };
    return groups;
}

bool IsTopicName(const QString &text)
{
    // Length is checked first, then each UTF-16 unit: "tarot-101" passes, while "Tarot" or "a_b"
    // fails on the first unit outside a-z, 0-9 and '-'.
    if (text.isEmpty() || text.size() > 64)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-'))
            return false;
    }
    return true;
}

namespace {

// Splits one block's text in a single left-to-right pass. Unmarked characters gather in a buffer
// that is flushed as one Text run before each emphasis or link and at the end. Each error is
// tagged with the line number the parser was built with.
class InlineParser
{
public:
    InlineParser(const QString &text, int line, ArticleMarkup &markup) : m_text(text), m_line(line), m_markup(markup) {}

    QList<ArticleInline> parse()
    {
        QString plain;
        const qsizetype n = m_text.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = m_text.at(i);
            if (c == u'*') {
                const qsizetype end = m_text.indexOf(u'*', i + 1);
                // An emphasis needs a closing '*' with at least one character between, and none of
                // them may be '['. So "**" is refused, and a refused '*' falls through to be kept
                // as plain text.
                if (end > i + 1 && !m_text.mid(i + 1, end - i - 1).contains(u'[')) {
                    flush(plain);
                    m_out.append({ArticleInline::Kind::Emphasis, m_text.mid(i + 1, end - i - 1), {}});
                    i = end + 1;
                    continue;
                }
                error(QStringLiteral("an emphasis is not closed with \"*\""));
            } else if (c == u'[') {
                const qsizetype close = m_text.indexOf(QStringLiteral("]("), i + 1);
                const qsizetype end = close < 0 ? -1 : m_text.indexOf(u')', close + 2);
                // A link needs non-empty text without ']' before "](" and a non-empty target
                // before the next ')'. For "[the Fool](the-fool)" the topic is "the-fool".
                if (close > i + 1 && end > close + 2 && !m_text.mid(i + 1, close - i - 1).contains(u']')) {
                    const QString topic = m_text.mid(close + 2, end - close - 2);
                    // A bad target is reported, but the link run is still made; inlineHtml shows
                    // such a link as its text alone.
                    if (!IsTopicName(topic))
                        error(QStringLiteral("the link target \"") + topic + QStringLiteral("\" is not a topic name"));
                    flush(plain);
                    m_out.append({ArticleInline::Kind::Link, m_text.mid(i + 1, close - i - 1), topic});
                    m_markup.links.append(topic);
                    i = end + 1;
                    continue;
                }
                error(QStringLiteral("a link is not of the form [text](topic)"));
            } else if (c == u'<' && i + 1 < n
                       && (m_text.at(i + 1).isLetter() || m_text.at(i + 1) == u'/' || m_text.at(i + 1) == u'!')) {
                // Only '<' before a letter, '/' or '!' is reported, and it is still kept as a
                // literal character.
                error(QStringLiteral("HTML is not part of the markup"));
            }
            plain.append(c);
            ++i;
        }
        flush(plain);
        // Checked once over the whole text after the pass, so several addresses in one paragraph
        // give a single error.
        static const QRegularExpression address(QStringLiteral("(https?://|www\\.)"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (address.match(m_text).hasMatch())
            error(QStringLiteral("web addresses are not part of the markup"));
        return m_out;
    }

private:
    void flush(QString &plain)
    {
        if (!plain.isEmpty())
            m_out.append({ArticleInline::Kind::Text, plain, {}});
        plain.clear();
    }
    void error(const QString &what)
    {
        m_markup.errors.append(QStringLiteral("line ") + QString::number(m_line) + QStringLiteral(": ") + what);
    }

    const QString &m_text;
    int m_line;
    ArticleMarkup &m_markup;
    QList<ArticleInline> m_out;
};

} // namespace

ArticleMarkup ParseArticleMarkup(const QString &body)
{
    ArticleMarkup markup;
    QString paragraph;
    int paragraphLine = 0;
    // Called before every heading, item and blank line, and once after the loop, so no gathered
    // text is lost.
    auto endParagraph = [&] {
        if (paragraph.isEmpty())
            return;
        markup.blocks.append(
            {ArticleBlock::Kind::Paragraph, InlineParser(paragraph, paragraphLine, markup).parse()});
        paragraph.clear();
    };

    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(u'\n');
    for (int index = 0; index < lines.size(); ++index) {
        const int lineNumber = index + 1;
        const QString line = lines.at(index).trimmed();
        if (line.isEmpty()) {
            endParagraph();
            continue;
        }
        if (line.startsWith(u'#')) {
            endParagraph();
            // Any line starting with '#' becomes a heading. "#Title" or "### Title" gets an error
            // but still yields the heading "Title" once every leading '#' is removed.
            if (!line.startsWith(QStringLiteral("## ")) || line.mid(3).trimmed().isEmpty()
                || line.mid(3).trimmed().startsWith(u'#')) {
                markup.errors.append(QStringLiteral("line ") + QString::number(lineNumber)
                                     + QStringLiteral(": a heading is written \"## Heading\""));
            }
            QString heading = line;
            while (heading.startsWith(u'#'))
                heading.remove(0, 1);
            markup.blocks.append(
                {ArticleBlock::Kind::Heading, InlineParser(heading.trimmed(), lineNumber, markup).parse()});
            continue;
        }
        // Only "- " with its space marks an item; a trimmed line of just "-" is paragraph text.
        if (line.startsWith(QStringLiteral("- "))) {
            endParagraph();
            markup.blocks.append(
                {ArticleBlock::Kind::Item, InlineParser(line.mid(2).trimmed(), lineNumber, markup).parse()});
            continue;
        }
        if (paragraph.isEmpty())
            paragraphLine = lineNumber;
        else
            paragraph.append(u' ');
        paragraph.append(line);
    }
    endParagraph();
    return markup;
}

int ArticleWordCount(const ArticleMarkup &markup)
{
    int words = 0;
    for (const ArticleBlock &block : markup.blocks) {
        for (const ArticleInline &part : block.inlines)
            words += int(part.text.split(u' ', Qt::SkipEmptyParts).size());
    }
    return words;
}

} // namespace kesto
