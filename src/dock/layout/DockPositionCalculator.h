#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/DockEdgePadding.h"
#include "model/DockOptions.h"
#include "platform/Geometry.h"
#include "platform/Screens.h"
#include "platform/Uuid.h"

namespace wharfside {

class CustomWindow;
struct DockContext;
class DockState;

// What a caller asks the position calculation for.
struct DockPositionRequest {
    Uuid dockId;
    DockMode mode = DockMode::floating;
    std::optional<DockEdge> edge;
    // None: the main screen.
    std::optional<platform::ScreenInfo> targetScreen;
    bool forceRecalculation = false;
    bool needsLayoutWait = false;
    // None: the dock's current orientation is read instead.
    std::optional<DockOrientation> previousOrientation;
    // Added across the pinned edge on top of the padding; sanitised before use.
    double edgeSpacing = 0;
    // Used as given.
    DockEdgePadding edgePadding;
    DockEdgeAlignment alignment = DockEdgeAlignment::center;

    // A fixed request from the dock's own settings: its pinned edge, its padding with the edge
    // spacing folded in, centred when it spans the full width.
    static DockPositionRequest fixed(const DockState& state,
                                     std::optional<platform::ScreenInfo> targetScreen);
};

struct DockPositionResult {
    Point origin;
    Size size;
    DockOrientation orientation = DockOrientation::horizontal;
    // The origin had to be pulled onto the screen.
    bool constrainedToBounds = false;
    platform::ScreenInfo targetScreen;
    // A fixed dock that fits nowhere along its edge beside the docks there: the origin is off the edge,
    // clear of them, where it is to float.
    bool noRoomOnEdge = false;
};

// The frame moved onto the bounds, size unchanged; the left and bottom sides win.
Rect constrainFrame(const Rect& frame, const Rect& bounds);
// A finite origin and a finite size above zero.
bool isUsableFrame(const Rect& frame);
// The origin of a fixed dock of this size on the edge of the bounds. The spacing is sanitised, the
// padding used as given.
Point fixedDockOrigin(DockEdge edge, DockEdgeAlignment alignment, Size size, const DockEdgePadding& padding,
                      double spacing, const Rect& bounds);
// "(1380.0, 262.5)".
std::string describePair(double first, double second);
inline std::string describe(Point point) {
    return describePair(point.x, point.y);
}
inline std::string describe(Size size) {
    return describePair(size.width, size.height);
}

// Where a dock window goes on a screen. Stateless; reads the screens and the application delegate's
// dock list of the context (a window's own context where a window is given). It never moves a window
// itself. Main thread only.
class DockPositionCalculator {
  public:
    // None only when there is no screen at all: the caller leaves the window alone.
    static std::optional<DockPositionResult> calculatePosition(const DockContext& context,
                                                               const DockPositionRequest& request,
                                                               const Rect& currentFrame);
    static Rect positioningBounds(const DockContext& context, const DockPositionRequest& request,
                                  const platform::ScreenInfo& screen);
    // A frame given relative to the screen's origin is turned into global coordinates; one already on
    // the screen is left alone.
    static Rect normalizedFrame(const DockContext& context, const Rect& frame,
                                const platform::ScreenInfo& screen, const DockPositionRequest* request);

    // Calculates for the window's own snapping back to its edge, which may turn the dock to the other
    // orientation; the result goes to its apply step.
    static void calculateSnapPositionAcrossOrientationChange(const DockPositionRequest& request,
                                                             CustomWindow& window);

    // The calculation the snap and the position updates share: none without any screen.
    static std::optional<DockPositionResult> positionAcrossOrientationChange(
        const DockPositionRequest& request, CustomWindow& window);
};

// How several full-width docks share one screen.
class DockFullWidthResolver {
  public:
    // The visible frame left to the window by the full-width docks fixed on the same screen before it
    // in the list (the application delegate's docks when none is given).
    static Rect availableFrame(
        const CustomWindow* window, const platform::ScreenInfo& screen,
        const std::optional<std::vector<std::shared_ptr<CustomWindow>>>& among = std::nullopt);
};

// The first primary dock window of the context's application delegate with this dock id.
std::shared_ptr<CustomWindow> dockWindowWithId(const DockContext& context, const Uuid& dockId);

}  // namespace wharfside
