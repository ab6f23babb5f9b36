#include "ui/spreads/spreadcanvas.h"

#include "core/platform/twips.h"
#include "core/reading/layouts.h"
#include "core/reading/spreadfile.h"
#include "ui/widgets/keyboard.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace kesto {

namespace {

// Room around the spread in which a box can be dragged or moved without first scrolling.
constexpr int kMarginTwips = 3000;
// A faint line every this many twips shows the grid (five steps of the snap).
constexpr int kGridLineTwips = 500;
// The number on a card and the title under it, in twips.
constexpr int kNumberTwips = 480;
constexpr int kTitleTwips = 180;
constexpr int kCornerTwips = 90;

} // namespace

// One position's card outline. It lies in scene units, that is twips.
class PositionItem : public QGraphicsItem
{
public:
    explicit PositionItem(int number) : m_number(number) { setCacheMode(QGraphicsItem::DeviceCoordinateCache); }

    void show(const SpreadPlace &place)
    {
        const QSize size = place.boxTwips().size();
        if (size != m_size) {
            prepareGeometryChange();
            m_size = size;
        }
        if (m_title != place.title) {
            m_title = place.title;
            m_elidedFor = QSizeF();
            update();
        }
        setPos(place.originTwips);
    }
    void setCurrent(bool current, bool focused)
    {
        if (current == m_current && focused == m_focused)
            return;
        m_current = current;
        m_focused = focused;
        setZValue(current ? 1 : 0);
        update();
    }
    QPoint origin() const { return pos().toPoint(); }
    QRectF box() const { return QRectF(QPointF(0, 0), QSizeF(m_size)); }
    bool covers(QPointF scenePos) const { return box().contains(mapFromScene(scenePos)); }

    // Room around the box for the outline and the focus ring, which are drawn in pixels: four
    // pixels at the view's scale, in twips.
    void setMargin(qreal twips)
    {
        if (qFuzzyCompare(twips, m_margin))
            return;
        prepareGeometryChange();
        m_margin = twips;
    }
    QRectF boundingRect() const override { return box().adjusted(-m_margin, -m_margin, m_margin, m_margin); }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        // Everything is drawn in the view's own pixels, at the size the scale gives it: lines
        // stay crisp at any scale, and text drawn through a scaling transform would take the
        // slow path of outlines instead of the glyph cache. Each card is kept as a picture in
        // the view's pixels (DeviceCoordinateCache), so a drag only moves pictures.
        const QTransform toView = painter->worldTransform();
        const qreal scale = std::sqrt(std::abs(toView.determinant()));
        const QRectF onView = toView.mapRect(box());
        painter->setWorldTransform(QTransform());
        painter->setRenderHint(QPainter::Antialiasing);
        const qreal radius = kCornerTwips * scale;
        painter->setPen(QPen(m_current ? QColor(0x20, 0x20, 0x60) : QColor(0x50, 0x50, 0x50), m_current ? 2 : 1));
        painter->setBrush(m_current ? QColor(0xE4, 0xE8, 0xFF) : QColor(0xFF, 0xFC, 0xF2));
        painter->drawRoundedRect(onView.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        if (m_current && m_focused) {
            painter->setPen(QPen(FocusFrameColour(), 3));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(onView.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
        }

        QFont font = painter->font();
        font.setPixelSize(std::max(1, int(std::lround(kNumberTwips * scale))));
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(Qt::black);
        const qreal numberHeight = kNumberTwips * scale;
        painter->drawText(QRectF(onView.left(), onView.center().y() - numberHeight, onView.width(), numberHeight * 1.4),
                          Qt::AlignCenter, QString::number(m_number));

        const int titlePixels = int(std::lround(kTitleTwips * scale));
        if (!m_title.isEmpty() && titlePixels >= 6) {
            font.setPixelSize(titlePixels);
            font.setBold(false);
            painter->setFont(font);
            const QRectF titleBox = onView.adjusted(4, 0, -4, -4);
            if (m_elidedFor != QSizeF(titleBox.width(), titlePixels)) {
                m_elidedFor = QSizeF(titleBox.width(), titlePixels);
                m_elided = QFontMetricsF(font).elidedText(m_title.simplified(), Qt::ElideRight, titleBox.width());
            }
            painter->drawText(titleBox, Qt::AlignHCenter | Qt::AlignBottom, m_elided);
        }
        painter->setWorldTransform(toView);
    }

private:
    int m_number;
    QSize m_size;
    QString m_title;
    // The title as last shown, shortened to fit, and the width and size it was shortened for.
    QString m_elided;
    QSizeF m_elidedFor;
    qreal m_margin = 60;
    bool m_current = false;
    bool m_focused = false;
};

QPoint ClampToTable(QPoint originTwips)
{
    // The largest box (a card on its side) stays within the coordinates a spread file carries.
    const int limit = (kMaxSpreadCoordinateTwips - LayoutBoxSizeTwips(LayoutPosition{0, 0, false}).height())
        / kSpreadGridTwips * kSpreadGridTwips;
    const QPoint snapped = SnapToGrid(originTwips);
    return QPoint(std::min(snapped.x(), limit), std::min(snapped.y(), limit));
}

SpreadCanvas::SpreadCanvas(QWidget *parent) : QGraphicsView(parent), m_scene(new QGraphicsScene(this))
{
    setObjectName(QStringLiteral("cnvSpread"));
    setAccessibleName(QStringLiteral("Spread layout"));
    setScene(m_scene);
    // The canvas handles the mouse and keys itself; the scene only holds and paints the items.
    setInteractive(false);
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHint(QPainter::Antialiasing);
    setBackgroundBrush(QColor(0x2E, 0x5E, 0x3A));
    updateSceneRect();
}

SpreadCanvas::~SpreadCanvas() = default;

void SpreadCanvas::setSpread(const SpreadDefinition &spread, bool editable)
{
    m_editable = editable;
    const int count = spread.cardCount();
    while (m_items.size() > count)
        delete m_items.takeLast();
    while (m_items.size() < count) {
        auto *item = new PositionItem(int(m_items.size()) + 1);
        m_scene->addItem(item);
        m_items.append(item);
    }
    for (int i = 0; i < count; ++i)
        m_items.at(i)->show(spread.positions.at(i));
    updateMargins();
    if (m_current > count)
        m_current = count;
    setCurrentPosition(m_current);
    updateSceneRect();
    if (m_fitted)
        fitSpread();
}

void SpreadCanvas::clearSpread() { setSpread(SpreadDefinition{}, false); }

void SpreadCanvas::setCurrentPosition(int position)
{
    m_current = std::clamp(position, 0, int(m_items.size()));
    for (int i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setCurrent(i + 1 == m_current, hasFocus());
    if (m_current > 0)
        ensureVisible(m_items.at(m_current - 1), 20, 20);
    describeCurrent();
}

void SpreadCanvas::choose(int position)
{
    if (position == m_current)
        return;
    setCurrentPosition(position);
    Q_EMIT currentPositionChanged(m_current);
}

void SpreadCanvas::describeCurrent()
{
    if (m_current == 0) {
        setAccessibleDescription(m_items.isEmpty() ? QStringLiteral("No positions")
                                                   : QStringLiteral("%1 positions").arg(m_items.size()));
        return;
    }
    const PositionItem *item = m_items.at(m_current - 1);
    const QRectF box = item->box();
    setAccessibleDescription(QStringLiteral("Position %1 of %2 at %3, %4 twips%5")
                                 .arg(m_current)
                                 .arg(m_items.size())
                                 .arg(item->origin().x())
                                 .arg(item->origin().y())
                                 .arg(box.width() > box.height() ? QStringLiteral(", sideways") : QString()));
}

void SpreadCanvas::fitSpread()
{
    m_fitted = true;
    QRectF extent = m_scene->itemsBoundingRect();
    if (extent.isEmpty())
        extent = QRectF(0, 0, 2100, 3510);
    fitInView(extent.adjusted(-200, -200, 200, 200), Qt::KeepAspectRatio);
    // Fitting shrinks a large spread; a small one is shown no larger than its cards lie.
    const qreal actual = logicalDpiX() / qreal(kTwipsPerInch);
    if (transform().m11() > actual)
        setTransform(QTransform::fromScale(actual, actual));
    updateMargins();
}

void SpreadCanvas::showActualSize()
{
    m_fitted = false;
    applyScale();
}

void SpreadCanvas::applyScale()
{
    const qreal scale = logicalDpiX() / qreal(kTwipsPerInch);
    setTransform(QTransform::fromScale(scale, scale));
    updateMargins();
    if (m_current > 0)
        ensureVisible(m_items.at(m_current - 1), 20, 20);
}

void SpreadCanvas::updateMargins()
{
    const qreal scale = transform().m11();
    if (scale <= 0)
        return;
    for (PositionItem *item : std::as_const(m_items))
        item->setMargin(4 / scale);
}

void SpreadCanvas::updateSceneRect()
{
    QRectF extent = m_scene->itemsBoundingRect();
    extent |= QRectF(0, 0, 1, 1);
    extent.setTopLeft(QPointF(0, 0));
    setSceneRect(extent.adjusted(0, 0, kMarginTwips, kMarginTwips));
}

int SpreadCanvas::positionAt(QPoint viewportPos) const
{
    // The chosen position lies on top, so it wins where boxes overlap (as it is drawn).
    const QPointF scenePos = mapToScene(viewportPos);
    if (m_current > 0 && m_items.at(m_current - 1)->covers(scenePos))
        return m_current;
    for (int i = int(m_items.size()) - 1; i >= 0; --i)
        if (m_items.at(i)->covers(scenePos))
            return i + 1;
    return 0;
}

void SpreadCanvas::keyPressEvent(QKeyEvent *event)
{
    if (m_current > 0 && m_editable) {
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        const int step = kSpreadGridTwips * (shift ? 10 : 1);
        QPoint delta;
        switch (event->key()) {
        case Qt::Key_Left:
            delta = QPoint(-step, 0);
            break;
        case Qt::Key_Right:
            delta = QPoint(step, 0);
            break;
        case Qt::Key_Up:
            delta = QPoint(0, -step);
            break;
        case Qt::Key_Down:
            delta = QPoint(0, step);
            break;
        case Qt::Key_T:
            if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
                Q_EMIT turnRequested(m_current);
                return;
            }
            break;
        case Qt::Key_Delete:
            Q_EMIT removeRequested(m_current);
            return;
        default:
            break;
        }
        if (!delta.isNull()) {
            const QPoint from = m_items.at(m_current - 1)->origin();
            const QPoint to = ClampToTable(from + delta);
            if (to != from)
                Q_EMIT moveRequested(m_current, to);
            return;
        }
    }
    QGraphicsView::keyPressEvent(event);
}

void SpreadCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int position = positionAt(event->position().toPoint());
    choose(position);
    m_dragPosition = m_editable ? position : 0;
    if (m_dragPosition > 0) {
        m_dragStartScene = mapToScene(event->position().toPoint());
        m_dragStartOrigin = m_items.at(position - 1)->origin();
    }
    event->accept();
}

void SpreadCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragPosition == 0 || m_dragPosition > m_items.size() || !(event->buttons() & Qt::LeftButton)) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    const QPointF moved = mapToScene(event->position().toPoint()) - m_dragStartScene;
    const QPoint origin = ClampToTable(m_dragStartOrigin + moved.toPoint());
    PositionItem *item = m_items.at(m_dragPosition - 1);
    if (origin != item->origin()) {
        item->setPos(origin);
        describeCurrent();
    }
    event->accept();
}

void SpreadCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    const int position = m_dragPosition;
    m_dragPosition = 0;
    if (position == 0 || position > m_items.size() || event->button() != Qt::LeftButton) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    const QPoint origin = m_items.at(position - 1)->origin();
    if (origin != m_dragStartOrigin) {
        // The box goes back until the owner has taken the move; it shows it again then.
        m_items.at(position - 1)->setPos(m_dragStartOrigin);
        Q_EMIT moveRequested(position, origin);
        updateSceneRect();
    }
    event->accept();
}

void SpreadCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second press is one more press: it neither turns nor opens anything.
    mousePressEvent(event);
}

bool SpreadCanvas::focusNextPrevChild(bool next)
{
    // Tab walks through the positions, then on out of the canvas; Shift+Tab walks back.
    const int count = int(m_items.size());
    const int target = next ? m_current + 1 : m_current - 1;
    if (hasFocus() && count > 0 && target >= 1 && target <= count) {
        choose(target);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void SpreadCanvas::focusInEvent(QFocusEvent *event)
{
    QGraphicsView::focusInEvent(event);
    if (m_current == 0 && !m_items.isEmpty()) {
        if (event->reason() == Qt::TabFocusReason)
            choose(1);
        else if (event->reason() == Qt::BacktabFocusReason)
            choose(int(m_items.size()));
    }
    setCurrentPosition(m_current);
}

void SpreadCanvas::focusOutEvent(QFocusEvent *event)
{
    QGraphicsView::focusOutEvent(event);
    setCurrentPosition(m_current);
}

void SpreadCanvas::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    if (m_fitted)
        fitSpread();
}

void SpreadCanvas::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    // The logical DPI is the window's screen's, known for certain once it is shown.
    if (m_fitted)
        fitSpread();
    else
        applyScale();
}

void SpreadCanvas::drawBackground(QPainter *painter, const QRectF &rect)
{
    QGraphicsView::drawBackground(painter, rect);
    // Faint grid lines, left out where they would lie closer than a few pixels.
    if (transform().m11() * kGridLineTwips < 8)
        return;
    QPen pen(QColor(255, 255, 255, 40));
    pen.setCosmetic(true);
    painter->setPen(pen);
    const QRectF area = rect & sceneRect();
    const int left = int(area.left()) / kGridLineTwips * kGridLineTwips;
    const int top = int(area.top()) / kGridLineTwips * kGridLineTwips;
    QList<QLineF> lines;
    for (int x = left; x <= area.right(); x += kGridLineTwips)
        lines.append(QLineF(x, area.top(), x, area.bottom()));
    for (int y = top; y <= area.bottom(); y += kGridLineTwips)
        lines.append(QLineF(area.left(), y, area.right(), y));
    painter->drawLines(lines);
}

} // namespace kesto
