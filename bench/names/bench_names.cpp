// Times one keystroke of the card-name completion: the text typed so far, one key longer each
// iteration ("q", "qu" ... "queen of coins", then "3", "3 c" ...), understood against the 78
// cards and their other names. The baseline, timed in the same run, is a bare case-insensitive
// prefix filter over the 78 names as the catalogue prints them. The target is under 1 ms wall
// clock per keystroke.
//
// Also times opening the own-deck entry window with its grid of the 78 card pictures, shown and
// painted once, against reading the 78 pictures alone in the same run; the target is under
// 150 ms wall clock.
#include "castplatform.h"
#include "ratioreporter.h"

#include "core/platform/regularfile.h"
#include "core/session/session.h"
#include "ui/screens/frmowndeck.h"
#include "ui/shell/fonts.h"

#include <QApplication>

#include "core/reading/cardnames.h"
#include "core/reading/deck.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace kesto;

namespace {

// Every prefix of a few names as readers type them, one key at a time.
QStringList keystrokes()
{
    QStringList typed;
    for (const QString &name : {QStringLiteral("queen of coins"), QStringLiteral("3 cups"),
                                QStringLiteral("the hanged man"), QStringLiteral("XVI"),
                                QStringLiteral("kn wands reversed")}) {
        for (qsizetype n = 1; n <= name.size(); ++n)
            typed.append(name.left(n));
    }
    return typed;
}

void BM_BarePrefixFilter(benchmark::State &state)
{
    QStringList names;
    for (CardId c = 0; c < kCardCount; ++c)
        names.append(CardName(c));
    const QStringList typed = keystrokes();
    qsizetype k = 0;
    for (auto _ : state) {
        const QString &text = typed[k++ % typed.size()];
        QList<CardId> offered;
        for (CardId c = 0; c < kCardCount; ++c) {
            if (names[c].startsWith(text, Qt::CaseInsensitive))
                offered.append(c);
        }
        benchmark::DoNotOptimize(offered);
    }
}

void BM_CompletionKeystroke(benchmark::State &state)
{
    const QStringList typed = keystrokes();
    qsizetype k = 0;
    for (auto _ : state) {
        const QString &text = typed[k++ % typed.size()];
        QList<CardId> offered = CardNameCompletions(text);
        CardNameMatch match = MatchCardName(text);
        benchmark::DoNotOptimize(offered);
        benchmark::DoNotOptimize(match);
    }
}

bench::CastPlatform *g_platform = nullptr;

void BM_ReadPictures78(benchmark::State &state)
{
    for (auto _ : state) {
        for (CardId c = 0; c < kCardCount; ++c) {
            QImage picture = ReadPictureFile(CardPicturePath(g_platform->programFolder(), c));
            benchmark::DoNotOptimize(picture);
        }
    }
}

void BM_OpenEntryWindow(benchmark::State &state)
{
    Session session(*g_platform);
    // The spread screen's choice: the Celtic Cross, the whole deck, reversed cards allowed.
    session.reading.spreadListIndex = 0;
    session.reading.rboo = FlagTrue;
    for (auto _ : state) {
        auto window = std::make_unique<frmOwnDeck>(session, *g_platform);
        window->show();
        window->repaint();
        QCoreApplication::processEvents();
        window.reset();
    }
}

BENCHMARK(BM_BarePrefixFilter)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_CompletionKeystroke)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ReadPictures78)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_OpenEntryWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutions();
    bench::CastPlatform platform(QStringLiteral("kesto-bench-names"));
    g_platform = &platform;

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const bench::RatioReporter::Times *base = reporter.find("BM_BarePrefixFilter");
    const bench::RatioReporter::Times *keystroke = reporter.find("BM_CompletionKeystroke");
    if (base && keystroke)
        std::printf("\na bare prefix filter over the 78 names: %.4f ms wall clock\n", base->real * 1e3);
    if (base && keystroke)
        std::printf("one keystroke of completion (completions and the whole-name match): %.4f ms wall clock, ratio %.2f "
                "to the baseline; target under 1 ms %s\n",
                keystroke->real * 1e3, keystroke->real / base->real, keystroke->real * 1e3 < 1.0 ? "(met)" : "(MISSED)");
    const bench::RatioReporter::Times *pictures = reporter.find("BM_ReadPictures78");
    const bench::RatioReporter::Times *window = reporter.find("BM_OpenEntryWindow");
    if (pictures && window)
        std::printf("reading the 78 card pictures: %.1f ms wall clock\nopening the entry window with its grid: %.1f ms "
                    "wall clock, ratio %.2f to the baseline; target under 150 ms %s\n",
                    pictures->real * 1e3, window->real * 1e3, window->real / pictures->real,
                    window->real * 1e3 < 150.0 ? "(met)" : "(MISSED)");
    return 0;
}
