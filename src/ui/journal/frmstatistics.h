#pragma once
#include "core/journal/journalstore.h"
#include "core/journal/statistics.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QChartView;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace kesto {

class Platform;
struct Session;

// How the kept readings stand against chance: for each card, each share (the major arcana,
// each suit, reversed cards), each position of a spread and each month, how often something
// came up beside how often chance alone would give it, and whether that is unusual even
// allowing for having looked at all of them. The window covers every kept reading, or the
// readings the journal window's filter selects, and is narrowed further by querent, dates,
// spread and how the cards came; every change counts afresh. Every chart has a table beside
// it with the same numbers, and the findings are said in plain words.
class frmStatistics : public QWidget
{
    Q_OBJECT
public:
    // The readings covered: those the query's filter text and waiting time select (its other
    // members are not used); an empty query covers every kept reading.
    frmStatistics(Session &session, Platform &platform, const JournalQuery &scope = {}, QWidget *parent = nullptr);
    ~frmStatistics() override;

    // Covers other readings: reads the journal afresh and counts again.
    void setScope(const JournalQuery &scope);
    // Reads the journal afresh and counts again, the narrowing kept where it still applies.
    void reload();

    // The statistics shown now.
    const Statistics &statistics() const { return m_stats; }

private:
    // Counts the readings the narrowing selects and shows the counts.
    void recompute();
    StatsFilter filter() const;
    void fillNarrowing();
    void fillCards();
    void fillCardChart();
    void fillShares();
    void fillPositionChoices();
    void fillPositions();
    void fillMonths();
    void updateScopeText();

    QLabel *lblScope = nullptr;
    QLabel *lblProblem = nullptr;
    QComboBox *cboQuerent = nullptr;
    QComboBox *cboSpread = nullptr;
    QCheckBox *chkFrom = nullptr;
    QDateEdit *dtpFrom = nullptr;
    QCheckBox *chkTo = nullptr;
    QDateEdit *dtpTo = nullptr;
    QCheckBox *chkCast = nullptr;
    QCheckBox *chkManual = nullptr;
    QCheckBox *chkOwnDeck = nullptr;
    QLabel *lblSummary = nullptr;
    QTabWidget *tabStatistics = nullptr;
    QTableView *tblCards = nullptr;
    QChartView *chtCards = nullptr;
    QListWidget *lstFindings = nullptr;
    QTableView *tblShares = nullptr;
    QChartView *chtShares = nullptr;
    QListWidget *lstShareFindings = nullptr;
    QComboBox *cboPositionSpread = nullptr;
    QComboBox *cboPosition = nullptr;
    QTableView *tblPositions = nullptr;
    QLabel *lblPositionNote = nullptr;
    QTableView *tblMonths = nullptr;
    QChartView *chtMonths = nullptr;
    QChartView *chtMonthShares = nullptr;
    QPushButton *cmdClose = nullptr;

    QStandardItemModel *m_cards = nullptr;
    QSortFilterProxyModel *m_cardsSorted = nullptr;
    QStandardItemModel *m_shares = nullptr;
    QStandardItemModel *m_positions = nullptr;
    QSortFilterProxyModel *m_positionsSorted = nullptr;
    QStandardItemModel *m_months = nullptr;

    Session &m_session;
    Platform &m_platform;
    JournalQuery m_scope;
    QList<StatsReading> m_readings;
    Statistics m_stats;
    bool m_filling = false;
};

} // namespace kesto
