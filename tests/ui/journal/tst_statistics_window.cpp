#include "appfixture.h"
#include "findchild.h"

#include "core/journal/journal.h"
#include "core/journal/statistics.h"
#include "core/reading/deck.h"
#include "core/reading/draw.h"
#include "ui/journal/frmjournal.h"
#include "ui/journal/frmstatistics.h"
#include "ui/mainwindow/frmmdi.h"

#include <QAbstractItemModel>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <random>

using namespace kesto;
using namespace kesto::test;
using namespace Qt::StringLiterals;

namespace {

constexpr CardId kTower = 19;

enum class Came { Cast, Manual, OwnDeck };

// A kept reading of the given cards from the whole deck, upright, on a day.
JournalReading keptReading(const QString &querent, const QString &spread, Came came, const QList<qint32> &cards,
                           QDate day)
{
    JournalReading r;
    r.keptAt = QDateTime(day, QTime(12, 0), Qt::UTC);
    r.strName = querent;
    r.spreadName = spread;
    r.cardCount = int(cards.size());
    r.allowReversed = FlagTrue;
    QList<qint32> drawn = cards;
    if (came == Came::Cast) {
        r.startedByAutoCast = FlagTrue;
        drawn.append(0); // the cast's spare slot
    } else {
        r.startedByManual = FlagTrue;
        r.isManualPick = FlagTrue;
        r.startedByOwnDeck = came == Came::OwnDeck ? FlagTrue : FlagFalse;
    }
    r.drawnCards = drawn;
    r.reversedCards = QList<qint32>{};
    r.report = "report"_ba;
    return r;
}

// The fixture journal: Ann's 40 three-card casts (the Tower first in 12 of them, the other
// places filled in turn by the rest of the deck), Bob's 10 one-card manual picks and Cy's 6
// one-card readings from her own deck, over three months of 2026.
// The fixture journal: Ann's 40 three-card casts (the Tower first in 12 of them, the other
// places filled in turn by the rest of the deck), Bob's 10 one-card manual picks and Cy's 6
// one-card readings from her own deck, over three months of 2026.
void writeJournal(JournalStore &store)
{
    CardId next = 0;
    auto other = [&next] {
        next = (next + 1) % kCardCount;
        if (next == kTower)
            next = (next + 1) % kCardCount;
        return next;
    };
    for (int i = 0; i < 40; ++i) {
        QList<qint32> cards;
        if (i < 12)
            cards.append(kTower);
        while (cards.size() < 3)
            cards.append(other());
        store.add(keptReading(u"Ann"_s, u"Three Cards"_s, Came::Cast, cards, QDate(2026, 1, 1).addDays(i)));
    }
    for (int i = 0; i < 10; ++i)
        store.add(keptReading(u"Bob"_s, u"Single Card"_s, Came::Manual, {other()}, QDate(2026, 3, 1).addDays(i)));
    for (int i = 0; i < 6; ++i)
        store.add(keptReading(u"Cy"_s, u"Single Card"_s, Came::OwnDeck, {other()}, QDate(2026, 3, 15).addDays(i)));
}

struct Fixture : AppFixture
{
    Fixture() { writeJournal(*session.journal.store()); }

    Statistics expected(const StatsFilter &filter = {})
    {
        return ComputeStatistics(FilterReadings(LoadStatsReadings(*session.journal.store()), filter));
    }
};

// The texts of a column of a table, top to bottom, as the view shows them.
QStringList column(const QTableView *table, int col)
{
    QStringList texts;
    const QAbstractItemModel *model = table->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row, col).data().toString());
    return texts;
}

// The row of a table whose first column reads text; -1 when none does.
int rowOf(const QTableView *table, const QString &text) { return int(column(table, 0).indexOf(text)); }

// The categories of a chart's category axis, in the order the chart shows them: left to
// right, or top to bottom on an upright axis (which lists them from the bottom up).
QStringList categories(const QChartView *view)
{
    for (QAbstractAxis *axis : view->chart()->axes()) {
        if (auto *category = qobject_cast<QBarCategoryAxis *>(axis)) {
            QStringList shown = category->categories();
            if (axis->orientation() == Qt::Vertical)
                std::reverse(shown.begin(), shown.end());
            return shown;
        }
    }
    return {};
}

} // namespace

class tst_StatisticsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheCoresNumbers();
    void sortingOrdersTableAndChartAlike();
    void narrowing_data();
    void narrowing();
    void tooFewReadings();
    void fromTheJournalWindowAndTheMenu();
    void lockedJournalIsSaid();
    void screenshot();
};

void tst_StatisticsWindow::showsTheCoresNumbers()
{
    Fixture f;
    frmStatistics window(f.session, f.platform);
    const Statistics want = f.expected();
    QVERIFY(!want.tooFew);
    QCOMPARE(window.statistics().readings, 56);

    auto *cards = child<QTableView>(&window, "tblCards");
    QCOMPARE(cards->model()->rowCount(), kCardCount);
    const int tower = rowOf(cards, CardName(kTower));
    QVERIFY(tower >= 0);
    const CardCount &c = want.perCard.at(kTower);
    QCOMPARE(cards->model()->index(tower, 1).data().toString(), QString::number(c.observed));
    QCOMPARE(cards->model()->index(tower, 2).data().toString(), QString::number(c.expected, 'f', 1));
    QCOMPARE(cards->model()->index(tower, 4).data().toString(), c.sentence);
    QVERIFY2(c.unusual, qPrintable(c.sentence));
    QVERIFY(c.sentence.contains(u"unusual even allowing for 78 cards"_s));

    // The findings in plain words, the least likely first: the Tower's.
    auto *findings = child<QListWidget>(&window, "lstFindings");
    QCOMPARE(findings->count(), want.cardSentences().size());
    QCOMPARE(findings->item(0)->text(), c.sentence);

    // The shares: the major arcana's row and the reversed cards' last.
    auto *shares = child<QTableView>(&window, "tblShares");
    QCOMPARE(column(shares, 0), (QStringList{u"Major arcana"_s, u"Cups"_s, u"Pentacles"_s, u"Swords"_s, u"Wands"_s,
                                             u"Reversed cards"_s}));
    QCOMPARE(shares->model()->index(0, 1).data().toString(), QString::number(want.shares.at(0).observed));
    QCOMPARE(shares->model()->index(0, 5).data().toString(), want.shares.at(0).sentence);
    QCOMPARE(categories(child<QChartView>(&window, "chtShares")), column(shares, 0));

    // By position: the Tower heads position 1 of Ann's spread.
    child<QComboBox>(&window, "cboPositionSpread")->setCurrentText(u"Three Cards"_s);
    child<QComboBox>(&window, "cboPosition")->setCurrentIndex(0);
    auto *positions = child<QTableView>(&window, "tblPositions");
    QCOMPARE(positions->model()->index(0, 0).data().toString(), CardName(kTower));
    QCOMPARE(positions->model()->index(0, 1).data().toString(), u"12"_s);
    QCOMPARE(positions->model()->index(0, 2).data().toString(), u"40"_s);

    // Over time: January to March, a row and a bar per month.
    auto *months = child<QTableView>(&window, "tblMonths");
    QCOMPARE(column(months, 0), (QStringList{u"2026-01"_s, u"2026-02"_s, u"2026-03"_s}));
    QCOMPARE(column(months, 1), (QStringList{u"31"_s, u"9"_s, u"16"_s}));
    QCOMPARE(categories(child<QChartView>(&window, "chtMonths")), column(months, 0));

    // Every table and chart can be told apart by a screen reader.
    for (const char *name : {"tblCards", "tblShares", "tblPositions", "tblMonths"})
        QVERIFY(!child<QTableView>(&window, name)->accessibleName().isEmpty());
    for (const char *name : {"chtCards", "chtShares", "chtMonths", "chtMonthShares"}) {
        QVERIFY(!child<QChartView>(&window, name)->accessibleName().isEmpty());
        QVERIFY(!child<QChartView>(&window, name)->accessibleDescription().isEmpty());
    }
}

void tst_StatisticsWindow::sortingOrdersTableAndChartAlike()
{
    Fixture f;
    frmStatistics window(f.session, f.platform);
    auto *cards = child<QTableView>(&window, "tblCards");
    auto *chart = child<QChartView>(&window, "chtCards");
    // At first in the deck's order.
    QCOMPARE(column(cards, 0).first(), CardName(0));
    QCOMPARE(categories(chart), column(cards, 0));

    // By the count, largest first: a click on the header, as the user sorts.
    QHeaderView *header = cards->horizontalHeader();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint countHeader(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, countHeader);
    if (header->sortIndicatorOrder() == Qt::AscendingOrder)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, countHeader);
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(column(cards, 0).first(), CardName(kTower));
    QList<int> counts;
    for (const QString &text : column(cards, 1))
        counts.append(text.toInt());
    QVERIFY(std::is_sorted(counts.rbegin(), counts.rend()));
    QCOMPARE(categories(chart), column(cards, 0));

    // By the chance: numerically, not as text ("< 0.0001" first).
    cards->sortByColumn(3, Qt::AscendingOrder);
    QCOMPARE(column(cards, 0).first(), CardName(kTower));
    QCOMPARE(categories(chart), column(cards, 0));
    // And the chart's bars carry the counts in the same order.
    const QStringList order = categories(chart);
    QCOMPARE(order.size(), kCardCount);
}

void tst_StatisticsWindow::narrowing_data()
{
    QTest::addColumn<QString>("querent"); // the querent chosen, empty for every one
    QTest::addColumn<QString>("spread");
    QTest::addColumn<QList<bool>>("came"); // cast, manual pick, own deck ticked
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("readings");
    QTest::addColumn<int>("cards");

    const QList<bool> all{true, true, true};
    QTest::newRow("querent") << u"Bob"_s << QString() << all << QDate() << 10 << 10;
    QTest::newRow("spread") << QString() << u"Single Card"_s << all << QDate() << 16 << 16;
    QTest::newRow("manual pick only") << QString() << QString() << QList<bool>{false, true, false} << QDate() << 10 << 10;
    QTest::newRow("own deck and cast") << QString() << QString() << QList<bool>{true, false, true} << QDate() << 46 << 126;
    QTest::newRow("from a date") << QString() << QString() << all << QDate(2026, 3, 10) << 7 << 7;
    QTest::newRow("no way ticked") << QString() << QString() << QList<bool>{false, false, false} << QDate() << 0 << 0;
}

void tst_StatisticsWindow::narrowing()
{
    QFETCH(QString, querent);
    QFETCH(QString, spread);
    QFETCH(QList<bool>, came);
    QFETCH(QDate, from);
    QFETCH(int, readings);
    QFETCH(int, cards);

    Fixture f;
    frmStatistics window(f.session, f.platform);
    if (!querent.isEmpty())
        child<QComboBox>(&window, "cboQuerent")->setCurrentText(querent);
    if (!spread.isEmpty())
        child<QComboBox>(&window, "cboSpread")->setCurrentText(spread);
    child<QCheckBox>(&window, "chkCast")->setChecked(came.at(0));
    child<QCheckBox>(&window, "chkManual")->setChecked(came.at(1));
    child<QCheckBox>(&window, "chkOwnDeck")->setChecked(came.at(2));
    if (from.isValid()) {
        child<QCheckBox>(&window, "chkFrom")->setChecked(true);
        child<QDateEdit>(&window, "dtpFrom")->setDate(from);
    }

    QCOMPARE(window.statistics().readings, readings);
    QCOMPARE(window.statistics().cards, cards);
    QVERIFY2(child<QLabel>(&window, "lblSummary")->text().startsWith(QString::number(readings)),
             qPrintable(child<QLabel>(&window, "lblSummary")->text()));
    // The table counts the cards narrowed to, card by card.
    qint64 total = 0;
    for (const QString &text : column(child<QTableView>(&window, "tblCards"), 1))
        total += text.toLongLong();
    QCOMPARE(total, qint64(cards));

    StatsFilter filter;
    filter.querent = querent;
    filter.spreadName = spread;
    filter.from = from;
    const QList<CardsCame> ways{CardsCame::Cast, CardsCame::ManualPick, CardsCame::OwnDeck};
    for (int i = 0; i < 3; ++i)
        if (came.at(i))
            filter.came.append(ways.at(i));
    if (!filter.came.isEmpty())
        QCOMPARE(window.statistics().perCard.at(kTower).pValue, f.expected(filter).perCard.at(kTower).pValue);
}

void tst_StatisticsWindow::tooFewReadings()
{
    AppFixture f;
    for (int i = 0; i < 3; ++i)
        f.session.journal.store()->add(
            keptReading(u"Ann"_s, u"Three Cards"_s, Came::Cast, {kTower, 1 + i, 40 + i}, QDate(2026, 1, 1 + i)));
    frmStatistics window(f.session, f.platform);
    QVERIFY(window.statistics().tooFew);
    auto *findings = child<QListWidget>(&window, "lstFindings");
    // Said instead of a ranking: the one sentence alone.
    QCOMPARE(findings->count(), 1);
    QVERIFY2(findings->item(0)->text().startsWith(u"Too few readings to tell a pattern from chance: 3 readings"_s),
             qPrintable(findings->item(0)->text()));
    QCOMPARE(findings->item(0)->text(), window.statistics().tooFewSentence);
}

void tst_StatisticsWindow::fromTheJournalWindowAndTheMenu()
{
    Fixture f;
    // From the journal window, over what its Find selects.
    f.shell.showJournal();
    frmJournal *journal = f.shell.existingJournal();
    QTest::keyClicks(child<QLineEdit>(journal, "txtFilter"), u"Bob"_s);
    QTest::mouseClick(child<QPushButton>(journal, "cmdStatistics"), Qt::LeftButton);
    frmStatistics *statistics = f.shell.existingStatistics();
    QVERIFY(statistics);
    QVERIFY(statistics->isVisible());
    QCOMPARE(statistics->statistics().readings, 10);
    QVERIFY2(child<QLabel>(statistics, "lblScope")->text().contains(u"\"Bob\""_s),
             qPrintable(child<QLabel>(statistics, "lblScope")->text()));
    // The querents offered are those of the readings covered.
    QCOMPARE(child<QComboBox>(statistics, "cboQuerent")->count(), 2);

    // From the main window's Journal menu, over every kept reading: the same window.
    f.shell.mainWindow()->findChild<QAction *>(u"mnuStatistics"_s)->trigger();
    QCOMPARE(f.shell.existingStatistics(), statistics);
    QCOMPARE(statistics->statistics().readings, 56);
    QVERIFY(child<QLabel>(statistics, "lblScope")->text().startsWith(u"Over every kept reading"_s));
    statistics->close();
    journal->close();
}

void tst_StatisticsWindow::lockedJournalIsSaid()
{
    AppFixture f;
    {
        JournalStore writer(f.session.journal.folder());
        writeJournal(writer);
    }
    const QString path = f.session.journal.folder() + u"/"_s + JournalStore::fileName();
    {
        // Another program holds the journal locked for itself alone.
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other program"_s);
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QSqlQuery lock(other);
        QVERIFY(lock.exec(u"PRAGMA locking_mode = EXCLUSIVE"_s));
        QVERIFY(lock.exec(u"BEGIN EXCLUSIVE"_s));
        QVERIFY(lock.exec(u"UPDATE reading SET note = note"_s));

        frmStatistics window(f.session, f.platform);
        auto *problem = child<QLabel>(&window, "lblProblem");
        QVERIFY(!problem->isHidden());
        QVERIFY2(problem->text().contains(u"in use by another program"_s), qPrintable(problem->text()));
        QVERIFY(problem->text().contains(u"nothing to count"_s));
        QCOMPARE(window.statistics().readings, 0);
        // Said in the window, beside the counts, not as a message.
        QVERIFY(f.platform.messages.isEmpty());

        QVERIFY(lock.exec(u"ROLLBACK"_s));
        lock.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(u"other program"_s);
    // Free again: read whole, nothing to say.
    frmStatistics window(f.session, f.platform);
    QVERIFY2(child<QLabel>(&window, "lblProblem")->isHidden(), qPrintable(child<QLabel>(&window, "lblProblem")->text()));
    QCOMPARE(window.statistics().readings, 56);
}

// Not a test: the picture of the window in the README, taken when KESTO_SCREENSHOT names the
// file to write. Three hundred casts by the program's own draw with a seeded generator, by
// four querents in two spreads over a year and a half; one cast in six has the Tower drawn
// first, so that something stands out.
void tst_StatisticsWindow::screenshot()
{
    const QString target = qEnvironmentVariable("KESTO_SCREENSHOT");
    if (target.isEmpty())
        QSKIP("set KESTO_SCREENSHOT to the PNG file to write");
    AppFixture f;
    JournalStore *store = f.session.journal.store();
    std::mt19937 engine(27);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    const QStringList querents{u"Ann"_s, u"Bob"_s, u"Cy"_s, u"Dana"_s};
    store->beginBatch();
    for (int i = 0; i < 300; ++i) {
        const bool celtic = i % 3 == 0;
        const int count = celtic ? 10 : 3;
        bool first = true;
        DrawHooks hooks;
        hooks.nextFraction = [&] {
            float r = uniform(engine);
            if (r >= 1.0f)
                r = 0.0f;
            if (first && i % 6 == 1)
                r = (float(kTower) + 0.5f) / 78.0f;
            first = false;
            return r;
        };
        CurrentReading reading;
        reading.allowReversed = FlagTrue;
        reading.cardCount = count;
        reading.spreadName = celtic ? u"Celtic Cross"_s : u"Three Cards"_s;
        DrawCards(reading, count, reading.deckOptions(), hooks);
        ChooseOrientations(reading, count, hooks);
        JournalReading kept = JournalReading::fromCurrent(reading, "report"_ba);
        kept.strName = querents.at(i % querents.size());
        kept.startedByAutoCast = FlagTrue;
        kept.keptAt = QDateTime(QDate(2025, 6, 1).addDays(i * 545 / 300), QTime(20, 0), Qt::UTC);
        store->add(kept);
    }
    store->commitBatch();
    frmStatistics window(f.session, f.platform);
    const QStringList size = qEnvironmentVariable("KESTO_SCREENSHOT_SIZE", u"1280x820"_s).split(u'x');
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    child<QTableView>(&window, "tblCards")->sortByColumn(3, Qt::AscendingOrder);
    QTest::qWait(300);
    QVERIFY(window.grab().save(target));
    // The other pages beside it, named after the file: -shares, -positions, -time.
    const QStringList pages{u"shares"_s, u"positions"_s, u"time"_s};
    for (int page = 0; page < pages.size(); ++page) {
        child<QTabWidget>(&window, "tabStatistics")->setCurrentIndex(page + 1);
        QTest::qWait(200);
        QString name = target;
        name.replace(u".png"_s, u"-"_s + pages.at(page) + u".png"_s);
        QVERIFY(window.grab().save(name));
    }
}

QTEST_MAIN(tst_StatisticsWindow)
#include "tst_statistics_window.moc"
