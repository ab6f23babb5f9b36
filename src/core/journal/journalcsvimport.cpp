/*
 * Turns a CSV file into journal readings in steps the caller drives in order. ReadCsvFile or
 * ParseCsv splits the bytes into rows of cells, and GuessCsvColumns proposes a column for each
 * header cell. PreviewCsv then reads every data row against that mapping and records a problem
 * sentence for each row it cannot use. ImportCsvReadings writes the usable rows, each built by
 * ReadingFromCsvRow with a generated report, inside one journal batch, so the journal takes all of
 * them or none.
 */
#include "core/journal/journalcsvimport.h"

#include "core/journal/reportdocument.h"
#include "core/platform/regularfile.h"
#include "core/reading/cardnames.h"
#include "core/reading/deck.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>

namespace kesto {

namespace {

// The years a row's date may fall in; PreviewCsv marks a row dated outside them as a problem.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2999;

QString fileName(const QString &path) { return QFileInfo(path).fileName(); }

// A date as spreadsheets write it: ISO dates and times, or day.month.year.
QDateTime parseDate(const QString &text)
{
    // The formats are tried in order and the first valid one wins: ISO with optional milliseconds
    // and offset, then a date and time separated by a space, with and without seconds, then a bare
    // ISO day, then day.month.year.
    const QString t = text.trimmed();
    QDateTime when = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!when.isValid())
        when = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!when.isValid())
        when = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!when.isValid()) {
        // A bare day is given noon, which keeps the same calendar day when ReadingFromCsvRow
        // converts it to UTC at any offset of less than twelve hours.
        const QDate day = QDate::fromString(t, Qt::ISODate);
        if (day.isValid())
            when = QDateTime(day, QTime(12, 0));
    }
    if (!when.isValid()) {
        // Day first, with or without leading zeros, and a four-digit year.
        const QDate day = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
        if (day.isValid())
            when = QDateTime(day, QTime(12, 0));
    }
    // Invalid when no format fits; PreviewCsv then reports the text as not a date.
    return when;
}

QByteArray reportFor(const JournalReading &reading, const QList<NamedCard> &cards)
{
    // The report has the spread name in bold, then for each card a bold "Card n:" title line and a
    // plain line with its meaning, numbered from 1 in the order the row named them.
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(reading.spreadName, bold);
    for (int i = 0; i < cards.size(); ++i) {
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("Card %1: ").arg(i + 1) + CardTitle(cards.at(i).card, cards.at(i).reversed),
                          bold);
        cursor.insertBlock();
        cursor.insertText(CardMeaning(cards.at(i).card, cards.at(i).reversed), QTextCharFormat());
    }
    // EncodeReport turns the document into the bytes a reading keeps as its report.
    return EncodeReport(document);
}

} // namespace

CsvTable ParseCsv(const QByteArray &input)
{
    CsvTable table;
    // A copy, so that the UTF-8 mark can be removed without changing the caller's bytes.
    QByteArray bytes = input;
    // UTF-16 byte-order marks, or a zero in either of the first two bytes, mean the text is not
    // UTF-8; the zero test needs at least two bytes, so a one-byte input goes on to parsing.
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")
        || (bytes.size() >= 2 && (bytes.at(0) == 0 || bytes.at(1) == 0))) {
        table.error = QStringLiteral("The file is written in UTF-16 or is no text at all; save it as UTF-8 CSV.");
        return table;
    }
    if (bytes.startsWith("\xef\xbb\xbf"))
        bytes.remove(0, 3); // the mark spreadsheets put before UTF-8
    const QString text = QString::fromUtf8(bytes);
    QStringList row;
    QString cell;
    // quoted is set inside a quoted cell, where commas and line breaks belong to the cell; any
    // records that the current line has had a character, so a last line holding only an empty
    // quoted cell still becomes a row.
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote and a single one ends the
            // quoting; characters after the closing quote are appended to the same cell.
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    cell.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell.append(c);
            }
        } else if (c == u'"' && cell.isEmpty()) {
            // A quote opens quoting only as a cell's first character; anywhere else it is kept as
            // an ordinary character.
            quoted = true;
        } else if (c == u',') {
            row.append(cell);
            cell.clear();
        } else if (c == u'\n' || c == u'\r') {
            // CR LF counts as one line break, and a lone CR or LF also ends the row.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            row.append(cell);
            cell.clear();
            table.rows.append(row);
            row.clear();
            // The continue skips the length check and leaves any false, so a trailing line break
            // adds no empty row at the end.
            any = false;
            continue;
        } else {
            cell.append(c);
        }
        any = true;
        // Checked after every character, inside quotes too, so parsing stops as soon as one cell
        // exceeds kMaxCsvCell and no rows are returned.
        if (cell.size() > kMaxCsvCell) {
            table.rows.clear();
            table.error
                = QStringLiteral("Row %1 holds a cell longer than any reading needs.").arg(table.rows.size() + 1);
            return table;
        }
    }
    // An unclosed quote at the end is an error and drops every row already read.
    if (quoted) {
        table.rows.clear();
        table.error = QStringLiteral("The file ends inside a quoted cell: it is cut short.");
        return table;
    }
    // The last line is kept only when it had content: "a,b\n1,2" gives two rows, while "a,b\n"
    // gives one, which the check below turns into an error.
    if (any || !cell.isEmpty() || !row.isEmpty()) {
        row.append(cell);
        table.rows.append(row);
    }
    // The header counts as a row, so fewer than two rows means no data row at all.
    if (table.rows.size() < 2)
        table.error = QStringLiteral("The file holds no readings: a header row and at least one row are needed.");
    return table;
}

CsvTable ReadCsvFile(const QString &path)
{
    CsvTable table;
    QFile file;
    // Any failure to open, whatever its cause, gives the same sentence.
    if (!OpenRegularFile(file, path)) {
        table.error = QStringLiteral("\"%1\" cannot be read.").arg(fileName(path));
        return table;
    }
    // The size is checked before reading and the read stops one byte past the limit, so a file
    // that grows after the check is still refused without reading all of it.
    if (file.size() > kMaxCsvBytes) {
        table.error = QStringLiteral("\"%1\" is larger than a journal of readings can be (%2 MB at most).")
                          .arg(fileName(path))
                          .arg(kMaxCsvBytes / (1024 * 1024));
        return table;
    }
    // kMaxCsvBytes is 64 MiB, so the message above says 64.
    const QByteArray bytes = file.read(kMaxCsvBytes + 1);
    if (bytes.size() > kMaxCsvBytes) {
        table.error = QStringLiteral("\"%1\" is larger than a journal of readings can be.").arg(fileName(path));
        return table;
    }
    return ParseCsv(bytes);
}

QList<CsvColumn> GuessCsvColumns(const QStringList &header)
{
    QList<CsvColumn> columns;
    QSet<CsvColumn> taken;
    for (const QString &cell : header) {
        // Headers are compared trimmed and lower-cased and the tests run in order, so "Card date"
        // becomes Cards and "Date of birth" matches no column.
        const QString h = cell.trimmed().toLower();
        CsvColumn column = CsvColumn::Ignore;
        if (h.contains(u"card"))
            column = CsvColumn::Cards;
        else if (h.contains(u"date") && !h.contains(u"birth"))
            column = CsvColumn::Date;
        else if (h == u"time" || h == u"when")
            column = CsvColumn::Date;
        else if (h.contains(u"querent") || h == u"name" || h == u"for")
            column = CsvColumn::Querent;
        else if (h.contains(u"question"))
            column = CsvColumn::Question;
        else if (h.contains(u"spread") || h.contains(u"layout"))
            column = CsvColumn::Spread;
        // Only the first header claiming a column keeps it; a later one becomes Ignore without
        // trying the remaining tests, so with "Date" before "Question date" the second is ignored,
        // not taken as Question.
        if (taken.contains(column))
            column = CsvColumn::Ignore;
        if (column != CsvColumn::Ignore)
            taken.insert(column);
        columns.append(column);
    }
    return columns;
}

std::optional<NamedCard> ReadTypedCardName(const QString &name)
{
    // match.card is empty when the name matches no card; markedReversed carries the reversed mark
    // the name had.
    const CardNameMatch match = MatchCardName(name);
    if (!match.card)
        return std::nullopt;
    return NamedCard{*match.card, match.markedReversed};
}

int CsvPreview::understood() const
{
    // Counts rows whose problem is empty, the rows an import would take.
    int n = 0;
    for (const CsvRow &row : rows)
        n += row.problem.isEmpty();
    return n;
}

QList<const CsvRow *> CsvPreview::notUnderstood() const
{
    // Pointers into rows: they stay valid only while this preview lives and its rows are not
    // changed.
    QList<const CsvRow *> list;
    for (const CsvRow &row : rows)
        if (!row.problem.isEmpty())
            list.append(&row);
    return list;
}

QStringList SplitCardNames(const QString &cell)
{
    // A semicolon anywhere wins over line breaks, and a line break over commas, so "Ace of
    // Cups\nThe Tower, reversed" splits at the line break only; blank parts are dropped, so "a,,b"
    // gives two names.
    QString separator = QStringLiteral(",");
    if (cell.contains(u';'))
        separator = QStringLiteral(";");
    else if (cell.contains(u'\n'))
        separator = QStringLiteral("\n");
    QStringList names;
    for (const QString &part : cell.split(separator))
        if (!part.trimmed().isEmpty())
            names.append(part.trimmed());
    return names;
}

CsvPreview PreviewCsv(const CsvTable &table, const QList<CsvColumn> &columns, const CardNameReader &reader)
{
    CsvPreview preview;
    const qsizetype cardsAt = columns.indexOf(CsvColumn::Cards);
    const qsizetype dateAt = columns.indexOf(CsvColumn::Date);
    // Both a cards and a date column are needed; without either, no row is read and only the error
    // is set.
    if (cardsAt < 0 || dateAt < 0) {
        preview.error = QStringLiteral("Choose the column that holds the date and the one that holds the cards.");
        return preview;
    }
    auto cellOf = [&columns](const QStringList &row, CsvColumn column) {
        const qsizetype at = columns.indexOf(column);
        // A row shorter than the mapping yields an empty cell for the missing columns.
        return at >= 0 && at < row.size() ? row.at(at) : QString();
    };
    for (qsizetype i = 1; i < table.rows.size(); ++i) {
        const QStringList &cells = table.rows.at(i);
        // An empty line parses as a single empty cell and is skipped, leaving no row in the
        // preview.
        if (cells.size() == 1 && cells.first().trimmed().isEmpty())
            continue; // a blank line
        CsvRow row;
        row.line = int(i) + 1;
        row.querent = cellOf(cells, CsvColumn::Querent);
        row.question = cellOf(cells, CsvColumn::Question);
        row.spread = cellOf(cells, CsvColumn::Spread).trimmed();
        const QString date = cellOf(cells, CsvColumn::Date);
        row.keptAt = parseDate(date);
        row.cardTexts = SplitCardNames(cellOf(cells, CsvColumn::Cards));
        QSet<CardId> seen;
        QStringList unknown;
        // Each name adds an entry to cards, a default NamedCard when unreadable, so cards stays
        // aligned with cardTexts.
        for (const QString &name : std::as_const(row.cardTexts)) {
            const std::optional<NamedCard> card = reader(name);
            row.cards.append(card.value_or(NamedCard{}));
            if (!card)
                unknown.append(QStringLiteral("\"%1\"").arg(name.left(60)));
            else if (seen.contains(card->card))
                row.problem = QStringLiteral("%1 lies twice.").arg(CardName(card->card));
            else
                seen.insert(card->card);
        }
        // Later problems overwrite earlier ones: unknown names replace a duplicate, and a date
        // problem replaces any card problem, so a row carries one sentence; names are cut to 60
        // and dates to 40 characters in them.
        if (!unknown.isEmpty())
            row.problem = QStringLiteral("No card is named %1.").arg(unknown.join(QStringLiteral(", ")));
        else if (row.cardTexts.isEmpty())
            row.problem = QStringLiteral("It names no cards.");
        else if (row.cardTexts.size() > kCardCount)
            row.problem = QStringLiteral("It names more cards than a deck holds.");
        if (!row.keptAt.isValid())
            row.problem = QStringLiteral("Its date \"%1\" is not a date.").arg(date.left(40));
        else if (row.keptAt.date().year() < kFirstYear || row.keptAt.date().year() > kLastYear)
            row.problem = QStringLiteral("Its date %1 is out of range.").arg(date.left(40));
        preview.rows.append(row);
    }
    return preview;
}

JournalReading ReadingFromCsvRow(const CsvRow &row)
{
    JournalReading r;
    // Kept in UTC; a date parsed without an offset was read as local time.
    r.keptAt = row.keptAt.toUTC();
    r.strName = row.querent;
    r.strQ = row.question;
    // A row without a spread gets "Imported reading", which then also heads the generated report.
    r.spreadName = row.spread.isEmpty() ? QStringLiteral("Imported reading") : row.spread;
    r.cardCount = int(row.cards.size());
    // One slot per position and no spare, as a reading laid by hand.
    r.isManualPick = FlagTrue;
    QList<qint32> drawn;
    QList<qint32> reversed;
    for (const NamedCard &card : row.cards) {
        drawn.append(card.card);
        if (card.reversed)
            reversed.append(card.card);
    }
    r.drawnCards = drawn;
    if (!reversed.isEmpty()) {
        r.reversedCards = reversed;
        r.allowReversed = FlagTrue;
    }
    // Must follow the fields above, since reportFor reads the spread name from r.
    r.report = reportFor(r, row.cards);
    return r;
}

TransferResult ImportCsvReadings(JournalStore &store, const CsvPreview &preview, bool leaveOutNotUnderstood,
                                 const TransferProgress &progress)
{
    TransferResult result;
    const QList<const CsvRow *> bad = preview.notUnderstood();
    // A mapping error wins and is shown as it is; otherwise rows not understood stop the import
    // unless the caller chose to leave them out.
    if (!preview.error.isEmpty() || (!bad.isEmpty() && !leaveOutNotUnderstood)) {
        const QString rows = bad.size() == 1 ? QStringLiteral("1 row could not be understood.")
                                             : QStringLiteral("%1 rows could not be understood.").arg(bad.size());
        result.error = preview.error.isEmpty() ? rows + QStringLiteral(" Nothing was imported.") : preview.error;
        return result;
    }
    // Stable ids of every kept reading; a row whose reading has one is skipped without error, and
    // each added id joins the set, so a row repeated in the file is added once.
    QSet<QUuid> kept;
    for (const JournalSummary &summary : store.list())
        kept.insert(StableReadingId(summary));
    if (!store.beginBatch()) {
        result.error = (store.problemMessage().isEmpty() ? QStringLiteral("The journal cannot be written.")
                                                         : store.problemMessage())
            + QStringLiteral(" Nothing was imported.");
        return result;
    }
    const qint64 total = preview.rows.size();
    // readings counts every previewed row, skipped or not, and is what progress reports against
    // total.
    for (const CsvRow &row : preview.rows) {
        ++result.readings;
        if (row.problem.isEmpty()) {
            const JournalReading reading = ReadingFromCsvRow(row);
            const QUuid id = StableReadingId(reading);
            if (!kept.contains(id)) {
                // One failed add rolls back the whole batch, so added returns to 0 and the journal
                // keeps nothing of this import.
                if (!store.add(reading)) {
                    store.rollbackBatch();
                    result.added = 0;
                    result.error = (store.problemMessage().isEmpty()
                                        ? QStringLiteral("A reading could not be added to the journal.")
                                        : store.problemMessage())
                        + QStringLiteral(" Nothing was imported.");
                    return result;
                }
                kept.insert(id);
                ++result.added;
            }
        }
        // Progress is asked every 256 rows; a false answer cancels and rolls the batch back.
        if (progress && result.readings % 256 == 0 && !progress(result.readings, total)) {
            store.rollbackBatch();
            result.added = 0;
            result.cancelled = true;
            return result;
        }
    }
    // Only the commit makes the additions lasting; if it fails, added is reset to 0 as well.
    if (!store.commitBatch()) {
        result.added = 0;
        result.error = QStringLiteral("The journal could not be written. Nothing was imported.");
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace kesto
