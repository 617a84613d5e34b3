/*
 * Answers where a dock or window sits by combining rectangle arithmetic with the list of connected
 * screens. The free functions at the top do the geometry, and the class fetches the list through
 * connected() and picks a screen from it by overlap, by primary flag or by identifier. Without a
 * service the list is empty, so lookups end in none or hand back their input, while the identifier
 * and name helpers fall back to what the screen record itself offers. Nothing is cached here, so
 * two calls in a row may see different screens.
 */
#include "dock/screens/DockScreens.h"

#include <algorithm>
#include <functional>

#include "displays/IdentityText.h"
#include "displays/ScreenIdentityKeys.h"
#include "displays/ScreenResolver.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "model/ScreenResolving.h"

namespace wharfside {

bool intersects(const Rect& a, const Rect& b) {
    return intersectionArea(a, b) > 0;
}

// Each side is checked before multiplying, because two negative gaps would otherwise give a
// positive area for rectangles that are apart in both directions. Spans 0 to 100 and 60 to 160
// share a width of 40; spans that only touch give 0.
double intersectionArea(const Rect& a, const Rect& b) {
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return width > 0 && height > 0 ? width * height : 0;
}

Rect offsetRect(const Rect& rect, double dx, double dy) {
    return Rect({rect.origin.x + dx, rect.origin.y + dy}, rect.size);
}

// The origin moves by one margin, so the size has to grow by two: x 10 and width 20 with a margin
// of 5 become x 5 and width 30.
Rect outsetRect(const Rect& rect, double dx, double dy) {
    return Rect(rect.minX() - dx, rect.minY() - dy, rect.width() + 2 * dx, rect.height() + 2 * dy);
}

bool containsPoint(const Rect& rect, Point point) {
    return point.x >= rect.minX() && point.x < rect.maxX() && point.y >= rect.minY() && point.y < rect.maxY();
}

std::vector<platform::ScreenInfo> DockScreens::connected() const {
    return service_ ? service_->connectedScreens() : std::vector<platform::ScreenInfo>{};
}

std::optional<platform::ScreenInfo> DockScreens::mainScreen() const {
    const auto all = connected();
    const auto primary = std::find_if(all.begin(), all.end(), [](const auto& s) { return s.isPrimary; });
    if (primary != all.end()) return *primary;
    if (!all.empty()) return all.front();
    return std::nullopt;
}

std::optional<platform::ScreenInfo> DockScreens::bestMatching(const Rect& frame) const {
    return service_ ? service_->screenBestMatching(frame) : std::nullopt;
}

// The window's own screen is asked only when matching by frame gives nothing, as is the case
// without a service.
std::optional<platform::ScreenInfo> DockScreens::current(const CustomWindow& window) const {
    if (auto best = bestMatching(window.frame())) return best;
    return window.screen();
}

// Works without a service too, since both sides then fall back to the plain stable identifier in
// the same way.
bool DockScreens::isSameScreen(const platform::ScreenInfo& a, const platform::ScreenInfo& b) const {
    return enhancedStableID(a) == enhancedStableID(b);
}

// Both conditions must hold before the current screen is withheld: a dock with any assignment
// keeps it, and so does one whose preferred screen leaves no text to go by.
std::optional<platform::ScreenInfo> DockScreens::forResolvingHome(const DockState& state,
                                                                  const std::optional<platform::ScreenInfo>& current) {
    const bool recorded = trimmedIdentityText(state.preferredScreenID).has_value();
    if (state.screenAssignments().empty() && recorded) return std::nullopt;
    return current;
}

// Starting at zero with a strict comparison leaves out screens that merely touch the frame, and
// lets the earlier screen win a tie. A window with 400 points of its width on one screen and 600
// on the next, at equal height, belongs to the second.
std::optional<platform::ScreenInfo> DockScreens::containing(const Rect& frame) const {
    std::optional<platform::ScreenInfo> best;
    double bestArea = 0;
    for (auto& screen : connected()) {
        const double area = intersectionArea(frame, screen.frame);
        if (area > bestArea) {
            bestArea = area;
            best = std::move(screen);
        }
    }
    return best;
}

// The bounds start from the first screen rather than from zero, so a desktop that does not reach
// the origin is not stretched to it. Screens spanning -1920 to 0 and 0 to 2560 give a width of
// 4480.
std::optional<Rect> DockScreens::unionOfFrames() const {
    const auto all = connected();
    if (all.empty()) return std::nullopt;
    double minX = all.front().frame.minX(), minY = all.front().frame.minY();
    double maxX = all.front().frame.maxX(), maxY = all.front().frame.maxY();
    for (const auto& screen : all) {
        minX = std::min(minX, screen.frame.minX());
        minY = std::min(minY, screen.frame.minY());
        maxX = std::max(maxX, screen.frame.maxX());
        maxY = std::max(maxY, screen.frame.maxY());
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Width and height are cut independently and the origin stays: 6000 by 500 on a desktop of 4480 by
// 1440 becomes 4480 by 500.
Rect DockScreens::withinDesktopSize(const Rect& frame) const {
    const auto desktop = unionOfFrames();
    if (!desktop) return frame;
    Rect bounded = frame;
    bounded.size.width = std::min(frame.size.width, desktop->width());
    bounded.size.height = std::min(frame.size.height, desktop->height());
    return bounded;
}

std::optional<platform::ScreenInfo> DockScreens::withEnhancedStableID(const std::string& identifier) const {
    for (auto& screen : connected())
        if (enhancedStableID(screen) == identifier) return screen;
    return std::nullopt;
}

std::optional<platform::ScreenInfo> DockScreens::withIdentifier(const std::string& identifier) const {
    const auto all = connected();
    const std::string base = baseStableID(identifier);
    // The order is the precedence, from the most specific form to the loosest. A screen whose
    // display name happens to equal the text loses to any screen that matches by an identifier,
    // wherever it stands in the list.
    const std::function<bool(const platform::ScreenInfo&)> passes[] = {
        [&](const auto& screen) { return enhancedStableID(screen) == identifier; },
        [&](const auto& screen) { return stableID(screen) == identifier; },
        [&](const auto& screen) { return runtimeID(screen) == identifier; },
        [&](const auto& screen) { return stableID(screen) == base; },
        [&](const auto& screen) { return screen.displayName == identifier; },
    };
    for (const auto& matches : passes) {
        const auto found = std::find_if(all.begin(), all.end(), matches);
        if (found != all.end()) return *found;
    }
    return std::nullopt;
}

// Compares addresses, not contents, so a different window with the same settings is not taken for
// this one.
std::optional<std::size_t> indexOfDockWindow(const CustomWindow& window,
                                             const std::vector<std::shared_ptr<CustomWindow>>& windows) {
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [&](const auto& candidate) { return candidate.get() == &window; });
    if (found == windows.end()) return std::nullopt;
    return static_cast<std::size_t>(found - windows.begin());
}

std::string DockScreens::enhancedStableID(const platform::ScreenInfo& screen) const {
    return service_ ? service_->enhancedStableID(screen) : stableID(screen);
}

std::string DockScreens::uniqueName(const platform::ScreenInfo& screen) const {
    return service_ ? service_->uniqueName(screen) : screen.displayName;
}

}  // namespace wharfside
