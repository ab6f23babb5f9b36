#pragma once
#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace kesto {

struct TwipsRect;

// The panel that asks the user to wait while a reading is prepared: raised, in the pale
// yellow of a note, its lines centred in bold type. It starts hidden.
class WaitPanel : public QFrame
{
    Q_OBJECT
public:
    explicit WaitPanel(QWidget *parent = nullptr);

    // A line of the panel at a place of its own, in twips within the panel.
    QLabel *addLine(const QString &name, const QString &text, const TwipsRect &where);
    // A line under the stacked lines before it; the stack is centred in the panel.
    QLabel *addLine(const QString &name, const QString &text);

    // Shows the panel in front of its neighbours and paints it at once: a pause that follows
    // holds off the event loop, which would otherwise paint it only afterwards.
    void showNow();

private:
    QLabel *makeLine(const QString &name, const QString &text);

    QVBoxLayout *m_stack = nullptr;
};

} // namespace kesto
