// Times the rotation engine against QImage::transformed on the same pictures in one run, with
// a plain copy of the pixels as the physical floor, and prints the ratios.
//
//   bench_rotation [--benchmark_filter=...] [--benchmark_min_time=...] [--benchmark_repetitions=...]
//
// The summary takes the best of the repetitions.
// Every timed call allocates its result, as RotatePicture and QImage::transformed do.

#include "core/rotation/rotation.h"
#include "core/rotation/rotation_engine.h"

#include "ratioreporter.h"
#include <QImage>
#include <QTransform>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kesto;

// Fills an opaque RGB32 picture with random colours from a generator seeded by its size, so each
// size gets the same pixels on every run. For 140x240 the seed is 140 * 7919 + 240 = 1108900. The
// top byte is forced to 0xff.
QImage RandomPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    std::mt19937 rng(width * 7919 + height);
    for (int y = 0; y < height; ++y) {
        // In Format_RGB32 each pixel is one 32-bit word, so each scan line can be written as an
        // array of quint32.
        auto *row = reinterpret_cast<quint32 *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xff000000u | (rng() & 0xffffffu);
    }
    return picture;
}

// The name is the first part of every benchmark name and summary key for this picture.
struct Picture
{
    std::string name;
    QImage image;
};

// The vector is built once, on the first call, so registration and the summary see the same
// images. The 12 Mpx picture is generated only once. The registered lambdas keep references into
// this static vector, and those references stay valid for the whole run.
const std::vector<Picture> &Pictures()
{
    static const std::vector<Picture> pictures
        = {{"card 140x240", RandomPicture(140, 240)}, {"12 Mpx 4000x3000", RandomPicture(4000, 3000)}};
    return pictures;
}

// Degrees. The summary treats 90 and 180 as quarter turns and gives only those a ratio against the
// copy.
const double kAngles[] = {90, 180, 0.5, 33, 45, 89.9};

// The two copy methods are the floor. main registers them only at angle 0 and never with a
// rotation.
enum class Method { Engine, EngineOneThread, QtSmooth, QtFast, CopyNew, CopyExisting };

// These strings end each benchmark name and are built again by the summary to find results, so
// they must stay unique. The empty string is returned only for a value outside the enum.
const char *MethodName(Method m)
{
    switch (m) {
    case Method::Engine:
        return "engine";
    case Method::EngineOneThread:
        return "engine, one thread";
    case Method::QtSmooth:
        return "Qt smooth";
    case Method::QtFast:
        return "Qt fast";
    case Method::CopyNew:
        return "copy into new image";
    case Method::CopyExisting:
        return "memcpy into existing";
    }
    return "";
}

// Everything before the loop is set up untimed, so each iteration times only the call and its
// result allocation.
void Run(benchmark::State &state, const QImage &picture, double angle, Method method)
{
    // Qt's rotate() turns clockwise on the screen, the engine anticlockwise.
    QTransform turn;
    turn.rotate(-angle);
    // The other methods use default options. This one caps the engine at one thread, so its time
    // can be set beside the Engine method's.
    rotation_engine::Options oneThread;
    oneThread.maxThreads = 1;
    // Allocated once, outside the timed loop, so CopyExisting times the memcpy alone. CopyNew pays
    // for an allocation on every call.
    QImage existing(picture.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        switch (method) {
        case Method::Engine: {
            QImage turned = RotatePicture(picture, angle);
            benchmark::DoNotOptimize(turned.constBits());
            break;
        }
        case Method::EngineOneThread: {
            QImage turned = rotation_engine::RotateBitmap(picture, angle, {}, 0, oneThread);
            benchmark::DoNotOptimize(turned.constBits());
            break;
        }
        case Method::QtSmooth: {
            QImage turned = picture.transformed(turn, Qt::SmoothTransformation);
            benchmark::DoNotOptimize(turned.constBits());
            break;
        }
        case Method::QtFast: {
            QImage turned = picture.transformed(turn, Qt::FastTransformation);
            benchmark::DoNotOptimize(turned.constBits());
            break;
        }
        case Method::CopyNew: {
            QImage copy(picture.size(), QImage::Format_RGB32);
            // A byte-for-byte copy works because the new image has the same size and format as the
            // RGB32 source, so both hold sizeInBytes bytes.
            std::memcpy(copy.bits(), picture.constBits(), std::size_t(picture.sizeInBytes()));
            benchmark::DoNotOptimize(copy.constBits());
            break;
        }
        case Method::CopyExisting: {
            std::memcpy(existing.bits(), picture.constBits(), std::size_t(picture.sizeInBytes()));
            benchmark::DoNotOptimize(existing.constBits());
            break;
        }
        }
        // Forces pending writes out, so a copy into an image that is never read is not dropped.
        benchmark::ClobberMemory();
    }
    // An iteration-invariant rate is multiplied by the iteration count and divided by the elapsed
    // time. The 12 Mpx picture at 10 ms per call therefore reports 1200 Mpx/s.
    state.counters["Mpx/s"] = benchmark::Counter(double(picture.width()) * picture.height() / 1e6,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

// The result must equal the registered name exactly, or the summary will not find it. An example
// is "card 140x240/0.5/engine", where %g prints 90 as "90" and 89.9 as "89.9".
std::string Key(const Picture &p, double angle, Method m)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%s/%g/%s", p.name.c_str(), angle, MethodName(m));
    return buffer;
}

// The angle is left out because copies do not turn, as in "card 140x240/copy into new image".
std::string CopyKey(const Picture &p, Method m) { return p.name + "/" + MethodName(m); }

} // namespace

// Each picture registers 2 copies plus 6 angles times 4 methods, which is 26 benchmarks, or 52 in
// all.
int main(int argc, char **argv)
{
    for (const Picture &p : Pictures()) {
        for (const Method m : {Method::CopyNew, Method::CopyExisting}) {
            benchmark::RegisterBenchmark(CopyKey(p, m).c_str(), [&p, m](benchmark::State &s) { Run(s, p.image, 0, m); })
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        }
        for (const double angle : kAngles) {
            for (const Method m : {Method::Engine, Method::EngineOneThread, Method::QtSmooth, Method::QtFast}) {
                benchmark::RegisterBenchmark(Key(p, angle, m).c_str(),
                                             [&p, angle, m](benchmark::State &s) { Run(s, p.image, angle, m); })
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    // The summary takes the best time of each benchmark over its repetitions, in
    // microseconds per call, the unit every benchmark here uses.
    kesto::bench::RatioReporter recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);

    // Returns -1 for a benchmark that did not run, for example one excluded by --benchmark_filter.
    auto time = [&](const std::string &key) {
        const kesto::bench::RatioReporter::Times *t = recorder.find(key);
        return t ? t->best : -1.0;
    };
    std::printf("\nSummary (microseconds per call; ratio = engine time / other time)\n");
    std::printf("%-18s %7s %10s %10s %10s %10s %10s %11s %11s\n", "picture", "angle", "engine", "1 thread", "Qt smooth",
                "Qt fast", "copy", "vs smooth", "vs copy");
    for (const Picture &p : Pictures()) {
        const double copy = time(CopyKey(p, Method::CopyNew));
        for (const double angle : kAngles) {
            const double engine = time(Key(p, angle, Method::Engine));
            const double single = time(Key(p, angle, Method::EngineOneThread));
            const double smooth = time(Key(p, angle, Method::QtSmooth));
            const double fast = time(Key(p, angle, Method::QtFast));
            // A row is printed only when the engine ran. Any other column that did not run shows
            // -1.0.
            if (engine < 0)
                continue;
            // Only quarter turns are compared with the copy, since a plain copy is the floor only
            // for those.
            const bool quarter = angle == 90 || angle == 180;
            std::printf("%-18s %7g %10.1f %10.1f %10.1f %10.1f %10.1f %11.2f", p.name.c_str(), angle, engine, single,
                        smooth, fast, copy, smooth > 0 ? engine / smooth : -1.0);
            if (quarter && copy > 0)
                std::printf(" %11.2f", engine / copy);
            std::printf("\n");
        }
    }
    // The targets are printed as text only. No check against them is computed here.
    std::printf("Targets: 90 and 180: vs smooth <= 1.0 (90: stretch 0.67), vs copy <= 3 (90) and <= 1.5 (180);\n"
                "other angles: vs smooth <= 2.0 (stretch 1.25). Qt's smooth transform is bilinear, the engine's\n"
                "exact area-weighted; Qt fast (nearest) is shown for diagnosis only.\n");
    benchmark::Shutdown();
    return 0;
}
