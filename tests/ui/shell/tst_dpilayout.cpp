// Every screen at the logical DPI of the run. CTest runs this program at 96, 120, 144 and
// 192 DPI (QT_FONT_DPI with high-DPI scaling off, as a desktop set to that DPI gives it) on
// a screen large enough for the main window's design size at 192 DPI. Each window keeps its
// controls inside itself and apart from each other, at their places in twips read back
// through the conversion the windows use; the main window keeps to that at its smallest size.
#include "findchild.h"
#include "readingwalk.h"

#include "core/reading/layouts.h"
#include "core/reading/spreads.h"
#include "ui/journal/frmjournal.h"
#include "ui/mainwindow/frmmdi.h"
#include "ui/screens/cardcloseup.h"
#include "ui/screens/frmauto.h"
#include "ui/screens/frmmanual.h"
#include "ui/widgets/twipsplacement.h"

#include <QFocusFrame>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace kesto;
using namespace kesto::test;

namespace {

QString text(const QRect &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A control's rectangle within its container, in twips.
QRect twipsGeometry(const QWidget *w)
{
    const QRect g = w->geometry();
    return {twips(w, g.x()), twips(w, g.y()), twips(w, g.width()), twips(w, g.height())};
}

// Where a control lies within a window, in the window's pixels.
QRect rectIn(const QWidget *w, const QWidget *window) { return {w->mapTo(window, QPoint(0, 0)), w->size()}; }

// The keyboard focus ring is no control of the screen: it follows the focus and lies around
// the focused control by design.
bool isNamedControl(const QWidget *w)
{
    return !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))
        && !qobject_cast<const QFocusFrame *>(w);
}

// What is wrong with a window's layout, every fault named, so that one run lists them all.
struct Faults
{
    QStringList list;

    void add(const QWidget *w, const QString &fault) { list.append(w->objectName() + QStringLiteral(": ") + fault); }

    // A length in pixels against its design in twips, within the rounding of one pixel.
    void length(const QWidget *w, const char *what, int pixels, int expectedTwips)
    {
        const int actual = twips(w, pixels);
        if (qAbs(actual - expectedTwips) > twips(w, 1))
            add(w, QStringLiteral("%1 %2 twips, designed %3").arg(QLatin1String(what)).arg(actual).arg(expectedTwips));
    }

    // A control placed at left, top, width, height twips within its container.
    void place(const QWidget *w, const QRect &expected)
    {
        const QRect actual = twipsGeometry(w);
        const int pixel = twips(w, 1);
        if (qAbs(actual.x() - expected.x()) > pixel || qAbs(actual.y() - expected.y()) > pixel
            || qAbs(actual.width() - expected.width()) > pixel || qAbs(actual.height() - expected.height()) > pixel)
            add(w, QStringLiteral("at %1 twips, designed %2").arg(text(actual), text(expected)));
    }

    // Every named control shown in the window lies inside the window and inside its
    // container, and no two controls of one container overlap. Controls under `skip` belong
    // to windows of their own (a frame's client area). The places of `byDesign` are fixed
    // by the design, which lets them reach past an edge or over a neighbour; their places
    // are checked on their own.
    void inside(const QWidget *window, const QWidget *skip = nullptr, const QStringList &byDesign = {})
    {
        QList<const QWidget *> shown;
        for (const QWidget *w : window->findChildren<QWidget *>()) {
            if (!isNamedControl(w) || !w->isVisible() || (skip && skip->isAncestorOf(w))
                || byDesign.contains(w->objectName()))
                continue;
            shown.append(w);
            if (!window->rect().contains(rectIn(w, window)))
                add(w, QStringLiteral("at %1 px, outside its window %2").arg(text(rectIn(w, window)), text(window->rect())));
            else if (!w->parentWidget()->rect().contains(w->geometry()))
                add(w, QStringLiteral("at %1 px, outside %2 %3")
                           .arg(text(w->geometry()), w->parentWidget()->objectName(), text(w->parentWidget()->rect())));
        }
        for (qsizetype i = 0; i < shown.size(); ++i) {
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                const QWidget *a = shown[i];
                const QWidget *b = shown[j];
                if (a->parentWidget() == b->parentWidget() && a->geometry().intersects(b->geometry()))
                    add(a, QStringLiteral("at %1 px, overlaps %2 at %3")
                               .arg(text(a->geometry()), b->objectName(), text(b->geometry())));
            }
        }
    }

    // Two controls in one row (their heights overlap), the first to the left of the second.
    void leftOf(const QWidget *a, const QWidget *b)
    {
        const QRect ra = rectIn(a, a->window());
        const QRect rb = rectIn(b, b->window());
        if (ra.right() >= rb.left() || ra.bottom() < rb.top() || rb.bottom() < ra.top())
            add(a, QStringLiteral("not in one row left of %1").arg(b->objectName()));
    }

    void above(const QWidget *a, const QWidget *b)
    {
        if (rectIn(a, a->window()).bottom() >= rectIn(b, b->window()).top())
            add(a, QStringLiteral("not above %1").arg(b->objectName()));
    }
};

#define VERIFY_NO_FAULTS(faults) QVERIFY2((faults).list.isEmpty(), qPrintable((faults).list.join(QLatin1Char('\n'))))

// A Celtic Cross cast automatically, whole deck, upright: cards 0 to 9.
frmAuto *castCelticCross(ReadingWalk &walk)
{
    frmTarot *tarot = walk.toSpreadScreen();
    ReadingWalk::choose(tarot, kCelticCross, Deck::Whole, false);
    for (CardId card = 0; card < 10; ++card)
        walk.platform.queueFractions({fractionFor(card, subsetOf(Deck::Whole))});
    QTest::mouseClick(child<QPushButton>(tarot, "cmdAuto"), Qt::LeftButton);
    return walk.shell.existingCardTable();
}

} // namespace

class TestDpiLayout : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReadingWalk> w;

private Q_SLOTS:
    void initTestCase();
    void init() { w = std::make_unique<ReadingWalk>(); }
    void cleanup()
    {
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void modeScreen();
    void querentScreen();
    void spreadScreen();
    void manualPickScreen();
    void cardTableAndCloseUp();
    void mainWindow_data();
    void mainWindow();
    void journal();
};

void TestDpiLayout::initTestCase()
{
    // The run has the DPI it was registered with; a run that fell back to 96 would prove
    // nothing about the others.
    const int asked = qEnvironmentVariableIsSet("QT_FONT_DPI") ? qEnvironmentVariableIntValue("QT_FONT_DPI") : 96;
    QWidget probe;
    QCOMPARE(probe.logicalDpiX(), asked);
    qInfo("logical DPI %d: %d twips per pixel", probe.logicalDpiX(), twips(&probe, 1));
}

void TestDpiLayout::modeScreen()
{
    w->shell.showModeScreen();
    QWidget *open = w->shell.modeScreen();
    QVERIFY(QTest::qWaitForWindowExposed(open));
    Faults faults;
    faults.length(open, "width", open->width(), 5400);
    faults.length(open, "height", open->height(), 4200);
    faults.inside(open);
    VERIFY_NO_FAULTS(faults);
}

void TestDpiLayout::querentScreen()
{
    w->shell.openQuerentScreen();
    QWidget *front = w->shell.querentScreen();
    QVERIFY(QTest::qWaitForWindowExposed(front));
    Faults faults;
    faults.inside(front);
    // The date row shows month, day and year from left to right; the buttons stand in one
    // row under the question, from left to right Exit, Reset, Back, Next.
    faults.leftOf(child<QWidget>(front, "cmbMonth"), child<QWidget>(front, "cmbDate"));
    faults.leftOf(child<QWidget>(front, "cmbDate"), child<QWidget>(front, "cmbYear"));
    const char *buttons[] = {"cmdCancel", "cmdReset", "cmdBack", "cmdNext"};
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        faults.above(child<QWidget>(front, "txtQuestion"), child<QWidget>(front, buttons[i]));
        if (i + 1 < std::size(buttons))
            faults.leftOf(child<QWidget>(front, buttons[i]), child<QWidget>(front, buttons[i + 1]));
    }
    VERIFY_NO_FAULTS(faults);
}

void TestDpiLayout::spreadScreen()
{
    QWidget *tarot = w->toSpreadScreen();
    QVERIFY(QTest::qWaitForWindowExposed(tarot));
    Faults faults;
    faults.inside(tarot);
    // The querent line across the top, the question under it; description, picture and
    // spread list in three columns, the deck options under the list; the reversed-cards box
    // with its label beside it.
    faults.above(child<QWidget>(tarot, "lblInfo"), child<QWidget>(tarot, "txtQ"));
    faults.above(child<QWidget>(tarot, "txtQ"), child<QWidget>(tarot, "txtDisp"));
    faults.leftOf(child<QWidget>(tarot, "txtDisp"), child<QWidget>(tarot, "pctCard"));
    faults.leftOf(child<QWidget>(tarot, "pctCard"), child<QWidget>(tarot, "lstOption"));
    faults.above(child<QWidget>(tarot, "lstOption"), child<QWidget>(tarot, "frmArcane"));
    faults.leftOf(child<QWidget>(tarot, "chkRev"), child<QWidget>(tarot, "Label3"));
    VERIFY_NO_FAULTS(faults);
}

void TestDpiLayout::manualPickScreen()
{
    frmTarot *tarot = w->toSpreadScreen();
    ReadingWalk::choose(tarot, kCelticCross, Deck::Whole, false);
    QTest::mouseClick(child<QPushButton>(tarot, "cmdManual"), Qt::LeftButton);
    QWidget *manual = w->shell.existingManualPickScreen();
    QVERIFY(manual);
    QVERIFY(QTest::qWaitForWindowExposed(manual));

    Faults faults;
    const QWidget *client = child<QWidget>(manual, "manualClient");
    faults.length(client, "client width", client->width(), 7560);
    faults.length(client, "client height", client->height(), 6360);
    const struct
    {
        const char *name;
        QRect twips;
    } places[] = {
        {"fraPictures", {2520, 540, 5055, 4035}}, {"picManual", {90, 480, 2415, 4095}},
        {"txtDisp", {90, 4620, 7395, 1245}},      {"picMessage", {1133, 2693, 5295, 975}},
        {"cmdBack", {6510, 5940, 975, 375}},      {"cmdCancel", {5370, 5940, 1095, 375}},
        {"Img", {2640, 3540, 1095, 1095}},        {"picTmp", {270, 5220, 2025, 465}},
        {"Label6", {1005, 60, 5550, 465}},
    };
    for (const auto &place : places)
        faults.place(child<QWidget>(manual, place.name), place.twips);
    // The face-down cards in 13 columns and 6 rows inside their frame.
    for (int i = 0; i < 78; ++i) {
        const QWidget *box = child<QWidget>(manual, qPrintable(QStringLiteral("p_%1").arg(i)));
        faults.place(box, {90 + 375 * (i % 13), 180 + 630 * (i / 13), 350, 600});
    }
    // The frame of face-down cards ends 15 twips past the client area's right edge, and
    // the forum link's box reaches 45 twips over the top of the spread picture.
    faults.inside(manual, nullptr, {QStringLiteral("fraPictures"), QStringLiteral("Label6")});
    VERIFY_NO_FAULTS(faults);
}

void TestDpiLayout::cardTableAndCloseUp()
{
    frmAuto *table = castCelticCross(*w);
    QVERIFY(table && table->isVisible());
    Faults faults;
    faults.length(table, "width", table->width(), kCardTableWidthTwips);
    faults.length(table, "height", table->height(), kCardTableHeightTwips);
    // Each card at its place in the spread's layout, with its number in its top-left corner;
    // a box takes the size of its picture, which is never scaled.
    const auto layout = LayoutPositions(kCelticCross);
    for (int i = 0; i < int(layout.size()); ++i) {
        const QWidget *box = child<QWidget>(table, qPrintable(QStringLiteral("p_%1").arg(i)));
        const QSize size = layout[std::size_t(i)].quarterTurned ? kCardPictureSize.transposed() : kCardPictureSize;
        QCOMPARE(box->size(), size);
        faults.length(box, "left", box->x(), layout[std::size_t(i)].left);
        faults.length(box, "top", box->y(), layout[std::size_t(i)].top);
        if (!table->rect().contains(box->geometry()))
            faults.add(box, QStringLiteral("outside the card table"));
        const QWidget *number = child<QWidget>(box, qPrintable(QStringLiteral("lbl_%1").arg(i)));
        faults.place(number, {0, 0, 615, 495});
    }
    VERIFY_NO_FAULTS(faults);

    QPointer<CardCloseUp> closeUp = table->openCloseUp(0);
    QVERIFY(closeUp);
    QVERIFY(QTest::qWaitForWindowExposed(closeUp));
    Faults closeUpFaults;
    closeUpFaults.inside(closeUp);
    VERIFY_NO_FAULTS(closeUpFaults);
}

void TestDpiLayout::mainWindow_data()
{
    QTest::addColumn<bool>("dictionary");
    QTest::addColumn<QSize>("askedPixels"); // empty: the design size

    QTest::newRow("reading, design size") << false << QSize();
    QTest::newRow("reading, 500 x 350 asked") << false << QSize(500, 350);
    QTest::newRow("dictionary, design size") << true << QSize();
    QTest::newRow("dictionary, 500 x 350 asked") << true << QSize(500, 350);
}

void TestDpiLayout::mainWindow()
{
    QFETCH(bool, dictionary);
    QFETCH(QSize, askedPixels);

    w->session.reading.strName = QStringLiteral("Ann");
    w->session.reading.strQ = QStringLiteral("Where does the road lead?");
    frmMDI *frame = w->shell.mainWindow();
    if (dictionary)
        frame->applyDictionaryArrangement();
    else
        frame->applyReadingArrangement();
    frame->showFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    Faults faults;
    faults.length(frame, "design width", frame->width(), frmMDI::kDesignWidth);
    faults.length(frame, "design height", frame->height(), frmMDI::kDesignHeight);
    // The frame opens at its design size, which is not below its smallest.
    VERIFY_NO_FAULTS(faults);
    QVERIFY(frame->minimumWidth() <= frame->width() && frame->minimumHeight() <= frame->height());
    // Asked for less, the frame takes its smallest size.
    if (askedPixels.isValid()) {
        frame->resize(askedPixels);
        QCoreApplication::processEvents();
    }

    // The panels at their design sizes.
    if (dictionary) {
        faults.length(child<QWidget>(frame, "TB"), "height", child<QWidget>(frame, "TB")->height(), 540);
        faults.length(child<QWidget>(frame, "picTop2"), "height", child<QWidget>(frame, "picTop2")->height(), 645);
        faults.length(child<QWidget>(frame, "picLeft"), "width", child<QWidget>(frame, "picLeft")->width(), 2925);
    } else {
        faults.length(child<QWidget>(frame, "picTop"), "height", child<QWidget>(frame, "picTop")->height(), 915);
        faults.length(child<QWidget>(frame, "picRight"), "width", child<QWidget>(frame, "picRight")->width(), 3735);
        faults.length(child<QWidget>(frame, "txtQ"), "width", child<QWidget>(frame, "txtQ")->width(), 7485);
        faults.place(child<QWidget>(frame, "rtbDisp1"), {0, 0, 3645, 8875});
    }
    faults.length(child<QWidget>(frame, "picBottom"), "height", child<QWidget>(frame, "picBottom")->height(), 660);

    // The layout rule, read in twips of the frame as it is now.
    const int frameWidth = twips(frame, frame->width());
    const int frameHeight = twips(frame, frame->height());
    const QWidget *restart = child<QWidget>(frame, "cmdRestart");
    const QWidget *donate = child<QWidget>(frame, "cmdDonate");
    const QWidget *exit = child<QWidget>(frame, "cmdExit");
    const int restartLeft = frameWidth - twips(frame, restart->width()) - 300;
    const int donateLeft = restartLeft - twips(frame, donate->width()) - 100;
    faults.length(restart, "left", restart->x(), restartLeft);
    faults.length(donate, "left", donate->x(), donateLeft);
    faults.length(exit, "left", exit->x(), donateLeft - twips(frame, exit->width()) - 100);
    const auto *list = child<QTreeWidget>(frame, "lstKeys");
    const QWidget *display = child<QWidget>(frame, "cmdDisplay");
    const int panelWidth = twips(frame, child<QWidget>(frame, "picLeft")->width());
    faults.length(list, "height", list->height(), frameHeight - 5000);
    faults.length(list, "width", list->width(), panelWidth - 50);
    faults.length(child<QWidget>(frame, "txtKey"), "width", child<QWidget>(frame, "txtKey")->width(), panelWidth - 75);
    faults.length(display, "top", display->y(), twips(frame, list->geometry().bottom() + 1));
    faults.length(display, "height", display->height(), 500);
    // Set once, when the window loads, from the list's width then.
    faults.length(list, "column width", list->columnWidth(0), panelWidth - 50 - 200);

    // The reading display keeps its fixed height; on a frame shorter than the design its
    // panel shows its top part.
    faults.inside(frame, child<QMdiArea>(frame, "mdiArea"),
                  askedPixels.isValid() ? QStringList{QStringLiteral("rtbDisp1")} : QStringList{});
    VERIFY_NO_FAULTS(faults);
    if (askedPixels.isValid()) {
        QCOMPARE(frame->size(), frame->minimumSize());
        qInfo("smallest frame %d x %d px, %d x %d twips", frame->width(), frame->height(), frameWidth, frameHeight);
    }
}

void TestDpiLayout::journal()
{
    w->shell.showJournal();
    QWidget *journal = w->shell.existingJournal();
    QVERIFY(journal);
    QVERIFY(QTest::qWaitForWindowExposed(journal));
    Faults faults;
    faults.inside(journal);
    VERIFY_NO_FAULTS(faults);
}

QTEST_MAIN(TestDpiLayout)
#include "tst_dpilayout.moc"
