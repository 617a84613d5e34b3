#pragma once

#include <algorithm>
#include <atomic>
#include <map>

#include "platform/WindowReader.h"

namespace wharfside::platform {

// Windows as a test sets them. Without a list (`listReadable` false) no process has windows; a
// window's unset facts read as absent.
class SimWindowReader final : public WindowReader {
  public:
    // An untouched window is a normal, managed, mapped one on desktop 0 with a default state, but
    // with no title and no frame.
    struct Window {
        int pid = 0;
        std::optional<WindowType> type = WindowType::normal;
        std::optional<WindowState> state = WindowState{};
        std::optional<std::string> title;
        std::optional<Rect> topLeftFrame;
        // What the window lists of the window service read besides.
        bool mapped = true;
        std::optional<int> desktop = 0;  // none: it names no desktop
        bool sticky = false;             // on every desktop
        std::optional<double> opacity = std::nullopt;
        bool managed = true;  // false: a top-level window outside the window manager's list
        bool canClose = true, canMinimize = true, canMaximize = true;
        std::optional<Size> sizeIncrement = std::nullopt;
    };

    std::optional<std::vector<WindowHandle>> windows(int pid) const override {
        if (!listReadable) return std::nullopt;
        std::vector<WindowHandle> result;
        // Takes unmanaged windows too, unlike `windowList`, and gives them in handle order, not
        // stacking order.
        for (const auto& [handle, window] : windowsByHandle)
            if (window.pid == pid) result.push_back(handle);
        return result;
    }
    std::optional<int> pid(WindowHandle handle) const override {
        const auto* w = find(handle);
        return w ? std::optional(w->pid) : std::nullopt;
    }
    std::optional<WindowType> type(WindowHandle handle) const override {
        const auto* w = find(handle);
        return w ? w->type : std::nullopt;
    }
    std::optional<WindowState> state(WindowHandle handle) const override {
        const auto* w = find(handle);
        return w ? w->state : std::nullopt;
    }
    std::optional<std::string> title(WindowHandle handle) const override {
        const auto* w = find(handle);
        return w ? w->title : std::nullopt;
    }
    std::optional<Rect> topLeftFrame(WindowHandle handle) const override {
        const auto* w = find(handle);
        return w ? w->topLeftFrame : std::nullopt;
    }
    std::optional<Size> sizeIncrement(WindowHandle handle) const override {
        const auto* w = find(handle);
        return w ? w->sizeIncrement : std::nullopt;
    }

    std::optional<std::vector<WindowListEntry>> windowList() const override {
        if (!listReadable) return std::nullopt;
        // Counts successful reads; a call while the list is unreadable has already returned.
        ++windowListReads;
        std::vector<WindowListEntry> entries;
        for (const auto handle : frontToBack()) {
            // `at` can't throw here, because `frontToBack` returns only handles found in the map.
            const Window& w = windowsByHandle.at(handle);
            WindowListEntry entry;
            entry.number = handle;
            entry.ownerPid = w.pid;
            // The condition covers the whole chain of alternatives: no type, normal and dialog
            // give layer 0, other types give layer 1.
            entry.layer = !w.type || w.type == WindowType::normal || w.type == WindowType::dialog ? 0 : 1;
            entry.name = w.title.value_or("");
            entry.topLeftFrame = w.topLeftFrame;
            const bool minimized = w.state && w.state->minimized;
            // Three conditions must hold together. With `current` 0, a mapped window on desktop 1
            // is off screen, yet it stays in the list; made sticky, it counts as on screen unless
            // minimized.
            entry.isOnscreen = w.mapped && !minimized && isOnCurrentDesktop(w);
            entry.alpha = w.opacity.value_or(1.0);
            entries.push_back(entry);
        }
        return entries;
    }
    std::optional<std::vector<WindowElement>> managedWindowElements(
        const std::vector<int>& pids) const override {
        if (!listReadable) return std::nullopt;
        std::vector<WindowElement> elements;
        for (const auto& [handle, window] : windowsByHandle)
            if (window.managed && among(window.pid, pids)) elements.push_back(elementOf(handle, window));
        return elements;
    }
    // Does not depend on `listReadable`: these windows are outside the list, so they are found
    // even when it can't be read.
    std::vector<WindowElement> unlistedWindowElements(const std::vector<int>& pids) const override {
        std::vector<WindowElement> elements;
        for (const auto& [handle, window] : windowsByHandle)
            if (!window.managed && among(window.pid, pids)) elements.push_back(elementOf(handle, window));
        return elements;
    }
    std::optional<WindowElement> windowElement(WindowHandle handle) const override {
        const auto* w = find(handle);
        return w ? std::optional(elementOf(handle, *w)) : std::nullopt;
    }
    std::optional<WindowHandle> focusedWindow(const std::vector<int>& pids) const override {
        // The active window counts if it still exists, is managed and belongs to one of the
        // processes. Otherwise the frontmost managed window of those processes is taken: with 7
        // active for process 20 and the order 7, 3, asking for process 10, which owns 3, gives 3.
        if (const auto* w = active ? find(*active) : nullptr; w && w->managed && among(w->pid, pids))
            return active;
        for (const auto handle : frontToBack())
            if (among(windowsByHandle.at(handle).pid, pids)) return handle;
        return std::nullopt;
    }
    std::optional<WindowHandle> mainWindow(const std::vector<int>& pids) const override {
        // The order of `pids` matters: the first process with an entry in `mainWindows` decides,
        // before focus is considered.
        for (const int pid : pids)
            if (const auto found = mainWindows.find(pid); found != mainWindows.end()) return found->second;
        return focusedWindow(pids);
    }
    using WindowReader::focusedWindow;
    using WindowReader::mainWindow;
    using WindowReader::managedWindowElements;
    using WindowReader::unlistedWindowElements;
    std::set<int> desktops(WindowHandle handle) const override {
        const auto* w = find(handle);
        if (!w) return {};
        if (w->sticky) {
            // A sticky window ignores its own `desktop`: with `desktopCount` 3 the answer is 0, 1
            // and 2.
            std::set<int> all;
            for (int i = 0; i < desktopCount; ++i) all.insert(i);
            return all;
        }
        // The same empty set as for an unknown window, although `windowList` treats a window
        // without a desktop as being on the current one.
        if (!w->desktop) return {};
        return {*w->desktop};
    }
    std::optional<int> currentDesktop() const override { return current; }

    bool listReadable = true;
    // In list order.
    std::map<WindowHandle, Window> windowsByHandle;
    // The stacking order, front to back; managed windows not in it follow in list order.
    std::vector<WindowHandle> stacking;
    // May name a window that is closed or unmanaged; `focusedWindow` checks it at each call.
    std::optional<WindowHandle> active;
    // A process's main window where it is not its focused one.
    std::map<int, WindowHandle> mainWindows;
    std::optional<int> current = 0;
    int desktopCount = 1;
    // How often the whole list was read.
    mutable std::atomic<int> windowListReads = 0;

    // The managed windows front to back.
    std::vector<WindowHandle> frontToBack() const {
        std::vector<WindowHandle> order;
        // Handles of closed or unmanaged windows are skipped, so `stacking` may hold stale ones.
        // With stacking 5, 9 and managed windows 2, 5 and 7, the result is 5, 2, 7. List a handle
        // once, since a repeat here is repeated in the result.
        for (const auto handle : stacking)
            if (const auto* w = find(handle); w && w->managed) order.push_back(handle);
        for (const auto& [handle, window] : windowsByHandle)
            if (window.managed && std::find(order.begin(), order.end(), handle) == order.end())
                order.push_back(handle);
        return order;
    }

  private:
    static bool among(int pid, const std::vector<int>& pids) {
        return std::find(pids.begin(), pids.end(), pid) != pids.end();
    }
    bool isOnCurrentDesktop(const Window& w) const {
        // Missing facts count in the window's favour: no desktop of its own, or no known current
        // desktop, means it is on the current one.
        return w.sticky || !w.desktop || !current || *w.desktop == *current;
    }
    static WindowElement elementOf(WindowHandle handle, const Window& w) {
        WindowElement element;
        element.window = handle;
        // A window without a type matches none of these and its subrole is left as constructed.
        if (w.type == WindowType::normal)
            element.subrole = "AXStandardWindow";
        else if (w.type == WindowType::dialog)
            element.subrole = "AXDialog";
        else if (w.type)
            element.subrole = "AXUnknown";
        element.title = w.title;
        element.topLeftFrame = w.topLeftFrame;
        // Without a state, `minimized` and `fullscreen` keep what a new element has.
        if (w.state) {
            element.minimized = w.state->minimized;
            element.fullscreen = w.state->fullscreen;
        }
        element.canClose = w.canClose;
        element.canMinimize = w.canMinimize;
        element.canMaximize = w.canMaximize;
        return element;
    }

    // Null for an unknown handle. The pointer leads into the map and holds until that window is
    // erased; adding others doesn't move it.
    const Window* find(WindowHandle handle) const {
        const auto found = windowsByHandle.find(handle);
        return found == windowsByHandle.end() ? nullptr : &found->second;
    }
};

}  // namespace wharfside::platform
