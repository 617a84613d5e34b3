// Where and whether a dock shows: showing and hiding it, moving it to a display or an edge, the
// settings that place a fixed dock again, and notch docks.

#include <algorithm>

#include "bridge/MCPHostError.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockLifecycleService.h"
#include "model/DockState.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"

namespace wharfside {

// ---- Showing, hiding and moving ----

void DockSettingsService::setVisibility(bool visible, const Uuid& dock) {
    // Showing goes through the overlap controller first, if the window has one. Hiding skips that
    // step and only writes the flags.
    submit(dock, [this, visible](CustomWindow& w) {
        if (visible)
            if (auto* overlap = w.overlapController()) overlap->revealForHotkey();
        // The visible flag lives both on the window and in its autohide controller. They are
        // written together, before the announcement, so that listeners find the two in agreement.
        w.isDockVisible = visible;
        w.autohideBehaviorController().setIsDockVisible(visible);
        postAndSave();
    });
}

void DockSettingsService::toggleVisibility(const Uuid& dock) {
    // The new value is worked out inside the mutation, not when the toggle is asked for. A toggle
    // queued behind another change therefore starts from the state that change left.
    submit(dock, [this](CustomWindow& w) {
        platform::Log("DockSettings")
            .info(std::string("toggleVisibility: Before toggle - isDockVisible=") +
                  (w.isDockVisible ? "true" : "false"));
        // This default stands for a hidden dock whose window has no overlap controller: it simply
        // becomes visible.
        bool visible = true;
        if (w.isDockVisible) {
            visible = false;
        } else if (auto* overlap = w.overlapController()) {
            overlap->revealForHotkey();
            visible = !w.isDockVisible;
        }
        w.isDockVisible = visible;
        w.autohideBehaviorController().setIsDockVisible(visible);
        platform::Log("DockSettings")
            .info(std::string("toggleVisibility: After toggle - isDockVisible=") +
                  (w.isDockVisible ? "true" : "false"));
        postAndSave();
    });
}

void DockSettingsService::updateScreen(const Uuid& dock, std::optional<std::string> screenID) {
    submit(dock, [this, screenID = std::move(screenID)](CustomWindow& w) {
        log_.notice("updateScreen called for dock " + w.dockState().id().toString() +
                    ", screenId: " + screenID.value_or("nil"));
        // Without a screen ID the dock stays where it is, but the change is still announced and a
        // save is still arranged.
        if (!screenID) {
            postAndSave();
            return;
        }
        if (!positions_.moveToScreen(w, *screenID)) {
            // Announcing comes before the throw, because the throw leaves the mutation at once. A
            // refused move is thus announced and saved whether or not the caller gets an error.
            postAndSave();
            if (reportsErrors())
                throw MCPHostError::invalidArgument("No connected display has the ID " + *screenID);
            return;
        }
        postAndSave();
    });
}

// ---- Position updates ----

bool DockSettingsService::performPositionUpdate(CustomWindow& window, DockMode mode,
                                                std::optional<DockEdge> edge,
                                                std::optional<platform::ScreenInfo> screen,
                                                std::function<void(bool)> completion) {
    // This works on the window directly and does not pass through submit, so the thread rule is
    // the caller's to keep.
    return positions_.perform(window, mode, edge, std::move(screen), std::move(completion));
}

bool DockSettingsService::requestPositionUpdate(CustomWindow& window, DockMode mode,
                                                std::optional<DockEdge> edge,
                                                std::optional<platform::ScreenInfo> screen) {
    // Same update as performPositionUpdate, but with no completion: the result tells only whether
    // the update started, not whether its frame was applied.
    return positions_.perform(window, mode, edge, std::move(screen));
}

void DockSettingsService::updatePosition(const Uuid& dock, DockMode mode, std::optional<DockEdge> edge,
                                         std::optional<platform::ScreenInfo> screen) {
    positions_.update(dock, mode, edge, std::move(screen));
}

void DockSettingsService::updatePositionForAutomation(
    const Uuid& dock, DockMode mode, std::optional<DockEdge> edge,
    std::optional<platform::ScreenInfo> targetScreen,
    std::function<void(std::optional<MCPHostError>)> completion) {
    positions_.updateForAutomation(dock, mode, edge, std::move(targetScreen), std::move(completion));
}

void DockSettingsService::positionUpdateUnderRule(const Uuid& dock, DockMode mode,
                                                  std::optional<DockEdge> edge) {
    // In automation the move runs inside the current call, so the caller's own announcement comes
    // after it was asked for.
    if (inAutomation()) {
        updatePosition(dock, mode, edge);
        return;
    }
    // Elsewhere the move waits for a later turn, after the mutation that asked for it has
    // finished. The dock's id is captured instead of its window, since the window may be gone by
    // then; updatePosition looks the dock up again.
    platform::MainQueue::async([this, dock, mode, edge] { updatePosition(dock, mode, edge); });
}

void DockSettingsService::repositionOnPinnedEdge(const CustomWindow& window, const Uuid& dock) {
    const auto& state = window.dockState();
    // A dock in any other mode keeps its place, and the setting is merely stored. The edge is read
    // here and travels with the request, even if the move runs later.
    if (state.mode() == DockMode::fixed) positionUpdateUnderRule(dock, DockMode::fixed, state.pinnedEdge());
}

void DockSettingsService::setSpaceFromEdges(bool value, const Uuid& dock) {
    submit(dock, [this, value, dock](CustomWindow& w) {
        // The value is stored before the reposition is asked for, because in automation the move
        // runs at once and has to find the new setting.
        w.dockState().setSpaceFromEdges(value);
        repositionOnPinnedEdge(w, dock);
        postAndSave();
    });
}

void DockSettingsService::setEdgeAlignment(DockEdgeAlignment alignment, const Uuid& dock) {
    submit(dock, [this, alignment, dock](CustomWindow& w) {
        w.dockState().setEdgeAlignment(alignment);
        repositionOnPinnedEdge(w, dock);
        postAndSave();
    });
}

void DockSettingsService::setFullWidthEnabled(bool value, const Uuid& dock) {
    submit(dock, [this, value, dock](CustomWindow& w) {
        auto& state = w.dockState();
        state.setFullWidthEnabled(value);
        // Full width changes the layout of an expanded fixed dock, so that is applied before the
        // dock is placed on its edge. A collapsed dock skips the layout but is still repositioned.
        if (state.mode() == DockMode::fixed && !state.isCollapsed())
            context_.lifecycle().applyLayout(w, true);
        repositionOnPinnedEdge(w, dock);
        postAndSave();
    });
}

void DockSettingsService::setFixedEdgePadding(DockEdgePadding padding, const Uuid& dock) {
    // The lengths are cleaned before the change is submitted, so the mutation only has to limit
    // them to the screen.
    const DockEdgePadding sane{sanitizedLength(padding.top), sanitizedLength(padding.right),
                               sanitizedLength(padding.bottom), sanitizedLength(padding.left)};
    submit(dock, [this, sane, dock](CustomWindow& w) {
        auto& state = w.dockState();
        // No side reaches past the visible screen, which would place the dock off it or leave a
        // full-width dock no length.
        DockEdgePadding capped = sane;
        // With a visible frame of 1440 by 900, a top padding of 2000 becomes 900 and a left
        // padding of 100 stays 100. A window without a screen stores the cleaned values with no
        // upper limit.
        if (const auto screen = w.screen()) {
            // A negative frame size counts as 0, which keeps the upper limits below from turning a
            // padding negative.
            const double width = std::max(screen->visibleFrame.size.width, 0.0);
            const double height = std::max(screen->visibleFrame.size.height, 0.0);
            capped.top = std::min(capped.top, height);
            capped.bottom = std::min(capped.bottom, height);
            capped.left = std::min(capped.left, width);
            capped.right = std::min(capped.right, width);
        }
        state.setFixedEdgePadding(capped);
        // Only an expanded full-width dock is laid out again for a padding change; other fixed
        // docks just move.
        if (state.mode() == DockMode::fixed && state.fullWidthEnabled() && !state.isCollapsed())
            context_.lifecycle().applyLayout(w, true);
        repositionOnPinnedEdge(w, dock);
        postAndSave();
    });
}

void DockSettingsService::setAttachedToScreen(bool value, const Uuid& dock) {
    submit(dock, [this, value](CustomWindow& w) {
        auto& state = w.dockState();
        state._attachedToScreen = value;
        const auto screen = w.screen();
        // Attaching needs a display to hold on to. One is chosen only if no preference exists yet
        // and the window is on a screen; an existing preference is kept, and detaching does not
        // clear it.
        if (value && !state.preferredScreenID && screen) {
            // Stored screen assignments take part in the choice when there are some. With none,
            // the display the dock is on now becomes the preferred one.
            if (!state.screenAssignments().empty())
                state.commitResolvedScreen(
                    state.resolveScreen(*screen, ScreenResolutionContext::displayReconfiguration));
            else
                state.recordPreferredScreen(*screen);
        }
        platform::NotificationCenter::shared().post(DockNotifications::dockConfigurationChanged, &w);
        // The save needs the delegate; without one the change is still made and announced.
        if (auto* delegate = context_.delegate) delegate->scheduleSaveDocks(true);
    });
}

void DockSettingsService::setHideOnWindowHover(bool value, const Uuid& dock) {
    submit(dock, [this, value, dock](CustomWindow& w) {
        w.dockState().setHideOnWindowHover(value);
        // Windows that name this dock as their source get the same value, so the copies behave
        // like the original. Empty entries in the list are skipped.
        if (auto* delegate = context_.delegate)
            for (const auto& copy : delegate->allDockWindows())
                if (copy && copy->sourceDockId == dock) copy->dockState().setHideOnWindowHover(value);
        postAndSave();
    });
}

// ---- Notch docks ----

std::vector<NotchPlacementEntry> DockSettingsService::notchPlacementEntries() const {
    return notch_.entries();
}

void DockSettingsService::setNotchPosition(DockEdge edge, DockEdgeAlignment alignment, const Uuid& dock) {
    // Placement is left entirely to the notch service; nothing is announced or saved from this
    // mutation itself.
    submit(dock, [this, edge, alignment](CustomWindow& w) { notch_.place(w, edge, alignment); });
}

void DockSettingsService::refreshNotchPlacement(const Uuid& dock) {
    // The mutation changes no setting: it only imposes the notch rules on the dock again.
    submit(dock, [](CustomWindow& w) { normalizeNotchDock(w); });
}

void DockSettingsService::renormalizeNotchDocks() {
    notch_.renormalizeAll();
}

void DockSettingsService::applyEdgePosition(DockEdge edge, DockEdgeAlignment alignment, CustomWindow& window,
                                            bool recollapse, int attempt, std::function<void()> completion) {
    // The attempt number is passed on unchanged, so a caller starting at a higher number leaves
    // fewer retries.
    notch_.applyEdgePosition(edge, alignment, window, recollapse, attempt, std::move(completion));
}

}  // namespace wharfside
