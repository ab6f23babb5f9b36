// Times a deck import of 78 pictures of 2400 x 4000 pixels against a baseline timed in the
// same run: decoding the same files at the size the import decodes them to, and nothing else.
// The ratio is the import's own share (fitting into the card outline, the 1x, 2x and 4x
// pictures, writing them and the manifest). The peak memory of the whole process is printed
// beside its target.
#include "core/decks/deckpictures.h"
#include "core/decks/deckstore.h"
#include "core/platform/platform.h"
#include "core/reading/layouts.h"
#include "ratioreporter.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sys/resource.h>

using namespace kesto;

namespace {

constexpr QSize kPhotoSize(2400, 4000);

// Only the settings are used, for the active deck, which an import does not touch.
class BenchPlatform : public Platform
{
public:
    MessageAnswer message(const QString &, MessageIcon, MessageButtons) override { return MessageAnswer::Ok; }
    void openAddress(const QString &) override {}
    void pause(int) override {}
    float randomFraction() override { return 0.5f; }
    void reseedRandom() override {}
    QDate today() override { return QDate(2026, 12, 9); }
    bool internetConnected() override { return false; }
    QString programFolder() override { return QStringLiteral(KESTO_PROGRAM_DIR); }
    QString readSetting(const QString &section, const QString &key) override
    {
        return settings.value(section + u'/' + key);
    }
    bool writeSetting(const QString &section, const QString &key, const QString &value) override
    {
        settings.insert(section + u'/' + key, value);
        return true;
    }
    QString chooseFileToOpen(const QString &, const QString &) override { return {}; }
    QString chooseFileToSave(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseFolder(const QString &) override { return {}; }
    QString documentsFolder() override { return {}; }
    bool anotherInstanceRunning() override { return false; }
    void endProcess() override {}
    void yieldToEvents() override {}

    QHash<QString, QString> settings;
};

BenchPlatform *g_platform = nullptr;
QTemporaryDir *g_source = nullptr;
QTemporaryDir *g_data = nullptr;
DeckMapping g_mapping;

// 78 photos of the full size, numbered as a whole deck; four different pictures (the
// program's own, enlarged) are enough for decoding to do its whole work on each.
bool makePhotos()
{
    QList<QByteArray> photos;
    for (int card : {6, 15, 40, 61}) {
        QImage picture(QStringLiteral(KESTO_PROGRAM_DIR "/cards/r%1@4x.jpg").arg(card));
        if (picture.isNull())
            return false;
        picture = picture.scaled(kPhotoSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QFile file(g_source->filePath(QStringLiteral("photo.jpg")));
        if (!picture.save(&file, "JPG", 90))
            return false;
        file.close();
        file.open(QIODevice::ReadOnly);
        photos.append(file.readAll());
        file.remove();
    }
    for (int n = 0; n < kCardCount; ++n) {
        QFile file(g_source->filePath(QStringLiteral("%1.jpg").arg(n, 2, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) || file.write(photos[n % photos.size()]) < 0)
            return false;
    }
    g_mapping = SurveyDeckFolder(g_source->path()).mapping;
    return g_mapping.mappedCount() == kCardCount;
}

void BM_DecodeAtScaledSize(benchmark::State &state)
{
    const QDir source(g_source->path());
    for (auto _ : state) {
        for (const QString &file : g_mapping.files) {
            QImageReader reader(source.filePath(file));
            reader.setScaledSize(reader.size().scaled(kCardPictureSize * kLargestDeckScale, Qt::KeepAspectRatio));
            benchmark::DoNotOptimize(reader.read());
        }
    }
}
BENCHMARK(BM_DecodeAtScaledSize)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

void BM_ImportDeck(benchmark::State &state)
{
    DeckStore store(*g_platform, g_data->path());
    for (auto _ : state) {
        const DeckImportResult result = store.import(QStringLiteral("Bench"), g_source->path(), g_mapping);
        state.PauseTiming();
        if (!result.ok)
            state.SkipWithError(result.message.toUtf8().constData());
        store.remove(result.deckId);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportDeck)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

double bestMs(const bench::RatioReporter &reporter, const char *name)
{
    const auto *t = reporter.find(name);
    return t ? t->best : 0; // in the benchmarks' unit, milliseconds
}

double cpuMs(const bench::RatioReporter &reporter, const char *name)
{
    const auto *t = reporter.find(name);
    return t ? t->cpu * 1e3 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    BenchPlatform platform;
    QTemporaryDir source, data;
    g_platform = &platform;
    g_source = &source;
    g_data = &data;
    if (!makePhotos()) {
        std::fprintf(stderr, "could not make the photos from the built card pictures\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = usage.ru_maxrss / 1024.0;
    const double decode = bestMs(reporter, "BM_DecodeAtScaledSize");
    const double import = bestMs(reporter, "BM_ImportDeck");
    const double ratio = decode > 0 ? import / decode : 0;
    std::printf("\n78 photos of %d x %d (best of the runs, wall clock)\n", kPhotoSize.width(), kPhotoSize.height());
    std::printf("decoding them at the scaled size alone: %.0f ms\n", decode);
    std::printf("importing them as a deck: %.0f ms, %.2f x the decode alone (target at most 1.5 x: %s)\n", import,
                ratio, ratio > 0 && ratio <= 1.5 ? "met" : "MISSED");
    // On a machine shared with other work the wall clock waits for the processor too; the
    // processor time of this one thread is the import's own cost.
    const double decodeCpu = cpuMs(reporter, "BM_DecodeAtScaledSize");
    const double importCpu = cpuMs(reporter, "BM_ImportDeck");
    const double cpuRatio = decodeCpu > 0 ? importCpu / decodeCpu : 0;
    std::printf("in processor time: decode %.0f ms, import %.0f ms, %.2f x (target at most 1.5 x: %s)\n", decodeCpu,
                importCpu, cpuRatio, cpuRatio > 0 && cpuRatio <= 1.5 ? "met" : "MISSED");
    std::printf("peak memory of the whole run: %.0f MB (target under 300 MB: %s)\n", peakMb,
                peakMb < 300 ? "met" : "MISSED");
    return 0;
}
