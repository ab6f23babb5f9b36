// What a screen reader is told, read through the accessibility interfaces: the card boxes of
// the table with their positions, cards and orientation, the face-down cards, the spread
// pictures, the reading display, the toolbar buttons and the unlabelled check box; and, over
// every window, that no control a user can reach is without a name.
#include "findchild.h"
#include "readingwalk.h"

#include "core/reading/spreads.h"
#include "ui/journal/frmjournal.h"
#include "ui/mainwindow/frmmdi.h"
#include "ui/screens/cardcloseup.h"
#include "ui/screens/frmauto.h"
#include "ui/screens/frmmanual.h"
#include "ui/web/frmabout.h"
#include "ui/web/webwindows.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <memory>

using namespace kesto;
using namespace kesto::test;

namespace {

QString accessible(QObject *object, QAccessible::Text text = QAccessible::Name)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(text) : QStringLiteral("<no interface>");
}

// The controls of the windows shown now that take the keyboard focus and have no name for
// a screen reader: the accessible tree of every window, walked down to its leaves.
QStringList unnamedControls()
{
    QStringList found;
    std::function<void(QAccessibleInterface *, const QString &, int)> walk
        = [&](QAccessibleInterface *face, const QString &path, int depth) {
              if (!face || !face->isValid() || depth > 60)
                  return;
              QObject *object = face->object();
              const QString here = path + QLatin1Char('/')
                  + (object && !object->objectName().isEmpty()
                         ? object->objectName()
                         : (object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("item")));
              const QAccessible::State state = face->state();
              if (state.focusable && !state.invisible && !state.disabled
                  && face->text(QAccessible::Name).trimmed().isEmpty())
                  found << here;
              for (int i = 0; i < face->childCount(); ++i)
                  walk(face->child(i), here, depth + 1);
          };
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible())
            walk(QAccessible::queryAccessibleInterface(window), QString(), 0);
    }
    return found;
}

} // namespace

class TestAccessible : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReadingWalk> w;

private Q_SLOTS:
    void init() { w = std::make_unique<ReadingWalk>(); }
    void cleanup() { w.reset(); }

    void cardTable();
    void manualPickAndSpreadScreen();
    void everyReachableControlHasAName();
};

void TestAccessible::cardTable()
{
    // A Celtic Cross with the root reversed, and a One Card reading whose position has no
    // name of its own.
    frmTarot *tarot = w->toSpreadScreen();
    QCOMPARE(accessible(child<QCheckBox>(tarot, "chkRev")), QStringLiteral("Allow Reverse Cards"));
    QCOMPARE(accessible(child<QLabel>(tarot, "pctCard")), QStringLiteral("Spread picture: Celtic Cross"));
    ReadingWalk::choose(tarot, kCelticCross, Deck::Whole, true);
    const QList<int> cards{12, 3, 77, 0, 45, 19, 64, 30, 22, 9};
    for (int card : cards)
        w->platform.queueFractions({fractionFor(card, subsetOf(Deck::Whole))});
    for (int i = 0; i < 10; ++i)
        w->platform.queueFractions({i == 2 ? 0.75f : 0.25f});
    QTest::mouseClick(child<QPushButton>(tarot, "cmdAuto"), Qt::LeftButton);
    frmAuto *table = w->shell.existingCardTable();
    QVERIFY(table);

    const QString cross = SpreadByIndex(kCelticCross)->listName;
    for (int i = 0; i < 10; ++i) {
        const QString expected
            = QStringLiteral("%1, %2: %3").arg(i + 1).arg(PositionName(cross, i + 1), CardName(cards[i]));
        QCOMPARE(accessible(child<QLabel>(table, "p", i)), expected);
    }
    QCOMPARE(accessible(child<QLabel>(table, "p", 1)), QStringLiteral("2, The Crossing: ") + CardName(3));
    QCOMPARE(accessible(child<QLabel>(table, "p", 0), QAccessible::Description), QStringLiteral("Upright"));
    QCOMPARE(accessible(child<QLabel>(table, "p", 2), QAccessible::Description), QStringLiteral("Reversed"));
    QCOMPARE(accessible(child<QLabel>(table, "p", 1), QAccessible::Description),
             QStringLiteral("Laid sideways across card 1; the reading takes it upright"));
    QCOMPARE(accessible(table), QStringLiteral("Card table"));
    QCOMPARE(accessible(child<QLabel>(table->openCloseUp(2), "closeUpPicture")),
             CardName(77) + QStringLiteral(", Reversed"));

    frmMDI *frame = w->shell.existingMainWindow();
    QCOMPARE(accessible(frame->findChild<QTextEdit *>(QStringLiteral("rtbDisp1"))), QStringLiteral("Reading"));
    QVERIFY(!accessible(frame->findChild<QTextEdit *>(QStringLiteral("rtbDisp1")), QAccessible::Description).isEmpty());
    // The querent fields are named by their captions.
    QCOMPARE(accessible(frame->findChild<QLineEdit *>(QStringLiteral("txtName"))), QStringLiteral("Name"));
    QCOMPARE(accessible(frame->findChild<QPlainTextEdit *>(QStringLiteral("txtQ"))), QStringLiteral("Question"));
    const QStringList keys{QStringLiteral("Back"),    QStringLiteral("Forward"), QStringLiteral("Stop"),
                           QStringLiteral("Refresh"), QStringLiteral("Home"),    QStringLiteral("Search")};
    for (const QString &key : keys) {
        QWidget *button
            = child<QToolBar>(frame, "TB")
                  ->widgetForAction(child<QToolBar>(frame, "TB")->findChild<QAction *>(QStringLiteral("TB_") + key));
        QVERIFY(button);
        QCOMPARE(accessible(button), key);
        QCOMPARE(accessible(button, QAccessible::Description), QStringLiteral("Dictionary browser: ") + key);
    }
}

void TestAccessible::manualPickAndSpreadScreen()
{
    // Major arcana only: 22 face-down cards, each counted among 22. The one-card spread's
    // position has no name after its number.
    frmTarot *tarot = w->toSpreadScreen();
    ReadingWalk::choose(tarot, kOneCard, Deck::Major, false);
    QCOMPARE(accessible(child<QLabel>(tarot, "pctCard")), QStringLiteral("Spread picture: One Card"));
    QTest::mouseClick(child<QPushButton>(tarot, "cmdManual"), Qt::LeftButton);
    QPointer<frmManual> manual = w->shell.existingManualPickScreen();
    QVERIFY(manual);
    QCOMPARE(accessible(child<FaceDownBox>(manual, "p", 0)), QStringLiteral("Face-down card 1 of 22"));
    QCOMPARE(accessible(child<FaceDownBox>(manual, "p", 13)), QStringLiteral("Face-down card 14 of 22"));
    QCOMPARE(accessible(child<QLabel>(manual, "picManual")), QStringLiteral("Spread picture: One Card"));
    QCOMPARE(accessible(child<QPlainTextEdit>(manual, "txtDisp")), QStringLiteral("Next position"));

    w->platform.queueFractions({fractionFor(7, subsetOf(Deck::Major))});
    QTest::mouseClick(child<FaceDownBox>(manual, "p", 5), Qt::LeftButton);
    QTRY_VERIFY(!manual);
    frmAuto *table = w->shell.existingCardTable();
    QVERIFY(table);
    QCOMPARE(accessible(child<QLabel>(table, "p", 0)), QStringLiteral("1: ") + CardName(7));
}

void TestAccessible::everyReachableControlHasAName()
{
    // The mode screen, with the About box and the journal over it.
    w->shell.showModeScreen();
    frmAbout about(w->platform);
    about.show();
    w->shell.showJournal();
    QVERIFY2(unnamedControls().isEmpty(), qPrintable(unnamedControls().join(QStringLiteral(", "))));
    about.close();
    w->shell.existingJournal()->close();

    // The querent and spread screens, the manual pick, the main window with the card table
    // and a close-up.
    frmTarot *tarot = w->toSpreadScreen();
    QVERIFY2(unnamedControls().isEmpty(), qPrintable(unnamedControls().join(QStringLiteral(", "))));
    ReadingWalk::choose(tarot, kTwoCards, Deck::Whole, false);
    QTest::mouseClick(child<QPushButton>(tarot, "cmdManual"), Qt::LeftButton);
    QPointer<frmManual> manual = w->shell.existingManualPickScreen();
    QVERIFY(manual);
    QVERIFY2(unnamedControls().isEmpty(), qPrintable(unnamedControls().join(QStringLiteral(", "))));
    for (int card : {4, 9})
        w->platform.queueFractions({fractionFor(card, subsetOf(Deck::Whole))});
    QTest::mouseClick(child<FaceDownBox>(manual, "p", 0), Qt::LeftButton);
    QTest::mouseClick(child<FaceDownBox>(manual, "p", 1), Qt::LeftButton);
    QTRY_VERIFY(!manual);
    frmAuto *table = w->shell.existingCardTable();
    QVERIFY(table);
    table->openCloseUp(0);
    QVERIFY2(unnamedControls().isEmpty(), qPrintable(unnamedControls().join(QStringLiteral(", "))));
    table->closeUp()->close();

    // The main window in its dictionary arrangement, with both browser windows.
    QFile dictionary(qEnvironmentVariable("KESTO_PROGRAM_DIR") + QStringLiteral("/tarot.dll"));
    QVERIFY(dictionary.open(QIODevice::ReadOnly));
    w->folder.writeFile(QStringLiteral("tarot.dll"), dictionary.readAll());
    QTest::mouseClick(child<QPushButton>(w->shell.existingMainWindow(), "cmdRestart"), Qt::LeftButton);
    QTRY_VERIFY(w->shell.modeScreen() && w->shell.modeScreen()->isVisible());
    frmOpen *open = w->shell.modeScreen();
    clickBox(child<QRadioButton>(open, "optDictionary"));
    QTest::mouseClick(child<QPushButton>(open, "cmdContd"), Qt::LeftButton);
    frmMDI *frame = w->shell.existingMainWindow();
    QVERIFY(frame && frame->isVisible());
    frame->webWindows()->openWebSearch();
    QVERIFY2(unnamedControls().isEmpty(), qPrintable(unnamedControls().join(QStringLiteral(", "))));
}

int main(int argc, char *argv[])
{
    // The dictionary's browser windows embed the web engine, which needs shared contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestAccessible test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_accessible.moc"
