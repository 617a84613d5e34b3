#pragma once

#include <optional>
#include <vector>

#include "model/DockOptions.h"
#include "platform/Geometry.h"
#include "platform/Screens.h"

namespace wharfside {

class DockItemsModel;
class DockState;

// The size of a dock's bar and where its elements lie in it, computed from the dock's model alone,
// before any view is built. Both are estimates of the drawn bar. Stateless.
class DockLayoutCalculator {
  public:
    // The bar's size for an orientation (not necessarily the dock's own). Full-width docks need the
    // screen; collapsed: the flag given, else the dock's own state.
    static Size contentSize(const DockItemsModel& itemsModel, const DockState& state,
                            DockOrientation orientation, const std::optional<platform::ScreenInfo>& screen,
                            std::optional<bool> collapsed = std::nullopt);

    // One rectangle per element in the bar's own coordinates (x right, y down from the top-left),
    // nothing while collapsed. Writes its steps to standard output.
    static std::vector<Rect> approximateElementFrames(const DockItemsModel& itemsModel,
                                                      const DockState& state, bool showsDragHandle,
                                                      bool dragHandleFirst, bool collapseButtonFirst);

    // Where a notch dock's first element starts; none for other docks.
    static std::optional<Point> notchContentOrigin(const DockState& state, const DockItemsModel& itemsModel);
};

}  // namespace wharfside
