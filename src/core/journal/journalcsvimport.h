#pragma once
#include "core/journal/journalexport.h"
#include "core/reading/currentreading.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kesto {

// Readings kept elsewhere, brought in from a CSV file: its columns are mapped to the reading's
// date, querent, question, spread and cards, every card name is read as a reader writes it,
// and the user sees how each row was understood before anything is written.

// The largest CSV file read, and the longest cell.
inline constexpr qint64 kMaxCsvBytes = 64 * 1024 * 1024;
inline constexpr qsizetype kMaxCsvCell = 64 * 1024;

// A CSV file's rows of cells, the first row its header.
struct CsvTable
{
    QList<QStringList> rows;
    QString error; // one sentence when the file cannot be read as CSV
};
CsvTable ReadCsvFile(const QString &path);
CsvTable ParseCsv(const QByteArray &bytes);

enum class CsvColumn { Ignore, Date, Querent, Question, Spread, Cards };
// A column for each header cell, guessed from its words ("Date", "Querent" or "Name",
// "Question", "Spread", "Cards").
QList<CsvColumn> GuessCsvColumns(const QStringList &header);

// A card as a name was understood.
struct NamedCard
{
    CardId card = -1;
    bool reversed = false;
};
// Reads one card name; nothing when it names no card or more than one.
using CardNameReader = std::function<std::optional<NamedCard>(const QString &name)>;
// A name as a reader types it, understood as on the own-deck entry ("Three of Coins", "Princess
// of Disks", "XVI", "the tower reversed"); a name that could be several cards names none.
std::optional<NamedCard> ReadTypedCardName(const QString &name);

// How one row was understood.
struct CsvRow
{
    int line = 0; // the row's number in the file, the header being 1
    QDateTime keptAt;
    QString querent;
    QString question;
    QString spread;
    QStringList cardTexts; // the names as written
    QList<NamedCard> cards; // as understood, one for each name
    QString problem; // why the row cannot be a reading; empty when it can
};

struct CsvPreview
{
    QList<CsvRow> rows;
    QString error; // the mapping itself cannot work (no cards or no date column)
    int understood() const;
    QList<const CsvRow *> notUnderstood() const;
};

// Separates a cards cell into names: by semicolons, by line breaks, or else by commas.
QStringList SplitCardNames(const QString &cell);
CsvPreview PreviewCsv(const CsvTable &table, const QList<CsvColumn> &columns,
                      const CardNameReader &reader = ReadTypedCardName);

// The reading a row makes: its cards one slot each in the order written, reversed where the
// name said so, a report naming each card with its meaning.
JournalReading ReadingFromCsvRow(const CsvRow &row);

// Adds the rows' readings the journal does not have yet, all of them or none. Rows that were
// not understood stop the import unless leaveOutNotUnderstood is set, when they are left out.
TransferResult ImportCsvReadings(JournalStore &store, const CsvPreview &preview, bool leaveOutNotUnderstood,
                                 const TransferProgress &progress = {});

} // namespace kesto
