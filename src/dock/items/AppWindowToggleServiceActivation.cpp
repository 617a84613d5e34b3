// What a click on a running application's icon does: the quick assessment of its windows, toggling
// minimisation, reaching a window on another desktop, and the last resort when no window comes
// forward. The choice of the window is in AppWindowToggleServiceChoice.cpp.
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "dock/items/AppWindowToggleService.h"
#include "dock/items/WindowMatching.h"
#include "model/PerformanceDiagnostics.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/WindowActions.h"

namespace wharfside {

namespace {

using platform::RunningApplication;
using platform::WindowListEntry;
using Kind = DockItemActivationResult::Kind;

std::string nameOf(const RunningApplication& application) {
    return application.name.empty() ? "Unknown" : application.name;
}

const char* text(DockItemActivationSource source) {
    switch (source) {
        case DockItemActivationSource::regularDock:
            return "regularDock";
        case DockItemActivationSource::liveDock:
            return "liveDock";
        case DockItemActivationSource::finderWidget:
            return "finderWidget";
        case DockItemActivationSource::spaceAwareness:
            return "spaceAwareness";
        case DockItemActivationSource::previewContextMenu:
            return "previewContextMenu";
    }
    // Answers for a value that matches no case, which a cast from a plain number can produce; a
    // log line should still be written then. The overload for the behavior ends in the same way.
    return "regularDock";
}

const char* text(DockItemActivationBehavior behavior) {
    switch (behavior) {
        case DockItemActivationBehavior::openOrFocus:
            return "openOrFocus";
        case DockItemActivationBehavior::toggleMinimize:
            return "toggleMinimize";
        case DockItemActivationBehavior::moveWindowToFront:
            return "moveWindowToFront";
    }
    return "openOrFocus";
}

const char* text(DockItemSpacePolicy policy) {
    return policy == DockItemSpacePolicy::preserveCurrentSpace ? "preserveCurrentSpace"
                                                               : "allowSwitchToTargetWindowSpace";
}

const char* text(RunningAppActivationDecision decision) {
    return decision == RunningAppActivationDecision::activateExistingWindow ? "activateExistingWindow"
                                                                            : "reopenApp";
}

// The two window kinds print a missing number differently: focusedWindow gives 0, toggledWindow
// gives "nil". The second case does occur, because performToggleMinimize returns toggledWindow
// without a number when toggleAnyWindow did the work.
std::string text(const DockItemActivationResult& result) {
    switch (result.kind) {
        case Kind::focusedWindow:
            return "focusedWindow(" + std::to_string(result.window.value_or(0)) + ")";
        case Kind::toggledWindow:
            return "toggledWindow(" + (result.window ? std::to_string(*result.window) : "nil") + ")";
        case Kind::launchedOrReopened:
            return "launchedOrReopened";
        case Kind::requestedAppActivation:
            return "requestedAppActivation";
        case Kind::failed:
            return "failed";
    }
    return "failed";
}

std::string numberText(std::optional<int> number) {
    return number ? std::to_string(*number) : "nil";
}

// The steady clock does not jump when the system time is changed, so the logged durations cannot
// come out negative.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// ---- The assessment ----

RunningAppActivationAssessment AppWindowToggleService::assessRunningAppActivation(
    const RunningApplication& application) {
    // Collects the evidence that the application still has a window, then decides between raising
    // one and reopening. The window list and the cached values are read first; primaryWindow is
    // asked just when they leave the answer open, which keeps the common click short.
    const int pid = application.pid;
    const auto records = cgWindows(pid);
    std::set<int> listed;
    for (const auto& record : records) listed.insert(static_cast<int>(record.number));

    RunningAppActivationAssessment assessment;
    assessment.hasSelectionCandidate = !selectionCandidateWindowNumbers(pid).empty();
    assessment.hasFallbackCandidate = bestFallbackWindowNumber(records).has_value();
    // Strong evidence: a window at least minimumPreviewWindowSize wide and high, not practically
    // transparent, and either on screen or carrying both an ID and a title. An off-screen window
    // with an empty title therefore does not count here, though it may still count as a selection
    // candidate above.
    assessment.hasCGWindow =
        std::any_of(records.begin(), records.end(), [this](const WindowListEntry& record) {
            const auto candidate = presenceCandidate(record, false, true);
            return candidate && candidate->frame.width() >= minimumPreviewWindowSize &&
                   candidate->frame.height() >= minimumPreviewWindowSize && candidate->alpha >= 0.01 &&
                   (candidate->isOnscreen || (candidate->windowID && !candidate->title.empty()));
        });
    // The descriptors are copied while the lock is held and examined after its release, so the
    // search below does not keep other users of the cache waiting. With no entry for the pid the
    // copy stays empty.
    std::vector<PreviewWindowDescriptor> cached;
    {
        const std::lock_guard lock(previewDescriptorCacheLock_);
        if (const auto found = cachedPreviewDescriptorsByPID_.find(pid);
            found != cachedPreviewDescriptorsByPID_.end())
            cached = found->second;
    }
    // A minimised descriptor counts even if the window list lacks it. Any other descriptor must
    // still be listed, or the cached entry of a window closed since would pass for a living one.
    assessment.hasCachedWindow = std::any_of(cached.begin(), cached.end(), [&listed](const auto& descriptor) {
        return descriptor.state.isMinimized || listed.contains(static_cast<int>(descriptor.windowID));
    });
    // The remembered number is evidence just while the window list still holds it. If 412 was
    // focused last and has since been closed, it is not listed, and it does not keep the
    // application from being reopened.
    const auto remembered = lastFocusedWindowNumberByPID.find(pid);
    assessment.hasRememberedWindow =
        remembered != lastFocusedWindowNumberByPID.end() && listed.contains(remembered->second);
    assessment.cgCandidateCount = static_cast<int>(records.size());
    assessment.cachedDescriptorCount = static_cast<int>(cached.size());

    using Decision = RunningAppActivationDecision;
    // The branches run from certain to uncertain. A window that passed the strong test settles the
    // matter at once, and hasAXBackedWindow is then assumed rather than looked up.
    if (assessment.hasCGWindow) {
        assessment.decision = Decision::activateExistingWindow;
        assessment.hasAXBackedWindow = true;
    } else if (!assessment.hasSelectionCandidate && !assessment.hasFallbackCandidate &&
               !assessment.hasCachedWindow && !assessment.hasRememberedWindow) {
        // Nothing at all points to a window, so primaryWindow is not consulted here. The reopen
        // branch of handleDockItemActivation makes up for that with one attempt of its own before
        // it launches.
        assessment.decision = Decision::reopenApp;
        assessment.hasAXBackedWindow = assessment.hasRememberedWindow = false;
    } else if (!isTrusted()) {
        // Weak evidence that cannot be checked without accessibility rights is taken at its word.
        // Here too hasAXBackedWindow is an assumption, not a finding.
        assessment.decision = Decision::activateExistingWindow;
        assessment.hasAXBackedWindow = true;
    } else {
        // Weak evidence that can be checked. If a cached minimised window is the sole sign,
        // hasCGWindow is false and hasCachedWindow true, so the decision rests on whether
        // primaryWindow finds something: if it does, the window is raised, otherwise the
        // application is reopened.
        assessment.hasAXBackedWindow = primaryWindow(pid, false).has_value();
        assessment.decision =
            assessment.hasAXBackedWindow ? Decision::activateExistingWindow : Decision::reopenApp;
    }
    return assessment;
}

void AppWindowToggleService::logWindowInventory(const RunningApplication& application,
                                                RunningAppActivationDecision decision) {
    // Leaves before the window list is read again and each window is described; that work serves
    // the log alone and would slow down every click.
    if (!PerformanceDiagnostics::isEnabled()) return;
    const int pid = application.pid;
    const auto records = cgWindows(pid);
    // Gives "none" for three different cases: no handle, no window collaborator, or a handle that
    // no longer leads to an element.
    const auto describe = [this](std::optional<platform::WindowHandle> handle) -> std::string {
        if (!handle || !collaborators_.windows) return "none";
        const auto element = collaborators_.windows->windowElement(*handle);
        if (!element) return "none";
        return numberText(windowNumberOf(element->window)) +
               "(valid=" + PerformanceDiagnostics::boolText(isStandardWindowElement(*element)) +
               " minimized=" + PerformanceDiagnostics::boolText(element->minimized == true) +
               " controls=" + PerformanceDiagnostics::boolText(windowControls(*element).hasAnyControl()) +
               ")";
    };
    std::string axMain = "none", axFocused = "none";
    if (isTrusted() && collaborators_.windows) {
        axMain = describe(collaborators_.windows->mainWindow(processesOf(pid)));
        axFocused = describe(collaborators_.windows->focusedWindow(processesOf(pid)));
    }
    PerformanceDiagnostics::logEvent("activation.windowInventorySummary", "Activation", [&] {
        return "pid=" + std::to_string(pid) +
               " hidden=" + PerformanceDiagnostics::boolText(isApplicationHidden(application)) +
               " terminated=" + PerformanceDiagnostics::boolText(!isRunning(pid)) +
               " finishedLaunching=true" + " decision=" + text(decision) +
               " cgWindows=" + std::to_string(records.size()) + " axMain=" + axMain +
               " axFocused=" + axFocused;
    });
    for (std::size_t index = 0; index < records.size(); ++index) {
        const auto& record = records[index];
        PerformanceDiagnostics::logEvent("activation.windowInventoryItem", "Activation", [&] {
            const std::string head = "pid=" + std::to_string(pid) + " idx=" + std::to_string(index);
            const auto frame = windowBounds(record);
            if (!frame) return head + " unresolvedFrame=true";
            // Repeats the test behind hasCGWindow in assessRunningAppActivation for a single
            // record, so that blocksReopen shows which window prevented a reopen. The two
            // conditions have to be changed together, or the log will contradict the decision.
            const auto candidate = presenceCandidate(record, false, true);
            const bool blocksReopen =
                candidate && frame->width() >= minimumPreviewWindowSize &&
                frame->height() >= minimumPreviewWindowSize && record.alpha >= 0.01 &&
                (record.isOnscreen || (candidate->windowID && !candidate->title.empty()));
            // The cast cuts towards zero instead of rounding: 812.7 is logged as 812 and -0.5 as
            // 0.
            const auto whole = [](double value) { return std::to_string(static_cast<long long>(value)); };
            return head + " windowID=" + std::to_string(record.number) +
                   " onscreen=" + PerformanceDiagnostics::boolText(record.isOnscreen) +
                   " alpha=" + numberText(record.alpha, 2) + " w=" + whole(frame->width()) +
                   " h=" + whole(frame->height()) + " x=" + whole(frame->minX()) +
                   " y=" + whole(frame->minY()) +
                   " blocksReopen=" + PerformanceDiagnostics::boolText(blocksReopen) + " likelyCandidate=" +
                   PerformanceDiagnostics::boolText(isUsableWindowCandidate(record, true) ||
                                                    isUsableWindowCandidate(record, false)) +
                   " knownSpace=" + PerformanceDiagnostics::boolText(!spaceIDs(record.number).empty()) +
                   " title=\"" + windowTitle(record, true) + "\"";
        });
    }
}

// ---- The click ----

DockItemActivationResult AppWindowToggleService::handleDockItemActivation(
    const std::optional<RunningApplication>& application, const DockItemActivationRequest& request) {
    // A request without a callback ends as failed, just like a callback that returns false. The
    // lambda holds the request by reference, so it must not outlive this call.
    const auto launchOrReopen = [&request]() -> DockItemActivationResult {
        const bool launched = request.launchOrReopen && request.launchOrReopen();
        return {launched ? Kind::launchedOrReopened : Kind::failed, std::nullopt};
    };
    // With no application, or one that has quit in the meantime, there are no windows to choose
    // from, and the click becomes a launch whatever behavior was requested.
    if (!application || !isRunning(application->pid)) return launchOrReopen();
    // From here on the pid comes from the result of keyed, not from the argument. The remembered
    // windows and the cached descriptors are looked up under this pid, so mixing the two could
    // miss them.
    const RunningApplication app = keyed(*application);
    const int pid = app.pid;
    // Without a window list nothing can be told about its windows: the application as a whole.
    if (!collaborators_.windows) {
        if (requestPublicActivation(app)) return {Kind::requestedAppActivation, std::nullopt};
        return launchOrReopen();
    }
    // Such an application is answered before any assessment, and no window of it is looked up.
    // Unlike the branch above, a refused activation ends as failed and does not go on to
    // launchOrReopen.
    if (isPublicActivationOnly(app)) {
        if (PerformanceDiagnostics::isEnabled())
            PerformanceDiagnostics::logEvent("activation.publicActivationOnly", "Activation", [&] {
                return "pid=" + std::to_string(pid) + " app=" + nameOf(app) +
                       " source=" + text(request.source) + " behavior=" + text(request.behavior);
            });
        return {requestPublicActivation(app) ? Kind::requestedAppActivation : Kind::failed, std::nullopt};
    }

    // The measurement encloses the assessment alone. The same elapsed value goes into the console
    // trace and the recorded duration; the inventory is logged afterwards so that its cost does
    // not distort the figure.
    const auto started = std::chrono::steady_clock::now();
    const auto assessment = assessRunningAppActivation(app);
    const double elapsed = secondsSince(started);
    const bool reopen = assessment.decision == RunningAppActivationDecision::reopenApp;
    {
        // This trace is written whether or not performance diagnostics are enabled, so every click
        // that gets as far as an assessment leaves a line on the console.
        const auto b = [](bool value) { return value ? "true" : "false"; };
        const std::string milliseconds = numberText(elapsed * 1000, 1);
        std::ostringstream trace;
        trace << "[AppWindowToggleService] Activation decision for pid=" << pid
              << ": cgCandidates=" << assessment.cgCandidateCount
              << ", cachedPreviewDescriptors=" << assessment.cachedDescriptorCount
              << ", cgWindow=" << b(assessment.hasCGWindow)
              << ", selectionCandidate=" << b(assessment.hasSelectionCandidate)
              << ", fallbackCandidate=" << b(assessment.hasFallbackCandidate)
              << ", cachedWindow=" << b(assessment.hasCachedWindow)
              << ", rememberedWindow=" << b(assessment.hasRememberedWindow)
              << ", axBackedWindow=" << b(assessment.hasAXBackedWindow)
              << ", decision=" << (reopen ? "reopen app" : "activate existing window")
              << ", elapsedMs=" << milliseconds;
        platform::writeConsoleLine(trace.str());
    }
    if (PerformanceDiagnostics::isEnabled())
        PerformanceDiagnostics::recordDuration(
            "activation.dockClickFastDecision", "Activation", 1, elapsed, [&] {
                return "pid=" + std::to_string(pid) + " app=" + nameOf(app) +
                       " source=" + text(request.source) + " behavior=" + text(request.behavior) +
                       " decision=" + text(assessment.decision) +
                       " cgCandidates=" + std::to_string(assessment.cgCandidateCount) +
                       " selectionCandidate=" +
                       PerformanceDiagnostics::boolText(assessment.hasSelectionCandidate) +
                       " fallbackCandidate=" +
                       PerformanceDiagnostics::boolText(assessment.hasFallbackCandidate) +
                       " cachedDescriptors=" + std::to_string(assessment.cachedDescriptorCount);
            });
    logWindowInventory(app, assessment.decision);

    if (reopen) {
        // One more attempt before reopening, since the assessment may have decided without asking
        // primaryWindow. The window must have a number and appear in a freshly read list; an
        // element without a listed window does not stop the reopen. A toggle request skips this
        // step, because a plain focus is not what it asked for.
        if (request.behavior != DockItemActivationBehavior::toggleMinimize && isTrusted()) {
            std::set<int> listed;
            for (const auto& record : cgWindows(pid)) listed.insert(static_cast<int>(record.number));
            const auto primary = primaryWindow(pid, false);
            if (primary && primary->second && listed.contains(*primary->second) &&
                focusWindowElement(primary->first, primary->second, app)) {
                const int raised = *primary->second;
                if (PerformanceDiagnostics::isEnabled())
                    PerformanceDiagnostics::logEvent("activation.reopenFocusedMainWindow", "Activation", [&] {
                        return "pid=" + std::to_string(pid) + " app=" + nameOf(app) +
                               " raised=" + std::to_string(raised);
                    });
                rememberWindow(pid, raised);
                return {Kind::focusedWindow, raised};
            }
        }
        // Cleared before the launch, so that the numbers and elements of windows that are gone do
        // not steer the next click. This happens even if the launch then fails.
        forgetRememberedWindows(pid);
        removeCachedAXWindowElements(pid);
        const auto reopenStarted = std::chrono::steady_clock::now();
        const auto result = launchOrReopen();
        if (PerformanceDiagnostics::isEnabled())
            PerformanceDiagnostics::recordDuration(
                "activation.dockClickReopen", "Activation", 1, secondsSince(reopenStarted), [&] {
                    return "pid=" + std::to_string(pid) + " app=" + nameOf(app) +
                           " source=" + text(request.source);
                });
        return result;
    }

    // The window is chosen in one place for all behaviors. The context yields at most two targets,
    // the chosen window and a fallback, and the code below works through them in that order.
    // Building it also updates the remembered windows.
    const auto context =
        makeDockClickSelectionContext(app, request.preferredWindowNumber, request.supportsWindowCycling,
                                      request.spacePolicy, request.frontmostPidAtPress);
    const auto targets = context.orderedTargets();
    DockItemActivationResult result;
    // The two ways differ in who handles failure: performToggleMinimize goes to the last resort by
    // itself, while focusTargets reports that no target came forward and leaves the last resort to
    // this method.
    if (request.behavior == DockItemActivationBehavior::toggleMinimize) {
        result = performToggleMinimize(app, targets, request);
    } else if (const auto focused = focusTargets(app, targets, request.spacePolicy)) {
        result = {Kind::focusedWindow, *focused};
    } else {
        result = performLastResortActivation(app, request);
    }
    if (PerformanceDiagnostics::isEnabled())
        PerformanceDiagnostics::logEvent("activation.dockClickResult", "Activation", [&] {
            return "pid=" + std::to_string(pid) + " app=" + nameOf(app) + " source=" + text(request.source) +
                   " behavior=" + text(request.behavior) + " result=" + text(result) +
                   " candidates=" + std::to_string(context.candidateCount) + " selected=" +
                   numberText(context.target ? std::optional(context.target->windowNumber) : std::nullopt) +
                   " fallbackSelected=" +
                   numberText(context.fallbackTarget ? std::optional(context.fallbackTarget->windowNumber)
                                                     : std::nullopt) +
                   " spacePolicy=" + text(request.spacePolicy);
        });
    return result;
}

std::optional<int> AppWindowToggleService::focusTargets(const RunningApplication& application,
                                                        const std::vector<DockClickWindowTarget>& targets,
                                                        DockItemSpacePolicy spacePolicy) {
    // Tries the targets in order and stops at the first that comes forward, remembering its number
    // for the next click. Each target gets up to two attempts: through its preview descriptor, if
    // it has one, and then by window number.
    const int pid = application.pid;
    for (const auto& target : targets) {
        const int number = target.windowNumber;
        if (target.previewDescriptor) {
            const auto& descriptor = *target.previewDescriptor;
            // Under preserveCurrentSpace a target with a descriptor is attempted if it is
            // minimised, on screen or otherwise reachable. The reachability test stands last
            // because it may have to look up Spaces and the window's element, and the earlier
            // checks often make it unnecessary.
            const bool tried = spacePolicy == DockItemSpacePolicy::allowSwitchToTargetWindowSpace ||
                               descriptor.state.isMinimized ||
                               onScreenWindowNumberSnapshot().contains(number) ||
                               isWindowReachableWithoutSpaceSwitch(number, application);
            // Skips the attempt by number as well. focusWindow would put the window through the
            // same on-screen and reachability checks, so going on would just repeat the lookups.
            if (!tried) continue;
            if (isPublicActivationOnly(application)) {
                if (PerformanceDiagnostics::isEnabled())
                    PerformanceDiagnostics::logEvent("activation.publicActivationOnly", "Activation", [&] {
                        return "pid=" + std::to_string(pid) + " app=" + nameOf(application) +
                               " source=previewActivate window=" + std::to_string(descriptor.windowID);
                    });
                // A refused activation is not the end for this target; control goes on to
                // focusWindow below.
                if (requestPublicActivation(application)) {
                    rememberWindow(pid, number);
                    return number;
                }
            } else if (focusDescriptorWindow(descriptor.windowID, application, descriptor.title,
                                             descriptor.frame, descriptor.isOnScreen)) {
                rememberWindow(pid, number);
                return number;
            }
        }
        if (focusWindow(number, application, spacePolicy)) {
            rememberWindow(pid, number);
            return number;
        }
    }
    // No target came forward. The empty result is what sends handleDockItemActivation to
    // performLastResortActivation.
    return std::nullopt;
}

// ---- Toggling minimisation ----

DockItemActivationResult AppWindowToggleService::performToggleMinimize(
    const RunningApplication& application, const std::vector<DockClickWindowTarget>& targets,
    const DockItemActivationRequest& request) {
    // What happens to a target depends on its state. A minimised or full-screen window is brought
    // forward, a window on screen is minimised, and one that is neither, for example on another
    // desktop, goes to focusTarget. Without accessibility rights each target goes straight to
    // focusTarget.
    const int pid = application.pid;
    for (const auto& target : targets) {
        const int number = target.windowNumber;
        if (isTrusted())
            if (const auto element = axWindowElement(number, pid)) {
                // Stays false if the state fits neither case, if there are no window actions, or
                // if the action fails; focusTarget then takes over. Say window 412 is on screen:
                // the first click minimises it, the next finds it minimised and raises it, and
                // both return toggledWindow(412).
                bool toggled = false;
                if (element->minimized == true || element->fullscreen == true)
                    toggled = focusWindowElement(*element, number, application);
                else if (onScreenWindowNumberSnapshot().contains(number))
                    toggled = collaborators_.windowActions &&
                              collaborators_.windowActions->minimizeWindow(element->window);
                if (toggled) {
                    rememberWindow(pid, number);
                    return {Kind::toggledWindow, number};
                }
            }
        if (focusTarget(target, application, request.spacePolicy)) return {Kind::focusedWindow, number};
    }
    // toggleAnyWindow takes the main or first window of the application without regard to its
    // desktop, so it is reserved for requests that may leave the current one. It does not report
    // which window it took, hence the result without a number.
    if (request.spacePolicy == DockItemSpacePolicy::allowSwitchToTargetWindowSpace &&
        toggleAnyWindow(application))
        return {Kind::toggledWindow, std::nullopt};
    return performLastResortActivation(application, request);
}

bool AppWindowToggleService::focusTarget(const DockClickWindowTarget& target,
                                         const RunningApplication& application,
                                         DockItemSpacePolicy spacePolicy) {
    // The attempt for a single target on the toggle path: first through the preview descriptor,
    // then by number. The window is remembered just on success, so a failed attempt does not
    // affect which window the next click prefers.
    const int number = target.windowNumber;
    bool focused = false;
    if (target.previewDescriptor) {
        const auto& descriptor = *target.previewDescriptor;
        // Turns down a window that could be shown only by leaving the current desktop, before
        // either attempt is made. A target without a descriptor is not checked here; focusWindow
        // applies the same rule to it.
        if (spacePolicy == DockItemSpacePolicy::preserveCurrentSpace && !descriptor.state.isMinimized &&
            !onScreenWindowNumberSnapshot().contains(number) &&
            !isWindowReachableWithoutSpaceSwitch(number, application))
            return false;
        focused = focusPreviewWindow(descriptor, application);
    }
    if (!focused) focused = focusWindow(number, application, spacePolicy);
    if (!focused) return false;
    rememberWindow(application.pid, number);
    return true;
}

bool AppWindowToggleService::toggleAnyWindow(const RunningApplication& application) {
    if (!isTrusted()) return false;
    // The exhaustive search is the costlier choice one would expect for a fallback: this method
    // runs after all chosen targets have failed. An empty result ends it, so mainWindowOrFirst
    // below has at least one window to pick from.
    const auto windows = fetchAXWindows(application.pid, AXWindowDiscoveryMode::exhaustive);
    if (windows.empty()) return false;
    const auto window = mainWindowOrFirst(application.pid, windows);
    const auto number = axWindowNumber(window);
    const std::optional<int> windowNumber = number ? std::optional(static_cast<int>(*number)) : std::nullopt;
    if (window.minimized == true || window.fullscreen == true)
        return focusWindowElement(window, windowNumber, application);
    if (windowNumber && onScreenWindowNumberSnapshot().contains(*windowNumber)) {
        if (collaborators_.windowActions) collaborators_.windowActions->minimizeWindow(window.window);
        return true;
    }
    // Reached by a window that is not minimised, not full-screen and not known to be on screen,
    // including one without a number. Minimising something the user cannot see would look like a
    // click without effect, so it is raised instead.
    return focusWindowElement(window, windowNumber, application);
}

// ---- Desktops ----

bool AppWindowToggleService::focusWindow(int windowNumber, const RunningApplication& application,
                                         DockItemSpacePolicy spacePolicy) {
    const bool maySwitch = spacePolicy == DockItemSpacePolicy::allowSwitchToTargetWindowSpace;
    // The change of desktop comes before any attempt to focus. The result is not examined, because
    // false also covers the ordinary case in which no switch was needed; focusing goes ahead
    // either way.
    if (maySwitch)
        switchToSpace(windowNumber, application);
    else if (!onScreenWindowNumberSnapshot().contains(windowNumber) &&
             !isWindowReachableWithoutSpaceSwitch(windowNumber, application))
        return false;
    // Without accessibility rights there is no window element to work on, so the steps below are
    // left out and this result is final.
    if (!isTrusted()) return focusWithoutAccessibility(windowNumber, application);
    const int pid = application.pid;
    if (const auto element = axWindowElement(windowNumber, pid);
        element && focusWindowElement(*element, windowNumber, application))
        return true;
    // Any window of the application may stand in for the requested one, but just when switching is
    // allowed: the substitute might lie on another desktop, which preserveCurrentSpace must not
    // bring up.
    if (maySwitch)
        if (const auto any = primaryWindow(pid, true);
            any && focusWindowElement(any->first, any->second, application)) {
            if (PerformanceDiagnostics::isEnabled())
                PerformanceDiagnostics::logEvent("activation.focusedAnyWindow", "Activation", [&] {
                    return "pid=" + std::to_string(pid) + " requested=" + std::to_string(windowNumber) +
                           " raised=" + numberText(any->second);
                });
            return true;
        }
    return frontProcessFallback(windowNumber, application);
}

bool AppWindowToggleService::isWindowReachableWithoutSpaceSwitch(int windowNumber,
                                                                 const RunningApplication& application) {
    // Has to precede the cast to an unsigned number below, where -1 would turn into 4294967295 and
    // be looked up as if it were a window.
    if (windowNumber <= 0) return false;
    // One desktop shows on every screen here: the current Space of all of them.
    const auto spaces = spaceIDs(static_cast<std::uint32_t>(windowNumber));
    // A window can belong to several Spaces, so it is enough that the current one is among them.
    // An empty set or an unknown current Space proves nothing, and the checks below still get
    // their turn.
    if (const auto current = currentSpaceID(); !spaces.empty() && current && spaces.contains(*current))
        return true;
    // A hidden application has no windows on screen, so their absence there says nothing about the
    // desktop. It counts as reachable, which lets a preserveCurrentSpace request go on to focus
    // it.
    if (isApplicationHidden(application)) return true;
    // Whether the window is minimised, the last ground for calling it reachable, cannot be read
    // without accessibility rights; the cautious answer is no.
    if (!isTrusted()) return false;
    const auto element = axWindowElement(windowNumber, application.pid);
    return element && element->minimized == true;
}

std::optional<Rect> AppWindowToggleService::targetScreen(int windowNumber,
                                                         const RunningApplication& application) {
    // Looks for a screen in three steps: the frame from the window list, the frame from
    // accessibility, then soleScreen. A frame that matches no screen does not end the search but
    // passes it on to the next step.
    for (const auto& record : cgWindows(application.pid))
        if (static_cast<int>(record.number) == windowNumber)
            if (const auto frame = windowBounds(record))
                if (auto found = screen(*frame)) return found;
    if (isTrusted())
        if (const auto element = findAXWindow(windowNumber, application.pid, AXWindowDiscoveryMode::standard))
            if (const auto frame = axFrame(*element))
                if (auto found = screen(*frame)) return found;
    return soleScreen();
}

bool AppWindowToggleService::switchToSpace(int windowNumber, const RunningApplication& application) {
    // Returns true just when a switch was carried out. False covers a missing screen, no Space to
    // switch to and a failed switch; the reason given to the log tells them apart.
    const auto records = cgWindows(application.pid);
    const auto targets = resolvedSpaceIDs(windowNumber, spaceResolutionCandidates(records), screenFrames());
    const auto log = [&](std::optional<int> current, std::optional<int> selected, bool switched,
                         const char* reason) {
        if (!PerformanceDiagnostics::isEnabled()) return;
        PerformanceDiagnostics::logEvent("activation.spaceSwitch", "Activation", [&] {
            return "pid=" + std::to_string(application.pid) + " app=" + nameOf(application) +
                   " window=" + std::to_string(windowNumber) +
                   " targetSpaces=" + PerformanceDiagnostics::listText({targets.begin(), targets.end()}) +
                   " currentSpace=" + numberText(current) + " selected=" + numberText(selected) +
                   " switched=" + PerformanceDiagnostics::boolText(switched) + " reason=" + reason;
        });
    };
    if (!targetScreen(windowNumber, application)) {
        log(std::nullopt, std::nullopt, false, "noTargetScreen");
        return false;
    }
    const auto current = currentSpaceID();
    const auto selected = targetSpaceID(targets, current);
    // targetSpaceID has nothing to offer in two situations that share this exit: the window needs
    // no switch, or no Space is known for it. For focusWindow both mean carrying on where it is.
    if (!selected) {
        log(current, std::nullopt, false, "noSwitchNeededOrNoTargetSpace");
        return false;
    }
    if (!switchToSpaceID(*selected)) {
        log(current, selected, false, "switchFailed");
        return false;
    }
    // Gives one of the target Spaces time to become current before focusWindow goes on to look up
    // and raise the window; the change of desktop is animated and does not complete at once.
    waitForCurrentSpace(targets, 0.15);
    log(current, selected, true, "switched");
    return true;
}

// ---- The last resort ----

DockItemActivationResult AppWindowToggleService::performLastResortActivation(
    const RunningApplication& application, const DockItemActivationRequest& request) {
    // The steps grow more drastic: the best window from the list, activation of the application as
    // a whole, and finally a reopen. A request that must keep the current desktop gets none of
    // these, just the unhide branch.
    const int pid = application.pid;
    const bool diagnostics = PerformanceDiagnostics::isEnabled();
    if (request.spacePolicy == DockItemSpacePolicy::preserveCurrentSpace) {
        // If the application is visible and its targets have still failed, what remains would risk
        // a change of desktop. Activating it as a whole leaves the choice of window to the system,
        // so the click ends as failed.
        if (!isApplicationHidden(application)) return {Kind::failed, std::nullopt};
        applications_.unhide(pid);
        if (!requestPublicActivation(application)) return {Kind::failed, std::nullopt};
        if (diagnostics)
            PerformanceDiagnostics::logEvent("activation.unhideFallback", "Activation", [&] {
                return "pid=" + std::to_string(pid) + " app=" + nameOf(application) +
                       " source=" + text(request.source);
            });
        return {Kind::requestedAppActivation, std::nullopt};
    }
    // Chosen from a freshly read list and independently of the targets that have already failed,
    // so it can name a window that was not among them.
    const auto selected = bestFallbackWindowNumber(cgWindows(pid));
    if (diagnostics)
        PerformanceDiagnostics::logEvent("activation.cgFallbackSelection", "Activation", [&] {
            return "pid=" + std::to_string(pid) + " app=" + nameOf(application) +
                   " selected=" + numberText(selected);
        });
    if (selected) {
        const bool focused = focusWindow(*selected, application, request.spacePolicy);
        if (diagnostics)
            PerformanceDiagnostics::logEvent("activation.cgFallbackFocus", "Activation", [&] {
                return "pid=" + std::to_string(pid) + " app=" + nameOf(application) +
                       " window=" + std::to_string(*selected) +
                       " focused=" + PerformanceDiagnostics::boolText(focused);
            });
        if (focused) {
            rememberWindow(pid, *selected);
            return {Kind::focusedWindow, *selected};
        }
    }
    // Reached when there was no fallback window or it could not be focused. Activation goes first
    // because it leaves the remembered windows as they are; they are dropped just before a reopen,
    // as in handleDockItemActivation.
    if (requestPublicActivation(application)) return {Kind::requestedAppActivation, std::nullopt};
    forgetRememberedWindows(pid);
    removeCachedAXWindowElements(pid);
    const bool reopened = request.launchOrReopen && request.launchOrReopen();
    return {reopened ? Kind::launchedOrReopened : Kind::failed, std::nullopt};
}

// Both maps get the same number but serve different ends. resolveLastActivatedWindow later
// overwrites the first with whatever window has the focus, while the second keeps the window of
// the last click and is what makes cycling possible.
void AppWindowToggleService::rememberWindow(int pid, int windowNumber) {
    lastFocusedWindowNumberByPID[pid] = windowNumber;
    lastDockClickWindowNumberByPID[pid] = windowNumber;
}

// Both entries have to go together. If the click entry stayed behind,
// makeDockClickSelectionContext would still prefer it to the focused window.
void AppWindowToggleService::forgetRememberedWindows(int pid) {
    lastFocusedWindowNumberByPID.erase(pid);
    lastDockClickWindowNumberByPID.erase(pid);
}

}  // namespace wharfside
