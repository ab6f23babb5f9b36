#pragma once
#include "core/reading/deck.h"

#include <QImage>

namespace kesto {

class Platform;

// The picture of a card read from its file in the program folder, at the size for a screen
// of the given device pixel ratio (see ReadPictureForRatio); a null image when the file is
// missing or unreadable.
QImage LoadCardPicture(Platform &platform, CardId card, qreal devicePixelRatio = 1.0);

} // namespace kesto
