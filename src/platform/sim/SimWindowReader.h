#pragma once

#include <map>

#include "platform/WindowReader.h"

namespace wharfside::platform {

// Windows as a test sets them. Without a list (`listReadable` false) no process has windows; a
// window's unset facts read as absent.
class SimWindowReader final : public WindowReader {
  public:
    struct Window {
        int pid = 0;
        std::optional<WindowType> type = WindowType::normal;
        std::optional<WindowState> state = WindowState{};
        std::optional<std::string> title;
        std::optional<Rect> topLeftFrame;
    };

    std::optional<std::vector<WindowHandle>> windows(int pid) const override {
        if (!listReadable) return std::nullopt;
        std::vector<WindowHandle> result;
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

    bool listReadable = true;
    // In list order.
    std::map<WindowHandle, Window> windowsByHandle;

  private:
    const Window* find(WindowHandle handle) const {
        const auto found = windowsByHandle.find(handle);
        return found == windowsByHandle.end() ? nullptr : &found->second;
    }
};

}  // namespace wharfside::platform
