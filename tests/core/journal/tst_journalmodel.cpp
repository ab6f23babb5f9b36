#include "testfolder.h"

#include "core/journal/journalmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace kesto;
using namespace Qt::StringLiterals;
using kesto::test::TestFolder;

namespace {

JournalReading reading(int i)
{
    JournalReading r;
    r.keptAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i * 60);
    r.strName = u"Reader %1"_s.arg(i);
    r.strQ = i % 2 ? u"odd question"_s : u"even question"_s;
    r.spreadName = u"One Card"_s;
    r.cardCount = 1;
    r.drawnCards = QList<qint32>{i % 78};
    r.reversedCards = QList<qint32>{};
    return r;
}

} // namespace

// The journal's list read from the store a page at a time.
class tst_JournalModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsAPageAtATime();
    void filterAndRemovalKeepTheCounts();
    void largeJournalCountsApart();
};

void tst_JournalModel::readsAPageAtATime()
{
    TestFolder user(false);
    JournalStore store(user.path());
    const int readings = 2 * JournalListModel::kPageSize + 7;
    for (int i = 0; i < readings; ++i)
        QVERIFY(store.add(reading(i)));

    // (The model tester would read every page as it checks.)
    JournalListModel model;
    model.setStore(&store);
    QCOMPARE(model.rowCount(), JournalListModel::kPageSize);
    QCOMPARE(model.totalCount(), qint64(readings));
    QCOMPARE(model.index(0, JournalListModel::QuerentColumn).data().toString(), u"Reader %1"_s.arg(readings - 1));
    while (model.canFetchMore({}))
        model.fetchMore({});
    QCOMPARE(model.rowCount(), readings);
    QCOMPARE(model.index(readings - 1, JournalListModel::QuerentColumn).data().toString(), u"Reader 0"_s);

    // Read afresh (a reading kept meanwhile), the list keeps as many rows as had been read.
    QVERIFY(store.add(reading(readings)));
    model.reload();
    QCOMPARE(model.rowCount(), readings);
    QVERIFY(model.canFetchMore({}));
    QCOMPARE(model.rowOf(store.list().first().id), 0);
}

void tst_JournalModel::filterAndRemovalKeepTheCounts()
{
    TestFolder user(false);
    JournalStore store(user.path());
    for (int i = 0; i < 10; ++i)
        QVERIFY(store.add(reading(i)));
    JournalListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStore(&store);

    QVERIFY(model.setFilterText(u" ODD "_s));
    QVERIFY(!model.setFilterText(u"odd"_s));
    QVERIFY(model.isFiltering());
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.selectedCount(), qint64(5));
    QCOMPARE(model.totalCount(), qint64(10));
    QVERIFY(store.remove(model.summary(0)->id));
    model.removeReading(0);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.selectedCount(), qint64(4));
    QCOMPARE(model.totalCount(), qint64(9));
    QVERIFY(model.setFilterText(QString()));
    QCOMPARE(model.rowCount(), 9);

    model.setStore(nullptr);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.canFetchMore({}));
}

// In a large journal the filter's rows come at once and their count follows from a thread of
// its own; a newer filter, or the model going, stops a count under way.
void tst_JournalModel::largeJournalCountsApart()
{
    TestFolder user(false);
    JournalStore store(user.path());
    for (int i = 0; i < 30; ++i)
        QVERIFY(store.add(reading(i)));
    auto model = std::make_unique<JournalListModel>();
    model->setCountApartFrom(0);
    model->setStore(&store);
    QSignalSpy counted(model.get(), &JournalListModel::countsChanged);

    model->setFilterText(u"even"_s);
    QCOMPARE(model->rowCount(), 15);
    QVERIFY(model->isCounting());
    model->setFilterText(u"odd 1"_s);
    QVERIFY(counted.wait());
    QVERIFY(!model->isCounting());
    // Odd readings whose number holds a 1: 1, 11, 13, 15, 17, 19, 21.
    QCOMPARE(model->selectedCount(), qint64(7));
    QCOMPARE(model->rowCount(), 7);
    QCOMPARE(counted.size(), 1);

    model->setFilterText(u"question"_s);
    QVERIFY(model->isCounting());
    model.reset();
}

QTEST_GUILESS_MAIN(tst_JournalModel)
#include "tst_journalmodel.moc"
