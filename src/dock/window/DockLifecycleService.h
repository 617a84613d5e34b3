#pragma once

#include <optional>

#include "model/DockOptions.h"
#include "platform/Geometry.h"
#include "platform/Log.h"
#include "platform/Screens.h"

namespace wharfside {

class CustomWindow;
struct DockContext;
class DockItemsModel;
class DockState;

// Re-lays a dock window out after anything that changes its shape or place: computes the window size
// from the dock's state and elements, places a fixed dock through the position calculation, and
// resizes collapsed and notch docks around their anchors. One per dock context; main thread only.
class DockLifecycleService {
  public:
    // Works on the docks of the context's application delegate.
    explicit DockLifecycleService(DockContext& context);

    // Nothing without an application delegate or an items model for the dock. A fixed dock that
    // changed takes the docks after it on its edge along (`settleEdge`).
    void applyLayout(CustomWindow& window, bool animated);
    // The resting fixed docks on the edge of the screen after `after` in the dock order (every one
    // with none) go where the position calculation places them now: beside the docks before them,
    // never over one that grew or moved; one that fits nowhere there floats off the edge
    // (`floatOffEdge`), and those that floated off it come back where there is room (`returnToEdge`).
    void settleEdge(const CustomWindow* after, DockEdge edge, const platform::ScreenInfo& screen);
    // A fixed dock that fits nowhere along its edge beside the docks there floats at `origin`, clear
    // of them: stored so, and the user told once.
    void floatOffEdge(CustomWindow& window, Point origin, const platform::ScreenInfo& screen);
    // The docks that floated off the edge of the screen for lack of room go back to it where it has
    // room for them again.
    void returnToEdge(DockEdge edge, const platform::ScreenInfo& screen);
    // Every dock waiting for room on an edge goes back to it where there is room now: as the docks are
    // put on their screens at start and after a change of screens, room may have freed meanwhile.
    void returnFloatedDocks();
    // A collapsed dock shrinks around its collapse button's anchor; an expanded one is laid out again
    // and kept on the anchor while the collapse animation runs.
    void resizeCollapsedWindow(CustomWindow& window);
    void resizeForNotchFold(CustomWindow& window);

    // A floating dock's screen is its window's; a fixed dock's is resolved from its stored screen.
    std::optional<platform::ScreenInfo> resolvedScreen(const CustomWindow& window) const;
    // The stored screen of the dock as the resolver finds it, else the window's screen.
    std::optional<platform::ScreenInfo> resolvedFixedDockScreen(const CustomWindow& window) const;
    Size targetWindowSize(const CustomWindow& window, const DockItemsModel& itemsModel,
                          const std::optional<platform::ScreenInfo>& screen) const;
    // None for notch docks and docks without an items model.
    std::optional<Size> expectedWindowSize(const CustomWindow& window) const;

    static Size collapsedWindowSize(const DockState& state);
    // The collapse button's centre inside a window of this size.
    static Point collapseButtonOffset(const DockState& state, Size windowSize);
    // The same for a collapse mode and an icon size of one's choice.
    static Point collapseButtonOffset(CollapseMode mode, double iconSize, Size windowSize);
    static double collapseAnimationDuration(const DockState& state);

    // After a collapsed or notch resize, the delay before "DockCollapsedStateChanged" follows.
    static constexpr double kResizeSettleSeconds = 0.35;

  private:
    void announceResizeLater(CustomWindow& window, const char* completionLine);

    DockContext& context_;
    platform::Log logger_;
    bool returningToEdge_ = false;
};

}  // namespace wharfside
