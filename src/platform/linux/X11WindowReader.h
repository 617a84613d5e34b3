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
    std::optional<Size> sizeIncrement(WindowHandle window) const override;

    // X11WindowLists.cpp: the stacking list (_NET_CLIENT_LIST_STACKING, front to back), the
    // windows of a process with their allowed actions (_NET_WM_ALLOWED_ACTIONS), the root's
    // unlisted children and the desktops (_NET_WM_DESKTOP, _NET_CURRENT_DESKTOP).
    std::optional<std::vector<WindowListEntry>> windowList() const override;
    std::optional<std::vector<WindowElement>> managedWindowElements(
        const std::vector<int>& pids) const override;
    std::vector<WindowElement> unlistedWindowElements(const std::vector<int>& pids) const override;
    std::optional<WindowElement> windowElement(WindowHandle window) const override;
    std::optional<WindowHandle> focusedWindow(const std::vector<int>& pids) const override;
    std::optional<WindowHandle> mainWindow(const std::vector<int>& pids) const override {
        return focusedWindow(pids);
    }
    using WindowReader::focusedWindow;
    using WindowReader::mainWindow;
    using WindowReader::managedWindowElements;
    using WindowReader::unlistedWindowElements;
    std::set<int> desktops(WindowHandle window) const override;
    std::optional<int> currentDesktop() const override;

  private:
    XConnection* connection() const;

    mutable std::mutex mutex_;
    mutable std::unique_ptr<XConnection> x_;
    mutable bool opened_ = false;
};

// The window's frame with its decorations, top-left based from the primary monitor's corner; none
// when the window went away.
std::optional<Rect> readTopLeftFrame(XConnection& x, WindowHandle window);

}  // namespace wharfside::platform
