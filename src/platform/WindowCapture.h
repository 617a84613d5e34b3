#pragma once

#include <QImage>
#include <optional>

#include "platform/WindowReader.h"

namespace wharfside::platform {

// Pictures of other applications' windows, for the hover previews.
class WindowCapture {
  public:
    virtual ~WindowCapture() = default;
    // Whether this process may capture windows, asked without any prompt.
    virtual bool isCaptureAllowed() = 0;
    // The window's picture at its size in pixels, as it shows when nothing covers it; none when it
    // cannot be taken (not allowed, a window that went away or is not shown). The desktop may give
    // both qualities the same pixels. Any thread.
    virtual std::optional<QImage> captureWindow(WindowHandle window, bool highQuality) = 0;
};

}  // namespace wharfside::platform
