#pragma once
#include <QFont>

namespace kesto {

// The fonts the screens are designed in, asked for by name; installFontSubstitutions maps the
// names to the closest fonts the system has.

// Verdana at a size in points. Without a weight the font leaves the weight to the widget it is
// set on, as a font made with its family and size alone does.
QFont designFont(qreal pointSize);
QFont designFont(qreal pointSize, QFont::Weight weight);

// Arial Black, drawn as heavy as it goes where a substitute stands in for it: the numbers on
// the cards of a spread. The caller gives it its size.
QFont numberPlateFont();

} // namespace kesto
