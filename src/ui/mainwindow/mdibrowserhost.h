#pragma once
#include "ui/web/browserhost.h"

class QMdiArea;
class QWidget;

namespace kesto {

class KeywordPanel;

// The main window as its browser windows see it: the keyword panel's search box, the
// window's size and its panels' design sizes, and its client area. Made from the parts the
// window hands it; it outlives none of them.
class MdiBrowserHost : public BrowserHost
{
public:
    struct Parts
    {
        const QWidget *frame = nullptr;
        const KeywordPanel *keywords = nullptr; // picLeft
        const QWidget *topPanel = nullptr; // picTop
        const QWidget *bottomPanel = nullptr; // picBottom
        const QWidget *toolbar = nullptr; // TB
        QMdiArea *clientArea = nullptr;
    };
    explicit MdiBrowserHost(const Parts &parts) : m_parts(parts) {}

    QString searchText() const override;
    HostMetrics metrics() const override;
    void addChildWindow(QWidget *window) override;

private:
    Parts m_parts;
};

} // namespace kesto
