#pragma once
#include "core/journal/journalstore.h"

#include <QByteArray>
#include <QList>

class QTextDocument;

namespace kesto {

// The reading report as the journal keeps it, exactly as the display showed it: for every
// paragraph its alignment and its rule (the separator lines), for every run of text its
// emphasis (bold, underline) and the text itself. HTML would not do: a rule's paragraph
// comes back from it without its 512 underlined blanks.
QByteArray EncodeReport(const QTextDocument &document);
// Writes a kept report into an empty document; false, leaving the document empty, when the
// bytes are no kept report.
bool DecodeReport(const QByteArray &report, QTextDocument &document);
// Adds a reading's follow-ups below its report in a document: a bold "Follow-ups" line, then
// one paragraph per follow-up, its date in bold, earliest first. Nothing when it has none.
void AppendFollowUps(const QList<JournalFollowUp> &followUps, QTextDocument &document);

} // namespace kesto
