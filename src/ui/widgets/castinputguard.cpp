/*
 * While a CastInputGuard exists, an application-wide event filter swallows clicks, keys,
 * shortcuts, context menus, touch and tablet presses, and the close requests that come from the
 * window system.
 */
#include "ui/widgets/castinputguard.h"

#include <QCoreApplication>
#include <QEvent>

namespace kesto {

namespace {

bool isUserInput(QEvent::Type type)
{
    // Mouse moves, wheel turns, paints and timers are not listed, so they pass and the windows
    // still repaint and scroll.
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

CastInputGuard::CastInputGuard()
{
    // Installed on the application, the filter sees the events of every object; with no
    // application object, nothing is held back.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

CastInputGuard::~CastInputGuard()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool CastInputGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (isUserInput(event->type())) {
        event->accept();
        return true;
    }
    // A close box pressed meanwhile: the window stays. A top-level window's close reaches
    // it the same way whoever asks for it.
    if (event->type() == QEvent::Close && event->spontaneous()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kesto
