// Times one keystroke of the card-name completion: the text typed so far, one key longer each
// iteration ("q", "qu" ... "queen of coins", then "3", "3 c" ...), understood against the 78
// cards and their other names. The baseline, timed in the same run, is a bare case-insensitive
// prefix filter over the 78 names as the catalogue prints them. The target is under 1 ms wall
// clock per keystroke.
#include "ratioreporter.h"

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

BENCHMARK(BM_BarePrefixFilter)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_CompletionKeystroke)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const bench::RatioReporter::Times *base = reporter.find("BM_BarePrefixFilter");
    const bench::RatioReporter::Times *keystroke = reporter.find("BM_CompletionKeystroke");
    if (!base || !keystroke)
        return 0;
    std::printf("\na bare prefix filter over the 78 names: %.4f ms wall clock\n", base->real * 1e3);
    std::printf("one keystroke of completion (completions and the whole-name match): %.4f ms wall clock, ratio %.2f "
                "to the baseline; target under 1 ms %s\n",
                keystroke->real * 1e3, keystroke->real / base->real, keystroke->real * 1e3 < 1.0 ? "(met)" : "(MISSED)");
    return 0;
}
