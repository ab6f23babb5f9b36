#pragma once
#include "core/journal/journalstore.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace kesto {

// Moving the journal between machines and programs: a lossless JSON export and its import,
// and a CSV export for spreadsheets.
//
// The JSON file is one object, {"format": "kesto-journal", "version": 1, "count": n,
// "readings": [...]}, written one reading to a line so that it is read back a line at a time:
// a file of any size costs the memory of one reading. Every reading carries a stable id, a
// UUID made from what never changes once it is kept (its time to the millisecond, the
// querent's name, the question, the spread and the cards as they lay), so the same reading
// has the same id in every journal and an import adds only what is new: the readings it does not
// have, and to a reading it has, the follow-ups (same day, same text) it does not have yet.

// Told now and then how far a long job has come; returning false cancels it.
using TransferProgress = std::function<bool(qint64 done, qint64 total)>;

inline constexpr int kJournalExportVersion = 1;
// The longest line of an export a reader accepts: one reading with a report of the largest
// size below and every text at its longest.
inline constexpr qint64 kMaxExportLineBytes = 24 * 1024 * 1024;
// The longest querent text, question, spread name or note an import takes, in characters.
inline constexpr qsizetype kMaxImportText = 1024 * 1024;
// The largest report an import takes; a report of the largest spread is some hundred kilobytes.
inline constexpr qsizetype kMaxImportReport = 4 * 1024 * 1024;

QUuid StableReadingId(const JournalReading &reading);
QUuid StableReadingId(const JournalSummary &summary);

// One reading as the export writes it, and back; the reading's own id in the journal is not
// part of it. A value that does not make a reading gives a sentence saying why.
QJsonObject ReadingToJson(const JournalReading &reading);
std::optional<JournalReading> ReadingFromJson(const QJsonObject &object, QString *error);

struct TransferResult
{
    bool ok = false;
    bool cancelled = false;
    QString error; // one or two sentences for the user when !ok and not cancelled
    qint64 readings = 0; // written, or (an import) read from the file
    qint64 added = 0; // an import: readings that were new
    // An import: follow-ups that were new, those of new readings and those added to readings
    // the journal had.
    qint64 followUpsAdded = 0;
};

// Every kept reading's id, oldest first.
QList<qint64> AllReadingIds(JournalStore &store);

// Writes the readings (by their ids in the journal, in this order) to a file, replacing it
// only once the whole file is written.
TransferResult ExportJournalJson(JournalStore &store, const QList<qint64> &ids, const QString &path,
                                 const TransferProgress &progress = {});
// One row per reading: its time, the querent, the question, the spread, how the cards came,
// the cards with their orientation, the note.
TransferResult ExportJournalCsv(JournalStore &store, const QList<qint64> &ids, const QString &path,
                                const TransferProgress &progress = {});
// A CSV cell: quoted where it must be, and a text a spreadsheet would run as a formula (one
// that begins with =, +, -, @, a tab or a carriage return) written to be read as text.
QString CsvCell(const QString &text);

// Reads a JSON export through without writing anything: how many readings it holds and how
// many of them the journal does not have yet. Any fault in the file is told and counts nothing.
TransferResult PreviewJournalJson(JournalStore &store, const QString &path, const TransferProgress &progress = {});
// Adds the readings of a JSON export that the journal does not have yet, all of them or, when
// anything in the file is wrong or the import is cancelled, none.
TransferResult ImportJournalJson(JournalStore &store, const QString &path, const TransferProgress &progress = {});

} // namespace kesto
