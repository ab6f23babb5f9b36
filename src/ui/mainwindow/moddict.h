#pragma once
#include "core/dictionary/dictsearch.h"
#include "core/platform/platform.h"
#include "ui/mainwindow/dockpanel.h"

#include <QString>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace kesto {

struct Session;

// The browser windows as the keyword panel uses them.
class DictionaryBrowsers
{
public:
    virtual ~DictionaryBrowsers() = default;
    // Closes the web-search window if it is open and opens it anew; its load searches for
    // the search box's text.
    virtual void openWebSearch() = 0;
    // Shows the dictionary browser, creating it if it is gone, in front of the other windows.
    virtual void showDictionaryBrowser() = 0;
    // Hides the web-search window if it is open.
    virtual void hideWebSearch() = 0;
    // Opens an address (or a keyword, as an address) in the dictionary browser, creating the
    // browser if it is gone; a browser that was gone comes on screen.
    virtual void navigateDictionaryBrowser(const QString &address) = 0;
    // Shows Kesto's own article of a keyword in the dictionary browser, online or not.
    virtual void showArticle(const QString &keyword) { Q_UNUSED(keyword) }
};

// The main window's keyword panel picLeft: the three search kinds, the search box, Search,
// the keyword list and Display, with their handlers, and the handler of File > Update. The
// search rules and the merge are the dictionary core's: a handler reads the panel's state,
// asks the core what to do, and applies the answer here (the list, the search box,
// DictionaryLink, the message with the focus put back into the search box) and to the
// browser windows it was given. It knows nothing of the window that holds it.
class KeywordPanel : public DockPanel
{
    Q_OBJECT
public:
    // Design size, in twips.
    static constexpr int kDesignWidth = 2925;
    static constexpr int kDesignHeight = 8820;

    // `browsers` are the holder's own browser windows, which the panel keeps.
    KeywordPanel(Session &session, std::unique_ptr<DictionaryBrowsers> browsers, QWidget *parent);
    ~KeywordPanel() override;

    // What the handlers read: the search kind, the search box's text, the listed and the
    // selected rows, and the folder of the dictionary they search.
    DictionaryPanel state() const;
    // Applies a handler's answer in its order: the list, the search box, DictionaryLink, the
    // message (then the focus to the search box), the browser step. `automatic` is a refill
    // the search box makes by itself, which says that the dictionary is in use once per lock.
    void apply(const DictionaryAction &action, bool automatic = false);

    // The search box's text, exactly as typed.
    QString searchText() const;
    // Puts the keyboard focus into the search box; false when it cannot take it now (the
    // panel is hidden or disabled).
    bool focusSearchBox();
    // The layout rule's steps for this panel, each on its own, for a frame of the given
    // height in twips: the panel's height, the list's height, Display under the list, the
    // controls' left edge and their widths.
    void applyLayoutRule(int frameHeight);
    // Sets the list's only column to the list's width - 200 twips; false when the list is too
    // narrow for it.
    bool sizeKeywordColumn();

    // Adds one row per keyword of the installed dictionary, in read order. It does not clear
    // the list first. A dictionary held locked by another program adds nothing and is
    // remembered for reportKeywordListInUse.
    void FillKeywordList();
    // Tells the user, once, that the last FillKeywordList found the dictionary in use by
    // another program; nothing otherwise. The dictionary arrangement calls it, so that the
    // message comes when the dictionary opens and never during a reading. While the window
    // that holds the panel is not on screen yet, the message waits until it is.
    void reportKeywordListInUse();
    // Acts on Enter (code 13) only.
    void txtKey_KeyPress(int keyAscii);
    void cmdSearch_Click();
    void cmdDisplay_Click();
    void lstKeys_Click();
    void lstKeys_DblClick();
    void txtKey_Change();
    // File > Update, while its menu entry is enabled.
    void mnuUpdateKey_Click();
    // The keyword list's context menu, "Kesto Article": the keyword's own article, in front of
    // the web-search window.
    void showKestoArticle(const QString &keyword);

    // The folder whose tarot.dll every dictionary action reads (see DictionaryStore).
    QString dictionaryFolder() const;

    // Replaces the browser windows (null restores the holder's own).
    void setBrowsers(DictionaryBrowsers *browsers);
    // The progress window's timer interval.
    void setProgressTick(int milliseconds) { m_progressTickMs = milliseconds; }
    // How long the update waits for another program's lock on the installed dictionary.
    void setBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void tellInUse();
    void setKeywords(const QStringList &keys);
    void tell(const QString &text, MessageIcon icon = MessageIcon::Information);
    void runBrowserStep(BrowserStep step, const QString &address);

    QRadioButton *optWildCard = nullptr;
    QRadioButton *optExact = nullptr;
    QRadioButton *optGoogle = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *txtKey = nullptr;
    QPushButton *cmdSearch = nullptr;
    QTreeWidget *lstKeys = nullptr;
    QPushButton *cmdDisplay = nullptr;

    Session &m_session;
    // The window that holds the panel, watched for coming on screen; it outlives the panel.
    QWidget *m_window = nullptr;
    std::unique_ptr<DictionaryBrowsers> m_ownBrowsers;
    DictionaryBrowsers *m_browsers = nullptr;
    int m_progressTickMs;
    int m_busyTimeoutMs;
    bool m_updating = false;
    bool m_listInUse = false;
    // The in-use message waits for the window to come on screen.
    bool m_inUseWhenShown = false;
    // The in-use message has been shown since the dictionary was last read: the emptied
    // search box, which refills the list by itself, does not show it again for the same lock.
    bool m_inUseTold = false;
};

} // namespace kesto
