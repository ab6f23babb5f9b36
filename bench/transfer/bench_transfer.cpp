// Times moving a journal of 100,000 Celtic Cross readings: the JSON export against a bare read
// of the same readings from the journal, the JSON import into an empty journal against adding
// the same readings in one transaction, and reading the casts the statistics count together
// with the statistics themselves. Each printed beside its target on this machine.
//
// Every reading carries a report as large as a Celtic Cross's: ten blocks of card meanings.
#include "core/journal/journalexport.h"
#include "core/journal/journalstore.h"
#include "core/journal/statistics.h"
#include "core/reading/deck.h"
#include "ratioreporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

using namespace kesto;

namespace {

// KESTO_BENCH_READINGS sets another number, for a quick look.
const int kReadings = qEnvironmentVariableIntValue("KESTO_BENCH_READINGS") > 0
    ? qEnvironmentVariableIntValue("KESTO_BENCH_READINGS")
    : 100000;

// State shared by fill, the benchmarks and main. fill must run before the benchmarks. g_dir owns
// the temporary folder that holds the journal and both JSON files. BM_ImportJson reads the file at
// g_exported, which fill writes.
std::unique_ptr<QTemporaryDir> g_dir;
std::unique_ptr<JournalStore> g_store;
QList<qint64> g_ids;
QString g_exported;

// Requires at least ten cards. Builds a compact report: one heading block with align 4 and weight
// 700, then one block per card with a bold title run and a meaning run. Positions 0, 3, 6 and 9
// get the reversed wording.
QByteArray celticReport(const QList<qint32> &cards)
{
    QJsonArray blocks;
    blocks.append(QJsonObject{{QStringLiteral("align"), 4},
                              {QStringLiteral("runs"),
                               QJsonArray{QJsonObject{{QStringLiteral("text"), QStringLiteral("Celtic Cross")},
                                                      {QStringLiteral("weight"), 700}}}}});
    for (int i = 0; i < 10; ++i) {
        blocks.append(
            QJsonObject{{QStringLiteral("align"), 1},
                        {QStringLiteral("runs"),
                         QJsonArray{QJsonObject{{QStringLiteral("text"), CardTitle(cards.at(i), i % 3 == 0)},
                                                {QStringLiteral("weight"), 700}},
                                    QJsonObject{{QStringLiteral("text"), CardMeaning(cards.at(i), i % 3 == 0)}}}}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("blocks"), blocks}}).toJson(QJsonDocument::Compact);
}

JournalReading celticCross(int n)
{
    JournalReading r;
    // Readings are 8640 s apart, a tenth of a day, so 100,000 readings span 10,000 days.
    r.keptAt = QDateTime(QDate(1996, 1, 1), QTime(9, 0), Qt::UTC).addSecs(qint64(n) * 8640);
    r.strName = QStringLiteral("Querent %1").arg(n % 500);
    r.strCountry = QStringLiteral("Finland");
    r.strQ = QStringLiteral("What does the year ahead hold for my work, question %1?").arg(n);
    r.strDOB = QStringLiteral("December 9, 1980");
    r.spreadName = QStringLiteral("Celtic Cross");
    r.cardCount = 10;
    r.allowReversed = FlagTrue;
    r.startedByAutoCast = FlagTrue;
    QList<qint32> cards;
    // For n = 1 the first three cards are 7, 20 and 33.
    for (int i = 0; i < 10; ++i)
        cards.append((n * 7 + i * 13) % 78);
    // These are the same four positions, i % 3 == 0, that celticReport words as reversed.
    r.reversedCards = QList<qint32>{cards.at(0), cards.at(3), cards.at(6), cards.at(9)};
    r.report = celticReport(cards);
    // The report is built first, so it sees only the ten cards. drawnCards then holds eleven
    // entries, the last being 0.
    cards.append(0);
    r.drawnCards = cards;
    return r;
}

// Builds the journal in one batch, checks that every id came back, and writes the JSON export once
// so the import benchmark has a file to read. It stops at the first failure and reports it on
// stderr.
bool fill()
{
    g_dir = std::make_unique<QTemporaryDir>();
    g_store = std::make_unique<JournalStore>(g_dir->filePath(QStringLiteral("journal")));
    if (!g_store->open())
        return false;
    // This SQLite setting speeds up the untimed bulk fill. It is set back to NORMAL before any
    // timing.
    QSqlQuery(g_store->database()).exec(QStringLiteral("PRAGMA synchronous = OFF"));
    // Prints the store's message and yields false, so a caller can write return failed(...).
    auto failed = [](const char *step) {
        std::fprintf(stderr, "%s: %s\n", step, qPrintable(g_store->problemMessage()));
        return false;
    };
    if (!g_store->beginBatch())
        return failed("begin");
    for (int i = 0; i < kReadings; ++i)
        if (!g_store->add(celticCross(i)))
            return failed("add");
    if (!g_store->commitBatch())
        return failed("commit");
    QSqlQuery(g_store->database()).exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    g_ids = AllReadingIds(*g_store);
    // A count other than kReadings means the fill was partial.
    if (g_ids.size() != kReadings)
        return failed("ids");
    g_exported = g_dir->filePath(QStringLiteral("journal.json"));
    const TransferResult exported = ExportJournalJson(*g_store, g_ids, g_exported);
    if (!exported.ok) {
        std::fprintf(stderr, "export: %s\n", qPrintable(exported.error));
        return false;
    }
    return true;
}

// The baseline of the export: every reading read back from the journal, nothing written.
void BM_BareReadAll(benchmark::State &state)
{
    // With one iteration per repetition, each timed pass reads all kReadings readings.
    for (auto _ : state)
        for (qint64 id : std::as_const(g_ids))
            benchmark::DoNotOptimize(g_store->reading(id));
}

void BM_ExportJson(benchmark::State &state)
{
    // The callback counts its calls and answers true on each one.
    qint64 told = 0;
    for (auto _ : state) {
        // The export writes out.json, so the file at g_exported that the import reads is never
        // overwritten.
        const TransferResult result = ExportJournalJson(*g_store, g_ids, g_dir->filePath(QStringLiteral("out.json")),
                                                        [&told](qint64, qint64) { return ++told > 0; });
        if (!result.ok)
            state.SkipWithError("export failed");
    }
}

// The baseline of the import: the same readings added to an empty journal in one transaction.
void BM_BareAddAll(benchmark::State &state)
{
    for (auto _ : state) {
        // Creating the empty journal and building the readings happen with timing paused, so only
        // the batch of adds and the commit are timed.
        state.PauseTiming();
        QTemporaryDir dir;
        JournalStore store(dir.path());
        store.open();
        QList<JournalReading> readings;
        for (int i = 0; i < kReadings; ++i)
            readings.append(celticCross(i));
        state.ResumeTiming();
        store.beginBatch();
        for (const JournalReading &r : std::as_const(readings))
            store.add(r);
        store.commitBatch();
    }
}

void BM_ImportJson(benchmark::State &state)
{
    for (auto _ : state) {
        // Each iteration imports into a fresh, empty journal, so every pass adds all readings.
        state.PauseTiming();
        QTemporaryDir dir;
        JournalStore store(dir.path());
        store.open();
        state.ResumeTiming();
        const TransferResult result = ImportJournalJson(store, g_exported, [](qint64, qint64) { return true; });
        // Any count other than kReadings marks the run as an error.
        if (!result.ok || result.added != kReadings)
            state.SkipWithError("import failed");
    }
}

void BM_StatisticsFromJournal(benchmark::State &state)
{
    for (auto _ : state) {
        // Times reading the casts from the journal and computing the statistics together.
        const Statistics st = ComputeStatistics(LoadStatsReadings(*g_store));
        benchmark::DoNotOptimize(st);
    }
}

// Each pass over 100,000 readings is long, so one iteration makes up a repetition. main then takes
// the best repetition.
BENCHMARK(BM_BareReadAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);
BENCHMARK(BM_ExportJson)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);
BENCHMARK(BM_BareAddAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);
BENCHMARK(BM_ImportJson)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);
BENCHMARK(BM_StatisticsFromJournal)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A failed fill exits with 1 before anything is timed.
    if (!fill()) {
        std::fprintf(stderr, "could not fill the journal\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    kesto::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // A missing result counts as 0, which the target checks below report as MISSED.
    auto best = [&reporter](const char *name) {
        const auto *t = reporter.find(name);
        return t ? t->best : 0.0;
    };
    const double exportMs = best("BM_ExportJson");
    const double importMs = best("BM_ImportJson");
    const double statsMs = best("BM_StatisticsFromJournal");
    std::printf("\nwith %d kept readings (wall clock, best of the runs; ratios against a baseline of the same run)\n",
                kReadings);
    // Megabytes of 1024 * 1024 bytes.
    std::printf("JSON file: %.0f MB\n", double(QFileInfo(g_exported).size()) / (1024 * 1024));
    std::printf("export to JSON: %.0f ms, %.2f x reading every reading back (%.0f ms; target under 5000 ms: %s)\n",
                exportMs, exportMs / best("BM_BareReadAll"), best("BM_BareReadAll"),
                exportMs > 0 && exportMs < 5000 ? "met" : "MISSED");
    std::printf("import from JSON: %.0f ms, %.2f x adding the same readings (%.0f ms; target under 10000 ms: %s)\n",
                importMs, importMs / best("BM_BareAddAll"), best("BM_BareAddAll"),
                importMs > 0 && importMs < 10000 ? "met" : "MISSED");
    std::printf("statistics read from the journal: %.0f ms\n", statsMs);
    // Closes the journal while the application object still exists, before globals are destroyed.
    g_store.reset();
    return 0;
}
