#pragma once

#include <optional>
#include <vector>

#include "platform/Geometry.h"
#include "platform/WindowReader.h"

namespace wharfside::platform {

// One window on screen as the window manager stacks it.
struct ListedWindow {
    WindowHandle window = 0;
    // The owning process (_NET_WM_PID of the window or of its client leader); none when neither
    // tells.
    std::optional<int> pid;
    // 0 for the ordinary level of application windows: normal and dialog windows not kept above
    // or below. Others are kept below (negative), above (3), docks and panels (20) or notifications
    // (25), so a reader that wants application windows keeps layer 0.
    int layer = 0;
    WindowType type = WindowType::normal;
    // The window's own opacity, 0...1; none when it sets none (fully opaque).
    std::optional<double> alpha;
    // With the decorations, top-left based like `WindowReader::topLeftFrame`; none when unreadable.
    std::optional<Rect> topLeftFrame;
    friend bool operator==(const ListedWindow&, const ListedWindow&) = default;
};

// The windows on screen now: mapped and not minimised, front to back. Failure (no window manager
// list) is an absent value. Any thread; the Linux list keeps a connection of its own.
class WindowList {
  public:
    virtual ~WindowList() = default;
    virtual std::optional<std::vector<ListedWindow>> onScreenWindows() const = 0;
};

}  // namespace wharfside::platform
