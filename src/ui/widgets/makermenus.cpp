/*
 * Builds the maker's menus on a main window from two constant tables. kEntries says which actions
 * exist, in what order, where they sit and which maker page each opens, and kRewordings replaces
 * the usual caption of the Help menu or of an entry for one wording. addSpreadAndDeckMenus adds
 * the Spreads and Decks menus with one action each.
 */
#include "ui/widgets/makermenus.h"

#include "core/online/modhelp.h"
#include "ui/widgets/actions.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace kesto {

namespace {

enum class Where { HelpMenu, MenuBar };

// One maker entry: its object name, where it sits, whether a separator comes before it,
// the page it opens (none for About) and its usual caption.
struct MakerEntry
{
    const char16_t *name;
    Where where;
    bool separatorBefore;
    const char16_t *page;
    const char16_t *caption;
};

constexpr char16_t kHelpMenu[] = u"mnuHelp";

// Table order is menu order: the Help entries appear under Help in this order, and the two
// menu-bar entries follow the Help menu on the bar.
constexpr MakerEntry kEntries[] = {
    {u"mnuOnline", Where::HelpMenu, false, page::help, u"&Online Help"},
    {u"mnuVisit", Where::HelpMenu, false, page::home, u"&Visit Us Online"},
    {u"mnuUpdate", Where::HelpMenu, true, page::download, u"Check for Software &Update"},
    {u"mnuAbout", Where::HelpMenu, true, nullptr, u"&About Software"},
    {u"mnuDonate", Where::MenuBar, false, page::donate, u"Donate"},
    {u"mnuMakeMoney", Where::MenuBar, false, page::fullyBranded, u"Make Money &Online"},
};

// The captions a screen words its own way, by object name (the Help menu's included).
struct Rewording
{
    MakerMenuWording wording;
    const char16_t *name;
    const char16_t *caption;
};

constexpr Rewording kRewordings[] = {
    {MakerMenuWording::Querent, kHelpMenu, u"Help"},
    {MakerMenuWording::Querent, u"mnuOnline", u"Onine &Help"},
    {MakerMenuWording::Querent, u"mnuVisit", u"Visit Us &Online"},
    {MakerMenuWording::Querent, u"mnuUpdate", u"Check For Software Update"},
    {MakerMenuWording::Querent, u"mnuAbout", u"About &Software"},
    {MakerMenuWording::MainWindow, u"mnuDonate", u"&Donate"},
};

// The first rewording that matches both wording and name wins, otherwise the usual caption:
// Querent with mnuAbout gives "About &Software", while MainWindow with mnuAbout keeps "&About
// Software".
QString captionFor(MakerMenuWording wording, const char16_t *name, const char16_t *usual)
{
    const QStringView wanted(name);
    for (const Rewording &r : kRewordings) {
        if (r.wording == wording && wanted == QStringView(r.name))
            return QString::fromUtf16(r.caption);
    }
    return QString::fromUtf16(usual);
}

} // namespace

QMenu *addMakerMenus(QMainWindow *window, MakerMenuWording wording, Platform &platform, std::function<void()> showAbout)
{
    QMenuBar *bar = window->menuBar();
    QMenu *help = bar->addMenu(captionFor(wording, kHelpMenu, u"&Help"));
    help->setObjectName(QString::fromUtf16(kHelpMenu));
    for (const MakerEntry &entry : kEntries) {
        auto *action = new QAction(captionFor(wording, entry.name, entry.caption), window);
        action->setObjectName(QString::fromUtf16(entry.name));
        if (entry.where == Where::HelpMenu) {
            if (entry.separatorBefore)
                help->addSeparator();
            help->addAction(action);
        } else {
            bar->addAction(action);
        }
        if (entry.page) {
            const QStringView page(entry.page);
            // platform is captured by reference, so it must outlive the window, which owns the
            // actions and their connections.
            QObject::connect(action, &QAction::triggered, window, [&platform, page] { OpenMakerPage(platform, page); });
        } else {
            // An entry without a page (only About in the table) calls showAbout, which is copied
            // into each such connection.
            QObject::connect(action, &QAction::triggered, window, showAbout);
        }
    }
    return help;
}

QMenu *addSpreadAndDeckMenus(QMainWindow *window, std::function<void()> designSpreads,
                             std::function<void()> chooseDecks)
{
    // Both menus are appended to the bar, so their place follows the order in which this function
    // and addMakerMenus are called.
    QMenu *spreads = window->menuBar()->addMenu(QStringLiteral("&Spreads"));
    spreads->setObjectName(QStringLiteral("mnuSpreads"));
    QAction *design = makeAction(QStringLiteral("mnuDesignSpreads"), QStringLiteral("&Design Spreads..."), window);
    spreads->addAction(design);
    // Each callback is moved into its connection, which lasts as long as the window; the Spreads
    // menu is what the function returns.
    QObject::connect(design, &QAction::triggered, window, std::move(designSpreads));
    QMenu *decks = window->menuBar()->addMenu(QStringLiteral("&Decks"));
    decks->setObjectName(QStringLiteral("mnuDecks"));
    QAction *choose = makeAction(QStringLiteral("mnuChooseDecks"), QStringLiteral("&Decks..."), window);
    decks->addAction(choose);
    QObject::connect(choose, &QAction::triggered, window, std::move(chooseDecks));
    return spreads;
}

} // namespace kesto
