#pragma once
#include <QImage>
#include <QSize>
#include <QString>

namespace kesto {

// The card back of a deck, at its own size (the face-down cards of a manual pick).
inline constexpr QSize kCardBackPictureSize{23, 40};
// The largest scale a deck's pictures are written at (the close-up reads four times the
// card's size).
inline constexpr int kLargestDeckScale = 4;
// No picture handed to an import is decoded into more than this, whatever its file claims.
inline constexpr int kDeckDecodeLimitMegabytes = 128;

// A picture decoded within bounds, or why it could not be.
struct BoundedPicture
{
    QImage image;
    // Empty when the picture was read; otherwise what is wrong with the file, in words that
    // follow its name ("is not a picture").
    QString problem;
};

// Reads the picture in a file the user handed Kesto, at no more than `bounds` (the picture
// keeps its aspect ratio; a smaller one is not enlarged). A JPEG is decoded at the reduced
// size directly, so a photo of hundreds of megapixels costs only what the result does; a
// format that can only be decoded whole is refused when that would take more than the
// decode limit. Only a regular file is opened, without waiting: a FIFO, a folder, a device or
// a link that leads nowhere is named as such. A JPEG cut short is named too, though the
// decoder would fill its missing part with grey.
BoundedPicture ReadPictureBounded(const QString &path, QSize bounds);

// What is wrong with a picture file, told from its header and its end without decoding it:
// empty when it looks whole and can be read within the decode limit.
QString InspectPictureFile(const QString &path);

// The picture fitted inside a card outline of `outline` pixels, its aspect ratio kept and
// the outline's remainder black (the colour a turned card lies on), scaled smoothly.
QImage FitPictureInOutline(const QImage &picture, QSize outline);

} // namespace kesto
