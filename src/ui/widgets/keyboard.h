#pragma once

class QColor;
class QKeySequence;
class QPainter;
class QPushButton;
class QRect;
class QString;
class QWidget;

namespace kesto {

// Moves the keyboard focus from inside a container to the next (or previous) widget of the
// window's focus chain that lies outside it and takes focus by Tab, so that a group of many
// focusable parts (a table of cards) is one stop of the Tab order and never keeps the focus.
// False when there is no such widget.
bool FocusPastContainer(QWidget *container, bool forward);

// Gives a command button a key of its own, for a caption that has no access key: the key
// presses the button while it is shown and enabled, anywhere in its window, and the
// button's tooltip names the command and its key. The caption stays as it is.
void GiveCommandKey(QPushButton *button, const QKeySequence &key, const QString &what);

// Scrolls the scroll areas around a widget so that the widget can be seen.
void EnsureVisibleInScrollAreas(QWidget *widget);

// The colour of the keyboard focus frame, on every control.
QColor FocusFrameColour();

// Makes the keyboard focus visible on every control of the program: a ring in the focus
// colour with a dark inner edge follows the control that has the focus, drawn around it by
// the application's style (a QFocusFrame), so that a default button with the focus, a
// read-only text box or a list looks different from one without. Installed once for the
// application; later calls do nothing.
void ShowKeyboardFocusEverywhere();

// For a control that draws its own focus frame inside itself (the card boxes, the links,
// the face-down cards): the ring around controls leaves it out.
void DrawsOwnFocusFrame(QWidget *widget);

// How the keyboard focus frame lies along the inside of a rectangle: a band of the focus
// colour `band` pixels wide, then, with `darkEdge`, one dark pixel inside it, so that the frame
// shows on light and dark surroundings alike.
struct FocusFrameLook
{
    int band = 2;
    bool darkEdge = true;
};

// The one way the focus frame is drawn: the ring around controls and the controls that frame
// themselves.
void paintFocusFrame(QPainter &painter, const QRect &outer, FocusFrameLook look);

// For the paint event of a control that draws its own focus frame: frames the control inside
// its edges while it has the keyboard focus. Called after the control has painted itself.
void paintOwnFocusFrame(QWidget *control, FocusFrameLook look);

} // namespace kesto
