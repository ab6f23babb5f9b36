#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

#include "ui/web/webmodule.h"

#include <memory>

namespace kesto {

// The main window's two browser windows: the dictionary browser frmMain and the web-search
// window frmBrowser. Each is created on demand inside the host's client area and forgotten
// when it closes, so that the next use creates it afresh. Destroying the manager destroys
// the windows. Part of the browser module: the rest of the program sees it as a
// WebWindowsInterface.
class WebWindows : public QObject, public WebWindowsInterface
{
    Q_OBJECT
public:
    WebWindows(Session &session, BrowserHost &host, QObject *parent = nullptr);
    ~WebWindows() override;

    // The windows if they exist; never creates them.
    frmMain *dictionaryBrowser() const override;
    frmBrowser *webSearch() const override;

    // The dictionary browser, created and loaded (which consumes DictionaryLink) if it does
    // not exist; it is not shown by this call.
    frmMain *ensureDictionaryBrowser();
    // Shows the dictionary browser (creating it first if needed) and brings it to the front.
    void showDictionaryBrowser() override;
    // Opens an address in the dictionary browser. A browser that is not on screen (the user
    // closed it, so it is created again) is shown, so that the page and the toolbar's
    // commands can be seen; one on screen keeps its place among the windows. Refused
    // addresses (see SafeBrowserPage) are not opened; returns whether it was.
    bool navigateDictionaryBrowser(const QString &address) override;
    // Gives the focus to the dictionary browser's page, or to its window while offline.
    void focusDictionaryBrowser() override;
    // Shows Kesto's own article of a keyword, or of a topic, in the dictionary browser
    // (created and shown first if needed), online or not.
    void showArticle(const QString &keyword) override;
    void showTopic(const QString &topic) override;
    // The main window's toolbar: "Back", "Forward", "Stop", "Refresh", "Home" or "Search"
    // act on the dictionary browser if it exists; any other key does nothing.
    void toolbarCommand(const QString &key) override;

    // A web search for the main window's search text: closes the web-search window if it
    // exists and opens a fresh one.
    void openWebSearch() override;
    // Hides the web-search window if it exists.
    void hideWebSearch() override;

    // Closes both windows.
    void closeAll() override;

    // The address the search form submits to; the custom-search address by default.
    void setSearchAction(const QString &address) { m_searchAction = address; }
    QString searchAction() const;

private:
    Session &m_session;
    BrowserHost &m_host;
    QPointer<frmMain> m_main;
    QPointer<frmBrowser> m_browser;
    QString m_searchAction;
};

// The browser windows of one main window, made by the browser module.
std::unique_ptr<WebWindowsInterface> MakeWebWindows(Session &session, BrowserHost &host);

} // namespace kesto
