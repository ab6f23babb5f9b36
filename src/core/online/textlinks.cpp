#include "core/online/textlinks.h"

#include <QRegularExpression>
#include <QStringView>

namespace kesto {

namespace {

const QRegularExpression &linkPattern()
{
    // A link starts where no word, dot or at sign goes before it and runs to the next blank
    // or character that cannot stand in an address written in running text.
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![\w.@/])(?:https?://|ftp://|mailto:|www\.)[^\s<>"]+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Length of the shortest text each kind of link needs, its prefix and one more character.
qsizetype minimumLength(const QString &link)
{
    static const QLatin1String prefixes[] = {QLatin1String("http://"), QLatin1String("https://"),
                                             QLatin1String("ftp://"), QLatin1String("mailto:"), QLatin1String("www.")};
    for (const QLatin1String &prefix : prefixes) {
        if (link.startsWith(prefix, Qt::CaseInsensitive))
            return prefix.size() + 1;
    }
    return link.size() + 1;
}

// Closing punctuation of the sentence stays outside the link; a closing bracket stays in it
// only when the link opened it.
qsizetype trimmedLength(const QString &link)
{
    qsizetype length = link.size();
    while (length > 0) {
        const QChar last = link.at(length - 1);
        if (QStringView(u".,;:!?'").contains(last)) {
            --length;
            continue;
        }
        const QChar open = last == u')' ? u'(' : last == u']' ? u'[' : last == u'}' ? u'{' : QChar();
        if (!open.isNull()) {
            const QStringView head = QStringView(link).left(length);
            if (head.count(open) < head.count(last)) {
                --length;
                continue;
            }
        }
        break;
    }
    return length;
}

} // namespace

QList<DetectedLink> FindLinks(const QString &text)
{
    QList<DetectedLink> links;
    auto matches = linkPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString found = match.captured(0);
        const qsizetype length = trimmedLength(found);
        if (length >= minimumLength(found))
            links.append({match.capturedStart(0), length});
    }
    return links;
}

bool IsOpenableLink(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    static const QLatin1String allowed[] = {QLatin1String("http://"), QLatin1String("https://"),
                                            QLatin1String("ftp://"), QLatin1String("mailto:"), QLatin1String("www.")};
    for (const QLatin1String &prefix : allowed) {
        if (text.startsWith(prefix, Qt::CaseInsensitive))
            return text.size() > prefix.size();
    }
    return false;
}

} // namespace kesto
