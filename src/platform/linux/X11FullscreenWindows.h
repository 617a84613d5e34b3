#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/FullscreenWindows.h"

namespace wharfside::platform {

class XConnection;

// Full-screen windows from the EWMH window manager: the active window (_NET_ACTIVE_WINDOW) and the
// windows of its process (_NET_CLIENT_LIST with _NET_WM_PID) whose _NET_WM_STATE holds
// _NET_WM_STATE_FULLSCREEN. A connection of its own, opened on first use; calls take turns on it.
// A window's process and class are read once, and the states the last pass asked for are asked again
// with the root's properties: a pass that finds the same active window and windows is one round trip.
class X11FullscreenWindows final : public FullscreenWindows {
  public:
    X11FullscreenWindows();
    ~X11FullscreenWindows() override;
    FullscreenWindowsSnapshot read(const ScreenGeometry& geometry, bool processWindows) override;

  private:
    // What a window keeps while it lives: its process and its application name, the latter read
    // only once the window is active (none while it was only seen among the process's others).
    struct WindowFacts {
        std::optional<std::uint32_t> pid;
        std::optional<std::string> applicationName;
    };

    std::mutex mutex_;
    std::map<std::uint32_t, WindowFacts> known_;
    // The windows whose states the last pass asked for: the active one and its process's others.
    std::vector<std::uint32_t> lastAsked_;
    std::unique_ptr<XConnection> x_;
    bool opened_ = false;
};

}  // namespace wharfside::platform
