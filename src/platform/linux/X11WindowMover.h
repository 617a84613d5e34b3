#pragma once

#include <memory>
#include <mutex>

#include "platform/WindowObserver.h"

namespace wharfside::platform {

class XConnection;

// Asks the window manager to move and resize a window with _NET_MOVERESIZE_WINDOW, as a pager
// would, so that it also moves windows it manages strictly. The frame's decorations are taken out
// of the size and the frame's top-left corner is placed (north-west gravity). A connection of its
// own, opened on first use.
class X11WindowMover final : public WindowMover {
  public:
    X11WindowMover();
    ~X11WindowMover() override;

    bool setFrameSize(WindowHandle window, const Size& size) override;
    bool setFrameTopLeft(WindowHandle window, const Point& topLeft) override;

  private:
    XConnection* connection();
    bool send(WindowHandle window, std::uint32_t flags, std::int32_t x, std::int32_t y, std::uint32_t width,
              std::uint32_t height);

    std::mutex mutex_;
    std::unique_ptr<XConnection> x_;
    bool opened_ = false;
};

}  // namespace wharfside::platform
