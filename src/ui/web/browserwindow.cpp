/*
 * Helpers that act on the window that actually holds a form: the QMdiSubWindow around it when the
 * form sits in a multiple-document area, otherwise the form itself. The size and show helpers both
 * go through OuterWindow, so a form placed in the main window's client area is sized, raised and
 * made the active sub-window as a whole.
 */
#include "ui/web/browserwindow.h"

#include "ui/widgets/twipsplacement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace kesto {

QWidget *OuterWindow(QWidget *form)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget()))
        return sub;
    return form;
}

void ResizeOuterWindow(QWidget *form, int widthTwips, int heightTwips)
{
    QWidget *window = OuterWindow(form);
    // A maximised or minimised sub-window keeps the size its state gives it.
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
        return;
    // Each side is clamped at 0, so a size that works out negative, such as a frame narrower than
    // the panels subtracted from it, gives an empty size.
    const QSize size(qMax(0, px(form, widthTwips)), qMax(0, px(form, heightTwips)));
    if (window->size() != size)
        window->resize(size);
}

QWidget *ClientAreaOf(QWidget *form)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget()))
        return sub->mdiArea();
    return nullptr;
}

void ShowOuterWindow(QWidget *form)
{
    form->show();
    QWidget *window = OuterWindow(form);
    if (window != form)
        window->show();
    window->raise();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window)) {
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    }
}

} // namespace kesto
