#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dock/context/DockEnvironment.h"
#include "dock/previews/DockHoverPreviewPanel.h"
#include "dock/previews/DockHoverPreviewWindowList.h"
#include "platform/Applications.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Uuid.h"

class QThreadPool;

namespace wharfside {

class AppSettings;
class PreviewWindowCacheService;
class WindowImageCapture;

namespace platform {
class AccessibilityManager;
class Screens;
}  // namespace platform

// Decides when the hover preview of a running application's windows opens beside its dock icon and
// when it goes: after the hover delay, the window list is built off the main thread in two passes
// (kept descriptors and pictures at once, fresh ones after), each dropped when a newer hover, the
// pointer's leaving or the setting has made it stale; the pointer may cross from the icon to the
// panel within the inactivity time; the cards' clicks focus, minimise, zoom or close their windows.
// One for the process: every dock shares its one panel.
//
// Entry points run on the main thread. The list is built on a concurrent worker pool, whose work
// asks the main thread, waiting, whether it is still current; the main thread never waits for it.
class DockHoverPreviewManager final : public HoverPreviewPresenting {
  public:
    using Work = std::function<void(std::function<void()>)>;
    using PanelFactory = std::function<std::unique_ptr<DockHoverPreviewPanelling>(
        std::unique_ptr<DockHoverPreviewContentView>)>;

    struct Collaborators {
        AppWindowToggleService& windows;
        platform::Applications& applications;
        platform::Scheduler& scheduler;
        platform::NotificationCenter& notifications;
        // Read fresh at every use, on the main thread.
        std::function<const AppSettings&()> settings;
        // Absent: nothing can be captured.
        const WindowImageCapture* capture = nullptr;
        // Absent: trusted.
        const platform::AccessibilityManager* accessibility = nullptr;
        // The warm-ups of hovered applications; absent: none.
        PreviewWindowCacheService* cache = nullptr;
        // Screen changes close the preview; absent: not watched.
        platform::Screens* screens = nullptr;
        // Absent: a `DockHoverPreviewPanel`.
        PanelFactory makePanel = {};
        // Runs the list's work off the main thread, several at once; absent: a pool of our own.
        Work previewQueue = {};
        // Hands work to the main thread: absent, its event loop.
        Work mainQueue = {};
        // Runs work on the main thread and waits for it, from a worker; absent: through its event loop.
        Work onMainAndWait = {};
    };

    static constexpr double activateFailureReloadDelay = 0.05;
    static constexpr double actionReloadDelay = 0.12;

    explicit DockHoverPreviewManager(Collaborators collaborators);
    ~DockHoverPreviewManager() override;
    DockHoverPreviewManager(const DockHoverPreviewManager&) = delete;
    DockHoverPreviewManager& operator=(const DockHoverPreviewManager&) = delete;

    // ---- HoverPreviewPresenting ----
    void warmUpOnDemand(int pid) override;
    void beginHover(const Hover& hover) override;
    void hoverEnded(const Uuid& itemID) override;
    void hidePreviewImmediately() override;

    // ---- The content's callbacks ----
    void setPreviewHovering(bool hovering);
    void refreshPreview();
    void handleWindowAction(DockHoverPreviewAction action, const DockHoverPreviewWindow& window);

    // ---- State, for tests ----
    DockHoverPreviewPanelling* panel() const { return previewPanel_.get(); }
    const DockHoverPreviewWindowList& windowList() const { return windowList_; }
    DockHoverPreviewWindowList& windowList() { return windowList_; }
    bool isHoveringIcon() const { return isHoveringIcon_; }
    bool isHoveringPreview() const { return isHoveringPreview_; }
    bool isShowPending() const { return showTimer_.isPending(); }
    bool isHidePending() const { return hideTimer_.isPending(); }
    const Uuid& currentRequestID() const { return currentRequestID_; }

  private:
    struct Capture {
        bool available = false;
        bool imagesWanted = false;
    };

    const AppSettings& settings() const;
    Capture captureState() const;
    std::optional<platform::RunningApplication> runningApplication(int pid) const;
    std::string displayName(const platform::RunningApplication& application) const;
    DockHoverPreviewWindowList::Request listRequest(const platform::RunningApplication& application,
                                                    const Capture& capture) const;

    void scheduleShowTimer();
    void startPreviewRequest(const Uuid& requestID);
    void loadPreviewWindows(const Uuid& requestID, DockHoverPreviewWindowList::Request request,
                            std::weak_ptr<CustomWindow> dockWindow, bool captureAvailable);
    // Any thread; from a worker it waits for the main thread's answer.
    bool isRequestCurrent(const Uuid& requestID, int pid);
    bool isRequestCurrentOnMain(const Uuid& requestID, int pid) const;
    void presentPreview(std::vector<DockHoverPreviewWindow> windows, const std::string& appName,
                        const std::shared_ptr<CustomWindow>& dockWindow, bool captureAvailable);
    void orderOut();
    void scheduleHideTimer();
    void fadeOutIfIdle();
    void scheduleReload(double seconds);
    void reloadAfterAction();
    bool closeWindow(std::uint32_t windowID, const platform::RunningApplication& application);
    void addObservers();
    void handleApplicationTerminated(int pid);

    template <typename F>
    std::function<void()> weakly(F work);

    Collaborators c_;
    DockHoverPreviewWindowList windowList_;
    std::unique_ptr<DockHoverPreviewPanelling> previewPanel_;
    platform::Scheduler::Task showTimer_;
    platform::Scheduler::Task hideTimer_;
    Uuid currentRequestID_ = Uuid::generate();
    std::weak_ptr<CustomWindow> currentDockWindow_;
    Rect currentIconFrame_;
    DockOrientation currentDockOrientation_ = DockOrientation::horizontal;
    std::optional<Uuid> currentItemID_;
    std::optional<platform::RunningApplication> currentApp_;
    bool isHoveringIcon_ = false;
    bool isHoveringPreview_ = false;
    std::vector<platform::ObserverRegistration> observers_;
    std::unique_ptr<QObject> signalObservers_;

    // Set first when the manager goes: a worker that waits on the main thread then learns it is stale.
    std::atomic<bool> stopping_ = false;
    std::shared_ptr<DockHoverPreviewManager*> self_;
    // Declared last: gone first, after the work under way has ended.
    std::unique_ptr<QThreadPool> ownPreviewQueue_;
};

}  // namespace wharfside
