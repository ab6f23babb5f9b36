/*
 * Answers the browser windows' questions about the main frame from the parts it was given: the
 * keyword panel's search text, the frame's and panels' sizes in twips, and a place in the client
 * area for new windows.
 */
#include "ui/mainwindow/mdibrowserhost.h"

#include "ui/mainwindow/moddict.h"
#include "ui/widgets/twipsplacement.h"

#include <QMdiArea>

namespace kesto {

// Without a keyword panel the search is empty.
QString MdiBrowserHost::searchText() const { return m_parts.keywords ? m_parts.keywords->searchText() : QString(); }

HostMetrics MdiBrowserHost::metrics() const
{
    const QWidget *frame = m_parts.frame;
    auto width = [frame](const QWidget *w) { return w ? twips(frame, w->sizeHint().width()) : 0; };
    // Panels report their design size, which holds whether or not they are shown.
    auto height = [frame](const QWidget *w) { return w ? twips(frame, w->sizeHint().height()) : 0; };
    HostMetrics m;
    m.frameWidth = twips(frame, frame->width());
    m.frameHeight = twips(frame, frame->height());
    m.leftPanelWidth = width(m_parts.keywords);
    m.topPanelHeight = height(m_parts.topPanel);
    m.bottomPanelHeight = height(m_parts.bottomPanel);
    // The toolbar is measured by its current height, not its size hint.
    m.toolbarHeight = m_parts.toolbar ? twips(frame, m_parts.toolbar->height()) : 0;
    return m;
}

// Unlike the other parts, the client area is used without a null check, so it must be set.
void MdiBrowserHost::addChildWindow(QWidget *window) { m_parts.clientArea->addSubWindow(window); }

} // namespace kesto
