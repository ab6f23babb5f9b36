#pragma once
#include "core/journal/journalstore.h"
#include "core/reading/currentreading.h"
#include "ui/shell/screennavigator.h"
#include "ui/widgets/screenwindow.h"

#include <QMainWindow>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPushButton;
class QPlainTextEdit;
class QTextEdit;
class QToolBar;

namespace kesto {

class KeywordPanel;
class LinkLabel;
class MdiBrowserHost;
class RichTextBox;
class TextEditRichText;
class WebWindowsInterface;

// The main window: a multiple-document frame whose client area hosts the card table and the
// dictionary's browser windows. Six panels are docked around the client area; which of them
// show depends on the mode (reading or dictionary arrangement). The window is never shown on
// its own: it becomes visible with its first child window.
class frmMDI : public ScreenWindow<QMainWindow>
{
    Q_OBJECT
public:
    // Design size of the frame, in twips.
    static constexpr int kDesignWidth = 15360;
    static constexpr int kDesignHeight = 11100;
    // The keyword list's height at the frame's minimum height, in twips: its heading and a
    // few rows.
    static constexpr int kMinimumListHeight = 1500;

    frmMDI(Session &session, Platform &platform, ScreenNavigator &navigator, QWidget *parent = nullptr);
    ~frmMDI() override;

    // Runs once each time the window is created.
    void MDIForm_Load();
    // The layout rule, applied on every resize of the frame; each step on its own.
    void MDIForm_Resize();
    void MDIForm_Unload();
    // Copies the querent's name, date of birth, country and question into the querent panel.
    void showQuerent();

    // Querent panel, reading display and bottom panel; toolbar, notice strip and keyword
    // search hidden.
    void applyReadingArrangement();
    // Toolbar, notice strip, keyword search and bottom panel; querent panel and reading
    // display hidden; the dictionary update enabled; the internet test run again. A keyword
    // list that could not be filled because another program holds the dictionary is
    // reported now, once.
    void applyDictionaryArrangement();

    // The reading display as the report writes it: rtbDisp1's rich-text operations.
    RichTextBox &readingDisplay();

    // What a selection at the caret of the reading display becomes when the card section
    // is written there: replaced by the section, or kept to follow it.
    enum class SelectionAtCaret { Replace, Keep };
    // Empties the reading display.
    void clearReadingDisplay();
    // Writes the report header (the spread, the querent) at the caret of the reading display.
    void writeReportHeader(const CurrentReading &reading);
    // Writes the card section at the caret in one layout pass, then puts the caret back at
    // the start of the display.
    void writeCardSection(const CurrentReading &reading, SelectionAtCaret selection);
    // The finished reading on screen (its querent, cast and report), if there is one.
    const JournalReading *shownReading() const { return m_shownReading ? &*m_shownReading : nullptr; }
    // Shows a kept reading's report exactly as it was written, the caret at its start.
    void showKeptReport(const JournalReading &reading);
    // Removes the text selected in the reading display.
    void removeReadingSelection();
    // Fills lstKeys with every keyword of the installed dictionary.
    void refillKeywordList();
    // The keyword search panel picLeft, whose handlers also serve File > Update.
    KeywordPanel *keywordPanel() const { return picLeft; }

    // Puts a window into the client area; showing it makes the frame visible.
    QMdiSubWindow *addChildWindow(QWidget *child);
    // Makes the frame visible (at its design size, centred) if it is not yet.
    void showFrame();
    // The dictionary browser and the web-search window of this frame. Their module (and
    // with it the web engine) is loaded at the first call; null when it cannot be, which is
    // told to the user once.
    WebWindowsInterface *webWindows();
    // The same if the module has been loaded; never loads it.
    WebWindowsInterface *loadedWebWindows() const { return m_webWindows.get(); }
    // A dictionary entry (by its address) or Kesto's own article (by its topic) in the
    // dictionary browser, in front of the other child windows and with the focus, the frame
    // active.
    void showDictionaryEntry(const QString &link);
    void showArticle(const QString &topic);

    void cmdExit_Click();
    void cmdRestart_Click();
    void cmdDonate_Click();
    void cmdDonate1_Click();
    void lblCobrand_Click();
    void lblFullBrand_Click();
    void TB_ButtonClick(QAction *button);
    // F6: from a window of the client area to the first panel control that takes the focus
    // (the keyword search, the reading display or Exit), or from the panels into the active
    // window of the client area.
    void switchKeyboardPane();

    // The View menu's zoom entries, for the card table to connect to itself.
    struct ZoomActions
    {
        QAction *zoomIn = nullptr;
        QAction *zoomOut = nullptr;
        QAction *actualSize = nullptr;
        QAction *fitToWindow = nullptr;
        // Checkable: while it is checked, every table laid out fits the window.
        QAction *alwaysFit = nullptr;
    };
    ZoomActions zoomActions() const
    {
        return {mnuZoomIn, mnuZoomOut, mnuActualSize, mnuFitToWindow, mnuAlwaysFitToWindow};
    }

Q_SIGNALS:
    // A finished reading was kept in the journal under this id.
    void readingKept(qint64 id);
    // Trouble with the journal while keeping a reading, in the user's words: to be told once
    // the cast is over, as its input guard would hold back the click on a message box.
    void journalTrouble(const QString &message);
    // The journal holds other readings than before: an import added some, or a restore
    // replaced it.
    void journalChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanels();
    void buildMenus();
    // The smallest frame at which the panels' controls neither overlap nor leave the frame.
    QSize minimumFrameSize() const;

    // Turns clickable web addresses on in the reading display.
    void enableLinkDetection();
    void disableLinkDetection();
    // Hands a toolbar button's key to the dictionary browser.
    void dictionaryBrowserCommand(const QString &key);
    // Connects File > Update to the keyword panel's handler.
    void connectDictionaryHandlers();
    // Remembers the reading just finished on screen and keeps it in the journal; trouble with
    // the journal is told once the cast is over and never touches the reading on screen.
    void keepFinishedReading(const CurrentReading &reading);

    QMdiArea *mdiArea = nullptr;

    // Panels, in docking order.
    QToolBar *TB = nullptr;
    QWidget *picTop2 = nullptr;
    QWidget *picTop = nullptr;
    KeywordPanel *picLeft = nullptr;
    QWidget *picRight = nullptr;
    QWidget *picBottom = nullptr;

    // picTop2
    QLabel *lblNotice = nullptr;
    QPushButton *cmdDonate1 = nullptr;

    // picBottom
    QPushButton *cmdRestart = nullptr;
    QPushButton *cmdDonate = nullptr;
    QPushButton *cmdExit = nullptr;
    LinkLabel *lblCobrand = nullptr;
    LinkLabel *lblFullBrand = nullptr;

    // Menus
    QMenu *mnuFile = nullptr;
    QAction *mnuUpdateKey = nullptr;
    QAction *mnuStart = nullptr;
    QAction *mnuExit = nullptr;
    QMenu *mnuHelp = nullptr;
    // The reading journal and the reading on screen on paper.
    QMenu *mnuJournal = nullptr;
    QMenu *mnuSpreads = nullptr;
    QAction *mnuReadingJournal = nullptr;
    QAction *mnuStatistics = nullptr;
    QAction *mnuPrintReading = nullptr;
    QAction *mnuExportPdf = nullptr;
    // View, in the reading arrangement: the card table's zoom.
    QMenu *mnuView = nullptr;
    QAction *mnuZoomIn = nullptr;
    QAction *mnuZoomOut = nullptr;
    QAction *mnuActualSize = nullptr;
    QAction *mnuFitToWindow = nullptr;
    // Remembered in the user's settings.
    QAction *mnuAlwaysFitToWindow = nullptr;

    // picTop: the querent panel, filled by showQuerent().
    QLabel *lblName = nullptr;
    QLineEdit *txtName = nullptr;
    QLabel *lblDOB = nullptr;
    QLineEdit *txtDOB = nullptr;
    QLabel *lblCountry = nullptr;
    QLineEdit *txtCountry = nullptr;
    QLabel *lblQ = nullptr;
    QPlainTextEdit *txtQ = nullptr;

    // picRight: the reading display, written through the operations above.
    QTextEdit *rtbDisp1 = nullptr;

    Session &m_session;
    Platform &m_platform;
    ScreenNavigator &m_nav;
    std::unique_ptr<TextEditRichText> m_display;
    // Declared in this order so that the browser windows go before the host they read from.
    std::unique_ptr<MdiBrowserHost> m_browserHost;
    std::unique_ptr<WebWindowsInterface> m_webWindows;
    bool m_webModuleTroubleTold = false;
    std::optional<JournalReading> m_shownReading;
};

} // namespace kesto
