/*
 * Keyboard helpers for the program's windows. ShowKeyboardFocusEverywhere puts FocusRingStyle over
 * the application's style and makes one FocusRingTracker. The tracker moves a single QFocusFrame
 * to each newly focused control, and QFocusFrame asks the style for its margins, its stacking and
 * its painting, which ends in paintFocusFrame. Controls marked by DrawsOwnFocusFrame are left out
 * and frame themselves through paintOwnFocusFrame.
 */
#include "ui/widgets/keyboard.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QColor>
#include <QFocusFrame>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace kesto {

namespace {

constexpr char kOwnFocusFrame[] = "kestoOwnFocusFrame";

// The ring's width in logical pixels: the focus colour, then a dark pixel inside it, so that
// it shows on light and dark surroundings alike.
constexpr int kRingWidth = 3;

// The application's style with the focus ring: QFocusFrame asks the style for the ring's
// margins, whether it lies above the neighbouring controls, and its look.
class FocusRingStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        // The frame grows past the control by this much on each side, so the whole 3-pixel ring
        // lies outside the control's own rectangle.
        if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
            return kRingWidth;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Non-zero: the frame is stacked above the control's siblings, so a neighbour does not
        // hide part of the ring.
        if (hint == SH_FocusFrame_AboveWidget)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element != CE_FocusFrame) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // A band of kRingWidth - 1 = 2 pixels plus the one dark pixel inside it fills exactly the
        // 3-pixel margin given above.
        paintFocusFrame(*painter, option->rect, FocusFrameLook{kRingWidth - 1, true});
    }
};

// Moves the one focus ring to whichever control takes the focus.
class FocusRingTracker : public QObject
{
public:
    explicit FocusRingTracker(QObject *parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, &FocusRingTracker::follow);
    }

private:
    void follow(QWidget *, QWidget *now)
    {
        // No ring for no focus widget, for a top-level window or for a self-framing control; the
        // ring is then detached, not deleted.
        const bool ringed = now && !now->isWindow() && !now->property(kOwnFocusFrame).toBool();
        if (!ringed) {
            if (m_ring)
                m_ring->setWidget(nullptr);
            return;
        }
        // The ring lives among the control's parents and goes when they do.
        if (!m_ring) {
            // Made once and reused; the QPointer turns null if the ring dies with the widgets it
            // lived among, and the next focus change makes a new one.
            m_ring = new QFocusFrame(now);
            m_ring->setObjectName(QStringLiteral("keyboardFocusRing"));
        }
        m_ring->setWidget(now);
    }

    QPointer<QFocusFrame> m_ring;
};

bool takesTabFocus(const QWidget *widget)
{
    // A widget with a focus proxy is skipped, because focus set on it would go to the proxy
    // instead.
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled()
        && !widget->focusProxy();
}

} // namespace

bool FocusPastContainer(QWidget *container, bool forward)
{
    if (!container)
        return false;
    QWidget *start = container;
    QWidget *candidate = forward ? start->nextInFocusChain() : start->previousInFocusChain();
    // Walks the focus chain from the container and stops back at the start, at a null link or
    // after 10000 steps, so a chain that never returns cannot loop for ever.
    for (int guard = 0; candidate && candidate != start && guard < 10000; ++guard) {
        if (!container->isAncestorOf(candidate) && candidate->window() == container->window()
            && takesTabFocus(candidate)) {
            candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
    }
    return false;
}

void GiveCommandKey(QPushButton *button, const QKeySequence &key, const QString &what)
{
    // The shortcut belongs to the button's window, so with Qt's default window context the key
    // works wherever the focus is in that window.
    auto *shortcut = new QShortcut(key, button->window());
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isVisible() && button->isEnabled())
            button->click();
    });
    // For example, "Cast" with Ctrl+R gives the tooltip "Cast (Ctrl+R)", with the key written as
    // the platform shows it.
    button->setToolTip(what + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
}

void EnsureVisibleInScrollAreas(QWidget *widget)
{
    if (!widget)
        return;
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(parent);
        if (!area)
            continue;
        QWidget *viewport = area->viewport();
        const QRect rect(widget->mapTo(area->window(), QPoint(0, 0)), widget->size());
        const QRect view(viewport->mapTo(area->window(), QPoint(0, 0)), viewport->size());
        const QRect target = rect.adjusted(-8, -8, 8, 8);
        auto scrollBy = [](QScrollBar *bar, int delta) {
            if (bar && delta != 0)
                bar->setValue(bar->value() + delta);
        };
        // The target is the widget grown by 8 pixels on each side. If it runs past the right edge
        // the area scrolls by the overflow, but the left edge wins: with view 0..99, target
        // 40..130 gives dx 31, and target -10..130 gives dx -10.
        int dx = 0;
        if (target.right() > view.right())
            dx = target.right() - view.right();
        if (target.left() - dx < view.left())
            dx = target.left() - view.left();
        // The same rule vertically: when the widget is taller than the view, its top is shown.
        int dy = 0;
        if (target.bottom() > view.bottom())
            dy = target.bottom() - view.bottom();
        if (target.top() - dy < view.top())
            dy = target.top() - view.top();
        scrollBy(area->horizontalScrollBar(), dx);
        scrollBy(area->verticalScrollBar(), dy);
    }
}

QColor FocusFrameColour() { return QColor(0xFF, 0x8C, 0x00); }

void ShowKeyboardFocusEverywhere()
{
    // Kept across calls, so later calls return at once while the tracker lives; without a
    // QApplication there are no widgets to ring.
    static QPointer<FocusRingTracker> tracker;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || tracker)
        return;
    if (!dynamic_cast<FocusRingStyle *>(QApplication::style())) {
        // A base of its own: the proxy owns it, and the application's current style goes
        // when the new one is set.
        QApplication::setStyle(new FocusRingStyle(QStyleFactory::create(QApplication::style()->name())));
    }
    tracker = new FocusRingTracker(app);
}

void DrawsOwnFocusFrame(QWidget *widget)
{
    if (widget)
        widget->setProperty(kOwnFocusFrame, true);
}

void paintFocusFrame(QPainter &painter, const QRect &outer, FocusFrameLook look)
{
    // Filled, not stroked, and without antialiasing: whole pixels at any width, square corners.
    const QRectF ring(outer);
    const qreal band = look.band;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(FocusFrameColour());
    // The two rectangles of one path are filled by the odd-even rule, so the inner one is cut out
    // and a band `band` pixels wide remains.
    QPainterPath path;
    path.addRect(ring);
    path.addRect(ring.adjusted(band, band, -band, -band));
    painter.drawPath(path);
    if (look.darkEdge) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the 1-pixel pen on the first whole pixel inside the band: with
        // band 2, pixels 0 and 1 get the focus colour and pixel 2 is black.
        painter.drawRect(ring.adjusted(band + 0.5, band + 0.5, -band - 0.5, -band - 0.5));
    }
    painter.restore();
}

void paintOwnFocusFrame(QWidget *control, FocusFrameLook look)
{
    // Nothing is drawn without the focus; the painter opens on the control itself, so this must
    // run inside its paint event.
    if (!control->hasFocus())
        return;
    QPainter painter(control);
    paintFocusFrame(painter, control->rect(), look);
}

} // namespace kesto
