#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "platform/WindowCapture.h"

namespace wharfside::platform {

class XConnection;

// Window pictures through the Composite extension: a window is redirected (automatic, so the
// server keeps drawing it on screen) and stays redirected while this object lives, so that its
// pixmap always holds the whole window, also where other windows cover it; the pixmap is named
// and read with GetImage at the window's own size. Capturing is allowed where the server offers
// Composite 0.2 or later. A connection of its own, opened on first use; one capture at a time.
class X11WindowCapture final : public WindowCapture {
  public:
    X11WindowCapture();
    ~X11WindowCapture() override;

    bool isCaptureAllowed() override;
    std::optional<QImage> captureWindow(WindowHandle window, bool highQuality) override;

  private:
    // Under the lock: the connection when Composite is usable on it.
    XConnection* compositeConnection();
    std::optional<QImage> capture(WindowHandle window);

    std::mutex mutex_;
    std::unique_ptr<XConnection> x_;
    bool opened_ = false;
    bool composite_ = false;
    std::set<WindowHandle> redirected_;
};

}  // namespace wharfside::platform
