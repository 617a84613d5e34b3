#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace wharfside::platform {

// A top-level window of any application, as the window manager lists it (an X window id).
using WindowHandle = std::uint32_t;

// The process the readers and observers give windows that name none (many plain X clients set no
// _NET_WM_PID): they are read and observed together, as the windows of one process.
inline constexpr int kWindowsWithoutProcess = 0;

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

// One window of the window manager's stacking list.
struct WindowListEntry {
    WindowHandle number = 0;
    int ownerPid = 0;  // 0 when the window names no process
    // 0 for normal and dialog windows (and windows of no declared type), 1 for the rest.
    int layer = 0;
    std::string name;  // its title, empty when it has none
    std::optional<Rect> topLeftFrame;
    // Mapped, on the current desktop and not minimised.
    bool isOnscreen = false;
    double alpha = 1.0;  // its declared opacity, 1 when it declares none
    friend bool operator==(const WindowListEntry&, const WindowListEntry&) = default;
};

// One top-level window of a process with what the window manager lets do with it. The subrole
// names the window's kind in the words the window service shares with its other platforms:
// "AXStandardWindow" (normal), "AXDialog" (dialog), none (no declared type) or another kind.
struct WindowElement {
    WindowHandle window = 0;
    std::optional<std::string> subrole;
    std::optional<std::string> title;
    std::optional<Rect> topLeftFrame;
    // Readable for windows the window manager keeps a state of.
    std::optional<bool> minimized;
    std::optional<bool> fullscreen;
    bool canClose = false, canMinimize = false, canMaximize = false;
    friend bool operator==(const WindowElement&, const WindowElement&) = default;
};

// Reads other applications' windows. Each read asks the window system at the moment of the call and
// reports failure (no window manager list, a window that went away) as an absent value, never as an
// error. Any thread; the Linux reader keeps a connection of its own.
class WindowReader {
  public:
    virtual ~WindowReader();

    // The managed top-level windows of a process (`kWindowsWithoutProcess`: of none), in the window
    // manager's list order; none when the list cannot be read.
    virtual std::optional<std::vector<WindowHandle>> windows(int pid) const = 0;
    // The window's process, named by the window or its client leader.
    virtual std::optional<int> pid(WindowHandle window) const = 0;
    // A window that declares no type is a normal one.
    virtual std::optional<WindowType> type(WindowHandle window) const = 0;
    virtual std::optional<WindowState> state(WindowHandle window) const = 0;
    virtual std::optional<std::string> title(WindowHandle window) const = 0;
    // The frame with the window manager's decorations, top-left based as the window system counts:
    // origin at the top-left corner of the primary screen, y growing downwards, in points.
    virtual std::optional<Rect> topLeftFrame(WindowHandle window) const = 0;
    // The steps in which the window's size changes (a terminal's character cell); none when it
    // asks for none, or the reader cannot tell.
    virtual std::optional<Size> sizeIncrement(WindowHandle /*window*/) const { return std::nullopt; }

    // The window lists of the dock's window service (clicks on running applications, their window
    // menus): every window of the stacking list, a process's windows with the controls and states
    // the window manager gives them, and the desktops.
    // Front to back; none when the list cannot be read.
    virtual std::optional<std::vector<WindowListEntry>> windowList() const = 0;
    // The lists of an application take the processes it runs as (every one of them counts): the
    // managed windows of the processes in the client list's order; none when the list cannot be
    // read.
    virtual std::optional<std::vector<WindowElement>> managedWindowElements(
        const std::vector<int>& pids) const = 0;
    // Top-level windows of the processes that the window manager does not list (withdrawn windows,
    // windows that manage themselves).
    virtual std::vector<WindowElement> unlistedWindowElements(const std::vector<int>& pids) const = 0;
    // The window as it is now; none when it went away.
    virtual std::optional<WindowElement> windowElement(WindowHandle window) const = 0;
    // The focused window of the processes: the active window when it is theirs, else their topmost
    // managed window; none when they have none.
    virtual std::optional<WindowHandle> focusedWindow(const std::vector<int>& pids) const = 0;
    // The window they work in; the focused one by the same rule where the window manager names no
    // other.
    virtual std::optional<WindowHandle> mainWindow(const std::vector<int>& pids) const = 0;

    // The same of one process.
    std::optional<std::vector<WindowElement>> managedWindowElements(int pid) const {
        return managedWindowElements(std::vector<int>{pid});
    }
    std::vector<WindowElement> unlistedWindowElements(int pid) const {
        return unlistedWindowElements(std::vector<int>{pid});
    }
    std::optional<WindowHandle> focusedWindow(int pid) const { return focusedWindow(std::vector<int>{pid}); }
    std::optional<WindowHandle> mainWindow(int pid) const { return mainWindow(std::vector<int>{pid}); }
    // Desktops are counted from 0. The desktops a window shows on: its own, or all of them for a
    // window on every desktop; empty when it names none.
    virtual std::set<int> desktops(WindowHandle window) const = 0;
    virtual std::optional<int> currentDesktop() const = 0;
};

// A top-left based frame in global coordinates (y up), with the primary screen's maxY as reference:
// y = reference - top - height.
Rect frameFromTopLeft(const Rect& topLeft, double coordinateReferenceMaxY);
// The window's frame in global coordinates; none when it cannot be read.
std::optional<Rect> readFrame(const WindowReader& reader, WindowHandle window,
                              double coordinateReferenceMaxY);

}  // namespace wharfside::platform
