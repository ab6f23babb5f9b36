#pragma once
#include <QtGlobal>
#include <cmath>

namespace kesto {

// Positions and sizes are designed in twips (1440 per inch). They are converted here, and
// only here, at the logical DPI of the device they are shown on: 15 twips per pixel at 96 DPI,
// 10 at 144. The DPI has no default, so that no caller can convert at a fixed 96 by leaving
// it out.
constexpr int kTwipsPerInch = 1440;

inline int twipsToPixels(int twips, qreal logicalDpi)
{
    return int(std::lround(twips * logicalDpi / kTwipsPerInch));
}

inline int pixelsToTwips(int pixels, qreal logicalDpi)
{
    return int(std::lround(pixels * kTwipsPerInch / logicalDpi));
}

} // namespace kesto
