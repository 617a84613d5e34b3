/*
 * Holds the list of screens and announces its changes. Adding, removing and updating edit a copy
 * and pass it to `setScreens`, the one place that compares, stores and emits.
 */
#include "SimScreens.h"

#include <algorithm>

namespace wharfside::platform {

SimScreens::SimScreens(std::vector<ScreenInfo> screens, QObject* parent)
    : Screens(parent), screens_(std::move(screens)) {}

void SimScreens::setScreens(std::vector<ScreenInfo> screens) {
    const ScreenChanges changes = compareScreens(screens_, screens);
    // Stored before the signal, so a slot that calls `screens()` sees the new list. The comparison
    // has to come first, while the old list still exists.
    screens_ = std::move(screens);
    if (!changes.isEmpty()) emit screensChanged(changes);
}

void SimScreens::add(ScreenInfo screen) {
    auto next = screens_;
    next.push_back(std::move(screen));
    setScreens(std::move(next));
}

void SimScreens::remove(const std::string& runtimeId) {
    auto next = screens_;
    std::erase_if(next, [&](const ScreenInfo& screen) { return screen.runtimeId == runtimeId; });
    setScreens(std::move(next));
}

void SimScreens::update(const ScreenInfo& screen) {
    auto next = screens_;
    // With an unknown id nothing is replaced and no screen is added.
    for (auto& existing : next)
        if (existing.runtimeId == screen.runtimeId) existing = screen;
    setScreens(std::move(next));
}

ScreenInfo simScreen(int number, std::string name, const Rect& frame, bool primary) {
    ScreenInfo screen;
    screen.runtimeId = std::to_string(number);
    // Copied here because the next line moves `name` away.
    screen.displayName = name;
    screen.name = std::move(name);
    screen.frame = frame;
    screen.visibleFrame = frame;
    screen.isPrimary = primary;
    return screen;
}

}  // namespace wharfside::platform
