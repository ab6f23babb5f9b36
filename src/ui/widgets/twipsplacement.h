#pragma once
#include <QString>
#include <QWidget>

#include <utility>

namespace kesto {

// Screens are designed in twips; these convert at the logical DPI of the widget concerned,
// in both directions, so that a length read back from a widget and placed again keeps its
// size at any DPI.
int px(const QWidget *reference, int lengthTwips);
int twips(const QWidget *reference, int pixels);
// Places a control inside its parent; all numbers in twips.
void place(QWidget *w, int left, int top, int width, int height);

// Where a control lies within its parent, in twips.
struct TwipsRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A row of a screen's control table: names a control and places it within its parent.
template<class Control>
Control *placeControl(Control *control, const QString &name, const TwipsRect &where)
{
    control->setObjectName(name);
    place(control, where.left, where.top, where.width, where.height);
    return control;
}

// Makes a control of a screen's control table inside `parent`, named and placed; `args` come
// before the parent in the control's constructor (a caption, a title).
template<class Control, class... Args>
Control *makeControl(QWidget *parent, const QString &name, const TwipsRect &where, Args &&...args)
{
    return placeControl(new Control(std::forward<Args>(args)..., parent), name, where);
}

// Whether a window is sized to its contents before it is centred.
enum class CentreFit { ToContents, AsIs };
// Centres a top-level window on the primary screen's available area and shows it.
void showCentred(QWidget *window, CentreFit fit = CentreFit::ToContents);

} // namespace kesto
