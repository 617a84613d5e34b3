#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace wharfside::platform {

// A top-level window of any application, as the window manager lists it (an X window id).
using WindowHandle = std::uint32_t;

// What a window is for, as its application declares it.
enum class WindowType { normal, dialog, utility, toolbar, menu, splash, dock, desktop, notification, other };

// The window manager's state of a window.
struct WindowState {
    bool minimized = false;
    bool fullscreen = false;
    bool maximizedHorizontally = false;
    bool maximizedVertically = false;
    bool modal = false;
    bool skipsTaskbar = false;
    friend bool operator==(const WindowState&, const WindowState&) = default;
};

// Reads other applications' windows. Each read asks the window system at the moment of the call and
// reports failure (no window manager list, a window that went away) as an absent value, never as an
// error. Any thread; the Linux reader keeps a connection of its own.
class WindowReader {
  public:
    virtual ~WindowReader();

    // The managed top-level windows of a process, in the window manager's list order; none when
    // the list cannot be read.
    virtual std::optional<std::vector<WindowHandle>> windows(int pid) const = 0;
    virtual std::optional<int> pid(WindowHandle window) const = 0;
    // A window that declares no type is a normal one.
    virtual std::optional<WindowType> type(WindowHandle window) const = 0;
    virtual std::optional<WindowState> state(WindowHandle window) const = 0;
    virtual std::optional<std::string> title(WindowHandle window) const = 0;
    // The frame with the window manager's decorations, top-left based as the window system counts:
    // origin at the top-left corner of the primary screen, y growing downwards, in points.
    virtual std::optional<Rect> topLeftFrame(WindowHandle window) const = 0;
};

// A top-left based frame in global coordinates (y up), with the primary screen's maxY as reference:
// y = reference - top - height.
Rect frameFromTopLeft(const Rect& topLeft, double coordinateReferenceMaxY);
// The window's frame in global coordinates; none when it cannot be read.
std::optional<Rect> readFrame(const WindowReader& reader, WindowHandle window,
                              double coordinateReferenceMaxY);

}  // namespace wharfside::platform
