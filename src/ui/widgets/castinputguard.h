#pragma once
#include <QObject>

namespace kesto {

// Holds back the user's input (clicks, keys, the windows' close boxes) for as long as it
// lives. A cast lets pending events run while it draws and turns pictures, so that the
// windows repaint; a command run in the middle of it (a second AutoCast, Start Again, a
// further face-down card, closing the card table) would start a second cast or destroy
// the windows the cast is still filling. Repaints and scrolling pass. A window's close is
// held back as well, the program's own included: close a window once the guard is gone.
class CastInputGuard : public QObject
{
public:
    CastInputGuard();
    ~CastInputGuard() override;
    CastInputGuard(const CastInputGuard &) = delete;
    CastInputGuard &operator=(const CastInputGuard &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace kesto
