#pragma once

#include <memory>
#include <string>

#include "dock/context/DockEnvironment.h"
#include "platform/Geometry.h"

namespace wharfside {

class CustomWindow;
class DockState;

// The dock window behind a dock state, when it is one.
std::shared_ptr<CustomWindow> customWindowOf(const DockState& state);

// The dock's tooltip beside a widget's frame (dock window coordinates, y up), unless the frame is
// empty or the dock is collapsed, collapsing or held hidden by covering windows.
void showWidgetTooltip(DockState& state, const Rect& frame, TooltipRequest request);
// Cancels a tooltip about to show and hides the one shown.
void hideWidgetTooltip(const DockState& state);
// A vertical tile's hover: entering shows its text in the dock's white tooltip after 0.3 s,
// leaving hides it.
void followWidgetTooltipHover(DockState& state, const Rect& frame, bool hovered, const std::string& text);

}  // namespace wharfside
