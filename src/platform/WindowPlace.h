#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "platform/Geometry.h"

namespace wharfside::platform {

// Where a window is, as its program knows it: the frame the program last gave it, unless the window
// system moved or resized the window on its own since. A window manager answers requests late and in
// their order, so its answer to an earlier frame may come after a later one was given; such a frame
// read back is not the window's place, only a step on the way to the last one given. Frames compare
// by the pixels they cover (edges within half a pixel).
class WindowPlace {
  public:
    // How many earlier frames a late answer is recognised by: a few seconds of animation.
    static constexpr std::size_t kRemembered = 64;

    // The program gives the window a frame.
    void give(const Rect& frame);
    // The window system says where the window is. True when that is the window's place (the answer
    // to the last frame given, or a move or resize of the window system's own), false for a late
    // answer to an earlier frame.
    bool reported(const Rect& frame);
    // Whether the last report was a late answer, which the toolkit took for the window's frame: a
    // frame given now that the toolkit thinks the window has must still be asked for.
    bool lagsBehind() const { return lagging_; }
    // None before anything was given or reported.
    std::optional<Rect> place() const { return place_; }

  private:
    std::optional<Rect> place_;
    std::deque<Rect> earlier_;
    bool lagging_ = false;
};

}  // namespace wharfside::platform
