#pragma once
#include <QString>
#include <QtPlugin>

#include <memory>

namespace kesto {

class BrowserHost;
class frmBrowser;
class frmMain;
struct Session;

// The main window's two browser windows as the rest of the program drives them: the
// dictionary browser frmMain and the web-search window frmBrowser. They are built on the web
// engine, which is large and slow to load, so they live in a module of their own that the
// program loads the first time a browser window is wanted (see LoadWebModule); nothing else
// in the program links the web engine.
class WebWindowsInterface
{
public:
    virtual ~WebWindowsInterface() = default;

    // The windows if they exist; never creates them.
    virtual frmMain *dictionaryBrowser() const = 0;
    virtual frmBrowser *webSearch() const = 0;

    // Shows the dictionary browser (creating it first if needed) and brings it to the front.
    virtual void showDictionaryBrowser() = 0;
    // Opens an address in the dictionary browser, showing it if it is not on screen; returns
    // whether the address was opened (only http, https and about:blank are).
    virtual bool navigateDictionaryBrowser(const QString &address) = 0;
    // Gives the keyboard focus to the dictionary browser's page, or to its window while the
    // page is not shown (offline).
    virtual void focusDictionaryBrowser() = 0;
    // Shows Kesto's own article of a keyword, or of a topic, in the dictionary browser,
    // created and shown first if needed, online or not.
    virtual void showArticle(const QString &keyword) = 0;
    virtual void showTopic(const QString &topic) = 0;
    // The main window's toolbar: "Back", "Forward", "Stop", "Refresh", "Home" or "Search"
    // act on the dictionary browser if it exists; any other key does nothing.
    virtual void toolbarCommand(const QString &key) = 0;

    // A web search for the main window's search text in a fresh web-search window.
    virtual void openWebSearch() = 0;
    // Hides the web-search window if it exists.
    virtual void hideWebSearch() = 0;
    // Closes both windows.
    virtual void closeAll() = 0;
};

// What the browser module offers: the browser windows of one main window.
class WebModuleInterface
{
public:
    virtual ~WebModuleInterface() = default;
    virtual std::unique_ptr<WebWindowsInterface> createWebWindows(Session &session, BrowserHost &host) = 0;
};

// The browser module's file, as the build names it, in the program folder's plugins/.
QString WebModulePath(const QString &programFolder);

// Loads the browser module from a file, once per file for the life of the program (it is
// never unloaded: its windows may outlive any one caller). Returns null and sets `error` to
// a sentence fit for the user when the file is missing, is not the module, or cannot be
// loaded with the program; a damaged file never brings the program down.
WebModuleInterface *LoadWebModule(const QString &fileName, QString *error);

// A module built into the program itself (the tests link it in); while one is set,
// LoadWebModule returns it and reads no file. Null clears it.
void SetBuiltInWebModule(WebModuleInterface *module);

} // namespace kesto

#define KESTO_WEB_MODULE_IID "org.kesto.Kesto.WebModule/1"
Q_DECLARE_INTERFACE(kesto::WebModuleInterface, KESTO_WEB_MODULE_IID)
