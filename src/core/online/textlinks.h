#pragma once
#include <QList>
#include <QString>

namespace kesto {

// A web address found in a text: where it starts and how long it is.
struct DetectedLink
{
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const DetectedLink &, const DetectedLink &) = default;
};

// The web addresses of one line of text: those that begin with http://, https://, ftp://,
// mailto: or www. and run to the next blank, leaving closing punctuation outside.
QList<DetectedLink> FindLinks(const QString &text);

// Whether a link text may be handed to the default handler: http, https, ftp and mailto
// addresses, and addresses starting with "www.".
bool IsOpenableLink(const QString &text);

} // namespace kesto
