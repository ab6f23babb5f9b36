#include "fakeplatform.h"
#include "findchild.h"
#include "testfolder.h"

#include "core/platform/twips.h"
#include "core/reading/spreadfile.h"
#include "ui/spreads/frmspreaddesigner.h"
#include "ui/spreads/spreadcanvas.h"

#include <QAccessible>
#include <QApplication>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QtTest>

using namespace kesto;
using namespace kesto::test;
using namespace Qt::StringLiterals;

namespace {

SpreadPlace place(const QString &title, QPoint origin, bool sideways = false)
{
    SpreadPlace p;
    p.title = title;
    p.originTwips = origin;
    p.sideways = sideways;
    return p;
}

SpreadDefinition userSpread(const QString &name, int positions)
{
    SpreadDefinition spread;
    spread.listName = name;
    for (int i = 0; i < positions; ++i)
        spread.positions.append(place(u"Card %1"_s.arg(i + 1), QPoint(200 + (i % 10) * 2300, 200 + (i / 10) * 3800)));
    return spread;
}

// The designer over a store in a temporary data folder, shown and active.
struct Designer
{
    FakePlatform platform;
    TestFolder data{false};
    UserSpreadStore store{data.filePath(u"kesto"_s)};
    QPointer<frmSpreadDesigner> window;

    explicit Designer(const QList<SpreadDefinition> &seed = {})
    {
        if (!seed.isEmpty())
            QVERIFY(store.save(seed));
        QVERIFY(store.load());
        window = new frmSpreadDesigner(store, platform);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    ~Designer()
    {
        if (window) {
            platform.answers.clear(); // "No": leave unsaved changes unsaved
            window->close();
        }
        delete window;
    }

    template<class T>
    T *at(const char *name) const
    {
        return child<T>(window, name);
    }
    SpreadCanvas *canvas() const { return at<SpreadCanvas>("cnvSpread"); }
    QTableWidget *table() const { return at<QTableWidget>("tblPositions"); }

    // The user's spreads as the store reads them back from its file.
    QList<SpreadDefinition> saved() const
    {
        UserSpreadStore again(store.path().section(u'/', 0, -2));
        if (!again.load())
            return {};
        return again.spreads();
    }
    bool saveNow()
    {
        const int before = int(platform.messages.size());
        QTest::mouseClick(at<QPushButton>("cmdSave"), Qt::LeftButton);
        return platform.messages.size() == before && !window->isWindowModified();
    }
};

// Presses a key where the keyboard focus is, as the user does.
void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, k, modifiers);
}

void type(const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClicks(focus, text);
}

void shortcut(const QKeySequence &sequence)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    const QKeyCombination combination = sequence[0];
    QTest::keyClick(focus, combination.key(), combination.keyboardModifiers());
}

// Writes a cell of the positions table by keys: F2, the text, Enter.
void editCell(QTableWidget *table, int row, int column, const QString &text)
{
    table->setFocus();
    table->setCurrentCell(row, column);
    key(Qt::Key_F2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    type(text);
    key(Qt::Key_Return);
}

// The centre of a position's box on the canvas's viewport.
QPoint centreOf(SpreadCanvas *canvas, const SpreadPlace &place)
{
    return canvas->mapFromScene(QRectF(place.boxTwips()).center());
}

} // namespace

class TestSpreadDesigner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spreadMadeByKeysAlone();
    void validationBesideTheField_data();
    void validationBesideTheField();
    void badImportChangesNothing_data();
    void badImportChangesNothing();
    void importedNameTakenGetsAFreeName();
    void builtInSpreadsAreDuplicatedNotEdited();
    void deleteAsksFirstAndUndoes();
    void dragSnapsToTheGrid_data();
    void dragSnapsToTheGrid();
    void cardsShowAtTheirTrueSize();
    void tabWalksThePositionsThenLeaves();
    void everyControlHasAnAccessibleName();
};

// A whole spread made without the mouse: named, described, three positions added, one
// titled and its meaning joined inline, reordered in the table, then moved by arrows and
// turned on the layout; undo and redo walk the steps back and forth; Save writes it to the
// store as it was made.
void TestSpreadDesigner::spreadMadeByKeysAlone()
{
    Designer d;
    QSignalSpy changed(d.window.data(), &frmSpreadDesigner::spreadsChanged);
    d.at<QListWidget>("lstSpreads")->setFocus();
    key(Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), u"txtName"_s);
    type(u"Horseshoe"_s);
    // Undo in the name box is the window's undo: the name as the spread was made.
    shortcut(QKeySequence(QKeySequence::Undo));
    QCOMPARE(d.at<QLineEdit>("txtName")->text(), u"New Spread"_s);
    QVERIFY(d.at<QPushButton>("cmdRedo")->isEnabled());
    shortcut(QKeySequence::keyBindings(QKeySequence::Redo).constFirst());
    QCOMPARE(d.at<QLineEdit>("txtName")->text(), u"Horseshoe"_s);
    key(Qt::Key_Tab);
    type(u"Seven cards in an arc."_s);
    for (int i = 0; i < 3; ++i) {
        // An access key clicks its button once the button's press has shown.
        key(Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(d.table()->rowCount(), i + 1);
    }

    editCell(d.table(), 0, 0, u"Past"_s);
    editCell(d.table(), 0, 1, u"What has been"_s);
    d.table()->setCurrentCell(0, 2);
    key(Qt::Key_Space); // the meaning follows the title on its line
    key(Qt::Key_Down, Qt::ControlModifier); // "Past" becomes position 2
    QCOMPARE(d.table()->item(1, 0)->text(), u"Past"_s);
    QCOMPARE(d.table()->item(0, 0)->text(), u"Card 2"_s);

    key(Qt::Key_Y, Qt::AltModifier); // to the layout, position 2 still chosen
    QCOMPARE(QApplication::focusWidget(), d.canvas());
    QCOMPARE(d.canvas()->currentPosition(), 2);
    key(Qt::Key_Right);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_T);

    SpreadDefinition expected;
    expected.listName = u"Horseshoe"_s;
    expected.description = u"Seven cards in an arc."_s;
    expected.positions = {place(u"Card 2"_s, QPoint(2500, 200)), place(u"Past"_s, QPoint(300, 1200), true),
                          place(u"Card 3"_s, QPoint(4800, 200))};
    expected.positions[1].meaning = u"What has been"_s;
    expected.positions[1].join = PositionJoin::Inline;

    // Undo the turn and the ten-step move, redo the move: each step as it was.
    shortcut(QKeySequence(QKeySequence::Undo));
    shortcut(QKeySequence(QKeySequence::Undo));
    QVERIFY(d.saveNow());
    SpreadDefinition undone = expected;
    undone.positions[1].originTwips = QPoint(300, 200);
    undone.positions[1].sideways = false;
    QCOMPARE(d.saved(), QList<SpreadDefinition>{undone});
    QCOMPARE(changed.size(), 1);
    shortcut(QKeySequence::keyBindings(QKeySequence::Redo).constFirst());
    QTest::mouseClick(d.at<QPushButton>("cmdRedo"), Qt::LeftButton);
    QVERIFY(d.window->isWindowModified());
    QVERIFY(d.saveNow());
    QCOMPARE(d.saved(), QList<SpreadDefinition>{expected});

    // Undo all the way back: no spread of the user's at all.
    while (d.at<QPushButton>("cmdUndo")->isEnabled())
        QTest::mouseClick(d.at<QPushButton>("cmdUndo"), Qt::LeftButton);
    QCOMPARE(d.at<QListWidget>("lstSpreads")->count(), int(BuiltInSpreads().size()));
}

void TestSpreadDesigner::validationBesideTheField_data()
{
    QTest::addColumn<QList<SpreadDefinition>>("seed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("positions");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty name") << QList<SpreadDefinition>{} << u"   "_s << 1 << u"lblNameProblem"_s
                                << u"Give the spread a name."_s;
    QTest::newRow("a built-in spread's name")
        << QList<SpreadDefinition>{} << u"celtic cross "_s << 1 << u"lblNameProblem"_s
        << u"There is already a spread named \"celtic cross\"."_s;
    QTest::newRow("another user spread's name")
        << QList<SpreadDefinition>{userSpread(u"Horseshoe"_s, 7)} << u"HORSESHOE"_s << 1 << u"lblNameProblem"_s
        << u"There is already a spread named \"HORSESHOE\"."_s;
    QTest::newRow("no positions") << QList<SpreadDefinition>{} << u"Empty"_s << 0 << u"lblPositionsProblem"_s
                                  << u"A spread needs at least one position."_s;
}

// The problem shows beside its field as it arises, Save is refused with the same sentence and
// writes nothing, and mending the field clears it.
void TestSpreadDesigner::validationBesideTheField()
{
    QFETCH(QList<SpreadDefinition>, seed);
    QFETCH(QString, name);
    QFETCH(int, positions);
    QFETCH(QString, label);
    QFETCH(QString, message);

    Designer d(seed);
    QTest::mouseClick(d.at<QPushButton>("cmdNew"), Qt::LeftButton);
    for (int i = 0; i < positions; ++i)
        QTest::mouseClick(d.at<QPushButton>("cmdAddPosition"), Qt::LeftButton);
    QLineEdit *field = d.at<QLineEdit>("txtName");
    field->setFocus();
    field->selectAll();
    type(name);

    auto *problem = d.at<QLabel>(label.toLatin1().constData());
    QVERIFY(problem->isVisible());
    QCOMPARE(problem->text(), message);
    QTest::mouseClick(d.at<QPushButton>("cmdSave"), Qt::LeftButton);
    QCOMPARE(d.platform.messageTexts(), QStringList{u"Your spreads were not saved.\r"_s + message});
    QCOMPARE(d.saved(), seed);

    field->selectAll();
    type(u"Mended"_s);
    if (positions == 0)
        QTest::mouseClick(d.at<QPushButton>("cmdAddPosition"), Qt::LeftButton);
    QVERIFY(!problem->isVisible());
    QVERIFY(d.saveNow());
    QCOMPARE(d.saved().size(), seed.size() + 1);
}

void TestSpreadDesigner::badImportChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = SpreadToFileBytes(userSpread(u"Shared"_s, 3));
    QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 16);
    QTest::newRow("truncated") << good.left(good.size() / 2);
    QTest::newRow("empty") << QByteArray();
    QByteArray huge = good;
    huge.replace("\"Card 1\"", QByteArray(200000, 'x').prepend('"').append('"'));
    QTest::newRow("texts beyond the limits") << huge;
}

void TestSpreadDesigner::badImportChangesNothing()
{
    QFETCH(QByteArray, bytes);
    Designer d({userSpread(u"Mine"_s, 2)});
    d.data.writeFile(u"bad.kspread"_s, bytes);
    d.platform.fileToOpen = d.data.filePath(u"bad.kspread"_s);
    QTest::mouseClick(d.at<QPushButton>("cmdImport"), Qt::LeftButton);

    QCOMPARE(d.platform.messages.size(), 1);
    QCOMPARE(d.platform.messages.first().icon, MessageIcon::Error);
    QVERIFY(d.platform.messages.first().text.startsWith(u"No spread was imported from "_s));
    QCOMPARE(d.at<QListWidget>("lstSpreads")->count(), int(BuiltInSpreads().size()) + 1);
    QVERIFY(!d.at<QPushButton>("cmdUndo")->isEnabled());
    QVERIFY(!d.window->isWindowModified());
    QCOMPARE(d.saved(), QList<SpreadDefinition>{userSpread(u"Mine"_s, 2)});
}

// A shared Celtic Cross comes in beside the built-in one under a free name, every position
// as it was; the next gets the next name.
void TestSpreadDesigner::importedNameTakenGetsAFreeName()
{
    Designer d;
    SpreadDefinition shared = BuiltInSpreads().constFirst();
    shared.builtIn.reset();
    d.data.writeFile(u"cross.kspread"_s, SpreadToFileBytes(shared));
    d.platform.fileToOpen = d.data.filePath(u"cross.kspread"_s);
    QTest::mouseClick(d.at<QPushButton>("cmdImport"), Qt::LeftButton);
    QTest::mouseClick(d.at<QPushButton>("cmdImport"), Qt::LeftButton);
    QVERIFY(d.platform.messages.isEmpty());
    QVERIFY(d.saveNow());

    SpreadDefinition first = shared, second = shared;
    first.listName = u"Celtic Cross (2)"_s;
    second.listName = u"Celtic Cross (3)"_s;
    QCOMPARE(d.saved(), (QList<SpreadDefinition>{first, second}));

    // And out again: the export reads back as the spread it was.
    d.platform.fileToSave = d.data.filePath(u"out.kspread"_s);
    QTest::mouseClick(d.at<QPushButton>("cmdExport"), Qt::LeftButton);
    QVERIFY(d.platform.messages.isEmpty());
    QCOMPARE(ReadSpreadFile(d.platform.fileToSave).spread, std::optional<SpreadDefinition>(second));
}

void TestSpreadDesigner::builtInSpreadsAreDuplicatedNotEdited()
{
    Designer d;
    auto *list = d.at<QListWidget>("lstSpreads");
    list->setCurrentRow(0);
    QVERIFY(d.at<QLineEdit>("txtName")->isReadOnly());
    QCOMPARE(d.table()->editTriggers(), QAbstractItemView::NoEditTriggers);
    for (const char *name : {"cmdDelete", "cmdRename", "cmdAddPosition"})
        QVERIFY2(!d.at<QPushButton>(name)->isEnabled(), name);
    d.canvas()->setFocus();
    key(Qt::Key_Tab, Qt::NoModifier);
    key(Qt::Key_T);
    key(Qt::Key_Delete);
    QVERIFY(!d.at<QPushButton>("cmdUndo")->isEnabled());

    QTest::mouseClick(d.at<QPushButton>("cmdDuplicate"), Qt::LeftButton);
    QVERIFY(!d.at<QLineEdit>("txtName")->isReadOnly());
    QVERIFY(d.saveNow());
    SpreadDefinition copy = BuiltInSpreads().constFirst();
    copy.builtIn.reset();
    copy.listName = u"Celtic Cross (2)"_s;
    QCOMPARE(d.saved(), QList<SpreadDefinition>{copy});

    // A spread with one position for every card takes no more.
    Designer full({userSpread(u"Whole deck"_s, kMaxSpreadPositions)});
    QVERIFY(!full.at<QPushButton>("cmdAddPosition")->isEnabled());
    QVERIFY(!full.at<QLabel>("lblPositionsProblem")->isVisible());
}

void TestSpreadDesigner::deleteAsksFirstAndUndoes()
{
    const QList<SpreadDefinition> seed{userSpread(u"One"_s, 1), userSpread(u"Two"_s, 2)};
    Designer d(seed);
    auto *list = d.at<QListWidget>("lstSpreads");
    list->setCurrentRow(int(BuiltInSpreads().size()));
    list->setFocus();
    key(Qt::Key_Delete); // answered No
    QCOMPARE(d.platform.messages.size(), 1);
    QCOMPARE(d.platform.messages.first().buttons, MessageButtons::YesNoDefaultNo);
    QCOMPARE(list->count(), int(BuiltInSpreads().size()) + 2);

    d.platform.answers = {MessageAnswer::Yes};
    QTest::mouseClick(d.at<QPushButton>("cmdDelete"), Qt::LeftButton);
    QCOMPARE(list->count(), int(BuiltInSpreads().size()) + 1);
    QCOMPARE(list->currentItem()->text(), u"Two"_s);
    QCOMPARE(d.saved(), seed); // nothing written before Save
    shortcut(QKeySequence(QKeySequence::Undo));
    QCOMPARE(list->count(), int(BuiltInSpreads().size()) + 2);
    QCOMPARE(list->currentItem()->text(), u"One"_s);
}

void TestSpreadDesigner::dragSnapsToTheGrid_data()
{
    QTest::addColumn<QPoint>("by"); // pixels
    QTest::newRow("a few pixels: stays") << QPoint(3, -3);
    QTest::newRow("right and down, between grid lines") << QPoint(37, 61);
    QTest::newRow("left past the table's edge") << QPoint(-400, 10);
}

// Dragging a card lays it on the 100-twip grid, never off the table's positive quarter, as one
// undo step.
void TestSpreadDesigner::dragSnapsToTheGrid()
{
    QFETCH(QPoint, by);
    const SpreadDefinition spread = userSpread(u"Line"_s, 3);
    Designer d({spread});
    SpreadCanvas *canvas = d.canvas();
    const SpreadPlace &second = spread.positions.at(1);
    const QPoint from = centreOf(canvas, second);
    QTest::mousePress(canvas->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas->viewport(), from + by / 2);
    QTest::mouseMove(canvas->viewport(), from + by);
    QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, {}, from + by);

    const QPointF movedTwips = canvas->mapToScene(from + by) - canvas->mapToScene(from);
    const QPoint expected = SnapToGrid(second.originTwips + movedTwips.toPoint());
    QVERIFY(d.saveNow());
    const QPoint landed = d.saved().constFirst().positions.at(1).originTwips;
    QCOMPARE(landed, expected);
    QCOMPARE(landed.x() % kSpreadGridTwips, 0);
    QCOMPARE(landed.y() % kSpreadGridTwips, 0);
    QCOMPARE(canvas->currentPosition(), 2);
    if (landed != second.originTwips) {
        shortcut(QKeySequence(QKeySequence::Undo));
        QVERIFY(d.saveNow());
        QCOMPARE(d.saved().constFirst().positions.at(1).originTwips, second.originTwips);
    }
}

// At actual size a card covers what it covers on the card table, on a screen of any pixel
// ratio; Fit shows every card.
void TestSpreadDesigner::cardsShowAtTheirTrueSize()
{
    SpreadDefinition spread = userSpread(u"Wide"_s, 20);
    spread.positions[19].sideways = true;
    Designer d({spread});
    SpreadCanvas *canvas = d.canvas();
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        d.window->windowHandle()->setScreen(screen);
        QTest::mouseClick(d.at<QPushButton>("cmdActualSize"), Qt::LeftButton);
        const QRect upright = canvas->mapFromScene(QRectF(spread.boxTwips(1))).boundingRect();
        const QRect sideways = canvas->mapFromScene(QRectF(spread.boxTwips(20))).boundingRect();
        const qreal dpi = canvas->logicalDpiX();
        QCOMPARE(upright.size(), QSize(twipsToPixels(2100, dpi), twipsToPixels(3510, dpi)) + QSize(1, 1));
        QCOMPARE(sideways.size(), QSize(twipsToPixels(3510, dpi), twipsToPixels(2100, dpi)) + QSize(1, 1));
        QVERIFY(!canvas->viewport()->rect().contains(sideways));

        QTest::mouseClick(d.at<QPushButton>("cmdFit"), Qt::LeftButton);
        const QRect all = canvas->mapFromScene(QRectF(spread.extentTwips())).boundingRect();
        QVERIFY2(canvas->viewport()->rect().contains(all), qPrintable(screen->name()));
    }
}

// Tab walks the cards in their order, then leaves the layout for the next control; Shift+Tab
// comes back to the last card.
void TestSpreadDesigner::tabWalksThePositionsThenLeaves()
{
    Designer d({userSpread(u"Three"_s, 3)});
    d.at<QPushButton>("cmdAddPosition")->setFocus(Qt::TabFocusReason);
    QList<int> walked;
    for (int i = 0; i < 4; ++i) {
        key(Qt::Key_Tab);
        walked.append(QApplication::focusWidget() == d.canvas() ? d.canvas()->currentPosition() : 0);
    }
    QCOMPARE(walked, (QList<int>{1, 2, 3, 0}));
    QCOMPARE(QApplication::focusWidget()->objectName(), u"cmdFit"_s);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), d.canvas());
    QCOMPARE(d.canvas()->currentPosition(), 3);
    QCOMPARE(d.table()->currentRow(), 2); // the table follows the layout
}

void TestSpreadDesigner::everyControlHasAnAccessibleName()
{
    Designer d({userSpread(u"Mine"_s, 1)});
    const QList<QWidget *> widgets = d.window->findChildren<QWidget *>();
    int focusable = 0;
    for (QWidget *w : widgets) {
        // A part whose focus goes to its owner (a view's viewport) is named by the owner.
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || w->focusProxy())
            continue;
        ++focusable;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
        QVERIFY2(face && !face->text(QAccessible::Name).isEmpty(),
                 qPrintable(w->objectName() + u' ' + QString::fromLatin1(w->metaObject()->className())));
    }
    QVERIFY(focusable >= 20);
}

QTEST_MAIN(TestSpreadDesigner)
#include "tst_spreaddesigner.moc"
