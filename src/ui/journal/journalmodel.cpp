/*
 * Backs the journal window's list: JournalListModel holds the kept readings' summaries and shows
 * them as five columns, and JournalFilterModel sits over it, hiding rows that lack any word of the
 * filter text. setReadings replaces the whole list at once, while setNote and removeReading change
 * one row and tell views just enough for the proxy to filter again. Rows are looked up by position
 * through summary, which the filter also uses, so the filter needs a JournalListModel as its
 * source.
 */
#include "ui/journal/journalmodel.h"

#include <QLocale>

namespace kesto {

namespace {
// Questions longer than this many characters are cut in the list's display text; the tooltip keeps
// the whole line.
constexpr int kQuestionLength = 60;
}

// Characters are changed in place, not removed, so the text keeps its length: "a\nb" becomes "a
// b". Line and paragraph separators are checked apart because they are not in the control
// category.
QString OneLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return line;
}

// A reset rather than an insert: every view and the filter proxy throw away their rows and read
// them again, so any index held into the model is no longer valid.
void JournalListModel::setReadings(QList<JournalSummary> readings)
{
    beginResetModel();
    m_readings = std::move(readings);
    endResetModel();
}

// Null for any row outside the list, so data and the filter can pass a row unchecked; the pointer
// holds only until the list next changes.
const JournalSummary *JournalListModel::summary(int row) const
{
    return row >= 0 && row < m_readings.size() ? &m_readings[row] : nullptr;
}

// A linear scan, giving -1 when no kept reading has the id; with duplicate ids the first row wins.
int JournalListModel::rowOf(qint64 id) const
{
    for (int row = 0; row < m_readings.size(); ++row)
        if (m_readings[row].id == id)
            return row;
    return -1;
}

void JournalListModel::setNote(int row, const QString &note)
{
    if (row < 0 || row >= m_readings.size())
        return;
    m_readings[row].note = note;
    // The note is no column, but the filter reads it.
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// beginRemoveRows comes before the list shrinks and endRemoveRows after, so the proxy can map its
// rows while the old row still exists.
void JournalListModel::removeReading(int row)
{
    if (row < 0 || row >= m_readings.size())
        return;
    beginRemoveRows({}, row, row);
    m_readings.removeAt(row);
    endRemoveRows();
}

// A flat table: only the invisible root has children.
int JournalListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_readings.size());
}

int JournalListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant JournalListModel::data(const QModelIndex &index, int role) const
{
    const JournalSummary *r = summary(index.row());
    if (!r)
        return {};
    if (role == IdRole)
        return r->id;
    // Only the reversed count is right-aligned, as a number.
    if (role == Qt::TextAlignmentRole && index.column() == ReversedColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Any other role gives nothing, so the display text also serves as the tooltip.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case DateColumn:
        return QLocale().toString(r->keptAt.toLocalTime(), QLocale::ShortFormat);
    case QuerentColumn:
        return OneLine(r->name);
    case SpreadColumn:
        return r->ownDeck ? r->spreadName + QStringLiteral(" (own deck)") : r->spreadName;
    case QuestionColumn: {
        if (role == Qt::ToolTipRole)
            return OneLine(r->question);
        // The display text is cut: a 75-character question shows its first 60 characters and one
        // trailing mark.
        const QString line = OneLine(r->question);
        return line.size() > kQuestionLength ? line.left(kQuestionLength) + QChar(0x2026) : line;
    }
    case ReversedColumn:
        return r->reversedCount;
    default:
        return {};
    }
}

QVariant JournalListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case DateColumn:
        return QStringLiteral("Date and time");
    case QuerentColumn:
        return QStringLiteral("Querent");
    case SpreadColumn:
        return QStringLiteral("Spread");
    case QuestionColumn:
        return QStringLiteral("Question");
    case ReversedColumn:
        return QStringLiteral("Reversed");
    default:
        return {};
    }
}

// simplified collapses runs of white space, so "  tower   love " gives the two words tower and
// love; an unchanged word list does not filter again.
void JournalFilterModel::setFilterWords(const QString &text)
{
    QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words == m_words)
        return;
    m_words = std::move(words);
    invalidateRowsFilter();
}

bool JournalFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (m_words.isEmpty())
        return true;
    const auto *list = static_cast<const JournalListModel *>(sourceModel());
    const JournalSummary *r = list ? list->summary(sourceRow) : nullptr;
    if (!r)
        return false;
    // Every word must be found, but each may be in a different field: "tower love" matches a
    // reading with the Tower among its cards and love in its question.
    for (const QString &word : m_words) {
        const bool found = r->name.contains(word, Qt::CaseInsensitive)
            || r->question.contains(word, Qt::CaseInsensitive) || r->spreadName.contains(word, Qt::CaseInsensitive)
            || r->cardNames.contains(word, Qt::CaseInsensitive) || r->note.contains(word, Qt::CaseInsensitive);
        if (!found)
            return false;
    }
    return true;
}

} // namespace kesto
