#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

namespace kesto::test {

// A grey JPEG of the given size (multiples of 8) written straight as its compressed bytes,
// so that a picture of hundreds of megapixels costs a test a few megabytes and no decode.
QByteArray UniformGreyJpeg(int width, int height);
// A PNG whose header claims the given size but whose data is a few bytes: a decompression
// bomb as far as any reader that trusts the header is concerned.
QByteArray PngClaimingSize(int width, int height);
// The built program's card picture of a card at a scale (1, 2 or 4); null when the built
// content is not at hand.
QImage BuiltCardPicture(int card, int scale = 1);
QString BuiltCardPath(int card, int scale = 1);
// The index of the picture in `candidates` that `picture` looks most like (mean difference
// of small copies), for telling which card a picture shows.
int NearestPicture(const QImage &picture, const QList<QImage> &candidates);

} // namespace kesto::test
