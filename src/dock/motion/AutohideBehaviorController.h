#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Geometry.h"

namespace wharfside {

class CustomWindow;
class DockAnimation;
struct DockContext;
class DockState;

// Orders overlapping show and hide requests: a completion of an older request does nothing.
struct AutohideVisibilityTransitionGate {
    std::int64_t generation = 0;
    std::optional<bool> requestedVisibility;
};

// Turns a dock's visibility wishes into window animations: fades the window in or out, slides a fixed
// dock 10 points off its edge while hiding (when it does not show on every workspace), and orders the
// window out once hidden. One per dock window; holds the window and the dock state weakly. Main
// thread only.
class AutohideBehaviorController {
  public:
    // The context outlives the window and so this controller.
    AutohideBehaviorController(std::weak_ptr<CustomWindow> window, std::weak_ptr<DockState> dockState,
                               DockContext& context);
    ~AutohideBehaviorController();

    double showDuration = 0.22;
    double hideDuration = 0.18;
    double slideDistance = 10.0;
    // The window frame at the start of the last hide.
    std::optional<Rect> lastVisibleFrame;
    AutohideVisibilityTransitionGate transitionGate;

    // The user-level wish that the dock be visible. Every assignment, also of the same value, runs the
    // observer: a show clears the full-screen and automatic hides, then the window is reconciled.
    bool isDockVisible() const { return isDockVisible_; }
    void setIsDockVisible(bool visible);

    void updateVisibilityForHidingStates();
    void showDockWithAnimation(std::optional<std::int64_t> expectedGeneration = std::nullopt);
    void hideDockWithAnimation(std::optional<std::int64_t> expectedGeneration = std::nullopt);
    Rect visibleFrameForShowing() const;
    // How far the dock moves off its edge while hidden: 10 points away from a fixed dock's pinned
    // edge, nothing otherwise.
    Point slideOffset() const;

  private:
    // The generation a show (true) or hide (false) runs under; none when a newer request replaced it.
    std::optional<std::int64_t> admit(bool visible, std::optional<std::int64_t> expectedGeneration);
    bool slides(const CustomWindow& window) const;
    void animate(double seconds, bool easeOut, double alphaTarget, std::optional<Rect> frameTarget,
                 std::function<void()> completion);
    void hideCompleted(std::int64_t generation);

    std::weak_ptr<CustomWindow> window_;
    std::weak_ptr<DockState> dockState_;
    DockContext& context_;
    bool isDockVisible_ = true;
    std::shared_ptr<DockAnimation> animation_;
    // Where the running animation takes the window's alpha.
    double animationAlphaTarget_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside
