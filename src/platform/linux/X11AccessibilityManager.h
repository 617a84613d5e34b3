#pragma once

#include <memory>
#include <mutex>

#include "platform/AccessibilityManager.h"

namespace wharfside::platform {

class XConnection;

// On X11 any client may read and move other windows as long as the window manager publishes them:
// trusted while the root window's EWMH window list (_NET_CLIENT_LIST) can be read. There is no
// prompt to show, so a request only asks again. A connection of its own, opened on first use.
class X11AccessibilityManager final : public AccessibilityManager {
  public:
    X11AccessibilityManager();
    ~X11AccessibilityManager() override;

    bool isTrusted() const override;
    bool requestPermission() override { return isTrusted(); }

  private:
    mutable std::mutex mutex_;
    mutable std::unique_ptr<XConnection> x_;
    mutable bool opened_ = false;
};

}  // namespace wharfside::platform
