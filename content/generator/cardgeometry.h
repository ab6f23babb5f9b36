#pragma once
// Where a card picture puts its name, in pixels of the picture at its design size (a larger
// picture scales them). The content test reads the pictures against these places.
#include "core/reading/layouts.h"

#include <QRectF>

namespace kesto::art {

// A card lying reversed on the table is turned half a turn, and its number plate covers what
// is the upright picture's lower right corner. The name band ends short of that corner so the
// whole name stays readable under the plate; a seal of the suit fills the corner instead.
inline constexpr QRectF kCardNameBand(10, 199, 84, 27);
inline constexpr QRectF kCardSeal(101, 199.5, 26, 26);

static_assert(kCardPictureSize.width() - kCardNameBand.right()
                  >= kNumberPlateWidthTwips / kPictureTwipsPerPixel + 4,
              "a reversed card's number plate would cover the end of its name band");

} // namespace kesto::art
