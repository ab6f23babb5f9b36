/*
 * A Qt Test suite that checks the picture-rotation functions against the reference versions in
 * rotation_reference.h. Helpers in the anonymous namespace build seeded random RGB32 pictures,
 * compare results bit by bit or channel by channel, and log progress-hook calls. The test slots
 * cover the numeric helpers (cosine, snapping, byte clamping, cell coverage) and the path
 * ChoosePath picks for a given angle. They also check that every kernel and thread setting agrees
 * with the reference, how the hook is called and how it stops a rotation, resampling into an
 * existing target, malformed corner lists, and non-RGB32 input formats. Each random test seeds its
 * own generator, so a failure repeats with the same pictures.
 */
#include "core/rotation/rotation.h"
#include "core/rotation/rotation_engine.h"
#include "rotation_reference.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

using namespace kesto;
using kesto::rotation_engine::Method;
using kesto::rotation_engine::Options;
using kesto::rotation_engine::Path;
using kesto::test::ReferenceCorners;
using kesto::test::ReferenceResample;
using kesto::test::ReferenceRotate;

// Registering Options and Path as metatypes lets QTest data columns carry them; addColumn<Options>
// and QFETCH need this.
Q_DECLARE_METATYPE(kesto::rotation_engine::Options)
Q_DECLARE_METATYPE(kesto::rotation_engine::Path)

namespace {

// The same rng state always yields the same picture, and each call consumes width * height draws,
// so later draws in a test depend on the sizes drawn before. The alpha byte is forced to 0xff so
// that pixel() comparisons see only colour.
QImage randomPicture(int width, int height, std::mt19937 &rng)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Writing whole 32-bit words is valid because Format_RGB32 stores one quint32 per pixel.
        auto *row = reinterpret_cast<quint32 *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xff000000u | (rng() & 0xffffffu);
    }
    return picture;
}

// Result of a red, green and blue comparison; where names the first pixel that reached the largest
// difference, written as "(x, y)".
struct Difference
{
    int largest = 0; // largest channel difference
    int channels = 0; // channels that differ
    QString where;
};

// Reads b at a's coordinates, so callers check that the sizes match first, and alpha is ignored.
// Example: p = (10, 20, 30) against q = (11, 20, 27) adds 2 to channels and may raise largest to
// 3. Only a strictly greater difference moves where, so it keeps the first pixel found with the
// maximum.
Difference compare(const QImage &a, const QImage &b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int diffs[3]
                = {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))};
            for (const int diff : diffs) {
                if (diff > 0)
                    ++d.channels;
                if (diff > d.largest) {
                    d.largest = diff;
                    d.where = QStringLiteral("(%1, %2)").arg(x).arg(y);
                }
            }
        }
    }
    return d;
}

// Compares only width * 4 bytes per row, so any padding at the end of a scan line is ignored; this
// assumes both images use 4 bytes per pixel, which is not checked.
bool sameBits(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 4) != 0)
            return false;
    }
    return true;
}

// Goes through the engine entry point so a test can pick the method, the vector width and the
// thread count; background defaults to 0, which gives black pixels, and the hook to an empty one.
QImage rotateWith(const QImage &picture, double angle, const Options &options, QRgb background = 0,
                  const RotationHook &hook = {})
{
    return rotation_engine::RotateBitmap(picture, angle, hook, background, options);
}

// Default options except that the method is forced to Straightforward, the cell-by-cell path.
Options straightforward()
{
    Options o;
    o.method = Method::Straightforward;
    return o;
}

// Rebuilds the target size from the reference corners: each corner coordinate is rounded up with
// SnapCeiling and the maximum over the four is taken. Starting at 0 keeps negative corners from
// shrinking the size. It then asks ChoosePath which path that shape takes.
Path pathFor(const QImage &picture, double angle)
{
    double xs[4], ys[4];
    ReferenceCorners(picture.width(), picture.height(), angle, xs, ys);
    int width = 0, height = 0;
    for (int i = 0; i < 4; ++i) {
        width = std::max(width, SnapCeiling(xs[i]));
        height = std::max(height, SnapCeiling(ys[i]));
    }
    return rotation_engine::ChoosePath(picture.width(), picture.height(), xs, ys, width, height);
}

// The colour is ORed with an opaque alpha so that both qRgb values and a plain 0 match opaque
// pixels; an empty image passes.
bool allPixels(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != (colour | 0xff000000u))
                return false;
    return true;
}

// Records every hook call; answers non-zero from call number stopAt on (0: never).
struct HookLog
{
    // The arguments of one hook call, in the order the engine passed them.
    struct Call
    {
        double fraction;
        qint32 done, total;
    };
    QList<Call> calls;
    // Counted from 1 after the call is appended: stopAt = 1 stops on the very first call.
    int stopAt = 0;
    // The lambda captures this, so the HookLog must outlive every rotation that uses the hook.
    RotationHook hook()
    {
        return [this](double fraction, qint32 done, qint32 total) -> qint32 {
            calls.append({fraction, done, total});
            return (stopAt > 0 && calls.size() >= stopAt) ? 1 : 0;
        };
    }
};

} // namespace

// Each private slot is a test; a slot named X_data supplies rows for slot X, which QTest runs once
// per row.
class tst_Rotation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cosDeg_data();
    void cosDeg();
    void snapping_data();
    void snapping();
    void clampToByte_data();
    void clampToByte();
    void cellCoverageIsTheExactArea();
    void quarterAndHalfTurns_data();
    void quarterAndHalfTurns();
    void turnBy45BlendsEdgesWithBlack();
    void fastPathsMatchTheReference_data();
    void fastPathsMatchTheReference();
    void straightforwardPathIsTheReference();
    void badInput_data();
    void badInput();
    void hookCalledOncePerColumn_data();
    void hookCalledOncePerColumn();
    void hookMayStartAnotherRotation();
    void stoppedRotationKeepsOnlyTheBackground_data();
    void stoppedRotationKeepsOnlyTheBackground();
    void resampleIntoExistingTarget();
    void malformedShapes();
    void otherFormatsAreReadAs32Bit();
    void rotationProgressYieldsAndAnswersTheFlag();
};

// Rows marked exact are checked with QCOMPARE and the others within 1e-13. 90 + 1e-9 is still
// expected to give exactly 0.
void tst_Rotation::cosDeg_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("exact");
    QTest::newRow("0") << 0.0 << 1.0 << true;
    QTest::newRow("30") << 30.0 << 0.866025403784439 << true;
    QTest::newRow("90") << 90.0 << 0.0 << true;
    QTest::newRow("180") << 180.0 << -1.0 << true;
    QTest::newRow("270") << 270.0 << 0.0 << true;
    QTest::newRow("360") << 360.0 << 1.0 << true;
    QTest::newRow("90 plus 1e-9") << 90.000000001 << 0.0 << true;
    QTest::newRow("45 by the formula") << 45.0 << std::sqrt(0.5) << false;
    QTest::newRow("-90 outside the table") << -90.0 << 0.0 << false;
    QTest::newRow("720 outside the table") << 720.0 << 1.0 << false;
}

void tst_Rotation::cosDeg()
{
    QFETCH(double, angle);
    QFETCH(double, expected);
    QFETCH(bool, exact);
    const double value = CosDeg(angle);
    if (exact)
        QCOMPARE(value, expected);
    else
        QVERIFY2(std::fabs(value - expected) < 1e-13, qPrintable(QString::number(value, 'g', 17)));
    if (!exact && expected == 0.0)
        QVERIFY(value != 0.0); // the 15-digit pi leaves noise that only the table avoids
}

// Values within a small tolerance of a whole number snap to it before flooring or ceiling. From
// the rows, the tolerance lies between 1e-10 (2.9999999999 snaps to 3) and 1e-8 (3.00000001 gives
// a ceiling of 4). NaN gives 0, and out-of-range values clamp to the qint32 limits.
void tst_Rotation::snapping_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<qint32>("floor");
    QTest::addColumn<qint32>("ceiling");
    const qint32 big = std::numeric_limits<qint32>::max(), small = std::numeric_limits<qint32>::min();
    QTest::newRow("noise below a whole number") << 2.9999999999 << 3 << 3;
    QTest::newRow("noise above a whole number") << 3.0000000001 << 3 << 3;
    QTest::newRow("noise around zero") << -1e-12 << 0 << 0;
    QTest::newRow("a half") << 2.5 << 2 << 3;
    QTest::newRow("negative") << -0.5 << -1 << 0;
    QTest::newRow("just beyond the tolerance") << 3.00000001 << 3 << 4;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0 << 0;
    QTest::newRow("huge") << 1e300 << big << big;
    QTest::newRow("huge negative") << -1e300 << small << small;
}

void tst_Rotation::snapping()
{
    QFETCH(double, x);
    QFETCH(qint32, floor);
    QFETCH(qint32, ceiling);
    QCOMPARE(SnapFloor(x), floor);
    QCOMPARE(SnapCeiling(x), ceiling);
}

// Halves round to even (2.5 to 2, 3.5 to 4, 254.5 to 254) and the result is then clamped to
// 0..255: 255.5 rounds to 256 and becomes 255, and NaN gives 0.
void tst_Rotation::clampToByte_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("expected");
    QTest::newRow("half to even, down") << 2.5 << 2;
    QTest::newRow("half to even, up") << 3.5 << 4;
    QTest::newRow("254.5") << 254.5 << 254;
    QTest::newRow("255.5 clamps") << 255.5 << 255;
    QTest::newRow("below zero") << -7.0 << 0;
    QTest::newRow("small negative") << -0.4 << 0;
    QTest::newRow("above 255") << 1000.0 << 255;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void tst_Rotation::clampToByte()
{
    QFETCH(double, x);
    QFETCH(int, expected);
    QCOMPARE(int(ClampToByte(x)), expected);
}

void tst_Rotation::cellCoverageIsTheExactArea()
{
    // A mirrored unit square with a corner on the cell's corner (1, 1): the cell corner is
    // found twice, and a naive fan that keeps the repeat halves the area.
    {
        // The two edges from (1, 1) are (c, s) and (s, -c): unit length and perpendicular, with
        // the second turned the mirrored way.
        const double a = 245.54611734877469 * M_PI / 180, c = std::cos(a), s = std::sin(a);
        const RotationQuad quad = {RotationPoint{1, 1}, RotationPoint{1 + c, 1 + s},
                                   RotationPoint{1 + c + s, 1 + s - c}, RotationPoint{1 + s, 1 - c}};
        const double qx[4] = {quad[0].x, quad[1].x, quad[2].x, quad[3].x};
        const double qy[4] = {quad[0].y, quad[1].y, quad[2].y, quad[3].y};
        // An area above 0.6 makes the case large enough that a halved result would fail.
        QCOMPARE_GT(test::ExactCellArea(qx, qy), 0.6);
        QVERIFY(std::fabs(CellCoverage(quad) - test::ExactCellArea(qx, qy)) < 1e-12);
    }
    // Unit squares at any angle and place, often on quarter-pixel positions and at
    // multiples of 30 degrees, where corners meet edges and cell corners exactly.
    std::mt19937_64 rng(11);
    // The seed is fixed at 11, so the 200000 squares are the same on every run.
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 200000; ++i) {
        double angle = unit(rng) * 2 * M_PI;
        // Every third angle is rounded to a multiple of 30 degrees (pi / 6).
        if (i % 3 == 0)
            angle = std::nearbyint(angle / (M_PI / 6)) * (M_PI / 6);
        // Origins lie in [-1.5, 1.5), so a square may miss the cell, cover part of it or straddle
        // its corner; even i rounds the origin to a quarter pixel.
        double ox = unit(rng) * 3 - 1.5, oy = unit(rng) * 3 - 1.5;
        if (i % 2 == 0) {
            ox = std::nearbyint(ox * 4) / 4;
            oy = std::nearbyint(oy * 4) / 4;
        }
        const double c = std::cos(angle), s = std::sin(angle);
        // i % 4 < 2 keeps the counter-clockwise corner order and the other half flips the second
        // edge, so both windings are covered.
        const double mirror = (i % 4 < 2) ? 1 : -1;
        const double e1x = c, e1y = s, e3x = -s * mirror, e3y = c * mirror;
        const double qx[4] = {ox, ox + e1x, ox + e1x + e3x, ox + e3x};
        const double qy[4] = {oy, oy + e1y, oy + e1y + e3y, oy + e3y};
        const RotationQuad quad = {RotationPoint{qx[0], qy[0]}, RotationPoint{qx[1], qy[1]},
                                   RotationPoint{qx[2], qy[2]}, RotationPoint{qx[3], qy[3]}};
        const double got = CellCoverage(quad), want = test::ExactCellArea(qx, qy);
        // This looser bound of 1e-9 applies to the random squares; the single constructed case
        // above is held to 1e-12.
        if (std::fabs(got - want) > 1e-9)
            QFAIL(qPrintable(QStringLiteral("angle %1 at (%2, %3): %4 instead of %5")
                                 .arg(angle * 180 / M_PI, 0, 'g', 17)
                                 .arg(ox)
                                 .arg(oy)
                                 .arg(got, 0, 'g', 17)
                                 .arg(want, 0, 'g', 17)));
    }
}

// Negative angles and angles beyond one turn test reduction modulo a full turn; the one-pixel rows
// test degenerate sizes.
void tst_Rotation::quarterAndHalfTurns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("angle");
    QTest::newRow("90, even") << 8 << 6 << 90.0;
    QTest::newRow("90, odd") << 7 << 5 << 90.0;
    QTest::newRow("180, odd") << 7 << 5 << 180.0;
    QTest::newRow("180, even") << 8 << 6 << 180.0;
    QTest::newRow("270, odd") << 9 << 7 << 270.0;
    QTest::newRow("0") << 7 << 5 << 0.0;
    QTest::newRow("360") << 7 << 5 << 360.0;
    QTest::newRow("-90") << 5 << 7 << -90.0;
    QTest::newRow("450") << 3 << 5 << 450.0;
    QTest::newRow("720") << 5 << 3 << 720.0;
    QTest::newRow("1 x 1") << 1 << 1 << 90.0;
    QTest::newRow("one column") << 1 << 9 << 90.0;
    QTest::newRow("one row") << 9 << 1 << 180.0;
    QTest::newRow("card, 90") << 140 << 240 << 90.0;
    QTest::newRow("card, 180") << 141 << 239 << 180.0;
}

void tst_Rotation::quarterAndHalfTurns()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, angle);
    // The seed comes from the sizes, so each row gets its own picture.
    std::mt19937 rng(width * 1000 + height);
    const QImage source = randomPicture(width, height, rng);
    // A deep copy taken before the call shows that RotatePicture leaves its input unchanged.
    const QImage before = source.copy();
    const QImage turned = RotatePicture(source, angle);
    QVERIFY(sameBits(source, before));
    // Every whole quarter turn must go down the Permutation path.
    QCOMPARE(pathFor(source, angle), Path::Permutation);

    // Reduces to 0..3 quarters even for negative angles: -90 gives lround = -1, -1 % 4 = -1, then
    // +4 and % 4 give 3; 450 gives 5, which becomes 1.
    const int quarters = ((int(std::lround(angle / 90)) % 4) + 4) % 4;
    // An odd number of quarters swaps width and height.
    const QSize expectedSize = quarters % 2 ? QSize(height, width) : QSize(width, height);
    QCOMPARE(turned.size(), expectedSize);
    QCOMPARE(turned.format(), QImage::Format_RGB32);
    for (int y = 0; y < turned.height(); ++y) {
        for (int x = 0; x < turned.width(); ++x) {
            // from is the source pixel expected at target (x, y). For one quarter on 8 x 6, target
            // (0, 0) comes from (7, 0), so a positive quarter turn moves the source's top-right
            // corner to the target's top-left.
            QPoint from;
            switch (quarters) {
            case 0:
                from = {x, y};
                break;
            case 1:
                from = {width - 1 - y, x};
                break;
            case 2:
                from = {width - 1 - x, height - 1 - y};
                break;
            default:
                from = {y, height - 1 - x};
                break;
            }
            if (turned.pixel(x, y) != source.pixel(from))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    }
    // The cell-by-cell path reaches the same permutation, and so do the loops for processors
    // without AVX2.
    QVERIFY(sameBits(turned, rotateWith(source, angle, straightforward())));
    // wideVectors = false forces the loops used when AVX2 is not taken.
    Options narrow;
    narrow.wideVectors = false;
    QVERIFY(sameBits(turned, rotateWith(source, angle, narrow)));
}

void tst_Rotation::turnBy45BlendsEdgesWithBlack()
{
    const QRgb colour = qRgb(200, 100, 50);
    // A solid 20 x 12 picture, so every output pixel is the colour scaled by how much of it the
    // picture covers.
    QImage source(20, 12, QImage::Format_RGB32);
    source.fill(colour);
    const QImage turned = RotatePicture(source, 45);
    // The rounded-up bounding box: (20 + 12) / sqrt 2 = 22.6.
    QCOMPARE(turned.size(), QSize(23, 23));
    // The box corners lie outside the turned rectangle and keep the default black background.
    QCOMPARE(turned.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(turned.pixel(22, 22), qRgb(0, 0, 0));
    QCOMPARE(turned.pixel(11, 11), colour);
    // Every pixel is the colour scaled by the share the picture covers of it; the shares add
    // up to the picture's area.
    double covered = 0;
    int partial = 0;
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 23; ++x) {
            const QRgb p = turned.pixel(x, y);
            // Red is used to estimate coverage because 200 is its full-coverage value; green and
            // blue must agree within 1 for rounding.
            const double share = qRed(p) / 200.0;
            QVERIFY(std::abs(qGreen(p) - 100 * share) <= 1.0);
            QVERIFY(std::abs(qBlue(p) - 50 * share) <= 1.0);
            covered += share;
            if (qRed(p) > 0 && qRed(p) < 200)
                ++partial;
        }
    }
    // More than 40 edge pixels must blend. The summed shares must come to 240 = 20 * 12, within
    // each partial pixel's rounding of 0.5 / 200 times a slack of 4; for example, 50 partial
    // pixels allow 0.5.
    QCOMPARE_GT(partial, 40);
    QVERIFY2(std::fabs(covered - 240) < partial * 0.5 / 200.0 * 4, qPrintable(QString::number(covered)));
}

void tst_Rotation::fastPathsMatchTheReference_data()
{
    // Rows: the generic kernel on one thread, the AVX2 kernel only when HaveAvx2Kernel reports it,
    // and three worker threads with the default vector choice.
    QTest::addColumn<Options>("options");
    Options generic;
    generic.wideVectors = false;
    generic.maxThreads = 1;
    QTest::newRow("generic kernel") << generic;
    if (rotation_engine::HaveAvx2Kernel()) {
        Options wide;
        wide.maxThreads = 1;
        QTest::newRow("AVX2 kernel") << wide;
    }
    Options threads;
    threads.maxThreads = 3;
    QTest::newRow("worker threads") << threads;
}

void tst_Rotation::fastPathsMatchTheReference()
{
    QFETCH(Options, options);
    // Random pictures up to 64 pixels a side at random angles, including angles near the
    // quarter turns (cell-by-cell path) and huge ones; a channel may differ by one where an
    // exact sum falls on a rounding half.
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> anyAngle(-720, 720);
    // The first 11 iterations take these angles in order; the rest draw from [-720, 720).
    const double special[] = {45, 33, 0.5, 89.9, 0.06, 90.0005, 30, 60, 1e12, -179.99, 1234.5678};
    int differing = 0, total = 0;
    for (int i = 0; i < 60; ++i) {
        const int width = 1 + int(rng() % 64), height = 1 + int(rng() % 64);
        const double angle = i < int(std::size(special)) ? special[i] : anyAngle(rng);
        // A random colour with the alpha bits clear.
        const QRgb background = rng() & 0xffffffu;
        const QImage source = randomPicture(width, height, rng);
        const QImage expected = ReferenceRotate(source, angle, background);
        const QImage turned = rotateWith(source, angle, options, background);
        // The sizes must match before compare, which reads expected at the coordinates of turned.
        QCOMPARE(turned.size(), expected.size());
        const Difference d = compare(turned, expected);
        QVERIFY2(d.largest <= 1,
                 qPrintable(QStringLiteral("%1 x %2 at %3: %4 at %5")
                                .arg(width)
                                .arg(height)
                                .arg(angle, 0, 'g', 17)
                                .arg(d.largest)
                                .arg(d.where)));
        differing += d.channels;
        // Counts every compared channel, three per pixel.
        total += turned.width() * turned.height() * 3;
    }
    // Differences are rare rounding ties, not a systematic offset.
    QVERIFY2(differing * 1000 < total, qPrintable(QStringLiteral("%1 of %2").arg(differing).arg(total)));
}

// The Straightforward method must match ReferenceRotate bit for bit. The non-zero background
// 0x123456 also checks how uncovered pixels are filled.
void tst_Rotation::straightforwardPathIsTheReference()
{
    std::mt19937 rng(7);
    for (int i = 0; i < 12; ++i) {
        const int width = 1 + int(rng() % 24), height = 1 + int(rng() % 24);
        const double angle = std::uniform_real_distribution<double>(-400, 400)(rng);
        const QImage source = randomPicture(width, height, rng);
        QVERIFY(
            sameBits(rotateWith(source, angle, straightforward(), 0x123456), ReferenceRotate(source, angle, 0x123456)));
    }
}

// givesPicture false means RotatePicture must return a null image; 1e12 is finite and must still
// rotate.
void tst_Rotation::badInput_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("givesPicture");
    std::mt19937 rng(3);
    const QImage card = randomPicture(14, 9, rng);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    QTest::newRow("not a picture") << QImage() << 90.0 << false;
    QTest::newRow("NaN") << card << nan << false;
    QTest::newRow("+infinity") << card << inf << false;
    QTest::newRow("-infinity") << card << -inf << false;
    QTest::newRow("1e12") << card << 1e12 << true;
    QTest::newRow("1 x 1 at 33") << randomPicture(1, 1, rng) << 33.0 << true;
    QTest::newRow("odd sizes at 71") << randomPicture(13, 7, rng) << 71.0 << true;
    // 9,000,000 x 1 turned 45 degrees needs a 6.4 million pixel square target: more bytes than
    // the address space holds.
    QImage thin(9000000, 1, QImage::Format_RGB32);
    // The source itself takes 36 million bytes (9,000,000 pixels at 4 bytes each).
    thin.fill(Qt::white);
    QTest::newRow("target too large to allocate") << thin << 45.0 << false;
}

void tst_Rotation::badInput()
{
    QFETCH(QImage, picture);
    QFETCH(double, angle);
    QFETCH(bool, givesPicture);
    // The deep copy checks that even a failed call leaves the input unchanged; a null input skips
    // that comparison.
    const QImage before = picture.copy();
    const QImage turned = RotatePicture(picture, angle);
    QCOMPARE(!turned.isNull(), givesPicture);
    QVERIFY(picture.isNull() || sameBits(picture, before));
    if (givesPicture) {
        // Successful rows are held to the reference within one per channel.
        const QImage expected = ReferenceRotate(picture, angle);
        QCOMPARE(turned.size(), expected.size());
        QCOMPARE_LE(compare(turned, expected).largest, 1);
    }
}

// Each row also names the expected path, so the hook is checked on all three paths; 90.01 is close
// enough to a quarter turn to go Straightforward.
void tst_Rotation::hookCalledOncePerColumn_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<Path>("path");
    QTest::newRow("quarter turn") << 90.0 << Path::Permutation;
    QTest::newRow("any angle") << 33.0 << Path::FixedShape;
    QTest::newRow("near a quarter turn") << 90.01 << Path::Straightforward;
}

void tst_Rotation::hookCalledOncePerColumn()
{
    QFETCH(double, angle);
    QFETCH(Path, path);
    std::mt19937 rng(5);
    // 150 columns by 11 rows: at 90 degrees the turned picture is only 11 wide, so 150 calls show
    // the count follows the source's columns.
    const QImage source = randomPicture(150, 11, rng);
    QCOMPARE(pathFor(source, angle), path);
    HookLog log;
    const QImage turned = RotatePicture(source, angle, log.hook());
    // The calls must come in order, with done running from 1 to 150 and fraction equal to done /
    // total.
    QCOMPARE(log.calls.size(), 150);
    for (int i = 0; i < 150; ++i) {
        QCOMPARE(log.calls[i].done, i + 1);
        QCOMPARE(log.calls[i].total, 150);
        QCOMPARE(log.calls[i].fraction, (i + 1) / 150.0);
    }
    // A hook that always answers 0 must not change the result.
    QVERIFY(sameBits(turned, RotatePicture(source, angle)));
}

void tst_Rotation::hookMayStartAnotherRotation()
{
    // Window events run inside the hook; one of them may turn another card meanwhile.
    std::mt19937 rng(12);
    const QImage outer = randomPicture(40, 30, rng), inner = randomPicture(17, 23, rng);
    QImage innerTurned;
    int calls = 0;
    // On its fifth call the hook runs a whole inner rotation with its own hook. Both results must
    // equal standalone runs, which fails if the nested call disturbs state the outer rotation
    // still uses.
    const RotationHook hook = [&](double, qint32, qint32) -> qint32 {
        if (++calls == 5)
            innerTurned = RotatePicture(inner, 45, [](double, qint32, qint32) { return 0; });
        return 0;
    };
    // One angle for each path: FixedShape, Permutation and Straightforward.
    for (const double angle : {33.0, 90.0, 90.01}) {
        // The counter and the inner result are reset so that each angle sees its own fifth call.
        calls = 0;
        innerTurned = QImage();
        QVERIFY(sameBits(RotatePicture(outer, angle, hook), RotatePicture(outer, angle)));
        QVERIFY(sameBits(innerTurned, RotatePicture(inner, 45)));
    }
}

void tst_Rotation::stoppedRotationKeepsOnlyTheBackground_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("stopAt");
    // stopAt 1 stops on the first hook call, and 40 stops halfway through the 80 source columns.
    for (const double angle : {180.0, 33.0, 90.01}) {
        QTest::addRow("%g, at once", angle) << angle << 1;
        QTest::addRow("%g, half way", angle) << angle << 40;
    }
}

void tst_Rotation::stoppedRotationKeepsOnlyTheBackground()
{
    QFETCH(double, angle);
    QFETCH(int, stopAt);
    std::mt19937 rng(9);
    const QImage source = randomPicture(80, 70, rng);
    const QRgb background = qRgb(10, 20, 30);
    HookLog log;
    log.stopAt = stopAt;
    const QImage turned = RotatePicture(source, angle, log.hook(), background);
    // After the hook answers non-zero, it is not called again.
    QCOMPARE(log.calls.size(), stopAt);
    // A stopped rotation still returns a picture of the full size, but every pixel holds the
    // background, with no partly drawn columns.
    QCOMPARE(turned.size(), RotatePicture(source, angle).size());
    QVERIFY(allPixels(turned, background));
}

// ResampleIntoBitmap draws into an existing target; each case is compared with ReferenceResample
// run on a copy of the same canvas.
void tst_Rotation::resampleIntoExistingTarget()
{
    std::mt19937 rng(21);
    const QImage source = randomPicture(9, 6, rng);
    const QImage canvas = randomPicture(40, 30, rng);
    // A turned picture placed off the origin: partly covered pixels blend with whatever
    // the target held there, and pixels outside the shape keep it.
    {
        double xs[4], ys[4];
        // The corners of the 9 x 6 picture turned 30 degrees are shifted by (5.3, 7.1) so that
        // they fall off the pixel grid.
        ReferenceCorners(9, 6, 30, xs, ys);
        for (int i = 0; i < 4; ++i) {
            xs[i] += 5.3;
            ys[i] += 7.1;
        }
        QCOMPARE(rotation_engine::ChoosePath(9, 6, xs, ys, 40, 30), Path::FixedShape);
        QImage target = canvas, expected = canvas.copy();
        QVERIFY(ResampleIntoBitmap(source, target, xs, ys));
        QVERIFY(ReferenceResample(source, expected, xs, ys));
        QCOMPARE_LE(compare(target, expected).largest, 1);
        // (39, 0) lies far to the right of the shape, which spans roughly x 5 to 16, so it keeps
        // the canvas colour.
        QCOMPARE(target.pixel(39, 0), canvas.pixel(39, 0));
    }
    // A quarter turn hanging over the target's edge is clipped.
    {
        // A 6 wide by 9 tall rectangle, the 9 x 6 source turned a quarter, running past the left
        // edge (x = -2) and the bottom (y = 35 of 30). Clipping must match the reference exactly.
        const double xs[4] = {-2, -2, 4, 4}, ys[4] = {35, 26, 26, 35};
        QImage target = canvas, expected = canvas.copy();
        QVERIFY(ResampleIntoBitmap(source, target, xs, ys));
        QVERIFY(ReferenceResample(source, expected, xs, ys));
        QVERIFY(sameBits(target, expected));
    }
    // Source and target the same picture.
    {
        // Source and target are the same image; a half turn maps 40 x 30 onto itself, so the
        // result must equal RotatePicture of the untouched canvas.
        QImage picture = canvas.copy();
        double xs[4], ys[4];
        ReferenceCorners(40, 30, 180, xs, ys);
        QVERIFY(ResampleIntoBitmap(picture, picture, xs, ys));
        QVERIFY(sameBits(picture, RotatePicture(canvas, 180)));
    }
}

void tst_Rotation::malformedShapes()
{
    std::mt19937 rng(4);
    const QImage source = randomPicture(5, 4, rng);
    const QImage canvas = randomPicture(10, 10, rng);
    // Corner lists whose lengths are not four, or that differ between x and y, are refused:
    // RenderToQuadrilateral returns null and ResampleIntoBitmap returns false with the target
    // untouched.
    const double three[3] = {0, 1, 2}, four[4] = {0, 5, 5, 0}, five[5] = {0, 4, 4, 0, 0};
    QVERIFY(RenderToQuadrilateral(source, three, four).isNull());
    QImage target = canvas;
    QVERIFY(!ResampleIntoBitmap(source, target, four, five));
    QVERIFY(sameBits(target, canvas));
    // All corners in one point, and all on one line: nothing to draw into, or nothing drawn.
    const double point[4] = {3, 3, 3, 3};
    QVERIFY(!ResampleIntoBitmap(source, target, point, point));
    QVERIFY(sameBits(target, canvas));
    QVERIFY(RenderToQuadrilateral(source, point, point).isNull());
    // xs equals ys, so the points (0, 0), (4, 4), (8, 8), (4, 4) lie on one diagonal. The 8 x 8
    // box is still made, holding only the background 1, 2, 3.
    const double line[4] = {0, 4, 8, 4};
    const QImage flat = RenderToQuadrilateral(source, line, line, {}, qRgb(1, 2, 3));
    QCOMPARE(flat.size(), QSize(8, 8));
    QVERIFY(allPixels(flat, qRgb(1, 2, 3)));
    // A target wider than a picture can be is refused before any memory is asked for.
    const double wide[4] = {0, 1e8, 1e8, 0}, tall[4] = {0, 0, 1, 1};
    QVERIFY(RenderToQuadrilateral(source, wide, tall).isNull());
}

void tst_Rotation::otherFormatsAreReadAs32Bit()
{
    // The fourth byte carries no colour: a transparent pixel keeps its colour, opaque.
    QImage argb(2, 1, QImage::Format_ARGB32);
    // An alpha of 0 with colour 10, 20, 30 must come out as an opaque 10, 20, 30.
    argb.setPixel(0, 0, qRgba(10, 20, 30, 0));
    argb.setPixel(1, 0, qRgba(40, 50, 60, 255));
    const QImage turned = RotatePicture(argb, 180);
    QCOMPARE(turned.format(), QImage::Format_RGB32);
    // The half turn swaps the two pixels of a one-row picture.
    QCOMPARE(turned.pixel(1, 0), qRgb(10, 20, 30));
    QCOMPARE(turned.pixel(0, 0), qRgb(40, 50, 60));
    // Two rows of palette colour 0 (red), with pixel (2, 1) set to colour 1 (blue).
    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexed.fill(0);
    indexed.setPixel(2, 1, 1);
    const QImage quarter = RotatePicture(indexed, 90);
    QCOMPARE(quarter.size(), QSize(2, 3));
    // With the quarter-turn mapping, target (1, 0) comes from source (3 - 1 - 0, 1) = (2, 1), the
    // blue pixel.
    QCOMPARE(quarter.pixel(1, 0), qRgb(0, 0, 255));
    QCOMPARE(quarter.pixel(0, 0), qRgb(255, 0, 0));
    // Premultiplied alpha: the colour shown, not the stored bytes, is turned.
    QImage premultiplied(2, 1, QImage::Format_ARGB32_Premultiplied);
    // Stored premultiplied with alpha 0xcc; QColor::name drops alpha, so the check asks for the
    // unpremultiplied colour c86432.
    premultiplied.setPixel(0, 0, qPremultiply(qRgba(0xc8, 0x64, 0x32, 0xcc)));
    premultiplied.setPixel(1, 0, qRgb(1, 2, 3));
    const QImage half = RotatePicture(premultiplied, 180);
    QCOMPARE(half.format(), QImage::Format_RGB32);
    QCOMPARE(QColor(half.pixel(1, 0)).name(), QStringLiteral("#c86432"));
    QCOMPARE(half.pixel(0, 0), qRgb(1, 2, 3));
}

void tst_Rotation::rotationProgressYieldsAndAnswersTheFlag()
{
    // The flag passed to RotationProgress: setting it inside the yield callback makes the hook
    // answer stop.
    qint16 cancelRotation = 0;
    int yields = 0;
    std::mt19937 rng(8);
    const QImage source = randomPicture(30, 20, rng);
    // A window event arriving during the third yield sets the flag; the rotation stops there.
    const RotationHook hook = RotationProgress(
        [&] {
            if (++yields == 3)
                cancelRotation = 1;
        },
        cancelRotation);
    // 30 x 20 at 33 degrees takes the FixedShape path; it stops at the third yield, leaving every
    // pixel at the default background 0.
    const QImage turned = RotatePicture(source, 33, hook);
    QCOMPARE(yields, 3);
    QVERIFY(allPixels(turned, 0));
    // Both values are reset, since the second run shares the same flag and counter.
    cancelRotation = 0;
    yields = 0;
    QVERIFY(sameBits(RotatePicture(source, 33, RotationProgress([&] { ++yields; }, cancelRotation)),
                     RotatePicture(source, 33)));
    // Without a stop, the callback yields once per source column: 30 times for a 30-wide picture.
    QCOMPARE(yields, 30);
}

// Runs the tests without a GUI application, which QImage work does not need; the moc include
// supplies the Q_OBJECT code for a class declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_Rotation)
#include "tst_rotation.moc"
