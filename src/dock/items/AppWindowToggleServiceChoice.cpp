// The choice of the window a click on a running application's icon brings forward: the windows that
// qualify, the one remembered from the last click, and cycling through them on repeated clicks.
#include <limits>
#include <optional>
#include <vector>

#include "dock/items/AppWindowToggleService.h"
#include "dock/items/WindowMatching.h"
#include "platform/WindowActions.h"

namespace wharfside {

std::vector<int> DockClickWindowSelectionState::eligibleWindowNumbers() const {
    // A missing set means that the current desktop is unknown, and nothing is filtered. An empty
    // set is different: no window is on this desktop, and the result is empty too. The order is
    // kept: {5, 8, 9} with 5 and 9 on the desktop gives {5, 9}.
    if (spacePolicy != DockItemSpacePolicy::preserveCurrentSpace || !currentSpaceWindowNumbers)
        return orderedWindowNumbers;
    std::vector<int> eligible;
    for (const int number : orderedWindowNumbers)
        if (currentSpaceWindowNumbers->contains(number)) eligible.push_back(number);
    return eligible;
}

std::optional<int> DockClickWindowSelectionState::selectTarget() const {
    // The preferred window is checked against the full list, before the desktop filter, so an
    // explicit choice wins even if it lies on another desktop.
    if (holdsWindowNumber(orderedWindowNumbers, preferredWindowNumber)) return preferredWindowNumber;
    const auto eligible = eligibleWindowNumbers();
    if (eligible.empty()) return std::nullopt;
    // Repeated clicks walk through the eligible windows and wrap around: with {5, 8, 9}, 5 leads
    // to 8 and 9 back to 5. If the last window is no longer eligible, the choice falls to the
    // order below.
    if (shouldCycle && lastActivatedWindowNumber)
        if (const auto at = std::find(eligible.begin(), eligible.end(), *lastActivatedWindowNumber);
            at != eligible.end())
            return std::next(at) == eligible.end() ? eligible.front() : *std::next(at);
    for (const auto candidate :
         {lastActivatedWindowNumber, focusedWindowNumber, mainWindowNumber, preferredWindowNumber})
        if (holdsWindowNumber(eligible, candidate)) return candidate;
    return eligible.front();
}

std::optional<int> DockClickWindowSelectionState::selectFallbackTarget() const {
    DockClickWindowSelectionState without = *this;
    without.preferredWindowNumber.reset();
    without.shouldCycle = false;
    const auto eligible = without.eligibleWindowNumbers();
    if (eligible.empty()) return std::nullopt;
    std::optional<int> fallback = eligible.front();
    for (const auto candidate : {lastActivatedWindowNumber, focusedWindowNumber, mainWindowNumber})
        if (holdsWindowNumber(eligible, candidate)) {
            fallback = candidate;
            break;
        }
    // A second attempt at the preferred window would gain nothing. With {7, 5} and 7 preferred, a
    // last activated 5 is returned; with nothing remembered, focused or main, the front window is
    // 7 itself and there is no fallback.
    if (fallback == preferredWindowNumber) return std::nullopt;
    return fallback;
}

std::vector<DockClickWindowTarget> DockClickWindowSelectionContext::orderedTargets() const {
    std::vector<DockClickWindowTarget> targets;
    if (target) targets.push_back(*target);
    if (fallbackTarget && (!target || fallbackTarget->windowNumber != target->windowNumber))
        targets.push_back(*fallbackTarget);
    return targets;
}

std::vector<VisibleWindow> AppWindowToggleService::visibleWindows(const std::vector<VisibleWindow>& windows,
                                                                  int pid) {
    // Sorts the windows by their position in the window list. Those without a number or not listed
    // share the highest rank and go to the end: with 9, 4 in the list, the windows 4, unnumbered,
    // 9 become 9, 4, unnumbered.
    std::map<int, std::size_t> positions;
    const auto records = cgWindows(pid);
    for (std::size_t i = 0; i < records.size(); ++i) positions[static_cast<int>(records[i].number)] = i;
    const auto rank = [&positions](const VisibleWindow& window) {
        if (!window.windowNumber) return std::numeric_limits<std::size_t>::max();
        const auto found = positions.find(*window.windowNumber);
        return found == positions.end() ? std::numeric_limits<std::size_t>::max() : found->second;
    };
    auto ordered = windows;
    // The sort must be stable, or windows of equal rank could change places between clicks and
    // upset the cycling order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&rank](const VisibleWindow& a, const VisibleWindow& b) { return rank(a) < rank(b); });
    return ordered;
}

std::vector<int> AppWindowToggleService::selectionCandidateWindowNumbers(int pid) {
    const auto records = cgWindows(pid);
    std::vector<int> numbers;
    // Two passes over the same records put the candidates accepted as on-screen windows ahead of
    // the rest. The check for known numbers keeps a window that passes both from appearing twice.
    for (const bool onScreenPass : {true, false})
        for (const auto& record : records) {
            const auto number = windowNumber(record);
            if (!number || holdsWindowNumber(numbers, static_cast<int>(*number))) continue;
            if (isUsableWindowCandidate(record, onScreenPass)) numbers.push_back(static_cast<int>(*number));
        }
    return numbers;
}

void AppWindowToggleService::pruneRememberedWindows(int pid, const std::vector<int>& keeping) {
    for (auto* remembered : {&lastFocusedWindowNumberByPID, &lastDockClickWindowNumberByPID})
        if (const auto found = remembered->find(pid);
            found != remembered->end() && !holdsWindowNumber(keeping, found->second))
            remembered->erase(found);
}

std::optional<int> AppWindowToggleService::resolveLastActivatedWindow(int pid, std::optional<int> focused,
                                                                      std::optional<int> main,
                                                                      const std::vector<int>& among) {
    // The focused window beats the main one, and either replaces the stored number. A stored
    // number is used just when neither is among the candidates, and is erased if it has dropped
    // out of them itself.
    for (const auto window : {focused, main})
        if (holdsWindowNumber(among, window)) {
            lastFocusedWindowNumberByPID[pid] = *window;
            return window;
        }
    if (const auto stored = lastFocusedWindowNumberByPID.find(pid);
        stored != lastFocusedWindowNumberByPID.end()) {
        if (holdsWindowNumber(among, stored->second)) return stored->second;
        lastFocusedWindowNumberByPID.erase(stored);
    }
    return std::nullopt;
}

bool AppWindowToggleService::isApplicationActive(const platform::RunningApplication& application,
                                                 std::optional<int> frontmostPid) const {
    // The pid noted at the press takes precedence, because the frontmost application may have
    // changed by the time the click is handled. It is compared with all processes from
    // processesOf, not just with the application's own pid.
    const auto frontmost = frontmostPid ? frontmostPid : applications_.frontmostApplicationPid();
    if (!frontmost || *frontmost <= 0) return false;
    return holdsWindowNumber(processesOf(application.pid), *frontmost);
}

bool AppWindowToggleService::isApplicationHidden(const platform::RunningApplication& application) const {
    return applications_.isHidden(application.pid);
}

std::optional<int> AppWindowToggleService::windowNumberOf(
    std::optional<platform::WindowHandle> window) const {
    if (!window || *window == 0) return std::nullopt;
    return static_cast<int>(*window);
}

DockClickWindowSelectionContext AppWindowToggleService::makeDockClickSelectionContext(
    const platform::RunningApplication& application, std::optional<int> preferredWindowNumber,
    bool supportsWindowCycling, DockItemSpacePolicy spacePolicy, std::optional<int> frontmostPid) {
    const int pid = application.pid;
    const bool trusted = isTrusted();
    std::vector<int> ordered;
    // The first mention of a window fixes its place, so the order of the sources below is a
    // ranking: preferred, visible, candidates from the window list, cached. Cycling follows it,
    // and its first eligible entry is the final default.
    const auto add = [&ordered](int number) {
        if (!holdsWindowNumber(ordered, number)) ordered.push_back(number);
    };
    if (preferredWindowNumber) add(*preferredWindowNumber);
    if (trusted)
        for (const auto& window :
             visibleWindows(collectVisibleWindows(pid, AXWindowDiscoveryMode::standard), pid))
            if (window.windowNumber) add(*window.windowNumber);
    for (const int number : selectionCandidateWindowNumbers(pid)) add(number);
    std::vector<PreviewWindowDescriptor> cached;
    {
        const std::lock_guard lock(previewDescriptorCacheLock_);
        if (const auto found = cachedPreviewDescriptorsByPID_.find(pid);
            found != cachedPreviewDescriptorsByPID_.end())
            cached = found->second;
    }
    for (const auto& descriptor : cached) add(static_cast<int>(descriptor.windowID));

    // Must come before the remembered numbers are read. Afterwards a surviving last click is known
    // to be in the list, so it can be used below without another check.
    pruneRememberedWindows(pid, ordered);
    DockClickWindowSelectionState state;
    state.orderedWindowNumbers = ordered;
    state.preferredWindowNumber = preferredWindowNumber;
    state.spacePolicy = spacePolicy;
    if (trusted && collaborators_.windows) {
        state.focusedWindowNumber = windowNumberOf(collaborators_.windows->focusedWindow(processesOf(pid)));
        state.mainWindowNumber = windowNumberOf(collaborators_.windows->mainWindow(processesOf(pid)));
    }
    const auto resolved =
        resolveLastActivatedWindow(pid, state.focusedWindowNumber, state.mainWindowNumber, ordered);
    const auto lastClick = lastDockClickWindowNumberByPID.find(pid);
    const bool fromDockClick = lastClick != lastDockClickWindowNumberByPID.end();
    // The window of the last click outranks the focused one. resolveLastActivatedWindow is called
    // regardless, since it also brings the remembered focus up to date.
    state.lastActivatedWindowNumber = fromDockClick ? std::optional(lastClick->second) : resolved;
    if (spacePolicy == DockItemSpacePolicy::preserveCurrentSpace) {
        const auto onScreen = onScreenWindowNumberSnapshot();
        std::set<int> current;
        for (const int number : ordered)
            if (onScreen.contains(number)) current.insert(number);
        state.currentSpaceWindowNumbers = std::move(current);
    }
    // Cycling needs an earlier click and an application that is already in front. A click on an
    // application in the background thus brings back the window clicked last, and the next click
    // moves on.
    state.shouldCycle = supportsWindowCycling && fromDockClick && ordered.size() >= 2 &&
                        isApplicationActive(application, frontmostPid);

    const auto targetOf = [&cached](std::optional<int> number) -> std::optional<DockClickWindowTarget> {
        if (!number) return std::nullopt;
        DockClickWindowTarget target{*number, std::nullopt};
        const auto descriptor = std::find_if(cached.begin(), cached.end(), [&](const auto& d) {
            return static_cast<int>(d.windowID) == *number;
        });
        if (descriptor != cached.end()) target.previewDescriptor = *descriptor;
        return target;
    };
    DockClickWindowSelectionContext context;
    const auto target = state.selectTarget();
    context.target = targetOf(target);
    // A fallback is offered just when the explicitly preferred window was chosen, as that one may
    // be gone or out of reach. Otherwise the target already follows from the remembered, focused
    // and main windows.
    if (preferredWindowNumber && target == preferredWindowNumber)
        context.fallbackTarget = targetOf(state.selectFallbackTarget());
    // Counts the candidates before the desktop filter, so the log can show several even when no
    // target was found on the current desktop.
    context.candidateCount = static_cast<int>(ordered.size());
    return context;
}

}  // namespace wharfside
