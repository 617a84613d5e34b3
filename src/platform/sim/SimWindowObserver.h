/*
 * Scripts window observation and window moves. The observer tracks processes and registrations,
 * while notifications wait in a queue from `notify` until `dispatch` hands them out; the queue is
 * not checked against the registrations. The mover logs writes and, given a reader, changes the
 * frames that the reader reports.
 */
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/WindowObserver.h"
#include "platform/sim/SimWindowReader.h"

namespace wharfside::platform {

// Observers as a test scripts them: registrations are recorded (and may be made to fail), and
// notifications a test queues with `notify` are delivered by the next `dispatch`.
class SimWindowObserver final : public WindowObserver {
  public:
    struct Call {
        int pid;
        WindowHandle window;
        std::string name;
        friend bool operator==(const Call&, const Call&) = default;
    };

    bool createObserver(int pid) override {
        // Counts attempts, failed ones included.
        ++creations;
        if (failingProcesses.contains(pid)) return false;
        observed.insert(pid);
        return true;
    }
    void removeObserver(int pid) override {
        observed.erase(pid);
        // Drops the process's live registrations, so they can be added afresh after a new
        // `createObserver`. The log in `calls` stays.
        std::erase_if(registered, [&](const Call& call) { return call.pid == pid; });
    }
    Registration addNotification(int pid, WindowHandle window, const std::string& name) override {
        calls.push_back({pid, window, name});
        // The call is already logged at this point. A process needs a successful `createObserver`
        // first, otherwise registering fails whatever the window.
        if (!observed.contains(pid) || failingWindows.contains(window)) return Registration::failure;
        const Call call{pid, window, name};
        if (std::find(registered.begin(), registered.end(), call) != registered.end())
            return Registration::alreadyRegistered;
        registered.push_back(call);
        return Registration::success;
    }
    // There is no descriptor to wait on; a test calls `dispatch` itself.
    int fileDescriptor() override { return -1; }
    void dispatch(const Handler& handler) override {
        // Empties the queue before the first handler call. A handler may call `notify` without
        // disturbing this loop, and what it queues waits for the next `dispatch`.
        auto waiting = std::exchange(queued, {});
        for (const auto& [name, element] : waiting) handler(name, element);
    }

    void notify(const std::string& name, ObservedElement element) { queued.emplace_back(name, element); }

    std::set<int> observed;
    std::set<int> failingProcesses;
    std::set<WindowHandle> failingWindows;
    // The history of attempts, repeats and failures included; `registered` holds the ones now in
    // force.
    std::vector<Call> calls;
    std::vector<Call> registered;
    std::vector<std::pair<std::string, ObservedElement>> queued;
    int creations = 0;
};

// Records every write and, when it has a reader, applies it to the reader's window, as a window
// manager that grants every request would.
class SimWindowMover final : public WindowMover {
  public:
    // One of the two values is set per write: `size` from `setFrameSize`, `topLeft` from
    // `setFrameTopLeft`.
    struct Write {
        WindowHandle window;
        std::optional<Size> size;
        std::optional<Point> topLeft;
        friend bool operator==(const Write&, const Write&) = default;
    };
    explicit SimWindowMover(SimWindowReader* reader = nullptr) : reader_(reader) {}

    bool setFrameSize(WindowHandle window, const Size& size) override {
        writes.push_back({window, size, std::nullopt});
        // Changes the size and keeps the origin. Without a reader, a known window or a frame, the
        // write is just recorded and still succeeds.
        if (auto* frame = frameOf(window)) frame->size = size;
        return true;
    }
    bool setFrameTopLeft(WindowHandle window, const Point& topLeft) override {
        writes.push_back({window, std::nullopt, topLeft});
        if (auto* frame = frameOf(window)) frame->origin = topLeft;
        return true;
    }

    std::vector<Write> writes;

  private:
    Rect* frameOf(WindowHandle window) {
        if (!reader_) return nullptr;
        const auto found = reader_->windowsByHandle.find(window);
        if (found == reader_->windowsByHandle.end() || !found->second.topLeftFrame) return nullptr;
        // Points into the reader's own map, so the change shows in its next read; use it before
        // the window is erased.
        return &*found->second.topLeftFrame;
    }
    SimWindowReader* reader_;
};

}  // namespace wharfside::platform
