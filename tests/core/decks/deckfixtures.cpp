/*
 * Builds inputs for the deck tests: a uniform grey baseline JPEG written byte by byte, a PNG whose
 * header claims a size its short pixel data never fills, the path and picture of a built card
 * under the folder named by KESTO_PROGRAM_DIR, and a coarse match of a picture against candidates.
 * The byte helpers write big-endian integers and PNG chunks, and no function keeps state.
 */
#include "deckfixtures.h"

#include "core/platform/regularfile.h"

#include <QBuffer>
#include <QtEndian>

#include <zlib.h>

namespace kesto::test {

namespace {

void appendBigEndian16(QByteArray &bytes, int value)
{
    bytes.append(char((value >> 8) & 0xff));
    bytes.append(char(value & 0xff));
}

void appendBigEndian32(QByteArray &bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xff));
}

void appendChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    appendBigEndian32(png, quint32(data.size()));
    QByteArray typed(type, 4);
    typed += data;
    png += typed;
    // PNG's CRC-32 covers the type and the data, not the length.
    appendBigEndian32(png, quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
}

} // namespace

QByteArray UniformGreyJpeg(int width, int height)
{
    QByteArray jpeg("\xff\xd8", 2);
    // Quantisation table 0: all ones.
    jpeg.append("\xff\xdb", 2);
    // 67 = two length bytes + one table byte + 64 entries; a segment length counts itself but not
    // its marker.
    appendBigEndian16(jpeg, 67);
    jpeg.append('\0');
    jpeg.append(QByteArray(64, '\x01'));
    // Baseline frame, one component, 1x1 sampling, table 0.
    jpeg.append("\xff\xc0", 2);
    // 11 = 2 length + 1 precision + 2 height + 2 width + 1 component count + 3 for the component.
    appendBigEndian16(jpeg, 11);
    jpeg.append('\x08');
    appendBigEndian16(jpeg, height);
    appendBigEndian16(jpeg, width);
    jpeg.append("\x01\x01\x11\x00", 4);
    // The usual luminance DC table: category 0 is the code 00.
    const char dcCounts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    jpeg.append("\xff\xc4", 2);
    appendBigEndian16(jpeg, 2 + 1 + 16 + 12);
    jpeg.append('\x00');
    jpeg.append(dcCounts, 16);
    for (int v = 0; v < 12; ++v)
        jpeg.append(char(v));
    // An AC table of a single code, 0000, for end-of-block.
    const char acCounts[16] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    jpeg.append("\xff\xc4", 2);
    appendBigEndian16(jpeg, 2 + 1 + 16 + 1);
    jpeg.append('\x10');
    jpeg.append(acCounts, 16);
    jpeg.append('\x00'); // end of block
    // Scan header.
    jpeg.append("\xff\xda", 2);
    appendBigEndian16(jpeg, 8);
    jpeg.append("\x01\x01\x00\x00\x3f\x00", 6);
    // Each block: DC difference 0 (code 00), end of block (code 0000, the only 4-bit code):
    // six zero bits. Four blocks are three zero bytes; the end is padded with ones.
    const qint64 blocks = qint64(width / 8) * (height / 8);
    const qint64 bits = blocks * 6;
    jpeg.append(QByteArray(bits / 8, '\0'));
    // With 12 bits there is one zero byte and 4 bits over; 0xff >> 4 = 0x0f gives four zero bits,
    // then ones as padding.
    if (bits % 8)
        jpeg.append(char(0xff >> (bits % 8)));
    if (jpeg.endsWith('\xff'))
        jpeg.append('\0');
    jpeg.append("\xff\xd9", 2);
    return jpeg;
}

QByteArray PngClaimingSize(int width, int height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBigEndian32(header, quint32(width));
    appendBigEndian32(header, quint32(height));
    header.append("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    appendChunk(png, "IHDR", header);
    // The first rows' worth of compressed zeros, then the file just ends.
    QByteArray zeros(64 * 1024, '\0');
    // compressBound gives the worst-case output size; compress writes the real length back into
    // size, which the truncation then keeps.
    uLongf size = compressBound(uLong(zeros.size()));
    QByteArray data(int(size), '\0');
    compress(reinterpret_cast<Bytef *>(data.data()), &size, reinterpret_cast<const Bytef *>(zeros.constData()),
             uLong(zeros.size()));
    data.truncate(int(size));
    appendChunk(png, "IDAT", data);
    appendChunk(png, "IEND", {});
    return png;
}

QString BuiltCardPath(int card, int scale)
{
    const QString folder = qEnvironmentVariable("KESTO_PROGRAM_DIR");
    // An empty path when the variable is unset, so BuiltCardPicture returns a null image and
    // callers can skip.
    if (folder.isEmpty())
        return {};
    return ScaledPicturePath(folder + QStringLiteral("/cards/r%1.jpg").arg(card), scale);
}

QImage BuiltCardPicture(int card, int scale)
{
    const QString path = BuiltCardPath(card, scale);
    return path.isEmpty() ? QImage() : ReadPictureFile(path);
}

int NearestPicture(const QImage &picture, const QList<QImage> &candidates)
{
    // Both pictures are shrunk to one small fixed size and converted to RGB32, so pixels compare
    // one to one whatever their source size or format.
    const QSize small(14, 23);
    auto shrink = [&](const QImage &image) {
        return image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    };
    const QImage target = shrink(picture);
    int best = -1;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < candidates.size(); ++i) {
        const QImage other = shrink(candidates[i]);
        qint64 distance = 0;
        for (int y = 0; y < small.height(); ++y) {
            for (int x = 0; x < small.width(); ++x) {
                const QRgb a = target.pixel(x, y), b = other.pixel(x, y);
                // The distance is the sum of absolute channel differences over all 322 pixels, at
                // most 322 x 765 = 246330.
                distance += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        }
        // A strict comparison keeps the earliest candidate on a tie; an empty list returns -1.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

} // namespace kesto::test
