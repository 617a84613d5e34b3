#pragma once

#include <QImage>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dock/items/AppWindowToggleService.h"
#include "model/SettingsOptions.h"
#include "platform/Applications.h"
#include "platform/Geometry.h"

namespace wharfside {

class AppSettings;
class WindowImageCapture;

namespace platform {
class AccessibilityManager;
}

// One card of the hover preview: a window of the previewed application.
struct DockHoverPreviewWindow {
    std::uint32_t id = 0;
    // Never empty.
    std::string title;
    // None when no picture was wanted or none could be had.
    std::optional<QImage> image;
    // Top-left based, as the window list counts.
    Rect frame;
    bool isOnScreen = false;
    // Minimised, or parked far off screen.
    bool isMinimized = false;
    // The window or its application is hidden.
    bool isHidden = false;
    // The picture is the one kept from an earlier capture.
    bool isUsingCachedSnapshot = false;
    bool isFocused = false;
    bool canClose = false;
    bool canMinimize = false;
    bool canMaximize = false;
};

// What a click on a card asks for, in the order the cards' buttons are declared.
enum class DockHoverPreviewAction { activate, minimize, maximize, close };

// The settings that shape the cards, read on the main thread when a preview is asked for and carried
// to the worker that builds the list.
struct PreviewListSettings {
    std::vector<std::string> excludedAppNames;
    std::vector<std::string> windowTitleFilters;
    bool includeMinimizedWindows = true;
    bool includeHiddenWindows = true;
    bool showCurrentSpaceOnly = false;
    std::int64_t maxRows = 3;
    std::int64_t maxColumns = 3;
    WindowImageCaptureQuality captureQuality = WindowImageCaptureQuality::nominal;
    PreviewSortOrder sortOrder = PreviewSortOrder::mostRecentFirst;

    // Main thread.
    static PreviewListSettings from(const AppSettings& settings);
};

// The largest number of cards: the grid's rows times its columns, and never fewer than 8.
std::size_t maxPreviewWindowCount(const PreviewListSettings& settings);
// `mostRecentFirst` keeps the list as built, `byCreationTime` reverses it; `alphabetical` sorts by
// title without regard to case; `byScreenPosition` puts the higher window first when the tops differ
// by more than a point, else the one further left. Both sorts are stable.
std::vector<DockHoverPreviewWindow> sortPreviewWindows(std::vector<DockHoverPreviewWindow> windows,
                                                       PreviewSortOrder order);

// Turns a running application into the ordered cards of its hover preview: which of its windows
// qualify (from the window list and the window service's descriptors, through the user's filters),
// their titles, pictures (fresh or kept from the last capture) and states. Keeps the last picture of
// every window that qualified, per process, so that a preview can show something at once.
//
// `buildPreviewWindows` runs on the previews' worker threads, several at once; the picture store is
// reached only through its three operations, each under its own lock.
class DockHoverPreviewWindowList {
  public:
    struct Collaborators {
        AppWindowToggleService& windows;
        // Absent: nothing is captured.
        const WindowImageCapture* capture = nullptr;
        // Absent: trusted.
        const platform::AccessibilityManager* accessibility = nullptr;
    };

    // What one build is asked for.
    struct Request {
        platform::RunningApplication application;
        std::string displayName;
        // The descriptors to use; none: the window service's, refreshed when `refreshDescriptors`.
        std::optional<std::vector<PreviewWindowDescriptor>> descriptors;
        bool includeImages = false;
        bool refreshDescriptors = false;
        bool captureFreshImages = false;
        // Whether the application is hidden as a whole, read on the main thread.
        bool isApplicationHidden = false;
        PreviewListSettings settings;
    };

    explicit DockHoverPreviewWindowList(Collaborators collaborators) : c_(collaborators) {}
    DockHoverPreviewWindowList(const DockHoverPreviewWindowList&) = delete;
    DockHoverPreviewWindowList& operator=(const DockHoverPreviewWindowList&) = delete;

    // The sorted cards; empty for an excluded application or one without a qualifying window.
    std::vector<DockHoverPreviewWindow> buildPreviewWindows(const Request& request);

    // A fresh picture of the window at the settings' quality, or none.
    std::optional<QImage> capturePreviewImage(std::uint32_t windowID,
                                              WindowImageCaptureQuality quality) const;
    // A strip-shaped window of a browser lying across a much larger window of the same browser: its
    // tab strip, which gets no card of its own. `serverFrames` are the browser's windows by number.
    bool isBrowserStripInsideLargerWindow(const Rect& frame, std::uint32_t windowID,
                                          const std::map<std::uint32_t, Rect>& serverFrames) const;

    // ---- The pictures kept per process (any thread) ----

    std::optional<QImage> cachedPreviewImage(std::uint32_t windowID, int pid) const;
    void storeCachedPreviewImage(const QImage& image, std::uint32_t windowID, int pid);
    // Keeps only the pictures of these windows; an empty set keeps everything.
    void pruneCachedPreviewImages(int pid, const std::set<std::uint32_t>& keeping);
    // Forgets every picture of the process.
    void removeCachedPreviewImages(int pid);
    // The windows of the process with a kept picture.
    std::set<std::uint32_t> cachedPreviewWindowIDs(int pid) const;

  private:
    Collaborators c_;
    mutable std::mutex previewImageCacheLock_;
    std::map<int, std::map<std::uint32_t, QImage>> cachedPreviewImagesByPID_;
};

}  // namespace wharfside
