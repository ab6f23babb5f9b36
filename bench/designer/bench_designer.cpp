// Times one drag step on the spread designer's layout with 78 positions, fitted so that every
// card shows: the mouse moves a card to the next grid place and the layout is painted again,
// once as the view repaints it for the step and once with every card painted. The baseline,
// timed in the same run, paints the layout of a spread with one position. The target is a
// step a hand does not feel: under 8 ms wall clock.
#include "castplatform.h"
#include "ratioreporter.h"

#include "core/reading/spreadfile.h"
#include "ui/shell/fonts.h"
#include "ui/spreads/frmspreaddesigner.h"
#include "ui/spreads/spreadcanvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace kesto;

namespace {

bench::CastPlatform *g_platform = nullptr;

SpreadDefinition spreadOf(int positions)
{
    SpreadDefinition spread;
    spread.listName = QStringLiteral("Whole deck");
    for (int i = 0; i < positions; ++i) {
        SpreadPlace place;
        place.title = QStringLiteral("Card %1").arg(i + 1);
        place.originTwips = QPoint(200 + (i % 13) * 2300, 200 + (i / 13) * 3800);
        place.sideways = i % 7 == 3;
        spread.positions.append(place);
    }
    return spread;
}

// The designer showing a user spread of that many positions, its layout fitted.
struct Scene
{
    QTemporaryDir data;
    UserSpreadStore store{data.path()};
    std::unique_ptr<frmSpreadDesigner> window;
    SpreadCanvas *canvas = nullptr;

    explicit Scene(int positions)
    {
        store.save({spreadOf(positions)});
        window = std::make_unique<frmSpreadDesigner>(store, *g_platform);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(1280, 800);
        window->show();
        canvas = window->findChild<SpreadCanvas *>(QStringLiteral("cnvSpread"));
        canvas->fitSpread();
        QCoreApplication::processEvents();
    }
};

void sendMouse(QWidget *to, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), to->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &event);
}

void BM_PaintOnePosition(benchmark::State &state)
{
    Scene scene(1);
    for (auto _ : state)
        scene.canvas->viewport()->repaint();
}

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// One step of a drag: the mouse moves, the card follows to its next grid place, and the layout
// is painted again. With wholeLayout the whole layout is painted, every card; without, what
// the view itself repaints for the step (the card's old and new place), as the user sees it.
void dragStep(benchmark::State &state, bool wholeLayout)
{
    Scene scene(78);
    QWidget *viewport = scene.canvas->viewport();
    PaintCounter counter;
    viewport->installEventFilter(&counter);
    const QPoint from = scene.canvas->mapFromScene(QPointF(1250, 1955));
    sendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Far enough at the fitted scale that every step lands on another grid place.
    const QPoint step(24, 16);
    bool out = false;
    for (auto _ : state) {
        out = !out;
        const int before = counter.paints;
        sendMouse(viewport, QEvent::MouseMove, out ? from + step : from, Qt::LeftButton);
        if (wholeLayout)
            viewport->repaint();
        else
            for (int round = 0; round < 10 && counter.paints == before; ++round)
                QCoreApplication::processEvents();
        if (counter.paints == before) {
            state.SkipWithError("the step painted nothing");
            break;
        }
    }
    sendMouse(viewport, QEvent::MouseButtonRelease, from, Qt::NoButton);
    viewport->removeEventFilter(&counter);
    if (scene.canvas->currentPosition() != 1)
        state.SkipWithError("the drag did not take the first card");
}

void BM_DragStep78(benchmark::State &state) { dragStep(state, false); }
void BM_DragStep78WholeLayout(benchmark::State &state) { dragStep(state, true); }

BENCHMARK(BM_PaintOnePosition)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DragStep78)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DragStep78WholeLayout)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutions();
    bench::CastPlatform platform(QStringLiteral("kesto-bench-designer"));
    g_platform = &platform;

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const bench::RatioReporter::Times *base = reporter.find("BM_PaintOnePosition");
    if (!base)
        return 0;
    std::printf("\npainting the layout of one position: %.3f ms wall clock (%.3f ms CPU)\n", base->real * 1e3,
                base->cpu * 1e3);
    const std::pair<const char *, const char *> rows[] = {
        {"BM_DragStep78", "a drag step among 78 positions, as repainted"},
        {"BM_DragStep78WholeLayout", "the same, the whole layout repainted"},
    };
    for (const auto &[name, label] : rows) {
        if (const bench::RatioReporter::Times *t = reporter.find(name))
            std::printf("%-46s %8.3f ms wall (%.3f ms CPU), ratio %.2f to the baseline; target under 8 ms %s\n", label,
                        t->real * 1e3, t->cpu * 1e3, t->real / base->real, t->real * 1e3 < 8.0 ? "(met)" : "(MISSED)");
    }
    return 0;
}
