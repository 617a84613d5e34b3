#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Screens.h"

namespace wharfside {

class CustomWindow;
class DockState;
class ScreenResolving;

// The connected screens as the dock code reads them, from a screen service (none connected without
// one; a dock context hands out its environment's). Every call reads the screens afresh. Main thread
// only.
class DockScreens {
  public:
    explicit DockScreens(const ScreenResolving* service) : service_(service) {}

    std::vector<platform::ScreenInfo> connected() const;
    // The primary screen, else the first; none without screens.
    std::optional<platform::ScreenInfo> mainScreen() const;
    // The screen with the largest overlap, else the one whose centre lies nearest; none without screens.
    std::optional<platform::ScreenInfo> bestMatching(const Rect& frame) const;
    // The screen a window with this frame is on: the one it overlaps most; none when it overlaps none.
    std::optional<platform::ScreenInfo> containing(const Rect& frame) const;
    // The bounding rectangle of all screen frames; none without screens.
    std::optional<Rect> unionOfFrames() const;
    // The frame cut to the desktop's size, in place. No window is larger than the desktop: the
    // window system cannot take one (an X window ends at 32767 pixels, and the image behind a huge
    // one takes gigabytes) and none would be seen whole. Unchanged without screens.
    Rect withinDesktopSize(const Rect& frame) const;
    // The screen any identifier form stored over time names, compared exactly: the first whose
    // enhanced stable identifier is the text, else whose stable identifier is, else whose runtime id
    // is, else whose stable identifier is the text's base (what precedes a "#" suffix), else whose
    // display name is. Each form is tried on every screen before the next.
    std::optional<platform::ScreenInfo> withIdentifier(const std::string& identifier) const;
    std::optional<platform::ScreenInfo> withEnhancedStableID(const std::string& identifier) const;
    std::string enhancedStableID(const platform::ScreenInfo& screen) const;
    std::string uniqueName(const platform::ScreenInfo& screen) const;
    // Where a dock is now: the screen its window's frame overlaps most (else the nearest), else the
    // window's own screen.
    std::optional<platform::ScreenInfo> current(const CustomWindow& window) const;
    // Two screens are one when their enhanced stable identifiers are equal.
    bool isSameScreen(const platform::ScreenInfo& a, const platform::ScreenInfo& b) const;
    // The current screen to give the resolver when asking where a dock belongs rather than where it
    // is. A dock without screen assignments that has recorded its screen is resolved by that record
    // alone: the current screen is the resolver's first hint for such a dock, and on a screen without
    // an EDID, which leaves no fingerprint, it would always answer. A dock moved off its vanished
    // screen would never go back, and an attached one would be taken for being at home wherever it
    // was put. Any other dock keeps its current screen.
    static std::optional<platform::ScreenInfo> forResolvingHome(const DockState& state,
                                                                const std::optional<platform::ScreenInfo>& current);

  private:
    const ScreenResolving* service_;
};

class CustomWindow;

// The position of the first element that is this very window; none when the list does not hold it.
std::optional<std::size_t> indexOfDockWindow(const CustomWindow& window,
                                             const std::vector<std::shared_ptr<CustomWindow>>& windows);

}  // namespace wharfside

namespace wharfside {

// Rectangles overlap when they share an area of more than zero.
bool intersects(const Rect& a, const Rect& b);
double intersectionArea(const Rect& a, const Rect& b);
Rect offsetRect(const Rect& rect, double dx, double dy);
// The rectangle grown by the margins on both sides (shrunk where they are negative).
Rect outsetRect(const Rect& rect, double dx, double dy);
// Left and bottom edges inside, right and top edges outside, so that side-by-side rectangles never
// both hold a point.
bool containsPoint(const Rect& rect, Point point);

}  // namespace wharfside
