/*
 * Reads picture files handed to an import, within a size and memory bound, and fits a decoded
 * picture into a card outline. ReadPictureBounded and InspectPictureFile both go through
 * readBounded. It opens only a regular file, takes the format and size from the header, and works
 * out a target that fits the bounds. It then either stops after these checks or decodes; a JPEG is
 * then checked for its end marker. FitPictureInOutline works on an image already decoded and
 * shares no state with the readers.
 */
#include "core/decks/deckpictures.h"

#include "core/platform/regularfile.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

namespace kesto {

namespace {

// Words for a failed open, to follow the file's name; a path that is a regular file yet could not
// be opened breaks out of the switch and gets "cannot be read".
QString openProblem(const QString &path)
{
    switch (KindOfPath(path)) {
    case PathKind::Missing:
        return QStringLiteral("is missing");
    case PathKind::Other:
        return QStringLiteral("is not a regular file (a folder, a pipe, a device or a link that leads nowhere)");
    case PathKind::RegularFile:
        break;
    }
    return QStringLiteral("cannot be read");
}

// A whole JPEG ends with its end-of-image marker; some writers leave padding after it.
bool jpegEndsWhole(QFile &file)
{
    const qint64 size = file.size();
    // At most the last 4096 bytes are read, since padding is expected to be short; a file under 2
    // bytes cannot hold the two-byte marker.
    const qint64 tail = std::min<qint64>(size, 4096);
    if (tail < 2 || !file.seek(size - tail))
        return false;
    QByteArray bytes = file.read(tail);
    // Trailing NUL, LF and CR bytes are stripped before looking for the marker bytes FF D9.
    while (!bytes.isEmpty() && (bytes.back() == '\0' || bytes.back() == '\n' || bytes.back() == '\r'))
        bytes.chop(1);
    return bytes.endsWith("\xff\xd9");
}

BoundedPicture readBounded(const QString &path, QSize bounds, bool decode)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return {{}, openProblem(path)};
    if (file.size() == 0)
        return {{}, QStringLiteral("is empty")};

    QImageReader reader(&file);
    // Caps the memory any decode may take, whatever size the header claims.
    reader.setAllocationLimit(kDeckDecodeLimitMegabytes);
    // Applies the file's orientation tag, so the image comes out upright; the size is transposed
    // below to match.
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (format.isEmpty() || !reader.canRead())
        return {{}, QStringLiteral("is not a picture")};
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {{}, QStringLiteral("is not a picture")};
    // Pictures that say they lie on their side are turned after decoding.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();

    QSize target = size;
    // Only a picture larger than the bounds shrinks. For example, 3000 × 5000 in bounds of 400 ×
    // 700 gives 400 × 666, by integer arithmetic. expandedTo keeps a very thin picture from
    // scaling to zero.
    if (size.width() > bounds.width() || size.height() > bounds.height())
        target = size.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // Four bytes per pixel of the stored size: 8000 × 6000 needs 192,000,000 bytes, more than the
    // 134,217,728 of 128 MiB, so such a non-JPEG is refused.
    const qint64 wholeBytes = qint64(reader.size().width()) * reader.size().height() * 4;
    // Only JPEG is decoded at a reduced size directly; every other format is decoded whole
    // first, so its whole size must fit the limit.
    const bool jpeg = format == "jpeg" || format == "jpg";
    const bool decodesScaled = jpeg;
    if (!decodesScaled && wholeBytes > qint64(kDeckDecodeLimitMegabytes) * 1024 * 1024)
        return {{}, QStringLiteral("is too large to read (%1 × %2 pixels)").arg(size.width()).arg(size.height())};
    // The reader scales before it turns the picture, so the scaled size is given in the stored
    // orientation, transposed back from the target.
    if (target != size) {
        QSize scaled = target;
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            scaled.transpose();
        reader.setScaledSize(scaled);
    }
    // Inspection stops after the header; a JPEG also has its tail checked for the end marker.
    if (!decode)
        return {{}, jpeg && !jpegEndsWhole(file) ? QStringLiteral("is cut short") : QString()};

    QImage image = reader.read();
    if (image.isNull()) {
        // A failed read of a picture whose whole decode exceeds the limit is reported as too large
        // rather than as damaged.
        if (reader.error() == QImageReader::InvalidDataError && wholeBytes > qint64(kDeckDecodeLimitMegabytes) * 1024 * 1024)
            return {{}, QStringLiteral("is too large to read (%1 × %2 pixels)").arg(size.width()).arg(size.height())};
        return {{}, QStringLiteral("is damaged or cut short")};
    }
    // A JPEG can decode and still lack its end, so its tail is checked after the read too.
    if (jpeg && !jpegEndsWhole(file))
        return {{}, QStringLiteral("is cut short")};
    return {image, {}};
}

} // namespace

BoundedPicture ReadPictureBounded(const QString &path, QSize bounds) { return readBounded(path, bounds, true); }

// With bounds of 1 × 1, any real picture counts as larger than the bounds, but since decode is
// false nothing is decoded; only the problem text is kept.
QString InspectPictureFile(const QString &path) { return readBounded(path, QSize(1, 1), false).problem; }

QImage FitPictureInOutline(const QImage &picture, QSize outline)
{
    QImage canvas(outline, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    if (picture.isNull())
        return canvas;
    // A picture already the fitted size is drawn as it is. Otherwise it is scaled once, smoothly,
    // to the fitted size.
    const QSize fitted = picture.size().scaled(outline, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QImage scaled = picture.size() == fitted
        ? picture
        : picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    // Centred by integer halving: an outline of 100 × 200 with a fitted size of 100 × 150 draws
    // the picture at (0, 25).
    painter.drawImage(QPoint((outline.width() - fitted.width()) / 2, (outline.height() - fitted.height()) / 2), scaled);
    return canvas;
}

} // namespace kesto
