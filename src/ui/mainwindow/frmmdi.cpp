#include "ui/mainwindow/frmmdi.h"

#include "core/journal/reportdocument.h"
#include "core/online/modhelp.h"
#include "core/platform/maker.h"
#include "core/platform/platform.h"
#include "core/reading/report.h"
#include "core/session/session.h"
#include "ui/journal/journaltransfer.h"
#include "ui/journal/readingsheet.h"
#include "ui/mainwindow/dockpanel.h"
#include "ui/mainwindow/mdibrowserhost.h"
#include "ui/mainwindow/moddict.h"
#include "ui/mainwindow/modrtbautourldetect.h"
#include "ui/mainwindow/texteditrichtext.h"
#include "ui/shell/screennavigator.h"
#include "ui/web/frmabout.h"
#include "ui/web/webmodule.h"
#include "ui/widgets/actions.h"
#include "ui/widgets/designfont.h"
#include "ui/widgets/linklabel.h"
#include "ui/widgets/makermenus.h"
#include "ui/widgets/twipsplacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <initializer_list>

namespace kesto {

namespace {

// Where the View menu's "Always Fit to Window" is remembered.
const QString kViewSection = QStringLiteral("View");
const QString kAlwaysFitKey = QStringLiteral("AlwaysFitToWindow");

QWidget *makePanel(const QString &name, int widthTwips, int heightTwips, QWidget *parent)
{
    auto *panel = new DockPanel(QSize(px(parent, widthTwips), px(parent, heightTwips)), parent);
    panel->setObjectName(name);
    return panel;
}

// The frame's own browser windows, as the keyword panel asks for them. The browser module is
// loaded by the first of these that needs a window; a module that cannot be loaded has been
// reported, and nothing is shown.
class FrameBrowsers : public DictionaryBrowsers
{
public:
    explicit FrameBrowsers(frmMDI &frame) : m_frame(frame) {}

    void openWebSearch() override
    {
        if (WebWindowsInterface *web = m_frame.webWindows())
            web->openWebSearch();
    }
    void showDictionaryBrowser() override
    {
        if (WebWindowsInterface *web = m_frame.webWindows())
            web->showDictionaryBrowser();
    }
    void hideWebSearch() override
    {
        if (WebWindowsInterface *web = m_frame.loadedWebWindows())
            web->hideWebSearch();
    }
    void navigateDictionaryBrowser(const QString &address) override
    {
        if (WebWindowsInterface *web = m_frame.webWindows())
            web->navigateDictionaryBrowser(address);
    }
    void showArticle(const QString &keyword) override
    {
        if (WebWindowsInterface *web = m_frame.webWindows())
            web->showArticle(keyword);
    }

private:
    frmMDI &m_frame;
};

// Runs each step on its own: a step that cannot be applied reports false and is skipped.
void runSteps(std::initializer_list<std::function<bool()>> steps)
{
    for (const auto &step : steps)
        (void)step();
}

} // namespace

frmMDI::frmMDI(Session &session, Platform &platform, ScreenNavigator &navigator, QWidget *parent)
    : ScreenWindow(parent), m_session(session), m_platform(platform), m_nav(navigator)
{
    dressWindow(this, QStringLiteral("frmMDI"), maker::windowTitle());
    setEndProgram([this] { m_nav.EndProgram(); });
    setFont(designFont(8));
    // The panels are part of the frame, not movable tool windows: no toggling menu.
    setContextMenuPolicy(Qt::NoContextMenu);

    buildPanels();
    buildMenus();
    m_browserHost
        = std::make_unique<MdiBrowserHost>(MdiBrowserHost::Parts{this, picLeft, picTop, picBottom, TB, mdiArea});
    connectDictionaryHandlers();

    // F6 moves the keyboard between the windows of the client area (a web page keeps Tab
    // for itself) and the frame's panels.
    auto *switchPane = new QShortcut(QKeySequence(Qt::Key_F6), this);
    switchPane->setContext(Qt::WindowShortcut);
    connect(switchPane, &QShortcut::activated, this, &frmMDI::switchKeyboardPane);

    setMinimumSize(minimumFrameSize());
    resize(px(this, kDesignWidth), px(this, kDesignHeight));
    MDIForm_Resize();
}

QSize frmMDI::minimumFrameSize() const
{
    auto rightEdge = [this](const QWidget *w) { return twips(this, w->geometry().right() + 1); };
    // The layout rule sets Start Again, Donate and Exit against the right edge, 100 twips
    // apart; Exit keeps the same distance from the end of the longer offer at the left.
    const int offersEnd = std::max(rightEdge(lblCobrand), rightEdge(lblFullBrand));
    const int buttons = twips(this, cmdExit->width()) + 100 + twips(this, cmdDonate->width()) + 100
        + twips(this, cmdRestart->width()) + 300;
    // The querent panel and the notice strip show every control whole, with the margin they
    // keep at their left edge.
    const int querentEnd = twips(this, picTop->childrenRect().right() + 1) + 120;
    const int noticeEnd = twips(this, picTop2->childrenRect().right() + 1) + 120;
    const int width = std::max({offersEnd + 100 + buttons, querentEnd, noticeEnd});
    // The layout rule makes the keyword list the frame height - 5000 tall.
    const int height = 5000 + kMinimumListHeight;
    return {px(this, width), px(this, height)};
}

void frmMDI::switchKeyboardPane()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && mdiArea->isAncestorOf(focus)) {
        if (picLeft->focusSearchBox())
            return;
        for (QWidget *panelControl : {static_cast<QWidget *>(rtbDisp1), static_cast<QWidget *>(cmdExit)}) {
            if (panelControl->isVisible() && panelControl->isEnabled()) {
                panelControl->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        return;
    }
    QMdiSubWindow *window = mdiArea->activeSubWindow();
    if (!window && !mdiArea->subWindowList().isEmpty())
        window = mdiArea->subWindowList().first();
    if (!window || !window->widget())
        return;
    mdiArea->setActiveSubWindow(window);
    QWidget *inner = window->widget();
    // The first control of the window that takes focus, or the window itself.
    QWidget *target = inner->focusWidget();
    for (QWidget *next = inner->nextInFocusChain(); !target && next && next != inner; next = next->nextInFocusChain()) {
        if (inner->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled())
            target = next;
    }
    (target ? target : inner)->setFocus(Qt::OtherFocusReason);
}

frmMDI::~frmMDI() = default;

void frmMDI::buildPanels()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("frameClient"));
    setCentralWidget(client);

    mdiArea = new QMdiArea(client);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->viewport()->installEventFilter(this);

    // TB: the dictionary browser's toolbar.
    TB = new QToolBar(client);
    TB->setObjectName(QStringLiteral("TB"));
    TB->setMovable(false);
    TB->setFloatable(false);
    TB->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    TB->setIconSize(QSize(px(this, 300), px(this, 300)));
    TB->setFixedHeight(px(this, 540));
    struct ToolButton
    {
        const char16_t *key;
        const char *theme;
        QStyle::StandardPixmap fallback;
    };
    const ToolButton buttons[] = {
        {u"Back", "go-previous", QStyle::SP_ArrowBack},    {u"Forward", "go-next", QStyle::SP_ArrowForward},
        {u"Stop", "process-stop", QStyle::SP_BrowserStop}, {u"Refresh", "view-refresh", QStyle::SP_BrowserReload},
        {u"Home", "go-home", QStyle::SP_DirHomeIcon},      {u"Search", "edit-find", QStyle::SP_FileDialogContentsView},
    };
    for (const ToolButton &b : buttons) {
        const QString key = QString::fromUtf16(b.key);
        const QIcon icon = QIcon::fromTheme(QLatin1String(b.theme), style()->standardIcon(b.fallback));
        QAction *action = TB->addAction(icon, key);
        action->setObjectName(QStringLiteral("TB_") + key);
        action->setData(key);
        if (QWidget *button = TB->widgetForAction(action)) {
            button->setAccessibleName(key);
            button->setAccessibleDescription(QStringLiteral("Dictionary browser: ") + key);
        }
    }
    // The button the toolbar shows for the buttons it has no room for.
    if (auto *more = TB->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("More toolbar buttons"));
    connect(TB, &QToolBar::actionTriggered, this, &frmMDI::TB_ButtonClick);

    // picTop2: the notice strip.
    picTop2 = makePanel(QStringLiteral("picTop2"), kDesignWidth, 645, client);
    picTop2->setFixedHeight(px(this, 645));
    {
        QPalette pal = picTop2->palette();
        pal.setColor(QPalette::Window, QColor(0xFF, 0xF8, 0xDC));
        picTop2->setPalette(pal);
    }
    lblNotice = new QLabel(QStringLiteral("Kesto is free and is kept going by the people who use it. "
                                          "If it has helped you, please consider a small donation."),
                           picTop2);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->setFont(designFont(8, QFont::Bold));
    lblNotice->setWordWrap(true);
    place(lblNotice, 120, 90, 9600, 465);
    cmdDonate1 = new QPushButton(QStringLiteral("&Donate"), picTop2);
    cmdDonate1->setObjectName(QStringLiteral("cmdDonate1"));
    place(cmdDonate1, 9840, 120, 1215, 405);
    connect(cmdDonate1, &QPushButton::clicked, this, &frmMDI::cmdDonate1_Click);

    // picTop: the querent, read-only.
    picTop = makePanel(QStringLiteral("picTop"), kDesignWidth, 915, client);
    picTop->setFixedHeight(px(this, 915));
    const QFont verdana = designFont(8);
    auto field = [&](QLabel *&label, const QString &labelName, const QString &caption, QLineEdit *&box,
                     const QString &boxName, int left, int top, int labelWidth, int boxWidth) {
        label = new QLabel(caption, picTop);
        label->setObjectName(labelName);
        label->setFont(verdana);
        place(label, left, top + 30, labelWidth, 255);
        box = new QLineEdit(picTop);
        box->setObjectName(boxName);
        box->setFont(verdana);
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::ClickFocus);
        place(box, left + labelWidth, top, boxWidth, 315);
        // The caption names the field for a screen reader too.
        label->setBuddy(box);
    };
    field(lblName, QStringLiteral("lblName"), QStringLiteral("Name"), txtName, QStringLiteral("txtName"), 120, 60, 1320,
          2160);
    field(lblDOB, QStringLiteral("lblDOB"), QStringLiteral("Date of Birth"), txtDOB, QStringLiteral("txtDOB"), 120, 480,
          1320, 2160);
    field(lblCountry, QStringLiteral("lblCountry"), QStringLiteral("Country"), txtCountry, QStringLiteral("txtCountry"),
          3720, 60, 840, 1920);
    lblQ = new QLabel(QStringLiteral("Question"), picTop);
    lblQ->setObjectName(QStringLiteral("lblQ"));
    lblQ->setFont(verdana);
    place(lblQ, 6600, 90, 900, 255);
    txtQ = new QPlainTextEdit(picTop);
    txtQ->setObjectName(QStringLiteral("txtQ"));
    txtQ->setFont(verdana);
    txtQ->setReadOnly(true);
    txtQ->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtQ->setFocusPolicy(Qt::ClickFocus);
    place(txtQ, 7500, 60, 7485, 795);
    lblQ->setBuddy(txtQ);

    // picLeft: the keyword search.
    picLeft = new KeywordPanel(m_session, std::make_unique<FrameBrowsers>(*this), client);

    // picRight: the reading display.
    picRight = makePanel(QStringLiteral("picRight"), 3735, 8875, client);
    picRight->setFixedWidth(px(this, 3735));
    rtbDisp1 = new QTextEdit(picRight);
    rtbDisp1->setAccessibleName(QStringLiteral("Reading"));
    rtbDisp1->setAccessibleDescription(
        QStringLiteral("The reading report: the spread, then every position with its card"));
    rtbDisp1->setObjectName(QStringLiteral("rtbDisp1"));
    rtbDisp1->setReadOnly(true);
    rtbDisp1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                      | Qt::LinksAccessibleByMouse);
    {
        rtbDisp1->document()->setDefaultFont(designFont(8.5));
        rtbDisp1->setPlainText(QStringLiteral("RichTextBox1"));
    }
    place(rtbDisp1, 0, 0, 3645, 8875);
    m_display = std::make_unique<TextEditRichText>(rtbDisp1);

    // picBottom: Start Again, Donate, Exit and the two offers.
    picBottom = makePanel(QStringLiteral("picBottom"), kDesignWidth, 660, client);
    picBottom->setFixedHeight(px(this, 660));
    cmdRestart = new QPushButton(QStringLiteral("Start Again"), picBottom);
    cmdRestart->setObjectName(QStringLiteral("cmdRestart"));
    place(cmdRestart, 13845, 135, 1215, 390);
    cmdDonate = new QPushButton(QStringLiteral("Donate"), picBottom);
    cmdDonate->setObjectName(QStringLiteral("cmdDonate"));
    place(cmdDonate, 12530, 135, 1215, 390);
    cmdExit = new QPushButton(QStringLiteral("Exit"), picBottom);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    place(cmdExit, 11215, 135, 1215, 390);
    lblCobrand = new LinkLabel(QStringLiteral("Put your own name and web address on Kesto and give it to your "
                                              "visitors. Click Here for more info on co-branding."),
                               picBottom);
    lblCobrand->setObjectName(QStringLiteral("lblCobrand"));
    lblCobrand->setWordWrap(false);
    place(lblCobrand, 120, 60, 10800, 255);
    lblFullBrand = new LinkLabel(QStringLiteral("Home Business Opportunity. Sell Kesto under your own brand and "
                                                "keep what it earns. Click here for more details."),
                                 picBottom);
    lblFullBrand->setObjectName(QStringLiteral("lblFullBrand"));
    lblFullBrand->setWordWrap(false);
    place(lblFullBrand, 120, 345, 10800, 255);
    for (LinkLabel *label : {lblCobrand, lblFullBrand}) {
        QFont f = designFont(8);
        f.setUnderline(true);
        label->setFont(f);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(pal);
    }
    connect(cmdRestart, &QPushButton::clicked, this, &frmMDI::cmdRestart_Click);
    connect(cmdDonate, &QPushButton::clicked, this, &frmMDI::cmdDonate_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmMDI::cmdExit_Click);
    connect(lblCobrand, &LinkLabel::clicked, this, &frmMDI::lblCobrand_Click);
    connect(lblFullBrand, &LinkLabel::clicked, this, &frmMDI::lblFullBrand_Click);

    // Docking: the three top panels stack down from the top edge in their order; the bottom
    // panel takes the whole bottom edge, so that its buttons, which the layout rule places
    // against the frame's right edge, always stay in view; the left and right panels take
    // the height between them, and the client area what is left. A hidden panel frees its
    // space for the client area.
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(picLeft);
    middle->addWidget(mdiArea, 1);
    middle->addWidget(picRight);

    auto *docking = new QVBoxLayout(client);
    docking->setContentsMargins(0, 0, 0, 0);
    docking->setSpacing(0);
    docking->addWidget(TB);
    docking->addWidget(picTop2);
    docking->addWidget(picTop);
    docking->addLayout(middle, 1);
    docking->addWidget(picBottom);

    // The panels keep their design sizes even while they are hidden, so that the layout
    // rule reads meaningful widths in either arrangement.
    picLeft->resize(px(this, KeywordPanel::kDesignWidth), px(this, KeywordPanel::kDesignHeight));
    picRight->resize(px(this, 3735), px(this, 8875));
    picTop->resize(px(this, kDesignWidth), px(this, 915));
    picTop2->resize(px(this, kDesignWidth), px(this, 645));
    picBottom->resize(px(this, kDesignWidth), px(this, 660));
}

void frmMDI::buildMenus()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuUpdateKey = makeAction(QStringLiteral("mnuUpdateKey"), QStringLiteral("&Update"), this);
    mnuUpdateKey->setEnabled(false);
    mnuStart = makeAction(QStringLiteral("mnuStart"), QStringLiteral("&Start Again"), this);
    mnuExit = makeAction(QStringLiteral("mnuExit"), QStringLiteral("E&xit"), this);
    mnuFile->addAction(mnuUpdateKey);
    mnuFile->addSeparator();
    mnuFile->addAction(mnuStart);
    mnuFile->addSeparator();
    mnuFile->addAction(mnuExit);

    mnuHelp = addMakerMenus(this, MakerMenuWording::MainWindow, m_platform,
                            [this] { frmAbout::showModal(m_platform, this); });

    connect(mnuStart, &QAction::triggered, this, &frmMDI::cmdRestart_Click);
    connect(mnuExit, &QAction::triggered, this, &frmMDI::cmdExit_Click);

    // After every menu of the window's own, in both arrangements.
    mnuJournal = menuBar()->addMenu(QStringLiteral("&Journal"));
    mnuJournal->setObjectName(QStringLiteral("mnuJournal"));
    mnuReadingJournal = makeAction(QStringLiteral("mnuReadingJournal"), QStringLiteral("&Reading Journal..."), this);
    mnuReadingJournal->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    mnuJournal->addAction(mnuReadingJournal);
    connect(mnuReadingJournal, &QAction::triggered, this, [this] { m_nav.showJournal(); });
    mnuStatistics = makeAction(QStringLiteral("mnuStatistics"), QStringLiteral("&Statistics..."), this);
    mnuJournal->addAction(mnuStatistics);
    connect(mnuStatistics, &QAction::triggered, this, [this] { m_nav.showStatistics({}); });
    // The whole journal moved in and out: export, import, backup and restore.
    mnuJournal->addSeparator();
    auto *transfer = new JournalTransfer(m_session, m_platform, this);
    connect(transfer, &JournalTransfer::journalChanged, this, &frmMDI::journalChanged);
    const struct
    {
        const char *name;
        const char *caption;
        std::function<void()> run;
    } transfers[] = {
        {"mnuExportJournalJson", "Export Journal as &JSON...",
         [transfer] { transfer->exportAll(JournalTransfer::Format::Json); }},
        {"mnuExportJournalCsv", "Export Journal as &CSV...",
         [transfer] { transfer->exportAll(JournalTransfer::Format::Csv); }},
        {"mnuImportReadings", "&Import Readings...", [transfer] { transfer->importReadings(); }},
        {"mnuBackUpJournal", "&Back Up Journal...", [transfer] { transfer->backUp(); }},
        {"mnuRestoreJournal", "Restore Journal from Bac&kup...", [transfer] { transfer->restore(); }},
    };
    for (const auto &entry : transfers) {
        QAction *action = makeAction(QString::fromLatin1(entry.name), QString::fromLatin1(entry.caption), this);
        mnuJournal->addAction(action);
        connect(action, &QAction::triggered, this, entry.run);
    }
    mnuJournal->addSeparator();
    mnuPrintReading = makeAction(QStringLiteral("mnuPrintReading"), QStringLiteral("&Print Reading..."), this);
    mnuPrintReading->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuExportPdf = makeAction(QStringLiteral("mnuExportPdf"), QStringLiteral("Export Reading as P&DF..."), this);
    mnuJournal->addAction(mnuPrintReading);
    mnuJournal->addAction(mnuExportPdf);
    // Only a finished reading on screen can be printed.
    auto updatePrinting = [this] {
        mnuPrintReading->setEnabled(shownReading() != nullptr);
        mnuExportPdf->setEnabled(shownReading() != nullptr);
    };
    updatePrinting();
    connect(mnuJournal, &QMenu::aboutToShow, this, updatePrinting);
    connect(mnuPrintReading, &QAction::triggered, this, [this] {
        if (const JournalReading *reading = shownReading())
            PrintReadingWithPreview(this, m_platform, *reading, m_session.pictureFolderOf(reading->deckId));
    });
    connect(mnuExportPdf, &QAction::triggered, this, [this] {
        if (const JournalReading *reading = shownReading())
            ExportReadingPdfAsked(this, m_platform, *reading, m_session.pictureFolderOf(reading->deckId));
    });
    // Spreads and Decks: the user's own spreads and decks, each in a window of its own.
    mnuSpreads = addSpreadAndDeckMenus(
        this, [this] { m_nav.showSpreadDesigner(); }, [this] { m_nav.showDecks(); });
    // View: the card table's zoom, after the program's own menus and only in the reading
    // arrangement. The card table connects the entries to itself.
    mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuZoomIn = makeAction(QStringLiteral("mnuZoomIn"), QStringLiteral("Zoom &In"), this);
    mnuZoomIn->setShortcuts(
        {QKeySequence(Qt::ControlModifier | Qt::Key_Plus), QKeySequence(Qt::ControlModifier | Qt::Key_Equal)});
    mnuZoomOut = makeAction(QStringLiteral("mnuZoomOut"), QStringLiteral("Zoom &Out"), this);
    mnuZoomOut->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Minus));
    mnuActualSize = makeAction(QStringLiteral("mnuActualSize"), QStringLiteral("&Actual Size"), this);
    mnuActualSize->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_0));
    mnuFitToWindow = makeAction(QStringLiteral("mnuFitToWindow"), QStringLiteral("&Fit to Window"), this);
    mnuFitToWindow->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_9));
    for (QAction *action : {mnuZoomIn, mnuZoomOut, mnuActualSize, mnuFitToWindow}) {
        action->setShortcutContext(Qt::WindowShortcut);
        mnuView->addAction(action);
        // Added to the window too, so that the keys work while the menu is hidden.
        addAction(action);
    }
    // Whether every cast and reopened reading is fitted to the window; off unless the user
    // turned it on, so the table starts at its actual size.
    mnuView->addSeparator();
    mnuAlwaysFitToWindow
        = makeAction(QStringLiteral("mnuAlwaysFitToWindow"), QStringLiteral("Al&ways Fit to Window"), this);
    mnuAlwaysFitToWindow->setCheckable(true);
    mnuAlwaysFitToWindow->setChecked(m_platform.readSetting(kViewSection, kAlwaysFitKey)
                                     == QStringLiteral("1"));
    mnuView->addAction(mnuAlwaysFitToWindow);
    connect(mnuAlwaysFitToWindow, &QAction::toggled, this, [this](bool on) {
        m_platform.writeSetting(kViewSection, kAlwaysFitKey, on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    mnuView->menuAction()->setVisible(false);
}

void frmMDI::MDIForm_Load()
{
    Session &session = m_session;
    runSteps({
        [&] {
            CheckInternetConnection(session);
            return true;
        },
        [&] {
            enableLinkDetection();
            return true;
        },
        [&] {
            showQuerent();
            return true;
        },
        [&] {
            refillKeywordList();
            return true;
        },
        [&] { return picLeft->sizeKeywordColumn(); },
    });
}

void frmMDI::MDIForm_Resize()
{
    if (!picLeft)
        return;
    const int frameWidth = twips(this, width());
    const int frameHeight = twips(this, height());
    runSteps({
        // The keyword panel's steps: its height, the list's height, Display under the list,
        // the controls' left edge and their widths.
        [&] {
            picLeft->applyLayoutRule(frameHeight);
            return true;
        },
        [&] {
            rtbDisp1->resize(rtbDisp1->width(), px(this, 8875));
            return true;
        },
        [&] {
            const int restartLeft = frameWidth - twips(this, cmdRestart->width()) - 300;
            cmdRestart->move(px(this, restartLeft), cmdRestart->y());
            const int donateLeft = restartLeft - twips(this, cmdDonate->width()) - 100;
            cmdDonate->move(px(this, donateLeft), cmdDonate->y());
            const int exitLeft = donateLeft - twips(this, cmdExit->width()) - 100;
            cmdExit->move(px(this, exitLeft), cmdExit->y());
            return true;
        },
    });
}

RichTextBox &frmMDI::readingDisplay() { return *m_display; }

void frmMDI::clearReadingDisplay() { rtbDisp1->clear(); }

void frmMDI::writeReportHeader(const CurrentReading &reading)
{
    // Written off screen and set in one change: one layout pass over the header.
    const TextEditRichText::Batch batch(*m_display);
    WriteSpreadHeader(*m_display, reading);
}

void frmMDI::writeCardSection(const CurrentReading &reading, SelectionAtCaret selection)
{
    {
        // Written off screen and set in one change, with the caret already back at the top:
        // the display lays the report out once, from the top, instead of after every
        // insertion.
        const TextEditRichText::Batch batch(*m_display);
        QTextDocumentFragment remembered;
        if (selection == SelectionAtCaret::Keep) {
            QTextCursor cursor = m_display->textCursor();
            remembered = cursor.selection();
            cursor.removeSelectedText();
            m_display->setTextCursor(cursor);
        }
        WriteCardReadings(*m_display, reading);
        if (!remembered.isEmpty()) {
            QTextCursor after = m_display->textCursor();
            after.insertFragment(remembered);
            m_display->setTextCursor(after);
        }
        m_display->setCaret(0);
    }
    keepFinishedReading(reading);
}

void frmMDI::keepFinishedReading(const CurrentReading &reading)
{
    m_shownReading = JournalReading::fromCurrent(reading, EncodeReport(*rtbDisp1->document()));
    mnuPrintReading->setEnabled(true);
    mnuExportPdf->setEnabled(true);
    Journal &journal = m_session.journal;
    if (const auto id = journal.keep(reading, m_shownReading->report)) {
        m_shownReading->id = *id;
        Q_EMIT readingKept(*id);
    }
    const QString message = journal.takeMessage();
    if (message.isEmpty())
        return;
    Q_EMIT journalTrouble(message);
}

void frmMDI::showKeptReport(const JournalReading &reading)
{
    rtbDisp1->clear();
    DecodeReport(reading.report, *rtbDisp1->document());
    AppendFollowUps(reading.followUps, *rtbDisp1->document());
    readingDisplay().setCaret(0);
    m_shownReading = reading;
    mnuPrintReading->setEnabled(true);
    mnuExportPdf->setEnabled(true);
}

void frmMDI::removeReadingSelection() { rtbDisp1->textCursor().removeSelectedText(); }

void frmMDI::MDIForm_Unload() { disableLinkDetection(); }

void frmMDI::showQuerent()
{
    const CurrentReading &reading = m_session.reading;
    txtName->setText(reading.strName);
    txtDOB->setText(reading.strDOB);
    txtCountry->setText(reading.strCountry);
    txtQ->setPlainText(reading.strQ);
}

void frmMDI::applyReadingArrangement()
{
    TB->setVisible(false);
    picTop2->setVisible(false);
    picLeft->setVisible(false);
    picTop->setVisible(true);
    picRight->setVisible(true);
    picBottom->setVisible(true);
    mnuView->menuAction()->setVisible(true);
}

void frmMDI::applyDictionaryArrangement()
{
    picRight->setVisible(false);
    picTop->setVisible(false);
    mnuView->menuAction()->setVisible(false);
    TB->setVisible(true);
    picTop2->setVisible(true);
    picLeft->setVisible(true);
    picBottom->setVisible(true);
    mnuUpdateKey->setEnabled(true);
    CheckInternetConnection(m_session);
    // The keyword list was filled when the window was created.
    picLeft->reportKeywordListInUse();
}

QMdiSubWindow *frmMDI::addChildWindow(QWidget *child) { return mdiArea->addSubWindow(child); }

void frmMDI::showFrame()
{
    if (isVisible())
        return;
    // The screen the window is to open on: the primary one unless it was placed on another.
    if (QScreen *screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        if (width() > available.width() || height() > available.height()) {
            showMaximized();
            return;
        }
        move(available.center() - rect().center());
    }
    show();
}

void frmMDI::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    MDIForm_Resize();
}

bool frmMDI::eventFilter(QObject *watched, QEvent *event)
{
    // A child window shown inside the client area brings the frame with it. Showing a child
    // of a hidden frame only marks it to be shown with its parent; it still tells itself
    // through ShowToParent, which is where the frame follows.
    if (watched == mdiArea->viewport() && event->type() == QEvent::ChildAdded) {
        if (QObject *child = static_cast<QChildEvent *>(event)->child())
            child->installEventFilter(this);
    } else if (event->type() == QEvent::ShowToParent && qobject_cast<QMdiSubWindow *>(watched)) {
        showFrame();
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMDI::closeEvent(QCloseEvent *event)
{
    MDIForm_Unload();
    mdiArea->closeAllSubWindows();
    ScreenWindow::closeEvent(event);
}

void frmMDI::cmdExit_Click() { close(); }

void frmMDI::cmdRestart_Click()
{
    closeForNavigation();
    m_nav.showModeScreen();
}

void frmMDI::cmdDonate_Click() { OpenMakerPage(m_platform, page::donate); }
void frmMDI::cmdDonate1_Click() { OpenMakerPage(m_platform, page::donate); }
void frmMDI::lblCobrand_Click() { OpenMakerPage(m_platform, page::coBrand); }
void frmMDI::lblFullBrand_Click() { OpenMakerPage(m_platform, page::fullyBranded); }

void frmMDI::TB_ButtonClick(QAction *button)
{
    if (!button)
        return;
    const QString key = button->data().toString();
    static const QStringList keys = {QStringLiteral("Back"), QStringLiteral("Forward"), QStringLiteral("Refresh"),
                                     QStringLiteral("Home"), QStringLiteral("Search"),  QStringLiteral("Stop")};
    if (keys.contains(key))
        dictionaryBrowserCommand(key);
}

// The reading display shows web addresses as links and opens one on a left-button press.
void frmMDI::enableLinkDetection() { EnableUrlDetection(m_platform, rtbDisp1); }
void frmMDI::disableLinkDetection() { DisableUrlDetection(); }

// Every keyword of the installed dictionary, in read order; the list stays empty when the
// dictionary cannot be opened.
void frmMDI::refillKeywordList() { picLeft->FillKeywordList(); }

// Back, Forward, Stop, Refresh, Home and Search act on the dictionary browser, even while the
// web-search window is in front.
void frmMDI::dictionaryBrowserCommand(const QString &key)
{
    if (m_webWindows)
        m_webWindows->toolbarCommand(key);
}

WebWindowsInterface *frmMDI::webWindows()
{
    if (m_webWindows)
        return m_webWindows.get();
    Platform &platform = m_platform;
    const QString file = WebModulePath(platform.programFolder());
    QString trouble;
    if (WebModuleInterface *module = LoadWebModule(file, &trouble)) {
        m_webWindows = module->createWebWindows(m_session, *m_browserHost);
        return m_webWindows.get();
    }
    if (!m_webModuleTroubleTold) {
        m_webModuleTroubleTold = true;
        platform.message(QStringLiteral("Kesto cannot show web pages: its browser module %1 could not be loaded.")
                                 .arg(QDir::toNativeSeparators(file))
                             + QLatin1Char('\r') + trouble,
                         MessageIcon::Error);
    }
    return nullptr;
}

void frmMDI::showDictionaryEntry(const QString &link)
{
    WebWindowsInterface *web = webWindows();
    if (!web || !web->navigateDictionaryBrowser(link))
        return;
    web->showDictionaryBrowser();
    if (!web->dictionaryBrowser())
        return;
    activateWindow();
    web->focusDictionaryBrowser();
}

void frmMDI::showArticle(const QString &topic)
{
    WebWindowsInterface *web = webWindows();
    if (!web)
        return;
    web->showTopic(topic);
    activateWindow();
    web->focusDictionaryBrowser();
}

// File > Update acts only while the dictionary arrangement has it enabled.
void frmMDI::connectDictionaryHandlers()
{
    connect(mnuUpdateKey, &QAction::triggered, picLeft, [this] {
        if (mnuUpdateKey->isEnabled())
            picLeft->mnuUpdateKey_Click();
    });
}

} // namespace kesto
