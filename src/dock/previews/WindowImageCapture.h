#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "dock/items/AppWindowToggleService.h"
#include "platform/WindowCapture.h"
#include "platform/WindowReader.h"

namespace wharfside {

// Each process's windows that capture can see, by pid, each list in `precedes` order.
using ShareableWindowsByPID = std::map<int, std::vector<ShareableWindowCandidate>>;

// Other applications' windows as pictures for the hover previews and as the listing of capturable
// windows the previews' cache keeps. Asks the user for nothing: capturing counts as allowed when
// the desktop's capture says so without a prompt. Any thread; touches no state of its own.
class WindowImageCapture {
  public:
    struct Collaborators {
        // Absent: nothing can be captured or listed.
        platform::WindowCapture* capture = nullptr;
        // The window list; absent: nothing is on screen and nothing is listed.
        const platform::WindowReader* windows = nullptr;
        // Whether any window is on screen, from a recent snapshot of the list; absent: the list is
        // read for it. Any thread.
        std::function<bool()> anyWindowOnScreen = {};
    };

    explicit WindowImageCapture(Collaborators collaborators) : c_(std::move(collaborators)) {}
    virtual ~WindowImageCapture() = default;

    // Whether capturing may be tried now: it is allowed and, from version 26 on, the window list
    // shows at least one window on screen.
    virtual bool isCaptureUsable() const;
    // The window's picture, or none (not usable, or the window cannot be captured).
    std::optional<QImage> captureWindowImage(std::uint32_t windowID, bool highQuality) const;
    // Every managed window, on screen or not, of the ordinary layer and at least 100 by 100 points,
    // grouped by its process; none when capture is not allowed or the window list cannot be read.
    virtual std::optional<ShareableWindowsByPID> fetchShareableWindowsByPID() const;

    static ShareableWindowsByPID shareableWindowsByPID(const std::vector<platform::WindowListEntry>& windows);
    // The lists of the processes of one application (`keyOf` names its key process) as one, in
    // `precedes` order.
    static ShareableWindowsByPID groupedByApplication(const ShareableWindowsByPID& byProcess,
                                                      const std::function<int(int)>& keyOf);
    // The larger window first (areas within 1 square point count as equal), then the one on
    // screen, then the titled one, then the smaller id.
    static bool precedes(const ShareableWindowCandidate& a, const ShareableWindowCandidate& b);

  private:
    Collaborators c_;
};

}  // namespace wharfside
