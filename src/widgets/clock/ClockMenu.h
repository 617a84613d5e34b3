#pragma once

#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace wharfside {

inline constexpr const char* kOpenClockSettingsTitle = "Open Clock Settings…";

// Arranges a context menu the web view filled for the clock: drops a settings entry of an earlier
// opening, leading separators and the reload entries, then puts "Open Clock Settings…" first, with
// a separator after it when anything follows. Without a handler there is no settings entry.
void arrangeClockMenu(QMenu& menu, const std::vector<QAction*>& reloads,
                      const std::function<void()>& openSettings);

// Removes every action of the reload kind: one of `reloads`, or titled "Reload", "Reload Page" or
// "Reload This Page" whatever the case and the white space around it.
void removeReloadItems(QMenu& menu, const std::vector<QAction*>& reloads);

}  // namespace wharfside
