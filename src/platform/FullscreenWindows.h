#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/ScreenGeometry.h"

namespace wharfside::platform {

// What the window manager says about full-screen windows, read at one moment.
struct FullscreenWindowsSnapshot {
    // A window manager answers for the active window; without one nothing below is known.
    bool available = false;
    // The active window's frame (global, y up) while it is full screen.
    std::optional<Rect> activeFullscreenFrame;
    // The full-screen windows of the active window's process, the active one among them.
    std::vector<Rect> processFullscreenFrames;
    // The name of the active window's application; none without an active window.
    std::optional<std::string> activeApplicationName;
};

// The desktop's full-screen windows. `read` may be called from any thread, one call at a time per
// object or concurrently; `geometry` converts the window system's top-down frames, and is taken on
// the main thread by the caller.
class FullscreenWindows {
  public:
    virtual ~FullscreenWindows();
    // `processWindows`: also list the full-screen windows of the active window's process.
    virtual FullscreenWindowsSnapshot read(const ScreenGeometry& geometry, bool processWindows) = 0;
};

}  // namespace wharfside::platform
