#pragma once

#include <QIcon>
#include <QPoint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Uuid.h"

class QMenu;

namespace wharfside {

// One entry of an item's or a widget's context menu; an entry without a title is a divider.
struct MenuEntry {
    std::string title;
    // A symbol name ("checkmark", "trash", "play.fill", ...); empty for a bare title; a colour
    // ("#RRGGBB") for a title drawn in that colour without a symbol.
    std::string symbol;
    std::function<void()> action;
    // Shown in red: the entry takes something away.
    bool destructive = false;
    // Shown greyed and not choosable when false.
    bool enabled = true;
    // Opens the widget's settings window: a view with an entry of its own for that leaves it out.
    bool opensWidgetSettings = false;

    bool isDivider() const { return title.empty(); }
};

// The titles of the entries in order, dividers as empty texts.
std::vector<std::string> menuTitles(const std::vector<MenuEntry>& entries);

// The desktop's icon for a symbol name of the menus: one the dock draws, else the icon theme's
// counterpart; a null icon for a name without either.
QIcon menuSymbolIcon(const std::string& name);

// Adds the entries to the menu: dividers as separators, a "checkmark" entry as a checked one.
void fillMenu(QMenu& menu, const std::vector<MenuEntry>& entries);

// Shows the entries as a menu of the dock at the global position and waits until it closes.
void execMenu(const std::vector<MenuEntry>& entries, QPoint globalPosition, const Uuid& dock);

// Marks a menu as one of a dock's own: while it is open that dock stays in full view. Our menus
// have no parent widget (a menu inside a translucent dock would be translucent too), so the dock
// is told by this mark.
void markAsDockMenu(QMenu& menu, const Uuid& dock);
// The dock whose menu this is, also for a submenu of it; none for other menus.
std::optional<Uuid> dockOfMenu(const QMenu& menu);

}  // namespace wharfside
