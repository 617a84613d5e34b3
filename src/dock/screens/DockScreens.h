#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Screens.h"

// The connected screens as the dock code reads them, from the environment's screen service (none
// connected when it has none). Every call reads the screens afresh. Main thread only.
namespace wharfside::DockScreens {

std::vector<platform::ScreenInfo> connected();
// The primary screen, else the first; none without screens.
std::optional<platform::ScreenInfo> mainScreen();
// The screen with the largest overlap, else the one whose centre lies nearest; none without screens.
std::optional<platform::ScreenInfo> bestMatching(const Rect& frame);
// The screen a window with this frame is on: the one it overlaps most; none when it overlaps none.
std::optional<platform::ScreenInfo> containing(const Rect& frame);
// The bounding rectangle of all screen frames; none without screens.
std::optional<Rect> unionOfFrames();
// The screen whose enhanced stable identifier, else whose stable identifier, is the text.
std::optional<platform::ScreenInfo> withIdentifier(const std::string& identifier);
std::optional<platform::ScreenInfo> withEnhancedStableID(const std::string& identifier);
std::string enhancedStableID(const platform::ScreenInfo& screen);
std::string uniqueName(const platform::ScreenInfo& screen);

}  // namespace wharfside::DockScreens

namespace wharfside {

// Rectangles overlap when they share an area of more than zero.
bool intersects(const Rect& a, const Rect& b);
double intersectionArea(const Rect& a, const Rect& b);
Rect offsetRect(const Rect& rect, double dx, double dy);

}  // namespace wharfside
