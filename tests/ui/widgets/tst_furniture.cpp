// The pieces every window is built of: the screen window's two kinds of close, the focus
// frame as it is painted, and the wait panel's lines.
#include "ui/widgets/keyboard.h"
#include "ui/widgets/screenwindow.h"
#include "ui/widgets/twipsplacement.h"
#include "ui/widgets/waitpanel.h"

#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QTest>

using namespace kesto;

namespace {

// A screen with nothing on it but its close.
class BareScreen : public ScreenWindow<QMainWindow>
{
public:
    // The screen gets no parent, so only the close under test can delete it; an empty function is
    // not handed to setEndProgram, which leaves the third screenClose row with no end set at all.
    explicit BareScreen(std::function<void()> endProgram) : ScreenWindow(nullptr)
    {
        dressScreenWindow(this, QStringLiteral("bare"), QStringLiteral("bareClient"), 1500, 1500);
        if (endProgram)
            setEndProgram(std::move(endProgram));
    }
};

} // namespace

class TestFurniture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void screenClose_data();
    void screenClose();
    void focusFrame_data();
    void focusFrame();
    void waitPanelLines();
};

// Each row gives how the window is closed, whether an end function is given, and how many times
// that function must have run afterwards.
void TestFurniture::screenClose_data()
{
    QTest::addColumn<bool>("navigating");
    QTest::addColumn<bool>("withEnd");
    QTest::addColumn<int>("ends");

    QTest::newRow("the user's close ends the program") << false << true << 1;
    QTest::newRow("navigation goes on") << true << true << 0;
    QTest::newRow("no end given: the window just closes") << false << false << 0;
}

void TestFurniture::screenClose()
{
    QFETCH(bool, navigating);
    QFETCH(bool, withEnd);
    QFETCH(int, ends);

    int ended = 0;
    // QPointer clears itself when the window is deleted, which the last check relies on; the
    // lambda counts into a local captured by reference, and without an end a null std::function is
    // passed.
    QPointer<BareScreen> screen = new BareScreen(withEnd ? std::function<void()>([&ended] { ++ended; }) : nullptr);
    screen->show();
    if (navigating)
        screen->closeForNavigation();
    else
        screen->close();
    // The count is read straight after the close returns, so any end must run during the close
    // itself; QTRY_VERIFY then keeps processing events until the pointer clears, which allows for
    // a deletion that is deferred.
    QCOMPARE(ended, ends);
    // Deleted when closed, either way.
    QTRY_VERIFY(!screen);
}

void TestFurniture::focusFrame_data()
{
    // band is the frame's width in pixels; darkEdge says whether a one-pixel black line is
    // expected just inside that band.
    QTest::addColumn<int>("band");
    QTest::addColumn<bool>("darkEdge");

    QTest::newRow("ring around controls") << 2 << true;
    QTest::newRow("card box") << 4 << true;
    QTest::newRow("face-down card") << 3 << false;
}

void TestFurniture::focusFrame()
{
    QFETCH(int, band);
    QFETCH(bool, darkEdge);

    const QColor background(Qt::white);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(background);
    {
        QPainter painter(&image);
        paintFocusFrame(painter, QRect(5, 4, 30, 22), FocusFrameLook{band, darkEdge});
    }
    // For example, outer spans x 5..34 and y 4..25; with band 2, inner spans x 7..32 and y 6..23,
    // and untouched spans x 8..31 and y 7..22, so the black line is inner's outermost ring of
    // pixels.
    const QRect outer(5, 4, 30, 22);
    const QRect inner = outer.adjusted(band, band, -band, -band);
    // A null QRect contains no point, so with no dark edge the black branch below never matches.
    const QRect dark = darkEdge ? inner : QRect();
    const QRect untouched = darkEdge ? inner.adjusted(1, 1, -1, -1) : inner;
    // Every pixel, the corners too: whole pixels, square corners, nothing outside the rectangle.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QPoint at(x, y);
            QColor expected = background;
            // The band is tested first, so a pixel counts as black only when it lies inside inner;
            // every pixel outside outer, including the margins, must keep the background.
            if (outer.contains(at) && !inner.contains(at))
                expected = FocusFrameColour();
            else if (dark.contains(at) && !untouched.contains(at))
                expected = Qt::black;
            // Colours are compared exactly, with no tolerance, so any blended or antialiased pixel
            // fails the check.
            QVERIFY2(image.pixelColor(at) == expected, qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
        }
    }
}

void TestFurniture::waitPanelLines()
{
    QWidget window;
    auto *placed = makeControl<WaitPanel>(&window, QStringLiteral("placed"), {0, 0, 3000, 1200});
    QLabel *at = placed->addLine(QStringLiteral("at"), QStringLiteral("Please Wait ..."), {60, 540, 2880, 315});
    auto *stacked = makeControl<WaitPanel>(&window, QStringLiteral("stacked"), {0, 1500, 3000, 1200});
    // These lines are added without a rectangle, so the panel lays them out itself, one under the
    // other.
    QLabel *first = stacked->addLine(QStringLiteral("first"), QStringLiteral("One"));
    QLabel *second = stacked->addLine(QStringLiteral("second"), QStringLiteral("Two"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Hidden until asked; then in front of its neighbours.
    QVERIFY(!placed->isVisible());
    // The neighbour is created after the panel, so it starts as the last child; the panel can only
    // be last again if showing it raised it, because raising a widget moves it to the end of its
    // parent's child list.
    auto *neighbour = new QLabel(&window);
    neighbour->show();
    placed->showNow();
    QVERIFY(placed->isVisible());
    QCOMPARE(window.children().last(), placed);

    // A placed line where it was put; stacked lines in order, the stack centred.
    QCOMPARE(at->geometry(), QRect(px(at, 60), px(at, 540), px(at, 2880), px(at, 315)));
    stacked->showNow();
    QVERIFY(first->geometry().bottom() < second->geometry().top());
    const int above = first->geometry().top();
    // bottom() is inclusive, hence the -1: with a height of 100, a first top of 30 and a second
    // bottom of 69, below is also 30; a difference of one pixel is allowed for an odd amount of
    // space left over.
    const int below = stacked->height() - 1 - second->geometry().bottom();
    QVERIFY2(qAbs(above - below) <= 1, qPrintable(QStringLiteral("%1 above, %2 below").arg(above).arg(below)));
    for (QLabel *line : {at, first, second}) {
        QVERIFY(line->font().bold());
        QCOMPARE(line->alignment(), Qt::AlignCenter);
    }
}

QTEST_MAIN(TestFurniture)
#include "tst_furniture.moc"
