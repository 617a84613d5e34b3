// Bringing one window of another application to the front, and the actions on one previewed
// window. On this desktop the window manager does what the finer steps of a raise would: one
// _NET_ACTIVE_WINDOW request restores, raises and focuses a window (and shows its desktop), so
// marking a window main and focused needs no request of its own. Each raise is checked once more
// 0.12 s later, because window managers may refuse or delay a request.
#include <QString>
#include <algorithm>
#include <cmath>

#include "dock/items/AppWindowToggleService.h"
#include "dock/items/WindowMatching.h"
#include "model/PerformanceDiagnostics.h"
#include "platform/CanonicalText.h"
#include "platform/MainQueue.h"
#include "platform/Scheduler.h"
#include "platform/WindowActions.h"

namespace wharfside {

namespace {

using platform::RunningApplication;
using platform::WindowElement;

// Position and size differences of two frames, each summed over both axes.
std::pair<double, double> frameDistance(const Rect& a, const Rect& b) {
    return {std::abs(a.minX() - b.minX()) + std::abs(a.minY() - b.minY()),
            std::abs(a.width() - b.width()) + std::abs(a.height() - b.height())};
}

// An exact match earns equal, and one title containing the other earns contained. Titles are
// compared as passed in, so callers trim them first.
int titleEvidence(const std::string& target, const std::string& other, int equal, int contained) {
    // Without this test two untitled windows would compare equal and earn the full score. An empty
    // title therefore counts neither for nor against a candidate.
    if (target.empty() || other.empty()) return 0;
    if (target == other) return equal;
    return containsEitherWay(target, other) ? contained : 0;
}

// A missing frame is neutral in the same way as a missing title: it adds nothing and takes nothing
// away.
int frameEvidence(const std::optional<Rect>& target, const std::optional<Rect>& other, int close, int near) {
    if (!target || !other) return 0;
    const auto [dp, ds] = frameDistance(*target, *other);
    // The limits apply to the sums over both axes. A window moved by 1 on each axis differs by 2
    // and is still close; moved by 2 and 1 it differs by 3 and is only near. Position and size
    // must both pass, so the same corner with a width 50 larger scores 0.
    if (dp <= 2 && ds <= 2) return close;
    if (dp <= 40 && ds <= 40) return near;
    return 0;
}

// The least total a candidate needs before focusDescriptorWindow raises it. Its own number (120)
// or its resolved number (100) alone is too little, both together (220) are enough, and so is an
// element frame within the close limits (220).
constexpr int kDescriptorMatchScore = 160;
// Delays in seconds, both counted from the raise and not from each other. One falls before the
// general check at 0.12 s and the other after it.
constexpr double kBrowserFollowUps[] = {0.05, 0.16};

}  // namespace

// A scheduler passed in by the owner comes first, and the main one is the fallback. The window and
// action collaborators have no such fallback, so they are tested for null wherever they are used
// here.
platform::Scheduler& AppWindowToggleService::scheduler() const {
    return collaborators_.scheduler ? *collaborators_.scheduler : platform::Scheduler::main();
}

// Handle 0 stands for no window and is never sent on. True only means that the request was
// accepted; whether the window really came forward is looked at later by verifyRaisedWindow.
bool AppWindowToggleService::raiseElement(const WindowElement& window) {
    return window.window != 0 && collaborators_.windowActions &&
           collaborators_.windowActions->activateWindow(window.window);
}

bool AppWindowToggleService::activateApplication(const RunningApplication& application,
                                                 std::optional<platform::WindowHandle> window) {
    // Application and window are captured by value because the closure may run from the main queue
    // after the caller's references are gone.
    const auto activate = [this, application, window] {
        if (isApplicationHidden(application)) applications_.unhide(application.pid);
        // The raised window itself: asking for the application's most recent one could bring
        // another of its windows forward before the window manager has restacked them.
        if (window && *window != 0 && collaborators_.windowActions)
            return collaborators_.windowActions->activateWindow(*window);
        // Reached when there is no window, the handle is 0 or no window actions exist. Only the
        // process is named then, so which of its windows comes forward is left to the application
        // service.
        return applications_.activate(application.pid);
    };
    if (onMainThread()) return activate();
    // The queued closure holds this as a raw pointer. Locking the weak copy of alive_ first keeps
    // it from touching members once the token's owner is gone; the delayed callbacks below follow
    // the same rule.
    platform::MainQueue::async([activate, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) activate();
    });
    // Off the main thread the outcome is not known yet, so true means queued and not activated.
    return true;
}

bool AppWindowToggleService::unminimizeIfNeeded(const WindowElement& window) {
    // minimized is optional, so an unknown state is treated like a window that is not minimised
    // and no restore is requested.
    if (window.minimized != true) return false;
    // Callers keep this result as wasMinimized, so it is true only when the window was minimised
    // and the restore was accepted.
    return collaborators_.windowActions && collaborators_.windowActions->restoreWindow(window.window);
}

// The window list must not be empty, because front() is the last resort. The main window is read
// anew from the window reader and need not be an element of the list.
WindowElement AppWindowToggleService::mainWindowOrFirst(int pid, const std::vector<WindowElement>& windows) {
    if (collaborators_.windows)
        if (const auto main = collaborators_.windows->mainWindow(processesOf(pid)))
            if (auto element = collaborators_.windows->windowElement(*main)) return std::move(*element);
    return windows.front();
}

// ---- Focusing one window ----

bool AppWindowToggleService::focusWindowElement(const WindowElement& window, std::optional<int> windowNumber,
                                                const RunningApplication& application) {
    // Applications marked for public activation only leave here, before any step that addresses a
    // single window, and get neither the cached element nor the later check.
    if (isPublicActivationOnly(application)) return requestPublicActivation(application);
    const int pid = application.pid;
    if (isApplicationHidden(application)) applications_.unhide(pid);
    // Restoring comes before raising. The result is kept because verifyRaisedWindow chooses its
    // last step by whether the window started out minimised.
    const bool wasMinimized = unminimizeIfNeeded(window);
    // The front, raise and activation requests are all made even if an earlier one fails, and one
    // success is enough for the result. Without a number the front request is skipped.
    const bool frontOK = windowNumber && activateFrontProcess(*windowNumber, application);
    const bool raised = raiseElement(window);
    const bool activated = activateApplication(application, window.window);
    // The cache key is unsigned, so the number has to be positive: -1 would turn into 4294967295.
    if (windowNumber && *windowNumber > 0)
        cacheAXWindowElement(window, static_cast<std::uint32_t>(*windowNumber), pid);
    // The check is scheduled even when every request was refused, so it also serves as a second
    // attempt. Everything it needs is copied, since it runs after this method has returned.
    scheduler().after(focusRetryDelay, [this, alive = std::weak_ptr<int>(alive_), application, windowNumber,
                                        window, wasMinimized] {
        if (alive.lock()) verifyRaisedWindow(application, windowNumber, window, wasMinimized);
    });
    if (!frontOK && !activated && !raised) return false;
    // The number is remembered only after at least one request was accepted, so a failed focus
    // leaves the previous entry in place.
    if (windowNumber) lastFocusedWindowNumberByPID[pid] = *windowNumber;
    return true;
}

// Restores, fronts and raises once more but does not activate the application. The callers add
// that step themselves, because verifyRaisedWindow first looks at whether it is still needed.
void AppWindowToggleService::repeatRaise(const RunningApplication& application, const WindowElement& window,
                                         std::optional<int> windowNumber) {
    // The window as it is now: it may have been minimised or restored since.
    WindowElement current = window;
    // If the window can't be read again, the snapshot taken at the first raise is used.
    if (collaborators_.windows)
        if (auto read = collaborators_.windows->windowElement(window.window)) current = std::move(*read);
    unminimizeIfNeeded(current);
    if (windowNumber) activateFrontProcess(*windowNumber, application);
    raiseElement(current);
}

void AppWindowToggleService::verifyRaisedWindow(const RunningApplication& application,
                                                std::optional<int> windowNumber, const WindowElement& window,
                                                bool wasMinimized) {
    // The application may have ended during the delay, and there is then nothing to raise.
    if (!isRunning(application.pid)) return;
    // These two questions are lambdas so that they can be asked again: the window may only appear
    // on screen after repeatRaise.
    const auto onScreen = [&] {
        return windowNumber && onScreenWindowNumberSnapshot().contains(*windowNumber);
    };
    // windowNumber is tested before the comparison. Otherwise a missing number and a missing
    // focused window would be two empty optionals, which compare equal and would pass for success.
    const auto focused = [&] {
        return collaborators_.windows && windowNumber &&
               windowNumberOf(collaborators_.windows->focusedWindow(processesOf(application.pid))) ==
                   windowNumber;
    };
    // Stops early only when the application is active and the window is both on screen and
    // focused. Without a number that can't be established, so the raise is repeated once.
    if (windowNumber && isApplicationActive(application) && onScreen() && focused()) return;
    repeatRaise(application, window, windowNumber);
    const bool active = isApplicationActive(application);
    // After the repeat an active application with its window on screen is enough; focus is no
    // longer required.
    if ((!windowNumber || onScreen()) && active) return;
    // A numbered window that is still not on screen and was not minimised is given up as a single
    // target, and the application as a whole is asked to come forward. In the other cases, such as
    // a window just restored or one on screen in an inactive application, the activation below
    // still names the window.
    if (windowNumber && !onScreen() && !wasMinimized) {
        requestPublicActivation(application);
        return;
    }
    activateApplication(application, window.window);
}

void AppWindowToggleService::scheduleBrowserRaiseFollowUps(const RunningApplication& application,
                                                           const WindowElement& window, int windowNumber) {
    // Only browsers get the extra raises. Both are set up at once and run without first looking at
    // whether the window is already in front.
    if (!isBrowser(application)) return;
    for (const double delay : kBrowserFollowUps)
        scheduler().after(delay,
                          [this, alive = std::weak_ptr<int>(alive_), application, window, windowNumber] {
                              if (!alive.lock() || !isRunning(application.pid)) return;
                              repeatRaise(application, window, windowNumber);
                              activateApplication(application, window.window);
                          });
}

// A window is turned down only on positive evidence. One whose frame can't be read, or that has no
// record in the window list, counts as substantial.
bool AppWindowToggleService::isSubstantialWindowElement(const WindowElement& window, int pid) {
    // One short side is enough to fail, so a very wide but flat window is turned down as well.
    if (const auto frame = axFrame(window);
        frame && (frame->width() < minimumPreviewWindowSize || frame->height() < minimumPreviewWindowSize))
        return false;
    const auto records = cgWindows(pid);
    const auto record = std::find_if(records.begin(), records.end(),
                                     [&window](const auto& r) { return r.number == window.window; });
    // Alpha below 0.01 means that the window is practically invisible.
    return record == records.end() || record->alpha >= 0.01;
}

// Tries the main window, then the focused one, then the cache. Visible windows are collected only
// when the caller allows any window, because that takes an exhaustive search.
std::optional<std::pair<WindowElement, std::optional<int>>> AppWindowToggleService::primaryWindow(
    int pid, bool allowAnyWindow) {
    // The reader names a process's topmost window its main and focused one when the window manager
    // names none, so every process with a window has one: a window that cannot be a real one (too
    // small, fully transparent) is not taken for it, and an application with only such windows is
    // reopened.
    if (collaborators_.windows)
        for (const auto handle : {collaborators_.windows->mainWindow(processesOf(pid)),
                                  collaborators_.windows->focusedWindow(processesOf(pid))})
            if (handle)
                if (auto element = collaborators_.windows->windowElement(*handle);
                    element && isStandardWindowElement(*element) &&
                    isSubstantialWindowElement(*element, pid)) {
                    // The number is read before the element is moved into the result; afterwards
                    // the element could no longer be relied on.
                    const auto number = axWindowNumber(*element);
                    return std::pair{std::move(*element),
                                     number ? std::optional(static_cast<int>(*number)) : std::nullopt};
                }
    if (auto cached = firstValidCachedAXWindow(pid))
        return std::pair{std::move(cached->first), std::optional(static_cast<int>(cached->second))};
    if (allowAnyWindow) {
        const auto visible =
            visibleWindows(collectVisibleWindows(pid, AXWindowDiscoveryMode::exhaustive), pid);
        if (!visible.empty()) return std::pair{visible.front().element, visible.front().windowNumber};
    }
    return std::nullopt;
}

// Goes from the narrowest lookup to the widest: cache, standard search, focused and main window,
// and at last the exhaustive search. The first hit ends it.
std::optional<WindowElement> AppWindowToggleService::axWindowElement(int windowNumber, int pid) {
    if (windowNumber <= 0) return std::nullopt;
    const auto number = static_cast<std::uint32_t>(windowNumber);
    if (auto cached = cachedAXWindowElement(number, pid)) return cached;
    // Every hit after the cache lookup goes through here, so it is stored under the requested
    // number for the next call. An empty result passes through and stores nothing.
    const auto found = [&](std::optional<WindowElement> element) {
        if (element) cacheAXWindowElement(*element, number, pid);
        return element;
    };
    if (auto element = findAXWindow(windowNumber, pid, AXWindowDiscoveryMode::standard))
        return found(element);
    // An empty handle never equals the number, so the dereference below always has a value.
    if (collaborators_.windows)
        for (const auto handle : {collaborators_.windows->focusedWindow(processesOf(pid)),
                                  collaborators_.windows->mainWindow(processesOf(pid))})
            if (handle == number)
                if (auto element = collaborators_.windows->windowElement(*handle)) return found(element);
    return found(findAXWindow(windowNumber, pid, AXWindowDiscoveryMode::exhaustive));
}

// Works in two passes. Elements that carry the wanted number themselves are preferred, wherever
// they stand in the list; only if none does are elements matched against the window records.
std::optional<WindowElement> AppWindowToggleService::findAXWindow(int windowNumber, int pid,
                                                                  AXWindowDiscoveryMode mode) {
    if (pid <= 0 || windowNumber <= 0) return std::nullopt;
    const auto number = static_cast<std::uint32_t>(windowNumber);
    const auto windows = fetchAXWindows(pid, mode);
    for (const auto& element : windows)
        if (axWindowNumber(element) == number) return element;
    const auto records = cgWindows(pid);
    // Each number that has been assigned is kept out of later assignments by passing it along.
    // When 42 is wanted and an earlier element resolves to 41, that 41 is recorded before the next
    // element is looked at. Elements other than the wanted one must therefore be resolved too, and
    // their order matters.
    std::set<std::uint32_t> taken;
    for (const auto& element : windows)
        if (const auto resolved = resolveWindowNumber(element, records, taken)) {
            taken.insert(*resolved);
            if (*resolved == number) return element;
        }
    return std::nullopt;
}

bool AppWindowToggleService::raiseWindowElement(const WindowElement& window, int windowNumber,
                                                const RunningApplication& application) {
    // Unlike focusWindowElement, this does not write lastFocusedWindowNumberByPID, and it reports
    // failure early so that focusDescriptorWindow can go on to its next candidate.
    if (isApplicationHidden(application)) applications_.unhide(application.pid);
    const bool wasMinimized = unminimizeIfNeeded(window);
    const bool frontOK = activateFrontProcess(windowNumber, application);
    // The raise is always tried, and the front request only counts if it was refused. On failure
    // nothing is activated, cached or scheduled.
    if (!raiseElement(window) && !frontOK) return false;
    activateApplication(application, window.window);
    if (windowNumber > 0)
        cacheAXWindowElement(window, static_cast<std::uint32_t>(windowNumber), application.pid);
    scheduler().after(focusRetryDelay, [this, alive = std::weak_ptr<int>(alive_), application, windowNumber,
                                        window, wasMinimized] {
        if (alive.lock()) verifyRaisedWindow(application, windowNumber, window, wasMinimized);
    });
    return true;
}

// Records the number itself on the two routes that have no window element. With an element,
// focusWindowElement does the recording.
bool AppWindowToggleService::focusWindowNumber(int windowNumber, const RunningApplication& application) {
    const int pid = application.pid;
    if (!isTrusted()) {
        const bool focused = focusWithoutAccessibility(windowNumber, application);
        if (focused) lastFocusedWindowNumberByPID[pid] = windowNumber;
        return focused;
    }
    if (const auto element = axWindowElement(windowNumber, pid))
        return focusWindowElement(*element, windowNumber, application);
    const bool focused = frontProcessFallback(windowNumber, application);
    if (focused) lastFocusedWindowNumberByPID[pid] = windowNumber;
    return focused;
}

bool AppWindowToggleService::focusWithoutAccessibility(int windowNumber,
                                                       const RunningApplication& application) {
    // A number of 0 or below gives no handle, which makes activateApplication address the process
    // instead of a window.
    const auto window =
        windowNumber > 0 ? std::optional(static_cast<platform::WindowHandle>(windowNumber)) : std::nullopt;
    const bool frontOK = activateFrontProcess(windowNumber, application);
    const bool activated = activateApplication(application, window);
    // If the front request was refused, the activation alone decides the result and no second
    // attempt is scheduled.
    if (!frontOK) return activated;
    // The second attempt simply repeats both requests; unlike verifyRaisedWindow it does not read
    // the window's state first.
    scheduler().after(focusRetryDelay,
                      [this, alive = std::weak_ptr<int>(alive_), application, windowNumber, window] {
                          if (!alive.lock()) return;
                          activateFrontProcess(windowNumber, application);
                          activateApplication(application, window);
                      });
    return true;
}

// Last resort when no element could be found for the number. It brings the application forward at
// once and looks for the window again after the delay, when it may have become listed.
bool AppWindowToggleService::frontProcessFallback(int windowNumber, const RunningApplication& application) {
    if (isPublicActivationOnly(application)) return requestPublicActivation(application);
    const bool frontOK = activateFrontProcess(windowNumber, application);
    const bool requested = requestPublicActivation(application);
    scheduler().after(focusRetryDelay, [this, alive = std::weak_ptr<int>(alive_), application, windowNumber] {
        // The application may have ended and the permission may have changed during the delay, so
        // both are asked again.
        if (!alive.lock() || !isRunning(application.pid) || !isTrusted()) return;
        const auto element = axWindowElement(windowNumber, application.pid);
        if (!element) return;
        unminimizeIfNeeded(*element);
        activateFrontProcess(windowNumber, application);
        raiseElement(*element);
    });
    // Reports the immediate requests only. What the delayed attempt finds can no longer reach the
    // caller.
    return frontOK || requested;
}

bool AppWindowToggleService::requestPublicActivation(const RunningApplication& application) {
    // An application that has ended cannot be asked anything; the caller moves on to launching.
    if (!isRunning(application.pid)) return false;
    // Posts itself to the main thread and returns true for queued. The queued run goes through the
    // check for a running process again, since the application may end before its turn.
    if (!onMainThread()) {
        platform::MainQueue::async([this, alive = std::weak_ptr<int>(alive_), application] {
            if (alive.lock()) requestPublicActivation(application);
        });
        return true;
    }
    // The activation stands on the left of the "or" below so that it always runs. With asked on
    // the left, a successful unhide would skip it.
    bool asked = false;
    if (isApplicationHidden(application)) asked = applications_.unhide(application.pid);
    // The workspace's reopen and the activation are one request here: the application's most
    // recent window comes forward; no other instance is started.
    asked = applications_.activate(application.pid) || asked;
    return asked;
}

// Acts directly on the calling thread and without testing that the process runs. Only the
// activation decides the result; a failed unhide does not.
bool AppWindowToggleService::unhideAndActivate(const RunningApplication& given) {
    const RunningApplication application = keyed(given);
    if (isApplicationHidden(application)) applications_.unhide(application.pid);
    return applications_.activate(application.pid);
}

bool AppWindowToggleService::focusPreviewWindow(const PreviewWindowDescriptor& window,
                                                const RunningApplication& given) {
    const RunningApplication application = keyed(given);
    if (isPublicActivationOnly(application)) {
        if (PerformanceDiagnostics::isEnabled())
            PerformanceDiagnostics::logEvent("activation.publicActivationOnly", "Activation", [&] {
                return "pid=" + std::to_string(application.pid) +
                       " app=" + (application.name.empty() ? "Unknown" : application.name) +
                       " source=previewActivate window=" + std::to_string(window.windowID);
            });
        // Returns without remembering the window, since the request names only the application and
        // not this window.
        return requestPublicActivation(application);
    }
    // The descriptor's title, frame and on-screen state go along with its number, so the window
    // can still be recognised when the number alone does not identify an element.
    if (!focusDescriptorWindow(window.windowID, application, window.title, window.frame, window.isOnScreen))
        return false;
    rememberWindow(application.pid, static_cast<int>(window.windowID));
    return true;
}

// ---- Actions on one previewed window ----

int AppWindowToggleService::descriptorEvidenceScore(const DescriptorWindowEvidence& e) {
    // Adds up independent signs and never subtracts, so missing data lowers a score only by what
    // it fails to add. An equal element title (80) with a near element frame (120) gives 200 and
    // passes the limit of 160 without any matching number.
    int score = 0;
    // An empty optional never equals a number, so an element without a number simply earns nothing
    // here.
    if (e.ownNumber == e.windowNumber) score += 120;
    if (e.resolvedNumber == e.windowNumber) score += 100;
    score += titleEvidence(e.targetTitle, e.elementTitle, 80, 30);
    score += frameEvidence(e.targetFrame, e.elementFrame, 220, 120);
    if (e.hasRecord) {
        // The on-screen state counts only when the target's is known. If both are on screen this
        // adds 90, if both are off screen 150.
        if (e.targetOnScreen && e.recordOnScreen == *e.targetOnScreen) {
            score += 90;
            if (!e.recordOnScreen) score += 60;
        }
        score += titleEvidence(e.targetTitle, e.recordTitle, 80, 30);
        // The record's frame weighs about half as much as the element's own, 120 and 60 against
        // 220 and 120.
        score += frameEvidence(e.targetFrame, e.recordFrame, 120, 60);
    }
    return score;
}

// Finds the element that best fits the description, and raises it if the evidence is strong
// enough. After that it tries the lookup by number, and finally the application as a whole.
bool AppWindowToggleService::focusDescriptorWindow(std::uint32_t windowNumber,
                                                   const RunningApplication& given,
                                                   const std::optional<std::string>& title,
                                                   const std::optional<Rect>& frame,
                                                   std::optional<bool> isOnScreen) {
    const RunningApplication application = keyed(given);
    const int number = static_cast<int>(windowNumber);
    if (!isTrusted()) return focusWindowNumber(number, application);
    const int pid = application.pid;
    const auto records = cgWindows(pid);
    // Returns a pointer into records, which must therefore stay unchanged for as long as the
    // results are used.
    const auto recordOf = [&records](std::uint32_t wanted) {
        const auto found = std::find_if(records.begin(), records.end(),
                                        [wanted](const auto& record) { return record.number == wanted; });
        return found == records.end() ? nullptr : &*found;
    };
    const auto* first = recordOf(windowNumber);
    DescriptorWindowEvidence target;
    target.windowNumber = windowNumber;
    // What the caller supplied wins, and the window record only fills the gaps. A title that is
    // present but empty still counts as supplied, and then adds no evidence.
    target.targetTitle = title ? trimmedText(*title) : first ? windowTitle(*first, true) : std::string();
    target.targetFrame = frame ? frame : first ? windowBounds(*first) : std::nullopt;
    target.targetOnScreen = isOnScreen ? isOnScreen
                            : first    ? std::optional(isWindowOnscreen(*first))
                                       : std::nullopt;
    const bool browser = isBrowser(application);
    // Remembered so that the strip filter in the loop is switched off when the wanted window is
    // itself a wide, short strip.
    const bool targetStrip = target.targetFrame && isWideShortStrip(*target.targetFrame);

    const auto elements = fetchAXWindows(pid, AXWindowDiscoveryMode::standard);
    // With no elements to compare, the number is all there is to go by.
    if (elements.empty()) return focusWindowNumber(number, application);
    std::set<std::uint32_t> taken;
    std::optional<WindowElement> best;
    int bestScore = 0;
    for (const auto& element : elements) {
        if (!isWindowElement(element, false)) continue;
        DescriptorWindowEvidence evidence = target;
        evidence.ownNumber = axWindowNumber(element);
        // The number is claimed before the strip filter below runs, so a strip that is skipped
        // still keeps its number from being given to a later element.
        evidence.resolvedNumber = resolveWindowNumber(element, records, taken);
        const platform::WindowListEntry* record = nullptr;
        if (evidence.resolvedNumber) {
            taken.insert(*evidence.resolvedNumber);
            record = recordOf(*evidence.resolvedNumber);
        }
        evidence.elementFrame = axFrame(element);
        // For browsers, strips are left out by the element's frame or by the record's frame,
        // whichever shows it. Otherwise a strip could win on title or on-screen state.
        if (browser && !targetStrip) {
            if (evidence.elementFrame && isWideShortStrip(*evidence.elementFrame)) continue;
            if (record)
                if (const auto bounds = windowBounds(*record); bounds && isWideShortStrip(*bounds)) continue;
        }
        evidence.elementTitle = trimmedText(element.title.value_or(""));
        if (record) {
            evidence.hasRecord = true;
            evidence.recordOnScreen = isWindowOnscreen(*record);
            evidence.recordTitle = windowTitle(*record, true);
            evidence.recordFrame = windowBounds(*record);
        }
        const int score = descriptorEvidenceScore(evidence);
        // The first candidate is taken even with a score of 0, and after that only a strictly
        // higher score replaces it, so the earlier element wins a tie.
        if (!best || score > bestScore) {
            best = element;
            bestScore = score;
        }
    }
    // The element is raised under the requested number, not the one it resolved to, and that
    // number is also its cache key. A refused raise falls through to the next route.
    if (best && bestScore >= kDescriptorMatchScore && raiseWindowElement(*best, number, application)) {
        scheduleBrowserRaiseFollowUps(application, *best, number);
        return true;
    }
    // This lookup also reaches the cache and the exhaustive search, while the loop above saw only
    // the standard list.
    if (const auto element = axWindowElement(number, pid);
        element && raiseWindowElement(*element, number, application)) {
        scheduleBrowserRaiseFollowUps(application, *element, number);
        return true;
    }
    return frontProcessFallback(number, application);
}

bool AppWindowToggleService::toggleMinimize(std::uint32_t windowNumber, const RunningApplication& given) {
    const RunningApplication application = keyed(given);
    if (!isTrusted()) return false;
    const int number = static_cast<int>(windowNumber);
    // Searches directly instead of through axWindowElement, whose cache comes first, because the
    // choice below depends on the element's current state.
    const auto element = findAXWindow(number, application.pid, AXWindowDiscoveryMode::exhaustive);
    if (!element) return false;
    // Undoing a minimise takes the whole focus route, so the window is also brought forward and
    // checked later. An unknown state counts as not minimised and leads to the minimise request.
    if (element->minimized == true) return focusWindowElement(*element, number, application);
    return collaborators_.windowActions && collaborators_.windowActions->minimizeWindow(element->window);
}

bool AppWindowToggleService::toggleZoom(std::uint32_t windowNumber, const RunningApplication& given) {
    const RunningApplication application = keyed(given);
    if (!isTrusted()) return false;
    const int number = static_cast<int>(windowNumber);
    const auto element = findAXWindow(number, application.pid, AXWindowDiscoveryMode::exhaustive);
    if (!element) return false;
    auto* actions = collaborators_.windowActions;
    // The zoom button's press: maximised both ways is zoomed, anything else is not.
    if (element->canMaximize && actions && collaborators_.windows) {
        // A window maximised only horizontally counts as not zoomed and is maximised both ways, as
        // is one whose state can't be read.
        const auto state = collaborators_.windows->state(element->window);
        const bool zoomed = state && state->maximizedHorizontally && state->maximizedVertically;
        // A refused request does not end the method; full screen is tried next.
        if (actions->setMaximized(element->window, !zoomed)) return true;
    }
    // This tests whether the full-screen state is known, not whether it is on; the value is then
    // inverted. If it is unknown, the window is only focused.
    if (element->fullscreen) return actions && actions->setFullScreen(element->window, !*element->fullscreen);
    return focusWindowElement(*element, number, application);
}

bool AppWindowToggleService::closeWindow(std::uint32_t windowNumber, const RunningApplication& given) {
    const RunningApplication application = keyed(given);
    if (!isTrusted()) return false;
    const auto element =
        findAXWindow(static_cast<int>(windowNumber), application.pid, AXWindowDiscoveryMode::exhaustive);
    // A window that does not offer closing is left alone, and the caller gets the same false as
    // for a window that was not found.
    if (!element || !element->canClose) return false;
    return collaborators_.windowActions && collaborators_.windowActions->closeWindow(element->window);
}

}  // namespace wharfside
