/*
 * Counts the kept readings against chance and shows the counts on four tabs: each card, the major
 * arcana's, suits' and reversed cards' shares, the cards in one position of one spread, and
 * readings month by month. reload() reads the journal store into m_readings, narrowed to the
 * readings the journal window lists when m_scope carries a filter, then fills the querent, spread
 * and date choices and calls recompute(). recompute() applies the narrowing to m_readings, keeps
 * the result in m_stats, and has each fill function rebuild its table model and chart from
 * m_stats. The m_filling flag is set while code refills the combo boxes and dates, so their change
 * signals do not start a second, half-built recompute. fillCardChart() reads the card table
 * through its sorting proxy, so the chart follows whatever column the user sorts by.
 */
#include "ui/journal/frmstatistics.h"

#include "core/journal/journal.h"
#include "core/platform/platform.h"
#include "core/reading/deck.h"
#include "core/session/session.h"
#include "ui/widgets/screenwindow.h"
#include "ui/widgets/twipsplacement.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace kesto {

namespace {

// The value a column sorts by: the number itself, where the text shows it rounded.
constexpr int SortRole = Qt::UserRole + 1;

// Column indexes of the card table, in the order of the header labels set in the constructor;
// sorting and the sentence column's width cap use them.
enum CardColumn { CardNameColumn, CardObservedColumn, CardExpectedColumn, CardChanceColumn, CardSentenceColumn };
// Column indexes of the position table, matching its six header labels; the table starts sorted on
// the chance column.
enum PositionColumn {
    PositionCardColumn,
    PositionObservedColumn,
    PositionReadingsColumn,
    PositionExpectedColumn,
    PositionChanceColumn,
    PositionSentenceColumn
};

// A read-only cell whose SortRole holds the value the proxies sort by, with a tooltip for text
// longer than 40 characters, which the fixed column widths may cut off.
QStandardItem *textItem(const QString &text, const QVariant &sortValue = {})
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    // With no sort value given, the cell sorts by its own text; number cells pass the number,
    // since as text "10" would sort before "9".
    item->setData(sortValue.isValid() ? sortValue : QVariant(text), SortRole);
    if (text.size() > 40)
        item->setToolTip(text);
    return item;
}

QStandardItem *countItem(qint64 n)
{
    // The count itself is the sort value, so 10 sorts after 9.
    QStandardItem *item = textItem(QString::number(n), n);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// An expected count as the sentences give it: to one decimal.
QString expectedText(double expected) { return QString::number(expected, 'f', 1); }

QStandardItem *expectedItem(double expected)
{
    // Shown rounded to one decimal but sorted by the full value, so 2.46 and 2.54 both show "2.5"
    // yet keep their order.
    QStandardItem *item = textItem(expectedText(expected), expected);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// A chance to three decimals, and below one in ten thousand as a bound: a reader compares it
// with 0.05, and the digits beyond say nothing more.
QString chanceText(double p)
{
    // For example, 0.00003 shows "< 0.0001", 0.0005 shows "0.0005" and 0.0123 shows "0.012".
    if (p < 0.0001)
        return QStringLiteral("< 0.0001");
    if (p < 0.001)
        return QString::number(p, 'f', 4);
    return QString::number(p, 'f', 3);
}

QStandardItem *chanceItem(double p)
{
    // Sorting by p keeps every "< 0.0001" cell below "0.0005", which text sorting would not.
    QStandardItem *item = textItem(chanceText(p), p);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QString percentText(qint64 part, qint64 whole)
{
    // For example 3 of 12 gives "25.0%"; a whole of nought gives "-" rather than dividing by zero.
    return whole > 0 ? QString::number(100.0 * double(part) / double(whole), 'f', 1) + QLatin1Char('%')
                     : QStringLiteral("-");
}

// A message of the journal's, its lines run together into one sentence after another.
QString oneParagraph(const QString &message)
{
    // Runs of carriage returns and line feeds become one space and empty pieces are dropped, so
    // "a\r\n\r\nb" becomes "a b".
    return message.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

// A count axis from nought to a little above the largest value; one count high when all are
// nought, as an empty range has no scale to draw.
QValueAxis *countAxis(double largest)
{
    // "%g" prints whole counts without trailing decimals; applyNiceNumbers widens the range to
    // tidy tick steps, so the top often lies above the largest value.
    auto *axis = new QValueAxis;
    axis->setLabelFormat(QStringLiteral("%g"));
    if (largest > 0) {
        axis->setRange(0, largest);
        axis->applyNiceNumbers();
    } else {
        axis->setRange(0, 1);
    }
    return axis;
}

QTableView *makeTable(QWidget *parent, const QString &name, const QString &accessibleName)
{
    auto *table = new QTableView(parent);
    table->setObjectName(name);
    table->setAccessibleName(accessibleName);
    // Whole rows, one at a time, never edited: the tables only show the counts.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    // Tab leaves the table: the arrows move within it.
    table->setTabKeyNavigation(false);
    table->verticalHeader()->setVisible(false);
    // Rows one and a half lines high, from the table's own font.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().lineSpacing() * 3 / 2);
    table->horizontalHeader()->setHighlightSections(false);
    // The last column, the plain-words sentence, takes whatever width is left.
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QChartView *makeChartView(QWidget *parent, const QString &name, const QString &accessibleName,
                          const QString &description)
{
    // The chart goes to the view, which becomes its owner; the view is parented to the given
    // widget.
    auto *chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto *view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setAccessibleName(accessibleName);
    view->setAccessibleDescription(description);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// Empties a chart of its series and axes.
void clearChart(QChart *chart)
{
    // removeAllSeries deletes the series, and with them their bar sets; axes are only detached by
    // removeAxis, hence the delete below.
    chart->removeAllSeries();
    // A copy of the axis list, as removing axes changes the chart's own list while it is walked.
    const QList<QAbstractAxis *> axes = chart->axes();
    for (QAbstractAxis *axis : axes) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// Draws what came up against what chance would give as pairs of bars across, one pair per
// label; the labels and bar values run from the bottom of the chart up.
void drawAgainstChance(QChart *chart, const QStringList &labels, QBarSet *observed, QBarSet *expected)
{
    clearChart(chart);
    // The two bar sets are appended to the series, which takes them over; callers build fresh sets
    // for each draw.
    auto *series = new QHorizontalBarSeries;
    series->append(observed);
    series->append(expected);
    chart->addSeries(series);
    auto *categories = new QBarCategoryAxis;
    categories->append(labels);
    chart->addAxis(categories, Qt::AlignLeft);
    series->attachAxis(categories);
    // The largest value across both sets, so neither the observed nor the expected bars run past
    // the count axis.
    double largest = 0;
    for (const QBarSet *set : {observed, expected})
        for (int i = 0; i < set->count(); ++i)
            largest = std::max(largest, set->at(i));
    auto *counts = countAxis(largest);
    chart->addAxis(counts, Qt::AlignBottom);
    series->attachAxis(counts);
}

// A list of plain-words sentences: each an item a screen reader reads whole.
QListWidget *makeFindings(QWidget *parent, const QString &name, const QString &accessibleName)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    list->setAccessibleName(accessibleName);
    list->setWordWrap(true);
    list->setUniformItemSizes(false);
    return list;
}

void fillFindings(QListWidget *list, const QStringList &sentences)
{
    // Replaces every sentence; the first one becomes current so a screen reader entering the list
    // starts at the top.
    list->clear();
    list->addItems(sentences);
    if (list->count() > 0)
        list->setCurrentRow(0);
}

// Lower-case words for the summary's parenthesis; a value outside the three cases gives an empty
// string.
QString cameText(CardsCame came)
{
    switch (came) {
    case CardsCame::Cast:
        return QStringLiteral("cast");
    case CardsCame::ManualPick:
        return QStringLiteral("manual pick");
    case CardsCame::OwnDeck:
        return QStringLiteral("own deck");
    }
    return QString();
}

// Whether the store's trouble means that the readings were not all read.
bool readFailed(JournalProblem problem)
{
    // Only these four problems mean readings were lost; every other problem counts as the readings
    // having been read.
    switch (problem) {
    case JournalProblem::Locked:
    case JournalProblem::TooSlow:
    case JournalProblem::Failed:
    case JournalProblem::DamagedReading:
        return true;
    default:
        return false;
    }
}

// Failed, DamagedReading and any other problem share the general sentence.
QString readFailureText(JournalProblem problem)
{
    switch (problem) {
    case JournalProblem::Locked:
        return QStringLiteral("The reading journal is in use by another program, so not every reading could be read.");
    case JournalProblem::TooSlow:
        return QStringLiteral("The reading journal took too long to answer, so not every reading could be read.");
    default:
        return QStringLiteral("The reading journal could not be read whole.");
    }
}

} // namespace

// Builds the narrowing controls, the four tabs, the Close button and the signal wiring, then calls
// reload() at the end so the window opens already counted.
frmStatistics::frmStatistics(Session &session, Platform &platform, const JournalQuery &scope, QWidget *parent)
    : QWidget(parent),
      m_session(session),
      m_platform(platform),
      m_scope(scope)
{
    dressOwnWindow(this, QStringLiteral("frmStatistics"), QStringLiteral("Journal Statistics"));

    lblScope = new QLabel(this);
    lblScope->setObjectName(QStringLiteral("lblScope"));
    lblScope->setWordWrap(true);
    lblProblem = new QLabel(this);
    lblProblem->setObjectName(QStringLiteral("lblProblem"));
    lblProblem->setWordWrap(true);
    // Hidden until reload() finds something to tell.
    lblProblem->setVisible(false);

    // The narrowing: querent, spread, dates, how the cards came.
    cboQuerent = new QComboBox(this);
    cboQuerent->setObjectName(QStringLiteral("cboQuerent"));
    cboQuerent->setAccessibleName(QStringLiteral("Querent"));
    cboSpread = new QComboBox(this);
    cboSpread->setObjectName(QStringLiteral("cboSpread"));
    cboSpread->setAccessibleName(QStringLiteral("Spread"));
    chkFrom = new QCheckBox(QStringLiteral("&From:"), this);
    chkFrom->setObjectName(QStringLiteral("chkFrom"));
    dtpFrom = new QDateEdit(this);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpFrom->setAccessibleName(QStringLiteral("Kept on or after"));
    chkTo = new QCheckBox(QStringLiteral("T&o:"), this);
    chkTo->setObjectName(QStringLiteral("chkTo"));
    dtpTo = new QDateEdit(this);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    dtpTo->setAccessibleName(QStringLiteral("Kept on or before"));
    // Both dates start disabled; ticking their check box enables them (wired below), so an
    // unticked box sets no bound.
    for (QDateEdit *date : {dtpFrom, dtpTo}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        date->setEnabled(false);
    }
    chkCast = new QCheckBox(QStringLiteral("C&ast"), this);
    chkCast->setObjectName(QStringLiteral("chkCast"));
    chkManual = new QCheckBox(QStringLiteral("&Manual pick"), this);
    chkManual->setObjectName(QStringLiteral("chkManual"));
    chkOwnDeck = new QCheckBox(QStringLiteral("O&wn deck"), this);
    chkOwnDeck->setObjectName(QStringLiteral("chkOwnDeck"));
    // All three ways start ticked, so at first every reading counts.
    for (QCheckBox *came : {chkCast, chkManual, chkOwnDeck})
        came->setChecked(true);

    auto *querentLabel = new QLabel(QStringLiteral("&Querent:"), this);
    // The buddy lets the label's Alt+Q mnemonic move focus into the combo box.
    querentLabel->setBuddy(cboQuerent);
    auto *spreadLabel = new QLabel(QStringLiteral("&Spread:"), this);
    spreadLabel->setBuddy(cboSpread);
    auto *cameLabel = new QLabel(QStringLiteral("Cards that came by:"), this);
    auto *narrowing = new QGridLayout;
    narrowing->addWidget(querentLabel, 0, 0);
    narrowing->addWidget(cboQuerent, 0, 1);
    narrowing->addWidget(chkFrom, 0, 2);
    narrowing->addWidget(dtpFrom, 0, 3);
    narrowing->addWidget(spreadLabel, 1, 0);
    narrowing->addWidget(cboSpread, 1, 1);
    narrowing->addWidget(chkTo, 1, 2);
    narrowing->addWidget(dtpTo, 1, 3);
    auto *cameRow = new QHBoxLayout;
    cameRow->addWidget(cameLabel);
    cameRow->addWidget(chkCast);
    cameRow->addWidget(chkManual);
    cameRow->addWidget(chkOwnDeck);
    cameRow->addStretch(1);
    // The row of ways spans all four columns of the grid's third row.
    narrowing->addLayout(cameRow, 2, 0, 1, 4);
    narrowing->setColumnStretch(1, 1);

    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);

    tabStatistics = new QTabWidget(this);
    tabStatistics->setObjectName(QStringLiteral("tabStatistics"));

    // Cards: the table and the chart in the same order, the findings below.
    m_cards = new QStandardItemModel(this);
    m_cards->setHorizontalHeaderLabels({QStringLiteral("Card"), QStringLiteral("Came up"), QStringLiteral("Expected"),
                                        QStringLiteral("Chance"), QStringLiteral("In plain words")});
    m_cardsSorted = new QSortFilterProxyModel(this);
    // The proxy sorts on SortRole; the name column's sort value is the card value given in
    // fillCards(), not the name text.
    m_cardsSorted->setSourceModel(m_cards);
    m_cardsSorted->setSortRole(SortRole);
    tblCards = makeTable(this, QStringLiteral("tblCards"), QStringLiteral("Each card against chance"));
    tblCards->setModel(m_cardsSorted);
    tblCards->setSortingEnabled(true);
    // The name column therefore starts in the order of the card values, not alphabetically.
    tblCards->sortByColumn(CardNameColumn, Qt::AscendingOrder);
    chtCards
        = makeChartView(this, QStringLiteral("chtCards"), QStringLiteral("Chart of each card against chance"),
                        QStringLiteral("Bars of how often each card came up and how often chance alone would "
                                       "give it, in the order of the table beside it, which holds the same numbers."));
    // The chart grows one bar pair per card (fillCardChart sets its minimum height), so it sits in
    // a scroll area that scrolls it vertically.
    auto *cardChartScroll = new QScrollArea(this);
    cardChartScroll->setObjectName(QStringLiteral("scrCardChart"));
    cardChartScroll->setWidgetResizable(true);
    cardChartScroll->setWidget(chtCards);
    // No focus for the scroll area itself, so Tab passes from the table to the findings without
    // stopping on it.
    cardChartScroll->setFocusPolicy(Qt::NoFocus);
    cardChartScroll->setMinimumWidth(px(this, 4800));
    lstFindings
        = makeFindings(this, QStringLiteral("lstFindings"), QStringLiteral("What the cards say, in plain words"));
    auto *cardsPage = new QWidget(this);
    cardsPage->setObjectName(QStringLiteral("pageCards"));
    auto *cardsSplit = new QSplitter(Qt::Horizontal, cardsPage);
    cardsSplit->addWidget(tblCards);
    cardsSplit->addWidget(cardChartScroll);
    cardsSplit->setStretchFactor(0, 1);
    cardsSplit->setStretchFactor(1, 1);
    // The buddy gives the findings list the Alt+W mnemonic, as the list has no label of its own.
    auto *findingsLabel = new QLabel(QStringLiteral("In plain &words, the least likely by chance first:"), cardsPage);
    findingsLabel->setBuddy(lstFindings);
    auto *cardsLayout = new QVBoxLayout(cardsPage);
    cardsLayout->addWidget(cardsSplit, 3);
    cardsLayout->addWidget(findingsLabel);
    cardsLayout->addWidget(lstFindings, 1);
    tabStatistics->addTab(cardsPage, QStringLiteral("&Cards"));

    // Shares: the major arcana, each suit and the reversed cards.
    m_shares = new QStandardItemModel(this);
    m_shares->setHorizontalHeaderLabels({QStringLiteral("Share"), QStringLiteral("Came up"), QStringLiteral("Of cards"),
                                         QStringLiteral("Expected"), QStringLiteral("Chance"),
                                         QStringLiteral("In plain words")});
    tblShares = makeTable(this, QStringLiteral("tblShares"), QStringLiteral("Shares against chance"));
    // No proxy and no sorting here: the rows stay in the order fillShares() appends them, which
    // the chart mirrors.
    tblShares->setModel(m_shares);
    chtShares = makeChartView(this, QStringLiteral("chtShares"), QStringLiteral("Chart of the shares against chance"),
                              QStringLiteral("Bars of how many major arcana, cards of each suit and reversed cards "
                                             "came up and how many chance alone would give; the table beside it "
                                             "holds the same numbers."));
    lstShareFindings
        = makeFindings(this, QStringLiteral("lstShareFindings"), QStringLiteral("What the shares say, in plain words"));
    auto *sharesPage = new QWidget(this);
    sharesPage->setObjectName(QStringLiteral("pageShares"));
    auto *sharesSplit = new QSplitter(Qt::Horizontal, sharesPage);
    sharesSplit->addWidget(tblShares);
    sharesSplit->addWidget(chtShares);
    chtShares->setMinimumWidth(px(this, 4200));
    auto *sharesLayout = new QVBoxLayout(sharesPage);
    sharesLayout->addWidget(sharesSplit, 3);
    sharesLayout->addWidget(lstShareFindings, 1);
    tabStatistics->addTab(sharesPage, QStringLiteral("S&hares"));

    // By position: the cards that came up in one position of one spread.
    cboPositionSpread = new QComboBox(this);
    cboPositionSpread->setObjectName(QStringLiteral("cboPositionSpread"));
    cboPositionSpread->setAccessibleName(QStringLiteral("Spread of the position"));
    cboPosition = new QComboBox(this);
    cboPosition->setObjectName(QStringLiteral("cboPosition"));
    cboPosition->setAccessibleName(QStringLiteral("Position"));
    m_positions = new QStandardItemModel(this);
    m_positions->setHorizontalHeaderLabels({QStringLiteral("Card"), QStringLiteral("Came up"),
                                            QStringLiteral("Readings"), QStringLiteral("Expected"),
                                            QStringLiteral("Chance"), QStringLiteral("In plain words")});
    m_positionsSorted = new QSortFilterProxyModel(this);
    m_positionsSorted->setSourceModel(m_positions);
    m_positionsSorted->setSortRole(SortRole);
    tblPositions
        = makeTable(this, QStringLiteral("tblPositions"), QStringLiteral("Cards in the position against chance"));
    tblPositions->setModel(m_positionsSorted);
    tblPositions->setSortingEnabled(true);
    // Least likely by chance first.
    tblPositions->sortByColumn(PositionChanceColumn, Qt::AscendingOrder);
    lblPositionNote = new QLabel(this);
    lblPositionNote->setObjectName(QStringLiteral("lblPositionNote"));
    lblPositionNote->setWordWrap(true);
    auto *positionsPage = new QWidget(this);
    positionsPage->setObjectName(QStringLiteral("pagePositions"));
    auto *positionSpreadLabel = new QLabel(QStringLiteral("Spr&ead:"), positionsPage);
    positionSpreadLabel->setBuddy(cboPositionSpread);
    auto *positionLabel = new QLabel(QStringLiteral("&Position:"), positionsPage);
    positionLabel->setBuddy(cboPosition);
    auto *positionRow = new QHBoxLayout;
    positionRow->addWidget(positionSpreadLabel);
    positionRow->addWidget(cboPositionSpread, 2);
    positionRow->addWidget(positionLabel);
    positionRow->addWidget(cboPosition, 1);
    auto *positionsLayout = new QVBoxLayout(positionsPage);
    positionsLayout->addLayout(positionRow);
    positionsLayout->addWidget(tblPositions, 1);
    positionsLayout->addWidget(lblPositionNote);
    tabStatistics->addTab(positionsPage, QStringLiteral("By &position"));

    // Over time: readings per month, and the majors' and suits' shares month by month.
    m_months = new QStandardItemModel(this);
    // The five share columns follow the kinds -1 to 3, the same order fillMonths() uses for its
    // parts and lines.
    m_months->setHorizontalHeaderLabels({QStringLiteral("Month"), QStringLiteral("Readings"), QStringLiteral("Cards"),
                                         SuitName(-1), SuitName(0), SuitName(1), SuitName(2), SuitName(3)});
    tblMonths = makeTable(this, QStringLiteral("tblMonths"), QStringLiteral("Readings and shares per month"));
    tblMonths->setModel(m_months);
    chtMonths = makeChartView(this, QStringLiteral("chtMonths"), QStringLiteral("Chart of readings per month"),
                              QStringLiteral("Bars of how many readings were kept in each month; the table beside "
                                             "it holds the same numbers."));
    chtMonthShares
        = makeChartView(this, QStringLiteral("chtMonthShares"), QStringLiteral("Chart of the shares per month"),
                        QStringLiteral("Lines of the major arcana's and each suit's share of the cards, "
                                       "in per cent, month by month; the table beside it holds the same "
                                       "numbers."));
    auto *timePage = new QWidget(this);
    timePage->setObjectName(QStringLiteral("pageTime"));
    // The two month charts stacked one above the other, beside the table.
    auto *charts = new QSplitter(Qt::Vertical, timePage);
    charts->addWidget(chtMonths);
    charts->addWidget(chtMonthShares);
    auto *timeSplit = new QSplitter(Qt::Horizontal, timePage);
    timeSplit->addWidget(tblMonths);
    timeSplit->addWidget(charts);
    charts->setMinimumWidth(px(this, 4800));
    auto *timeLayout = new QVBoxLayout(timePage);
    timeLayout->addWidget(timeSplit);
    tabStatistics->addTab(timePage, QStringLiteral("O&ver time"));

    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setToolTip(QStringLiteral("Close (Esc)"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblScope);
    layout->addWidget(lblProblem);
    layout->addLayout(narrowing);
    layout->addWidget(lblSummary);
    layout->addWidget(tabStatistics, 1);
    layout->addLayout(buttons);

    // Every change of the narrowing counts afresh: a whole journal counts in well under a
    // keystroke's time.
    for (QComboBox *box : {cboQuerent, cboSpread})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                recompute();
        });
    for (QDateEdit *date : {dtpFrom, dtpTo})
        connect(date, &QDateEdit::dateChanged, this, [this] {
            if (!m_filling)
                recompute();
        });
    // A tick enables its date, and the toggled loop below recomputes with the bound on or off.
    connect(chkFrom, &QCheckBox::toggled, dtpFrom, &QWidget::setEnabled);
    connect(chkTo, &QCheckBox::toggled, dtpTo, &QWidget::setEnabled);
    for (QCheckBox *box : {chkFrom, chkTo, chkCast, chkManual, chkOwnDeck})
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!m_filling)
                recompute();
        });
    // The chart follows the table's order whichever column it is sorted by.
    connect(m_cardsSorted, &QAbstractItemModel::layoutChanged, this, &frmStatistics::fillCardChart);
    // A new spread refills the position choices with m_filling set, so cboPosition's own index
    // change does not fill the table early; the table is then filled once, for the new spread and
    // position.
    connect(cboPositionSpread, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        // Saving the old flag with std::exchange keeps it set when this runs inside another fill
        // that already set it.
        const bool was = std::exchange(m_filling, true);
        fillPositionChoices();
        m_filling = was;
        fillPositions();
    });
    connect(cboPosition, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            fillPositions();
    });
    // Closing only closes the window; nothing in it is saved.
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // Tab runs through the narrowing controls in reading order and then to the tabs.
    setTabOrder(cboQuerent, cboSpread);
    setTabOrder(cboSpread, chkFrom);
    setTabOrder(chkFrom, dtpFrom);
    setTabOrder(dtpFrom, chkTo);
    setTabOrder(chkTo, dtpTo);
    setTabOrder(dtpTo, chkCast);
    setTabOrder(chkCast, chkManual);
    setTabOrder(chkManual, chkOwnDeck);
    setTabOrder(chkOwnDeck, tabStatistics);

    resize(px(this, 13500), px(this, 9600));
    reload();
}

frmStatistics::~frmStatistics() = default;

void frmStatistics::setScope(const JournalQuery &scope)
{
    // A new scope from the journal window's filter means rereading the journal, as the set of
    // readings itself changes.
    m_scope = scope;
    reload();
}

void frmStatistics::reload()
{
    // Emptied first, so a journal that cannot be read leaves nothing counted rather than the last
    // reading's counts.
    m_readings.clear();
    QStringList problems;
    // The store opens on first use, and again here if it could not be opened before (another
    // program held it, say): trouble opening it now is this window's to tell.
    JournalStore *store = m_session.journal.store();
    // The old problem is cleared first so that a failure now is this open's own.
    if (store && !store->isOpen()) {
        store->clearProblem();
        store->open();
    }
    if (!store) {
        problems.append(QStringLiteral("There is no reading journal to count."));
    } else if (!store->isOpen()) {
        // When the store stays closed, a read-failure problem gives its own sentence, otherwise
        // the journal's message, if any, is run into one paragraph; the closing sentence is added
        // either way.
        const JournalProblem trouble = store->problem();
        const QString message = m_session.journal.takeMessage();
        if (readFailed(trouble))
            problems.append(readFailureText(trouble));
        else if (!message.isEmpty())
            problems.append(oneParagraph(message));
        problems.append(QStringLiteral("The reading journal cannot be read now, so there is nothing to count."));
        // Cleared after telling, so the same trouble is not told again elsewhere.
        store->clearProblem();
    } else {
        // Trouble met before this window reads the journal is told as every window tells it,
        // so that what the window says below is about its own reading of the journal.
        if (const QString earlier = m_session.journal.takeMessage(); !earlier.isEmpty())
            m_platform.message(earlier, MessageIcon::Information);
        store->clearProblem();
        // The wait cursor covers reading every cast and, when scoped, the list query;
        // restoreOverrideCursor below balances it.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const QList<JournalReading> casts = store->casts();
        // The journal window's filter: the readings its list selects.
        QSet<qint64> chosen;
        // The scope applies when the filter text is not blank or an awaiting date is set, as the
        // journal window's filter does.
        const bool scoped = !m_scope.filterText.trimmed().isEmpty() || m_scope.awaitingAt.isValid();
        // If reading the casts already failed, the list is not asked, chosen stays empty and no
        // reading passes the scope below.
        if (scoped && !readFailed(store->problem())) {
            JournalQuery query;
            query.filterText = m_scope.filterText;
            query.awaitingAt = m_scope.awaitingAt;
            // Only the filter text and the awaiting date carry over into the query; its list gives
            // the ids the journal window would show.
            const QList<JournalSummary> rows = store->list(query);
            for (const JournalSummary &row : rows)
                chosen.insert(row.id);
        }
        QGuiApplication::restoreOverrideCursor();
        // The problem is checked after both calls, so a failure in either one is told, with the
        // note that the counts are partial.
        if (const JournalProblem trouble = store->problem(); readFailed(trouble)) {
            // Said here, beside the counts it concerns, rather than as the journal's message.
            problems.append(readFailureText(trouble)
                            + QStringLiteral(" These statistics cover only the readings that were read."));
            store->clearProblem();
        }
        m_readings.reserve(casts.size());
        // Readings keep the order of casts(); each skipped unless the scope chose its id.
        for (const JournalReading &cast : casts) {
            if (scoped && !chosen.contains(cast.id))
                continue;
            m_readings.append(StatsReadingFrom(cast));
            // Kept times become local, so the dates fillNarrowing() reads are the user's calendar
            // days.
            m_readings.last().keptAt = cast.keptAt.toLocalTime();
        }
    }
    // Problems join with spaces into one paragraph; the label shows only when there is at least
    // one.
    lblProblem->setText(problems.join(QLatin1Char(' ')));
    lblProblem->setVisible(!problems.isEmpty());
    updateScopeText();
    fillNarrowing();
    recompute();
}

void frmStatistics::updateScopeText()
{
    // The filter text is simplified for showing, so "  full   moon " reads "that hold \"full
    // moon\"".
    const bool filtered = !m_scope.filterText.trimmed().isEmpty();
    const bool awaiting = m_scope.awaitingAt.isValid();
    // "1 reading" for one, otherwise the number and "readings", so none reads "0 readings".
    const QString count = m_readings.size() == 1 ? QStringLiteral("1 reading")
                                                 : QString::number(m_readings.size()) + QStringLiteral(" readings");
    QString text;
    if (!filtered && !awaiting) {
        text = QStringLiteral("Over every kept reading: %1.").arg(count);
    } else {
        QStringList how;
        if (filtered)
            how.append(QStringLiteral("that hold \"%1\"").arg(m_scope.filterText.simplified()));
        if (awaiting)
            how.append(QStringLiteral("waiting for a follow-up"));
        text = QStringLiteral("Over the readings the journal window lists, %1: %2.")
                   .arg(how.join(QStringLiteral(" and ")), count);
    }
    lblScope->setText(text);
}

void frmStatistics::fillNarrowing()
{
    // Refilling the combo boxes and dates changes their indexes and dates; m_filling keeps those
    // signals from recomputing until the caller does so once.
    const bool was = std::exchange(m_filling, true);
    // Querents, one entry per name whatever its case, and spreads, each as first met.
    const QString querent = cboQuerent->currentIndex() > 0 ? cboQuerent->currentText() : QString();
    const QString spread = cboSpread->currentIndex() > 0 ? cboSpread->currentText() : QString();
    QStringList querents;
    QSet<QString> seenQuerents;
    QStringList spreads;
    QDate first;
    QDate last;
    for (const StatsReading &r : std::as_const(m_readings)) {
        // Blank-only names are skipped; names are compared case-folded, so "Anna" and "anna" give
        // one entry, spelt as first met.
        const QString name = r.querent.trimmed().isEmpty() ? QString() : r.querent;
        if (!name.isEmpty() && !seenQuerents.contains(name.toCaseFolded())) {
            seenQuerents.insert(name.toCaseFolded());
            querents.append(name);
        }
        // Spreads compare exactly, with case.
        if (!r.spreadName.isEmpty() && !spreads.contains(r.spreadName))
            spreads.append(r.spreadName);
        const QDate day = r.keptAt.date();
        if (!first.isValid() || day < first)
            first = day;
        if (!last.isValid() || day > last)
            last = day;
    }
    // Locale-aware order, as the user's language sorts names.
    auto byName = [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; };
    std::sort(querents.begin(), querents.end(), byName);
    std::sort(spreads.begin(), spreads.end(), byName);
    cboQuerent->clear();
    cboQuerent->addItem(QStringLiteral("(every querent)"));
    cboQuerent->addItems(querents);
    // MatchFixedString compares without case; a name no longer listed gives -1, raised to 0, the
    // every-querent entry.
    cboQuerent->setCurrentIndex(std::max(0, cboQuerent->findText(querent, Qt::MatchFixedString)));
    // An empty remembered name always goes back to every querent, whatever findText makes of an
    // empty string.
    if (querent.isEmpty())
        cboQuerent->setCurrentIndex(0);
    cboSpread->clear();
    cboSpread->addItem(QStringLiteral("(every spread)"));
    cboSpread->addItems(spreads);
    // A spread no longer listed falls back to every spread.
    cboSpread->setCurrentIndex(spread.isEmpty() ? 0 : std::max(0, cboSpread->findText(spread, Qt::MatchExactly)));
    // The dates start at the first and last day kept until the user chooses others.
    if (first.isValid()) {
        if (!chkFrom->isChecked())
            dtpFrom->setDate(first);
        if (!chkTo->isChecked())
            dtpTo->setDate(last);
    } else if (!chkFrom->isChecked() && !chkTo->isChecked()) {
        dtpFrom->setDate(m_platform.today());
        dtpTo->setDate(m_platform.today());
    }
    m_filling = was;
}

StatsFilter frmStatistics::filter() const
{
    // An unticked date leaves its bound unset in the filter; each ticked way of coming is appended
    // to f.came.
    StatsFilter f;
    if (cboQuerent->currentIndex() > 0)
        f.querent = cboQuerent->currentText();
    if (cboSpread->currentIndex() > 0)
        f.spreadName = cboSpread->currentText();
    if (chkFrom->isChecked())
        f.from = dtpFrom->date();
    if (chkTo->isChecked())
        f.to = dtpTo->date();
    if (chkCast->isChecked())
        f.came.append(CardsCame::Cast);
    if (chkManual->isChecked())
        f.came.append(CardsCame::ManualPick);
    if (chkOwnDeck->isChecked())
        f.came.append(CardsCame::OwnDeck);
    return f;
}

void frmStatistics::recompute()
{
    const StatsFilter f = filter();
    // No way of coming ticked selects no reading (an empty list of ways would select all).
    const QList<StatsReading> chosen = f.came.isEmpty() ? QList<StatsReading>() : FilterReadings(m_readings, f);
    m_stats = ComputeStatistics(chosen);

    QStringList came;
    for (CardsCame c : f.came)
        came.append(cameText(c));
    // For example "3 readings counted, 21 cards (cast, own deck)."; with all three ways ticked no
    // parenthesis is added.
    QString summary = m_stats.readings == 1 ? QStringLiteral("1 reading")
                                            : QString::number(m_stats.readings) + QStringLiteral(" readings");
    summary += QStringLiteral(" counted, ") + QString::number(m_stats.cards) + QStringLiteral(" cards");
    if (f.came.isEmpty())
        summary += QStringLiteral(": tick at least one way the cards came");
    else if (came.size() < 3)
        summary += QStringLiteral(" (") + came.join(QStringLiteral(", ")) + QLatin1Char(')');
    summary += QLatin1Char('.');
    lblSummary->setText(summary);

    fillCards();
    fillShares();
    // The position spreads are rebuilt from m_stats in first-met order, the previous spread kept
    // if still present, else the first; m_filling stops the position combos from filling the table
    // before fillPositions() runs once below.
    const bool was = std::exchange(m_filling, true);
    const QString spread = cboPositionSpread->currentText();
    QStringList spreads;
    for (const PositionCount &row : std::as_const(m_stats.perPosition))
        if (!spreads.contains(row.spreadName))
            spreads.append(row.spreadName);
    cboPositionSpread->clear();
    cboPositionSpread->addItems(spreads);
    // On an empty list the combo has no current text, which fillPositions() shows as no cards by
    // position.
    cboPositionSpread->setCurrentIndex(std::max(0, cboPositionSpread->findText(spread, Qt::MatchExactly)));
    fillPositionChoices();
    m_filling = was;
    fillPositions();
    fillMonths();
}

void frmStatistics::fillCards()
{
    // Removes every row; the header labels stay.
    m_cards->removeRows(0, m_cards->rowCount());
    for (const CardCount &c : std::as_const(m_stats.perCard)) {
        // Rows are appended in perCard order, so a source row number is an index into
        // m_stats.perCard, which fillCardChart() relies on.
        QStandardItem *name = textItem(CardName(c.card), c.card);
        // The sentence cell sorts by its chance, so sorting the plain-words column orders rows as
        // the chance column does.
        m_cards->appendRow({name, countItem(c.observed), expectedItem(c.expected), chanceItem(c.pValue),
                            textItem(c.sentence, c.pValue)});
    }
    tblCards->resizeColumnsToContents();
    // Cap on the sentence column after fitting the others to their contents, so long sentences do
    // not widen the table beyond that width.
    tblCards->setColumnWidth(CardSentenceColumn, std::min(tblCards->columnWidth(CardSentenceColumn), px(this, 3600)));
    fillFindings(lstFindings, m_stats.cardSentences());
    // Called here as well as on layoutChanged, so the chart shows the fresh counts even when the
    // sort order does not change.
    fillCardChart();
}

void frmStatistics::fillCardChart()
{
    auto *observed = new QBarSet(QStringLiteral("Came up"));
    auto *expected = new QBarSet(QStringLiteral("Expected by chance"));
    QStringList names;
    const int rows = m_cardsSorted->rowCount();
    // The axis lists its categories from the bottom up: the table's last row first, so that
    // the chart reads from the top down as the table does.
    for (int row = rows - 1; row >= 0; --row) {
        // The proxy row is mapped to the source row, which indexes perCard as fillCards() appended
        // it.
        const int source = m_cardsSorted->mapToSource(m_cardsSorted->index(row, 0)).row();
        const CardCount &c = m_stats.perCard.at(source);
        names.append(CardName(c.card));
        observed->append(double(c.observed));
        expected->append(c.expected);
    }
    drawAgainstChance(chtCards->chart(), names, observed, expected);
    // Every card's name readable: a line of text per bar pair.
    chtCards->setMinimumHeight(std::max(1, rows) * fontMetrics().height() * 2 + 120);
}

void frmStatistics::fillShares()
{
    m_shares->removeRows(0, m_shares->rowCount());
    // A copy, so the reversed cards can be added as the last row without changing m_stats.
    QList<ShareCount> shares = m_stats.shares;
    shares.append(m_stats.reversed);
    auto *observed = new QBarSet(QStringLiteral("Came up"));
    auto *expected = new QBarSet(QStringLiteral("Expected by chance"));
    QStringList labels;
    QStringList sentences;
    for (const ShareCount &s : std::as_const(shares)) {
        m_shares->appendRow({textItem(s.label), countItem(s.observed), countItem(s.total), expectedItem(s.expected),
                             chanceItem(s.pValue), textItem(s.sentence)});
        // Bars from the bottom up, as on the card chart: the table's first row at the top.
        labels.prepend(s.label);
        observed->insert(0, double(s.observed));
        expected->insert(0, s.expected);
        sentences.append(s.sentence);
    }
    tblShares->resizeColumnsToContents();
    // Column 5 holds the plain-words sentence in the shares table.
    tblShares->setColumnWidth(5, std::min(tblShares->columnWidth(5), px(this, 6000)));
    fillFindings(lstShareFindings, sentences);

    drawAgainstChance(chtShares->chart(), labels, observed, expected);
}

void frmStatistics::fillPositionChoices()
{
    // The chosen position is remembered by its data; the choices run from 1 to the highest
    // position seen for the spread, including positions with no rows.
    const QString spread = cboPositionSpread->currentText();
    const int chosen = cboPosition->currentData().toInt();
    int positions = 0;
    for (const PositionCount &row : std::as_const(m_stats.perPosition))
        if (row.spreadName == spread)
            positions = std::max(positions, row.position);
    cboPosition->clear();
    for (int p = 1; p <= positions; ++p)
        cboPosition->addItem(QString::number(p), p);
    // A position no longer offered, or none chosen (data 0), falls back to the first entry.
    cboPosition->setCurrentIndex(std::max(0, cboPosition->findData(chosen)));
}

void frmStatistics::fillPositions()
{
    m_positions->removeRows(0, m_positions->rowCount());
    const QString spread = cboPositionSpread->currentText();
    // An empty position combo gives 0, which matches no row.
    const int position = cboPosition->currentData().toInt();
    qint64 readings = 0;
    for (const PositionCount &row : std::as_const(m_stats.perPosition)) {
        if (row.spreadName != spread || row.position != position)
            continue;
        // The readings count in the note comes from the last matching row.
        readings = row.readings;
        m_positions->appendRow({textItem(CardName(row.card), row.card), countItem(row.observed),
                                countItem(row.readings), expectedItem(row.expected), chanceItem(row.pValue),
                                textItem(row.sentence, row.pValue)});
    }
    tblPositions->resizeColumnsToContents();
    tblPositions->setColumnWidth(PositionSentenceColumn,
                                 std::min(tblPositions->columnWidth(PositionSentenceColumn), px(this, 7000)));
    // An empty spread means m_stats has no positions at all.
    if (spread.isEmpty())
        lblPositionNote->setText(QStringLiteral("No cards to show by position."));
    else
        lblPositionNote->setText(
            QStringLiteral("The cards that came up in position %1 of %2 in %3; a card is unusual only if it stays "
                           "unlikely after allowing for every card in every position of the spread.")
                .arg(position)
                .arg(spread,
                     readings == 1 ? QStringLiteral("1 reading")
                                   : QString::number(readings) + QStringLiteral(" readings")));
}

void frmStatistics::fillMonths()
{
    m_months->removeRows(0, m_months->rowCount());
    // Every month from the first to the last, the empty ones as nothing kept; a span beyond a
    // hundred years (dates far apart by a fault) lists the months with readings only.
    QList<QDate> months;
    if (!m_stats.perMonth.isEmpty()) {
        const QDate first = m_stats.perMonth.firstKey();
        const QDate last = m_stats.perMonth.lastKey();
        // The span in months, e.g. from 2020-11 to 2021-02 is 1*12 + 2 - 11 = 3, so the loop lists
        // four months.
        const int span = (last.year() - first.year()) * 12 + last.month() - first.month();
        if (span <= 1200) {
            // Months without an entry come back from value() below as a default MonthCount and
            // show as nothing kept.
            for (QDate m = first; m <= last; m = m.addMonths(1))
                months.append(m);
        } else {
            months = m_stats.perMonth.keys();
        }
    }
    auto *readings = new QBarSet(QStringLiteral("Readings"));
    QList<QLineSeries *> shares;
    // Five lines for kinds -1 to 3; index k of shares matches parts[k] below, index 0 being the
    // majors.
    for (int kind = -1; kind < 4; ++kind) {
        auto *line = new QLineSeries;
        line->setName(SuitName(kind));
        shares.append(line);
    }
    QStringList labels;
    for (int i = 0; i < months.size(); ++i) {
        const QDate month = months.at(i);
        const MonthCount count = m_stats.perMonth.value(month);
        const QString label = month.toString(QStringLiteral("yyyy-MM"));
        labels.append(label);
        QList<QStandardItem *> row{textItem(label, month), countItem(count.readings), countItem(count.cards)};
        // The majors first, then the four suits, in the order of the share columns set in the
        // constructor.
        const qint64 parts[5] = {count.majors, count.suits[0], count.suits[1], count.suits[2], count.suits[3]};
        for (int k = 0; k < 5; ++k) {
            QStandardItem *item = textItem(percentText(parts[k], count.cards), parts[k]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row.append(item);
            // A month with no cards shows "-" and adds no point, so its share lines skip it rather
            // than dropping to nought; the x value is the month's index in the labels.
            if (count.cards > 0)
                shares[k]->append(i, 100.0 * double(parts[k]) / double(count.cards));
        }
        m_months->appendRow(row);
        readings->append(double(count.readings));
    }
    tblMonths->resizeColumnsToContents();

    QChart *perMonth = chtMonths->chart();
    clearChart(perMonth);
    auto *bars = new QBarSeries;
    bars->append(readings);
    perMonth->addSeries(bars);
    auto *monthAxis = new QBarCategoryAxis;
    monthAxis->append(labels);
    // Labels turned upright, so many months fit along the axis.
    monthAxis->setLabelsAngle(-90);
    perMonth->addAxis(monthAxis, Qt::AlignBottom);
    bars->attachAxis(monthAxis);
    double largest = 0;
    for (int i = 0; i < readings->count(); ++i)
        largest = std::max(largest, readings->at(i));
    auto *counts = countAxis(largest);
    perMonth->addAxis(counts, Qt::AlignLeft);
    bars->attachAxis(counts);
    // One series only, so the legend is hidden.
    perMonth->legend()->setVisible(false);

    QChart *shareChart = chtMonthShares->chart();
    clearChart(shareChart);
    // The share lines place their points at x = month index against the same month labels as the
    // bar chart.
    auto *monthIndex = new QBarCategoryAxis;
    monthIndex->append(labels);
    monthIndex->setLabelsAngle(-90);
    shareChart->addAxis(monthIndex, Qt::AlignBottom);
    auto *percent = new QValueAxis;
    // Shares are always per cent, so the axis is fixed from 0 to 100; "%g%%" prints the number
    // followed by a literal percent sign.
    percent->setRange(0, 100);
    percent->setLabelFormat(QStringLiteral("%g%%"));
    shareChart->addAxis(percent, Qt::AlignLeft);
    for (QLineSeries *line : std::as_const(shares)) {
        shareChart->addSeries(line);
        line->attachAxis(monthIndex);
        line->attachAxis(percent);
    }
}

} // namespace kesto
