#include "widgets/clock/ClockMenu.h"

namespace wharfside {

std::vector<MenuEntry> clockMenuEntries(const std::function<void()>& openSettings,
                                        const std::vector<MenuEntry>& dockEntries) {
    std::vector<MenuEntry> entries;
    if (openSettings) entries.push_back({kOpenClockSettingsTitle, "", openSettings});
    // The dock's entries after a divider, without the one that opens the same settings again; no
    // divider leads, and none follows another.
    std::vector<MenuEntry> dock;
    for (const MenuEntry& entry : dockEntries) {
        if (openSettings && entry.opensWidgetSettings) continue;
        if (entry.isDivider() && (dock.empty() || dock.back().isDivider())) continue;
        dock.push_back(entry);
    }
    if (!dock.empty() && dock.back().isDivider()) dock.pop_back();
    if (dock.empty()) return entries;
    if (!entries.empty()) entries.push_back({});
    entries.insert(entries.end(), dock.begin(), dock.end());
    return entries;
}

}  // namespace wharfside
