/*
 * Builds a note-coloured raised panel that starts hidden; lines are either placed at fixed twips
 * or stacked in a layout made on the first stacked line.
 */
#include "ui/widgets/waitpanel.h"

#include "ui/widgets/designfont.h"
#include "ui/widgets/twipsplacement.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kesto {

WaitPanel::WaitPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The fill colour shows only because the background is filled automatically.
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    setPalette(pal);
    hide();
}

QLabel *WaitPanel::makeLine(const QString &name, const QString &text)
{
    auto *line = new QLabel(text, this);
    line->setObjectName(name);
    line->setFont(designFont(9, QFont::Bold));
    line->setAlignment(Qt::AlignCenter);
    return line;
}

QLabel *WaitPanel::addLine(const QString &name, const QString &text, const TwipsRect &where)
{
    QLabel *line = makeLine(name, text);
    place(line, where.left, where.top, where.width, where.height);
    return line;
}

QLabel *WaitPanel::addLine(const QString &name, const QString &text)
{
    QLabel *line = makeLine(name, text);
    // Two stretches, one above and one below the lines, keep the stack centred vertically.
    if (!m_stack) {
        m_stack = new QVBoxLayout(this);
        m_stack->addStretch();
        m_stack->addStretch();
    }
    // Before the closing stretch.
    m_stack->insertWidget(m_stack->count() - 1, line);
    return line;
}

void WaitPanel::showNow()
{
    show();
    raise();
    // repaint paints at once, where update would wait for the event loop.
    repaint();
}

} // namespace kesto
