#include "widgets/clock/ClockMenu.h"

#include <algorithm>

namespace wharfside {

std::vector<MenuEntry> clockMenuEntries(const std::function<void()>& openSettings,
                                        const std::vector<MenuEntry>& dockEntries) {
    std::vector<MenuEntry> entries;
    if (openSettings) entries.push_back({kOpenClockSettingsTitle, "", openSettings});
    const auto dock = std::find_if(dockEntries.begin(), dockEntries.end(),
                                   [](const MenuEntry& entry) { return !entry.isDivider(); });
    if (dock == dockEntries.end()) return entries;
    if (!entries.empty()) entries.push_back({});
    entries.insert(entries.end(), dock, dockEntries.end());
    return entries;
}

}  // namespace wharfside
