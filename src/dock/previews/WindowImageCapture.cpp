/*
 * Turns the window list into per-process lists of candidate windows and single windows into
 * pictures. Raw entries are filtered and grouped by pid, and each group is then sorted with
 * `precedes`; merging the processes of one application sorts again with the same rule. Pictures
 * and listings both need the capture permission, but only pictures also go through
 * `isCaptureUsable`.
 */
#include "dock/previews/WindowImageCapture.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "platform/CanonicalText.h"
#include "platform/PlatformInfo.h"

namespace wharfside {

namespace {

double frameArea(const Rect& frame) {
    return frame.width() * frame.height();
}

// Areas within a point of each other tie, so the order is not a strict weak one that std::sort may
// rely on; an application has few windows, and an insertion sort is safe with any order.
void sortShareableWindows(std::vector<ShareableWindowCandidate>& list) {
    // `j` only falls, so placing element `i` takes at most `i` swaps, even when comparisons
    // contradict each other.
    for (std::size_t i = 1; i < list.size(); ++i)
        for (std::size_t j = i; j > 0 && WindowImageCapture::precedes(list[j], list[j - 1]); --j)
            std::swap(list[j], list[j - 1]);
}

}  // namespace

bool WindowImageCapture::isCaptureUsable() const {
    if (!c_.capture || !c_.capture->isCaptureAllowed()) return false;
    if (platform::PlatformInfo::majorVersion() < 26) return true;
    if (c_.anyWindowOnScreen) return c_.anyWindowOnScreen();
    // An unreadable list counts as no window on screen, so capture is then not usable.
    const auto windows = c_.windows ? c_.windows->windowList() : std::nullopt;
    return windows && std::any_of(windows->begin(), windows->end(),
                                  [](const platform::WindowListEntry& window) { return window.isOnscreen; });
}

std::optional<QImage> WindowImageCapture::captureWindowImage(std::uint32_t windowID, bool highQuality) const {
    if (!isCaptureUsable()) return std::nullopt;
    auto image = c_.capture->captureWindow(windowID, highQuality);
    if (!image || image->isNull()) return std::nullopt;
    return image;
}

std::optional<ShareableWindowsByPID> WindowImageCapture::fetchShareableWindowsByPID() const {
    // Skips the on-screen test, so windows can be listed while none is on screen. An empty map
    // means that nothing qualified, `nullopt` that nothing could be read.
    if (!c_.capture || !c_.windows || !c_.capture->isCaptureAllowed()) return std::nullopt;
    const auto windows = c_.windows->windowList();
    if (!windows) return std::nullopt;
    return shareableWindowsByPID(*windows);
}

bool WindowImageCapture::precedes(const ShareableWindowCandidate& a, const ShareableWindowCandidate& b) {
    const double difference = frameArea(a.frame) - frameArea(b.frame);
    // Areas of 20000 and 20000.5 fall through to the next tests; 20000 and 20002 are decided here.
    if (std::abs(difference) > 1.0) return difference > 0;
    if (a.isOnScreen != b.isOnScreen) return a.isOnScreen;
    if (a.title.empty() != b.title.empty()) return !a.title.empty();
    return a.windowID < b.windowID;
}

ShareableWindowsByPID WindowImageCapture::shareableWindowsByPID(
    const std::vector<platform::WindowListEntry>& windows) {
    ShareableWindowsByPID byPID;
    for (const auto& window : windows) {
        if (window.ownerPid == 0 || window.layer != 0 || !window.topLeftFrame) continue;
        const Rect& frame = *window.topLeftFrame;
        // Both sides must reach the minimum: with 100, a 2000 by 99 window is dropped despite its
        // large area.
        if (frame.width() < AppWindowToggleService::minimumPreviewWindowSize ||
            frame.height() < AppWindowToggleService::minimumPreviewWindowSize)
            continue;
        byPID[window.ownerPid].push_back({window.number, trimmedText(window.name), frame, window.isOnscreen});
    }
    for (auto& [pid, list] : byPID) sortShareableWindows(list);
    return byPID;
}

ShareableWindowsByPID WindowImageCapture::groupedByApplication(const ShareableWindowsByPID& byProcess,
                                                               const std::function<int(int)>& keyOf) {
    ShareableWindowsByPID grouped;
    for (const auto& [pid, list] : byProcess) {
        // If `keyOf` maps 41 and 42 to 41, both lists are appended under 41.
        auto& merged = grouped[keyOf(pid)];
        merged.insert(merged.end(), list.begin(), list.end());
    }
    // Joining two sorted lists does not give a sorted one, so each merged list is ordered afresh.
    for (auto& [pid, list] : grouped) sortShareableWindows(list);
    return grouped;
}

}  // namespace wharfside
