#pragma once

#include <memory>
#include <mutex>

#include "platform/WindowList.h"

namespace wharfside::platform {

class XConnection;

// The windows on screen from the window manager's stacking list (_NET_CLIENT_LIST_STACKING), each
// with its _NET_WM_PID, type and state, _NET_WM_WINDOW_OPACITY and frame; the requests for all
// windows go out together, so a list costs a few round trips. A connection of its own, opened on
// first use; one read at a time.
class X11WindowList final : public WindowList {
  public:
    X11WindowList();
    ~X11WindowList() override;

    std::optional<std::vector<ListedWindow>> onScreenWindows() const override;

  private:
    mutable std::mutex mutex_;
    mutable std::unique_ptr<XConnection> x_;
    mutable bool opened_ = false;
};

}  // namespace wharfside::platform
