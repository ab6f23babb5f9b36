#pragma once
#include <QSize>
#include <QWidget>

namespace kesto {

// A panel docked to one edge of the main window, filled with the window colour. Its controls
// are placed by hand, so it reports its own design size as the size it prefers; that size
// holds whether or not the panel is shown.
class DockPanel : public QWidget
{
public:
    DockPanel(QSize designSize, QWidget *parent) : QWidget(parent), m_designSize(designSize)
    {
        setAutoFillBackground(true);
    }
    QSize sizeHint() const override { return m_designSize; }
    void setDesignHeight(int pixels)
    {
        if (m_designSize.height() != pixels) {
            m_designSize.setHeight(pixels);
            updateGeometry();
        }
    }

private:
    QSize m_designSize;
};

} // namespace kesto
