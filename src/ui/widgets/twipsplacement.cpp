/*
 * Converts between twips and pixels at a widget's logical DPI, places controls by twips, and
 * centres top-level windows.
 */
#include "ui/widgets/twipsplacement.h"

#include "core/platform/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kesto {

int px(const QWidget *reference, int lengthTwips) { return twipsToPixels(lengthTwips, reference->logicalDpiX()); }

int twips(const QWidget *reference, int pixels) { return pixelsToTwips(pixels, reference->logicalDpiX()); }

// Each number is converted at the DPI of the control itself.
void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(px(w, left), px(w, top), px(w, width), px(w, height));
}

void showCentred(QWidget *window, CentreFit fit)
{
    // Sized before centring, because the centre is taken from the window's rect.
    if (fit == CentreFit::ToContents) {
        window->ensurePolished();
        window->adjustSize();
    }
    // Without a primary screen the window is shown where it already is.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->show();
}

} // namespace kesto
