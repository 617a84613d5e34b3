/*
 * Answers window captures from the pictures in `images` and logs the requests, refused ones
 * included.
 */
#pragma once

#include <QImage>
#include <map>
#include <mutex>
#include <vector>

#include "platform/WindowCapture.h"

namespace wharfside::platform {

// Window pictures a test sets, by window; captures are recorded with their quality.
class SimWindowCapture final : public WindowCapture {
  public:
    struct Capture {
        WindowHandle window;
        bool highQuality;
        friend bool operator==(const Capture&, const Capture&) = default;
    };

    bool isCaptureAllowed() override { return allowed; }
    std::optional<QImage> captureWindow(WindowHandle window, bool highQuality) override {
        // `images` and `captures` are used under this lock. A test touching them while another
        // thread captures should hold `mutex` too, but must release it before calling this method,
        // as the mutex is not recursive.
        const std::lock_guard lock(mutex);
        captures.push_back({window, highQuality});
        if (!allowed) return std::nullopt;
        const auto found = images.find(window);
        return found == images.end() ? std::nullopt : std::optional(found->second);
    }

    bool allowed = true;
    std::map<WindowHandle, QImage> images;
    std::mutex mutex;
    std::vector<Capture> captures;
};

}  // namespace wharfside::platform
