#pragma once

#include <QMetaObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dock/context/DockEnvironment.h"
#include "dock/overlap/DockWindowOverlapDecision.h"
#include "platform/Geometry.h"
#include "platform/Scheduler.h"

namespace wharfside {

class CustomWindow;
class DockWindowOverlapMonitor;

// Fades one dock out while a window of another application covers what the dock paints, and back
// in once it has been clear for a moment; a dock the user works with (dragged, reordered, with a
// menu, a child window or a stack or shelf panel open) stays visible. Made by the dock window while
// its dock hides on window hover; registers with the monitor, which hands it the covering windows.
// Main thread only.
class DockWindowOverlapController final : public DockWindowOverlapControlling {
  public:
    struct Collaborators {
        DockWindowOverlapMonitor& monitor;
        // Timers, and the uptime the decision and the fade run on.
        platform::Scheduler& scheduler;
        TooltipHiding* tooltips = nullptr;
        // Fades happen at once while it says so; never when empty.
        std::function<bool()> reduceMotion;
        // Whether a stack or shelf panel of this dock is open; none when empty.
        std::function<bool(const CustomWindow&)> isPanelShowing;
    };
    static constexpr double animationInterval = 1.0 / 60.0;

    DockWindowOverlapController(CustomWindow& window, Collaborators collaborators);
    ~DockWindowOverlapController() override;
    DockWindowOverlapController(const DockWindowOverlapController&) = delete;
    DockWindowOverlapController& operator=(const DockWindowOverlapController&) = delete;

    bool isSuppressed() const override { return decision_.isSuppressed; }
    void stop() override;
    void revealForHotkey() override;

    // A scan's windows (global, y up): replaces the last ones and evaluates.
    void deliverWindows(std::vector<Rect> windows);
    void evaluate();

    const DockWindowOverlapDecision& decision() const { return decision_; }
    double opacity() const { return opacity_; }
    bool isStopped() const { return stopped_; }
    bool isFading() const { return animationTimer_.isPending(); }
    // Where the dock paints, global, y up.
    Rect dockRect();

  private:
    bool isForcedVisible() const;
    void animateOpacity(double target);
    void animationTick(double start, double target, double startTime, double duration);
    void applyOpacity(double value);

    CustomWindow& window_;
    Collaborators c_;
    DockWindowOverlapDecision decision_;
    std::vector<Rect> windows_;
    platform::Scheduler::Task clearTimer_;
    platform::Scheduler::Task animationTimer_;
    double opacity_ = 1.0;
    bool stopped_ = false;
    std::optional<Rect> stableContentBounds_;
    std::optional<Size> stableWindowSize_;
    QMetaObject::Connection frameConnection_;
    std::shared_ptr<DockWindowOverlapController*> self_;
};

}  // namespace wharfside
