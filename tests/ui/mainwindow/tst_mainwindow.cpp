// The main window: its panels in both arrangements, the layout rule, its load, how it comes
// on screen, Start Again and Exit, and its page links.
#include "appfixture.h"
#include "core/online/modhelp.h"
#include "core/reading/richtext.h"
#include "findchild.h"
#include "ui/mainwindow/frmmdi.h"
#include "ui/shell/frmopen.h"
#include "ui/widgets/linklabel.h"
#include "ui/widgets/twipsplacement.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

#include <memory>

using namespace kesto;
using namespace kesto::test;

namespace {

// Extends AppFixture, whose shell, session, platform and folder members the tests below reach
// through `f`. A new Fixture is built for every test run, so each run starts without a main
// window.
struct Fixture : AppFixture
{
    // The frame as the dictionary or the reading brings it on screen.
    frmMDI *shownFrame(bool dictionary)
    {
        // The shell's accessor hands back the window that already exists, or makes one, so
        // `arrangements` gets the same frame it loaded itself. The arrangement is applied before
        // `showFrame`, so the frame first appears already laid out for that mode.
        frmMDI *frame = shell.mainWindow();
        if (dictionary)
            frame->applyDictionaryArrangement();
        else
            frame->applyReadingArrangement();
        frame->showFrame();
        // QVERIFY returns from the enclosing function on failure, and that function must return
        // void. Running it inside an immediately called lambda lets this helper, which returns a
        // frame, use it. A failed wait is still recorded, and the frame is returned anyway.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(frame)); }();
        return frame;
    }
};

// Compares a length of the frame `frame` in twips, allowing for the rounding of one pixel.
#define COMPARE_TWIPS(actualPixels, expectedTwips)                \
    QVERIFY2(qAbs(twips(frame, actualPixels) - (expectedTwips)) <= 15, \
             qPrintable(QStringLiteral("%1 twips, expected %2").arg(twips(frame, actualPixels)).arg(expectedTwips)))

} // namespace

// Each test slot works on its own Fixture, built in `init` and torn down in `cleanup`. QtTest
// calls both around every test function and around every data row.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every data row, so no window, reading field or platform counter
    // carries over from an earlier row.
    void init() { f = std::make_unique<Fixture>(); }
    void cleanup()
    {
        // The fixture goes first, so its shell and windows are released before the flush below.
        f.reset();
        // Widgets closed with a deferred delete are only destroyed when their posted events run.
        // Flushing here keeps a closed frame from one test from living on into the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void loadCopiesQuerent();
    void designTexts();
    // Each `_data` slot declares columns and rows, and QtTest runs the slot with the same name
    // once per row.
    void arrangements_data();
    void arrangements();
    void layoutRule_data();
    void layoutRule();
    void comesOnScreenWithFirstChild();
    void dictionaryFromModeScreen();
    void startAgainReturnsToModeScreen_data();
    void startAgainReturnsToModeScreen();
    void exitEndsProgram_data();
    void exitEndsProgram();
    void pageLinks_data();
    void pageLinks();

private:
    // Null between `cleanup` and the next `init`.
    std::unique_ptr<Fixture> f;
};

// Loading the window copies the session's querent into read-only fields before anything is shown.
// An empty date of birth stays empty, and the line break in the question is kept.
void TestMainWindow::loadCopiesQuerent()
{
    CurrentReading &r = f->session.reading;
    r.strName = QStringLiteral("Ann");
    r.strDOB = QString();
    r.strCountry = QStringLiteral("Peru");
    r.strQ = QStringLiteral("Where?\nAnd when?");
    // With the platform online, the load records a connection, which the check on
    // `internetConnected` below expects as 1.
    f->platform.online = true;

    // Asking for the window creates and loads it, but does not show it.
    frmMDI *frame = f->shell.mainWindow();
    QVERIFY(!frame->isVisible());
    QCOMPARE(frame->findChild<QLineEdit *>(QStringLiteral("txtName"))->text(), QStringLiteral("Ann"));
    QCOMPARE(frame->findChild<QLineEdit *>(QStringLiteral("txtDOB"))->text(), QString());
    QCOMPARE(frame->findChild<QLineEdit *>(QStringLiteral("txtCountry"))->text(), QStringLiteral("Peru"));
    QCOMPARE(frame->findChild<QPlainTextEdit *>(QStringLiteral("txtQ"))->toPlainText(),
             QStringLiteral("Where?\nAnd when?"));
    QVERIFY(frame->findChild<QLineEdit *>(QStringLiteral("txtName"))->isReadOnly());
    QVERIFY(frame->findChild<QPlainTextEdit *>(QStringLiteral("txtQ"))->isReadOnly());
    QCOMPARE(f->session.internetConnected, 1);
    // The key list's only column is 200 twips narrower than the list. For example, a list 2925
    // twips wide gets a 2725-twip column, within the macro's 15-twip rounding allowance.
    COMPARE_TWIPS(child<QTreeWidget>(frame, "lstKeys")->columnWidth(0),
                  twips(frame, child<QTreeWidget>(frame, "lstKeys")->width()) - 200);
    // The keyword update entry is off after load; `arrangements` shows it enabled only in the
    // dictionary arrangement.
    QVERIFY(!child<QAction>(frame, "mnuUpdateKey")->isEnabled());
    QVERIFY(child<QRadioButton>(frame, "optExact")->isChecked());

    // The reading display starts with its placeholder paragraph; the report writes through
    // its rich-text operations.
    QCOMPARE(frame->findChild<QTextEdit *>(QStringLiteral("rtbDisp1"))->toPlainText(), QStringLiteral("RichTextBox1"));
    // The frame's rich-text accessor reads the same document as the `rtbDisp1` box, so both give
    // the placeholder.
    QCOMPARE(frame->readingDisplay().text(), QStringLiteral("RichTextBox1"));
    // The document's default font is 8.5-point Verdana, an exact comparison of the point size.
    QCOMPARE(frame->findChild<QTextEdit *>(QStringLiteral("rtbDisp1"))->document()->defaultFont().pointSizeF(), 8.5);
    QCOMPARE(frame->findChild<QTextEdit *>(QStringLiteral("rtbDisp1"))->document()->defaultFont().family(),
             QStringLiteral("Verdana"));

    // The same accessor hands back the same window until it is closed.
    QCOMPARE(f->shell.mainWindow(), frame);
}

void TestMainWindow::designTexts()
{
    frmMDI *frame = f->shell.mainWindow();
    QCOMPARE(frame->windowTitle(), QStringLiteral("Kesto v1.55"));

    // The menu bar as it shows before a mode is entered: the View menu of a reading follows
    // the other menus and shows in the reading arrangement only.
    QStringList menuBar;
    // Only visible top-level actions are collected, so menus that are present but hidden before a
    // mode is chosen are left out of the comparison.
    for (QAction *a : frame->menuBar()->actions()) {
        if (a->isVisible())
            menuBar.append(a->text());
    }
    // The window's own menus in their order, then the reading journal's, the spread
    // designer's and the decks' menus after them.
    QCOMPARE(menuBar,
             (QStringList{QStringLiteral("&File"), QStringLiteral("&Help"), QStringLiteral("&Donate"),
                          QStringLiteral("Make Money &Online"), QStringLiteral("&Journal"), QStringLiteral("&Spreads"),
                          QStringLiteral("&Decks")}));
    // Separators map to "-", so their places among the entries are checked along with the texts.
    auto entries = [](QMenu *menu) {
        QStringList texts;
        for (QAction *a : menu->actions())
            texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    };
    QCOMPARE(entries(child<QMenu>(frame, "mnuFile")),
             (QStringList{QStringLiteral("&Update"), QStringLiteral("-"), QStringLiteral("&Start Again"),
                          QStringLiteral("-"), QStringLiteral("E&xit")}));
    QCOMPARE(entries(child<QMenu>(frame, "mnuHelp")),
             (QStringList{QStringLiteral("&Online Help"), QStringLiteral("&Visit Us Online"), QStringLiteral("-"),
                          QStringLiteral("Check for Software &Update"), QStringLiteral("-"),
                          QStringLiteral("&About Software")}));

    QStringList toolbar;
    for (QAction *a : child<QToolBar>(frame, "TB")->actions())
        toolbar.append(a->text());
    QCOMPARE(toolbar,
             (QStringList{QStringLiteral("Back"), QStringLiteral("Forward"), QStringLiteral("Stop"),
                          QStringLiteral("Refresh"), QStringLiteral("Home"), QStringLiteral("Search")}));
    // Every toolbar action must carry an icon; the action's text is the failure message, naming
    // the one that lacks it.
    for (QAction *a : child<QToolBar>(frame, "TB")->actions())
        QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));

    QCOMPARE(child<QTreeWidget>(frame, "lstKeys")->headerItem()->text(0), QStringLiteral("Keywords"));
    QCOMPARE(child<QTreeWidget>(frame, "lstKeys")->columnCount(), 1);
    // Only the ends of the two link labels' texts are compared.
    QVERIFY(child<LinkLabel>(frame, "lblCobrand")
                ->text()
                .endsWith(QStringLiteral("Click Here for more info on co-branding.")));
    QVERIFY(child<LinkLabel>(frame, "lblFullBrand")->text().startsWith(QStringLiteral("Home Business Opportunity.")));
    QVERIFY(child<LinkLabel>(frame, "lblFullBrand")->text().endsWith(QStringLiteral("Click here for more details.")));
}

// Two rows, one per arrangement, each listing the panels that must be visible and those that must
// be hidden; `picBottom` is shown in both.
void TestMainWindow::arrangements_data()
{
    QTest::addColumn<bool>("dictionary");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");

    QTest::newRow("reading") << false
                             << QStringList{QStringLiteral("picTop"), QStringLiteral("picRight"),
                                            QStringLiteral("picBottom")}
                             << QStringList{QStringLiteral("TB"), QStringLiteral("picTop2"), QStringLiteral("picLeft")};
    QTest::newRow("dictionary") << true
                                << QStringList{QStringLiteral("TB"), QStringLiteral("picTop2"),
                                               QStringLiteral("picLeft"), QStringLiteral("picBottom")}
                                << QStringList{QStringLiteral("picTop"), QStringLiteral("picRight")};
}

void TestMainWindow::arrangements()
{
    QFETCH(bool, dictionary);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);

    f->platform.online = true;
    f->session.internetConnected = 0;
    // The connection count is cleared both before and after the load. That way the value checked
    // later comes from the arrangement alone: the dictionary arrangement sets it to 1, the reading
    // one leaves it at 0.
    frmMDI *frame = f->shell.mainWindow();
    f->session.internetConnected = 0; // the load tested; the arrangement must test again
    // `shownFrame` gets the same window from the accessor, so this is still the frame loaded just
    // above.
    frame = f->shownFrame(dictionary);

    for (const QString &name : shown)
        QVERIFY2(frame->findChild<QWidget *>(name)->isVisible(), qPrintable(name));
    for (const QString &name : hidden)
        QVERIFY2(!frame->findChild<QWidget *>(name)->isVisible(), qPrintable(name));
    // The keyword update entry is enabled exactly when the dictionary arrangement is in force.
    QCOMPARE(child<QAction>(frame, "mnuUpdateKey")->isEnabled(), dictionary);
    QCOMPARE(f->session.internetConnected, dictionary ? 1 : 0);

    // Docking: tops stack in order, the bottom panel spans the frame, hidden panels leave
    // their room to the client area.
    const QRect client = child<QMdiArea>(frame, "mdiArea")->geometry();
    // QRect::bottom() is inclusive, so `bottom() + 1` being the next panel's top means the two
    // touch with no gap or overlap.
    const QRect bottom = child<QWidget>(frame, "picBottom")->geometry();
    QCOMPARE(bottom.width(), frame->centralWidget()->width());
    COMPARE_TWIPS(bottom.height(), 660);
    QCOMPARE(client.bottom() + 1, bottom.top());
    // Dictionary: the 540-twip toolbar is on top, the 645-twip `picTop2` directly under it, and
    // the client area below that. The 2925-twip `picLeft` runs beside the client for its full
    // height, and the client reaches the frame's right edge.
    if (dictionary) {
        COMPARE_TWIPS(child<QToolBar>(frame, "TB")->height(), 540);
        QCOMPARE(child<QWidget>(frame, "picTop2")->y(), child<QToolBar>(frame, "TB")->geometry().bottom() + 1);
        COMPARE_TWIPS(child<QWidget>(frame, "picTop2")->height(), 645);
        QCOMPARE(client.top(), child<QWidget>(frame, "picTop2")->geometry().bottom() + 1);
        COMPARE_TWIPS(child<QWidget>(frame, "picLeft")->width(), 2925);
        // The keyword panel runs down beside the client area.
        QCOMPARE(child<QWidget>(frame, "picLeft")->y(), client.top());
        QCOMPARE(child<QWidget>(frame, "picLeft")->height(), client.height());
        // `rect()` is in `picLeft`'s own coordinates, so this holds when `cmdDisplay`'s geometry,
        // taken in its parent's coordinates, lies inside `picLeft`.
        QVERIFY(child<QWidget>(frame, "picLeft")->rect().contains(child<QPushButton>(frame, "cmdDisplay")->geometry()));
        QCOMPARE(client.left(), child<QWidget>(frame, "picLeft")->width());
        QCOMPARE(client.right() + 1, frame->centralWidget()->width());
    } else {
        // Reading: the 915-twip `picTop` sits at the very top, the client starts under it at x 0,
        // and the 3735-twip `picRight` begins where the client ends.
        COMPARE_TWIPS(child<QWidget>(frame, "picTop")->height(), 915);
        QCOMPARE(child<QWidget>(frame, "picTop")->y(), 0);
        QCOMPARE(client.top(), child<QWidget>(frame, "picTop")->height());
        QCOMPARE(client.left(), 0);
        COMPARE_TWIPS(child<QWidget>(frame, "picRight")->width(), 3735);
        QCOMPARE(client.right() + 1, child<QWidget>(frame, "picRight")->x());
        QVERIFY(frame->findChild<QTextEdit *>(QStringLiteral("rtbDisp1"))->isVisible());
    }
    // The right-aligned buttons are within the bottom panel in either arrangement.
    QVERIFY(child<QWidget>(frame, "picBottom")->rect().contains(child<QPushButton>(frame, "cmdRestart")->geometry()));
    // Both bottom buttons must lie inside the bottom panel, whichever arrangement is in force.
    QVERIFY(child<QWidget>(frame, "picBottom")->rect().contains(child<QPushButton>(frame, "cmdExit")->geometry()));
}

// Frame sizes are given in twips. The design size is tried in both arrangements, plus one larger
// frame and one frame below 5000 twips high.
void TestMainWindow::layoutRule_data()
{
    QTest::addColumn<bool>("dictionary");
    QTest::addColumn<QSize>("frameTwips");

    QTest::newRow("design size, dictionary") << true << QSize(frmMDI::kDesignWidth, frmMDI::kDesignHeight);
    QTest::newRow("design size, reading") << false << QSize(frmMDI::kDesignWidth, frmMDI::kDesignHeight);
    QTest::newRow("tall and wide") << true << QSize(18000, 13500);
    // Frame height below 5000: the list height would be negative; that step is skipped.
    QTest::newRow("very small, dictionary") << true << QSize(9000, 4200);
    QTest::newRow("very small, reading") << false << QSize(9000, 4200);
}

void TestMainWindow::layoutRule()
{
    QFETCH(bool, dictionary);
    QFETCH(QSize, frameTwips);

    frmMDI *frame = f->shownFrame(dictionary);
    // The list's height before the resize is what the small rows expect to see unchanged
    // afterwards.
    const int listHeightBefore = child<QTreeWidget>(frame, "lstKeys")->height();
    // The rule holds at any size, also below the smallest the window lets a user make it.
    frame->setMinimumSize(0, 0);
    // The size is converted to pixels for the resize. QTRY_COMPARE waits until the window system
    // has applied it.
    frame->resize(px(frame, frameTwips.width()), px(frame, frameTwips.height()));
    QTRY_COMPARE(frame->size(), QSize(px(frame, frameTwips.width()), px(frame, frameTwips.height())));

    // The size is read back in twips, so the expectations use the frame's real size after pixel
    // rounding.
    const int frameWidth = twips(frame, frame->width());
    const int frameHeight = twips(frame, frame->height());
    // The list is 5000 twips shorter than the frame. For example, a 13500-twip frame gives an
    // 8500-twip list, while a 4200-twip frame would give -800, so the list keeps its earlier
    // height.
    if (frameHeight - 5000 < 0)
        QCOMPARE(child<QTreeWidget>(frame, "lstKeys")->height(), listHeightBefore);
    else
        COMPARE_TWIPS(child<QTreeWidget>(frame, "lstKeys")->height(), frameHeight - 5000);
    // The list sits below the search button, and the display button starts on the pixel right
    // after the list's last row.
    QVERIFY(child<QTreeWidget>(frame, "lstKeys")->y() > child<QPushButton>(frame, "cmdSearch")->geometry().bottom());
    QCOMPARE(child<QPushButton>(frame, "cmdDisplay")->y(),
             child<QTreeWidget>(frame, "lstKeys")->geometry().bottom() + 1);
    COMPARE_TWIPS(child<QPushButton>(frame, "cmdDisplay")->height(), 500);
    // The four keyword controls share `picLeft`'s left edge.
    for (QWidget *w : {static_cast<QWidget *>(child<QLineEdit>(frame, "txtKey")),
                       static_cast<QWidget *>(child<QTreeWidget>(frame, "lstKeys")),
                       static_cast<QWidget *>(child<QPushButton>(frame, "cmdSearch")),
                       static_cast<QWidget *>(child<QPushButton>(frame, "cmdDisplay"))})
        QCOMPARE(w->x(), child<QWidget>(frame, "picLeft")->x());
    // The key box is 75 twips narrower than `picLeft`, and the list and display button are 50
    // twips narrower. With a 2925-twip panel that gives 2850 and 2875 twips.
    COMPARE_TWIPS(child<QLineEdit>(frame, "txtKey")->width(), twips(frame, child<QWidget>(frame, "picLeft")->width()) - 75);
    COMPARE_TWIPS(child<QTreeWidget>(frame, "lstKeys")->width(),
                  twips(frame, child<QWidget>(frame, "picLeft")->width()) - 50);
    COMPARE_TWIPS(child<QPushButton>(frame, "cmdDisplay")->width(),
                  twips(frame, child<QWidget>(frame, "picLeft")->width()) - 50);
    // The display's height stays 8875 twips in every row, whatever the frame size or arrangement.
    COMPARE_TWIPS(frame->findChild<QTextEdit *>(QStringLiteral("rtbDisp1"))->height(), 8875);
    // The display button is required to lie inside `picLeft` only in the dictionary arrangement
    // and at the design height or taller.
    if (dictionary && frameHeight >= frmMDI::kDesignHeight)
        QVERIFY(child<QWidget>(frame, "picLeft")->rect().contains(child<QPushButton>(frame, "cmdDisplay")->geometry()));

    // The bottom buttons chain leftward from the frame's right edge. Restart sits 300 twips in,
    // Donate 100 twips to its left, and Exit 100 twips left of Donate. For example, a 12000-twip
    // frame with a 1200-twip Restart button puts Restart at 10500.
    const int restartLeft = frameWidth - twips(frame, child<QPushButton>(frame, "cmdRestart")->width()) - 300;
    COMPARE_TWIPS(child<QPushButton>(frame, "cmdRestart")->x(), restartLeft);
    const int donateLeft = restartLeft - twips(frame, child<QPushButton>(frame, "cmdDonate")->width()) - 100;
    COMPARE_TWIPS(child<QPushButton>(frame, "cmdDonate")->x(), donateLeft);
    COMPARE_TWIPS(child<QPushButton>(frame, "cmdExit")->x(),
                  donateLeft - twips(frame, child<QPushButton>(frame, "cmdExit")->width()) - 100);
}

// Applying an arrangement does not show the frame. It comes on screen only when its first MDI
// child is shown.
void TestMainWindow::comesOnScreenWithFirstChild()
{
    frmMDI *frame = f->shell.mainWindow();
    frame->applyReadingArrangement();
    QVERIFY(!frame->isVisible());

    auto *content = new QWidget;
    content->setWindowTitle(QStringLiteral("child"));
    QMdiSubWindow *sub = child<QMdiArea>(frame, "mdiArea")->addSubWindow(content);
    QVERIFY(!frame->isVisible()); // added, not yet shown
    sub->show();
    // Showing the sub-window also brought its hidden frame on screen.
    QVERIFY(frame->isVisible());
    QVERIFY(sub->isVisible());

    // Closing the frame closes its children too.
    QPointer<QMdiSubWindow> guard(sub);
    frame->close();
    // Deferred deletes are flushed, so a child destroyed with the frame leaves the guard null. If
    // it survives, it must at least be hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard || !guard->isVisible());
}

void TestMainWindow::dictionaryFromModeScreen()
{
    f->folder.writeFile(QStringLiteral("tarot.dll"), QByteArray("dictionary"));
    f->platform.online = true;
    f->shell.showModeScreen();
    QPointer<frmOpen> open = f->shell.modeScreen();
    QRadioButton *dictionary = child<QRadioButton>(open, "optDictionary");
    // The click lands 6 pixels in from the radio button's left edge at half its height, rather
    // than at QTest's default centre point.
    QTest::mouseClick(dictionary, Qt::LeftButton, {}, QPoint(6, dictionary->height() / 2));
    QTest::mouseClick(child<QPushButton>(open, "cmdContd"), Qt::LeftButton);

    // The mode screen is gone or hidden, and the program has not ended.
    QVERIFY(!open || !open->isVisible());
    QCOMPARE(f->platform.endCount, 0);
    QCOMPARE(f->session.reading.readingMode, FlagFalse);
    // `existingMainWindow` only reports a window; it does not make one, so a non-null result means
    // continuing from the mode screen created the frame.
    frmMDI *frame = f->shell.existingMainWindow();
    QVERIFY(frame);
    QVERIFY(frame->isVisible());
    QVERIFY(child<QWidget>(frame, "picLeft")->isVisible());
    QVERIFY(child<QToolBar>(frame, "TB")->isVisible());
    QVERIFY(!child<QWidget>(frame, "picTop")->isVisible());
    QVERIFY(!child<QWidget>(frame, "picRight")->isVisible());
    QVERIFY(child<QAction>(frame, "mnuUpdateKey")->isEnabled());
    // Entering the dictionary arrangement tested the connection and, with the platform online,
    // recorded it.
    QCOMPARE(f->session.internetConnected, 1);
    // No reading was made in this run: the hidden querent fields are empty.
    QCOMPARE(frame->findChild<QLineEdit *>(QStringLiteral("txtName"))->text(), QString());
}

void TestMainWindow::startAgainReturnsToModeScreen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("start again button") << QStringLiteral("cmdRestart");
    QTest::newRow("file start again") << QStringLiteral("mnuStart");
}

// The querent name is changed between the two windows. The fresh window showing "Bob" therefore
// proves it loaded the session again and did not reuse the old frame's fields.
void TestMainWindow::startAgainReturnsToModeScreen()
{
    QFETCH(QString, how);
    f->session.reading.strName = QStringLiteral("Ann");
    QPointer<frmMDI> frame = f->shownFrame(false);
    // The control is looked up by object name as a button first. When no button has that name, it
    // is an action and is triggered directly.
    if (auto *button = frame->findChild<QPushButton *>(how))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        frame->findChild<QAction *>(how)->trigger();

    QCOMPARE(f->platform.endCount, 0);
    // The QPointer is null if the frame was deleted, so either outcome passes as long as the old
    // frame is not visible.
    QVERIFY(!frame || !frame->isVisible());
    QVERIFY(f->shell.modeScreen()->isVisible());
    // No main window exists after Start Again, so the next `mainWindow()` call must build a new
    // one.
    QVERIFY(!f->shell.existingMainWindow());

    // The next use creates a fresh window that reads the querent again.
    f->session.reading.strName = QStringLiteral("Bob");
    frmMDI *fresh = f->shell.mainWindow();
    QVERIFY(fresh != frame.data());
    QCOMPARE(fresh->findChild<QLineEdit *>(QStringLiteral("txtName"))->text(), QStringLiteral("Bob"));
}

// An empty name stands for closing the frame through its close box rather than through a control.
void TestMainWindow::exitEndsProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("exit button") << QStringLiteral("cmdExit");
    QTest::newRow("file exit") << QStringLiteral("mnuExit");
    QTest::newRow("close box") << QString();
}

void TestMainWindow::exitEndsProgram()
{
    QFETCH(QString, how);
    frmMDI *frame = f->shownFrame(true);
    if (how.isEmpty())
        frame->close();
    else if (auto *button = frame->findChild<QPushButton *>(how))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        frame->findChild<QAction *>(how)->trigger();
    // All three routes end the program exactly once.
    QCOMPARE(f->platform.endCount, 1);
    QVERIFY(!frame->isVisible());
}

// Each control is paired with the page key its address is built from. Three controls lead to the
// donate page, and both the business label and the make-money entry lead to the fully branded
// page.
void TestMainWindow::pageLinks_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("pageKey");

    QTest::newRow("donate button") << QStringLiteral("cmdDonate") << QString::fromUtf16(page::donate);
    QTest::newRow("notice donate button") << QStringLiteral("cmdDonate1") << QString::fromUtf16(page::donate);
    QTest::newRow("co-branding label") << QStringLiteral("lblCobrand") << QString::fromUtf16(page::coBrand);
    QTest::newRow("business label") << QStringLiteral("lblFullBrand") << QString::fromUtf16(page::fullyBranded);
    QTest::newRow("online help") << QStringLiteral("mnuOnline") << QString::fromUtf16(page::help);
    QTest::newRow("visit us") << QStringLiteral("mnuVisit") << QString::fromUtf16(page::home);
    QTest::newRow("software update") << QStringLiteral("mnuUpdate") << QString::fromUtf16(page::download);
    QTest::newRow("donate menu") << QStringLiteral("mnuDonate") << QString::fromUtf16(page::donate);
    QTest::newRow("make money") << QStringLiteral("mnuMakeMoney") << QString::fromUtf16(page::fullyBranded);
}

// Controls are tried as a button, then a label, then an action. Exactly one address must be
// opened, the frame stays on screen, and the program does not end.
void TestMainWindow::pageLinks()
{
    QFETCH(QString, control);
    QFETCH(QString, pageKey);
    frmMDI *frame = f->shownFrame(true);
    if (auto *button = frame->findChild<QPushButton *>(control))
        QTest::mouseClick(button, Qt::LeftButton);
    else if (auto *label = frame->findChild<QLabel *>(control))
        QTest::mouseClick(label, Qt::LeftButton);
    else
        frame->findChild<QAction *>(control)->trigger();
    QCOMPARE(f->platform.openedAddresses, QStringList{MakerPageAddress(pageKey)});
    QVERIFY(frame->isVisible());
    QCOMPARE(f->platform.endCount, 0);
}

// QTEST_MAIN supplies `main`. The moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
