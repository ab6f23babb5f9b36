/*
 * Builds the querent details screen: a card picture, boxes for name, date of birth, country and
 * question, a row of four buttons, three link labels and a File menu. Form_Load must run before
 * the date boxes hold anything, since the constructor leaves them empty. An event filter on the
 * name and country boxes refuses any typing that is not letters, blanks, backspace or delete, and
 * shows a message instead. Next copies every field into the session's current reading and asks the
 * navigator for the spread screen or the dictionary, chosen by the reading mode, then closes this
 * screen. The picture is read again whenever the window shows at another device pixel ratio.
 */
#include "ui/screens/frmfront.h"

#include "core/online/modhelp.h"
#include "core/platform/platform.h"
#include "core/platform/regularfile.h"
#include "core/reading/deck.h"
#include "core/session/session.h"
#include "ui/shell/screennavigator.h"
#include "ui/web/frmabout.h"
#include "ui/widgets/actions.h"
#include "ui/widgets/designfont.h"
#include "ui/widgets/linklabel.h"
#include "ui/widgets/makermenus.h"
#include "ui/widgets/pixelratio.h"
#include "ui/widgets/screenwindow.h"
#include "ui/widgets/twipsplacement.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

namespace kesto {

namespace {

// Size of the client area in twips, handed to dressScreenWindow; every control position below is
// in the same units.
constexpr int kClientWidth = 7800;
constexpr int kClientHeight = 5640;

} // namespace

frmFront::frmFront(Session &session, Platform &platform, ScreenNavigator &navigator, QWidget *parent)
    : ScreenWindow(parent), m_session(session), m_platform(platform), m_nav(navigator)
{
    // dressScreenWindow returns the client widget that every control below is created on.
    QWidget *client = dressScreenWindow(this, QStringLiteral("frmFront"), QStringLiteral("frontClient"), kClientWidth,
                                        kClientHeight);
    // The window's end-of-program action is routed to the navigator.
    setEndProgram([this] { m_nav.EndProgram(); });

    // The first card of the catalogue (r0.jpg) beside the querent's details.
    Image1 = makeControl<QLabel>(client, QStringLiteral("Image1"), {240, 240, 1800, 3120});
    Image1->setFrameShape(QFrame::Panel);
    Image1->setFrameShadow(QFrame::Sunken);
    Image1->setAlignment(Qt::AlignCenter);
    // Runs only after Image1 exists, because showPicture sets Image1's pixmap and sizes it to
    // Image1's contents rectangle.
    showPicture();

    // Each field's caption at its left, in bold, a little below the field's top.
    auto makeCaption = [&](const QString &name, const QString &caption, int top) {
        // A caption sits at left 2280, width 1320, 45 twips below its field's top; for Name at 240
        // the caption's top is 285.
        auto *label = makeControl<QLabel>(client, name, {2280, top + 45, 1320, 255}, caption);
        label->setFont(designFont(8, QFont::Bold));
        return label;
    };
    // The boxes the querent types into, in the plain design font.
    auto withBoxFont = [](auto *box) {
        box->setFont(designFont(8));
        return box;
    };
    lblName = makeCaption(QStringLiteral("lblName"), QStringLiteral("Name"), 240);
    txtName = withBoxFont(makeControl<QLineEdit>(client, QStringLiteral("txtName"), {3600, 240, 3960, 345}));

    lblAge = makeCaption(QStringLiteral("lblAge"), QStringLiteral("Date of Birth"), 720);
    // All three date boxes share the row at top 720 and height 345; only the left edge and width
    // differ.
    auto makeCombo = [&](const QString &name, int left, int width) {
        auto *combo = withBoxFont(makeControl<QComboBox>(client, name, {left, 720, width, 345}));
        combo->setEditable(true);
        // With NoInsert, text the querent types is never added to the list, yet currentText still
        // returns it, and that is what cmdNext_Click stores.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // What is typed stays as typed: no completion from the items.
        combo->setCompleter(nullptr);
        combo->setMaxVisibleItems(12);
        return combo;
    };
    cmbMonth = makeCombo(QStringLiteral("cmbMonth"), 3600, 1680);
    cmbDate = makeCombo(QStringLiteral("cmbDate"), 5340, 900);
    cmbYear = makeCombo(QStringLiteral("cmbYear"), 6300, 1260);

    lblCountry = makeCaption(QStringLiteral("lblCountry"), QStringLiteral("Country"), 1200);
    txtCountry = withBoxFont(makeControl<QLineEdit>(client, QStringLiteral("txtCountry"), {3600, 1200, 3960, 345}));

    lblQuestion = makeCaption(QStringLiteral("lblQuestion"), QStringLiteral("Question"), 1680);
    txtQuestion
        = withBoxFont(makeControl<QPlainTextEdit>(client, QStringLiteral("txtQuestion"), {3600, 1680, 3960, 1680}));
    txtQuestion->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of going into the question, so the Tab order below
    // carries on to Next.
    txtQuestion->setTabChangesFocus(true);

    // One row under the question, from left to right Exit, Reset, Back, Next.
    auto makeButton = [&](const QString &name, const QString &caption, int left) {
        // Each button is 915 twips wide, and each left edge is 1015 to the right of the one before
        // (3600, 4615, 5630, 6645), which leaves a gap of 100 twips.
        return makeControl<QPushButton>(client, name, {left, 3600, 915, 405}, caption);
    };
    cmdCancel = makeButton(QStringLiteral("cmdCancel"), QStringLiteral("&Exit"), 3600);
    cmdReset = makeButton(QStringLiteral("cmdReset"), QStringLiteral("&Reset"), 4615);
    cmdBack = makeButton(QStringLiteral("cmdBack"), QStringLiteral("&Back"), 5630);
    cmdNext = makeButton(QStringLiteral("cmdNext"), QStringLiteral("&Next"), 6645);
    // As the default button, Next is pressed by Enter in the single-line boxes.
    cmdNext->setDefault(true);

    Label6 = placeControl(makeForumLink(client), QStringLiteral("Label6"), {240, 4260, 7320, 255});
    lblFullBrand = makeControl<LinkLabel>(client, QStringLiteral("lblFullBrand"), {240, 4620, 7320, 435},
                                          QStringLiteral("Home Business Opportunity: get Kesto fully branded with "
                                                         "your own name and web site. Click here for more details."));
    lblCobrand = makeControl<LinkLabel>(client, QStringLiteral("lblCobrand"), {240, 5100, 7320, 435},
                                        QStringLiteral("Put your web address on Kesto and give it to your visitors. "
                                                       "Click here for more info on co-branding."));
    for (LinkLabel *label : {Label6, lblFullBrand, lblCobrand})
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // The Tab chain follows the fields from top to bottom, then goes Next, Reset, Exit, Back,
    // which is not the left-to-right order of the button row.
    setTabOrder(txtName, cmbMonth);
    setTabOrder(cmbMonth, cmbDate);
    setTabOrder(cmbDate, cmbYear);
    setTabOrder(cmbYear, txtCountry);
    setTabOrder(txtCountry, txtQuestion);
    setTabOrder(txtQuestion, cmdNext);
    setTabOrder(cmdNext, cmdReset);
    setTabOrder(cmdReset, cmdCancel);
    setTabOrder(cmdCancel, cmdBack);

    // Only the name and country boxes are filtered; the question and the date boxes accept any
    // text.
    txtName->installEventFilter(this);
    txtCountry->installEventFilter(this);

    connect(cmdNext, &QPushButton::clicked, this, &frmFront::cmdNext_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmFront::cmdReset_Click);
    connect(cmdBack, &QPushButton::clicked, this, &frmFront::cmdBack_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFront::cmdCancel_Click);
    connect(Label6, &LinkLabel::clicked, this, &frmFront::Label6_Click);
    connect(lblFullBrand, &LinkLabel::clicked, this, &frmFront::lblFullBrand_Click);
    connect(lblCobrand, &LinkLabel::clicked, this, &frmFront::lblCobrand_Click);

    buildMenus();
    // The window takes its size from the layout and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setCentring(CentreFit::ToContents, txtName);
}

void frmFront::buildMenus()
{
    // File menu entries run the same slots as the buttons, so both routes behave alike.
    mnuFile = menuBar()->addMenu(QStringLiteral("File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuReset = makeAction(QStringLiteral("mnuReset"), QStringLiteral("&Reset"), this);
    mnuNext = makeAction(QStringLiteral("mnuNext"), QStringLiteral("N&ext"), this);
    mnuBack = makeAction(QStringLiteral("mnuBack"), QStringLiteral("&Back"), this);
    mnuExit = makeAction(QStringLiteral("mnuExit"), QStringLiteral("E&xit"), this);
    mnuFile->addAction(mnuReset);
    mnuFile->addSeparator();
    mnuFile->addAction(mnuNext);
    mnuFile->addSeparator();
    mnuFile->addAction(mnuBack);
    mnuFile->addSeparator();
    mnuFile->addAction(mnuExit);

    // The callback given here opens frmAbout as a modal dialog over this window.
    addMakerMenus(this, MakerMenuWording::Querent, m_platform,
                  [this] { frmAbout::showModal(m_platform, this); });

    connect(mnuReset, &QAction::triggered, this, &frmFront::cmdReset_Click);
    connect(mnuNext, &QAction::triggered, this, &frmFront::cmdNext_Click);
    // The entry reads "Back", so it does what the Back button does, as the spread screen's
    // Back entry does.
    connect(mnuBack, &QAction::triggered, this, &frmFront::cmdBack_Click);
    connect(mnuExit, &QAction::triggered, this, &frmFront::cmdCancel_Click);
}

// Items are appended to whatever the three boxes already hold.
void frmFront::Form_Load()
{
    for (int day = 1; day <= 31; ++day)
        cmbDate->addItem(QString::number(day));
    cmbMonth->addItems({QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                        QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"), QStringLiteral("July"),
                        QStringLiteral("August"), QStringLiteral("September"), QStringLiteral("October"),
                        QStringLiteral("November"), QStringLiteral("December")});
    // 151 years; index 80 is 1900 + 80 = 1980, the year selected below and again by
    // cmdReset_Click.
    for (int year = 1900; year <= 2050; ++year)
        cmbYear->addItem(QString::number(year));
    cmbDate->setCurrentIndex(0);
    cmbMonth->setCurrentIndex(0);
    cmbYear->setCurrentIndex(80);
}

// Compares UTF-16 code units, so accented or other non-ASCII letters are refused; 8 and 127 are
// the backspace and delete codes a key's text can carry.
bool frmFront::isAcceptedCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == 32 || u == 8 || u == 127;
}

bool frmFront::eventFilter(QObject *watched, QEvent *event)
{
    // For any other watched object box is null, so neither check runs and the event goes to the
    // base class.
    QLineEdit *box = watched == txtName ? txtName : watched == txtCountry ? txtCountry : nullptr;
    // A refused key press is consumed, because refuseTyping returns true, so the character never
    // reaches the line edit.
    if (box && event->type() == QEvent::KeyPress && keyIsRefused(static_cast<QKeyEvent *>(event)))
        return refuseTyping(box);
    // Text an input method or a compose sequence commits is typed too, without a key press
    // of its own.
    if (box && event->type() == QEvent::InputMethod
        && !isAcceptedText(static_cast<QInputMethodEvent *>(event)->commitString()))
        return refuseTyping(box);
    return QMainWindow::eventFilter(watched, event);
}

bool frmFront::keyIsRefused(const QKeyEvent *event)
{
    // Only keys that type a character are filtered: moving the caret, Tab between the
    // boxes and a menu's access key type nothing. Alt, Meta or AltGr held does not stop a
    // key from typing, so its text is filtered like any other.
    const int key = event->key();
    // Tab returns early because its text is a tab character, which isAcceptedText would refuse.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return false;
    // A control combination (copy, paste, select all...) types a control character.
    if ((event->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return true;
    // Keys that type nothing, such as the arrows or Home, have empty text, which counts as
    // accepted; a key typing '5' is refused.
    return !isAcceptedText(event->text());
}

bool frmFront::isAcceptedText(const QString &text)
{
    // An empty string passes. A single refused character refuses the whole string, so a committed
    // input method string is taken whole or not at all.
    return std::all_of(text.cbegin(), text.cend(), isAcceptedCharacter);
}

bool frmFront::refuseTyping(QLineEdit *box)
{
    // Any box other than txtName gets the country wording.
    const QString text = box == txtName ? QStringLiteral("Name cannot contain Numbers and Special Characters")
                                        : QStringLiteral("Country cannot contain Numbers and Special Characters");
    m_platform.message(text, MessageIcon::Information);
    // Puts the caret back in the box the message was about.
    box->setFocus();
    return true;
}

void frmFront::cmdNext_Click()
{
    // The fields are copied into the session's reading as they stand; an editable date box can
    // hold typed text that matches no item, for example 31 with February.
    CurrentReading &reading = m_session.reading;
    reading.strName = txtName->text();
    reading.strCountry = txtCountry->text();
    reading.strQ = txtQuestion->toPlainText();
    reading.strDate = cmbDate->currentText();
    reading.strMonth = cmbMonth->currentText();
    reading.strYear = cmbYear->currentText();
    // DateOfBirthText takes its arguments in the order month, day, year.
    reading.strDOB = DateOfBirthText(reading.strMonth, reading.strDate, reading.strYear);

    // Only FlagTrue leads to the spread screen; any other reading mode opens the dictionary.
    if (reading.readingMode == FlagTrue) {
        m_nav.openSpreadScreenForQuerent();
    } else {
        m_nav.openDictionary();
    }
    // The next screen is opened before this one closes.
    closeForNavigation();
}

// Clears only the screen; the values already stored in the session's reading are left as they are.
void frmFront::cmdReset_Click()
{
    txtName->clear();
    txtCountry->clear();
    txtQuestion->clear();
    cmbDate->setCurrentIndex(0);
    cmbMonth->setCurrentIndex(0);
    // Index 80 is the year 1980, as in Form_Load.
    cmbYear->setCurrentIndex(80);
    txtName->setFocus();
}

void frmFront::cmdBack_Click()
{
    m_nav.showModeScreen();
    closeForNavigation();
}

// Plain close(), unlike Next and Back, which close through closeForNavigation after opening
// another screen.
void frmFront::cmdCancel_Click() { close(); }

// Each link label opens its own page through OpenMakerPage.
void frmFront::Label6_Click() { OpenMakerPage(m_platform, page::home); }
void frmFront::lblFullBrand_Click() { OpenMakerPage(m_platform, page::fullyBranded); }
void frmFront::lblCobrand_Click() { OpenMakerPage(m_platform, page::coBrand); }

void frmFront::showPicture()
{
    // The ratio is recorded before reading the picture, so event() can tell when the screen's
    // ratio changes. If the picture cannot be read, Image1 keeps whatever it showed before.
    m_pictureRatio = ScreenPixelRatio(this);
    const QImage picture = ReadPictureForRatio(CardPicturePath(m_platform.programFolder(), 0), m_pictureRatio);
    if (!picture.isNull())
        Image1->setPixmap(PixmapForRatio(picture, Image1->contentsRect().size(), m_pictureRatio));
}

bool frmFront::event(QEvent *event)
{
    // ShowsAtAnotherRatio compares against m_pictureRatio; the event still goes to the base class
    // afterwards.
    if (ShowsAtAnotherRatio(event, this, m_pictureRatio))
        showPicture();
    return QMainWindow::event(event);
}

} // namespace kesto
