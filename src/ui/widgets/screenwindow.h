#pragma once
#include "ui/widgets/screenclose.h"
#include "ui/widgets/twipsplacement.h"

#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

class QMainWindow;
class QString;

namespace kesto {

// Dresses a window as every window of the program is dressed: its object name, deleted when
// it is closed, and its title.
void dressWindow(QWidget *window, const QString &name, const QString &title);

// Dresses a screen of the program's flow: as every window, with the program's title, a title
// bar with close and minimise only, and the design font at a size in points for the whole
// window.
void dressScreen(QWidget *window, const QString &name, qreal pointSize);

// Dresses a window of its own beside the screens (the journal, the spread designer): a window
// even when it has a parent, dressed as every window, in the design font at 8 points.
void dressOwnWindow(QWidget *window, const QString &name, const QString &title);

// Dresses a reading screen's window as all of them are dressed: a screen in the design font
// at 8 points, no context menu, and a central client area of the given size in twips.
// Returns the client.
QWidget *dressScreenWindow(QMainWindow *window, const QString &name, const QString &clientName, int clientWidthTwips,
                           int clientHeightTwips);

// A screen of the program's flow, on whichever window class it is built (a plain window or a
// main window with menus): it is shown centred, and a close that moves on to another screen is
// told apart from the close that ends the program.
template<class Window>
class ScreenWindow : public Window
{
public:
    // Closes the screen as a step to another one: the program goes on.
    void closeForNavigation() { m_close.navigate(this); }

    // Centres the screen on the primary screen, shows it and puts the keyboard on its first
    // control.
    void showCentred()
    {
        kesto::showCentred(this, m_fit);
        if (m_firstControl)
            m_firstControl->setFocus();
    }

protected:
    explicit ScreenWindow(QWidget *parent) : Window(parent) {}

    // What every close other than navigation does (the title bar's button, Exit, the
    // desktop): it ends the program.
    void setEndProgram(std::function<void()> endProgram) { m_endProgram = std::move(endProgram); }

    // How showCentred sizes the screen, and the control that has the keyboard once it shows.
    void setCentring(CentreFit fit, QWidget *firstControl = nullptr)
    {
        m_fit = fit;
        m_firstControl = firstControl;
    }

    void closeEvent(QCloseEvent *event) override { m_close.accept(event, m_endProgram); }

private:
    ScreenClose m_close;
    std::function<void()> m_endProgram;
    CentreFit m_fit = CentreFit::ToContents;
    QPointer<QWidget> m_firstControl;
};

} // namespace kesto
