#pragma once
#include <functional>

class QMainWindow;
class QMenu;

namespace kesto {

class Platform;

// The screens whose maker menus are worded differently from the rest.
enum class MakerMenuWording { Standard, Querent, MainWindow };

// Adds the maker's menus to the window's menu bar, after what is there: the Help menu
// (online help, visit us, check for updates, about) and the Donate and Make Money entries.
// Each page entry opens its maker page; About runs showAbout. Returns the Help menu.
QMenu *addMakerMenus(QMainWindow *window, MakerMenuWording wording, Platform &platform,
                     std::function<void()> showAbout);

// Adds the menus of the user's own spreads and decks to the window's menu bar, after what is
// there: Spreads with Design Spreads..., which runs designSpreads, and Decks with Decks...,
// which runs chooseDecks. Returns the Spreads menu.
QMenu *addSpreadAndDeckMenus(QMainWindow *window, std::function<void()> designSpreads,
                             std::function<void()> chooseDecks);

} // namespace kesto
