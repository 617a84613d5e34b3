#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "platform/Geometry.h"

namespace wharfside {

class CustomWindow;
struct DockContext;
class DockItemsModel;
class DockState;

// A flag owned by a view and shared with the controllers it makes.
struct BoolBinding {
    std::function<bool()> get;
    std::function<void(bool)> set;

    // A binding to a flag of its own, for callers without a view.
    static BoolBinding owned(bool initial = false);
};

// Collapses a dock to its collapse button and expands it again: flips the dock's collapsed state,
// keeps the small window under the button, has the lifecycle service resize the window once the
// views moved, asks the icons to measure their frames again and announces the change. The collapse
// button's view makes one per press (held by `std::shared_ptr`). Steps due after the dock state is
// gone do nothing. Main thread only.
//
// Timeline of one toggle: at 0 the state flips and "DockCollapsedStateChanged" is posted; the window
// is resized after 0.05 s (expand) or the collapse animation's duration (collapse); the animating
// flag clears at 0.4 s; "ForceIconFrameRecapture" is posted at 0.45 s and the dock stops counting as
// animating its collapse at 0.5 s.
class CollapseExpandController : public std::enable_shared_from_this<CollapseExpandController> {
  public:
    // The views animate the collapsed state with a spring of these values.
    static constexpr double kSpringResponse = 0.35;
    static constexpr double kSpringDampingFraction = 0.78;

    // Without a window, only the state and the views follow; the context outlives the later steps.
    CollapseExpandController(DockContext& context, std::weak_ptr<CustomWindow> window,
                             std::shared_ptr<DockState> dockState, DockItemsModel& itemsModel,
                             BoolBinding isAnimating);

    void toggleCollapse();
    void expand();
    void collapse();
    // Posts "ForceIconFrameRecapture" and runs the completion 0.05 s later.
    void requestIconFrameRecapture(std::function<void()> completion);
    // The collapse button's centre on the screen, kept inside the screen's visible area.
    static Point collapseButtonScreenAnchor(const CustomWindow& window);

  private:
    void hideTooltip();
    void finishToggle(double resizeAfter);

    DockContext& context_;
    std::weak_ptr<CustomWindow> window_;
    // Not kept alive by the later steps: a view without a window lends a state that goes with it.
    std::weak_ptr<DockState> dockState_;
    QPointer<DockItemsModel> itemsModel_;
    BoolBinding isAnimating_;
};

}  // namespace wharfside
