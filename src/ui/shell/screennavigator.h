#pragma once
#include <QtGlobal>

namespace kesto {

// A window is handed the session and the platform beside its navigator, and nothing more.
class Platform;
struct Session;
struct JournalQuery;

// The steps of the screen flow a window may take: which screen comes next, the tool windows
// any screen opens, and the end of the program. A window is handed this and nothing of the
// other windows; the shell carries each step out, creating a screen on first use and
// reusing it until it closes.
class ScreenNavigator
{
public:
    // The mode screen, centred.
    virtual void showModeScreen() = 0;
    // The querent details screen afresh (its boxes empty), centred.
    virtual void openQuerentScreen() = 0;
    // The spread and option screen afresh, centred.
    virtual void openSpreadScreen() = 0;
    // The same once the querent has been entered: first the main window, in its reading
    // arrangement, shows the querent just entered.
    virtual void openSpreadScreenForQuerent() = 0;
    // The main window in its dictionary arrangement with the dictionary browser.
    virtual void openDictionary() = 0;
    // Once the cast values are set: the card table inside the main window, which casts and
    // reports (AutoCast), or the manual pick screen (Manual).
    virtual void openAutomaticCast() = 0;
    virtual void openManualPick() = 0;
    // Once the cast values hold the cards entered from the user's own deck: the card table
    // lays them out and reports them.
    virtual void openOwnDeckReading() = 0;

    // The reading journal's window, the spread designer's and the decks', brought to the
    // front.
    virtual void showJournal() = 0;
    virtual void showSpreadDesigner() = 0;
    virtual void showDecks() = 0;
    // The journal's statistics over the readings the query's filter text and waiting time
    // select (an empty query: every kept reading), brought to the front.
    virtual void showStatistics(const JournalQuery &scope) = 0;
    // Shows a kept reading again in a fresh main window; false when the journal no longer
    // holds it.
    virtual bool reopenReading(qint64 id) = 0;

    // Closes every open window, ignoring failures, then ends the process.
    virtual void EndProgram() = 0;

protected:
    ScreenNavigator() = default;
    ~ScreenNavigator() = default;
    ScreenNavigator(const ScreenNavigator &) = delete;
    ScreenNavigator &operator=(const ScreenNavigator &) = delete;
};

} // namespace kesto
