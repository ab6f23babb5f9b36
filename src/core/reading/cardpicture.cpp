/*
 * Finds a card's picture file under the program folder and reads it for the screen's pixel ratio;
 * ids outside the catalogue give a null image.
 */
#include "core/reading/cardpicture.h"

#include "core/platform/platform.h"
#include "core/platform/regularfile.h"

namespace kesto {

QImage LoadCardPicture(Platform &platform, CardId card, qreal devicePixelRatio)
{
    if (!IsCatalogueCard(card))
        return {};
    return ReadPictureForRatio(CardPicturePath(platform.programFolder(), card), devicePixelRatio);
}

} // namespace kesto
