#include "ui/shell/shell.h"

#include "ui/decks/frmdecks.h"
#include "ui/spreads/frmspreaddesigner.h"

#include "ui/journal/frmjournal.h"
#include "ui/journal/frmstatistics.h"
#include "ui/widgets/twipsplacement.h"

#include "core/platform/platform.h"
#include "core/session/session.h"
#include "ui/mainwindow/frmmdi.h"
#include "ui/screens/frmauto.h"
#include "ui/screens/frmfront.h"
#include "ui/screens/frmmanual.h"
#include "ui/screens/frmtarot.h"
#include "ui/shell/frmopen.h"
#include "ui/web/webmodule.h"
#include "ui/widgets/keyboard.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QWidget>

namespace kesto {

namespace {

// A screen that has been closed is on its way out: closing cleared its delete-on-close mark
// and scheduled the deletion. It is never shown again; the next use creates a fresh one.
template<class Screen>
Screen *liveScreen(QPointer<Screen> &pointer)
{
    if (pointer && !pointer->testAttribute(Qt::WA_DeleteOnClose))
        pointer = nullptr;
    return pointer.data();
}

} // namespace

template<class Screen, class Make, class Load>
Screen *Shell::single(QPointer<Screen> &instance, Make make, Load load)
{
    if (!liveScreen(instance)) {
        instance = make();
        load(*instance);
    }
    return instance.data();
}

Shell::Shell(Session &session, QObject *parent) : QObject(parent), m_session(session) { ShowKeyboardFocusEverywhere(); }

Shell::~Shell()
{
    m_ending = true;
    delete m_manual.data();
    delete m_tarot.data();
    delete m_front.data();
    delete m_mdi.data();
    delete m_open.data();
}

Platform &Shell::platform() { return m_session.platform; }

frmOpen *Shell::modeScreen()
{
    return single(
        m_open, [this] { return new frmOpen(m_session, platform(), *this); },
        [this](frmOpen &screen) {
            screen.Form_Load();
            // Its load ends the program when the content folders are missing.
            if (m_ending)
                delete &screen;
        });
}

void Shell::showModeScreen()
{
    if (frmOpen *screen = modeScreen())
        screen->showCentred();
}

frmFront *Shell::querentScreen()
{
    return single(
        m_front, [this] { return new frmFront(m_session, platform(), *this); },
        [](frmFront &screen) { screen.Form_Load(); });
}

frmTarot *Shell::spreadScreen()
{
    return single(
        m_tarot, [this] { return new frmTarot(m_session, platform(), *this); },
        [](frmTarot &screen) { screen.Form_Load(); });
}

frmMDI *Shell::mainWindow()
{
    return single(
        m_mdi,
        [this] {
            auto *frame = new frmMDI(m_session, platform(), *this);
            // An open journal window lists a reading as soon as it is kept.
            connect(frame, &frmMDI::readingKept, this, [this] {
                if (m_journal)
                    m_journal->reload();
            });
            // ... and the journal as an import or a restore from the Journal menu left it.
            connect(frame, &frmMDI::journalChanged, this, [this] {
                if (m_journal)
                    m_journal->reload();
            });
            // Trouble with the journal is told once the cast that kept the reading is over.
            connect(
                frame, &frmMDI::journalTrouble, this,
                [this](const QString &message) { platform().message(message, MessageIcon::Information); },
                Qt::QueuedConnection);
            return frame;
        },
        [](frmMDI &frame) { frame.MDIForm_Load(); });
}

frmMDI *Shell::existingMainWindow() { return liveScreen(m_mdi); }

void Shell::openQuerentScreen() { querentScreen()->showCentred(); }

void Shell::openSpreadScreen() { spreadScreen()->showCentred(); }

void Shell::openSpreadScreenForQuerent()
{
    frmMDI *frame = mainWindow();
    frame->applyReadingArrangement();
    frame->showQuerent();
    openSpreadScreen();
}

void Shell::openDictionary()
{
    mainWindow()->applyDictionaryArrangement();
    showDictionaryBrowser();
}

// The dictionary browser opens as a child window of the main window and so brings the frame
// into view.
void Shell::showDictionaryBrowser()
{
    if (WebWindowsInterface *web = mainWindow()->webWindows())
        web->showDictionaryBrowser();
}

frmAuto *Shell::makeCardTable(frmMDI *frame)
{
    auto *table = new frmAuto(m_session, platform());
    // The table reports into the main window and opens the dictionary's pages there.
    connect(table, &frmAuto::reportHeaderRequested, frame, [frame](const CurrentReading &reading) {
        frame->clearReadingDisplay();
        frame->writeReportHeader(reading);
    });
    connect(table, &frmAuto::cardSectionRequested, frame, [frame](const CurrentReading &reading) {
        frame->writeCardSection(reading, frmMDI::SelectionAtCaret::Replace);
    });
    connect(table, &frmAuto::dictionaryEntryRequested, frame, &frmMDI::showDictionaryEntry);
    connect(table, &frmAuto::articleRequested, frame, &frmMDI::showArticle);
    // The main window's View menu works on this table while it lives. The table learns
    // whether every layout fits before it has a window to fit in.
    const frmMDI::ZoomActions zoom = frame->zoomActions();
    if (zoom.zoomIn) {
        connect(zoom.zoomIn, &QAction::triggered, table, &frmAuto::zoomIn);
        connect(zoom.zoomOut, &QAction::triggered, table, &frmAuto::zoomOut);
        connect(zoom.actualSize, &QAction::triggered, table, &frmAuto::actualSize);
        connect(zoom.fitToWindow, &QAction::triggered, table, &frmAuto::fitToWindow);
    }
    if (zoom.alwaysFit) {
        table->setAlwaysFit(zoom.alwaysFit->isChecked());
        connect(zoom.alwaysFit, &QAction::toggled, table, &frmAuto::setAlwaysFit);
    }

    QMdiSubWindow *window = frame->addChildWindow(table);
    m_autoWindow = window;
    table->setHostWindow(window);
    window->adjustSize();
    // On screen before its load, so that the cards can be seen arriving one by one.
    window->show();
    return table;
}

frmAuto *Shell::cardTable()
{
    return single(
        m_auto,
        [this] {
            frmMDI *frame = existingMainWindow();
            if (!frame) {
                frame = mainWindow();
                frame->applyReadingArrangement();
            }
            return makeCardTable(frame);
        },
        [](frmAuto &table) { table.Form_Load(); });
}

frmAuto *Shell::existingCardTable() { return liveScreen(m_auto); }

void Shell::closeCardTable()
{
    frmAuto *table = existingCardTable();
    if (!table)
        return;
    if (m_autoWindow)
        m_autoWindow->close();
    else
        table->close();
}

frmManual *Shell::manualPickScreen()
{
    return single(
        m_manual,
        [this] {
            auto *screen = new frmManual(m_session, platform(), *this);
            // The pick's requests go to the main window and its card table, each made when
            // first asked for.
            connect(screen, &frmManual::readingSelectionRemovalRequested, this,
                    [this] { mainWindow()->removeReadingSelection(); });
            connect(screen, &frmManual::showPositionRequested, this, [this](const LaidCard &card) {
                if (frmAuto *table = cardTable())
                    table->layCard(card);
            });
            connect(screen, &frmManual::readingLaidOut, this, [this] {
                frmMDI *frame = mainWindow();
                frame->showFrame();
                // The card section goes in at the caret; a selection there is kept and
                // follows the section instead of being replaced by it.
                frame->writeCardSection(m_session.reading, frmMDI::SelectionAtCaret::Keep);
                frame->showFrame();
                frame->raise();
                frame->activateWindow();
                if (frmAuto *table = existingCardTable())
                    table->focusFirstCard();
            });
            return screen;
        },
        [](frmManual &screen) { screen.Form_Load(); });
}

frmManual *Shell::existingManualPickScreen() { return liveScreen(m_manual); }

void Shell::openAutomaticCast()
{
    // A new reading always gets a fresh table: nothing of an earlier cast shows through.
    closeCardTable();
    frmAuto *table = cardTable();
    if (table && m_autoWindow)
        m_autoWindow->move(0, 0);
    if (table)
        table->focusFirstCard();
}

void Shell::openOwnDeckReading() { openAutomaticCast(); }

void Shell::openManualPick()
{
    // A card table left by an earlier reading is closed; the pick creates its own.
    closeCardTable();
    manualPickScreen();
}

void Shell::showJournal()
{
    if (!m_journal)
        m_journal = new frmJournal(m_session, platform(), *this);
    else
        m_journal->reload();
    if (!m_journal->isVisible())
        kesto::showCentred(m_journal, CentreFit::AsIs);
    m_journal->raise();
    m_journal->activateWindow();
}

frmJournal *Shell::existingJournal() { return m_journal.data(); }

void Shell::showStatistics(const JournalQuery &scope)
{
    // One statistics window: asked again, it covers the readings asked for now.
    if (!m_statistics)
        m_statistics = new frmStatistics(m_session, platform(), scope);
    else
        m_statistics->setScope(scope);
    if (!m_statistics->isVisible())
        kesto::showCentred(m_statistics, CentreFit::AsIs);
    m_statistics->raise();
    m_statistics->activateWindow();
}

frmStatistics *Shell::existingStatistics() { return m_statistics.data(); }

void Shell::showSpreadDesigner()
{
    if (!m_designer) {
        UserSpreadStore *store = m_session.userSpreads();
        if (!store) {
            platform().message(QStringLiteral("Your own spreads cannot be kept: Kesto has no folder of yours to "
                                              "keep them in."),
                               MessageIcon::Error);
            return;
        }
        if (const QString trouble = store->takeProblemMessage(); !trouble.isEmpty())
            platform().message(trouble, MessageIcon::Error);
        m_designer = new frmSpreadDesigner(*store, platform());
        m_designer->setAttribute(Qt::WA_DeleteOnClose);
        // The spread screen lists the user's spreads: it reads them again whenever they change.
        connect(m_designer, &frmSpreadDesigner::spreadsChanged, this, [this] {
            if (frmTarot *screen = liveScreen(m_tarot))
                screen->refreshUserSpreads();
        });
    }
    if (!m_designer->isVisible())
        kesto::showCentred(m_designer, CentreFit::AsIs);
    m_designer->raise();
    m_designer->activateWindow();
}

frmSpreadDesigner *Shell::existingSpreadDesigner() { return m_designer.data(); }

void Shell::showDecks()
{
    if (!m_decks) {
        m_decks = new frmDecks(m_session, platform());
        m_decks->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (!m_decks->isVisible())
        kesto::showCentred(m_decks, CentreFit::AsIs);
    m_decks->raise();
    m_decks->activateWindow();
}

frmDecks *Shell::existingDecks() { return m_decks.data(); }

bool Shell::reopenReading(qint64 id)
{
    JournalStore *journal = m_session.journal.store();
    const std::optional<JournalReading> kept = journal ? journal->reading(id) : std::nullopt;
    if (!kept)
        return false;

    // The screens of a reading in progress, and the main window with whatever it shows, close
    // as when a reading moves on; the kept reading gets a fresh main window.
    if (frmOpen *screen = liveScreen(m_open))
        screen->closeForNavigation();
    if (frmFront *screen = liveScreen(m_front))
        screen->closeForNavigation();
    if (frmTarot *screen = liveScreen(m_tarot))
        screen->closeForNavigation();
    if (frmManual *screen = liveScreen(m_manual))
        screen->closeForNavigation();
    if (frmMDI *frame = existingMainWindow())
        frame->closeForNavigation();

    kept->restoreInto(m_session.reading);
    m_session.reading.readingMode = FlagTrue;
    // The deck it was cast with shows its cards; one deleted since gives Kesto's own deck.
    if (DeckStore *decks = m_session.decks(); !m_session.reading.deckId.isEmpty() && !(decks && decks->deck(m_session.reading.deckId))) {
        m_session.reading.deckId.clear();
        platform().message(QStringLiteral("The deck this reading was cast with has been deleted; its cards are "
                                          "shown from Kesto's own deck."),
                           MessageIcon::Information);
    }
    frmMDI *frame = mainWindow();
    frame->applyReadingArrangement();

    m_auto = makeCardTable(frame);
    m_autoWindow->move(0, 0);
    m_auto->layOutKeptReading(m_session.reading);
    frame->showKeptReport(*kept);
    frame->showFrame();
    frame->raise();
    frame->activateWindow();
    m_auto->focusFirstCard();
    return true;
}

void Shell::EndProgram()
{
    if (m_ending)
        return;
    m_ending = true;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        QPointer<QWidget> guard(window);
        if (guard && guard->isVisible())
            guard->close();
    }
    // The main window exists before it is first shown; it is closed all the same, so that
    // its unload runs.
    if (frmMDI *frame = liveScreen(m_mdi))
        frame->close();
    platform().endProcess();
}

} // namespace kesto
