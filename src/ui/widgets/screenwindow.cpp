/*
 * Sets up the program's windows in layers: dressWindow gives the name, delete-on-close and title,
 * dressScreen adds the program title, title-bar buttons and design font, and dressScreenWindow
 * adds a fixed-size central client measured in twips.
 */
#include "ui/widgets/screenwindow.h"

#include "core/platform/maker.h"
#include "ui/widgets/designfont.h"
#include "ui/widgets/twipsplacement.h"

#include <QMainWindow>

namespace kesto {

void dressWindow(QWidget *window, const QString &name, const QString &title)
{
    window->setObjectName(name);
    // Qt deletes the window once it has closed, so holders should keep only guarded pointers.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
}

void dressScreen(QWidget *window, const QString &name, qreal pointSize)
{
    dressWindow(window, name, maker::windowTitle());
    // setWindowFlags replaces every flag at once, so no maximise button is left.
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    window->setFont(designFont(pointSize));
}

void dressOwnWindow(QWidget *window, const QString &name, const QString &title)
{
    // Set first, so the widget is a top-level window even when it has a parent.
    window->setWindowFlag(Qt::Window);
    dressWindow(window, name, title);
    window->setFont(designFont(8));
}

QWidget *dressScreenWindow(QMainWindow *window, const QString &name, const QString &clientName, int clientWidthTwips,
                           int clientHeightTwips)
{
    dressScreen(window, name, 8);
    window->setContextMenuPolicy(Qt::NoContextMenu);

    auto *client = new QWidget(window);
    client->setObjectName(clientName);
    // Twips turn into pixels at the window's own logical DPI.
    client->setFixedSize(px(window, clientWidthTwips), px(window, clientHeightTwips));
    window->setCentralWidget(client);
    return client;
}

} // namespace kesto
