#include "ui/widgets/designfont.h"

namespace kesto {

namespace {

QString designFamily() { return QStringLiteral("Verdana"); }

} // namespace

QFont designFont(qreal pointSize)
{
    QFont font(designFamily());
    font.setPointSizeF(pointSize);
    return font;
}

QFont designFont(qreal pointSize, QFont::Weight weight)
{
    // Made with its weight, the font also fixes its style (upright), as QFont's constructor
    // does when it is given one.
    QFont font(designFamily(), -1, weight);
    font.setPointSizeF(pointSize);
    return font;
}

QFont numberPlateFont()
{
    QFont font(QStringLiteral("Arial Black"));
    font.setWeight(QFont::Black);
    return font;
}

} // namespace kesto
