#pragma once
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QWebEngineView;

namespace kesto {

class ArticleSchemeHandler;
class BrowserHost;
class SafeBrowserPage;
struct Session;

// The dictionary browser: a child window of the main window that shows the page of each
// dictionary entry. The main window's toolbar and the dictionary search drive it. When the
// machine was offline at creation it shows a notice instead of the browser; an entry asked
// for then shows Kesto's own article of it below the notice (and Home the start page), since
// those need no network.
//
// A web page that cannot be reached (no network, a name that does not resolve, a refused
// connection, a time-out) is replaced by Kesto's own article for its keyword, with one line
// saying so and a link to try the page again; the maker's home page by the start page.
class frmMain : public QWidget
{
    Q_OBJECT
public:
    explicit frmMain(Session &session, BrowserHost &host, QWidget *parent = nullptr);
    ~frmMain() override;

    // Sizes the window and opens the first address: the one left in DictionaryLink (which
    // is then cleared), or the maker's home page. Call once, after the window has been put
    // into the main window's client area.
    void Form_Load();
    // Window = main window width - picLeft width - 250 by main window height - 2600 (twips);
    // the browser fills it.
    void applySizeRule();

    // Opens an address (a keyword becomes one the way a browser's address bar does). Only
    // http, https and about:blank are opened; anything else is refused and false returned.
    // Offline, a web page is not tried: its keyword's article is shown at once. A refused
    // text that is a keyword shows its article.
    bool Navigate(const QString &address);
    // Shows Kesto's own article of a keyword (the start page when it has none).
    void ShowArticle(const QString &keyword);
    // Shows Kesto's own article of a topic.
    void ShowTopic(const QString &topic);
    // The toolbar's commands.
    void GoBack();
    void GoForward();
    void Stop();
    void Refresh();
    void GoHome();
    void GoSearch();

    // The address the search form submits to (the custom-search address by default).
    void setSearchAction(const QString &address);
    QString searchAction() const { return m_searchAction; }

    SafeBrowserPage *page() const { return m_page; }
    // Gives the keyboard focus to the page, or to the window that holds the form while the
    // page is not shown (offline).
    void focusPage();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Applies the size rule again whenever the main window's client area changes size.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Opens one of Kesto's own pages (which the page itself would not let a caller open).
    void openOwnPage(const QUrl &url);
    void showArticleInsteadOf(const QUrl &unreachable);

    QWebEngineView *WB = nullptr;
    QLabel *lblCaption = nullptr;
    QPlainTextEdit *Text1 = nullptr;

    Session &m_session;
    BrowserHost &m_host;
    SafeBrowserPage *m_page = nullptr;
    ArticleSchemeHandler *m_articles = nullptr;
    QString m_searchAction;
    bool m_sizing = false;
};

} // namespace kesto
