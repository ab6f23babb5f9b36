#pragma once
#include "ui/shell/screennavigator.h"
#include "ui/widgets/screenwindow.h"
#include <QWidget>

class QLabel;
class QPushButton;
class QRadioButton;

namespace kesto {

class LinkLabel;

// The mode screen: Tarot Reading or Tarot Dictionary.
class frmOpen : public ScreenWindow<QWidget>
{
    Q_OBJECT
public:
    frmOpen(Session &session, Platform &platform, ScreenNavigator &navigator, QWidget *parent = nullptr);

    // Checks the content folders; ends the program when either is missing.
    void Form_Load();

    // True when one of the two modes is selected; otherwise tells the user and returns false.
    bool IsModeChosen();

    void cmdContd_Click();
    void Label61_Click();
    void Label7_Click();

private:
    QLabel *lblHeading = nullptr;
    QRadioButton *optReading = nullptr;
    QRadioButton *optDictionary = nullptr;
    QPushButton *cmdContd = nullptr;
    LinkLabel *Label61 = nullptr;
    LinkLabel *Label7 = nullptr;
    // Opens the reading journal (also Ctrl+J).
    QPushButton *cmdJournal = nullptr;

protected:
    // Enter presses Continue, as on a dialog whose default button it is.
    void keyPressEvent(QKeyEvent *event) override;

private:
    Session &m_session;
    Platform &m_platform;
    ScreenNavigator &m_nav;
};

} // namespace kesto
