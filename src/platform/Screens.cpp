/*
 * Matches two snapshots of the screen list by runtime id to tell what changed, and picks the main
 * screen out of a freshly read list.
 */
#include "Screens.h"

#include <algorithm>

namespace wharfside::platform {

namespace {

// The result points into `screens`, so it holds only while that vector lives and is not modified.
const ScreenInfo* findScreen(const std::vector<ScreenInfo>& screens, const std::string& runtimeId) {
    auto it = std::find_if(screens.begin(), screens.end(),
                           [&](const ScreenInfo& screen) { return screen.runtimeId == runtimeId; });
    return it == screens.end() ? nullptr : &*it;
}

}  // namespace

// With ids 1 and 2 before, and 2 with a new frame and 3 after, `added` holds 3, `changed` the new
// 2 and `removed` the old 1.
ScreenChanges compareScreens(const std::vector<ScreenInfo>& before, const std::vector<ScreenInfo>& after) {
    ScreenChanges changes;
    for (const auto& screen : after) {
        const ScreenInfo* previous = findScreen(before, screen.runtimeId);
        if (!previous)
            changes.added.push_back(screen);
        else if (*previous != screen)
            changes.changed.push_back(screen);
    }
    for (const auto& screen : before)
        if (!findScreen(after, screen.runtimeId)) changes.removed.push_back(screen);
    return changes;
}

Screens::~Screens() = default;

std::optional<ScreenInfo> Screens::mainScreen() const {
    auto all = screens();
    auto it = std::find_if(all.begin(), all.end(), [](const ScreenInfo& screen) { return screen.isPrimary; });
    if (it != all.end()) return *it;
    // With no screen marked primary, the first one stands in.
    if (!all.empty()) return all.front();
    return std::nullopt;
}

}  // namespace wharfside::platform
