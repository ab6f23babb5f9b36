/*
 * Builds and drives the web-search window. The constructor sets up a toolbar of standard-icon
 * actions, an address history box, a guarded web page, an offline notice, a hidden text box
 * holding the search form's HTML and a forum link. When online, Form_Load takes QueryString from
 * the host's search box and loads about:blank. The first completed document, if it is that blank
 * page, then gets the form script, and each later real page goes to the top of the address
 * history. The size rule reads the host's metrics and runs again on the form's own resizes and on
 * the client area's.
 */
#include "ui/web/frmbrowser.h"

#include "core/dictionary/dictsearch.h"
#include "core/online/modhelp.h"
#include "core/platform/maker.h"
#include "core/session/session.h"
#include "ui/web/browserhost.h"
#include "ui/web/browserwindow.h"
#include "ui/web/safepage.h"
#include "ui/web/searchform.h"
#include "ui/widgets/linklabel.h"
#include "ui/widgets/twipsplacement.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolBar>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace kesto {

frmBrowser::frmBrowser(Session &session, BrowserHost &host, const QString &searchAction, QWidget *parent)
    : QWidget(parent),
      m_session(session),
      m_host(host),
      m_searchAction(searchAction.isEmpty() ? maker::searchAction() : searchAction)
{
    setObjectName(QStringLiteral("frmBrowser"));
    // Each web search makes a new window, which deletes itself when closed, so no state survives
    // between searches.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Kesto"));

    // The window's own toolbar is there for its looks; the main window's toolbar drives the
    // dictionary browser.
    tbToolBar = new QToolBar(this);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const struct
    {
        const char16_t *key;
        QStyle::StandardPixmap icon;
    } buttons[] = {
        {u"Back", QStyle::SP_ArrowBack},   {u"Forward", QStyle::SP_ArrowForward},
        {u"Stop", QStyle::SP_BrowserStop}, {u"Refresh", QStyle::SP_BrowserReload},
        {u"Home", QStyle::SP_DirHomeIcon}, {u"Search", QStyle::SP_FileDialogContentsView},
    };
    // Each action keeps its key as both object name and data, so a button can be found by its name
    // or told apart by its data; none is connected here.
    for (const auto &button : buttons) {
        const QString key = QString::fromUtf16(button.key);
        QAction *action = tbToolBar->addAction(style()->standardIcon(button.icon), key);
        action->setObjectName(key);
        action->setData(key);
    }

    lblAddress = new QLabel(QStringLiteral("&Address:"), this);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    cboAddress = new QComboBox(this);
    cboAddress->setObjectName(QStringLiteral("cboAddress"));
    // The box is not editable: its entries come only from completed documents, and picking one
    // navigates to it.
    cboAddress->setEditable(false);
    lblAddress->setBuddy(cboAddress);

    brwWebBrowser = new QWebEngineView(this);
    brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));
    // The view parents the page, so the two go together; SafeBrowserPage opens only http, https
    // and about:blank.
    m_page = new SafeBrowserPage(brwWebBrowser);
    brwWebBrowser->setPage(m_page);

    lblCaption
        = new QLabel(QStringLiteral("You must be connected to the internet in order to use this software."), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setAlignment(Qt::AlignCenter);
    lblCaption->setWordWrap(true);
    lblCaption->setVisible(false);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setVisible(false);
    // The form's HTML is built once here and read back from Text1 when the first document
    // completes.
    Text1->setPlainText(SearchFormHtml(m_searchAction, maker::searchClient(), maker::searchHome()));

    Label61 = makeForumLink(this);
    Label61->setObjectName(QStringLiteral("Label61"));

    connect(m_page, &QWebEnginePage::loadFinished, this, &frmBrowser::brwWebBrowser_DocumentComplete);
    connect(m_page, &QWebEnginePage::titleChanged, this, &frmBrowser::brwWebBrowser_DownloadComplete);
    connect(cboAddress, &QComboBox::activated, this, &frmBrowser::cboAddress_Click);
    connect(Label61, &LinkLabel::clicked, this, &frmBrowser::Label61_Click);
}

frmBrowser::~frmBrowser() = default;

void frmBrowser::Form_Load()
{
    // The size follows the main window, which may still change size when it comes on screen.
    if (QWidget *area = ClientAreaOf(this))
        area->installEventFilter(this);
    ShowOuterWindow(this);
    tbToolBar->update();
    applySizeRule();
    // Only a value of 1 counts as online; otherwise the notice takes the browser's place and
    // nothing is loaded.
    if (m_session.internetConnected != 1) {
        brwWebBrowser->setVisible(false);
        lblCaption->setVisible(true);
        return;
    }
    brwWebBrowser->setVisible(true);
    lblCaption->setVisible(false);
    // Reset so that the next completed document is taken as the first one and gets the form.
    m_firstDocumentDone = false;
    cboAddress->move(lblAddress->width(), lblAddress->y());
    QueryString.clear();
    const QString text = m_host.searchText();
    // Blanks only, as the dictionary search trims: a tab or a no-break space is a query.
    if (!TrimSpaces(text).isEmpty())
        QueryString = text;
    Navigate(QStringLiteral("about:blank"));
}

bool frmBrowser::Navigate(const QString &address) { return m_page->navigate(address); }

void frmBrowser::applySizeRule()
{
    // Re-entry guard: resizing the outer window below raises resize events that lead back here.
    if (m_sizing)
        return;
    m_sizing = true;
    const HostMetrics m = m_host.metrics();
    QWidget *window = OuterWindow(this);
    // A maximised or minimised sub-window is not moved, just as ResizeOuterWindow leaves its size
    // alone.
    if (window != this && !(window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        window->move(px(this, -75), px(this, -75));
    ResizeOuterWindow(this, m.frameWidth - m.leftPanelWidth, m.frameHeight + 100);
    m_browserWidth = qMax(0, width() - px(this, 100));
    // The height comes from the host metrics alone. For example, frame 9000, top 1000, bottom 800
    // and toolbar 500 twips give 9000 - 1000 - 800 - 500 - 650 = 6050 twips; a negative result
    // becomes 0.
    m_browserHeight
        = qMax(0, px(this, m.frameHeight - m.topPanelHeight - m.bottomPanelHeight - m.toolbarHeight - 650));
    layoutControls();
    m_sizing = false;
}

void frmBrowser::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applySizeRule();
}

bool frmBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == ClientAreaOf(this))
        applySizeRule();
    return QWidget::eventFilter(watched, event);
}

// Toolbar on top, the address row below it, then the browser (or the offline notice in its
// place) and the advert.
void frmBrowser::layoutControls()
{
    // Gap between rows, in pixels.
    const int gap = 4;
    const int toolbarHeight = tbToolBar->sizeHint().height();
    tbToolBar->setGeometry(0, 0, width(), toolbarHeight);

    const QSize labelSize = lblAddress->sizeHint();
    const int rowHeight = qMax(labelSize.height(), cboAddress->sizeHint().height());
    const int rowTop = toolbarHeight + gap;
    lblAddress->setGeometry(0, rowTop, labelSize.width(), rowHeight);
    cboAddress->setGeometry(lblAddress->width(), lblAddress->y(), qMax(0, m_browserWidth - lblAddress->width()),
                            rowHeight);

    const QRect browser(0, rowTop + rowHeight + gap, m_browserWidth, m_browserHeight);
    brwWebBrowser->setGeometry(browser);
    lblCaption->setGeometry(browser);
    const int advertHeight = Label61->sizeHint().height();
    // QRect::bottom() is top + height - 1, so the + 1 puts the link just below the browser, before
    // the gap.
    Label61->setGeometry(0, browser.bottom() + 1 + gap, m_browserWidth, advertHeight);
}

void frmBrowser::brwWebBrowser_DocumentComplete(bool ok)
{
    // A failed load still counts as the first document.
    Q_UNUSED(ok);
    const QUrl address = m_page->url();
    bool injected = false;
    if (!m_firstDocumentDone) {
        m_firstDocumentDone = true;
        // Only a blank first document gets the form; if another page completes first, the search
        // is never put in.
        if (address == QUrl(QStringLiteral("about:blank"))) {
            // ApplicationWorld keeps this script apart from the page's own scripts.
            m_page->runJavaScript(SearchFormScript(Text1->toPlainText(), QueryString),
                                  QWebEngineScript::ApplicationWorld);
            injected = true;
        }
    }
    const QString location = address.toString();
    if (!location.contains(u"about:blank")) {
        setWindowTitle(m_page->title());
        m_updatingHistory = true;
        // The match is exact and case-sensitive, so a revisited address moves to the top instead
        // of being listed twice. For example, visiting A, B, A leaves A then B.
        const int present = cboAddress->findText(location, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (present >= 0)
            cboAddress->removeItem(present);
        cboAddress->insertItem(0, location);
        cboAddress->setCurrentIndex(0);
        m_updatingHistory = false;
    }
    // Emitted for every completed document, about:blank included.
    Q_EMIT documentCompleted(address, injected);
}

void frmBrowser::brwWebBrowser_DownloadComplete() { setWindowTitle(m_page->title()); }

void frmBrowser::cboAddress_Click(int index)
{
    // Choices made while the history is being reordered, and index -1, are ignored.
    if (m_updatingHistory || index < 0)
        return;
    Navigate(cboAddress->itemText(index));
}

void frmBrowser::Label61_Click() { OpenMakerPage(m_session.platform, page::home); }

} // namespace kesto
