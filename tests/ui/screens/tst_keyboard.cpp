// The program by keyboard alone: a whole automatic reading and a whole manual pick, from the
// mode screen to the report, driven by key events sent where the focus is; the card table's
// focus and Tab order; the spread screen's command keys.
#include "findchild.h"
#include "readingwalk.h"
#include "ui/widgets/keyboard.h"
#include "ui/widgets/linklabel.h"

#include "core/reading/placement.h"
#include "core/reading/spreads.h"
#include "ui/journal/frmjournal.h"
#include "ui/mainwindow/frmmdi.h"
#include "ui/screens/cardcloseup.h"
#include "ui/screens/frmauto.h"
#include "ui/screens/frmmanual.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <memory>

using namespace kesto;
using namespace kesto::test;

namespace {

// The widget a key goes to: the focus widget of the active window.
QWidget *keyTarget()
{
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = keyTarget();
    QVERIFY2(target, "no window has the focus");
    QTest::keyClick(target, key, modifiers);
}

void type(const QString &text)
{
    QWidget *target = keyTarget();
    QVERIFY(target);
    QTest::keyClicks(target, text);
}

// Waits until the window is the application's active window, where keys go.
bool waitActive(QWidget *window)
{
    return window && QTest::qWaitFor([window] { return QApplication::activeWindow() == window->window(); });
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReadingWalk> w;

    // Mode screen to the spread screen by keys: Space takes Tarot Reading, Enter presses
    // Continue, the name is typed, Alt+N presses Next.
    frmTarot *keysToSpreadScreen()
    {
        w->shell.showModeScreen();
        frmOpen *open = w->shell.modeScreen();
        if (!waitActive(open))
            return nullptr;
        child<QRadioButton>(open, "optReading")->setFocus();
        press(Qt::Key_Space);
        press(Qt::Key_Return);
        frmFront *front = w->shell.querentScreen();
        if (!front || !waitActive(front))
            return nullptr;
        type(QStringLiteral("Ann"));
        press(Qt::Key_N, Qt::AltModifier);
        if (!QTest::qWaitFor([&] { return w->shell.spreadScreen() && w->shell.spreadScreen()->isVisible(); }))
            return nullptr;
        frmTarot *tarot = w->shell.spreadScreen();
        return waitActive(tarot) ? tarot : nullptr;
    }

    // Tab until the focus is on a widget matching the test; false after a full round.
    static bool tabTo(const std::function<bool(QWidget *)> &test, int limit = 60)
    {
        for (int i = 0; i < limit; ++i) {
            if (QWidget *focus = QApplication::focusWidget(); focus && test(focus))
                return true;
            QTest::keyClick(keyTarget(), Qt::Key_Tab);
        }
        return false;
    }

private Q_SLOTS:
    void init() { w = std::make_unique<ReadingWalk>(); }
    void cleanup() { w.reset(); }

    void automaticReadingByKeys();
    void manualPickByKeys();
    void linksByKeys();
    void enterOnJournalButtonAndEscInJournal();
    void focusShowsOnDefaultButton();
    void arrowsFollowTheLayout_data();
    void arrowsFollowTheLayout();
};

void TestKeyboard::automaticReadingByKeys()
{
    QPointer<frmTarot> tarot = keysToSpreadScreen();
    QVERIFY(tarot);
    // The spread list has the focus: three rows down is Three Cards; Tab to the reversed-cards
    // box and Space clears it; Ctrl+Return presses AutoCast.
    QCOMPARE(QApplication::focusWidget(), child<QListWidget>(tarot, "lstOption"));
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Down);
    QCOMPARE(w->session.reading.spreadListIndex, 3);
    QVERIFY(tabTo([&](QWidget *widget) { return widget == child<QCheckBox>(tarot, "chkRev"); }));
    press(Qt::Key_Space);
    QVERIFY(!child<QCheckBox>(tarot, "chkRev")->isChecked());
    for (int card : {5, 6, 7})
        w->platform.queueFractions({fractionFor(card, subsetOf(Deck::Whole))});
    QVERIFY(child<QPushButton>(tarot, "cmdAuto")->toolTip().contains(QStringLiteral("Ctrl+Return")));
    press(Qt::Key_Return, Qt::ControlModifier);

    frmAuto *table = w->shell.existingCardTable();
    QVERIFY(table);
    QCOMPARE(*w->session.reading.drawnCards, (QList<int>{5, 6, 7, 0}));
    frmMDI *frame = w->shell.existingMainWindow();
    QVERIFY(waitActive(frame));

    // The reading opens with the focus on its first card; arrows move among the cards; Enter
    // opens the close-up, Esc closes it.
    QTRY_COMPARE(QApplication::focusWidget(), child<QLabel>(table, "p", 0));
    press(Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), child<QLabel>(table, "p", 1));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), child<QLabel>(table, "p", 2));
    press(Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), child<QLabel>(table, "p", 1));
    press(Qt::Key_Return);
    QPointer<CardCloseUp> closeUp = table->closeUp();
    QVERIFY(closeUp);
    QCOMPARE(closeUp->index(), 1);
    QVERIFY(waitActive(closeUp));
    press(Qt::Key_Escape);
    QTRY_VERIFY(!closeUp);
    // The focus is back on the card the close-up showed.
    QVERIFY(waitActive(frame));
    QTRY_COMPARE(QApplication::focusWidget(), child<QLabel>(table, "p", 1));

    // Tab leaves the card table at once and comes round to it again: it never traps.
    child<QLabel>(table, "p", 1)->setFocus();
    press(Qt::Key_Tab);
    QVERIFY(!table->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(tabTo([&](QWidget *widget) { return widget == child<QPushButton>(frame, "cmdRestart"); }));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(QApplication::focusWidget() != child<QPushButton>(frame, "cmdRestart"));
    QVERIFY(tabTo([&](QWidget *widget) { return table->isAncestorOf(widget); }));

    // F6 moves between the client area's window and the panels, either way.
    child<QLabel>(table, "p", 2)->setFocus();
    press(Qt::Key_F6);
    QVERIFY(!child<QMdiArea>(frame, "mdiArea")->isAncestorOf(QApplication::focusWidget()));
    press(Qt::Key_F6);
    QVERIFY(table->isAncestorOf(QApplication::focusWidget()));

    // Start Again by Space on its button: the mode screen comes back.
    QVERIFY(tabTo([&](QWidget *widget) { return widget == child<QPushButton>(frame, "cmdRestart"); }));
    press(Qt::Key_Space);
    QTRY_VERIFY(w->shell.modeScreen() && w->shell.modeScreen()->isVisible());
    QCOMPARE(w->platform.endCount, 0);
}

void TestKeyboard::manualPickByKeys()
{
    QPointer<frmTarot> tarot = keysToSpreadScreen();
    QVERIFY(tarot);
    press(Qt::Key_Down); // One Card, then Two Cards: a two-card pick
    press(Qt::Key_Down);
    QCOMPARE(w->session.reading.spreadListIndex, 2);
    QVERIFY(child<QPushButton>(tarot, "cmdManual")->toolTip().contains(QStringLiteral("Ctrl+M")));
    press(Qt::Key_M, Qt::ControlModifier);
    QPointer<frmManual> manual = w->shell.existingManualPickScreen();
    QVERIFY(manual);
    QVERIFY(waitActive(manual));

    // The first face-down card has the focus; arrows move along the rows and columns.
    QCOMPARE(QApplication::focusWidget(), child<FaceDownBox>(manual, "p", 0));
    press(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), child<FaceDownBox>(manual, "p", 13));
    press(Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), child<FaceDownBox>(manual, "p", 14));
    press(Qt::Key_Left);
    press(Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), child<FaceDownBox>(manual, "p", 0));
    // Tab leaves the face-down table for the screen's other controls, and comes back.
    press(Qt::Key_Tab);
    QVERIFY(!child<QFrame>(manual, "fraPictures")->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(tabTo([&](QWidget *widget) { return child<QFrame>(manual, "fraPictures")->isAncestorOf(widget); }));
    child<FaceDownBox>(manual, "p", 0)->setFocus();

    // Space picks the focused card; the focus moves on to the next one still lying there,
    // and Enter picks that one, the last: the reading is cast.
    w->platform.queueFractions({fractionFor(30, subsetOf(Deck::Whole)), 0.2f});
    w->platform.queueFractions({fractionFor(31, subsetOf(Deck::Whole)), 0.2f});
    press(Qt::Key_Space);
    QVERIFY(child<FaceDownBox>(manual, "p", 0)->isHidden());
    // One pick counted: the text names the second position.
    QCOMPARE(child<QPlainTextEdit>(manual, "txtDisp")->toPlainText(),
             PositionDisplayText(*SpreadByIndex(2), 2).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QCOMPARE(QApplication::focusWidget(), child<FaceDownBox>(manual, "p", 1));
    press(Qt::Key_Left); // the picked card is skipped: nothing lies to the left
    QCOMPARE(QApplication::focusWidget(), child<FaceDownBox>(manual, "p", 1));
    press(Qt::Key_Return);
    QTRY_VERIFY(!manual);

    QCOMPARE(*w->session.reading.drawnCards, (QList<int>{30, 31}));
    QVERIFY(w->report().contains(CardTitle(30, false)));
    frmAuto *table = w->shell.existingCardTable();
    QVERIFY(table && child<QLabel>(table, "p", 1)->isVisible());
    // The main window opens with the focus on the first card.
    QVERIFY(waitActive(table));
    QTRY_COMPARE(QApplication::focusWidget(), child<QLabel>(table, "p", 0));
}

void TestKeyboard::linksByKeys()
{
    // The mode screen's links are stops of the Tab order, after Continue; Enter follows one.
    w->shell.showModeScreen();
    frmOpen *open = w->shell.modeScreen();
    QVERIFY(waitActive(open));
    child<QPushButton>(open, "cmdContd")->setFocus();
    press(Qt::Key_Tab);
    auto *link = qobject_cast<LinkLabel *>(QApplication::focusWidget());
    QVERIFY(link);
    QVERIFY(w->platform.openedAddresses.isEmpty());
    press(Qt::Key_Return);
    QCOMPARE(w->platform.openedAddresses.size(), 1);
    // A click follows it too, without taking the focus from where it was.
    child<QPushButton>(open, "cmdContd")->setFocus();
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(w->platform.openedAddresses.size(), 2);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(open, "cmdContd"));
}

void TestKeyboard::enterOnJournalButtonAndEscInJournal()
{
    // Enter on the mode screen's journal button opens the journal; it does not press
    // Continue (which, with no mode chosen, would ask for one). Esc closes the journal.
    w->shell.showModeScreen();
    QPointer<frmOpen> open = w->shell.modeScreen();
    QVERIFY(waitActive(open));
    QVERIFY(tabTo([&](QWidget *widget) { return widget == child<QPushButton>(open, "cmdJournal"); }));
    press(Qt::Key_Return);
    QVERIFY(w->platform.messages.isEmpty());
    QPointer<frmJournal> journal = w->shell.existingJournal();
    QVERIFY(journal && journal->isVisible());
    QVERIFY(open->isVisible());
    QVERIFY(waitActive(journal));
    press(Qt::Key_Escape);
    QTRY_VERIFY(!journal);
    // Enter anywhere else on the mode screen is still Continue.
    open->activateWindow();
    QVERIFY(waitActive(open));
    child<QRadioButton>(open, "optReading")->setFocus();
    press(Qt::Key_Space);
    press(Qt::Key_Return);
    QTRY_VERIFY(!open || !open->isVisible());
    QVERIFY(w->session.reading.readingMode == FlagTrue);
}

void TestKeyboard::focusShowsOnDefaultButton()
{
    // Continue.... is the mode screen's default button: with the focus on it the screen
    // looks different around it from the screen with the focus elsewhere.
    w->shell.showModeScreen();
    frmOpen *open = w->shell.modeScreen();
    QVERIFY(waitActive(open));
    QVERIFY(child<QPushButton>(open, "cmdContd")->isDefault());
    const QRect button = child<QPushButton>(open, "cmdContd")->geometry();
    const QRect around = button.adjusted(-3, -3, 3, 3);
    auto ringPixels = [&] {
        const QImage shot = open->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QList<QRgb> pixels;
        for (int x = around.left(); x <= around.right(); ++x)
            pixels << shot.pixel(x, around.top()) << shot.pixel(x, around.bottom());
        for (int y = around.top(); y <= around.bottom(); ++y)
            pixels << shot.pixel(around.left(), y) << shot.pixel(around.right(), y);
        return pixels;
    };
    child<QRadioButton>(open, "optReading")->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QList<QRgb> without = ringPixels();
    child<QPushButton>(open, "cmdContd")->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QList<QRgb> with = ringPixels();
    QVERIFY(with != without);
    QVERIFY(with.contains(FocusFrameColour().rgb()));
    QVERIFY(!without.contains(FocusFrameColour().rgb()));
}

void TestKeyboard::arrowsFollowTheLayout_data()
{
    // Moves as "from key to", positions counted from 1; "-" where no card lies that way and
    // the focus stays.
    QTest::addColumn<int>("spread");
    QTest::addColumn<QString>("moves");
    QTest::newRow("Celtic Cross") << int(kCelticCross)
                                  << QStringLiteral("5 Down 1, 3 Up 1, 4 Right 1, 1 Right 6, 6 Right 9, 9 Down 8, "
                                                    "8 Down 7, 7 Down -, 9 Up 10, 10 Left 5, 1 Left 2, 2 Left 4");
    QTest::newRow("One Card") << int(kOneCard) << QStringLiteral("1 Right -, 1 Left -, 1 Up -, 1 Down -");
    QTest::newRow("Two Cards") << int(kTwoCards) << QStringLiteral("1 Right 2, 2 Left 1, 1 Down -, 2 Right -");
    QTest::newRow("Three Cards") << int(kThreeCards) << QStringLiteral("1 Right 2, 2 Right 3, 3 Left 2, 2 Up -");
    QTest::newRow("Eliphas Levy Wheel")
        << int(kEliphasLevyWheel)
        << QStringLiteral("1 Right 2, 1 Down 3, 1 Left 4, 1 Up 5, 5 Down 1, 2 Left 1, 4 Up 5, 3 Down -");
    QTest::newRow("Line Spread") << int(kLineSpread)
                                 << QStringLiteral("1 Left 2, 3 Right 2, 5 Right 4, 1 Right -, 5 Left -");
    QTest::newRow("Seven Card Chakra")
        << int(kChakraLayout) << QStringLiteral("7 Down 6, 4 Down 3, 2 Down 1, 1 Down -, 1 Up 2, 6 Up 7, 7 Up -, 4 Left -");
    QTest::newRow("Four Seasons")
        << int(kFourSeasons)
        << QStringLiteral("1 Right 5, 1 Up 4, 1 Down 2, 5 Left 1, 4 Right 6, 2 Right 8, 6 Down 8, 3 Up -");
}

void TestKeyboard::arrowsFollowTheLayout()
{
    QFETCH(int, spread);
    QFETCH(QString, moves);
    frmTarot *tarot = w->toSpreadScreen();
    ReadingWalk::choose(tarot, spread, Deck::Whole, false);
    const int count = SpreadByIndex(spread)->cardCount;
    for (int card = 0; card < count; ++card)
        w->platform.queueFractions({fractionFor(card, subsetOf(Deck::Whole))});
    QTest::mouseClick(child<QPushButton>(tarot, "cmdAuto"), Qt::LeftButton);
    frmAuto *table = w->shell.existingCardTable();
    QVERIFY(table);
    QVERIFY(waitActive(table));

    const QHash<QString, Qt::Key> keys{{QStringLiteral("Left"), Qt::Key_Left},
                                       {QStringLiteral("Right"), Qt::Key_Right},
                                       {QStringLiteral("Up"), Qt::Key_Up},
                                       {QStringLiteral("Down"), Qt::Key_Down}};
    for (const QString &move : moves.split(QStringLiteral(", "))) {
        const QStringList parts = move.split(QLatin1Char(' '));
        QCOMPARE(parts.size(), 3);
        const int from = parts[0].toInt() - 1;
        const int to = parts[2] == u"-" ? from : parts[2].toInt() - 1;
        child<QLabel>(table, "p", from)->setFocus();
        press(keys.value(parts[1]));
        QVERIFY2(QApplication::focusWidget() == child<QLabel>(table, "p", to), qPrintable(move));
    }

    // Over every card and arrow: the focus goes to a card lying that way (its centre further
    // in the arrow's direction), and from the first card every card can be reached.
    QSet<int> reached{0};
    QList<int> queue{0};
    while (!queue.isEmpty()) {
        const int from = queue.takeFirst();
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            child<QLabel>(table, "p", from)->setFocus();
            press(it.value());
            const int to
                = controlArray<QLabel>(table, "p").indexOf(qobject_cast<QLabel *>(QApplication::focusWidget()));
            QVERIFY(to >= 0 && to < count);
            if (to == from)
                continue;
            const QPoint step = child<QLabel>(table, "p", to)->geometry().center()
                - child<QLabel>(table, "p", from)->geometry().center();
            const int along = it.key() == u"Left" ? -step.x()
                : it.key() == u"Right"            ? step.x()
                : it.key() == u"Up"               ? -step.y()
                                                  : step.y();
            QVERIFY2(along > 0, qPrintable(QStringLiteral("%1 %2 %3").arg(from + 1).arg(it.key()).arg(to + 1)));
            if (!reached.contains(to)) {
                reached.insert(to);
                queue.append(to);
            }
        }
    }
    QCOMPARE(reached.size(), count);
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
