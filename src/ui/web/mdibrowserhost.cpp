/*
 * Answers the browser windows' questions about the main window: the search box's text, and the
 * sizes of the frame and its panels in twips. A missing search box gives empty text, and a missing
 * panel or toolbar counts as 0.
 */
#include "ui/web/mdibrowserhost.h"

#include "ui/mainwindow/frmmdi.h"
#include "ui/widgets/twipsplacement.h"

#include <QLineEdit>
#include <QToolBar>

namespace kesto {

QString MdiBrowserHost::searchText() const { return m_frame.txtKey ? m_frame.txtKey->text() : QString(); }

HostMetrics MdiBrowserHost::metrics() const
{
    const QWidget *frame = &m_frame;
    auto width = [frame](const QWidget *w) { return w ? twips(frame, w->sizeHint().width()) : 0; };
    // Panels report their design size, which holds whether or not they are shown.
    auto height = [frame](const QWidget *w) { return w ? twips(frame, w->sizeHint().height()) : 0; };
    HostMetrics m;
    m.frameWidth = twips(frame, m_frame.width());
    m.frameHeight = twips(frame, m_frame.height());
    m.leftPanelWidth = width(m_frame.picLeft);
    m.topPanelHeight = height(m_frame.picTop);
    m.bottomPanelHeight = height(m_frame.picBottom);
    // The toolbar is measured by its actual height, not its size hint as the panels are.
    m.toolbarHeight = m_frame.TB ? twips(frame, m_frame.TB->height()) : 0;
    return m;
}

void MdiBrowserHost::addChildWindow(QWidget *window) { m_frame.addChildWindow(window); }

} // namespace kesto
