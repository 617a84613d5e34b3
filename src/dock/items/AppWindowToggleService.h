#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Applications.h"
#include "platform/Geometry.h"

namespace wharfside {

enum class DockItemActivationSource {
    regularDock,
    liveDock,
    finderWidget,
    spaceAwareness,
    previewContextMenu
};
enum class DockItemActivationBehavior { openOrFocus, toggleMinimize, moveWindowToFront };
enum class DockItemSpacePolicy { preserveCurrentSpace, allowSwitchToTargetWindowSpace };

// What a click on an application's icon asks of its windows.
struct DockItemActivationRequest {
    DockItemActivationSource source = DockItemActivationSource::regularDock;
    DockItemActivationBehavior behavior = DockItemActivationBehavior::openOrFocus;
    std::optional<int> preferredWindowNumber;
    bool supportsWindowCycling = true;
    DockItemSpacePolicy spacePolicy = DockItemSpacePolicy::allowSwitchToTargetWindowSpace;
    // Starts or reopens the application; whether that worked.
    std::function<bool()> launchOrReopen;
};

struct DockItemActivationResult {
    enum class Kind { focusedWindow, toggledWindow, launchedOrReopened, requestedAppActivation, failed };
    Kind kind = Kind::failed;
    std::optional<int> window;
};

struct PreviewWindowState {
    bool isMinimized = false, isHidden = false, isFocused = false;
    bool canClose = true, canMinimize = true, canMaximize = true;
};

// One window of an application as the window service last saw it.
struct PreviewWindowDescriptor {
    std::uint32_t windowID = 0;
    std::string title;
    std::optional<Rect> frame;
    bool isOnScreen = true;
    PreviewWindowState state;
};

// What a click on an application's icon does to the application and its windows. This holds the
// part the dock's items need: launching an application that does not run, bringing one that runs
// to the front, and the window list a preview cache fills (nothing fills it yet). Main thread.
class AppWindowToggleService {
  public:
    explicit AppWindowToggleService(platform::Applications& applications) : applications_(applications) {}
    virtual ~AppWindowToggleService() = default;

    // Launches an application that is absent or has ended; brings a running one's windows to the
    // front, and reopens it when it has none.
    virtual DockItemActivationResult handleDockItemActivation(
        const std::optional<platform::RunningApplication>& application,
        const DockItemActivationRequest& request);
    // The windows seen of the application, one per window id; empty when nothing was seen.
    virtual std::vector<PreviewWindowDescriptor> cachedPreviewWindows(
        const platform::RunningApplication& application);
    virtual bool focusPreviewWindow(const PreviewWindowDescriptor& window,
                                    const platform::RunningApplication& application);
    // Brings the application's windows back and to the front.
    virtual bool unhideIfHidden(const platform::RunningApplication& application);

  protected:
    bool isRunning(int pid) const;
    platform::Applications& applications_;
};

// The label of a window entry: the trimmed title, "Window" or "Minimized Window" when it has none,
// and " (Minimized)" after the title of a minimised window.
std::string windowEntryLabel(const PreviewWindowDescriptor& window);

}  // namespace wharfside
