/*
 * Runs the spread-and-option screen, which lists the built-in spreads and then the user's own,
 * shows the chosen one's description and picture, and starts one of three casts. Form_Load fills
 * the querent line and the list. Any change of selection goes through lstOption_Click, which
 * records the row in the current reading and redraws the description and picture. Each start path
 * first calls publishChoice to copy the list and check-box state into the reading. It then calls
 * chosenSpreadFitsDeck, and only if that passes does it start the cast, open the next screen
 * through the navigator and close this one by navigation.
 */
#include "ui/screens/frmtarot.h"

#include "core/online/modhelp.h"
#include "core/platform/platform.h"
#include "core/platform/regularfile.h"
#include "core/reading/deck.h"
#include "core/reading/owndeck.h"
#include "core/reading/spreadfile.h"
#include "core/reading/spreads.h"
#include "core/session/session.h"
#include "ui/screens/frmowndeck.h"
#include "ui/shell/screennavigator.h"
#include "ui/web/frmabout.h"
#include "ui/widgets/actions.h"
#include "ui/widgets/designfont.h"
#include "ui/widgets/keyboard.h"
#include "ui/widgets/linklabel.h"
#include "ui/widgets/makermenus.h"
#include "ui/widgets/pixelratio.h"
#include "ui/widgets/screenwindow.h"
#include "ui/widgets/singlechoicelist.h"
#include "ui/widgets/spreadpattern.h"
#include "ui/widgets/twipsplacement.h"
#include "ui/widgets/waitpanel.h"

#include "ui/widgets/singlechoicelist.h"
#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <algorithm>

#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kesto {

namespace {

// Used for both text boxes on this screen; the caller may then override the scroll-bar policy, as
// txtDisp does. Tab moves focus on instead of being typed, although the box is read-only.
QPlainTextEdit *makeReadOnlyBox(const QString &name, const TwipsRect &where, QWidget *parent)
{
    auto *box = makeControl<QPlainTextEdit>(parent, name, where);
    box->setReadOnly(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
    return box;
}

// The client area's size, in the same units as the TwipsRect placements below, handed to
// dressScreenWindow.
constexpr int kClientWidth = 10080;
constexpr int kClientHeight = 5940;

} // namespace

frmTarot::frmTarot(Session &session, Platform &platform, ScreenNavigator &navigator, QWidget *parent)
    : ScreenWindow(parent), m_session(session), m_platform(platform), m_nav(navigator)
{
    // dressScreenWindow gives back the client widget; every control below is placed on it rather
    // than on the main window itself.
    QWidget *client = dressScreenWindow(this, QStringLiteral("frmTarot"), QStringLiteral("tarotClient"), kClientWidth,
                                        kClientHeight);
    setEndProgram([this] { m_nav.EndProgram(); });

    lblInfo = makeControl<QLabel>(client, QStringLiteral("lblInfo"), {120, 120, 9840, 285});
    // Plain text, so a querent name or country that contains markup is shown literally.
    lblInfo->setTextFormat(Qt::PlainText);
    lblInfo->setFont(designFont(9, QFont::Bold));

    txtQ = makeReadOnlyBox(QStringLiteral("txtQ"), {120, 480, 9840, 615}, client);
    txtQ->setAccessibleName(QStringLiteral("Question"));

    txtDisp = makeReadOnlyBox(QStringLiteral("txtDisp"), {120, 1215, 2760, 3525}, client);
    txtDisp->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txtDisp->setAccessibleName(QStringLiteral("Spread description"));

    pctCard = makeControl<QLabel>(client, QStringLiteral("pctCard"), {3000, 1215, 3000, 3525});
    pctCard->setFrameShape(QFrame::Panel);
    pctCard->setFrameShadow(QFrame::Sunken);
    pctCard->setAlignment(Qt::AlignCenter);
    pctCard->setWordWrap(true);
    pctCard->setAutoFillBackground(true);
    {
        QPalette pal = pctCard->palette();
        pal.setColor(QPalette::Window, Qt::white);
        pctCard->setPalette(pal);
    }

    lstOption = makeControl<SingleChoiceList>(client, QStringLiteral("lstOption"), {6120, 1215, 3840, 2040});
    lstOption->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list's frame shows when the keyboard is on it; the chosen row alone does not tell.
    lstOption->setStyleSheet(QStringLiteral("QListWidget:focus { border: 2px solid #FF8C00; }"));
    DrawsOwnFocusFrame(lstOption);
    lstOption->setAccessibleName(QStringLiteral("Spread"));

    frmArcane = makeControl<QGroupBox>(client, QStringLiteral("frmArcane"), {6120, 3330, 3840, 900},
                                       QStringLiteral("Select One Option"));
    chkHA = makeControl<QCheckBox>(frmArcane, QStringLiteral("chkHA"), {180, 270, 3480, 255},
                                   QStringLiteral("Major Arcana"));
    chkLA = makeControl<QCheckBox>(frmArcane, QStringLiteral("chkLA"), {180, 570, 3480, 255},
                                   QStringLiteral("Minor Arcana"));

    chkRev = makeControl<QCheckBox>(client, QStringLiteral("chkRev"), {6180, 4395, 255, 255});
    // Reversed cards are allowed by default; cmdAuto_Click only pauses when this box is cleared.
    chkRev->setChecked(true);
    chkRev->setAccessibleName(QStringLiteral("Allow Reverse Cards"));
    Label3 = makeControl<QLabel>(client, QStringLiteral("Label3"), {6480, 4395, 3480, 255},
                                 QStringLiteral("Allow Reverse Cards"));

    auto makeButton = [&](const QString &name, const QString &caption, int left) {
        return makeControl<QPushButton>(client, name, {left, 4920, 2280, 420}, caption);
    };
    cmdManual = makeButton(QStringLiteral("cmdManual"), QStringLiteral("Manual"), 120);
    cmdAuto = makeButton(QStringLiteral("cmdAuto"), QStringLiteral("AutoCast"), 2640);
    cmdBack = makeButton(QStringLiteral("cmdBack"), QStringLiteral("Back"), 5160);
    cmdCancel = makeButton(QStringLiteral("cmdCancel"), QStringLiteral("Exit"), 7680);
    // As the default button, AutoCast is what Enter triggers when no other button claims it.
    cmdAuto->setDefault(true);

    Label6 = placeControl(makeForumLink(client), QStringLiteral("Label6"), {120, 5520, 9840, 285});
    Label6->setAlignment(Qt::AlignCenter);

    // The wait panel, over the picture while an automatic cast is prepared.
    picMessage = makeControl<WaitPanel>(client, QStringLiteral("picMessage"), {2640, 2160, 4800, 1200});
    // The panel's two lines are kept so they stay reachable by name; the panel is shown only by
    // cmdAuto_Click.
    lblWait = picMessage->addLine(QStringLiteral("lblWait"), QStringLiteral("Kesto is generating the Tarot result...."));
    lblPleaseWait = picMessage->addLine(QStringLiteral("lblPleaseWait"), QStringLiteral("Please Wait ..."));

    // The chain starts at the spread list and ends at the two read-only boxes, so the keyboard
    // reaches the choices before the texts.
    setTabOrder(lstOption, chkHA);
    setTabOrder(chkHA, chkLA);
    setTabOrder(chkLA, chkRev);
    setTabOrder(chkRev, cmdManual);
    setTabOrder(cmdManual, cmdAuto);
    setTabOrder(cmdAuto, cmdBack);
    setTabOrder(cmdBack, cmdCancel);
    setTabOrder(cmdCancel, txtQ);
    setTabOrder(txtQ, txtDisp);

    // A click moves the current row before it selects, a call to setCurrentRow selects before
    // it moves the current row: the selection's change is the one moment both agree.
    connect(lstOption, &QListWidget::itemSelectionChanged, this, &frmTarot::lstOption_Click);
    connect(chkHA, &QCheckBox::clicked, this, &frmTarot::chkHA_Click);
    connect(chkLA, &QCheckBox::clicked, this, &frmTarot::chkLA_Click);
    connect(cmdAuto, &QPushButton::clicked, this, &frmTarot::cmdAuto_Click);
    connect(cmdManual, &QPushButton::clicked, this, &frmTarot::cmdManual_Click);
    connect(cmdBack, &QPushButton::clicked, this, &frmTarot::cmdBack_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTarot::cmdCancel_Click);
    connect(Label6, &LinkLabel::clicked, this, &frmTarot::Label6_Click);

    buildMenus();
    // The four commands' captions have no access key: each gets a key of its own.
    GiveCommandKey(cmdManual, QKeySequence(Qt::ControlModifier | Qt::Key_M), QStringLiteral("Manual"));
    GiveCommandKey(cmdAuto, QKeySequence(Qt::ControlModifier | Qt::Key_Return), QStringLiteral("AutoCast"));
    GiveCommandKey(cmdBack, QKeySequence(Qt::AltModifier | Qt::Key_Left), QStringLiteral("Back"));
    GiveCommandKey(cmdCancel, QKeySequence(Qt::ControlModifier | Qt::Key_Q), QStringLiteral("Exit"));
    // A fixed size constraint keeps the window at its layout's size; it is then centred to fit its
    // contents.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setCentring(CentreFit::ToContents, lstOption);
}

void frmTarot::buildMenus()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuChoose = mnuFile->addMenu(QStringLiteral("&Choose Scenario"));
    mnuChoose->setObjectName(QStringLiteral("mnuChoose"));
    // SpreadByIndex may return null for an index; that index gets no menu entry. mnuScenario then
    // holds fewer entries than kSpreadCount, and list position k no longer lines up with an
    // entry's position in it.
    for (int k = 0; k < kSpreadCount; ++k) {
        const Spread *spread = SpreadByIndex(k);
        if (!spread)
            continue;
        QAction *entry = makeAction(QStringLiteral("mnuScenario_") + QString::number(k), spread->menuCaption, this);
        mnuChoose->addAction(entry);
        mnuScenario.append(entry);
        // Every entry passes its spread's list name, except the seven-card entry, which
        // passes its own caption's wording; the list's match ignores case either way.
        const QString name = k == kChakraLayout ? QStringLiteral("Seven card chakra layout") : spread->listName;
        // The name is captured by value. If no list row matches it, selectSpreadByText leaves the
        // selection unchanged.
        connect(entry, &QAction::triggered, this, [this, name] { selectSpreadByText(name); });
    }
    mnuFile->addSeparator();
    mnuManual = makeAction(QStringLiteral("mnuManual"), QStringLiteral("&Manual"), this);
    mnuAutoCast = makeAction(QStringLiteral("mnuAutoCast"), QStringLiteral("Auto&Cast"), this);
    mnuBack = makeAction(QStringLiteral("mnuBack"), QStringLiteral("Back"), this);
    mnuExit = makeAction(QStringLiteral("mnuExit"), QStringLiteral("&Exit"), this);
    mnuFile->addAction(mnuManual);
    mnuFile->addAction(mnuAutoCast);
    mnuFile->addSeparator();
    mnuFile->addAction(mnuBack);
    mnuFile->addSeparator();
    mnuFile->addAction(mnuExit);
    // A reading laid with the user's own cards, after the specified entries.
    mnuFile->addSeparator();
    QAction *mnuOwnCards = makeAction(QStringLiteral("mnuOwnCards"), QStringLiteral("Enter &Own Cards..."), this);
    mnuOwnCards->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_E));
    mnuOwnCards->setToolTip(QStringLiteral("Enter the cards you laid from your own deck (Ctrl+E)"));
    mnuOwnCards->setStatusTip(mnuOwnCards->toolTip());
    mnuFile->addAction(mnuOwnCards);
    connect(mnuOwnCards, &QAction::triggered, this, &frmTarot::enterOwnCards);

    addMakerMenus(this, MakerMenuWording::Standard, m_platform,
                  [this] { frmAbout::showModal(m_platform, this); });

    // The user's own spreads and decks, each in a window of its own, after the screen's menus.
    addSpreadAndDeckMenus(
        this, [this] { m_nav.showSpreadDesigner(); }, [this] { m_nav.showDecks(); });

    // The menu's Manual, AutoCast and Back entries share the buttons' slots, so both routes run
    // the same checks.
    connect(mnuManual, &QAction::triggered, this, &frmTarot::cmdManual_Click);
    connect(mnuAutoCast, &QAction::triggered, this, &frmTarot::cmdAuto_Click);
    connect(mnuBack, &QAction::triggered, this, &frmTarot::cmdBack_Click);
    connect(mnuExit, &QAction::triggered, this, &frmTarot::mnuExit_Click);
}

void frmTarot::Form_Load()
{
    CurrentReading &reading = m_session.reading;
    // The cast is reset before anything is shown, so a reading left from an earlier visit to this
    // screen carries no cast values.
    reading.resetCast();

    m_name = reading.strName;
    m_country = reading.strCountry;
    m_question = reading.strQ;
    m_dateOfBirth = reading.strDOB;

    const QString gap = QStringLiteral("     ");
    lblInfo->setText(QStringLiteral("Name: ") + m_name + gap + QStringLiteral("Date: ") + m_dateOfBirth + gap
                     + QStringLiteral("Country: ") + m_country);
    txtQ->setPlainText(QStringLiteral("Question: ") + m_question);

    for (int k = 0; k < kSpreadCount; ++k) {
        if (const Spread *spread = SpreadByIndex(k))
            lstOption->addItem(spread->listName);
    }
    // The user's spreads are appended after the built-in rows before row 0 is selected. Selecting
    // row 0 fires lstOption_Click through the selection signal.
    refreshUserSpreads();
    lstOption->setCurrentRow(0);
}

void frmTarot::refreshUserSpreads()
{
    UserSpreadStore *store = m_session.userSpreads();
    // A spreads file that could not be read was moved aside when it was loaded; the user hears
    // of it here, once.
    if (const QString trouble = store ? store->takeProblemMessage() : QString(); !trouble.isEmpty())
        m_platform.message(trouble, MessageIcon::Error);
    // A user spread is remembered only by its list name. A built-in row leaves chosen empty, and
    // that row is not touched by the rebuild below.
    const QString chosen = lstOption->currentRow() >= kSpreadCount ? lstOption->currentItem()->text() : QString();
    const bool wasChosen = !chosen.isEmpty();

    // Only the rows after the built-in ones are removed, together with their menu entries and
    // separator. This lets the method run again and again without duplicating them.
    while (lstOption->count() > kSpreadCount)
        delete lstOption->takeItem(lstOption->count() - 1);
    for (QAction *entry : std::as_const(m_userEntries))
        delete entry;
    m_userEntries.clear();
    delete m_userSeparator;
    m_userSeparator = nullptr;

    m_userSpreads = store ? store->spreads() : QList<SpreadDefinition>();
    // With no user spreads left, a selection that was on one falls back to row 0; a built-in
    // selection stays where it was.
    if (m_userSpreads.isEmpty()) {
        if (wasChosen)
            lstOption->setCurrentRow(0);
        return;
    }
    m_userSeparator = mnuChoose->addSeparator();
    for (int i = 0; i < m_userSpreads.size(); ++i) {
        const QString name = m_userSpreads.at(i).listName;
        lstOption->addItem(name);
        // The name is shown as it is: an ampersand in it is no access key.
        auto *entry = new QAction(QString(name).replace(u'&', QStringLiteral("&&")), this);
        entry->setObjectName(QStringLiteral("mnuUserSpread_") + QString::number(i));
        mnuChoose->addAction(entry);
        m_userEntries.append(entry);
        // Each entry captures its row, kSpreadCount plus its index. The entries are rebuilt on
        // every refresh, so a row always matches the current list.
        const int row = kSpreadCount + i;
        connect(entry, &QAction::triggered, this, [this, row] { lstOption->setCurrentRow(row); });
    }
    // The chosen spread is found again by name; with duplicate names the first one wins. For
    // example, with user spreads A and B and B chosen, a reload that drops A finds B at index 0
    // and selects row kSpreadCount. If B has gone, row 0 is selected.
    if (wasChosen) {
        const auto found = std::find_if(m_userSpreads.cbegin(), m_userSpreads.cend(),
                                        [&chosen](const SpreadDefinition &s) { return s.listName == chosen; });
        lstOption->setCurrentRow(found == m_userSpreads.cend() ? 0
                                                               : kSpreadCount + int(found - m_userSpreads.cbegin()));
    }
}

const SpreadDefinition *frmTarot::userSpreadAt(int row) const
{
    const int i = row - kSpreadCount;
    // Built-in rows give a negative i and rows past the list give i too large; both yield nullptr.
    return i >= 0 && i < m_userSpreads.size() ? &m_userSpreads.at(i) : nullptr;
}

void frmTarot::lstOption_Click()
{
    CurrentReading &reading = m_session.reading;
    const QList<QListWidgetItem *> selected = lstOption->selectedItems();
    // With nothing selected the reading gets -1.
    reading.spreadListIndex = selected.isEmpty() ? -1 : lstOption->row(selected.first());
    // The loop variable is the reading's own Ind field, so the first selected row is left in it.
    // With no row selected it ends equal to the row count and nothing is redrawn.
    for (reading.Ind = 0; reading.Ind < lstOption->count(); ++reading.Ind) {
        const int k = reading.Ind;
        if (lstOption->item(k)->isSelected()) {
            showSpreadPicture(k);
            ShowSpreadInfo(k);
            return;
        }
    }
}

void frmTarot::ShowSpreadInfo(int k)
{
    CurrentReading &reading = m_session.reading;
    // The row number itself is stored into MaxCardInSet, for user and built-in rows alike.
    reading.MaxCardInSet = qint16(k);
    if (const SpreadDefinition *own = userSpreadAt(k)) {
        txtDisp->setPlainText(own->description);
        reading.no = own->cardCount();
        return;
    }
    const Spread *spread = SpreadByIndex(k);
    // A built-in row with no Spread behind it leaves both the description and reading.no as they
    // were.
    if (!spread)
        return;
    txtDisp->setPlainText(spread->description);
    reading.no = spread->cardCount;
}

// A spread whose picture file is missing or unreadable shows no picture, never the one of
// the spread selected before: the box is cleared and names the spread instead.
void frmTarot::showSpreadPicture(int k)
{
    if (const SpreadDefinition *own = userSpreadAt(k)) {
        // A user's spread has no picture file: its pattern is drawn from its layout.
        pctCard->setAccessibleName(QStringLiteral("Spread picture: ") + own->listName);
        // Both the row and the ratio are recorded before drawing, so event() can redraw this
        // pattern when the window moves to a screen of another ratio.
        m_shownSpread = k;
        m_pictureRatio = ScreenPixelRatio(this);
        // The pattern is drawn into the box's contents less 4 pixels each way, the same room that
        // built-in pictures are fitted to.
        pctCard->setPixmap(DrawSpreadPattern(*own, pctCard->contentsRect().size() - QSize(4, 4), m_pictureRatio));
        return;
    }
    if (const Spread *spread = SpreadByIndex(k))
        pctCard->setAccessibleName(QStringLiteral("Spread picture: ") + spread->listName);
    m_shownSpread = k;
    m_pictureRatio = ScreenPixelRatio(this);
    const QImage picture
        = ReadPictureForRatio(SpreadPicturePath(m_platform.programFolder(), k), m_pictureRatio);
    // An unreadable file leaves the box with the spread's list name as text. It is empty if
    // SpreadByIndex has nothing for k.
    if (picture.isNull()) {
        pctCard->clear();
        const Spread *spread = SpreadByIndex(k);
        pctCard->setText(spread ? spread->listName : QString());
        return;
    }
    // A picture larger than the box is made to fit it; any other shows at its own size.
    const QSize room = pctCard->contentsRect().size() - QSize(4, 4);
    const QSizeF size = picture.deviceIndependentSize();
    if (size.width() > room.width() || size.height() > room.height())
        pctCard->setPixmap(PixmapForRatio(picture, room, m_pictureRatio));
    else
        pctCard->setPixmap(QPixmap::fromImage(picture));
}

bool frmTarot::event(QEvent *event)
{
    // Only once a spread has been shown, and only when ShowsAtAnotherRatio reports a ratio other
    // than m_pictureRatio, is the picture redrawn. The event is always passed on to QMainWindow
    // afterwards.
    if (m_shownSpread >= 0 && ShowsAtAnotherRatio(event, this, m_pictureRatio))
        showSpreadPicture(m_shownSpread);
    return QMainWindow::event(event);
}

void frmTarot::selectSpreadByText(const QString &name)
{
    for (int row = 0; row < lstOption->count(); ++row) {
        // The first row whose text matches, ignoring case, is selected. setCurrentRow then reaches
        // lstOption_Click through the selection signal.
        if (lstOption->item(row)->text().compare(name, Qt::CaseInsensitive) == 0) {
            lstOption->setCurrentRow(row);
            return;
        }
    }
}

void frmTarot::chkHA_Click()
{
    // Ticking one arcana box clears the other, so at most one is ticked; both may be clear, which
    // means the whole deck. These run on clicks only, not on calls to setChecked.
    if (chkHA->isChecked() && chkLA->isChecked())
        chkLA->setChecked(false);
}

void frmTarot::chkLA_Click()
{
    if (chkLA->isChecked() && chkHA->isChecked())
        chkHA->setChecked(false);
}

void frmTarot::publishChoice()
{
    CurrentReading &reading = m_session.reading;
    const QList<QListWidgetItem *> selected = lstOption->selectedItems();
    // The list text of the selected row is stored, or an empty string when nothing is selected.
    reading.card = selected.isEmpty() ? QString() : selected.first()->text();
    reading.rboo = toFlag(chkRev->isChecked());
    reading.lboo = toFlag(chkLA->isChecked());
    reading.hboo = toFlag(chkHA->isChecked());
    const SpreadDefinition *own = selected.isEmpty() ? nullptr : userSpreadAt(lstOption->row(selected.first()));
    // The user's spread is copied into a shared pointer, so a later refreshUserSpreads cannot
    // change the reading's spread. A built-in row clears it.
    reading.chosenUserSpread = own ? std::make_shared<const SpreadDefinition>(*own) : nullptr;
}

bool frmTarot::chosenSpreadFitsDeck()
{
    const CurrentReading &reading = m_session.reading;
    // The active deck's refusal is checked first and applies to every spread. Only a user's spread
    // is then checked against the size of the deck part.
    if (const QString refusal = m_session.takeActiveDeck(); !refusal.isEmpty()) {
        m_platform.message(refusal, MessageIcon::Information);
        return false;
    }
    if (!reading.chosenUserSpread)
        return true;
    // hboo is tested before lboo, matching the arcana boxes' mutual exclusion. For example, a user
    // spread with more positions than kMajorArcanaCount is refused while Major Arcana is ticked,
    // but passes with neither box ticked.
    const int cards = reading.hboo == FlagTrue ? kMajorArcanaCount
                      : reading.lboo == FlagTrue ? kCardCount - kMajorArcanaCount
                                                 : kCardCount;
    const int positions = reading.chosenUserSpread->cardCount();
    if (positions <= cards)
        return true;
    m_platform.message(
        QStringLiteral("The spread \"%1\" has %2 positions, but the part of the deck you chose has only %3 "
                       "cards.\nChoose the whole deck or a spread with fewer positions.")
            .arg(reading.chosenUserSpread->listName)
            .arg(positions)
            .arg(cards),
        MessageIcon::Information);
    return false;
}

void frmTarot::cmdAuto_Click()
{
    CurrentReading &reading = m_session.reading;
    // publishChoice must come first: chosenSpreadFitsDeck reads the flags and the spread it writes
    // into the reading.
    publishChoice();
    if (!chosenSpreadFitsDeck())
        return;

    // On screen before the pause: repainting the window alone would leave a newly shown
    // child to the next event loop pass, which the pause holds off. The panel is painted
    // here at once; the rest of the window is painted whole only before the pause, since
    // without it the cast's first yield paints whatever else changed.
    picMessage->showNow();

    // The three-second pause happens only when reversed cards are not allowed. The full repaint is
    // done just before it, as the comment above explains.
    if (!chkRev->isChecked()) {
        repaint();
        m_platform.pause(3000);
    }

    reading.startCast(CastStart::AutoCast);

    // The next screen is opened before this one closes by navigation.
    m_nav.openAutomaticCast();
    closeForNavigation();
}

void frmTarot::cmdManual_Click()
{
    CurrentReading &reading = m_session.reading;
    publishChoice();
    if (!chosenSpreadFitsDeck())
        return;

    // Manual differs from AutoCast only in the start mode and the screen opened; there is no wait
    // panel or pause.
    reading.startCast(CastStart::Manual);

    m_nav.openManualPick();
    closeForNavigation();
}

void frmTarot::enterOwnCards()
{
    publishChoice();
    if (!chosenSpreadFitsDeck())
        return;
    // The dialog is a child of this window and is deleted once closed. open() returns at once, so
    // this screen stays until cardsEntered arrives.
    auto *entry = new frmOwnDeck(m_session, m_platform, this);
    entry->setAttribute(Qt::WA_DeleteOnClose);
    // Cancel leaves this screen as it was; Finish starts the reading with the cards entered.
    connect(entry, &frmOwnDeck::cardsEntered, this, [this](const QList<EnteredCard> &cards) {
        // The reading is started from the entered cards before the own-deck screen opens and this
        // one closes.
        StartOwnDeckReading(m_session.reading, cards);
        m_nav.openOwnDeckReading();
        closeForNavigation();
    });
    entry->open();
}

void frmTarot::cmdBack_Click()
{
    // Back returns to the querent screen through the navigator and closes this one by navigation,
    // so the program keeps running.
    m_nav.openQuerentScreen();
    closeForNavigation();
}

// An ordinary close, which ends the program as described below.
void frmTarot::cmdCancel_Click() { close(); }

// Closing this screen other than by navigation ends the program, which closes every other
// window, the querent screen among them.
void frmTarot::mnuExit_Click() { close(); }

// The link below the buttons opens the maker's home page.
void frmTarot::Label6_Click() { OpenMakerPage(m_platform, page::home); }

} // namespace kesto
