#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "widgets/core/WidgetIconCache.h"
#include "widgets/spaces/SpaceAwarenessApplications.h"

class QThreadPool;

namespace wharfside {

class DockState;
class ScreenResolving;

namespace platform {
class AccessibilityManager;
class PathQuestions;
class WindowListChanges;
class WorkspaceEvents;
struct RunningApplication;
}  // namespace platform

// What a snapshot is given, all of it values taken on the main thread: the screens with their
// context keys, the retained applications, the running applications and what items are made of.
struct SpaceAwarenessSnapshotRequest {
    SpaceAwarenessRefreshTrigger trigger = SpaceAwarenessRefreshTrigger::initial;
    // Accessibility granted: the fast snapshot reads every application's windows.
    bool hasAccessibility = false;
    bool screensHaveSeparateSpaces = false;
    // Empty without Accessibility.
    RetainedAppsByContext retainedMinimizedAppsByContext;
    std::vector<SpaceAwarenessRunningApplication> runningApplications;
    SpaceAwarenessItemSources itemSources;
    // The connected screens in the system's order, and the context key of each.
    std::vector<platform::ScreenInfo> screens;
    std::vector<std::string> screenContextKeys;
    std::string fallbackContextKey;

    // The context of a window's frame (global, y up): that of the screen it overlaps most; the
    // fallback without screens.
    std::string contextKey(const Rect& frame) const;
};

// Which applications have windows in the current desktop of each screen. Runs off the main thread on
// the request alone; the fast form on current systems, the legacy one below major version 26.
class SpaceAwarenessSnapshotting {
  public:
    virtual ~SpaceAwarenessSnapshotting() = default;
    virtual SpaceFetchResults fastSnapshot(const SpaceAwarenessSnapshotRequest& request) = 0;
    virtual SpaceFetchResults legacySnapshot(const SpaceAwarenessSnapshotRequest& request) = 0;
};

// The one source behind every Space Awareness widget: for each screen (a display context, named by
// its context key), the applications with windows in the desktop it shows now, and the applications
// minimized through a widget, kept while they run. Works only while a widget is on screen: the
// first starts monitoring, the last stops it. Refreshes on desktop switches, application events,
// the window manager's changes of its lists (without those, permission changes and a 3 s fallback);
// each takes its snapshot off the main thread and commits it here unless a later refresh made it
// stale. Main thread.
class SpaceAwarenessDataSource final : public QObject {
    Q_OBJECT

  public:
    static constexpr double kUpdateDebounce = 0.3;
    static constexpr double kSpaceChangeDebounce = 0.09;
    static constexpr double kSpaceChangeConfirmationDelay = 0.35;
    static constexpr double kPollingInterval = 3.0;
    static constexpr double kPermissionInterval = 2.0;
    static constexpr double retainedVisibleRemovalDelay = 2.5;
    static constexpr const char* fallbackContextKey = "screen:unknown";

    struct Collaborators {
        // The main thread's event loop when none.
        platform::Scheduler* scheduler = nullptr;
        // The running applications and their launches, ends and activations.
        platform::Applications* applications = nullptr;
        // Desktop switches.
        platform::WorkspaceEvents* workspaces = nullptr;
        // The window manager's own reports of its lists' changes: followed instead of the 3 s polling
        // and the 2 s permission check (every refresh asks for the permission anyway). Polling when
        // none.
        platform::WindowListChanges* windowChanges = nullptr;
        // Untrusted when none.
        platform::AccessibilityManager* accessibility = nullptr;
        // The connected screens and their identities; every context is the fallback when none.
        const ScreenResolving* screens = nullptr;
        // Whether every screen has desktops of its own; false when none.
        std::function<bool()> screensHaveSeparateSpaces;
        // No snapshot: every refresh finds nothing.
        std::shared_ptr<SpaceAwarenessSnapshotting> snapshot;
        // The badge observer's cached badge, any thread; the badge switch, main thread.
        std::function<std::optional<BadgeValue>(const std::string& bundleID)> cachedBadge;
        std::function<bool()> badgesEnabled;
        // Asks for an application's picture, for what the icon cache lacks: `arrived` gets it on the
        // main thread (within the call when it is known), unless `context` went first.
        std::function<void(const std::string& path, QObject* context, std::function<void(QImage)> arrived)>
            loadIcon;
        // Runs a snapshot off the main thread (one worker of its own when none) and hands its
        // result back (the main event loop when none).
        std::function<void(std::function<void()> work)> runInBackground;
        std::function<void(std::function<void()> work)> runOnMain;
        // Where the console lines go; standard output when none.
        std::function<void(const std::string& line)> trace;
        // Where the paths of items are resolved, never on the main thread; the disk's when none.
        platform::PathQuestions* paths = nullptr;
    };

    explicit SpaceAwarenessDataSource(Collaborators collaborators);
    ~SpaceAwarenessDataSource() override;
    SpaceAwarenessDataSource(const SpaceAwarenessDataSource&) = delete;
    SpaceAwarenessDataSource& operator=(const SpaceAwarenessDataSource&) = delete;

    // The program's instance, installed at start (`setShared`); one without services when none was.
    // The installed one is offered to assistants through the widget runtime registry.
    static SpaceAwarenessDataSource& shared();
    static void setShared(SpaceAwarenessDataSource* source);
    // The latest data source made, if it still exists; never makes one.
    static SpaceAwarenessDataSource* current();

    void widgetDidAppear();
    void widgetDidDisappear();
    // Nothing while not monitoring.
    void requestRefresh(SpaceAwarenessRefreshTrigger trigger);
    // Sent through the 300 ms debounce: the last trigger of a burst refreshes.
    void sendUpdate(SpaceAwarenessRefreshTrigger trigger);
    // The active desktop changed.
    void spaceDidChange();

    std::string contextKey(const DockState& dock) const;
    std::string contextKey(const platform::ScreenInfo& screen) const;
    // A window's frame, global and y up.
    std::string contextKey(const Rect& windowFrame) const;

    // The path with its links resolved once the disk has said; until then the path in its normal
    // form, at once, and the disk is asked: a refresh follows its answer. A path on a hung disk so
    // costs no one a wait. Main thread.
    std::string resolvedPath(const std::string& path);
    PathResolver pathResolver();

    void retainMinimizedApp(const SpaceAwarenessItem& item, const std::string& contextKey);
    void removeRetainedApps(const platform::RunningApplication& ended);
    void reconcileRetainedApps(const SpaceFetchResults& results);

    // Written by the widget views: what each shows, after its filter.
    void setVisibleItems(const Uuid& widgetID, std::vector<SpaceAwarenessItem> items);
    void removeVisibleItems(const Uuid& widgetID);
    bool hasVisibleItems(const Uuid& widgetID) const;
    std::vector<SpaceAwarenessItem> visibleItems(const Uuid& widgetID) const;

    const std::vector<SpaceAwarenessItem>& items() const { return items_; }
    const std::map<std::string, std::vector<SpaceAwarenessItem>>& itemsByContext() const {
        return itemsByContext_;
    }
    bool isLoading() const { return isLoading_; }
    bool hasAccessibilityPermission() const { return hasAccessibilityPermission_; }
    bool isMonitoring() const { return isMonitoring_; }
    int activeWidgetCount() const { return activeWidgetCount_; }
    bool isPolling() const { return pollingTask_.isPending(); }
    // Whether the window manager's reports stand in for the polling.
    bool followsWindowChanges() const { return c_.windowChanges != nullptr; }
    bool isCheckingPermission() const { return permissionTask_.isPending(); }
    const RetainedAppsByContext& retainedMinimizedAppsByContext() const { return retained_; }
    const SpaceAwarenessRefreshCoordinator& refreshCoordinator() const { return coordinator_; }
    // The running applications as the widget sees them, read now.
    std::vector<SpaceAwarenessRunningApplication> runningApplications() const;
    // The desktop services it was given, which its page and the assistant's controls reach too.
    platform::Applications* applications() const { return c_.applications; }
    platform::AccessibilityManager* accessibility() const { return c_.accessibility; }

  signals:
    void itemsChanged();
    void loadingChanged(bool loading);
    void accessibilityPermissionChanged(bool granted);

  private:
    void trace(const std::string& line) const;
    void observe();
    void startPollingFallback();
    void stopPollingFallback();
    void schedulePoll();
    void startPermissionTimer();
    void schedulePermissionCheck();
    bool checkTrust() const;
    void publishAccessibility(bool granted);
    void windowsChanged();
    // A retained application seen on screen again is let go 2.5 s later: the refresh then.
    void scheduleRetainedCheck();
    void commitRefresh(const SpaceAwarenessRefreshToken& token, bool hasAccessibility,
                       SpaceFetchResults results);
    void fillIcons(std::map<std::string, std::vector<SpaceAwarenessItem>>& byContext);
    // A picture read after its items were shown: they show it now.
    void iconArrived(const std::string& path, const std::shared_ptr<const QImage>& icon);
    SpaceAwarenessSnapshotRequest makeRequest(SpaceAwarenessRefreshTrigger trigger, bool trusted) const;

    void pathResolved(const std::string& path, const std::string& resolved);

    Collaborators c_;
    platform::Scheduler& scheduler_;
    // Paths the disk has resolved, and those it is being asked about.
    std::map<std::string, std::string> resolvedPaths_;
    std::set<std::string> resolvingPaths_;
    std::unique_ptr<QThreadPool> worker_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::shared_ptr<WidgetIconCache> iconCache_ = std::make_shared<WidgetIconCache>(100);

    std::vector<SpaceAwarenessItem> items_;
    std::map<std::string, std::vector<SpaceAwarenessItem>> itemsByContext_;
    bool isLoading_ = false;
    bool hasAccessibilityPermission_ = false;
    int activeWidgetCount_ = 0;
    bool isMonitoring_ = false;
    SpaceAwarenessRefreshCoordinator coordinator_;
    RetainedAppsByContext retained_;
    std::map<Uuid, std::vector<SpaceAwarenessItem>> visibleItemsByWidgetID_;

    std::optional<SpaceAwarenessRefreshTrigger> pendingUpdate_;
    platform::Scheduler::Task updateTask_;
    platform::Scheduler::Task spaceChangeTask_;
    platform::Scheduler::Task pollingTask_;
    platform::Scheduler::Task permissionTask_;
    platform::Scheduler::Task retainedCheckTask_;
    QObject connections_;
};

}  // namespace wharfside
