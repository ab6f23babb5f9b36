/*
 * Runs the manual pick screen: a table of face-down boxes, laid out 13 to a row inside
 * fraPictures, beside the spread's picture, with a text box describing the next position and a
 * wait panel. Form_Load takes the spread and deck options from the session's reading, makes one
 * pick slot per spread position, and shows only as many boxes as the chosen part of the deck has.
 * Each pick, made with the mouse or with Space or Enter through the event filter, hides its box,
 * records it, emits readingSelectionRemovalRequested and shows the text for the next position. The
 * pick that leaves no slot runs completePick: it shows the wait panel, pauses, draws a card for
 * each position, emits showPositionRequested for each one and then readingLaidOut, and closes the
 * screen. The arrow keys move the focus between boxes still lying.
 */
#include "ui/screens/frmmanual.h"

#include "core/online/modhelp.h"
#include "core/platform/platform.h"
#include "core/platform/regularfile.h"
#include "core/reading/draw.h"
#include "core/reading/laidreading.h"
#include "core/reading/layouts.h"
#include "core/reading/placement.h"
#include "core/reading/spreaddefinition.h"
#include "core/reading/spreads.h"
#include "core/session/session.h"
#include "ui/shell/screennavigator.h"
#include "ui/web/frmabout.h"
#include "ui/widgets/actions.h"
#include "ui/widgets/castinputguard.h"
#include "ui/widgets/keyboard.h"
#include "ui/widgets/linklabel.h"
#include "ui/widgets/makermenus.h"
#include "ui/widgets/pixelratio.h"
#include "ui/widgets/screenwindow.h"
#include "ui/widgets/spreadpattern.h"
#include "ui/widgets/twipsplacement.h"
#include "ui/widgets/waitpanel.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace kesto {

namespace {

// Size of the client area in twips, handed to dressScreenWindow.
constexpr int kClientWidth = 7560;
constexpr int kClientHeight = 6360;

// The face-down table: 13 columns, 6 rows of 350 x 600 twip boxes.
constexpr int kColumns = 13;

} // namespace

// Paints the label first and then the box's own focus frame; the constructor marks each box with
// DrawsOwnFocusFrame to go with this.
void FaceDownBox::paintEvent(QPaintEvent *event)
{
    ClickableLabel::paintEvent(event);
    paintOwnFocusFrame(this, FocusFrameLook{3, false});
}

frmManual::frmManual(Session &session, Platform &platform, ScreenNavigator &navigator, QWidget *parent)
    : ScreenWindow(parent), m_session(session), m_platform(platform), m_nav(navigator)
{
    QWidget *client = dressScreenWindow(this, QStringLiteral("frmManual"), QStringLiteral("manualClient"), kClientWidth,
                                        kClientHeight);
    setEndProgram([this] { m_nav.EndProgram(); });

    fraPictures = makeControl<QFrame>(client, QStringLiteral("fraPictures"), {2520, 540, 5055, 4035});
    fraPictures->setFrameShape(QFrame::Box);
    fraPictures->setFrameShadow(QFrame::Sunken);

    // Pitch is 375 across and 630 down, so box 14 falls in column 1, row 1, at left 465, top 810.
    // Boxes are appended in order, so a box's position in p equals its index.
    for (int i = 0; i < kFaceDownCount; ++i) {
        const int column = i % kColumns;
        const int row = i / kColumns;
        auto *box = makeControl<FaceDownBox>(fraPictures, QStringLiteral("p_") + QString::number(i),
                                             {90 + 375 * column, 180 + 630 * row, 350, 600});
        DrawsOwnFocusFrame(box);
        box->setFrameShape(QFrame::Panel);
        box->setFrameShadow(QFrame::Sunken);
        box->setLineWidth(1);
        box->setAlignment(Qt::AlignCenter);
        // The lambda captures i, so each box reports its own index.
        connect(box, &ClickableLabel::clicked, this, [this, i] { p_Click(i); });
        box->setFocusPolicy(Qt::StrongFocus);
        // The filter gives the boxes their keyboard handling; the destructor removes it again.
        box->installEventFilter(this);
        p.append(box);
    }

    // Runs at construction, so the card back follows the deck id the session's reading holds at
    // that moment.
    showCardBacks();

    picManual = makeControl<QLabel>(client, QStringLiteral("picManual"), {90, 480, 2415, 4095});
    picManual->setFrameShape(QFrame::Panel);
    picManual->setFrameShadow(QFrame::Sunken);
    picManual->setAlignment(Qt::AlignCenter);

    txtDisp = makeControl<QPlainTextEdit>(client, QStringLiteral("txtDisp"), {90, 4620, 7395, 1245});
    txtDisp->setReadOnly(true);
    txtDisp->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txtDisp->setTabChangesFocus(true);
    txtDisp->setAccessibleName(QStringLiteral("Next position"));

    picMessage = makeControl<WaitPanel>(client, QStringLiteral("picMessage"), {1133, 2693, 5295, 975});
    Label1 = picMessage->addLine(QStringLiteral("Label1"), QStringLiteral("Please Wait ..."), {60, 540, 5175, 315});
    // Two lines with the same text at the same place, as the panel was designed.
    Label2 = picMessage->addLine(QStringLiteral("Label2"), QStringLiteral("Kesto is generating the Tarot result...."),
                                 {60, 150, 5175, 315});
    Label3 = picMessage->addLine(QStringLiteral("Label3"), QStringLiteral("Kesto is generating the Tarot result...."),
                                 {60, 150, 5175, 315});

    cmdBack = makeControl<QPushButton>(client, QStringLiteral("cmdBack"), {6510, 5940, 975, 375}, QStringLiteral("Back"));
    cmdCancel
        = makeControl<QPushButton>(client, QStringLiteral("cmdCancel"), {5370, 5940, 1095, 375}, QStringLiteral("Exit"));

    Img = makeControl<QLabel>(client, QStringLiteral("Img"), {2640, 3540, 1095, 1095});
    Img->hide();

    picTmp = makeControl<QLabel>(client, QStringLiteral("picTmp"), {270, 5220, 2025, 465});
    picTmp->setEnabled(false);
    picTmp->hide();

    Label6 = placeControl(makeForumLink(client), QStringLiteral("Label6"), {1005, 60, 5550, 465});
    Label6->setAlignment(Qt::AlignCenter);
    // A one-line invitation: it keeps to one line, in a smaller type where the line would
    // not fit the label's width.
    Label6->setWordWrap(false);
    {
        QFont font = Label6->font();
        const int room = Label6->contentsRect().width();
        // Shrinks by half a point while the text is wider than the label, and stops once it fits
        // or the size is 6 or below; for example 9 pt that is still too wide goes to 8.5, then 8,
        // and so on.
        while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(Label6->text()) > room)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        Label6->setFont(font);
    }

    connect(cmdBack, &QPushButton::clicked, this, &frmManual::cmdBack_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmManual::cmdCancel_Click);
    connect(Label6, &LinkLabel::clicked, this, &frmManual::Label6_Click);

    buildMenus();
    // Alt+Left triggers Back and Ctrl+Q triggers Exit.
    GiveCommandKey(cmdBack, QKeySequence(Qt::AltModifier | Qt::Key_Left), QStringLiteral("Back"));
    GiveCommandKey(cmdCancel, QKeySequence(Qt::ControlModifier | Qt::Key_Q), QStringLiteral("Exit"));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

frmManual::~frmManual()
{
    // Takes the filter off every box, so no event reaching a box while the window's children are
    // destroyed can call frmManual::eventFilter after this destructor has run.
    for (FaceDownBox *box : std::as_const(p))
        box->removeEventFilter(this);
}

void frmManual::buildMenus()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuStart = makeAction(QStringLiteral("mnuStart"), QStringLiteral("&Start Again"), this);
    mnuExit = makeAction(QStringLiteral("mnuExit"), QStringLiteral("&Exit"), this);
    mnuFile->addAction(mnuStart);
    mnuFile->addSeparator();
    mnuFile->addAction(mnuExit);

    addMakerMenus(this, MakerMenuWording::Standard, m_platform,
                  [this] { frmAbout::showModal(m_platform, this); });

    // Start Again does the same as Back: it returns to the querent screen.
    connect(mnuStart, &QAction::triggered, this, &frmManual::mnuStart_Click);
    connect(mnuExit, &QAction::triggered, this, &frmManual::mnuExit_Click);
}

void frmManual::Form_Load()
{
    CurrentReading &reading = m_session.reading;

    // No border and flat: the card back shows as on its neighbours, only without their
    // sunken border; the picture's own dark edge, which their border covers, stays covered
    // by the plain background rather than showing as a frame of its own.
    const int border = p[0]->frameWidth();
    p[1]->setFrameShape(QFrame::NoFrame);
    p[1]->setContentsMargins(border, border, border, border);

    // Marks the reading as picked by hand.
    reading.isManualPick = FlagTrue;

    screenSpreadName = reading.card;
    screenSpreadIndex = reading.MaxCardInSet;

    // ShowCardInfo runs while screenSpreadName still holds reading.card; it is set to
    // reading.spreadName a few lines further down.
    ShowCardInfo(QStringLiteral("0"));

    const Spread *spread = SpreadByIndex(screenSpreadIndex);
    // A user spread's count comes first, then the built-in spread's count; an index that matches
    // no spread gives 0 slots.
    const int positions = reading.userSpread ? reading.userSpread->cardCount() : spread ? spread->cardCount : 0;
    pickedBoxes = QList<qint32>(positions, 0);

    showCentred();

    screenSpreadName = reading.spreadName;
    reversedAllowed = reading.allowReversed;
    minorOnly = reading.minorOnly;
    majorOnly = reading.majorOnly;

    // As many face-down cards as the chosen part of the deck has: 22, 56 or 78.
    const int offered = ManualPickSubset(DeckOptions{minorOnly, majorOnly, reversedAllowed}).size;
    // Boxes at or beyond the offered count are hidden and disabled, so isLying is false for them
    // and the keyboard never lands on them; with 22 cards only boxes 0 to 21 stay, 13 in the first
    // row and 9 in the second.
    for (int i = 0; i < kFaceDownCount; ++i) {
        p[i]->setEnabled(i < offered);
        p[i]->setVisible(i < offered);
        p[i]->setAccessibleName(QStringLiteral("Face-down card %1 of %2").arg(i + 1).arg(offered));
    }

    // Cleared first so showSpreadPicture starts fresh; event() looks at this pixmap to decide
    // whether to redraw it.
    picManual->clear();
    if (reading.userSpread)
        picManual->setAccessibleName(QStringLiteral("Spread picture: ") + reading.userSpread->listName);
    else if (const Spread *chosen = SpreadByIndex(screenSpreadIndex))
        picManual->setAccessibleName(QStringLiteral("Spread picture: ") + chosen->listName);
    showSpreadPicture();

    // Picks start again at slot 0.
    pickCount = 0;

    // The keyboard starts on the first face-down card.
    p[0]->setFocus(Qt::OtherFocusReason);
}

void frmManual::showCardBacks()
{
    // The face-down card travels inside the program, at its own size and at twice it.
    const QString plain = QStringLiteral(":/kesto/cardback.jpg");
    // The ratio is recorded first, so event() can spot a later change.
    m_pictureRatio = ScreenPixelRatio(this);
    // The user's own deck shows its own back, where it brought one.
    if (DeckStore *decks = m_session.decks()) {
        const QString own = decks->backPicturePath(m_session.reading.deckId);
        // An empty path, or a file that cannot be read, falls back to the built-in back.
        const QImage ownBack = own.isEmpty() ? QImage() : ReadPictureForRatio(own, m_pictureRatio);
        if (!ownBack.isNull()) {
            const QPixmap back = QPixmap::fromImage(ownBack);
            for (FaceDownBox *box : std::as_const(p))
                box->setPixmap(back);
            return;
        }
    }
    // ScaledPicturePath names the variant of the built-in back for the chosen scale. If that
    // cannot be loaded, the plain picture is used as it is; otherwise the pixmap is marked with
    // the scale, so it shows at the plain picture's size.
    const int scale = PictureScaleFor(m_pictureRatio, 2);
    QPixmap back(ScaledPicturePath(plain, scale));
    if (back.isNull())
        back = QPixmap(plain);
    else
        back.setDevicePixelRatio(scale);
    for (FaceDownBox *box : std::as_const(p))
        box->setPixmap(back);
}

void frmManual::showSpreadPicture()
{
    // A user's spread has no picture file: its pattern is drawn from its layout.
    if (const auto &own = m_session.reading.userSpread) {
        // Drawn at the label's contents size for the current ratio.
        picManual->setPixmap(DrawSpreadPattern(*own, picManual->contentsRect().size(), ScreenPixelRatio(this)));
        return;
    }
    // The picture file is chosen by spread index under the program folder; when it cannot be read,
    // the label keeps its current pixmap.
    const QImage spreadPicture = ReadPictureForRatio(
        SpreadPicturePath(m_platform.programFolder(), screenSpreadIndex), ScreenPixelRatio(this));
    if (!spreadPicture.isNull())
        picManual->setPixmap(QPixmap::fromImage(spreadPicture));
}

bool frmManual::event(QEvent *event)
{
    // The card backs are always redrawn; the spread picture is redrawn only when one is already
    // shown, which is not the case before Form_Load.
    if (ShowsAtAnotherRatio(event, this, m_pictureRatio)) {
        showCardBacks();
        if (!picManual->pixmap().isNull())
            showSpreadPicture();
    }
    return QMainWindow::event(event);
}

void frmManual::p_Click(int Index)
{
    // The completion lets events run while it draws and turns pictures; a click that gets
    // through then must not start a second one.
    if (m_completing || Index < 0 || Index >= kFaceDownCount)
        return;

    // Once hidden and disabled, the box no longer counts for isLying and the arrow-key walk passes
    // over it.
    p[Index]->hide();
    p[Index]->setEnabled(false);

    // Only the first size - 1 picks are stored. With 3 positions, picks one and two fill slots 0
    // and 1, and the third finds pickCount 2 not below 2 and completes; with 0 positions the very
    // first pick completes.
    if (pickCount < pickedBoxes.size() - 1) {
        pickedBoxes[pickCount] = Index;
        ++pickCount;
        Q_EMIT readingSelectionRemovalRequested();
        // ShowCardInfo adds one to its number, so after the first pick (pickCount 1) it shows
        // position 2's text.
        ShowCardInfo(QString::number(pickCount));
        return;
    }
    completePick();
}

void frmManual::completePick()
{
    // m_completing is not cleared here, so p_Click ignores every later click until the screen
    // closes.
    m_completing = true;
    {
        // Closing a window counts as the user's own close while input is held back, so the
        // screen closes only once the guard is gone.
        const CastInputGuard guard;
        layOutAndReport();
    }
    closeForNavigation();
}

void frmManual::layOutAndReport()
{
    CurrentReading &reading = m_session.reading;

    // On screen before the pause, which holds off the event loop.
    picMessage->showNow();
    repaint();

    m_platform.pause(3000);

    // Draws for positions 0 to reading.cardCount - 1, using the member positionIndex as the
    // counter.
    for (positionIndex = 0; positionIndex < reading.cardCount; ++positionIndex)
        DrawForPosition(positionIndex);

    Q_EMIT readingLaidOut();
}

void frmManual::ShowCardInfo(const QString &no)
{
    bool ok = false;
    // Text that does not parse as a number changes nothing; n counts from 0 and the displayed
    // position is n + 1.
    const int n = no.trimmed().toInt(&ok);
    if (!ok)
        return;
    if (const auto &own = m_session.reading.userSpread) {
        // For a user spread, a number outside its positions leaves the text as it is.
        if (n >= 0 && n < own->cardCount())
            txtDisp->setPlainText(PositionDisplayText(*own, n + 1));
        return;
    }
    if (const auto text = PositionDisplayText(screenSpreadName, n + 1))
        txtDisp->setPlainText(*text);
}

void frmManual::DrawForPosition(int i)
{
    Platform &platform = m_platform;
    CurrentReading &reading = m_session.reading;

    // The random source is reseeded before each position's draw.
    platform.reseedRandom();

    const DeckSubset subset = ManualPickSubset(DeckOptions{minorOnly, majorOnly, reversedAllowed});

    // A placeholder 0 is appended first, so DrawCard receives the list with it already at the end;
    // the drawn card then replaces it.
    if (IsArrayDimensioned(reading.drawnCards))
        reading.drawnCards->append(0);
    else
        reading.drawnCards = QList<qint32>{0};

    const CardId card = DrawCard(subset, *reading.drawnCards, i, PlatformDrawHooks(platform));
    reading.drawnCards->last() = card;

    // Reversal is decided for each card, and only when the reading allows reversed cards.
    const bool reversed = reversedAllowed == FlagTrue && ManualPickReversed(platform.randomFraction());
    if (reversed)
        AppendReversed(reading, card);

    // A user spread is placed through placeUserPosition; otherwise spreadListIndex 0 to 7 picks
    // the matching placement, and any other index places nothing.
    if (reading.userSpread) {
        placeUserPosition(i);
        return;
    }
    switch (reading.spreadListIndex) {
    case 0:
        SetPicPlacement0(qint16(i));
        break;
    case 1:
        SetPicPlacement1(qint16(i));
        break;
    case 2:
        SetPicPlacement2(qint16(i));
        break;
    case 3:
        SetPicPlacement3(qint16(i));
        break;
    case 4:
        SetPicPlacement4(qint16(i));
        break;
    case 5:
        SetPicPlacement5(qint16(i));
        break;
    case 6:
        SetPicPlacement6(qint16(i));
        break;
    case 7:
        SetPicPlacement7(qint16(i));
        break;
    default:
        break;
    }
}

// Each of the eight wrappers forwards the position with its own fixed spread index.
void frmManual::SetPicPlacement0(qint16 picIndex) { placePosition(0, picIndex); }
void frmManual::SetPicPlacement1(qint16 picIndex) { placePosition(1, picIndex); }
void frmManual::SetPicPlacement2(qint16 picIndex) { placePosition(2, picIndex); }
void frmManual::SetPicPlacement3(qint16 picIndex) { placePosition(3, picIndex); }
void frmManual::SetPicPlacement4(qint16 picIndex) { placePosition(4, picIndex); }
void frmManual::SetPicPlacement5(qint16 picIndex) { placePosition(5, picIndex); }
void frmManual::SetPicPlacement6(qint16 picIndex) { placePosition(6, picIndex); }
void frmManual::SetPicPlacement7(qint16 picIndex) { placePosition(7, picIndex); }

void frmManual::placePosition(SpreadIndex spread, int picIndex)
{
    // Positions outside 0 to kMaxLayoutPositions - 1 are ignored.
    if (picIndex < 0 || picIndex >= kMaxLayoutPositions)
        return;
    // A reversed card lies upside down; the crossing card lies across position 1 as its
    // upright picture turned a quarter, whichever way the pick laid it.
    const CurrentReading &reading = m_session.reading;
    const CardArray &drawn = reading.drawnCards;
    // A position with no drawn card yet is laid with card -1, which is never counted as reversed.
    const CardId card = drawn && drawn->size() > picIndex ? drawn->at(picIndex) : -1;
    Q_EMIT showPositionRequested(
        LayCard(spread, picIndex + 1, card, card >= 0 && IsInArray(card, reading.reversedCards)));
    // The placement hint, when there is one, replaces the text box's content.
    if (const auto hint = PlacementHint(spread, picIndex))
        txtDisp->setPlainText(*hint);
}

void frmManual::placeUserPosition(int picIndex)
{
    const auto &own = m_session.reading.userSpread;
    if (!own || picIndex < 0)
        return;
    // A sideways position lies as its upright picture turned a quarter, whichever way the
    // pick laid the card; the table has a box for every position of the spread.
    const CurrentReading &reading = m_session.reading;
    const CardArray &drawn = reading.drawnCards;
    // As in placePosition, a position with no drawn card is laid with card -1.
    const CardId card = drawn && drawn->size() > picIndex ? drawn->at(picIndex) : -1;
    Q_EMIT showPositionRequested(
        LayCard(*own, picIndex + 1, card, card >= 0 && IsInArray(card, reading.reversedCards)));
    if (const auto hint = PlacementHint(*own, picIndex))
        txtDisp->setPlainText(*hint);
}

void frmManual::cmdBack_Click()
{
    m_nav.openQuerentScreen();
    closeForNavigation();
}

void frmManual::mnuStart_Click() { cmdBack_Click(); }

void frmManual::cmdCancel_Click() { close(); }

void frmManual::mnuExit_Click() { close(); }

void frmManual::Label6_Click() { OpenMakerPage(m_platform, page::home); }

bool frmManual::isLying(int index) const
{
    // A box is lying when its index is in range and it is neither hidden nor disabled.
    return index >= 0 && index < kFaceDownCount && !p[index]->isHidden() && p[index]->isEnabled();
}

int frmManual::faceDownNeighbour(int index, int step) const
{
    const int column = index % kColumns;
    // Walks in the step's direction and skips boxes already picked; from index 12 (end of row 0),
    // Right reaches 13 on row 1 and so returns -1, and Up from 14 tries box 1, then stops below 0.
    for (int i = index + step; i >= 0 && i < kFaceDownCount; i += step) {
        // Along a row the walk stays in the row.
        if ((step == 1 || step == -1) && i / kColumns != index / kColumns)
            return -1;
        if ((step == kColumns || step == -kColumns) && i % kColumns != column)
            return -1;
        if (isLying(i))
            return i;
    }
    return -1;
}

bool frmManual::faceDownKey(int index, const QKeyEvent *event)
{
    // Key combinations with Ctrl, Alt or Meta pass on, so shortcuts such as Alt+Left still reach
    // Back.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Up:
        step = -kColumns;
        break;
    case Qt::Key_Down:
        step = kColumns;
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // An auto-repeated key does nothing, so holding Space picks a single card; a true return
        // means the event is consumed.
        if (event->isAutoRepeat() || !isLying(index))
            return true;
        // The focus goes on to the next card still lying there, or back to the one before.
        int next = -1;
        // The next box is found before p_Click hides this one, searching forward first and then
        // backward; each loop stops at the first lying box.
        for (int i = index + 1; i < kFaceDownCount && next < 0; ++i)
            next = isLying(i) ? i : -1;
        for (int i = index - 1; i >= 0 && next < 0; --i)
            next = isLying(i) ? i : -1;
        // p_Click can complete the pick and close the window, so the QPointer and m_completing are
        // checked before p is touched again.
        const QPointer<frmManual> self(this);
        p_Click(index);
        if (self && !m_completing && next >= 0)
            p[next]->setFocus(Qt::OtherFocusReason);
        return true;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The face-down table is one stop of the Tab order.
        FocusPastContainer(fraPictures, event->key() == Qt::Key_Tab);
        return true;
    default:
        return false;
    }
    // With no neighbour in that direction, the focus stays where it is and the key is still
    // consumed.
    if (const int i = faceDownNeighbour(index, step); i >= 0)
        p[i]->setFocus(Qt::OtherFocusReason);
    return true;
}

bool frmManual::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // indexOf gives -1 for anything that is not one of the boxes, so only the boxes' key
        // presses are handled here.
        const int index = p.indexOf(qobject_cast<FaceDownBox *>(watched));
        if (index >= 0 && faceDownKey(index, static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace kesto
