#pragma once
#include "core/reading/currentreading.h"
#include "core/reading/laidreading.h"
#include "ui/shell/screennavigator.h"
#include "ui/widgets/linklabel.h"
#include "ui/widgets/screenwindow.h"
#include "ui/widgets/waitpanel.h"

#include <QImage>
#include <QLabel>
#include <QList>
#include <QMainWindow>

class QAction;
class QFrame;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace kesto {

// A face-down card of the manual pick: a picture box that reports a left click, with a
// frame around it while it has the keyboard focus.
class FaceDownBox : public ClickableLabel
{
    Q_OBJECT
public:
    using ClickableLabel::ClickableLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The manual pick screen: the deck lies face down, the user clicks as many cards as the
// spread has positions, then the cards are drawn, laid out on the card table one position
// at a time and reported. The clicks only decide when the reading is cast, not which cards.
// The screen knows neither the card table nor the main window: it asks for each position to
// be shown, and for the report, through its signals.
class frmManual : public ScreenWindow<QMainWindow>
{
    Q_OBJECT
public:
    static constexpr int kFaceDownCount = 78;

    frmManual(Session &session, Platform &platform, ScreenNavigator &navigator, QWidget *parent = nullptr);
    ~frmManual() override;

    // Prepares the table for the spread chosen on the spread screen and shows the window.
    void Form_Load();

    // A click on face-down box p(Index).
    void p_Click(int Index);
    // Shows the text of position no + 1 (no holds a whole number) of the chosen spread.
    void ShowCardInfo(const QString &no);
    // Draws the card of position i + 1 and has it shown on the card table in its place.
    void DrawForPosition(int i);

    // The placements of the eight spreads, one position at a time.
    void SetPicPlacement0(qint16 picIndex);
    void SetPicPlacement1(qint16 picIndex);
    void SetPicPlacement2(qint16 picIndex);
    void SetPicPlacement3(qint16 picIndex);
    void SetPicPlacement4(qint16 picIndex);
    void SetPicPlacement5(qint16 picIndex);
    void SetPicPlacement6(qint16 picIndex);
    void SetPicPlacement7(qint16 picIndex);

    void cmdBack_Click();
    void cmdCancel_Click();
    void mnuStart_Click();
    void mnuExit_Click();
    void Label6_Click();

    // True from the last pick until the screen has closed.
    bool isCompleting() const { return m_completing; }

private:
    QFrame *fraPictures = nullptr;
    QList<FaceDownBox *> p;
    QLabel *picManual = nullptr;
    QPlainTextEdit *txtDisp = nullptr;
    WaitPanel *picMessage = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLabel *Img = nullptr;
    QLabel *picTmp = nullptr;
    LinkLabel *Label6 = nullptr;

    QMenu *mnuFile = nullptr;
    QAction *mnuStart = nullptr;
    QAction *mnuExit = nullptr;

public:
    // The chosen spread, by list name and by place in the list.
    QString screenSpreadName;
    qint16 screenSpreadIndex = 0;
    // Picks made so far, and the boxes picked (the last pick is not recorded: the array's
    // upper bound is what tells the last pick).
    qint16 pickCount = 0;
    QList<qint32> pickedBoxes;
    // The position being laid out after the last pick.
    qint16 positionIndex = 0;
    // The deck options, copied when the screen loads.
    Flag reversedAllowed = FlagFalse;
    Flag minorOnly = FlagFalse;
    Flag majorOnly = FlagFalse;

Q_SIGNALS:
    // A card was picked, not the last: a selection in the reading display is to go.
    void readingSelectionRemovalRequested();
    // A drawn card is to be shown on the card table as it lies at its position.
    void showPositionRequested(const LaidCard &card);
    // Every position is laid out: the card section is to be written at the reading display's
    // caret (a selection there kept to follow it), and the main window and the table brought
    // to the front with the keyboard on the first card.
    void readingLaidOut();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // On a screen of another device pixel ratio the face-down cards and the spread picture
    // are shown at its size.
    bool event(QEvent *event) override;

private:
    void buildMenus();
    void showCardBacks();
    void showSpreadPicture();
    // Keys on the face-down cards: arrows move along the rows and columns, Space or Enter
    // picks the card.
    bool faceDownKey(int index, const QKeyEvent *event);
    // The face-down card still lying nearest to a box, moving by whole steps (1 along a row,
    // 13 down a column); -1 when there is none that way.
    int faceDownNeighbour(int index, int step) const;
    bool isLying(int index) const;
    // The last pick: wait panel, pause, every position drawn and placed, the report, close.
    void completePick();
    void layOutAndReport();
    // Has position picIndex + 1 of spread K shown on the card table and writes the hint.
    void placePosition(SpreadIndex spread, int picIndex);
    // The same for the user's spread the reading lays out.
    void placeUserPosition(int picIndex);

    Session &m_session;
    Platform &m_platform;
    ScreenNavigator &m_nav;
    bool m_completing = false;
    // The device pixel ratio the face-down cards were shown for.
    qreal m_pictureRatio = 1.0;
};

} // namespace kesto
