/*
 * Lists the notch docks, takes requests to move one, and brings docks back to an allowed edge when
 * the rules change. A request is checked in place and handed to a transition; the built-in one
 * leads straight to applyEdgePosition. That method asks DockPositionUpdater for the move, imposes
 * the notch rules in its callback, and schedules itself again while the updater refuses.
 * renormalizeAll works the other way round: it normalises first, then moves the docks whose edge
 * came out different.
 */
#include "dock/layout/NotchPlacementService.h"

#include <algorithm>
#include <utility>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/layout/DockPositionUpdater.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockLifecycleService.h"
#include "model/AppSettings.h"
#include "model/DockState.h"

namespace wharfside {

namespace {

constexpr double kEdgeRetrySeconds = 0.1;
// Attempts count from 0, so a move that keeps being refused is asked for six times, spread over
// about half a second.
constexpr int kLastEdgeAttempt = 5;

// The placement a notch dock moves to when no transition is installed: at once.
class InstantNotchTransition final : public NotchPositionTransitioning {
  public:
    explicit InstantNotchTransition(NotchPlacementService& placement) : placement_(placement) {}
    void begin(CustomWindow& window, NotchPlacement target) override {
        placement_.applyEdgePosition(target.edge, target.alignment, window, false, 0, [] {});
    }

  private:
    NotchPlacementService& placement_;
};

}  // namespace

bool notchDocksMayUseBottomEdge() {
    return AppSettings::shared().disableNativeMacOSDock();
}

void normalizeNotchDock(CustomWindow& window) {
    auto& state = window.dockState();
    if (state.layoutMode() != DockLayoutMode::notch) return;
    const bool allowBottom = notchDocksMayUseBottomEdge();
    normalizeNotchLayout(state, allowBottom);
}

std::string notchEdgeName(std::optional<DockEdge> edge) {
    return edge ? std::string(toRaw(*edge)) : "none";
}

// The instant transition receives *this while the service is still being built, which works
// because its constructor only keeps the reference.
NotchPlacementService::NotchPlacementService(DockContext& context, DockPositionUpdater& positions,
                                             PositionUpdate positionUnderRule)
    : context_(context),
      positions_(positions),
      positionUnderRule_(std::move(positionUnderRule)),
      instant_(std::make_unique<InstantNotchTransition>(*this)),
      log_("com.wharfSide", "notch") {}

// Defined here because the header only forward-declares NotchPositionTransitioning, and unique_ptr
// needs the complete type to delete it.
NotchPlacementService::~NotchPlacementService() = default;

std::vector<NotchPlacementEntry> NotchPlacementService::entries() const {
    std::vector<NotchPlacementEntry> entries;
    if (auto* delegate = context_.delegate)
        for (const auto& window : delegate->docks())
            if (auto entry = NotchPlacementEntry::of(window->dockState()))
                entries.push_back(std::move(*entry));
    return entries;
}

void NotchPlacementService::place(CustomWindow& window, DockEdge edge, DockEdgeAlignment alignment) {
    if (window.dockState().layoutMode() != DockLayoutMode::notch) return;
    const auto allowed = allowedNotchEdges(notchDocksMayUseBottomEdge());
    // While the native dock is on, the list holds top, right and left, so a request for bottom
    // ends here.
    if (std::find(allowed.begin(), allowed.end(), edge) == allowed.end()) return;
    auto* transitions = context_.environment.notchTransitions;
    (transitions ? *transitions : *instant_).begin(window, NotchPlacement{edge, alignment});
}

void NotchPlacementService::renormalizeAll() {
    auto* delegate = context_.delegate;
    if (!delegate) return;
    for (const auto& window : delegate->docks()) {
        auto& state = window->dockState();
        if (state.layoutMode() != DockLayoutMode::notch) continue;
        // Has to be read before normalising, which writes the pinned edge back.
        const auto oldEdge = state.pinnedEdge();
        normalizeNotchDock(*window);
        const auto newEdge = state.pinnedEdge();
        if (!newEdge || newEdge == oldEdge) continue;
        log_.notice("layout.renormalize dock=" + state.id().toString() + " edge=" + notchEdgeName(oldEdge) +
                    "->" + notchEdgeName(newEdge));
        positionUnderRule_(state.id(), DockMode::fixed, newEdge);
        context_.lifecycle().applyLayout(*window, false);
    }
}

void NotchPlacementService::applyEdgePosition(DockEdge edge, DockEdgeAlignment alignment,
                                              CustomWindow& window, bool recollapse, int attempt,
                                              std::function<void()> completion) {
    auto& state = window.dockState();
    // Checked again on each attempt, since the dock may have left the notch layout during the
    // wait. The completion still runs, so a caller waiting for it can go on.
    if (state.layoutMode() != DockLayoutMode::notch) {
        completion();
        return;
    }
    // Recollapsing only restores: a dock that is open now stays open even when recollapse is set.
    const bool keepCollapsed = recollapse && state.isCollapsed();
    state.setEdgeAlignment(alignment);
    const std::string details = "dock=" + state.id().toString() + " edge=" + std::string(toRaw(edge)) +
                                " alignment=" + std::string(toRaw(alignment));
    auto target = window.shared_from_this();
    const bool started = positions_.perform(window, DockMode::fixed, edge, std::nullopt,
                                            [this, target, keepCollapsed, details, completion](bool) {
                                                // Normalising writes the collapsed state along with
                                                // the other settings, so the collapse is restored
                                                // after it.
                                                normalizeNotchDock(*target);
                                                if (keepCollapsed) target->dockState().setIsCollapsed(true);
                                                log_.notice("layout.position " + details);
                                                completion();
                                            });
    if (started) return;
    if (attempt < kLastEdgeAttempt) {
        // The wait holds the window weakly, so a pending retry does not keep a closed dock alive;
        // if it is gone, only the completion runs.
        context_.scheduler().schedule(kEdgeRetrySeconds, [this, weak = std::weak_ptr<CustomWindow>(target),
                                                          edge, alignment, recollapse, attempt, completion] {
            if (const auto w = weak.lock())
                applyEdgePosition(edge, alignment, *w, recollapse, attempt + 1, completion);
            else
                completion();
        });
        return;
    }
    // The last attempt was refused too: the dock is laid out again from its state, which already
    // holds the new alignment.
    log_.error("layout.position.skipped " + details);
    context_.lifecycle().applyLayout(window, false);
    completion();
}

}  // namespace wharfside
