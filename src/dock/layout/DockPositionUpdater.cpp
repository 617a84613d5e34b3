/*
 * Turns a request to pin, float or move a dock into stored state and then into a window frame.
 * perform settles edge, alignment and orientation at once, gets a frame from
 * DockPositionCalculator and hands it to applyCalculated, which sets it on a later main-queue turn
 * and then announces and saves. update and updateForAutomation look the dock up by id and go
 * through perform; moveToScreen places the window directly, without the calculator. refusal_
 * carries the reason for a refused pin from keepFloating to the automation callback, which runs
 * before perform returns.
 */
#include "dock/layout/DockPositionUpdater.h"

#include <memory>
#include <utility>

#include "bridge/MCPHostError.h"
#include "displays/ScreenIdentityKeys.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockEdgeSharing.h"
#include "dock/layout/DockLayoutCalculator.h"
#include "dock/layout/NotchPlacementService.h"
#include "dock/screens/DockScreens.h"
#include "dock/views/DockAlerts.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockLifecycleService.h"
#include "model/DockState.h"
#include "model/NativeDockManager.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace {

DockOrientation orientationForEdge(DockEdge edge) {
    return edge == DockEdge::left || edge == DockEdge::right ? DockOrientation::vertical
                                                             : DockOrientation::horizontal;
}

}  // namespace

// Global coordinates grow upwards here, so the bottom is minY. On a 1920 by 1080 screen at the
// origin, a dock spanning x 600 to 1000 and y 100 to 160 has gaps of 100 (bottom), 600 (left), 920
// (right) and 920 (top), which gives the bottom. The gaps are signed: a dock hanging over an edge
// has a negative gap there, which beats the positive ones.
DockEdge nearestEdge(const Rect& dock, const Rect& screen) {
    // Ties go to the edge a dock usually has: the bottom, then the sides, the top last.
    const std::pair<double, DockEdge> gaps[] = {{dock.minY() - screen.minY(), DockEdge::bottom},
                                                {dock.minX() - screen.minX(), DockEdge::left},
                                                {screen.maxX() - dock.maxX(), DockEdge::right},
                                                {screen.maxY() - dock.maxY(), DockEdge::top}};
    const auto* nearest = &gaps[0];
    // The strict comparison keeps the earlier entry on a tie, so the order of the array is the
    // tie-break.
    for (const auto& gap : gaps)
        if (gap.first < nearest->first) nearest = &gap;
    return nearest->second;
}

// The sense of the direction is not carried over: rightToLeft on a vertical dock becomes
// topToBottom, and turning that dock back gives leftToRight. A mode of none passes both tests and
// is left as it is.
std::optional<CollapseMode> fittingCollapseMode(CollapseMode mode, DockOrientation orientation) {
    const bool horizontalMode = mode == CollapseMode::leftToRight || mode == CollapseMode::rightToLeft;
    const bool verticalMode = mode == CollapseMode::topToBottom || mode == CollapseMode::bottomToTop;
    if (orientation == DockOrientation::vertical && horizontalMode) return CollapseMode::topToBottom;
    if (orientation == DockOrientation::horizontal && verticalMode) return CollapseMode::leftToRight;
    return std::nullopt;
}

DockPositionUpdater::DockPositionUpdater(DockContext& context, Steps steps)
    : context_(context), steps_(std::move(steps)), log_("com.wharfSide", "DockSettingsService") {}

bool DockPositionUpdater::perform(CustomWindow& window, DockMode mode, std::optional<DockEdge> edge,
                                  std::optional<platform::ScreenInfo> screen,
                                  std::function<void(bool)> completion) {
    auto& state = window.dockState();
    log_.notice("updatePosition called: dockId=" + state.id().toString() + ", mode=" +
                std::string(toRaw(mode)) + ", edge=" + (edge ? std::string(toRaw(*edge)) : "nil"));
    // Returning before anything is stored leaves the running update's mode, edge and refusal_
    // intact. The completion is not called here, so a caller that waits for it has to act on the
    // false itself. applyCalculated clears the flag on both of its paths.
    if (state.isUpdatingPosition()) {
        log_.notice("Position update already in progress, skipping");
        return false;
    }
    // May still be none when the window is on no screen. The nearest edge, the search for a free
    // place and the return of other docks are then skipped, and the calculator decides whether
    // there is any frame to apply.
    const auto target = screen ? screen : window.screen();
    // A dock made fixed without an edge goes to the edge nearest to it, as a user dragging it there
    // would; an edge it was pinned to before stays its edge.
    if (mode == DockMode::fixed && !edge) {
        edge = state.pinnedEdge();
        if (!edge && target) {
            edge = nearestEdge(window.frame(), target->frame);
            log_.notice("Fixed without an edge: nearest edge " + std::string(toRaw(*edge)));
        }
    }
    // Cleared for each update that starts, so a reason found later is not left over from an
    // earlier pin.
    refusal_.reset();
    // Put somewhere by the user or an assistant, a dock waits for no edge any more.
    state.edgeWithoutRoom.reset();
    // A fixed dock that leaves its edge frees room there for the docks that floated off it.
    std::optional<DockEdge> left;
    // Has to be worked out before setMode and setPinnedEdge overwrite the old values. A dock fixed
    // at the left and now asked for the bottom records left; one asked again for the edge it
    // already has records nothing.
    if (state.mode() == DockMode::fixed && (mode != DockMode::fixed || state.pinnedEdge() != edge))
        left = state.pinnedEdge();
    // True only for a new pin. Applying the same edge again skips the search below, so the dock
    // keeps the alignment it has.
    const bool pinning =
        mode == DockMode::fixed && edge && (state.mode() != DockMode::fixed || state.pinnedEdge() != edge);
    if (pinning && target && state.layoutMode() != DockLayoutMode::notch) {
        // Pinned where other docks are fixed: a place of its own on the edge, never over theirs.
        const Size size = sizeOnEdge(window, *edge, target);
        // The alignment the dock has now heads the candidates, so the comparison below can tell
        // whether it has to change.
        const auto free =
            DockEdgeSharing::freeAlignment(context_, window, *edge, *target, size,
                                           {state.edgeAlignment(), DockEdgeAlignment::center,
                                            DockEdgeAlignment::leading, DockEdgeAlignment::trailing});
        // With every alignment taken it may still go into a free stretch of the edge.
        if (!free && !DockEdgeSharing::placeInFreeStretch(context_, window, *edge, *target, size)) {
            // The completion has already received false when this returns. The true only says that
            // the update was taken up, which keeps updateForAutomation from reporting an update in
            // progress as well.
            keepFloating(window, *edge, std::move(completion));
            return true;
        }
        if (free && *free != state.edgeAlignment()) {
            log_.notice("The " + std::string(toRaw(*edge)) + " edge is taken at " +
                        std::string(toRaw(state.edgeAlignment())) + ": aligned " + std::string(toRaw(*free)));
            // Stored before the request is built, because the request reads its alignment from the
            // state.
            state.setEdgeAlignment(*free);
        }
    }
    // Read before setOrientation below. Without it in the request, the calculator would read the
    // current orientation, which by then is already the new one.
    const DockOrientation previous = state.orientation();
    state.setMode(mode);
    state.setPinnedEdge(edge);
    bool flipped = false;
    // Only pinning turns a dock; one set floating keeps the orientation it had on its edge.
    if (mode == DockMode::fixed && edge) {
        const DockOrientation next = orientationForEdge(*edge);
        if (next != previous) {
            log_.notice("Orientation change: " + std::string(toRaw(previous)) + " -> " +
                        std::string(toRaw(next)));
            state.setOrientation(next);
            const CollapseMode old = state.collapseMode();
            if (const auto fitting = fittingCollapseMode(old, next)) {
                log_.notice("Auto-adjusting collapse mode from " + displayName(old) + " to " +
                            displayName(*fitting) + " for orientation " + std::string(toRaw(next)));
                state.setCollapseMode(*fitting);
            }
            // Dropped before the content is rebuilt, so the new view does not start from a button
            // position stored under the old orientation.
            state.buttonScreenPosition.reset();
            steps_.refreshContentView(window);
            flipped = true;
        }
    }
    DockPositionRequest request;
    request.dockId = state.id();
    request.mode = mode;
    request.edge = edge;
    request.targetScreen = target;
    request.needsLayoutWait = flipped;
    request.previousOrientation = previous;
    // The spacing is folded into the padding only, as in every other request of a dock: counted twice,
    // the dock would sit 5 points further in until its next relayout.
    request.edgeSpacing = 0;
    request.edgePadding = state.fixedEdgePadding().addingEdgeSpacing(
        edge, state.spaceFromEdges() ? DockState::kEdgeSpacing : 0);
    // A full-width dock takes the whole edge, so its frame is centred whatever alignment is
    // stored. The stored one is left alone, since the bar still uses it to place the items inside.
    request.alignment = state.fullWidthEnabled() ? DockEdgeAlignment::center : state.edgeAlignment();
    applyCalculated(DockPositionCalculator::positionAcrossOrientationChange(request, window), window,
                    std::move(completion));
    // After the frame above is applied, on the same queue.
    if (left && target)
        platform::MainQueue::async(
            [this, edge = *left, screen = *target] { context_.lifecycle().returnToEdge(edge, screen); });
    // The frame is still to come at this point; a missing screen reaches the caller through the
    // completion, not through this value.
    return true;
}

// While the dock has not turned yet, the window's size is that of the old orientation. A bottom
// dock of 400 by 60 would be tested at the left edge as 400 wide, so its size is calculated from
// the items instead. When the orientation stays, or no items model is found, the window's present
// size is used.
Size DockPositionUpdater::sizeOnEdge(CustomWindow& window, DockEdge edge,
                                     const std::optional<platform::ScreenInfo>& screen) const {
    const auto& state = window.dockState();
    const DockOrientation next = orientationForEdge(edge);
    const auto* delegate = context_.delegate;
    const auto* model = delegate ? delegate->itemsModel(state.id()) : nullptr;
    if (next == state.orientation() || !model) return window.frame().size;
    return DockLayoutCalculator::contentSize(*model, state, next, screen);
}

// Runs wholly within perform: nothing is queued and the window does not move. The position, the
// alert and the save all come before the completion.
void DockPositionUpdater::keepFloating(CustomWindow& window, DockEdge edge,
                                       std::function<void(bool)> completion) {
    auto& state = window.dockState();
    refusal_ = "The " + std::string(toRaw(edge)) + " edge has no room for " + quotedName(state.customName()) +
               " beside the docks fixed there, so it stays floating where it is.";
    log_.notice(*refusal_);
    // A dock that was fixed to another edge gives that edge up as well, so the stored mode agrees
    // with the alert. A floating dock has nothing to change here.
    if (state.mode() == DockMode::fixed) {
        state.setMode(DockMode::floating);
        state.setPinnedEdge(std::nullopt);
    }
    // Stored relative to the screen: a window at x 2020 on a screen starting at x 1920 is kept as
    // 100.
    if (const auto screen = window.screen())
        state.positionOnScreen =
            Point{window.frame().minX() - screen->frame.minX(), window.frame().minY() - screen->frame.minY()};
    if (DockAlertPresenter* alerts = context_.services.alerts)
        alerts->present({"No Room on That Edge", *refusal_, {"OK"}, DockAlert::Style::informational},
                        [](int) {});
    steps_.announceAndSave();
    // refusal_ is set by now, so the automation callback can pass the reason on.
    if (completion) completion(false);
}

void DockPositionUpdater::update(const Uuid& dock, DockMode mode, std::optional<DockEdge> edge,
                                 std::optional<platform::ScreenInfo> screen) {
    const auto window = dockWindowWithId(context_, dock);
    if (!window) {
        log_.info("DockSettingsService: Could not find dock with ID " + dock.toString());
        return;
    }
    // A dragged dock is skipped without a word to the caller, unlike in updateForAutomation, which
    // answers with an error.
    if (window->dockState().isDraggingWindow()) return;
    perform(*window, mode, edge, std::move(screen));
    // Runs in this same turn, so ahead of the frame that applyCalculated has queued, and also when
    // perform turned the update down.
    normalizeNotchDock(*window);
}

void DockPositionUpdater::updateForAutomation(const Uuid& dock, DockMode mode, std::optional<DockEdge> edge,
                                              std::optional<platform::ScreenInfo> targetScreen,
                                              std::function<void(std::optional<MCPHostError>)> completion) {
    // The arguments are captured by value because the caller has gone on by the time the queue
    // runs. The second call finds itself on the main thread and does not queue again.
    if (!platform::MainQueue::isMainThread()) {
        platform::MainQueue::async(
            [this, dock, mode, edge, targetScreen, completion = std::move(completion)] {
                updateForAutomation(dock, mode, edge, targetScreen, completion);
            });
        return;
    }
    const auto window = dockWindowWithId(context_, dock);
    if (!window || window->dockState().isDraggingWindow()) {
        completion(MCPHostError::invalidArgument("Dock is missing or being dragged"));
        return;
    }
    // Resumed exactly once: by the apply step, or at once when the update did not start.
    auto resumed = std::make_shared<bool>(false);
    // The completion is copied into the callback, not moved, because the branch for an update that
    // did not start still needs it. perform has cleared refusal_, so a false with a reason is a
    // pin refused by keepFloating, and a false without one is applyCalculated finding no screen.
    const bool started =
        perform(*window, mode, edge, std::move(targetScreen), [this, completion, resumed](bool applied) {
            if (std::exchange(*resumed, true)) return;
            if (applied)
                completion(std::nullopt);
            else if (refusal_)
                completion(MCPHostError::invalidArgument(*refusal_));
            else
                completion(MCPHostError::invalidArgument(
                    "Dock position could not be applied: no display is connected"));
        });
    // A perform that returns false has not called its callback, so the answer is given here.
    if (!started && !std::exchange(*resumed, true))
        completion(MCPHostError::invalidArgument("Dock positioning is already in progress"));
}

bool DockPositionUpdater::moveToScreen(CustomWindow& window, const std::string& screenID) {
    auto& state = window.dockState();
    const std::string id = state.id().toString();
    const auto target = context_.screens().withIdentifier(screenID);
    if (!target) {
        log_.notice("ERROR: Failed to find screen with ID: " + screenID);
        return false;
    }
    const std::string targetName = context_.screens().uniqueName(*target);
    log_.notice("Moving dock " + id + " to screen: " + targetName);
    auto current = window.screen();
    if (!current) current = context_.screens().mainScreen();
    // A fraction already stored is reused, so moving back and forth between displays of different
    // sizes does not add up rounding or shift the dock.
    if (!state.positionPercentage) {
        if (current) state.positionPercentage = state.positionFraction(*current);
        log_.notice("Calculated position percentage: " +
                    (state.positionPercentage ? describe(*state.positionPercentage) : std::string("nil")));
    }
    if (state.screenAssignments().empty()) {
        state.recordPreferredScreen(*target);
    } else if (state.hasAssignment(*target)) {
        state.commitResolvedScreen(
            state.resolveScreen(*target, ScreenResolutionContext::displayReconfiguration));
    }
    const Rect& frame = target->frame;
    // The fraction places the window's origin. With (0.25, 0.5) on a 1600 by 900 screen whose
    // origin is (1920, 0), the offset is (400, 450) and the window goes to (2320, 450). Without a
    // fraction the offset is (800, 450).
    const Point offset = state.positionPercentage ? Point{state.positionPercentage->x * frame.width(),
                                                          state.positionPercentage->y * frame.height()}
                                                  : Point{frame.width() / 2, frame.height() / 2};
    const Point origin{frame.origin.x + offset.x, frame.origin.y + offset.y};
    window.applyDockOrigin(origin, *target);
    state.screenId = runtimeID(*target);
    state.positionOnScreen = offset;
    window.updateWindowLevel();
    log_.notice("Dock positioned at: (" + shortestDoubleText(origin.x) + ", " + shortestDoubleText(origin.y) +
                ") using percentage-based position");
    log_.notice("Screen: " + targetName + ", Enhanced ID: " + context_.screens().enhancedStableID(*target));
    return true;
}

// The result is captured by value and the window through shared_from_this, so both outlive the
// wait; the window therefore has to be owned by a shared_ptr already.
void DockPositionUpdater::applyCalculated(const std::optional<DockPositionResult>& result,
                                          CustomWindow& window, std::function<void(bool)> completion) {
    // On the queue the service's changes wait on, so a change asked for after this update is applied
    // after its frame.
    platform::MainQueue::async([this, result, window = window.shared_from_this(),
                                completion = std::move(completion)] {
        auto& state = window->dockState();
        if (!result) {
            // Without a screen nothing is applied, and the dock must not stay marked as moving.
            state.setIsUpdatingPosition(false);
            log_.error("Position update could not be applied: no screen is available");
            if (completion) completion(false);
            return;
        }
        log_.notice("Applying calculated position: " + describe(result->origin));
        window->setFrame(Rect(result->origin, result->size), true);
        // Cleared after setFrame, so while the flag is set a perform triggered by the frame change
        // is still turned away.
        state.setIsUpdatingPosition(false);
        log_.notice("Position update complete, isUpdatingPosition reset to false");
        // Asked after the move, so the position is relative to the screen the window is on now.
        // With no screen the previous value stays.
        if (const auto screen = window->screen())
            state.positionOnScreen =
                Point{result->origin.x - screen->frame.origin.x, result->origin.y - screen->frame.origin.y};
        state.lastKnownDimensions = result->size;
        if (state.layoutMode() == DockLayoutMode::notch) {
            window->updateWindowLevel();
            // The notch layout may give the window another size than the calculated one, so the
            // dimensions are read again from the window afterwards.
            context_.lifecycle().applyLayout(*window, false);
            state.lastKnownDimensions = window->frame().size;
            platform::NotificationCenter::shared().post(DockNotifications::dockAutohideStateChanged, &state);
        }
        // Last of the state changes, so what is announced and saved already holds the new position
        // and dimensions.
        steps_.announceAndSave();
        if (completion) completion(true);
    });
}

}  // namespace wharfside
