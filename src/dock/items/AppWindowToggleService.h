#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Applications.h"
#include "platform/Geometry.h"
#include "platform/WindowReader.h"

class QObject;
class QThreadPool;

namespace wharfside {

namespace platform {
class AccessibilityManager;
class Clock;
class Scheduler;
class Screens;
class UserDefaults;
class WindowActions;
}  // namespace platform

enum class DockItemActivationSource {
    regularDock,
    liveDock,
    finderWidget,
    spaceAwareness,
    previewContextMenu
};
enum class DockItemActivationBehavior { openOrFocus, toggleMinimize, moveWindowToFront };
enum class DockItemSpacePolicy { preserveCurrentSpace, allowSwitchToTargetWindowSpace };
// How hard a fetch of an application's windows searches: the window manager's list, or also the
// process's top-level windows outside it.
enum class AXWindowDiscoveryMode { standard, exhaustive };
enum class RunningAppActivationDecision { activateExistingWindow, reopenApp };

// What a click on an application's icon asks of its windows.
struct DockItemActivationRequest {
    DockItemActivationSource source = DockItemActivationSource::regularDock;
    DockItemActivationBehavior behavior = DockItemActivationBehavior::openOrFocus;
    std::optional<int> preferredWindowNumber;
    bool supportsWindowCycling = true;
    DockItemSpacePolicy spacePolicy = DockItemSpacePolicy::allowSwitchToTargetWindowSpace;
    // Starts or reopens the application; whether that worked.
    std::function<bool()> launchOrReopen;
    // The process of the window that was active when the press began, 0 when none was: the
    // application in front is the one the user saw there. Unset: the one active at the click.
    std::optional<int> frontmostPidAtPress;
};

struct DockItemActivationResult {
    enum class Kind { focusedWindow, toggledWindow, launchedOrReopened, requestedAppActivation, failed };
    Kind kind = Kind::failed;
    std::optional<int> window;
    friend bool operator==(const DockItemActivationResult&, const DockItemActivationResult&) = default;
};

struct PreviewWindowState {
    bool isMinimized = false, isHidden = false, isFocused = false;
    bool canClose = true, canMinimize = true, canMaximize = true;
    friend bool operator==(const PreviewWindowState&, const PreviewWindowState&) = default;
};

// One window of an application as the window service last saw it. The frame is top-left based,
// as the window list counts.
struct PreviewWindowDescriptor {
    std::uint32_t windowID = 0;
    std::string title;
    std::optional<Rect> frame;
    bool isOnScreen = true;
    PreviewWindowState state;
    friend bool operator==(const PreviewWindowDescriptor&, const PreviewWindowDescriptor&) = default;
};

// One window as a screen-capture listing gives it (top-left based frame).
struct ShareableWindowCandidate {
    std::uint32_t windowID = 0;
    std::string title;
    Rect frame;
    bool isOnScreen = false;
    friend bool operator==(const ShareableWindowCandidate&, const ShareableWindowCandidate&) = default;
};

// A window of the window list judged for the click decision.
struct CGWindowPresenceCandidate {
    std::optional<std::uint32_t> windowID;
    Rect frame;
    bool isOnscreen = false;
    double alpha = 1.0;
    std::string title;
    bool isMinimized = false;
    friend bool operator==(const CGWindowPresenceCandidate&, const CGWindowPresenceCandidate&) = default;
};

// A window of the window list judged for the last-resort focus.
struct CGWindowActivationFallbackCandidate {
    int windowNumber = 0;
    Rect frame;
    bool isOnscreen = false;
    double alpha = 1.0;
    std::string title;
    bool hasKnownSpace = false;
    friend bool operator==(const CGWindowActivationFallbackCandidate&,
                           const CGWindowActivationFallbackCandidate&) = default;
};

struct WindowSpaceResolutionCandidate {
    int windowNumber = 0;
    Rect frame;
    std::set<int> spaceIDs;
    friend bool operator==(const WindowSpaceResolutionCandidate&,
                           const WindowSpaceResolutionCandidate&) = default;
};

// The controls the window manager gives a window: its buttons, and whether its full-screen state
// can be read.
struct AXWindowControls {
    bool closeButton = false, minimizeButton = false, zoomButton = false;
    bool hasFullScreenAttribute = false;
    bool hasAnyControl() const {
        return closeButton || minimizeButton || zoomButton || hasFullScreenAttribute;
    }
};

// An application's window with its number.
struct VisibleWindow {
    platform::WindowElement element;
    std::optional<int> windowNumber;
};

// What a click found of a running application's windows, decided from snapshots and caches.
struct RunningAppActivationAssessment {
    RunningAppActivationDecision decision = RunningAppActivationDecision::reopenApp;
    bool hasCGWindow = false;
    bool hasSelectionCandidate = false;
    bool hasFallbackCandidate = false;
    bool hasCachedWindow = false;
    bool hasRememberedWindow = false;
    bool hasAXBackedWindow = false;
    int cgCandidateCount = 0;
    int cachedDescriptorCount = 0;
    friend bool operator==(const RunningAppActivationAssessment&,
                           const RunningAppActivationAssessment&) = default;
};

// Everything the choice of a click's window looks at.
struct DockClickWindowSelectionState {
    std::vector<int> orderedWindowNumbers;
    std::optional<int> preferredWindowNumber;
    std::optional<int> focusedWindowNumber;
    std::optional<int> mainWindowNumber;
    std::optional<int> lastActivatedWindowNumber;
    bool shouldCycle = false;
    DockItemSpacePolicy spacePolicy = DockItemSpacePolicy::allowSwitchToTargetWindowSpace;
    // Under `preserveCurrentSpace`: the ordered windows on screen now.
    std::optional<std::set<int>> currentSpaceWindowNumbers;

    std::vector<int> eligibleWindowNumbers() const;
    std::optional<int> selectTarget() const;
    // The window to try when the preferred one, chosen as the target, cannot be reached.
    std::optional<int> selectFallbackTarget() const;
    friend bool operator==(const DockClickWindowSelectionState&,
                           const DockClickWindowSelectionState&) = default;
};

struct DockClickWindowTarget {
    int windowNumber = 0;
    std::optional<PreviewWindowDescriptor> previewDescriptor;
    friend bool operator==(const DockClickWindowTarget&, const DockClickWindowTarget&) = default;
};

struct DockClickWindowSelectionContext {
    std::optional<DockClickWindowTarget> target;
    std::optional<DockClickWindowTarget> fallbackTarget;
    int candidateCount = 0;
    // The target, then a fallback of another window.
    std::vector<DockClickWindowTarget> orderedTargets() const;
};

// The evidence that an application's window element is the window a descriptor shows.
struct DescriptorWindowEvidence {
    std::uint32_t windowNumber = 0;
    std::optional<std::uint32_t> ownNumber;
    std::optional<std::uint32_t> resolvedNumber;
    // Trimmed; empty when there is none.
    std::string targetTitle, elementTitle;
    std::optional<Rect> targetFrame, elementFrame;
    std::optional<bool> targetOnScreen;
    // The window-list record of the resolved number, when there is one.
    bool hasRecord = false;
    bool recordOnScreen = false;
    std::string recordTitle;
    std::optional<Rect> recordFrame;
};

// Other applications' windows as the dock knows them: what a click on a running application's
// icon does to its windows, the window lists it answers from (snapshots of the window manager's
// stacking list, at most 0.15 s old on the click path), an application's windows with their
// controls, the descriptors its window menus show, and desktops, here Spaces: desktop index + 1,
// 0 meaning none. Window numbers are X window ids. An application is all its processes (those of
// one desktop entry): its windows are theirs, and what is kept of it is kept under its first one.
//
// Used from the main thread and from worker threads (descriptor refreshes, window lists off the
// main thread); each cache has a lock of its own, held only around one read or write of it and
// never across a read of the window manager. The remembered windows of clicks are main-thread only.
class AppWindowToggleService {
  public:
    // Runs work on the service's serial snapshot queue.
    using SerialQueue = std::function<void(std::function<void()>)>;

    struct Collaborators {
        explicit Collaborators(platform::Applications& applications) : applications(applications) {}
        platform::Applications& applications;
        // Absent: no window can be read, every list is empty.
        const platform::WindowReader* windows = nullptr;
        platform::WindowActions* windowActions = nullptr;
        // Absent: trusted.
        const platform::AccessibilityManager* accessibility = nullptr;
        // The screens the strip test measures windows against; absent: none.
        const platform::Screens* screens = nullptr;
        // For "WharfsidePublicActivationOnlyBundleIDs"; absent: the application's standard defaults.
        platform::UserDefaults* defaults = nullptr;
        // Absent: the system clock.
        const platform::Clock* clock = nullptr;
        // Absent: a one-thread pool of the service's own.
        SerialQueue snapshotQueue;
        // Absent: the application's main thread.
        std::function<bool()> isMainThread;
        // The follow-ups of a raise; absent: the main event loop.
        platform::Scheduler* scheduler = nullptr;
    };

    static constexpr double minimumPreviewWindowSize = 100;
    static constexpr double focusRetryDelay = 0.12;
    static constexpr double cgWindowSnapshotTTL = 0.15;
    // Reads are answered by the X server, not by the application, so this only keeps the
    // platform's figure for the click path.
    static constexpr double clickPathAXTimeout = 0.5;
    static constexpr std::size_t maxCachedAXWindowElementsPerPID = 64;
    static const std::vector<std::string> browserBundleIdentifierFragments;
    static const std::set<std::string> builtInPublicActivationOnlyBundleIdentifiers;

    // Without windows: launches and activates applications as a whole.
    explicit AppWindowToggleService(platform::Applications& applications);
    explicit AppWindowToggleService(Collaborators collaborators);
    virtual ~AppWindowToggleService();
    AppWindowToggleService(const AppWindowToggleService&) = delete;
    AppWindowToggleService& operator=(const AppWindowToggleService&) = delete;

    // ---- Clicks and menus (main thread) ----

    // Launches an application that is absent or has ended; brings a running one's windows to the
    // front (cycling through them on repeated clicks), minimises or restores one, and reopens it
    // when it has none.
    virtual DockItemActivationResult handleDockItemActivation(
        const std::optional<platform::RunningApplication>& application,
        const DockItemActivationRequest& request);
    // The application's cached descriptors, one per window id; empty when nothing is cached.
    virtual std::vector<PreviewWindowDescriptor> cachedPreviewWindows(
        const platform::RunningApplication& application);
    virtual bool focusPreviewWindow(const PreviewWindowDescriptor& window,
                                    const platform::RunningApplication& application);
    // Brings the application's hidden windows back, then activates it.
    virtual bool unhideAndActivate(const platform::RunningApplication& application);

    // The windows of each application that clicks remember, by pid.
    std::map<int, int> lastFocusedWindowNumberByPID;
    std::map<int, int> lastDockClickWindowNumberByPID;
    // Forgets what is remembered and cached under a process that ended.
    void forgetApplication(int pid);

    // ---- Applications of several processes (any thread) ----

    // The processes of the application the process belongs to, as the applications service last
    // listed them; the process alone when it is not listed.
    std::vector<int> processesOf(int pid) const;
    // The pid the application is kept under: its first process.
    int applicationKey(int pid) const;

    // ---- Window-list snapshots (any thread) ----

    // The whole stacking list, front to back. A snapshot younger than 0.15 s is served as it is;
    // an older one is served on the main thread while one refresh is queued; elsewhere, or without
    // a snapshot, the list is read and stored. A failed read keeps the previous snapshot.
    std::vector<platform::WindowListEntry> allWindowsSnapshot();
    // The numbers of the windows on screen, by the same rules.
    std::set<int> onScreenWindowNumberSnapshot();
    // Queues one refresh of both snapshots unless one is queued or running.
    void scheduleWindowSnapshotRefresh();
    void refreshWindowSnapshots();

    // ---- Readers of window-list records ----

    static std::optional<std::uint32_t> windowNumber(const platform::WindowListEntry& record);
    // The window's title as the window manager's other title property gives it.
    std::optional<std::string> windowServerTitle(std::uint32_t window) const;
    std::string windowTitle(const platform::WindowListEntry& record, bool allowWindowServerTitle) const;
    static std::optional<Rect> windowBounds(const platform::WindowListEntry& record);
    static bool isWindowOnscreen(const platform::WindowListEntry& record);
    bool isUsableWindowCandidate(const platform::WindowListEntry& record, bool requireOnscreen) const;
    std::optional<CGWindowPresenceCandidate> presenceCandidate(const platform::WindowListEntry& record,
                                                               bool isMinimized,
                                                               bool allowWindowServerTitle) const;
    std::optional<CGWindowActivationFallbackCandidate> fallbackCandidate(
        const platform::WindowListEntry& record) const;
    // The last resort's window: the largest substantial window, titled ones first, then on-screen
    // ones, then ones on a known desktop.
    std::optional<int> bestFallbackWindowNumber(const std::vector<platform::WindowListEntry>& records) const;

    // ---- Screens and Spaces ----

    // The frame the rectangle overlaps most; without overlap the nearest by centre.
    static std::optional<std::size_t> indexOfBestMatchingFrame(const Rect& rect,
                                                               const std::vector<Rect>& frames);
    // The screens' frames, top-left based like window frames.
    std::vector<Rect> screenFrames() const;
    std::optional<Rect> screen(const Rect& bestMatching) const;
    // A window much wider than tall along its screen's top or bottom: a browser's tab strip.
    bool isWideShortStrip(const Rect& rect) const;
    std::optional<Rect> soleScreen() const;
    std::set<int> spaceIDs(std::uint32_t window) const;
    std::set<int> currentSpaceIDs(const std::vector<platform::WindowListEntry>& records) const;
    std::vector<WindowSpaceResolutionCandidate> spaceResolutionCandidates(
        const std::vector<platform::WindowListEntry>& records) const;
    static std::set<int> resolvedSpaceIDs(int window,
                                          const std::vector<WindowSpaceResolutionCandidate>& candidates,
                                          const std::vector<Rect>& screenFrames);
    static std::optional<int> targetSpaceID(const std::set<int>& spaces, std::optional<int> currentSpace);
    // The Space shown now; none when the desktops cannot be read.
    std::optional<int> currentSpaceID() const;
    bool switchToSpaceID(int space);
    // Waits, while the main loop runs, until one of the Spaces shows or the time runs out.
    void waitForCurrentSpace(const std::set<int>& spaces, double timeout);

    // ---- Front process and public activation ----

    // Asks the window manager to activate the window; false for an application only ever
    // activated as a whole, or when the request cannot be sent.
    bool activateFrontProcess(int windowNumber, const platform::RunningApplication& application);
    bool isPublicActivationOnly(const platform::RunningApplication& application) const;
    static std::vector<PreviewWindowDescriptor> uniquePreviewDescriptors(
        const std::vector<PreviewWindowDescriptor>& descriptors);

    // ---- Window elements: an application's windows with their controls ----

    std::vector<platform::WindowElement> fetchAXWindows(int pid, AXWindowDiscoveryMode mode);
    std::vector<platform::WindowElement> discoverWindowsByRemoteToken(int pid);
    static std::optional<std::uint32_t> axWindowNumber(const platform::WindowElement& element);
    static std::optional<Rect> axFrame(const platform::WindowElement& element);
    static AXWindowControls windowControls(const platform::WindowElement& element);
    static bool isStandardWindowElement(const platform::WindowElement& element);
    // Whether the element counts as a window of its application; `allowMinimizedOnly` also takes one
    // without controls whose minimised state can be read.
    static bool isWindowElement(const platform::WindowElement& element, bool allowMinimizedOnly);
    int windowMatchScore(const platform::WindowListEntry& record,
                         const platform::WindowElement& element) const;
    std::optional<std::uint32_t> resolveWindowNumber(const platform::WindowElement& element,
                                                     const std::vector<platform::WindowListEntry>& records,
                                                     const std::set<std::uint32_t>& excluded) const;
    std::vector<VisibleWindow> collectVisibleWindows(int pid, AXWindowDiscoveryMode mode);
    void cacheAXWindowElement(const platform::WindowElement& element, std::uint32_t windowNumber, int pid);
    // The cached element, confirmed against the window as it is now; an element that went away
    // leaves the cache.
    std::optional<platform::WindowElement> cachedAXWindowElement(std::uint32_t windowNumber, int pid);
    std::optional<std::pair<platform::WindowElement, std::uint32_t>> firstValidCachedAXWindow(int pid);
    std::size_t cachedAXWindowElementCount(int pid) const;
    void removeCachedAXWindowElements(int pid);
    std::vector<platform::WindowListEntry> cgWindows(int pid);
    std::set<std::uint32_t> onScreenWindowIDs(int pid);
    // A window of the ordinary layer of any of the application's processes.
    bool isApplicationWindow(const platform::WindowListEntry& record, int pid) const;
    // Remembers the application's focused window and its element.
    void recordFocusedWindow(int pid);

    // ---- Preview descriptors ----

    std::vector<PreviewWindowDescriptor> refreshPreviewDescriptors(
        const platform::RunningApplication& application);
    std::vector<PreviewWindowDescriptor> previewDescriptors(const platform::RunningApplication& application);
    // The same refresh on the service's queue, off the caller's thread.
    void refreshPreviewDescriptorsInBackground(const platform::RunningApplication& application);
    void invalidatePreviewCaches(int pid);
    std::vector<PreviewWindowDescriptor> resolvePreviewWindows(
        const platform::RunningApplication& application);
    static bool isBrowser(const platform::RunningApplication& application);
    std::vector<PreviewWindowDescriptor> filterBrowserStripWindows(
        std::vector<PreviewWindowDescriptor> windows, const platform::RunningApplication& application) const;
    int shareableMatchScore(const ShareableWindowCandidate& candidate,
                            const platform::WindowElement& element) const;
    // The screen-capture listing's windows of every application, replaced whole.
    void replaceCachedShareableWindows(std::map<int, std::vector<ShareableWindowCandidate>> windows);

    // ---- The click: assessment and window choice ----

    RunningAppActivationAssessment assessRunningAppActivation(
        const platform::RunningApplication& application);
    // `frontmostPid`: the process in front when the click's press began; unset: the one now.
    DockClickWindowSelectionContext makeDockClickSelectionContext(
        const platform::RunningApplication& application, std::optional<int> preferredWindowNumber,
        bool supportsWindowCycling, DockItemSpacePolicy spacePolicy,
        std::optional<int> frontmostPid = std::nullopt);
    // Ordered by the stacking list, front to back; windows it does not list come last.
    std::vector<VisibleWindow> visibleWindows(const std::vector<VisibleWindow>& windows, int pid);
    std::vector<int> selectionCandidateWindowNumbers(int pid);
    void pruneRememberedWindows(int pid, const std::vector<int>& keeping);
    std::optional<int> resolveLastActivatedWindow(int pid, std::optional<int> focused,
                                                  std::optional<int> main, const std::vector<int>& among);
    // Whether one of its processes has the active window (or had it, the given process, when the
    // press began).
    bool isApplicationActive(const platform::RunningApplication& application,
                             std::optional<int> frontmostPid = std::nullopt) const;
    bool isApplicationHidden(const platform::RunningApplication& application) const;

    // ---- Focusing windows ----

    // Restores, raises and activates the window; a follow-up checks it 0.12 s later.
    bool focusWindowElement(const platform::WindowElement& window, std::optional<int> windowNumber,
                            const platform::RunningApplication& application);
    // The application's main or focused window, else a cached one, else (allowAnyWindow) any.
    std::optional<std::pair<platform::WindowElement, std::optional<int>>> primaryWindow(int pid,
                                                                                        bool allowAnyWindow);
    std::optional<platform::WindowElement> axWindowElement(int windowNumber, int pid);
    std::optional<platform::WindowElement> findAXWindow(int windowNumber, int pid,
                                                        AXWindowDiscoveryMode mode);
    bool raiseWindowElement(const platform::WindowElement& window, int windowNumber,
                            const platform::RunningApplication& application);
    // A browser's window is raised again 0.05 s and 0.16 s later.
    void scheduleBrowserRaiseFollowUps(const platform::RunningApplication& application,
                                       const platform::WindowElement& window, int windowNumber);
    bool focusWindowNumber(int windowNumber, const platform::RunningApplication& application);
    bool focusWithoutAccessibility(int windowNumber, const platform::RunningApplication& application);
    bool frontProcessFallback(int windowNumber, const platform::RunningApplication& application);
    // Unhides and activates the application as a whole (its most recent window); false when it
    // has ended or nothing could be asked of it.
    bool requestPublicActivation(const platform::RunningApplication& application);
    // Restores a minimised window; whether it was minimised and the request went out.
    bool unminimizeIfNeeded(const platform::WindowElement& window);
    platform::WindowElement mainWindowOrFirst(int pid, const std::vector<platform::WindowElement>& windows);

    // ---- Desktops and the last resort ----

    bool focusWindow(int windowNumber, const platform::RunningApplication& application,
                     DockItemSpacePolicy spacePolicy);
    bool switchToSpace(int windowNumber, const platform::RunningApplication& application);
    bool isWindowReachableWithoutSpaceSwitch(int windowNumber,
                                             const platform::RunningApplication& application);
    std::optional<Rect> targetScreen(int windowNumber, const platform::RunningApplication& application);
    DockItemActivationResult performLastResortActivation(const platform::RunningApplication& application,
                                                         const DockItemActivationRequest& request);

    // ---- Actions on one previewed window ----

    bool focusDescriptorWindow(std::uint32_t windowNumber, const platform::RunningApplication& application,
                               const std::optional<std::string>& title = std::nullopt,
                               const std::optional<Rect>& frame = std::nullopt,
                               std::optional<bool> isOnScreen = std::nullopt);
    // Minimises the window, or restores and focuses it when it is minimised.
    bool toggleMinimize(std::uint32_t windowNumber, const platform::RunningApplication& application);
    // Maximises or restores the window; full screen where it cannot be maximised.
    bool toggleZoom(std::uint32_t windowNumber, const platform::RunningApplication& application);
    // Presses the window's close button; false without one, or without trust.
    bool closeWindow(std::uint32_t windowNumber, const platform::RunningApplication& application);
    // The points that make an element the descriptor's window; 160 and more is a match.
    static int descriptorEvidenceScore(const DescriptorWindowEvidence& evidence);

  protected:
    bool isRunning(int pid) const;
    bool isTrusted() const;
    bool onMainThread() const;
    double now() const;
    platform::Applications& applications_;

  private:
    struct Snapshot {
        double timestamp = 0;
        std::vector<platform::WindowListEntry> windows;
    };
    struct OnScreenSnapshot {
        double timestamp = 0;
        std::set<int> windowIDs;
    };

    std::optional<std::vector<platform::WindowListEntry>> readWindowList() const;
    // Main thread: the applications' processes, kept for readers on any thread.
    void rememberProcessGroups();
    // The application as it is kept: under its first process.
    platform::RunningApplication keyed(const platform::RunningApplication& application) const;
    // Main thread: the screens are read there and kept for readers on any thread.
    void rememberScreenFrames();
    static std::set<int> onScreenNumbers(const std::vector<platform::WindowListEntry>& windows);

    platform::Scheduler& scheduler() const;
    void rememberWindow(int pid, int windowNumber);
    void forgetRememberedWindows(int pid);
    // Activation on this desktop is a window's: the raised one when known, else the most recent.
    bool activateApplication(const platform::RunningApplication& application,
                             std::optional<platform::WindowHandle> window);
    void verifyRaisedWindow(const platform::RunningApplication& application, std::optional<int> windowNumber,
                            const platform::WindowElement& window, bool wasMinimized);
    // The steps of a raise that are repeated later: restore, front process, raise, activate.
    void repeatRaise(const platform::RunningApplication& application, const platform::WindowElement& window,
                     std::optional<int> windowNumber);
    bool raiseElement(const platform::WindowElement& window);
    // Not smaller than 100 x 100 points and not fully transparent, as far as that is known.
    bool isSubstantialWindowElement(const platform::WindowElement& window, int pid);
    std::optional<int> windowNumberOf(std::optional<platform::WindowHandle> window) const;
    DockItemActivationResult performToggleMinimize(const platform::RunningApplication& application,
                                                   const std::vector<DockClickWindowTarget>& targets,
                                                   const DockItemActivationRequest& request);
    bool focusTarget(const DockClickWindowTarget& target, const platform::RunningApplication& application,
                     DockItemSpacePolicy spacePolicy);
    bool toggleAnyWindow(const platform::RunningApplication& application);
    std::optional<int> focusTargets(const platform::RunningApplication& application,
                                    const std::vector<DockClickWindowTarget>& targets,
                                    DockItemSpacePolicy spacePolicy);
    void logWindowInventory(const platform::RunningApplication& application,
                            RunningAppActivationDecision decision);

    Collaborators collaborators_;

    mutable std::mutex previewDescriptorCacheLock_;
    std::map<int, std::vector<PreviewWindowDescriptor>> cachedPreviewDescriptorsByPID_;
    mutable std::mutex shareableWindowCacheLock_;
    std::map<int, std::vector<ShareableWindowCandidate>> cachedShareableWindowsByPID_;
    mutable std::mutex axWindowElementCacheLock_;
    std::map<int, std::map<std::uint32_t, platform::WindowElement>> axWindowElementsByPID_;
    mutable std::mutex cgWindowSnapshotLock_;
    std::optional<Snapshot> cgWindowSnapshot_;
    std::optional<OnScreenSnapshot> cgOnScreenSnapshot_;
    bool cgWindowRefreshInFlight_ = false;
    mutable std::mutex screenFramesLock_;
    std::vector<Rect> screenFrames_;
    mutable std::mutex processGroupsLock_;
    // Each running process's application, as its processes.
    std::map<int, std::vector<int>> processGroups_;

    // Queued refreshes hold this weakly and do nothing once the service is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::unique_ptr<QObject> terminationWatch_;
    // Declared last: destroyed first, waiting for a refresh that runs.
    std::unique_ptr<QThreadPool> ownSnapshotQueue_;
};

// How far two rectangles overlap along each axis; 0 when they do not.
double overlapWidth(const Rect& a, const Rect& b);
double overlapHeight(const Rect& a, const Rect& b);

// The label of a window entry: the trimmed title, "Window" or "Minimized Window" when it has none,
// and " (Minimized)" after the title of a minimised window.
std::string windowEntryLabel(const PreviewWindowDescriptor& window);

}  // namespace wharfside
