#pragma once
#include "core/reading/spreaddefinition.h"

#include <QGraphicsView>
#include <QList>
#include <QPoint>

class QGraphicsScene;

namespace kesto {

class PositionItem;

// The designer's picture of a spread: every position as a card outline at the size the card
// lies on the table, its number on it, turned when the position lies sideways. The scene is
// laid out in twips (one scene unit is one twip) and the view scales it by the logical DPI, so
// that "actual size" is right at any DPI and the pixel ratio is left to Qt.
//
// Built on QGraphicsView rather than a hand-painted widget: it brings the scrolling, the
// fitting (fitInView), the mapping between screen and table coordinates, and repaints only
// the items a drag touches, which keeps a drag among 78 positions cheap.
//
// The canvas never changes the spread itself: it asks, through its signals, and the owner
// (the designer with its undo stack) changes the spread and shows it again with setSpread.
class SpreadCanvas : public QGraphicsView
{
    Q_OBJECT
public:
    explicit SpreadCanvas(QWidget *parent = nullptr);
    ~SpreadCanvas() override;

    // Shows a spread. Read-only spreads can be looked at and their positions chosen, not
    // moved, turned or removed.
    void setSpread(const SpreadDefinition &spread, bool editable);
    void clearSpread();

    // The chosen position, counted from 1; 0 when none is.
    int currentPosition() const { return m_current; }
    // Chooses a position (0 for none) and scrolls it into sight; no signal.
    void setCurrentPosition(int position);

    // Scales the view so the whole spread shows, never larger than actual size; it stays
    // fitted as the view is resized and another spread is shown, until showActualSize.
    void fitSpread();
    // Shows the cards at the size they lie on the card table.
    void showActualSize();
    bool isFitted() const { return m_fitted; }

Q_SIGNALS:
    // The user chose another position (by mouse or Tab); 0 for none.
    void currentPositionChanged(int position);
    // The user asks to move a position's box to a new top-left corner (on the grid).
    void moveRequested(int position, QPoint originTwips);
    void turnRequested(int position);
    void removeRequested(int position);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    void choose(int position);
    void applyScale();
    void updateSceneRect();
    void updateMargins();
    void describeCurrent();
    int positionAt(QPoint viewportPos) const;

    QGraphicsScene *m_scene = nullptr;
    QList<PositionItem *> m_items;
    int m_current = 0;
    bool m_editable = false;
    bool m_fitted = true;
    // A mouse drag in progress: the position, where it started in the scene and its box's
    // corner then.
    int m_dragPosition = 0;
    QPointF m_dragStartScene;
    QPoint m_dragStartOrigin;
};

// Where a box may lie: on the grid, on the table's positive quarter, within the coordinates a
// spread file may carry.
QPoint ClampToTable(QPoint originTwips);

} // namespace kesto
