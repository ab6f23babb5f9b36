/*
 * Draws a user's spread as numbered card outlines on white, mapping each position's twips box
 * through one scale and offset that fit and centre the whole extent.
 */
#include "ui/widgets/spreadpattern.h"

#include "core/reading/spreaddefinition.h"

#include <QFont>
#include <QPainter>
#include <algorithm>

namespace kesto {

QPixmap DrawSpreadPattern(const SpreadDefinition &spread, QSize size, qreal ratio)
{
    // The pixmap is in device pixels while painting stays logical: size 200x100 at ratio 2 gives
    // 400x200 pixels.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::white);
    const QRect extent = spread.extentTwips();
    // An empty extent or size leaves a plain white pixmap and avoids dividing by a zero extent.
    if (extent.isEmpty() || size.isEmpty())
        return pixmap;

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A margin of a few pixels keeps the outer outlines off the frame.
    const qreal margin = 4;
    // With a 200x100 size and a 4200x2100 extent, the two fits are 192/4200 = 0.0457 and 92/2100 =
    // 0.0438; the smaller one wins, so the height fills and the width is centred.
    const qreal scale = std::min((size.width() - 2 * margin) / extent.width(),
                                 (size.height() - 2 * margin) / extent.height());
    const QPointF offset((size.width() - extent.width() * scale) / 2 - extent.left() * scale,
                         (size.height() - extent.height() * scale) / 2 - extent.top() * scale);

    QFont font = painter.font();
    // The numbers take about a third of a card's width, and never less than a readable size.
    const qreal cardWidth = std::min(spread.positions.isEmpty() ? 0.0 : 2100 * scale, qreal(size.width()));
    font.setPixelSize(std::max(7, int(cardWidth * 0.38)));
    font.setBold(true);
    painter.setFont(font);

    for (int i = 0; i < spread.positions.size(); ++i) {
        const QRect box = spread.positions.at(i).boxTwips();
        const QRectF shown(offset + QPointF(box.topLeft()) * scale, QSizeF(box.size()) * scale);
        const qreal corner = std::min(shown.width(), shown.height()) * 0.08;
        painter.setPen(QPen(QColor(0x50, 0x30, 0x10), 1.2));
        painter.setBrush(QColor(0xF4, 0xE8, 0xD0));
        // Inset by half a unit so the stroke stays inside the box.
        painter.drawRoundedRect(shown.adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
        painter.setPen(QColor(0x50, 0x30, 0x10));
        // Positions are numbered from 1 in list order.
        painter.drawText(shown, Qt::AlignCenter, QString::number(i + 1));
    }
    return pixmap;
}

} // namespace kesto
