#pragma once
#include "ui/shell/screennavigator.h"

#include <QObject>
#include <QPointer>

class QMdiSubWindow;

namespace kesto {

class Platform;
struct Session;
class frmAuto;
class frmDecks;
class frmFront;
class frmJournal;
class frmSpreadDesigner;
class frmStatistics;
class frmMDI;
class frmManual;
class frmOpen;
class frmTarot;

// Owns the single instances of the screens and the flow between them. A screen is created
// on first use (running its load handler), destroyed when it closes, and created afresh on
// the next use. The windows are handed the session, the platform and the shell as their
// navigator; the shell connects what the card table, the close-up and the manual pick ask
// for to the main window that answers it.
class Shell : public QObject, public ScreenNavigator
{
    Q_OBJECT
public:
    explicit Shell(Session &session, QObject *parent = nullptr);
    ~Shell() override;

    Session &session() { return m_session; }
    Platform &platform();

    // The mode screen: created and loaded on first use; null when its load ended the program.
    frmOpen *modeScreen();
    void showModeScreen() override;

    // The querent details screen, the spread screen and the main window: each created and
    // loaded on first use, and afresh once it has been closed.
    frmFront *querentScreen();
    frmTarot *spreadScreen();
    frmMDI *mainWindow();
    // The main window if it exists and has not been closed; never creates it.
    frmMDI *existingMainWindow();

    // The card table, a child window of the main window: created on first use, shown in the
    // main window's client area (which brings the main window into view) and loaded, which
    // casts an automatic reading or clears the table for a manual one.
    frmAuto *cardTable();
    // The card table if it exists and has not been closed; never creates it.
    frmAuto *existingCardTable();
    // The manual pick screen: created and loaded (which shows it) on first use.
    frmManual *manualPickScreen();
    frmManual *existingManualPickScreen();

    // Opens the querent details screen afresh (its boxes empty), centred.
    void openQuerentScreen() override;
    // Opens the spread and option screen afresh, centred.
    void openSpreadScreen() override;
    // Next on the querent screen of a reading: the main window in its reading arrangement
    // shows the querent just entered (a frame left from an earlier pass, Back from the spread
    // screen, was loaded with the previous one), then the spread screen opens.
    void openSpreadScreenForQuerent() override;
    // Continue on the mode screen, Tarot Dictionary (tarot.dll present): the main window in
    // its dictionary arrangement with the dictionary browser.
    void openDictionary() override;
    // AutoCast on the spread screen, once the cast values are set: the card table inside the
    // main window, which casts and reports, placed at the client area's top left.
    void openAutomaticCast() override;
    // Manual on the spread screen, once the cast values are set: the manual pick screen.
    void openManualPick() override;
    // A reading entered from the user's own deck, once the cast values hold its cards: the card
    // table lays them out and writes the report as it loads, as it does for a cast.
    void openOwnDeckReading() override;

    // The reading journal's window, created on first use and brought to the front.
    void showJournal() override;
    frmJournal *existingJournal();
    // The journal's statistics window, created on first use (asked again, it covers the
    // readings asked for now) and brought to the front.
    void showStatistics(const JournalQuery &scope) override;
    frmStatistics *existingStatistics();
    // The spread designer's window, created on first use and brought to the front; when the
    // user's spreads cannot be kept (no data folder), a message says so instead.
    void showSpreadDesigner() override;
    frmSpreadDesigner *existingSpreadDesigner();
    // The window of the decks Kesto reads with, created on first use and brought to the front.
    void showDecks() override;
    frmDecks *existingDecks();
    // Shows a kept reading again: the main window afresh in its reading arrangement with the
    // reading's querent, its cards laid out on a new card table as they lay, and its report
    // as it was written. The screens of a reading in progress close as they do when a
    // reading moves on. False when the journal no longer holds the reading.
    bool reopenReading(qint64 id) override;

    // Closes every open window, ignoring failures, then ends the process.
    void EndProgram() override;
    bool isEnding() const { return m_ending; }

private:
    // The single instance a pointer keeps: the live one, or else one made by make(), kept,
    // and loaded by load(); null when the load closed it again.
    template<class Screen, class Make, class Load>
    Screen *single(QPointer<Screen> &instance, Make make, Load load);
    // A new card table, connected to the main window's report, View menu and dictionary, in
    // its child window of the frame's client area, shown.
    frmAuto *makeCardTable(frmMDI *frame);
    // Shows the dictionary browser inside the main window.
    void showDictionaryBrowser();
    // Closes the card table of an earlier reading, if one is still open.
    void closeCardTable();

    Session &m_session;
    QPointer<frmOpen> m_open;
    QPointer<frmFront> m_front;
    QPointer<frmTarot> m_tarot;
    QPointer<frmMDI> m_mdi;
    QPointer<frmAuto> m_auto;
    QPointer<QMdiSubWindow> m_autoWindow;
    QPointer<frmManual> m_manual;
    QPointer<frmJournal> m_journal;
    QPointer<frmStatistics> m_statistics;
    QPointer<frmSpreadDesigner> m_designer;
    QPointer<frmDecks> m_decks;
    bool m_ending = false;
};

} // namespace kesto
