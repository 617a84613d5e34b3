#pragma once

#include <memory>
#include <mutex>

#include "platform/FullscreenWindows.h"

namespace wharfside::platform {

class XConnection;

// Full-screen windows from the EWMH window manager: the active window (_NET_ACTIVE_WINDOW) and the
// windows of its process (_NET_CLIENT_LIST with _NET_WM_PID) whose _NET_WM_STATE holds
// _NET_WM_STATE_FULLSCREEN. A connection of its own, opened on first use; calls take turns on it.
class X11FullscreenWindows final : public FullscreenWindows {
  public:
    X11FullscreenWindows();
    ~X11FullscreenWindows() override;
    FullscreenWindowsSnapshot read(const ScreenGeometry& geometry, bool processWindows) override;

  private:
    std::mutex mutex_;
    std::unique_ptr<XConnection> x_;
    bool opened_ = false;
};

}  // namespace wharfside::platform
