// The spread and option screen, driven as a user drives it: list clicks, menu entries, the
// arcana boxes, AutoCast, Manual, Back and Exit, and the whole way from the mode screen to
// the card table.
#include "appfixture.h"
#include "core/reading/spreaddefinition.h"
#include "core/reading/spreadfile.h"
#include "core/reading/spreads.h"
#include "eventprobe.h"
#include "findchild.h"
#include "ui/mainwindow/frmmdi.h"
#include "ui/screens/frmfront.h"
#include "ui/screens/frmtarot.h"
#include "ui/shell/frmopen.h"
#include "ui/spreads/frmspreaddesigner.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace kesto;
using namespace kesto::test;

namespace {

// Gives spread k its own hue, 45 degrees apart at full saturation; for example k = 2 gives hue 90.
// The same function fills the pictures and checks them, so each test can tell which spread's
// picture is on screen.
QColor spreadColour(int k) { return QColor::fromHsv(k * 45, 255, 220); }

// Builds on the shared application fixture with the pausing platform, whose recorded pauses, end
// count, messages and onPause hook the tests below read.
struct Fixture : BasicAppFixture<PausingPlatform>
{
    Fixture()
    {
        // Each spread picture in its own colour, so that the screen can be seen to show the
        // picture of the spread selected.
        for (int k = 0; k < kSpreadCount; ++k) {
            // One plain picture per spread, large enough that its centre pixel survives the
            // label's scaling.
            QImage picture(150, 120, QImage::Format_RGB32);
            picture.fill(spreadColour(k));
            // Written as pic/c<k>.jpg, so the picture for list row k is file ck. JPEG is lossy,
            // which is why showsColour compares with a tolerance rather than exactly.
            picture.save(folder.filePath(QStringLiteral("pic/c%1.jpg").arg(k)), "JPG", 95);
        }
    }

    // Fills the querent screen and presses Next; returns the spread screen it opens.
    frmTarot *enterQuerent(const QString &name, const QString &country, const QString &question)
    {
        // Reading mode is set by hand, as the mode screen sets it when Reading is chosen;
        // modeScreenToCardTable checks that path.
        session.reading.readingMode = FlagTrue;
        shell.openQuerentScreen();
        frmFront *front = shell.querentScreen();
        QTest::keyClicks(child<QLineEdit>(front, "txtName"), name);
        QTest::keyClicks(child<QLineEdit>(front, "txtCountry"), country);
        QTest::keyClicks(child<QPlainTextEdit>(front, "txtQuestion"), question);
        QTest::mouseClick(child<QPushButton>(front, "cmdNext"), Qt::LeftButton);
        frmTarot *tarot = shell.spreadScreen();
        // QVERIFY returns from the enclosing function on failure, and that function must return a
        // value. The lambda keeps the check and records the failure, but this function still
        // returns the screen.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(tarot)); }();
        return tarot;
    }
};

// Clicks a list row where a user would click it, in viewport coordinates.
void clickRow(QListWidget *list, int row)
{
    QListWidgetItem *item = list->item(row);
    // Scrolling comes first because visualItemRect of a row that is out of view lies outside the
    // viewport, and the click would miss.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Clicks a check box or option button on its indicator, where a user clicks it.
void clickBox(QAbstractButton *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// True when the label shows a picture whose centre pixel is within 12 of the expected colour on
// each channel. The tolerance absorbs JPEG and scaling error. A label with no pixmap gives a null
// image and so false.
bool showsColour(const QLabel *box, const QColor &expected)
{
    const QImage shown = box->pixmap().toImage();
    if (shown.isNull())
        return false;
    const QColor c = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    return qAbs(c.red() - expected.red()) < 12 && qAbs(c.green() - expected.green()) < 12
        && qAbs(c.blue() - expected.blue()) < 12;
}

} // namespace

// Drives the spread screen through its widgets. Each test function, and each data row, gets a
// fresh fixture from init and drops it in cleanup.
class TestTarot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so no state carries from
    // one case to the next.
    void init() { f = std::make_unique<Fixture>(); }
    void cleanup()
    {
        // Destroys the fixture first. Widgets it scheduled with deleteLater are then flushed, so
        // no screen from this case is still alive when the next fixture is built.
        f.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void loadShowsQuerentAndResetsCast();
    void listClickShowsSpread_data();
    void listClickShowsSpread();
    void missingPictureShowsNoStalePicture();
    void oneSpreadStaysSelected();
    void spreadMenuEntriesSelectByName_data();
    void spreadMenuEntriesSelectByName();
    void arcanaBoxesStayExclusive_data();
    void arcanaBoxesStayExclusive();
    void castCopiesChoice_data();
    void castCopiesChoice();
    void waitPanelIsPaintedBeforePause();
    void backOpensEmptyQuerentScreenKeepingValues();
    void exitEndsProgram_data();
    void exitEndsProgram();
    void modeScreenToCardTable();
    void userSpreadsFollowTheEight();
    void userSpreadBeyondTheDeckPartIsRefused();
    void designerOpensFromTheScreenAndItsSavesAreListed();
    void damagedSpreadsFileIsToldOnceAndSetAside();

private:
    // The current case's fixture, owned here and replaced on each init.
    std::unique_ptr<Fixture> f;
};

void TestTarot::loadShowsQuerentAndResetsCast()
{
    // A finished cast left in the record: loading the screen clears it.
    CurrentReading &reading = f->session.reading;
    // Leaves a finished cast in the record so the test can see that opening the screen clears
    // every one of these fields.
    reading.drawnCards = QList<qint32>{1, 2, 3};
    reading.reversedCards = QList<qint32>{2};
    reading.spreadName = QStringLiteral("Three Cards");
    reading.cardCount = 3;
    reading.startedByAutoCast = FlagTrue;
    reading.allowReversed = FlagTrue;

    frmTarot *tarot = f->enterQuerent(QStringLiteral("Ann"), QStringLiteral("Peru"), QStringLiteral("Will I travel?"));
    // The date boxes were left as they were: the information line shows the composed date.
    QCOMPARE(child<QLabel>(tarot, "lblInfo")->text(),
             QStringLiteral("Name: Ann     Date: January 1, 1980     Country: Peru"));
    QCOMPARE(child<QPlainTextEdit>(tarot, "txtQ")->toPlainText(), QStringLiteral("Question: Will I travel?"));

    // "-1" and -1 are the cleared values of the spread name and card count.
    QCOMPARE(reading.spreadName, QStringLiteral("-1"));
    QCOMPARE(reading.cardCount, -1);
    QVERIFY(!IsArrayDimensioned(reading.drawnCards));
    QVERIFY(!IsArrayDimensioned(reading.reversedCards));
    QCOMPARE(reading.startedByAutoCast, FlagFalse);
    QCOMPARE(reading.allowReversed, FlagFalse);
    QCOMPARE(reading.isManualPick, FlagFalse);

    // The list is filled from the spread table in table order, one row per spread.
    QCOMPARE(child<QListWidget>(tarot, "lstOption")->count(), kSpreadCount);
    for (int k = 0; k < kSpreadCount; ++k)
        QCOMPARE(child<QListWidget>(tarot, "lstOption")->item(k)->text(), SpreadByIndex(k)->listName);
    // The start selection is row 0, and the spread fields follow it: ten cards, MaxCardInSet and
    // spreadListIndex both 0, and the Celtic Cross description, so row 0 is the Celtic Cross.
    QCOMPARE(child<QListWidget>(tarot, "lstOption")->currentRow(), 0);
    QCOMPARE(reading.no, 10);
    QCOMPARE(reading.MaxCardInSet, qint16(0));
    QCOMPARE(reading.spreadListIndex, 0);
    QCOMPARE(child<QPlainTextEdit>(tarot, "txtDisp")->toPlainText(), SpreadByIndex(kCelticCross)->description);
    QVERIFY(showsColour(child<QLabel>(tarot, "pctCard"), spreadColour(0)));

    // Reversed cards are allowed at the start, and neither arcana box is ticked.
    QVERIFY(child<QCheckBox>(tarot, "chkRev")->isChecked());
    QVERIFY(!child<QCheckBox>(tarot, "chkHA")->isChecked());
    QVERIFY(!child<QCheckBox>(tarot, "chkLA")->isChecked());
    // The wait panel is hidden until a cast needs it.
    QVERIFY(!child<QFrame>(tarot, "picMessage")->isVisible());
}

// Each row gives the list row to click, the card count that spread must report and the start of
// its description.
void TestTarot::listClickShowsSpread_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("cards");
    QTest::addColumn<QString>("descriptionStart");

    QTest::newRow("one card") << 1 << 1 << QStringLiteral("This is the simplest spread of all.");
    QTest::newRow("eliphas levy wheel") << 4 << 5 << QStringLiteral("This layout is based on the Eliphas Levy Wheel.");
    QTest::newRow("line spread") << 5 << 5
                                 << QStringLiteral("All cards in this layout are in a straight horizontal line");
    QTest::newRow("four seasons") << 7 << 8 << QStringLiteral("This spread can be used to look into the near future");
}

void TestTarot::listClickShowsSpread()
{
    QFETCH(int, row);
    QFETCH(int, cards);
    QFETCH(QString, descriptionStart);

    frmTarot *tarot = f->enterQuerent(QStringLiteral("Ann"), QStringLiteral("Peru"), {});
    clickRow(child<QListWidget>(tarot, "lstOption"), row);

    const CurrentReading &reading = f->session.reading;
    QCOMPARE(reading.spreadListIndex, row);
    // MaxCardInSet tracks the row number. For the "eliphas levy wheel" row: row 4 gives
    // MaxCardInSet 4 and no 5.
    QCOMPARE(reading.MaxCardInSet, qint16(row));
    QCOMPARE(reading.no, cards);
    QVERIFY(child<QPlainTextEdit>(tarot, "txtDisp")->toPlainText().startsWith(descriptionStart));
    // Checking for the row's own colour shows that the picture of the clicked spread replaced the
    // previous one.
    QVERIFY(showsColour(child<QLabel>(tarot, "pctCard"), spreadColour(row)));
    // Choosing a spread is not casting it.
    QCOMPARE(reading.cardCount, -1);
}

void TestTarot::missingPictureShowsNoStalePicture()
{
    // Removes the picture of row 3 only.
    QFile::remove(f->folder.filePath(QStringLiteral("pic/c3.jpg")));
    frmTarot *tarot = f->enterQuerent(QStringLiteral("Ann"), QStringLiteral("Peru"), {});
    // Row 2 is chosen first, so a picture is already showing. The check after the click on row 3
    // then shows that the old picture is cleared, not kept.
    clickRow(child<QListWidget>(tarot, "lstOption"), 2);
    QVERIFY(showsColour(child<QLabel>(tarot, "pctCard"), spreadColour(2)));

    clickRow(child<QListWidget>(tarot, "lstOption"), 3);
    QVERIFY(child<QLabel>(tarot, "pctCard")->pixmap().isNull());
    // With no picture file, the label shows the spread name as text instead.
    QCOMPARE(child<QLabel>(tarot, "pctCard")->text(), QStringLiteral("Three Cards"));
    // The rest of the spread's details still follow the selection.
    QCOMPARE(f->session.reading.no, 3);
    QVERIFY(child<QPlainTextEdit>(tarot, "txtDisp")
                ->toPlainText()
                .startsWith(QStringLiteral("This spread is good for someone")));
}

void TestTarot::oneSpreadStaysSelected()
{
    frmTarot *tarot = f->enterQuerent(QStringLiteral("Ann"), QStringLiteral("Peru"), {});
    QListWidget *list = child<QListWidget>(tarot, "lstOption");
    clickRow(list, 2);
    const int spreadNumber = f->session.reading.no;
    // The chosen row's centre, for the Ctrl+click that would otherwise deselect it.
    const QPoint chosen = list->visualItemRect(list->item(2)).center();
    // A point 2 pixels above the viewport's bottom edge, taken to lie below the last row, where a
    // click selects nothing.
    const QPoint belowRows(4, list->viewport()->height() - 2);

    // Ctrl+click and Ctrl+Space on the chosen spread, and a click below the rows, each
    // could leave no spread selected: the cast would then have no positions.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, chosen);
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, belowRows);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, belowRows);
    // After all four gestures, exactly one row is still selected, it is the row first chosen, and
    // the card count did not change.
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().constFirst(), list->item(2));
    QCOMPARE(f->session.reading.no, spreadNumber);

    // Choosing another spread, with or without Ctrl, still moves the selection.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(4)).center());
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().constFirst(), list->item(4));
}

// Each row gives the menu entry index, its caption with the & mnemonic marker and the card count
// that spread must report.
void TestTarot::spreadMenuEntriesSelectByName_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("cards");

    QTest::newRow("celtic cross") << 0 << QStringLiteral("&Celtic Cross") << 10;
    QTest::newRow("three cards") << 3 << QStringLiteral("T&hree Cards") << 3;
    QTest::newRow("seven card chakra") << 6 << QStringLiteral("&Seven card chakra layout") << 7;
    QTest::newRow("four seasons") << 7 << QStringLiteral("F&our Seasons Spread(Moravin/Fenwyn)") << 8;
}

void TestTarot::spreadMenuEntriesSelectByName()
{
    QFETCH(int, entry);
    QFETCH(QString, caption);
    QFETCH(int, cards);

    frmTarot *tarot = f->enterQuerent(QStringLiteral("Ann"), QStringLiteral("Peru"), {});
    // Row 1 is not among the data rows (0, 3, 6, 7), so each trigger has to move the selection.
    clickRow(child<QListWidget>(tarot, "lstOption"), 1); // start away from every row under test
    // The menu holds one action per spread. child with an index picks one entry of that action
    // array.
    QCOMPARE(controlArray<QAction>(tarot, "mnuScenario").size(), kSpreadCount);
    QAction *action = child<QAction>(tarot, "mnuScenario", entry);
    QCOMPARE(action->text(), caption);
    action->trigger();

    // Triggering an entry moves the list's current row and selection to the same spread, and the
    // spread fields follow.
    QCOMPARE(child<QListWidget>(tarot, "lstOption")->currentRow(), entry);
    QVERIFY(child<QListWidget>(tarot, "lstOption")->item(entry)->isSelected());
    QCOMPARE(f->session.reading.no, cards);
    QCOMPARE(f->session.reading.spreadListIndex, entry);
    QCOMPARE(child<QPlainTextEdit>(tarot, "txtDisp")->toPlainText(), SpreadByIndex(entry)->description);
}

void TestTarot::arcanaBoxesStayExclusive_data()
{
    // Each letter is one click, in order. HH shows that a second click unticks the box.
    QTest::addColumn<QString>("clicks"); // H = Major Arcana, L = Minor Arcana
    QTest::addColumn<bool>("major");
    QTest::addColumn<bool>("minor");

    QTest::newRow("major alone") << QStringLiteral("H") << true << false;
    QTest::newRow("minor after major") << QStringLiteral("HL") << false << true;
    QTest::newRow("major after minor") << QStringLiteral("LH") << true << false;
    QTest::newRow("major ticked and unticked") << QStringLiteral("HH") << false << false;
    QTest::newRow("back and forth") << QStringLiteral("HLH") << true << false;
}

void TestTarot::arcanaBoxesStayExclusive()
{
    QFETCH(QString, clicks);
    QFETCH(bool, major);
    QFETCH(bool, minor);

    frmTarot *tarot = f->enterQuerent(QStringLiteral("Ann"), QStringLiteral("Peru"), {});
    for (QChar c : clicks)
        clickBox(c == QLatin1Char('H') ? child<QCheckBox>(tarot, "chkHA") : child<QCheckBox>(tarot, "chkLA"));
    QCOMPARE(child<QCheckBox>(tarot, "chkHA")->isChecked(), major);
    QCOMPARE(child<QCheckBox>(tarot, "chkLA")->isChecked(), minor);
    // The reversed box is never touched by the arcana boxes.
    QVERIFY(child<QCheckBox>(tarot, "chkRev")->isChecked());
}

// Each row gives the control that starts the cast, the spread row, whether reversed cards are
// allowed, the arcana clicks and the pauses the platform must record.
void TestTarot::castCopiesChoice_data()
{
    QTest::addColumn<QString>("start"); // object name of the button or menu entry
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QString>("arcana"); // clicks on H / L
    QTest::addColumn<QList<int>>("pauses");

    QTest::newRow("autocast, reversed, minor")
        << QStringLiteral("cmdAuto") << 0 << true << QStringLiteral("L") << QList<int>{};
    // Only AutoCast with upright cards only records a pause, of 3000. Rows with reversed cards
    // allowed, and Manual rows, record none.
    QTest::newRow("autocast, upright only, major")
        << QStringLiteral("cmdAuto") << 6 << false << QStringLiteral("H") << QList<int>{3000};
    QTest::newRow("autocast menu, whole deck")
        << QStringLiteral("mnuAutoCast") << 3 << false << QString() << QList<int>{3000};
    QTest::newRow("manual, upright only")
        << QStringLiteral("cmdManual") << 4 << false << QStringLiteral("LH") << QList<int>{};
    QTest::newRow("manual menu, reversed")
        << QStringLiteral("mnuManual") << 7 << true << QStringLiteral("L") << QList<int>{};
}

void TestTarot::castCopiesChoice()
{
    QFETCH(QString, start);
    QFETCH(int, row);
    QFETCH(bool, reversed);
    QFETCH(QString, arcana);
    QFETCH(QList<int>, pauses);

    // Matches both cmdManual and mnuManual without caring about the case of the M; cmdAuto and
    // mnuAutoCast do not contain it.
    const bool manual = start.contains(QLatin1String("anual"));
    // QPointer, because starting a cast may delete the screen; it then reads as null instead of
    // dangling.
    QPointer<frmTarot> tarot = f->enterQuerent(QStringLiteral("Ann"), QStringLiteral("Peru"), {});
    clickRow(child<QListWidget>(tarot, "lstOption"), row);
    // Reversed is on at the start, so one click turns it off.
    if (!reversed)
        clickBox(child<QCheckBox>(tarot, "chkRev"));
    for (QChar c : arcana)
        clickBox(c == QLatin1Char('H') ? child<QCheckBox>(tarot, "chkHA") : child<QCheckBox>(tarot, "chkLA"));
    // The boxes are read back rather than taken from the click string, so the check follows
    // whatever the boxes ended as. For "LH", that is major only.
    const bool major = child<QCheckBox>(tarot, "chkHA")->isChecked();
    const bool minor = child<QCheckBox>(tarot, "chkLA")->isChecked();

    // A start name that is not a button is taken to be a menu action.
    if (auto *button = tarot->findChild<QPushButton *>(start))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        tarot->findChild<QAction *>(start)->trigger();

    const CurrentReading &r = f->session.reading;
    const QString name = SpreadByIndex(row)->listName;
    // The choice is copied into two sets of fields, the screen's own (card, rboo, lboo, hboo) and
    // the cast's. Both must agree with the widgets.
    QCOMPARE(r.card, name);
    QCOMPARE(r.rboo, toFlag(reversed));
    QCOMPARE(r.lboo, toFlag(minor));
    QCOMPARE(r.hboo, toFlag(major));
    QCOMPARE(r.isManualPick, toFlag(manual));
    QCOMPARE(r.startedByAutoCast, toFlag(!manual));
    QCOMPARE(r.startedByManual, toFlag(manual));
    QCOMPARE(r.spreadName, name);
    QCOMPARE(r.cardCount, SpreadByIndex(row)->cardCount);
    QCOMPARE(r.minorOnly, toFlag(minor));
    QCOMPARE(r.majorOnly, toFlag(major));
    QCOMPARE(r.allowReversed, toFlag(reversed));
    // Minor only and major only are never both set, whatever the clicks.
    QVERIFY(!(r.minorOnly == FlagTrue && r.majorOnly == FlagTrue));
    QCOMPARE(f->platform.pauses, pauses);

    // The screen closed as navigation: the program goes on.
    QVERIFY(!tarot || !tarot->isVisible());
    QCOMPARE(f->platform.endCount, 0);
}

void TestTarot::waitPanelIsPaintedBeforePause()
{
    frmTarot *tarot = f->enterQuerent(QStringLiteral("Ann"), QStringLiteral("Peru"), {});
    // One click turns reversed off, giving upright only, the case in which AutoCast pauses.
    clickBox(child<QCheckBox>(tarot, "chkRev")); // upright only: the cast waits
    // Counts paint events on the wait panel from here on.
    EventProbe paints(child<QFrame>(tarot, "picMessage"), QEvent::Paint, {});
    bool visibleAtPause = false;
    int paintsAtPause = -1;
    // Called by the platform at the pause, so it captures the panel's state at that moment and not
    // after the pause returns.
    f->platform.onPause = [&] {
        visibleAtPause = child<QFrame>(tarot, "picMessage")->isVisible();
        paintsAtPause = paints.count;
    };
    QTest::mouseClick(child<QPushButton>(tarot, "cmdAuto"), Qt::LeftButton);

    QCOMPARE(f->platform.pauses, QList<int>{3000});
    QVERIFY(visibleAtPause);
    // A paint count above zero at the pause means the panel was drawn before the blocking pause,
    // not merely marked visible.
    QVERIFY2(paintsAtPause > 0, "the wait panel must be on screen before the program pauses");
    QCOMPARE(child<QLabel>(tarot, "lblWait")->text(), QStringLiteral("Kesto is generating the Tarot result...."));
    QCOMPARE(child<QLabel>(tarot, "lblPleaseWait")->text(), QStringLiteral("Please Wait ..."));
}

void TestTarot::backOpensEmptyQuerentScreenKeepingValues()
{
    frmTarot *first = f->enterQuerent(QStringLiteral("Ann"), QStringLiteral("Peru"), QStringLiteral("Why?"));
    // Changes the reversed box, the major box and the row, so that the second screen can be seen
    // to start from its defaults again.
    clickBox(child<QCheckBox>(first, "chkRev"));
    clickBox(child<QCheckBox>(first, "chkHA"));
    clickRow(child<QListWidget>(first, "lstOption"), 5);
    QTest::mouseClick(child<QPushButton>(first, "cmdBack"), Qt::LeftButton);

    QCOMPARE(f->platform.endCount, 0);
    QVERIFY(!first->isVisible());
    frmFront *front = f->shell.querentScreen();
    QVERIFY(front->isVisible());
    // The querent screen comes back with empty boxes and the default date of January 1, 1980,
    // while the record below keeps what was typed.
    QCOMPARE(child<QLineEdit>(front, "txtName")->text(), QString());
    QCOMPARE(child<QLineEdit>(front, "txtCountry")->text(), QString());
    QCOMPARE(child<QPlainTextEdit>(front, "txtQuestion")->toPlainText(), QString());
    QCOMPARE(child<QComboBox>(front, "cmbMonth")->currentText(), QStringLiteral("January"));
    QCOMPARE(child<QComboBox>(front, "cmbDate")->currentText(), QStringLiteral("1"));
    QCOMPARE(child<QComboBox>(front, "cmbYear")->currentText(), QStringLiteral("1980"));
    QCOMPARE(f->session.reading.strName, QStringLiteral("Ann"));
    QCOMPARE(f->session.reading.strCountry, QStringLiteral("Peru"));
    QCOMPARE(f->session.reading.strQ, QStringLiteral("Why?"));

    // Next again: a fresh spread screen with the new querent and its start states.
    QTest::keyClicks(child<QLineEdit>(front, "txtName"), QStringLiteral("Bob"));
    QTest::mouseClick(child<QPushButton>(front, "cmdNext"), Qt::LeftButton);
    frmTarot *second = f->shell.spreadScreen();
    // Next builds a new spread screen instead of reusing the one Back closed.
    QVERIFY(second != first);
    QVERIFY(child<QLabel>(second, "lblInfo")->text().startsWith(QStringLiteral("Name: Bob     ")));
    // The new screen shows the start states (row 0, ten cards, reversed on, major off), even
    // though the first screen had changed all of them.
    QCOMPARE(child<QListWidget>(second, "lstOption")->currentRow(), 0);
    QCOMPARE(f->session.reading.no, 10);
    QVERIFY(child<QCheckBox>(second, "chkRev")->isChecked());
    QVERIFY(!child<QCheckBox>(second, "chkHA")->isChecked());
    // The main window, made on the first pass, shows the querent of the second.
    QCOMPARE(f->shell.existingMainWindow()->findChild<QLineEdit *>(QStringLiteral("txtName"))->text(),
             QStringLiteral("Bob"));
}

void TestTarot::exitEndsProgram_data()
{
    // The object name of the button or action to use. An empty name means closing the window by
    // its close box.
    QTest::addColumn<QString>("how");
    QTest::newRow("exit button") << QStringLiteral("cmdCancel");
    QTest::newRow("file exit") << QStringLiteral("mnuExit");
    QTest::newRow("close box") << QString();
}

void TestTarot::exitEndsProgram()
{
    QFETCH(QString, how);
    frmTarot *tarot = f->enterQuerent(QStringLiteral("Ann"), QStringLiteral("Peru"), {});
    // close() goes through the window's close event, as the close box does.
    if (how.isEmpty())
        tarot->close();
    else if (auto *button = tarot->findChild<QPushButton *>(how))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        tarot->findChild<QAction *>(how)->trigger();
    // Each way out ends the program exactly once, hides the screen and makes no pause.
    QCOMPARE(f->platform.endCount, 1);
    QVERIFY(!tarot->isVisible());
    QVERIFY(f->platform.pauses.isEmpty());
    // The main window made by Next was never shown; ending the program closes it as well.
    QVERIFY(!f->shell.existingMainWindow());
}

void TestTarot::modeScreenToCardTable()
{
    // Starts one step earlier than enterQuerent, at the mode screen, so that the reading mode
    // comes from the option button.
    f->shell.showModeScreen();
    frmOpen *open = f->shell.modeScreen();
    clickBox(child<QRadioButton>(open, "optReading"));
    QTest::mouseClick(child<QPushButton>(open, "cmdContd"), Qt::LeftButton);
    QCOMPARE(f->session.reading.readingMode, FlagTrue);

    frmFront *front = f->shell.querentScreen();
    QVERIFY(front->isVisible());
    QTest::keyClicks(child<QLineEdit>(front, "txtName"), QStringLiteral("Ann"));
    // Indices 2, 6 and 75 pick March, 7 and 1975, as the txtDOB check below expects.
    child<QComboBox>(front, "cmbMonth")->setCurrentIndex(2);
    child<QComboBox>(front, "cmbDate")->setCurrentIndex(6);
    child<QComboBox>(front, "cmbYear")->setCurrentIndex(75);
    QTest::keyClicks(child<QLineEdit>(front, "txtCountry"), QStringLiteral("Peru"));
    QTest::keyClicks(child<QPlainTextEdit>(front, "txtQuestion"), QStringLiteral("Where next?"));
    QTest::mouseClick(child<QPushButton>(front, "cmdNext"), Qt::LeftButton);

    // Next made the main window in its reading arrangement; it is not on screen yet.
    frmMDI *frame = f->shell.existingMainWindow();
    QVERIFY(frame);
    QVERIFY(!frame->isVisible());
    QCOMPARE(frame->findChild<QLineEdit *>(QStringLiteral("txtName"))->text(), QStringLiteral("Ann"));
    QCOMPARE(frame->findChild<QLineEdit *>(QStringLiteral("txtDOB"))->text(), QStringLiteral("March 7, 1975"));

    // QPointer, because the cast may delete the spread screen.
    QPointer<frmTarot> tarot = f->shell.spreadScreen();
    QVERIFY(tarot->isVisible());
    // The card table comes up inside the main window: what the record holds at that moment.
    CurrentReading atCardTable;
    bool spreadScreenStillOpen = false;
    // Takes a copy of the record, and notes whether the spread screen is still open, at the moment
    // the main window is shown.
    EventProbe shown(frame, QEvent::Show, [&] {
        atCardTable = f->session.reading;
        spreadScreenStillOpen = tarot && tarot->isVisible();
    });
    QTest::mouseClick(child<QPushButton>(tarot, "cmdAuto"), Qt::LeftButton);

    QCOMPARE(shown.count, 1);
    QVERIFY(frame->isVisible());
    // The main window appears while the spread screen is still open, and the spread screen closes
    // afterwards.
    QVERIFY(spreadScreenStillOpen);
    QVERIFY(!tarot || !tarot->isVisible());
    QCOMPARE(atCardTable.spreadName, QStringLiteral("Celtic Cross"));
    QCOMPARE(atCardTable.cardCount, 10);
    QCOMPARE(atCardTable.allowReversed, FlagTrue);
    QCOMPARE(atCardTable.minorOnly, FlagFalse);
    QCOMPARE(atCardTable.majorOnly, FlagFalse);
    QCOMPARE(atCardTable.startedByAutoCast, FlagTrue);
    QCOMPARE(atCardTable.startedByManual, FlagFalse);
    QCOMPARE(atCardTable.isManualPick, FlagFalse);
    // No cards are drawn yet when the card table appears. The record holds only the choice: the
    // start row, reversed allowed and no arcana limit.
    QVERIFY(!IsArrayDimensioned(atCardTable.drawnCards));
    QCOMPARE(atCardTable.strDOB, QStringLiteral("March 7, 1975"));
    // Reversed cards were allowed, so this AutoCast makes no pause.
    QVERIFY(f->platform.pauses.isEmpty());

    QCOMPARE(frame->findChild<QLineEdit *>(QStringLiteral("txtName"))->text(), QStringLiteral("Ann"));
    QCOMPARE(frame->findChild<QLineEdit *>(QStringLiteral("txtCountry"))->text(), QStringLiteral("Peru"));
    QCOMPARE(frame->findChild<QPlainTextEdit *>(QStringLiteral("txtQ"))->toPlainText(), QStringLiteral("Where next?"));
    // In the reading arrangement the top and right panels show and the left one stays hidden.
    QVERIFY(child<QWidget>(frame, "picTop")->isVisible());
    QVERIFY(child<QWidget>(frame, "picRight")->isVisible());
    QVERIFY(!child<QWidget>(frame, "picLeft")->isVisible());
    QCOMPARE(f->platform.endCount, 0);
}


namespace {

// Builds a user spread whose positions are named Place 1 to Place n and laid out six to a row,
// 2300 apart across and 3700 down. For example, i = 7 sits at (2300, 3700). The last field is true
// only for the second position.
SpreadDefinition userSpread(const QString &name, int positions)
{
    SpreadDefinition spread;
    spread.listName = name;
    spread.description = name + QStringLiteral(" described.");
    for (int i = 0; i < positions; ++i)
        spread.positions.append(SpreadPlace{QStringLiteral("Place %1").arg(i + 1), QStringLiteral("Meaning."),
                                            PositionJoin::Below, QPoint((i % 6) * 2300, (i / 6) * 3700), i == 1});
    return spread;
}

} // namespace

// With spreads of their own, the user finds them after the eight in the list and, after a
// separator, in the spread menu; choosing one shows its description and its pattern, and the
// cast takes a copy of it. Without any, the list and the menu hold the eight alone.
void TestTarot::userSpreadsFollowTheEight()
{
    {
        // First pass with no user spreads saved: the list and the spread menu hold only the
        // built-in spreads.
        QPointer<frmTarot> plain = f->enterQuerent(QStringLiteral("Ann"), QStringLiteral("Peru"), {});
        QCOMPARE(child<QListWidget>(plain, "lstOption")->count(), kSpreadCount);
        QCOMPARE(child<QMenu>(plain, "mnuChoose")->actions().size(), kSpreadCount);
        // Closes the screen as navigation and flushes deferred deletes, so the next enterQuerent
        // builds a new screen that reads the saved spreads.
        plain->closeForNavigation();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The second name holds an ampersand, to check how it is shown in the list and in the menu.
    const QList<SpreadDefinition> own{userSpread(QStringLiteral("Crossroads"), 3),
                                      userSpread(QStringLiteral("Salt & Pepper"), 12)};
    QVERIFY(f->session.userSpreads()->save(own));
    QPointer<frmTarot> tarot = f->enterQuerent(QStringLiteral("Ann"), QStringLiteral("Peru"), {});
    QCOMPARE(child<QListWidget>(tarot, "lstOption")->count(), kSpreadCount + 2);
    QCOMPARE(child<QListWidget>(tarot, "lstOption")->item(kSpreadCount + 1)->text(), QStringLiteral("Salt & Pepper"));
    const QList<QAction *> entries = child<QMenu>(tarot, "mnuChoose")->actions();
    // The menu has the built-in entries, one separator, then one entry per user spread, in saved
    // order.
    QCOMPARE(entries.size(), kSpreadCount + 3);
    QVERIFY(entries.at(kSpreadCount)->isSeparator());
    // In action text a single & marks a mnemonic, so the name appears with it doubled. The list
    // row shows the plain name.
    QCOMPARE(entries.at(kSpreadCount + 2)->text(), QStringLiteral("Salt && Pepper"));

    entries.at(kSpreadCount + 2)->trigger();
    QCOMPARE(child<QListWidget>(tarot, "lstOption")->currentRow(), kSpreadCount + 1);
    QCOMPARE(child<QPlainTextEdit>(tarot, "txtDisp")->toPlainText(), own[1].description);
    QCOMPARE(f->session.reading.no, 12);
    // No picture file exists for a user spread, yet the label holds a pixmap: the spread's
    // pattern. Its accessible name carries the spread name.
    QVERIFY(!child<QLabel>(tarot, "pctCard")->pixmap().isNull());
    QCOMPARE(child<QLabel>(tarot, "pctCard")->accessibleName(), QStringLiteral("Spread picture: Salt & Pepper"));

    // The first user spread sits right after the built-in rows.
    clickRow(child<QListWidget>(tarot, "lstOption"), kSpreadCount);
    child<QAction>(tarot, "mnuManual")->trigger();
    const CurrentReading &r = f->session.reading;
    QCOMPARE(r.spreadName, QStringLiteral("Crossroads"));
    QCOMPARE(r.cardCount, 3);
    QVERIFY(r.userSpread);
    // The cast holds its own copy of the chosen spread, equal to what was saved.
    QCOMPARE(*r.userSpread, own[0]);
    // A copy: the user's spreads changing later leaves the cast as it was.
    QVERIFY(f->session.userSpreads()->save({}));
    QCOMPARE(r.userSpread->positions.size(), 3);
}

// A spread of more positions than the chosen part of the deck holds cannot finish a draw: it is
// refused with a message before anything of the cast happens, and the screen stays.
void TestTarot::userSpreadBeyondTheDeckPartIsRefused()
{
    // One user spread of 30 positions, more than the major arcana alone holds.
    QVERIFY(f->session.userSpreads()->save({userSpread(QStringLiteral("Thirty"), 30)}));
    QPointer<frmTarot> tarot = f->enterQuerent(QStringLiteral("Ann"), QStringLiteral("Peru"), {});
    clickRow(child<QListWidget>(tarot, "lstOption"), kSpreadCount);
    // Major only, so the draw has 22 cards to take from.
    clickBox(child<QCheckBox>(tarot, "chkHA"));
    child<QAction>(tarot, "mnuAutoCast")->trigger();
    // Exactly one message, naming the 22 cards. There was no pause, the screen is still shown and
    // no AutoCast was started.
    QCOMPARE(f->platform.messages.size(), 1);
    QVERIFY(f->platform.messages.first().text.contains(QStringLiteral("only 22 cards")));
    QVERIFY(f->platform.pauses.isEmpty());
    QVERIFY(tarot && tarot->isVisible());
    QCOMPARE(f->session.reading.startedByAutoCast, FlagFalse);

    // With the whole deck it goes ahead.
    clickBox(child<QCheckBox>(tarot, "chkHA"));
    child<QAction>(tarot, "mnuManual")->trigger();
    QCOMPARE(f->platform.messages.size(), 1);
    QCOMPARE(f->session.reading.cardCount, 30);
}


// Spreads > Design Spreads... opens the designer (once, however often it is asked for); what
// it saves shows in the open spread screen's list at once.
void TestTarot::designerOpensFromTheScreenAndItsSavesAreListed()
{
    QPointer<frmTarot> tarot = f->enterQuerent(QStringLiteral("Ann"), QStringLiteral("Peru"), {});
    // The designer entry is looked up by name; the menu bar must end with Spreads and then Decks.
    auto *design = tarot->findChild<QAction *>(QStringLiteral("mnuDesignSpreads"));
    QVERIFY(design);
    const QList<QAction *> bar = tarot->menuBar()->actions();
    QCOMPARE(bar.at(bar.size() - 2)->text(), QStringLiteral("&Spreads"));
    QCOMPARE(bar.last()->text(), QStringLiteral("&Decks"));
    design->trigger();
    QPointer<frmSpreadDesigner> designer = f->shell.existingSpreadDesigner();
    QVERIFY(designer && designer->isVisible());
    // A second trigger leaves the same designer instance open.
    design->trigger();
    QCOMPARE(f->shell.existingSpreadDesigner(), designer.data());

    // The save goes straight to the store, so the designer's signal is emitted by hand. The open
    // spread screen must rebuild its list from it at once.
    QVERIFY(f->session.userSpreads()->save({userSpread(QStringLiteral("Crossroads"), 3)}));
    Q_EMIT designer->spreadsChanged();
    QCOMPARE(child<QListWidget>(tarot, "lstOption")->count(), kSpreadCount + 1);
    QCOMPARE(child<QListWidget>(tarot, "lstOption")->item(kSpreadCount)->text(), QStringLiteral("Crossroads"));
    designer->close();
}


// A spreads file that is no spreads file is moved aside: the spread screen lists the eight, and
// the user is told once where the file went, not again by the designer.
void TestTarot::damagedSpreadsFileIsToldOnceAndSetAside()
{
    // The spreads file lives in the journal folder, which may not exist yet in a fresh fixture.
    const QString folder = f->session.journal.folder();
    QVERIFY(QDir().mkpath(folder));
    QFile damaged(folder + QStringLiteral("/") + UserSpreadStore::fileName());
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // Content that starts like a spreads file but is cut off inside the spreads array, so it
    // cannot be read.
    damaged.write("{\"format\": \"kesto-spreads\", \"version\": 1, \"spreads\": [");
    damaged.close();

    QPointer<frmTarot> tarot = f->enterQuerent(QStringLiteral("Ann"), QStringLiteral("Peru"), {});
    // Opening the screen lists only the built-in spreads and gives exactly one message, which
    // names the file the damaged one was moved to. That file exists.
    QCOMPARE(child<QListWidget>(tarot, "lstOption")->count(), kSpreadCount);
    QCOMPARE(f->platform.messages.size(), 1);
    const QString movedTo = f->session.userSpreads()->movedAsidePath();
    QVERIFY(!movedTo.isEmpty());
    QVERIFY(f->platform.messages.first().text.contains(QFileInfo(movedTo).fileName()));
    QVERIFY(QFileInfo::exists(movedTo));
    // Opening the designer reads the same store but adds no second message.
    f->shell.showSpreadDesigner();
    QCOMPARE(f->platform.messages.size(), 1);
    f->shell.existingSpreadDesigner()->close();
}

// Builds the application object and runs every private slot above as a test. The moc include is
// needed because TestTarot is declared with Q_OBJECT in this source file.
QTEST_MAIN(TestTarot)
#include "tst_tarot.moc"
