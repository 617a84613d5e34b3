#pragma once

#include <memory>
#include <mutex>

#include "platform/WindowReader.h"

namespace wharfside::platform {

class XConnection;

// Other applications' windows from the window manager's EWMH properties: the client list
// (_NET_CLIENT_LIST), each window's _NET_WM_PID, _NET_WM_WINDOW_TYPE, _NET_WM_STATE, title and its
// frame with _NET_FRAME_EXTENTS. Pixels count as points. A connection of its own, opened on first
// use; one read at a time.
class X11WindowReader final : public WindowReader {
  public:
    X11WindowReader();
    ~X11WindowReader() override;

    std::optional<std::vector<WindowHandle>> windows(int pid) const override;
    std::optional<int> pid(WindowHandle window) const override;
    std::optional<WindowType> type(WindowHandle window) const override;
    std::optional<WindowState> state(WindowHandle window) const override;
    std::optional<std::string> title(WindowHandle window) const override;
    std::optional<Rect> topLeftFrame(WindowHandle window) const override;

  private:
    XConnection* connection() const;

    mutable std::mutex mutex_;
    mutable std::unique_ptr<XConnection> x_;
    mutable bool opened_ = false;
};

}  // namespace wharfside::platform
