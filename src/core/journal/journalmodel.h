#pragma once
#include "core/journal/journalstore.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <memory>

namespace kesto {

// The journal's list: one row per kept reading, newest first, narrowed to the readings that
// hold every word of the filter text (in the querent's name, the question, the spread, the
// cards' names, the note or a follow-up, whatever the case). The rows are read from the store
// a page at a time as the view scrolls to them, so a journal of any size lists its first rows
// at once and a keystroke in the filter reads one page. How many readings a filter selects is
// counted beside, on a thread of its own, in a journal large enough for counting to be felt.
class JournalListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { DateColumn, QuerentColumn, SpreadColumn, QuestionColumn, ReversedColumn, ColumnCount };
    // The reading's id, for any column.
    static constexpr int IdRole = Qt::UserRole + 1;
    // How many rows one read from the store brings: some screens' worth.
    static constexpr int kPageSize = 200;
    // How many rows a keystroke in the filter reads first: a window's height and more, so
    // that finding a rare word's first rows does not wait for a whole page of them; the view
    // reads on a page at a time as it scrolls.
    static constexpr int kFilteredFirstRows = 64;

    // From how many readings on the count of a filter is made apart.
    static constexpr int kCountApartFrom = 2000;

    explicit JournalListModel(QObject *parent = nullptr);
    ~JournalListModel() override;

    // The journal listed; null lists nothing. Reads its first page (the same journal: reads
    // it afresh).
    void setStore(JournalStore *store);
    // Reads the list afresh, as far as it had been read.
    void reload();
    // Narrows the list to the readings holding every word of the text; true when the words
    // changed (and the list was read afresh).
    bool setFilterText(const QString &text);
    // Whether the filter text holds any word, so that the list is narrowed.
    bool isFiltering() const { return !m_words.isEmpty(); }
    // Narrows the list to the readings kept more than a month before the given time that have
    // no follow-up yet; an invalid time lists every reading.
    void setAwaitingAt(const QDateTime &now);
    bool isAwaiting() const { return m_awaitingAt.isValid(); }

    // How many readings the whole journal holds, and how many of them the list selects (all
    // of them read or not).
    qint64 totalCount() const { return m_total; }
    qint64 selectedCount() const { return m_selected; }
    // Whether the count of the readings selected is still being made (selectedCount is then
    // not known yet); countsChanged tells when it is.
    bool isCounting() const { return m_counting; }
    // For tests: from how many readings on counts are made apart.
    void setCountApartFrom(int readings) { m_countApartFrom = readings; }

    const JournalSummary *summary(int row) const;
    // The row of a reading among the rows read so far; -1 when it is not among them.
    int rowOf(qint64 id) const;
    void setNote(int row, const QString &note);
    void removeReading(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

Q_SIGNALS:
    // The counts (total, selected) changed without the rows changing.
    void countsChanged();

private:
    JournalQuery query() const;
    // Reads the first rows (at least a page, at least rows) and the selected count, as one
    // reset; the journal's whole size too when recount is set.
    void readFirst(int rows, bool recount);
    // Counts the readings selected, at once or apart; stops a count under way.
    void count();
    void stopCounting();

    JournalStore *m_store = nullptr;
    QList<JournalSummary> m_readings;
    QString m_words;
    QDateTime m_awaitingAt;
    qint64 m_total = 0;
    qint64 m_selected = 0;
    // Whether the store may hold rows beyond those read.
    bool m_more = false;
    bool m_resetting = false;
    int m_countApartFrom = kCountApartFrom;
    bool m_counting = false;
    quint64 m_countNumber = 0;
    std::shared_ptr<std::atomic<bool>> m_stopCount;
    // One thread, for the count under way.
    QThreadPool m_counter;
};

// A text as one line of the list: line breaks and other control characters shown as blanks.
QString OneLine(const QString &text);

} // namespace kesto
