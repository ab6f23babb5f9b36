// Times the statistics over 100,000 kept readings (every card, the shares, reversed cards and
// every position against chance) against a bare pass over the same readings that only counts
// each card and each card in each position, in the same run.
//
// The readings are a journal's mix: Celtic Crosses, three-card and one-card spreads, casts
// and manual picks, the whole deck and either arcana alone, reversed cards allowed or not.
#include "core/journal/statistics.h"
#include "ratioreporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdio>
#include <random>

using namespace kesto;

namespace {

constexpr int kReadings = 100000;

QList<StatsReading> g_readings;

void fill()
{
    std::mt19937 engine(2026);
    const struct
    {
        const char16_t *name;
        int count;
    } spreads[] = {{u"Celtic Cross", 10}, {u"Three Cards", 3}, {u"One Card", 1}, {u"Horseshoe", 7}};
    const DeckSubset subsets[] = {{0, 78}, {0, 78}, {0, 78}, {0, 22}, {22, 56}};
    g_readings.reserve(kReadings);
    for (int i = 0; i < kReadings; ++i) {
        const auto &spread = spreads[engine() % 4];
        StatsReading r;
        r.keptAt = QDateTime(QDate(1996, 1, 1).addDays(i / 10), QTime(12, 0));
        r.querent = QStringLiteral("Querent %1").arg(i % 50);
        r.spreadName = QString::fromUtf16(spread.name);
        r.came = engine() % 3 == 0 ? CardsCame::ManualPick : CardsCame::Cast;
        r.subset = subsets[engine() % 5];
        const bool allowReversed = engine() % 2 == 0;
        QList<bool> sideways;
        while (r.cards.size() < spread.count) {
            const CardId card = r.subset.first + CardId(engine() % quint32(r.subset.size));
            if (r.cards.contains(card))
                continue;
            r.cards.append(card);
            r.reversed.append(allowReversed && engine() % 2 == 0);
            sideways.append(spread.count == 10 && r.cards.size() == 2);
        }
        r.reversedChance = ReversedChances(r.came, allowReversed, sideways);
        g_readings.append(r);
    }
}

// The baseline: one pass that counts each card and each card in each position.
void BM_BareCount(benchmark::State &state)
{
    for (auto _ : state) {
        QHash<QString, QList<std::array<qint64, 78>>> positions;
        std::array<qint64, 78> cards{};
        for (const StatsReading &r : std::as_const(g_readings)) {
            auto &spread = positions[r.spreadName];
            if (spread.size() < r.cards.size())
                spread.resize(r.cards.size(), std::array<qint64, 78>{});
            for (qsizetype i = 0; i < r.cards.size(); ++i) {
                ++cards[size_t(r.cards.at(i))];
                ++spread[i][size_t(r.cards.at(i))];
            }
        }
        benchmark::DoNotOptimize(cards);
        benchmark::DoNotOptimize(positions);
    }
}

void BM_Statistics(benchmark::State &state)
{
    for (auto _ : state) {
        Statistics st = ComputeStatistics(g_readings);
        benchmark::DoNotOptimize(st);
    }
}

BENCHMARK(BM_BareCount)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    fill();
    benchmark::Initialize(&argc, argv);
    kesto::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto *bare = reporter.find("BM_BareCount");
    const auto *stats = reporter.find("BM_Statistics");
    if (!bare || !stats)
        return 0;
    const double ms = stats->best;
    std::printf("\nwith %d kept readings (wall clock, best of the runs; ratio against a baseline of the same run)\n",
                kReadings);
    std::printf("bare count of cards and positions: %.2f ms\n", bare->best);
    std::printf("statistics: %.2f ms, %.2f x the bare count (target under 200 ms: %s)\n", ms, ms / bare->best,
                ms < 200 ? "met" : "MISSED");
    return 0;
}
