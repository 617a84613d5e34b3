#pragma once

#include <functional>
#include <vector>

#include "dock/views/MenuEntries.h"

namespace wharfside {

inline constexpr const char* kOpenClockSettingsTitle = "Open Clock Settings…";

// The clock's context menu: "Open Clock Settings…" first when there is a settings action, then,
// after a divider, the dock's entries for the widget but the one that opens the same settings.
std::vector<MenuEntry> clockMenuEntries(const std::function<void()>& openSettings,
                                        const std::vector<MenuEntry>& dockEntries);

}  // namespace wharfside
