// Recovering every dock onto the main screen, and turning a dock between a horizontal and a
// vertical strip.
#include <algorithm>
#include <cmath>

#include "app/AppDelegate.h"
#include "dock/items/DockItemsModel.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "dock/screens/DockScreens.h"
#include "dock/window/CustomWindow.h"
#include "model/NativeDockManager.h"

namespace wharfside {

namespace {

const platform::Log recoveryTrace{"DEBUG"};

// The cascade starts 100 points inside the top-left corner and steps 50 points per dock.
constexpr double kCascadeStart = 100;
constexpr double kCascadeStep = 50;

// A double as its default text: the shortest form that reads back, with ".0" on whole numbers.
std::string doubleDescription(double value) {
    std::string text = shortestDoubleText(value);
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

Point AppDelegate::recoveryOrigin(const Rect& visibleFrame, Size window, double& offset) {
    Point origin{visibleFrame.minX() + offset, visibleFrame.maxY() - window.height - offset};
    // A cascade longer than the screen starts again at the top-left instead of leaving docks off it.
    const bool leaves = origin.x + window.width > visibleFrame.maxX() || origin.y < visibleFrame.minY();
    if (leaves && offset > kCascadeStart) {
        offset = kCascadeStart;
        origin = {visibleFrame.minX() + offset, visibleFrame.maxY() - window.height - offset};
    }
    offset += kCascadeStep;
    return origin;
}

void AppDelegate::recoverAllDocks() {
    const auto main = c_.dock.screens().mainScreen();
    if (!main) return;
    double offset = kCascadeStart;
    for (const auto& window : docks_) {
        auto& state = window->dockState();
        state.screenId.reset();
        state.preferredScreenID.reset();
        state.preferredScreenName.reset();
        state.preferredScreenFingerprint.reset();
        state.preferredScreenInstanceKey.reset();
        const Point origin = recoveryOrigin(main->visibleFrame, window->frame().size, offset);
        window->applyDockOrigin(origin, *main);
        state.positionOnScreen = Point{origin.x - main->frame.minX(), origin.y - main->frame.minY()};
        window->isDockVisible = true;
        // A manual show: it also ends an automatic or full-screen hide.
        window->autohideBehaviorController().setIsDockVisible(true);
        window->showRespectingDesktopWidget();
        recoveryTrace.info("Recovered dock to position (" + doubleDescription(origin.x) + ", " +
                           doubleDescription(origin.y) + ")");
    }
    scheduleSaveDocks(true);
    c_.alerts.runModal({.message = "Docks Recovered",
                        .informativeText = "All docks have been moved to the main screen and made visible.",
                        .buttons = {"OK"},
                        .style = DockAlert::Style::informational});
}

Size AppDelegate::toggledOrientationSize(DockOrientation from, std::size_t items, double iconSize,
                                         double spacing, CollapseMode collapseMode) {
    const double n = static_cast<double>(items);
    const double content = iconSize * n + spacing * std::max(n - 1, 0.0);
    const double withButton = content + spacing + iconSize;
    const double length = (collapseMode == CollapseMode::none ? content : withButton) + 16;
    const double thickness = iconSize + 12;
    if (from == DockOrientation::horizontal) return {thickness, std::max(length, items == 0 ? 100.0 : 120.0)};
    return {std::max(length, items == 0 ? 200.0 : 120.0), thickness};
}

void AppDelegate::toggleOrientation(CustomWindow& window) {
    auto& state = window.dockState();
    const DockOrientation from = state.orientation();
    state.setOrientation(from == DockOrientation::horizontal ? DockOrientation::vertical
                                                             : DockOrientation::horizontal);
    state.buttonScreenPosition.reset();
    const auto* model = itemsModel(state.id());
    if (!model) {
        scheduleSaveDocks(true);
        return;
    }
    // Widgets take no room in this count: a dock of widgets only is sized as an empty one.
    const Size size = toggledOrientationSize(from, model->items().size(), state.iconSize(),
                                             state.iconSpacing(), state.collapseMode());
    const Rect old = window.frame();
    // Placed at once rather than animated: the snap below reads the window's frame, and during an
    // animation that is still the old one, so the dock ended at its old corner instead of its centre.
    window.setFrame(Rect(old.midX() - size.width / 2, old.midY() - size.height / 2, size.width, size.height),
                    true, false);
    window.snapAfterDrag(40);
    scheduleSaveDocks(true);
}

}  // namespace wharfside
