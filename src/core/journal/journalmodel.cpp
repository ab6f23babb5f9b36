/*
 * Lists the journal's readings for a view, a page at a time, and counts how many a filter selects.
 * readFirst resets the rows with the store's first page, and fetchMore appends later pages, each
 * starting after the last row already held. count either asks the store at once or starts a count
 * on the pool's one thread against the journal's folder. Each count has a number and a stop flag,
 * and stopCounting raises the flag and bumps the number, so that a late answer from an earlier
 * count is dropped. The counts only change in the model's own thread, where the queued answer is
 * delivered.
 */
#include "core/journal/journalmodel.h"

#include <QLocale>

namespace kesto {

namespace {
// A longer question is cut to its first 60 characters and an ellipsis: one of 75 characters shows
// 60 and then "…".
constexpr int kQuestionLength = 60;
}

// Each control character (a tab or newline too) and each Unicode line or paragraph separator
// becomes one blank, so the text keeps its length.
QString OneLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return line;
}

// One thread, so a new count waits until a stopped one has returned.
JournalListModel::JournalListModel(QObject *parent) : QAbstractTableModel(parent) { m_counter.setMaxThreadCount(1); }

JournalListModel::~JournalListModel()
{
    // The running count sees the flag at its next check and returns, so the wait is short.
    stopCounting();
    m_counter.waitForDone();
}

void JournalListModel::stopCounting()
{
    // The flag is shared with the thread, which keeps its own reference after the model lets go of
    // it.
    if (m_stopCount)
        m_stopCount->store(true);
    m_stopCount.reset();
    m_counting = false;
    ++m_countNumber;
}

void JournalListModel::count()
{
    stopCounting();
    if (!m_store || !(isFiltering() || isAwaiting())) {
        // With no filter and no awaiting time, every reading is selected, so no query is needed.
        m_selected = m_total;
        return;
    }
    // A small journal, or one read-only (where a second connection may not be able to read
    // its log), is counted at once.
    if (m_total < m_countApartFrom || m_store->isReadOnly()) {
        // The store answers -1 when it fails; that shows as 0.
        m_selected = std::max<qint64>(0, m_store->count(query()));
        return;
    }
    m_counting = true;
    // Until the answer arrives, isCounting is true and the selected count reads 0.
    m_selected = 0;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_stopCount = stop;
    const quint64 number = m_countNumber;
    const QString folder = m_store->folder();
    // Copies of the folder and the query, because the thread never touches the model or the store.
    const JournalQuery selection = query();
    // The model waits for the thread before it goes, so the answer always finds it.
    m_counter.start([this, stop, number, folder, selection] {
        const qint64 counted = JournalStore::countApart(folder, selection, *stop);
        if (stop->load())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, number, counted] {
                if (number != m_countNumber || !m_store)
                    return;
                m_counting = false;
                // Counted apart or not at all (the file could not be read beside): at once.
                m_selected = counted >= 0 ? counted : std::max<qint64>(0, m_store->count(query()));
                Q_EMIT countsChanged();
            },
            Qt::QueuedConnection);
    });
}

void JournalListModel::setStore(JournalStore *store)
{
    // The same non-null store keeps as many rows as it had; another store, or null, starts again
    // from one page.
    if (store == m_store && store) {
        reload();
        return;
    }
    m_store = store;
    readFirst(kPageSize, true);
}

// If 450 rows had been read, 450 are read again; if 50, a full page of 200.
void JournalListModel::reload() { readFirst(std::max<int>(kPageSize, int(m_readings.size())), true); }

bool JournalListModel::setFilterText(const QString &text)
{
    // As the store compares them: "ODD" and " odd " are the same filter.
    const QString words = text.simplified().toCaseFolded();
    if (words == m_words)
        return false;
    m_words = words;
    readFirst(kFilteredFirstRows, false);
    return true;
}

void JournalListModel::setAwaitingAt(const QDateTime &now)
{
    m_awaitingAt = now;
    readFirst(kPageSize, false);
}

JournalQuery JournalListModel::query() const
{
    JournalQuery query;
    query.filterText = m_words;
    query.awaitingAt = m_awaitingAt;
    return query;
}

void JournalListModel::readFirst(int rows, bool recount)
{
    // Blocks fetchMore until endResetModel has been called.
    m_resetting = true;
    beginResetModel();
    stopCounting();
    m_readings.clear();
    m_selected = 0;
    m_more = false;
    if (m_store) {
        JournalQuery first = query();
        first.limit = rows;
        m_readings = m_store->list(first);
        // A full page means more rows may follow; a journal holding exactly that many costs one
        // more fetch, which comes back empty.
        m_more = m_readings.size() == rows;
        // The journal's size changes only with the journal, which is read afresh then: a new
        // filter is no reason to count every reading again.
        if (recount)
            m_total = std::max<qint64>(0, m_store->count());
    } else {
        m_total = 0;
    }
    // Called inside the reset, so the view finds the selected count set, or the counting flag
    // raised, when the reset ends.
    count();
    endResetModel();
    m_resetting = false;
}

bool JournalListModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && m_more; }

void JournalListModel::fetchMore(const QModelIndex &parent)
{
    // Not while a reset is told: a view that asks then reads on after it.
    if (parent.isValid() || !m_more || !m_store || m_resetting)
        return;
    JournalQuery next = query();
    next.limit = kPageSize;
    if (!m_readings.isEmpty()) {
        // The next page starts just below the last row in the store's order, newest first by time
        // and then by id, so rows added or removed above it do not shift the page.
        next.afterId = m_readings.constLast().id;
        next.afterKeptAt = m_readings.constLast().keptAt;
    }
    const QList<JournalSummary> page = m_store->list(next);
    m_more = page.size() == kPageSize;
    if (page.isEmpty())
        return;
    beginInsertRows({}, int(m_readings.size()), int(m_readings.size() + page.size() - 1));
    m_readings.append(page);
    endInsertRows();
}

const JournalSummary *JournalListModel::summary(int row) const
{
    return row >= 0 && row < m_readings.size() ? &m_readings[row] : nullptr;
}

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

void JournalListModel::removeReading(int row)
{
    if (row < 0 || row >= m_readings.size())
        return;
    beginRemoveRows({}, row, row);
    m_readings.removeAt(row);
    // The removed row was listed, so it was both in the journal and in the selection.
    m_total = std::max<qint64>(0, m_total - 1);
    m_selected = std::max<qint64>(0, m_selected - 1);
    endRemoveRows();
    // A count under way may have seen the reading or not: it is made again.
    if (m_counting)
        count();
}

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
    if (role == Qt::TextAlignmentRole && index.column() == ReversedColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case DateColumn:
        // Times are kept in UTC and shown in local time.
        return QLocale().toString(r->keptAt.toLocalTime(), QLocale::ShortFormat);
    case QuerentColumn:
        return OneLine(r->name);
    case SpreadColumn:
        return r->ownDeck ? r->spreadName + QStringLiteral(" (own deck)") : r->spreadName;
    case QuestionColumn: {
        if (role == Qt::ToolTipRole)
            return OneLine(r->question);
        const QString line = OneLine(r->question);
        // Only the display text is cut; the tooltip shows the whole line.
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

} // namespace kesto
