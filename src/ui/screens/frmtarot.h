#pragma once
#include "core/reading/spreaddefinition.h"
#include "ui/shell/screennavigator.h"
#include "ui/widgets/screenwindow.h"
#include "ui/widgets/waitpanel.h"

#include <QList>
#include <QMainWindow>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace kesto {

class LinkLabel;

// The spread and option screen: shows the querent, offers the eight spreads and the deck
// options, and starts the cast, automatic or by hand. Starting copies the choice into the
// cast values of the current reading.
class frmTarot : public ScreenWindow<QMainWindow>
{
    Q_OBJECT
public:
    frmTarot(Session &session, Platform &platform, ScreenNavigator &navigator, QWidget *parent = nullptr);

    // Resets the cast, shows the querent and selects the first spread.
    void Form_Load();

    void lstOption_Click();
    // Shows the description of spread k and publishes its card count.
    void ShowSpreadInfo(int k);
    // Sets the list's text: selects the entry of that name, ignoring case.
    void selectSpreadByText(const QString &name);
    void chkHA_Click();
    void chkLA_Click();
    void cmdAuto_Click();
    void cmdManual_Click();
    void cmdBack_Click();
    void cmdCancel_Click();
    void mnuExit_Click();
    void Label6_Click();

private:
    QLabel *lblInfo = nullptr;
    QPlainTextEdit *txtQ = nullptr;
    QPlainTextEdit *txtDisp = nullptr;
    QLabel *pctCard = nullptr;
    QListWidget *lstOption = nullptr;
    QGroupBox *frmArcane = nullptr;
    QCheckBox *chkHA = nullptr;
    QCheckBox *chkLA = nullptr;
    QCheckBox *chkRev = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *cmdManual = nullptr;
    QPushButton *cmdAuto = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdCancel = nullptr;
    WaitPanel *picMessage = nullptr;
    QLabel *lblWait = nullptr;
    QLabel *lblPleaseWait = nullptr;
    LinkLabel *Label6 = nullptr;

    QMenu *mnuFile = nullptr;
    QMenu *mnuChoose = nullptr;
    // The spread entries, one per spread in list order.
    QList<QAction *> mnuScenario;
    QAction *mnuManual = nullptr;
    QAction *mnuAutoCast = nullptr;
    QAction *mnuBack = nullptr;
    QAction *mnuExit = nullptr;

public:
    // Reads the user's own spreads again and lists them after the eight built-in ones, in the
    // list and in the spread menu (after a separator); the spread chosen stays chosen when it
    // is still there.
    void refreshUserSpreads();

protected:
    // On a screen of another device pixel ratio the spread picture is shown at its size.
    bool event(QEvent *event) override;

private:
    void buildMenus();
    // Puts the picture of spread k into pctCard, at the size for the screen's pixel ratio.
    void showSpreadPicture(int k);
    // The deck options as ticked now, published for the cast.
    void publishChoice();
    // The user's spread at a row of the list; nullptr for the built-in rows.
    const SpreadDefinition *userSpreadAt(int row) const;
    // False, after telling the user, when the chosen spread has more positions than the
    // chosen part of the deck has cards.
    bool chosenSpreadFitsDeck();
    // The third way to start a reading: the user enters the cards laid with their own deck.
    void enterOwnCards();

    Session &m_session;
    Platform &m_platform;
    ScreenNavigator &m_nav;

    // The querent, copied when the screen loads.
    QString m_name;
    QString m_country;
    QString m_question;
    QString m_dateOfBirth;
    // The spread pctCard shows (-1: none) and the device pixel ratio it was shown for.
    int m_shownSpread = -1;
    qreal m_pictureRatio = 1.0;
    // The user's own spreads as listed after the eight, and their menu entries.
    QList<SpreadDefinition> m_userSpreads;
    QAction *m_userSeparator = nullptr;
    QList<QAction *> m_userEntries;
};

} // namespace kesto
