#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace wharfside::platform {

class XEventReader;

// The window manager's frame around a window: the root's child that holds it, and where the window
// lies in it.
struct WindowFraming {
    xcb_window_t frame = XCB_NONE;
    std::int16_t x = 0, y = 0;
    friend bool operator==(const WindowFraming&, const WindowFraming&) = default;
};

// Learns the frames window managers put our windows in, as they put them there, and keeps them: on
// a connection of its own it hears a window reparented (or moved within its parent), walks up from
// the new parent to the root's child, asking without waiting, and then follows the windows between
// (their own reparenting and moves) by their events. Nothing here waits for the server; a window's
// frame is known a moment after the window manager made it. Main thread.
class X11FrameWatch {
  public:
    X11FrameWatch();
    ~X11FrameWatch();
    X11FrameWatch(const X11FrameWatch&) = delete;
    X11FrameWatch& operator=(const X11FrameWatch&) = delete;

    using Changed = std::function<void(std::optional<WindowFraming>)>;
    // Follows `window` from now on; `changed` hears each new frame (none: the window is the root's
    // child itself). The returned token ends that when destroyed.
    std::shared_ptr<void> watch(xcb_window_t window, Changed changed);
    std::optional<WindowFraming> framing(xcb_window_t window) const;

  private:
    struct Watched {
        std::uint64_t id = 0;
        xcb_window_t window = XCB_NONE;
        Changed changed;
        xcb_window_t parent = XCB_NONE;
        std::optional<std::pair<std::int16_t, std::int16_t>> placeInParent;
        // The windows from the parent up to the frame, once the walk got there.
        std::vector<xcb_window_t> ancestors;
        std::optional<WindowFraming> framing;
        // Bumped by every new walk, so that answers to an older one are dropped.
        std::uint64_t walk = 0;
    };
    void handle(const xcb_generic_event_t& event);
    // Reparented into `parent`, or configured at (x, y) within its parent.
    void reparented(xcb_window_t window, xcb_window_t parent);
    void configured(xcb_window_t window, std::int16_t x, std::int16_t y);
    void walkFrom(Watched& watched, xcb_window_t parent);
    void climb(std::uint64_t id, std::uint64_t walk, xcb_window_t window, int depth);
    void locate(const Watched& watched);
    void settle(Watched& watched, std::optional<WindowFraming> framing);
    Watched* find(xcb_window_t window);
    Watched* withAncestor(xcb_window_t window);

    std::unique_ptr<XEventReader> reader_;
    xcb_window_t root_ = XCB_NONE;
    std::map<std::uint64_t, Watched> watched_;
    std::uint64_t nextId_ = 1;
};

}  // namespace wharfside::platform
