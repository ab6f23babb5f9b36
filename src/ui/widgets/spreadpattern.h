#pragma once
// The picture of a user's spread: its positions as card outlines with their numbers, drawn from
// the spread's own layout, in place of the shipped pictures of the built-in spreads.
#include <QPixmap>
#include <QSize>

namespace kesto {

struct SpreadDefinition;

// The spread's pattern scaled to fit a logical size (keeping its proportions, centred) at a
// device pixel ratio: the pixmap has size x ratio pixels and shows at `size`. Sideways
// positions lie on their side; every outline carries its position's number.
QPixmap DrawSpreadPattern(const SpreadDefinition &spread, QSize size, qreal ratio);

} // namespace kesto
