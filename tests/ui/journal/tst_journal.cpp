/*
 * Drives the reading journal through its real windows and checks what it keeps, shows, reopens and
 * prints. Each test builds a ReadingWalk, which holds the shell, the session with its journal, and
 * a platform object whose recorded messages, queued answers and save path the tests read and set.
 * Helpers in the anonymous namespaces finish a reading by either cast, capture the card table and
 * the report's structure, and plant journals as another program would write or damage them.
 * Readings are finished through the spread screen, then checked through the store and through
 * frmJournal's list, filter, note and follow-up controls. PDF checks run the poppler tools on
 * exported sheets and skip when the tools they look for are missing.
 */
#include "findchild.h"
#include "readingwalk.h"
#include "runtool.h"

#include "core/journal/journal.h"
#include "core/journal/journalmodel.h"
#include "core/journal/reportdocument.h"
#include "core/reading/deck.h"
#include "core/reading/layouts.h"
#include "core/reading/spreaddefinition.h"
#include "core/reading/spreadfile.h"
#include "core/reading/spreads.h"
#include "ui/journal/frmjournal.h"
#include "ui/journal/readingsheet.h"
#include "ui/mainwindow/frmmdi.h"
#include "ui/screens/frmauto.h"
#include "ui/screens/frmmanual.h"
#include "ui/screens/frmtarot.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include <sys/stat.h>

using namespace kesto;
using namespace kesto::test;
using namespace Qt::StringLiterals;

namespace {

// How a reading is cast in the data-driven tests: by the AutoCast button, or by clicking each
// face-down card on the manual pick screen.
enum class Cast { Automatic, Manual };

// Walks a whole reading of a spread to its end: AutoCast, or every face-down pick.
void finishReading(ReadingWalk &w, int spread, Cast cast, bool reversed, const QString &name = u"Ann"_s)
{
    // Goes through the walk to the spread screen under the given querent name, then picks the
    // spread, the whole deck and whether reversed cards are allowed.
    frmTarot *tarot = w.toSpreadScreen(name);
    ReadingWalk::choose(tarot, spread, Deck::Whole, reversed);
    if (cast == Cast::Automatic) {
        QTest::mouseClick(child<QPushButton>(tarot, "cmdAuto"), Qt::LeftButton);
    } else {
        QTest::mouseClick(child<QPushButton>(tarot, "cmdManual"), Qt::LeftButton);
        // The manual pick screen only exists after cmdManual is clicked, so it is fetched from the
        // shell afterwards.
        frmManual *manual = w.shell.existingManualPickScreen();
        // One click per card of the spread: for a spread of three cards, k runs 0, 1, 2.
        const int count = SpreadByIndex(spread)->cardCount;
        for (int k = 0; k < count; ++k) {
            // Just before the last pick the journal must still be empty, which shows a reading is
            // only kept once every card is turned.
            if (k == count - 1)
                QVERIFY(w.session.journal.store()->list().isEmpty()); // nothing kept before the end
            QTest::mouseClick(child<FaceDownBox>(manual, "p", k), Qt::LeftButton);
        }
    }
    // Lets queued events run, so the main window, the report and the journal write that follow the
    // last pick are done before the caller checks them.
    QCoreApplication::processEvents();
}

// Looked up by object name on each call, so it follows whichever main window the shell holds at
// that moment.
QTextEdit *display(ReadingWalk &w) { return w.shell.existingMainWindow()->findChild<QTextEdit *>(u"rtbDisp1"_s); }

// The journal window's list of readings, and how many rows it shows.
QTreeView *readingList(const QWidget *journal) { return child<QTreeView>(journal, "lstReadings"); }
// Counts the rows of the model the view shows, so the result follows Find and the awaiting check
// rather than the whole store.
int shownRows(const QWidget *journal) { return readingList(journal)->model()->rowCount(); }

// The report as a reader sees it: per paragraph its alignment and rule, per run of text its
// emphasis and the text.
QStringList reportStructure(const QTextDocument *document)
{
    // One string per paragraph: a centred paragraph with a trailing rule that holds bold "Kesto"
    // and then plain " reading" gives "centre rule|[b]Kesto[] reading".
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Masking keeps only the horizontal flags, so a paragraph that is both centred and
        // top-aligned still reads as centre.
        const Qt::Alignment align = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        // Anything not centred, whether right-aligned or justified, is recorded as left.
        QString line = align & Qt::AlignHCenter ? u"centre"_s : u"left"_s;
        // The trailing-rule property is only set on paragraphs that draw a line under themselves,
        // so its presence alone decides " rule".
        line += block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth) ? u" rule|"_s : u"|"_s;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Bold means a weight at or above QFont::Bold, so heavier weights count too; a run
            // that is bold and underlined is tagged "[bu]".
            line += u"[%1%2]"_s.arg(format.fontWeight() >= QFont::Bold ? u"b"_s : u""_s,
                                    format.fontUnderline() ? u"u"_s : u""_s)
                + fragment.text();
        }
        lines.append(line);
    }
    // Comparing these lists before and after a reopen checks alignment, rules and emphasis, which
    // the plain text alone would miss.
    return lines;
}

// A snapshot of the card table with one entry per box index in each list, so two snapshots can be
// compared list by list.
struct TableView
{
    // Each box's picture as rendered.
    QList<QImage> pictures;
    // Each box's position inside the table.
    QList<QPoint> places;
    // Whether each box would show once the table is shown.
    QList<bool> boxesShown;
    // Whether each box's number label would show.
    QList<bool> numbersShown;
};

TableView tableView(frmAuto *table)
{
    TableView view;
    // Walks all kBoxCount boxes, not only the spread's cards, so boxes that must stay hidden are
    // checked as well.
    for (int i = 0; i < frmAuto::kBoxCount; ++i) {
        view.pictures.append(boxImage(child<QLabel>(table, "p", i)));
        view.places.append(child<QLabel>(table, "p", i)->pos());
        // isVisibleTo(table) asks whether the widget would show once the table does, so the
        // snapshot does not depend on the window being on screen.
        view.boxesShown.append(child<QLabel>(table, "p", i)->isVisibleTo(table));
        view.numbersShown.append(child<QLabel>(table, "lbl", i)->isVisibleTo(table));
    }
    return view;
}

// Compares every field of the cast that the journal copies from the live reading; callers check
// the report and the time kept separately.
void compareCast(const JournalReading &kept, const CurrentReading &r)
{
    QCOMPARE(kept.strName, r.strName);
    QCOMPARE(kept.strCountry, r.strCountry);
    QCOMPARE(kept.strQ, r.strQ);
    QCOMPARE(kept.strDOB, r.strDOB);
    QCOMPARE(kept.strDate, r.strDate);
    QCOMPARE(kept.strMonth, r.strMonth);
    QCOMPARE(kept.strYear, r.strYear);
    QCOMPARE(kept.spreadName, r.spreadName);
    QCOMPARE(kept.cardCount, r.cardCount);
    QCOMPARE(kept.minorOnly, r.minorOnly);
    QCOMPARE(kept.majorOnly, r.majorOnly);
    QCOMPARE(kept.allowReversed, r.allowReversed);
    QCOMPARE(kept.startedByAutoCast, r.startedByAutoCast);
    QCOMPARE(kept.startedByManual, r.startedByManual);
    QCOMPARE(kept.isManualPick, r.isManualPick);
    QCOMPARE(kept.spreadListIndex, r.spreadListIndex);
    QCOMPARE(kept.drawnCards, r.drawnCards);
    QCOMPARE(kept.reversedCards, r.reversedCards);
}

// A journal of Kesto's in the walk's data folder, holding readings of the given names.
QString writeJournal(ReadingWalk &w, const QStringList &names)
{
    // Opens a store under kesto in the walk's data folder, which is where the session's journal
    // reads in the tests below, so the walk later finds these readings.
    JournalStore store(w.userData.filePath(u"kesto"_s));
    for (const QString &name : names) {
        JournalReading r;
        r.strName = name;
        r.spreadName = u"One Card"_s;
        r.cardCount = 1;
        // A fixed one-card draw and a minimal report of one block with one run of text, enough for
        // the list and the reopen path.
        r.drawnCards = QList<qint32>{4, 0};
        r.report = QByteArray("{\"blocks\":[{\"runs\":[{\"text\":\"kept\"}]}]}");
        store.add(r);
    }
    // Returns the database file's path, which callers then alter, lock or replace.
    return store.path();
}

// Runs statements on a database file as another program would.
void runOn(const QString &path, const QStringList &statements)
{
    {
        // A separately named connection, so it does not clash with the connection the journal
        // store holds.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other program"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Each statement must succeed; a failing one is named in the failure message.
        for (const QString &s : statements)
            QVERIFY2(q.exec(s), qPrintable(s));
    }
    // The handle is destroyed at the end of the inner block first, because Qt warns and keeps the
    // connection if removeDatabase runs while a QSqlDatabase copy is still alive.
    QSqlDatabase::removeDatabase(u"other program"_s);
}

// Sets permission bits with chmod: 0500 leaves the owner read and search but no write, and 0700
// gives write back; a non-zero result fails the test.
void setMode(const QString &path, mode_t mode) { QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0); }

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name without the suffix.
class TestJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFinishedReadingIsKept_data();
    void everyFinishedReadingIsKept();
    void journalTroubleLeavesTheReadingAlone();
    void keepingTurnedOff();
    void unreadableAndNewerJournals();
    void journalSurvivesARestart();
    void reachableFromModeScreenAndMainWindow();
    void listFilterAndKeyboard();
    void hostileJournalLeavesTheReadingAlone_data();
    void hostileJournalLeavesTheReadingAlone();
    void readOnlyJournalIsShownReadOnly();
    void damagedReportLeavesTheReadingOnScreen();
    void listModelPassesTheModelTester();
    void openJournalListsANewReadingAtOnce();
    void noteSavedAsTyped();
    void followUpsInTheWindowTheReopenedReadingAndTheSheet();
    void awaitingFollowUpNarrowsTheList();
    void sheetAsPdf_data();
    void sheetAsPdf();
    void paperFollowsTheLocale();
    void printPreviewFromBothWindows();
    void userSpreadReadingRoundTrip_data();
    void userSpreadReadingRoundTrip();
};

void TestJournal::everyFinishedReadingIsKept_data()
{
    // Columns read by QFETCH in the test of the same name.
    QTest::addColumn<int>("spread");
    QTest::addColumn<Cast>("cast");
    QTest::addColumn<bool>("reversed");
    // Eight spreads by two casts by two reversal settings gives 32 rows, each named from the
    // spread's list name, e.g. "<list name> manual reversed".
    for (int spread = 0; spread < 8; ++spread)
        for (Cast cast : {Cast::Automatic, Cast::Manual})
            for (bool reversed : {false, true})
                QTest::addRow("%s %s%s", qPrintable(SpreadByIndex(spread)->listName),
                              cast == Cast::Automatic ? "auto" : "manual", reversed ? " reversed" : "")
                    << spread << cast << reversed;
}

void TestJournal::everyFinishedReadingIsKept()
{
    QFETCH(int, spread);
    QFETCH(Cast, cast);
    QFETCH(bool, reversed);
    // A fresh walk for each row, so the journal starts empty and exactly one kept reading is
    // expected.
    ReadingWalk w;
    finishReading(w, spread, cast, reversed);
    const CurrentReading &r = w.session.reading;
    // The manual cast must set isManualPick and the automatic one must clear it; this is checked
    // before the journal, so a wrong flag is not blamed on the journal.
    QCOMPARE(r.isManualPick, toFlag(cast == Cast::Manual));

    const QList<JournalSummary> rows = w.session.journal.store()->list();
    QCOMPARE(rows.size(), 1);
    // The single row is fetched in full by its id so every field can be compared.
    const auto kept = w.session.journal.store()->reading(rows.first().id);
    QVERIFY(kept);
    compareCast(*kept, r);
    // The kept report must equal the displayed document encoded the same way, since reopening
    // rebuilds the display from it.
    QCOMPARE(kept->report, EncodeReport(*display(w)->document()));
    // The kept time is in UTC and within a minute of now.
    QVERIFY(kept->keptAt.secsTo(QDateTime::currentDateTimeUtc()) < 60);
    // The summary's reversed count must agree with the count derived from the full reading.
    QCOMPARE(rows.first().reversedCount, kept->reversedCount());
    // A working journal shows no message at all.
    QVERIFY(w.platform.messages.isEmpty());

    // Start Again, then the reading shown again from the journal.
    const TableView before = tableView(w.shell.existingCardTable());
    const QStringList report = reportStructure(display(w)->document());
    const CurrentReading original = r;
    QTest::mouseClick(child<QPushButton>(w.shell.existingMainWindow(), "cmdRestart"), Qt::LeftButton);
    // Delivers the deferred deletes that Start Again posted, so windows it scheduled for deletion
    // are gone before the reopen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With the session's reading cleared, every field compared below has to come back from the
    // journal.
    w.session.reading = CurrentReading();
    QVERIFY(w.shell.reopenReading(rows.first().id));
    QCoreApplication::processEvents();

    compareCast(*kept, w.session.reading);
    QCOMPARE(w.session.reading.drawnCards, original.drawnCards);
    frmMDI *frame = w.shell.existingMainWindow();
    QVERIFY(frame && frame->isVisible());
    // The reopened frame shows the top and right pictures and hides the left one.
    QVERIFY(child<QWidget>(frame, "picTop")->isVisible() && child<QWidget>(frame, "picRight")->isVisible()
            && !child<QWidget>(frame, "picLeft")->isVisible());
    QCOMPARE(frame->findChild<QLineEdit *>(u"txtName"_s)->text(), original.strName);
    QCOMPARE(reportStructure(display(w)->document()), report);
    // The report opens at its start, not scrolled to the end.
    QCOMPARE(display(w)->textCursor().position(), 0);
    const TableView after = tableView(w.shell.existingCardTable());
    // Positions, visibility and pictures are compared box by box; pictures are compared one at a
    // time so a failure names the box, counted from 1.
    QCOMPARE(after.places, before.places);
    QCOMPARE(after.boxesShown, before.boxesShown);
    QCOMPARE(after.numbersShown, before.numbersShown);
    for (int i = 0; i < frmAuto::kBoxCount; ++i)
        QVERIFY2(after.pictures[i] == before.pictures[i], qPrintable(u"box %1"_s.arg(i + 1)));
    // Shown again, not kept again.
    QCOMPARE(w.session.journal.store()->list().size(), 1);
    // The keyboard is on the first card, not in the report.
    QVERIFY(QTest::qWaitForWindowActive(frame));
    // QTRY_COMPARE retries until focus arrives, because focus is only placed after the window
    // becomes active.
    QTRY_COMPARE(QApplication::focusWidget(),
                 static_cast<QWidget *>(child<QLabel>(w.shell.existingCardTable(), "p", 0)));
}

void TestJournal::journalTroubleLeavesTheReadingAlone()
{
    // The same reading with a journal that works and with one in a folder that cannot exist.
    QString reports[2];
    // Pass 0 uses a working journal; pass 1 points the journal under a plain file named
    // not-a-folder, so its folder can never be created.
    for (int broken = 0; broken < 2; ++broken) {
        ReadingWalk w;
        if (broken) {
            w.userData.writeFile(u"not-a-folder"_s, "x");
            w.session.journal.setFolder(w.userData.filePath(u"not-a-folder/kesto"_s));
        }
        // The same three fractions are queued in both passes, so the two reports come out equal
        // and can be compared.
        w.platform.queueFractions({0.1f, 0.3f, 0.5f});
        finishReading(w, 3, Cast::Automatic, false);
        reports[broken] = w.report();
        if (broken) {
            // Exactly one message, saying the reading was not kept.
            QCOMPARE(w.platform.messages.size(), 1);
            QVERIFY(w.platform.messages.first().text.contains(u"not kept"_s));
            // A second reading in the same run says nothing more.
            QTest::mouseClick(child<QPushButton>(w.shell.existingMainWindow(), "cmdRestart"), Qt::LeftButton);
            w.platform.queueFractions({0.1f, 0.3f, 0.5f});
            // A second reading in the broken pass; the count must stay at one and the report must
            // match the working pass.
            finishReading(w, 3, Cast::Automatic, false);
            QCOMPARE(w.platform.messages.size(), 1);
            QCOMPARE(w.report(), reports[0]);
        }
    }
    QVERIFY(reports[0].contains(u"Thank You for using Kesto."_s));
    // The report is the same whether or not the journal worked.
    QCOMPARE(reports[1], reports[0]);
}

void TestJournal::unreadableAndNewerJournals()
{
    {
        // Garbage where the journal belongs: moved aside, told once, the reading kept anew.
        ReadingWalk w;
        // An 11-byte phrase repeated 500 times gives 5500 bytes that are not a database.
        const QByteArray garbage = QByteArray("no journal ").repeated(500);
        w.userData.writeFile(u"kesto/journal.sqlite"_s, garbage);
        finishReading(w, 1, Cast::Automatic, false);
        QVERIFY(w.report().contains(u"Thank You for using Kesto."_s));
        QCOMPARE(w.platform.messages.size(), 1);
        // The message names the moved-aside file, whose name starts with
        // journal.sqlite.unreadable-.
        QVERIFY(w.platform.messages.first().text.contains(u"journal.sqlite.unreadable-"_s));
        const QString moved = w.session.journal.store()->movedAsidePath();
        QFile kept(moved);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The moved file holds the garbage byte for byte, so nothing that was there is lost.
        QCOMPARE(kept.readAll(), garbage);
        // The new journal holds only the reading just finished.
        QCOMPARE(w.session.journal.store()->list().size(), 1);
    }
    {
        // A newer Kesto's journal: read, never written; the window offers no changes.
        QTemporaryDir user;
        {
            // The store lives in its own scope so it is closed before the walk opens the same
            // file.
            JournalStore store(user.path());
            JournalReading r;
            r.strName = u"From the future"_s;
            QVERIFY(store.add(r));
            // Raising user_version to 7 marks the file as written by a newer version, which the
            // walk must read but not write.
            QSqlQuery(store.database()).exec(u"PRAGMA user_version = 7"_s);
        }
        ReadingWalk w;
        w.session.journal.setFolder(user.path());
        finishReading(w, 1, Cast::Automatic, false);
        QVERIFY(w.report().contains(u"Thank You for using Kesto."_s));
        QCOMPARE(w.platform.messages.size(), 1);
        QVERIFY(w.platform.messages.first().text.contains(u"newer version"_s));
        w.shell.showJournal();
        frmJournal *journal = w.shell.existingJournal();
        // Only the row written earlier is listed: the reading just finished was not added.
        QCOMPARE(shownRows(journal), 1);
        // Delete is off and the note is read-only, yet Open stays on, because reading back needs
        // no write.
        QVERIFY(!child<QPushButton>(journal, "cmdDelete")->isEnabled());
        QVERIFY(child<QPlainTextEdit>(journal, "txtNote")->isReadOnly());
        QVERIFY(child<QPushButton>(journal, "cmdOpen")->isEnabled());
        // Showing the window adds no second message.
        QCOMPARE(w.platform.messages.size(), 1);
    }
}

void TestJournal::keepingTurnedOff()
{
    ReadingWalk w;
    // With keeping off, the finished reading is still shown but nothing reaches the journal.
    w.session.journal.setKeeping(false);
    finishReading(w, 1, Cast::Automatic, false);
    QVERIFY(w.session.journal.store()->list().isEmpty());
    QVERIFY(w.shell.existingMainWindow()->shownReading());
}

void TestJournal::journalSurvivesARestart()
{
    // The folder outlives each walk, so every new walk acts as a new run of the program on the
    // same journal.
    QTemporaryDir user;
    for (const QString &name : {u"Ann"_s, u"Bob"_s, u"Cy"_s}) {
        ReadingWalk w;
        w.session.journal.setFolder(user.path());
        finishReading(w, 1, Cast::Automatic, false, name);
    }
    ReadingWalk later;
    later.session.journal.setFolder(user.path());
    const QList<JournalSummary> rows = later.session.journal.store()->list();
    // Listed newest first: Cy, then Bob, then Ann.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].name, u"Cy"_s);
    QCOMPARE(rows[2].name, u"Ann"_s);
}

void TestJournal::reachableFromModeScreenAndMainWindow()
{
    ReadingWalk w;
    w.shell.showModeScreen();
    frmOpen *open = w.shell.modeScreen();
    // The mode screen's Journal button opens the window.
    QTest::mouseClick(child<QPushButton>(open, "cmdJournal"), Qt::LeftButton);
    QVERIFY(w.shell.existingJournal() && w.shell.existingJournal()->isVisible());
    w.shell.existingJournal()->close();
    // With the deferred delete delivered, the closed window is deleted and the shell no longer
    // reports one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w.shell.existingJournal());
    QVERIFY(open->isVisible()); // closing the journal ends nothing
    // endCount stays at 0: closing the journal window does not end the program.
    QCOMPARE(w.platform.endCount, 0);
    open->activateWindow();
    // The mode screen is made active first, because a window shortcut such as Ctrl+J only fires
    // while its window is active.
    QVERIFY(QTest::qWaitForWindowActive(open));
    QTest::keyClick(open, Qt::Key_J, Qt::ControlModifier);
    QVERIFY(w.shell.existingJournal() && w.shell.existingJournal()->isVisible());
    w.shell.existingJournal()->close();

    finishReading(w, 1, Cast::Automatic, false);
    frmMDI *frame = w.shell.existingMainWindow();
    // Checked with the default menus and again after applyDictionaryArrangement, which must
    // neither move nor hide the Journal menu.
    for (bool dictionary : {false, true}) {
        if (dictionary)
            frame->applyDictionaryArrangement();
        QVERIFY(frame->menuBar()->actions().contains(child<QMenu>(frame, "mnuJournal")->menuAction()));
        // After the window's four own menus, whatever else follows.
        QCOMPARE(frame->menuBar()->actions().indexOf(child<QMenu>(frame, "mnuJournal")->menuAction()), 4);
        QVERIFY(child<QMenu>(frame, "mnuJournal")->menuAction()->isVisible());
        child<QAction>(frame, "mnuReadingJournal")->trigger();
        QVERIFY(w.shell.existingJournal() && w.shell.existingJournal()->isVisible());
        // One row: the reading finished above.
        QCOMPARE(shownRows(w.shell.existingJournal()), 1);
        w.shell.existingJournal()->close();
        // The window is deleted so the next pass opens a fresh one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void TestJournal::listFilterAndKeyboard()
{
    ReadingWalk w;
    // Three readings in one walk on spread 3, each followed by Start Again and the deferred
    // deletes.
    for (const QString &name : {u"Ann"_s, u"Bob"_s, u"Cyd"_s}) {
        finishReading(w, 3, Cast::Automatic, false, name);
        QTest::mouseClick(child<QPushButton>(w.shell.existingMainWindow(), "cmdRestart"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    w.shell.showJournal();
    frmJournal *journal = w.shell.existingJournal();
    QTreeView *list = readingList(journal);
    QAbstractItemModel *shown = list->model();
    QCOMPARE(shown->rowCount(), 3);
    // Newest first: Cyd on row 0, Ann on row 2.
    QCOMPARE(shown->index(0, JournalListModel::QuerentColumn).data().toString(), u"Cyd"_s);
    QCOMPARE(shown->index(2, JournalListModel::QuerentColumn).data().toString(), u"Ann"_s);
    QCOMPARE(shown->index(0, JournalListModel::SpreadColumn).data().toString(), u"Three Cards"_s);
    // Reversed count 0, since these readings did not allow reversed cards.
    QCOMPARE(shown->index(0, JournalListModel::ReversedColumn).data().toInt(), 0);
    // On opening, the window selects the first row.
    QCOMPARE(journal->selectedId(), shown->index(0, 0).data(JournalListModel::IdRole).toLongLong());
    // The status line ends with the store's path, e.g. "3 readings kept in <path>".
    const QString kept = u" kept in "_s + w.session.journal.store()->path();
    QCOMPARE(child<QLabel>(journal, "lblStatus")->text(), u"3 readings"_s + kept);

    // The filter narrows as the user types: by name, then by a card of one reading only.
    child<QLineEdit>(journal, "txtFilter")->setFocus();
    // Typing "b" leaves only Bob.
    QTest::keyClicks(child<QLineEdit>(journal, "txtFilter"), u"b"_s);
    QCOMPARE(shown->rowCount(), 1);
    QCOMPARE(shown->index(0, JournalListModel::QuerentColumn).data().toString(), u"Bob"_s);
    // The count line follows Find.
    QCOMPARE(child<QLabel>(journal, "lblStatus")->text(), u"1 of 3 readings"_s + kept);
    QTest::keyClicks(child<QLineEdit>(journal, "txtFilter"), u"x"_s);
    QCOMPARE(child<QLabel>(journal, "lblStatus")->text(), u"0 of 3 readings"_s + kept);
    child<QLineEdit>(journal, "txtFilter")->clear();
    QCOMPARE(shown->rowCount(), 3);
    QCOMPARE(child<QLabel>(journal, "lblStatus")->text(), u"3 readings"_s + kept);
    // Row 1 is Bob in the newest-first order; his first drawn card's name is typed in upper case
    // to show that the match ignores case.
    const auto bob = w.session.journal.store()->reading(shown->index(1, 0).data(JournalListModel::IdRole).toLongLong());
    const QString bobsCard = CardName(bob->drawnCards->first());
    QTest::keyClicks(child<QLineEdit>(journal, "txtFilter"), bobsCard.toUpper());
    // At least Bob's row remains; other readings sharing that card may remain too.
    QVERIFY(shown->rowCount() >= 1);
    // Every remaining row must report a card whose name contains the typed one.
    for (int row = 0; row < shown->rowCount(); ++row) {
        const auto r
            = w.session.journal.store()->reading(shown->index(row, 0).data(JournalListModel::IdRole).toLongLong());
        bool has = false;
        for (CardId c : r->reportedCards())
            has = has || CardName(c).contains(bobsCard, Qt::CaseInsensitive);
        QVERIFY(has);
    }
    child<QLineEdit>(journal, "txtFilter")->clear();
    // Row 0 is made current before the arrow keys are tried.
    list->setCurrentIndex(shown->index(0, 0));

    // Arrows from the filter box move through the list; Delete asks, No keeps, Yes deletes.
    QTest::keyClick(child<QLineEdit>(journal, "txtFilter"), Qt::Key_Down);
    QCOMPARE(list->currentIndex().row(), 1);
    list->setFocus();
    // No answer is queued, so the question gets its default, No, and all three rows remain.
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(w.platform.messages.size(), 1);
    // Asked as a question, No the default: Enter on the box keeps the reading.
    QCOMPARE(w.platform.messages.last().buttons, MessageButtons::YesNoDefaultNo);
    QCOMPARE(w.platform.messages.last().icon, MessageIcon::Question);
    QVERIFY(w.platform.messages.last().text.contains(u"Bob"_s));
    QCOMPARE(shown->rowCount(), 3);
    // With Yes queued, the second Delete removes Bob from the list and the store.
    w.platform.answers.push_back(MessageAnswer::Yes);
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(shown->rowCount(), 2);
    QCOMPARE(w.session.journal.store()->list().size(), 2);
    QVERIFY(!child<QLineEdit>(journal, "txtFilter")->text().contains(u"Bob"_s));
    QCOMPARE(child<QLabel>(journal, "lblStatus")->text(), u"2 readings"_s + kept);

    // Enter opens the selected reading in the main window.
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentIndex().row(), 0);
    // Return opens the current reading in the main window and makes it the session's reading.
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    frmMDI *frame = w.shell.existingMainWindow();
    QVERIFY(frame && frame->isVisible());
    QCOMPARE(frame->findChild<QLineEdit *>(u"txtName"_s)->text(), u"Cyd"_s);
    QCOMPARE(w.session.reading.strName, u"Cyd"_s);
}

void TestJournal::hostileJournalLeavesTheReadingAlone_data()
{
    // Each row plants one kind of damage in a journal that already holds one reading named
    // Earlier.
    QTest::addColumn<QString>("kind");
    QTest::newRow("trigger running an endless query") << u"trigger"_s;
    QTest::newRow("endless view in place of the table") << u"view"_s;
    QTest::newRow("dropped column") << u"column"_s;
    QTest::newRow("user_version -1") << u"version"_s;
    QTest::newRow("link in place of the journal") << u"link"_s;
}

void TestJournal::hostileJournalLeavesTheReadingAlone()
{
    QFETCH(QString, kind);
    ReadingWalk w;
    const QString path = writeJournal(w, {u"Earlier"_s});
    // A recursive query with no stopping condition: each step adds one more row, so reading it
    // never ends unless something cuts it off.
    const QString endless = u"WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r)"_s;
    // trigger runs the endless query on every insert into reading; view replaces the table with a
    // view of the same columns built on the endless rows; column drops note; version sets
    // user_version to -1.
    if (kind == u"trigger")
        runOn(path, {u"CREATE TRIGGER planted AFTER INSERT ON reading BEGIN SELECT count(*) FROM ("_s + endless
                     + u" SELECT x FROM r); END"_s});
    else if (kind == u"view")
        runOn(path, {u"DROP TABLE reading"_s,
                     u"CREATE VIEW reading (id, kept_at, name, question, spread_name, reversed_count, card_names,"
                     " note) AS "_s
                         + endless + u" SELECT x, '2026-12-09', 'n', 'q', 's', 0, 'c', 'n' FROM r"_s});
    else if (kind == u"column")
        runOn(path, {u"ALTER TABLE reading DROP COLUMN note"_s});
    else if (kind == u"version")
        runOn(path, {u"PRAGMA user_version = -1"_s});
    else {
        // The file is moved away and a symbolic link pointing to it is left at the journal's path.
        QVERIFY(QFile::rename(path, w.userData.filePath(u"elsewhere.sqlite"_s)));
        QVERIFY(QFile::link(w.userData.filePath(u"elsewhere.sqlite"_s), path));
    }

    finishReading(w, 3, Cast::Automatic, false);
    QCoreApplication::processEvents();
    // The reading is on screen, told of the journal once; the planted file is kept aside and
    // the reading kept in a new journal.
    QVERIFY(w.report().contains(u"Thank You for using Kesto."_s));
    // One message naming the moved-aside file, and the new journal holds only the new reading, not
    // Earlier.
    QCOMPARE(w.platform.messages.size(), 1);
    QVERIFY(w.platform.messages.first().text.contains(u"journal.sqlite.unreadable-"_s));
    QCOMPARE(w.session.journal.store()->list().size(), 1);

    w.shell.showJournal();
    frmJournal *journal = w.shell.existingJournal();
    QCOMPARE(shownRows(journal), 1);
    // The count is singular: "1 reading".
    QVERIFY(child<QLabel>(journal, "lblStatus")->text().startsWith(u"1 reading kept in "_s));
    // Showing the window adds no second message.
    QCOMPARE(w.platform.messages.size(), 1);
}

void TestJournal::readOnlyJournalIsShownReadOnly()
{
    ReadingWalk w;
    const QString path = writeJournal(w, {u"One"_s, u"Two"_s});
    const QString folder = QFileInfo(path).absolutePath();
    // 0500 on the folder leaves the journal readable but the folder not writable.
    setMode(folder, 0500);
    finishReading(w, 3, Cast::Automatic, false);
    QCoreApplication::processEvents();
    QVERIFY(w.report().contains(u"Thank You for using Kesto."_s));
    QCOMPARE(w.platform.messages.size(), 1);
    // One message, saying the journal is read-only.
    QVERIFY(w.platform.messages.first().text.contains(u"read-only"_s));

    w.shell.showJournal();
    frmJournal *journal = w.shell.existingJournal();
    // Both earlier readings are listed; the new one could not be kept.
    QCOMPARE(shownRows(journal), 2);
    QCOMPARE(child<QLabel>(journal, "lblStatus")->text(), u"2 readings kept in %1 (read-only)"_s.arg(path));
    QVERIFY(!child<QPushButton>(journal, "cmdDelete")->isEnabled());
    QVERIFY(child<QPlainTextEdit>(journal, "txtNote")->isReadOnly());
    QCOMPARE(w.platform.messages.size(), 1);
    // Write permission is given back so the temporary folder can be removed.
    setMode(folder, 0700);
}

void TestJournal::damagedReportLeavesTheReadingOnScreen()
{
    ReadingWalk w;
    writeJournal(w, {u"Damaged"_s});
    JournalStore *store = w.session.journal.store();
    // A report that claims 1 KB and inflates to 64 MB.
    const qint64 damaged = store->list().first().id;
    // 64 MiB of spaces compresses at level 9 to a small blob.
    QByteArray bomb = qCompress(QByteArray(64 * 1024 * 1024, ' '), 9);
    // qCompress puts the expected size first as four big-endian bytes; writing 0, 0, 4, 0 makes it
    // claim 0x400 = 1024 bytes while the data still inflates to 64 MiB.
    bomb[0] = bomb[1] = 0;
    bomb[2] = 4;
    bomb[3] = 0;
    // Written straight into the database through the store's own connection, bypassing add.
    QSqlQuery plant(store->database());
    plant.prepare(u"UPDATE reading SET report = ? WHERE id = ?"_s);
    plant.addBindValue(bomb);
    plant.addBindValue(damaged);
    QVERIFY(plant.exec());

    // A different reading is shown first, so a failed open can be seen to leave it in place.
    finishReading(w, 3, Cast::Automatic, false, u"Shown"_s);
    const QString shown = w.report();
    w.shell.showJournal();
    frmJournal *journal = w.shell.existingJournal();
    journal->selectReading(damaged);
    QCOMPARE(journal->selectedId(), damaged);
    // Two attempts: the message is not suppressed after the first one.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        QTest::mouseClick(child<QPushButton>(journal, "cmdOpen"), Qt::LeftButton);
        QCoreApplication::processEvents();
        // The report and querent on screen stay those of "Shown".
        QCOMPARE(w.report(), shown);
        QCOMPARE(w.session.reading.strName, u"Shown"_s);
        // Told each time the user asks.
        QCOMPARE(w.platform.messages.size(), attempt);
        QVERIFY(w.platform.messages.last().text.contains(u"could not be read back"_s));
    }
}

void TestJournal::listModelPassesTheModelTester()
{
    ReadingWalk w;
    finishReading(w, 1, Cast::Automatic, false, u"Ann Zork"_s);
    w.shell.showJournal();
    frmJournal *journal = w.shell.existingJournal();
    // The tester watches the list's model for the rest of the test and reports any broken model
    // rule as a QtTest failure.
    QAbstractItemModelTester listTester(readingList(journal)->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Adding: readings kept while the window is open, listed when it is shown again.
    for (const QString &name : {u"Bob Zork"_s, u"Cyd"_s, u"Abe"_s}) {
        QTest::mouseClick(child<QPushButton>(w.shell.existingMainWindow(), "cmdRestart"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        finishReading(w, 1, Cast::Automatic, false, name);
        w.shell.showJournal();
    }
    QCOMPARE(shownRows(journal), 4);

    // Filtering, a note typed (which the filter reads), deleting inside a filtered list.
    QTest::keyClicks(child<QLineEdit>(journal, "txtFilter"), u"zork"_s);
    QCOMPARE(shownRows(journal), 2);
    // A note is typed into the selected reading while the filter is on.
    QTest::keyClicks(child<QPlainTextEdit>(journal, "txtNote"), u"rain"_s);
    // The filter becomes "zork bob", leaving one row.
    QTest::keyClicks(child<QLineEdit>(journal, "txtFilter"), u" bob"_s);
    QCOMPARE(shownRows(journal), 1);
    w.platform.answers.push_back(MessageAnswer::Yes);
    // With Yes queued, Delete removes the only shown row, leaving the filtered list empty.
    QTest::mouseClick(child<QPushButton>(journal, "cmdDelete"), Qt::LeftButton);
    QCOMPARE(shownRows(journal), 0);
    child<QLineEdit>(journal, "txtFilter")->clear();
    // Clearing the filter shows the three readings left.
    QCOMPARE(shownRows(journal), 3);
    w.platform.answers.push_back(MessageAnswer::Yes);
    // Deletes the row now selected, leaving two.
    QTest::mouseClick(child<QPushButton>(journal, "cmdDelete"), Qt::LeftButton);
    QCOMPARE(shownRows(journal), 2);

    // Reopening a reading from the list, then the list shown again.
    QTest::mouseClick(child<QPushButton>(journal, "cmdOpen"), Qt::LeftButton);
    QCoreApplication::processEvents();
    w.shell.showJournal();
    QCOMPARE(shownRows(journal), 2);
    // Failures the tester reports during the steps above are QtTest failures; this last check
    // makes them fail the test here too.
    QVERIFY(!QTest::currentTestFailed());
}

// The journal window open beside a reading lists each reading as soon as it is kept, and keeps
// the reading the user had chosen.
void TestJournal::openJournalListsANewReadingAtOnce()
{
    ReadingWalk w;
    finishReading(w, 1, Cast::Automatic, false, u"First"_s);
    w.shell.showJournal();
    frmJournal *journal = w.shell.existingJournal();
    QCOMPARE(shownRows(journal), 1);
    // The row the window selected on opening, which must survive the new reading.
    const qint64 chosen = journal->selectedId();
    QTest::mouseClick(child<QPushButton>(w.shell.existingMainWindow(), "cmdRestart"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A second reading is kept while the window stays open.
    finishReading(w, 3, Cast::Automatic, false, u"Second"_s);
    // The same window object, not a new one, now lists two rows with the choice unchanged.
    QCOMPARE(w.shell.existingJournal(), journal);
    QCOMPARE(shownRows(journal), 2);
    QCOMPARE(journal->selectedId(), chosen);
}

void TestJournal::noteSavedAsTyped()
{
    QTemporaryDir user;
    {
        ReadingWalk w;
        // The folder outlives the walk so a later walk can read the note back.
        w.session.journal.setFolder(user.path());
        finishReading(w, 1, Cast::Automatic, false);
        w.shell.showJournal();
        frmJournal *journal = w.shell.existingJournal();
        const qint64 id = journal->selectedId();
        QVERIFY(child<QLabel>(journal, "lblStatus")->text().startsWith(u"1 reading kept in "_s));
        QTest::keyClicks(child<QPlainTextEdit>(journal, "txtNote"), u"Rain by noo"_s);
        // Saved with every keystroke, before the window or the program closes.
        QCOMPARE(w.session.journal.store()->reading(id)->note, u"Rain by noo"_s);
        QTest::keyClicks(child<QPlainTextEdit>(journal, "txtNote"), u"n"_s);
        // The note is searched too.
        QTest::keyClicks(child<QLineEdit>(journal, "txtFilter"), u"noon"_s);
        QCOMPARE(readingList(journal)->model()->rowCount(), 1);
        journal->close();
    }
    ReadingWalk later;
    later.session.journal.setFolder(user.path());
    // A new walk on the same folder reads back the whole note.
    QCOMPARE(later.session.journal.store()->list().first().note, u"Rain by noon"_s);
}

// Follow-ups are added, changed and removed in the journal window, found by the filter, and
// shown below the report of the reopened reading and on its printed sheet.
void TestJournal::followUpsInTheWindowTheReopenedReadingAndTheSheet()
{
    ReadingWalk w;
    finishReading(w, 1, Cast::Automatic, false, u"Ann"_s);
    w.shell.showJournal();
    frmJournal *journal = w.shell.existingJournal();
    const qint64 id = journal->selectedId();
    JournalStore *store = w.session.journal.store();
    auto *list = child<QTreeWidget>(journal, "lstFollowUps");
    auto *date = child<QDateEdit>(journal, "dtpFollowUp");
    auto *text = child<QLineEdit>(journal, "txtFollowUp");
    // The date box starts on the platform's today.
    QCOMPARE(date->date(), w.platform.todayDate);
    // Save stays off until a follow-up is selected.
    QVERIFY(!child<QPushButton>(journal, "cmdSaveFollowUp")->isEnabled());

    // Two follow-ups are added out of date order, one by the button and one by Enter.
    date->setDate(QDate(2027, 1, 5));
    QTest::keyClicks(text, u"Interview went well"_s);
    QTest::mouseClick(child<QPushButton>(journal, "cmdAddFollowUp"), Qt::LeftButton);
    date->setDate(QDate(2027, 1, 2));
    QTest::keyClicks(text, u"Called back"_s);
    QTest::keyClick(text, Qt::Key_Return); // Enter adds as well
    QCOMPARE(list->topLevelItemCount(), 2);
    // Sorted by date: 2 January comes before 5 January, so "Called back" is row 0 though added
    // second.
    QCOMPARE(list->topLevelItem(0)->text(1), u"Called back"_s); // by date
    // Adding clears the text box.
    QVERIFY(text->text().isEmpty());

    // Changing the selected one.
    list->setCurrentItem(list->topLevelItem(1));
    // Selecting row 1 loads its text into the editor.
    QCOMPARE(text->text(), u"Interview went well"_s);
    text->clear();
    QTest::keyClicks(text, u"Got the job"_s);
    QTest::mouseClick(child<QPushButton>(journal, "cmdSaveFollowUp"), Qt::LeftButton);
    // The store also lists by date, so the 5 January entry is last, with the new text and its date
    // unchanged.
    QCOMPARE(store->followUps(id).last().text, u"Got the job"_s);
    QCOMPARE(store->followUps(id).last().date, QDate(2027, 1, 5));

    // Removing asks first; No keeps it.
    list->setCurrentItem(list->topLevelItem(0));
    w.platform.answers.push_back(MessageAnswer::No);
    QTest::mouseClick(child<QPushButton>(journal, "cmdRemoveFollowUp"), Qt::LeftButton);
    QCOMPARE(store->followUps(id).size(), 2);
    w.platform.answers.push_back(MessageAnswer::Yes);
    QTest::mouseClick(child<QPushButton>(journal, "cmdRemoveFollowUp"), Qt::LeftButton);
    QCOMPARE(store->followUps(id).size(), 1);
    QCOMPARE(list->topLevelItemCount(), 1);

    // The filter matches follow-up text regardless of case.
    QTest::keyClicks(child<QLineEdit>(journal, "txtFilter"), u"the JOB"_s);
    QCOMPARE(shownRows(journal), 1);

    // A copy of the kept reading taken before opening, used later for the sheet.
    const JournalReading kept = *store->reading(id);
    QTest::mouseClick(child<QPushButton>(journal, "cmdOpen"), Qt::LeftButton);
    QCoreApplication::processEvents();
    const QString shown = display(w)->toPlainText();
    // The reopened report holds a Follow-ups heading, then the entry as the locale's short date, a
    // colon and its text.
    QVERIFY(shown.contains(u"Follow-ups\n"_s + QLocale().toString(QDate(2027, 1, 5), QLocale::ShortFormat)
                           + u": Got the job"_s));

    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed for the sheet");
    QTemporaryDir out;
    QVERIFY(ExportReadingPdf(out.filePath(u"sheet.pdf"_s), w.platform, kept));
    // simplified joins lines with single spaces, so heading, date and text read as one run.
    const QString sheet = runTool(u"pdftotext"_s, {out.filePath(u"sheet.pdf"_s), u"-"_s}).simplified();
    QVERIFY2(sheet.contains(u"Follow-ups "_s + QLocale().toString(QDate(2027, 1, 5), QLocale::ShortFormat)
                            + u" Got the job"_s),
             qPrintable(sheet.right(300)));
}

void TestJournal::awaitingFollowUpNarrowsTheList()
{
    ReadingWalk w;
    finishReading(w, 1, Cast::Automatic, false, u"Recent"_s);
    JournalStore *store = w.session.journal.store();
    // A copy of the reading just kept, reused for two older readings.
    JournalReading old = *store->reading(store->list().first().id);
    old.strName = u"Long ago"_s;
    // Forty days before the platform's today, at UTC midnight.
    old.keptAt = w.platform.todayDate.addDays(-40).startOfDay(Qt::UTC);
    const qint64 oldId = *store->add(old);
    old.strName = u"Answered"_s;
    const qint64 answered = *store->add(old);
    // Answered is just as old but has a follow-up dated today.
    QVERIFY(store->addFollowUp(answered, w.platform.todayDate, u"It came true"_s));

    w.shell.showJournal();
    frmJournal *journal = w.shell.existingJournal();
    QCOMPARE(shownRows(journal), 3);
    QTest::mouseClick(child<QCheckBox>(journal, "chkAwaiting"), Qt::LeftButton);
    // Awaiting leaves only Long ago: Recent is too new and Answered already has a follow-up.
    QCOMPARE(shownRows(journal), 1);
    QCOMPARE(journal->selectedId(), oldId);
    QVERIFY(child<QLabel>(journal, "lblStatus")->text().startsWith(u"1 of 3 readings kept in "_s));
    // A follow-up added now takes it off the list the next time the list is read.
    QTest::keyClicks(child<QLineEdit>(journal, "txtFollowUp"), u"Nothing happened"_s);
    QTest::mouseClick(child<QPushButton>(journal, "cmdAddFollowUp"), Qt::LeftButton);
    // The list is not refreshed by the add itself; reload reads the store again, and the reading
    // drops off.
    journal->reload();
    QCOMPARE(shownRows(journal), 0);
    QTest::mouseClick(child<QCheckBox>(journal, "chkAwaiting"), Qt::LeftButton);
    // Unchecking the box shows all three readings again.
    QCOMPARE(shownRows(journal), 3);
}

namespace {

// Collapses all runs of whitespace, so text extracted from a PDF compares regardless of line
// breaks.
QString words(const QString &text) { return text.simplified(); }

// Matches a pixel whose red, green and blue each lie within 11 of the fixed values, so near shades
// count too.
bool tableGreen(QRgb pixel)
{
    return std::abs(qRed(pixel) - 0x1F) < 12 && std::abs(qGreen(pixel) - 0x4D) < 12
        && std::abs(qBlue(pixel) - 0x36) < 12;
}

} // namespace

void TestJournal::sheetAsPdf_data()
{
    // Two rows: spread 0 cast automatically and spread 6 cast by hand.
    QTest::addColumn<int>("spread");
    QTest::addColumn<Cast>("cast");
    QTest::newRow("Celtic Cross, automatic") << 0 << Cast::Automatic;
    QTest::newRow("Seven Card Chakra Layout, manual") << 6 << Cast::Manual;
}

void TestJournal::sheetAsPdf()
{
    QFETCH(int, spread);
    QFETCH(Cast, cast);
    // Only pdftotext and pdftoppm are checked for before the test runs.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()
        || QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        QSKIP("pdftotext and pdftoppm (poppler-utils) are needed");
    ReadingWalk w;
    // Reversed cards are allowed, and the querent's name holds a space.
    finishReading(w, spread, cast, true, u"Zoe Quinn"_s);
    QTemporaryDir out;
    // The platform's save dialog returns this path.
    w.platform.fileToSave = out.filePath(u"sheet.pdf"_s);
    frmMDI *frame = w.shell.existingMainWindow();
    QVERIFY(child<QAction>(frame, "mnuExportPdf")->isEnabled());
    child<QAction>(frame, "mnuExportPdf")->trigger();
    // The suggested file name starts from the querent with the space turned into a hyphen.
    QVERIFY(QFileInfo(w.platform.saveStartPaths.last()).fileName().startsWith(u"Kesto-reading-Zoe-Quinn-"_s));
    QVERIFY(QFileInfo(w.platform.fileToSave).size() > 0);
    // Exactly one message, giving the saved path.
    QCOMPARE(w.platform.messageTexts(), QStringList{u"The reading was saved as %1."_s.arg(w.platform.fileToSave)});

    // Querent texts are plain text on the sheet, whatever they hold.
    JournalReading sheet = *frame->shownReading();
    sheet.strName = u"Zo\u00EB <b>Quinn</b>"_s;
    w.platform.fileToSave = out.filePath(u"plain.pdf"_s);
    QVERIFY(ExportReadingPdf(w.platform.fileToSave, w.platform, sheet));
    const QString info = runTool(u"pdfinfo"_s, {w.platform.fileToSave});
    // pdfinfo's title holds the name as typed, tags and all.
    QVERIFY2(info.contains(u"Kesto reading for Zo\u00EB <b>Quinn</b>"_s), qPrintable(info));
    QVERIFY(info.contains(QRegularExpression(u"Creator:\\s+Kesto\\n"_s)));
    // pdfinfo reports the page size as A4.
    QVERIFY(info.contains(u"(A4)"_s));

    const QString text = words(runTool(u"pdftotext"_s, {w.platform.fileToSave, u"-"_s}));
    QVERIFY(text.startsWith(u"Kesto"_s));
    QVERIFY(text.contains(u"Zo\u00EB <b>Quinn</b>"_s));
    QVERIFY(text.contains(words(SpreadByIndex(spread)->heading)));
    const JournalReading *reading = &sheet;
    const QList<CardId> cards = reading->reportedCards();
    // One reported card per position of the spread.
    QCOMPARE(cards.size(), SpreadByIndex(spread)->cardCount);

    // Every position's block lies on one page: its title and its card's title together.
    const int pages = info.section(u"Pages:"_s, 1).simplified().section(u' ', 0, 0).toInt();
    QVERIFY(pages >= 2);
    QStringList pageTexts;
    for (int page = 1; page <= pages; ++page) {
        const QString n = QString::number(page);
        // Each page is extracted alone with -f and -l, so positions can be checked page by page.
        pageTexts.append(words(runTool(u"pdftotext"_s, {u"-f"_s, n, u"-l"_s, n, w.platform.fileToSave, u"-"_s})));
        QVERIFY(pageTexts.last().contains(u"Page %1 of %2"_s.arg(page).arg(pages)));
    }
    for (int i = 0; i < cards.size(); ++i) {
        // The card's title, in its reversed form when its id is in reversedCards.
        const QString title = words(CardTitle(cards[i], IsInArray(cards[i], reading->reversedCards)));
        QVERIFY2(text.contains(title), qPrintable(title));
        const QString position = words(PositionText(SpreadByIndex(spread)->listName, i + 1)->title);
        bool together = false;
        for (const QString &page : pageTexts) {
            // The position title must be followed by the card's title on the same page, or the
            // block was split across pages.
            const qsizetype at = page.indexOf(position);
            together = together || (at >= 0 && page.indexOf(title, at) >= 0);
        }
        QVERIFY2(together, qPrintable(position));
    }

    // The first page shows the card table with each card where the layout puts it.
    runTool(u"pdftoppm"_s,
            {u"-r"_s, u"60"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-png"_s, w.platform.fileToSave,
             out.filePath(u"page"_s)});
    const QImage page(out.filePath(u"page-1.png"_s));
    QVERIFY(!page.isNull());
    QRect green;
    // The bounding box of every green pixel is taken as the card table's area.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (tableGreen(page.pixel(x, y)))
                green |= QRect(x, y, 1, 1);
    // The table must be taller than a quarter of the page.
    QVERIFY(!green.isEmpty() && green.height() > page.height() / 4);
    const SpreadIndex layout = spread;
    const QRect bounds = LayoutBoundsTwips(layout);
    // Twips divided by 15 give pixels, plus 10 on each side as margin; the green width over that
    // is the render scale, e.g. a 9000-twip layout is 600 + 20 = 620, and a 310-pixel table gives
    // 0.5.
    const double scale = double(green.width()) / (bounds.width() / 15.0 + 20);
    for (int i = 0; i < cards.size(); ++i) {
        const QRect box = LayoutBoxTwips(layout, i + 1);
        // The box centre, taken relative to the layout's top-left, converted and offset by the
        // margin, then scaled: a centre 1500, 3000 twips in gives (110, 210) × 0.5 = (55, 105)
        // from the table's corner.
        const QPointF centre = (QPointF(box.center() - bounds.topLeft()) / 15.0 + QPointF(10, 10)) * scale;
        const QPoint at = green.topLeft() + centre.toPoint();
        // A card covers that point, so it must not be table green.
        QVERIFY2(!tableGreen(page.pixel(at)), qPrintable(u"card %1"_s.arg(i + 1)));
    }

    // On paper the cards are the twice-size pictures: every card's picture in the PDF has
    // twice the pixels of the plain one, each way (upright or reversed 280 x 468, the
    // crossing card 468 x 280).
    const QStringList images = runTool(u"pdfimages"_s, {u"-list"_s, w.platform.fileToSave}).split(u'\n');
    int cardImages = 0;
    for (const QString &line : images) {
        const QStringList fields = line.simplified().split(u' ');
        // Only lines of type image count; the header lines do not.
        if (fields.size() > 4 && fields[2] == u"image") {
            const QSize size(fields[3].toInt(), fields[4].toInt());
            QVERIFY2(size == kCardPictureSize * 2 || size == (kCardPictureSize * 2).transposed(), qPrintable(line));
            ++cardImages;
        }
    }
    // One picture per card.
    QCOMPARE(cardImages, int(cards.size()));
}

void TestJournal::paperFollowsTheLocale()
{
    // US English gives Letter; Finland and the United Kingdom give A4.
    QCOMPARE(LocalePaperSize(QLocale(QLocale::English, QLocale::UnitedStates)), QPageSize::Letter);
    QCOMPARE(LocalePaperSize(QLocale(QLocale::Finnish, QLocale::Finland)), QPageSize::A4);
    QCOMPARE(LocalePaperSize(QLocale(QLocale::English, QLocale::UnitedKingdom)), QPageSize::A4);
}

void TestJournal::printPreviewFromBothWindows()
{
    ReadingWalk w;
    finishReading(w, 2, Cast::Automatic, false);
    int previews = 0;
    // Schedules a zero timer that runs inside the modal preview's own event loop, counts the
    // dialog and rejects it, so the call that opened it returns.
    auto closePreview = [&previews] {
        QTimer::singleShot(0, [&previews] {
            if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget())) {
                ++previews;
                dialog->reject();
            }
        });
    };
    // Armed before the trigger, because the trigger does not return until the dialog closes.
    closePreview();
    child<QAction>(w.shell.existingMainWindow(), "mnuPrintReading")->trigger();
    QCOMPARE(previews, 1);

    w.shell.showJournal();
    frmJournal *journal = w.shell.existingJournal();
    closePreview();
    // The journal's Print button opens a second preview.
    QTest::mouseClick(child<QPushButton>(journal, "cmdPrint"), Qt::LeftButton);
    QCOMPARE(previews, 2);
    QTemporaryDir out;
    w.platform.fileToSave = out.filePath(u"from-journal.pdf"_s);
    // cmdPdf saves the selected reading to the path the platform's save dialog returns.
    QTest::mouseClick(child<QPushButton>(journal, "cmdPdf"), Qt::LeftButton);
    QVERIFY(QFileInfo(w.platform.fileToSave).size() > 0);
    // A folder that cannot take the file is told, not hidden.
    w.platform.fileToSave = out.filePath(u"missing/folder/x.pdf"_s);
    // Earlier messages are cleared so only the failure's message is counted.
    w.platform.messages.clear();
    QTest::mouseClick(child<QPushButton>(journal, "cmdPdf"), Qt::LeftButton);
    QCOMPARE(w.platform.messages.size(), 1);
    QCOMPARE(w.platform.messages.first().icon, MessageIcon::Error);
}


void TestJournal::userSpreadReadingRoundTrip_data()
{
    QTest::addColumn<Cast>("cast");
    // The user's spread is read once with each cast.
    QTest::newRow("automatic") << Cast::Automatic;
    QTest::newRow("manual") << Cast::Manual;
}

// A reading of the user's own spread of twelve positions is kept with its spread: after the
// spread is deleted, the reading reopens laid out and reported exactly as it was cast, and its
// sheet names every position.
void TestJournal::userSpreadReadingRoundTrip()
{
    QFETCH(Cast, cast);
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed");
    SpreadDefinition own;
    own.listName = u"Twelve Houses"_s;
    own.description = u"One card for each house of the sky."_s;
    // Twelve positions on a grid of four columns and three rows: column i % 4 times 2800, row i /
    // 4 times 3900, so i = 5 sits at (2800, 3900) and is the only one with the last field set.
    for (int i = 0; i < 12; ++i)
        own.positions.append(SpreadPlace{u"House %1 of the Sky"_s.arg(i + 1), u"Its matters."_s, PositionJoin::Below,
                                         QPoint((i % 4) * 2800, (i / 4) * 3900), i == 5});
    ReadingWalk w;
    QVERIFY(w.session.userSpreads()->save({own}));
    frmTarot *tarot = w.toSpreadScreen();
    // Index kSpreadCount, which the checks below show picks the saved spread.
    ReadingWalk::choose(tarot, kSpreadCount, Deck::Whole, true);
    if (cast == Cast::Automatic) {
        QTest::mouseClick(child<QPushButton>(tarot, "cmdAuto"), Qt::LeftButton);
    } else {
        QTest::mouseClick(child<QPushButton>(tarot, "cmdManual"), Qt::LeftButton);
        frmManual *manual = w.shell.existingManualPickScreen();
        // Twelve clicks turn every face-down card of the spread.
        for (int k = 0; k < 12; ++k)
            QTest::mouseClick(child<FaceDownBox>(manual, "p", k), Qt::LeftButton);
    }
    QCoreApplication::processEvents();

    const QList<JournalSummary> rows = w.session.journal.store()->list();
    QCOMPARE(rows.size(), 1);
    // The reading is kept under the spread's own name.
    QCOMPARE(rows.first().spreadName, own.listName);
    frmAuto *table = w.shell.existingCardTable();
    // The table has exactly twelve boxes for this spread.
    QCOMPARE(table->boxCount(), 12);
    QList<QPoint> places;
    QList<QImage> pictures;
    for (int i = 0; i < 12; ++i) {
        places.append(child<QLabel>(table, "p", i)->pos());
        pictures.append(boxImage(child<QLabel>(table, "p", i)));
    }
    const QStringList report = reportStructure(display(w)->document());

    // The spread goes; the reading it laid stays as it was.
    QVERIFY(w.session.userSpreads()->save({}));
    QTest::mouseClick(child<QPushButton>(w.shell.existingMainWindow(), "cmdRestart"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Cleared so everything below comes back from the journal.
    w.session.reading = CurrentReading();
    QVERIFY(w.shell.reopenReading(rows.first().id));
    QCoreApplication::processEvents();
    // The reopened reading carries its own copy of the spread, equal to the one deleted.
    QVERIFY(w.session.reading.userSpread);
    QCOMPARE(*w.session.reading.userSpread, own);
    table = w.shell.existingCardTable();
    // At least twelve boxes; only the first twelve are compared.
    QVERIFY(table->boxCount() >= 12);
    for (int i = 0; i < 12; ++i) {
        QVERIFY(child<QLabel>(table, "p", i)->isVisibleTo(table));
        QCOMPARE(child<QLabel>(table, "p", i)->pos(), places[i]);
        QVERIFY2(boxImage(child<QLabel>(table, "p", i)) == pictures[i], qPrintable(u"box %1"_s.arg(i + 1)));
    }
    QCOMPARE(reportStructure(display(w)->document()), report);

    QTemporaryDir out;
    w.platform.fileToSave = out.filePath(u"sheet.pdf"_s);
    child<QAction>(w.shell.existingMainWindow(), "mnuExportPdf")->trigger();
    const QString text = words(runTool(u"pdftotext"_s, {w.platform.fileToSave, u"-"_s}));
    // The sheet names the spread and every position's title, although the spread is no longer in
    // the user's list.
    QVERIFY(text.contains(u"Spread Type - Twelve Houses"_s));
    for (const SpreadPlace &place : own.positions)
        QVERIFY2(text.contains(place.title), qPrintable(place.title));
}

// QTEST_MAIN creates the application object the widget tests need and runs every test slot.
QTEST_MAIN(TestJournal)
#include "tst_journal.moc"
