/*
 * Tells a close that navigate started apart from any other: both are accepted, and only the other
 * runs endProgram.
 */
#include "ui/widgets/screenclose.h"

#include <QCloseEvent>
#include <QWidget>

namespace kesto {

void ScreenClose::navigate(QWidget *window)
{
    m_navigating = true;
    window->close();
}

void ScreenClose::accept(QCloseEvent *event, const std::function<void()> &endProgram) const
{
    event->accept();
    if (!m_navigating && endProgram)
        endProgram();
}

} // namespace kesto
