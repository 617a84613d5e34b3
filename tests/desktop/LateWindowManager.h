#pragma once

// A window manager that answers requests late: it maps a window, and moves and resizes it as asked, a
// while after the request came, in the order the requests came; only a window's first move or resize
// is answered at once. It frames nothing and announces nothing. A program sees the answer to a
// window's first frame (the one it was made with) come after it gave the window its place, and the
// answer to that place a while later, as on a busy desktop whose window manager is slow.
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <set>
#include <thread>
#include <vector>

#include <poll.h>

namespace wharfside::testing {

class LateWindowManager {
  public:
    // Call with no other window manager running; `isManaging` says whether it took the screen.
    explicit LateWindowManager(std::chrono::milliseconds delay) : delay_(delay) {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t* error = xcb_request_check(
            connection_, xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask));
        managing_ = error == nullptr;
        std::free(error);
        if (managing_) thread_ = std::thread([this] { run(); });
    }
    ~LateWindowManager() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        xcb_disconnect(connection_);
    }
    LateWindowManager(const LateWindowManager&) = delete;
    LateWindowManager& operator=(const LateWindowManager&) = delete;

    bool isManaging() const { return managing_; }
    // How many requests it answered.
    int answered() const { return answered_; }

  private:
    struct Answer {
        std::chrono::steady_clock::time_point due;
        bool map = false;
        xcb_window_t window = XCB_NONE;
        std::uint16_t mask = 0;
        std::vector<std::uint32_t> values;
    };

    void run() {
        while (!stop_) {
            const auto now = std::chrono::steady_clock::now();
            while (!pending_.empty() && pending_.front().due <= now) {
                answer(pending_.front());
                pending_.pop_front();
            }
            xcb_flush(connection_);
            int timeout = 20;
            if (!pending_.empty())
                timeout = int(std::clamp<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(pending_.front().due - now).count(),
                    0, 20));
            pollfd entry{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&entry, 1, timeout);
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                take(*event);
                std::free(event);
            }
            if (xcb_connection_has_error(connection_)) return;
        }
    }

    void take(const xcb_generic_event_t& event) {
        const auto due = std::chrono::steady_clock::now() + delay_;
        take(event, due);
        // In the order they came: none before the one ahead of it.
        if (pending_.size() > 1 && pending_.back().due < pending_[pending_.size() - 2].due)
            pending_.back().due = pending_[pending_.size() - 2].due;
    }
    void take(const xcb_generic_event_t& event, std::chrono::steady_clock::time_point due) {
        switch (event.response_type & 0x7f) {
            case XCB_MAP_REQUEST: {
                const auto& e = reinterpret_cast<const xcb_map_request_event_t&>(event);
                pending_.push_back({due, true, e.window, 0, {}});
                return;
            }
            case XCB_CONFIGURE_REQUEST: {
                const auto& e = reinterpret_cast<const xcb_configure_request_event_t&>(event);
                const auto when =
                    configured_.insert(e.window).second ? std::chrono::steady_clock::now() : due;
                // The values in the order the mask's bits come.
                std::vector<std::uint32_t> values;
                const std::uint16_t m = e.value_mask;
                if (m & XCB_CONFIG_WINDOW_X) values.push_back(std::uint32_t(std::int32_t(e.x)));
                if (m & XCB_CONFIG_WINDOW_Y) values.push_back(std::uint32_t(std::int32_t(e.y)));
                if (m & XCB_CONFIG_WINDOW_WIDTH) values.push_back(e.width);
                if (m & XCB_CONFIG_WINDOW_HEIGHT) values.push_back(e.height);
                if (m & XCB_CONFIG_WINDOW_BORDER_WIDTH) values.push_back(e.border_width);
                if (m & XCB_CONFIG_WINDOW_SIBLING) values.push_back(e.sibling);
                if (m & XCB_CONFIG_WINDOW_STACK_MODE) values.push_back(e.stack_mode);
                pending_.push_back({when, false, e.window, m, std::move(values)});
                return;
            }
            default:
                return;
        }
    }

    void answer(const Answer& a) {
        if (a.map)
            xcb_map_window(connection_, a.window);
        else
            xcb_configure_window(connection_, a.window, a.mask, a.values.data());
        ++answered_;
    }

    std::chrono::milliseconds delay_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    bool managing_ = false;
    std::atomic<bool> stop_ = false;
    std::atomic<int> answered_ = 0;
    std::deque<Answer> pending_;
    // The windows whose first move or resize was answered.
    std::set<xcb_window_t> configured_;
    std::thread thread_;
};

}  // namespace wharfside::testing
