/*
 * Turns the window manager's lists into one list of applications for each screen context, with a
 * single window standing for an application there. Both snapshots begin with the stacking list,
 * match window owners to running applications and group them by context key. The fast one, when
 * accessibility is granted, then goes through the applications' managed windows, which can add
 * minimized ones or replace the chosen window. Both finish by adding retained applications and
 * sorting. Applications travel as pointers into a lookup local to the call, and the object keeps
 * nothing between calls but its reader and trace.
 */
#include "widgets/spaces/SpaceAwarenessWindowSnapshot.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <limits>

#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/WindowReader.h"

namespace wharfside {

bool SpaceWindowCandidate::isPreferred(const SpaceWindowCandidate& stored) const {
    if (isMinimized != stored.isMinimized) return !isMinimized;
    if (isFocusedOrMain != stored.isFocusedOrMain) return isFocusedOrMain;
    // A window without a place in the stacking list ranks behind those that have one, because the
    // missing index becomes the largest int. Two such windows tie here and the window number
    // decides.
    const int mine = zIndex.value_or(std::numeric_limits<int>::max());
    const int theirs = stored.zIndex.value_or(std::numeric_limits<int>::max());
    if (mine != theirs) return mine < theirs;
    return windowNumber < stored.windowNumber;
}

// Tries the surest evidence first: the context where the window is seen, then its frame, then its
// desktops. The frame alone settles it only when the screens share one desktop; otherwise the
// window's desktop must also be current in that context. An empty answer means that the window
// belongs to no context now.
std::vector<std::string> spaceAwarenessResolvedContextKeys(
    bool isMinimized, const std::optional<std::string>& visibleContext,
    const std::optional<std::string>& frameContext, const std::set<int>& windowSpaceIDs,
    const std::map<std::string, int>& currentSpaceIDByContext, bool screensHaveSeparateSpaces) {
    if (!isMinimized && visibleContext) return {*visibleContext};
    if (!isMinimized && !screensHaveSeparateSpaces && frameContext) return {*frameContext};
    if (windowSpaceIDs.empty() || currentSpaceIDByContext.empty()) return {};
    // With current ids {A: 2, B: 2}, a minimized window on desktop id 2 matches both A and B. A
    // frame in B narrows that to B, and without a frame both are returned. A window only on
    // desktop id 3 matches nothing, whatever its frame says.
    std::vector<std::string> matching;  // ascending: the map's order
    for (const auto& [key, space] : currentSpaceIDByContext)
        if (windowSpaceIDs.count(space)) matching.push_back(key);
    const auto has = [&](const std::optional<std::string>& key) {
        return key && std::find(matching.begin(), matching.end(), *key) != matching.end();
    };
    if (has(visibleContext)) return {*visibleContext};
    if (has(frameContext)) return {*frameContext};
    return matching;
}

namespace {

const char* spaceSnapshotBool(bool value) {
    return value ? "true" : "false";
}

// The primary screen's top edge, from which window frames (y down) are turned into global ones.
double spaceSnapshotReferenceMaxY(const SpaceAwarenessSnapshotRequest& request) {
    // Without a screen marked primary the first one serves as reference, and without screens the
    // edge is 0.
    for (const auto& screen : request.screens)
        if (screen.isPrimary) return screen.frame.maxY();
    return request.screens.empty() ? 0 : request.screens.front().frame.maxY();
}

std::string spaceSnapshotFrameContext(const SpaceAwarenessSnapshotRequest& request,
                                      const std::optional<Rect>& topLeftFrame) {
    // A window whose frame is unknown still gets a context, the request's fallback, so it is not
    // lost from the snapshot.
    if (!topLeftFrame) return request.fallbackContextKey;
    return request.contextKey(platform::frameFromTopLeft(*topLeftFrame, spaceSnapshotReferenceMaxY(request)));
}

// Every process of each application maps to it, so that a window of any of them counts.
std::map<std::int32_t, const SpaceAwarenessRunningApplication*> spaceSnapshotAppsByProcess(
    const SpaceAwarenessRunningAppLookup& lookup) {
    // The pointers lead into the lookup, which must outlive this map. An application's own process
    // id is assigned and so overrides an earlier entry, while its further processes are only
    // emplaced and never displace one. If application 100 also lists process 200, and 200 is an
    // application itself, 200 ends up mapped to the latter. A further process shared by two
    // applications stays with the lower process id.
    std::map<std::int32_t, const SpaceAwarenessRunningApplication*> byProcess;
    for (const auto& [pid, app] : lookup.appsByPID) {
        byProcess[pid] = &app;
        for (const auto process : app.processes) byProcess.emplace(process, &app);
    }
    return byProcess;
}

// Step 8.3 of both snapshots: the retained applications of a context that still run and are not
// listed yet.
void spaceSnapshotAddRetained(const SpaceAwarenessSnapshotRequest& request,
                              const SpaceAwarenessRunningAppLookup& lookup, const std::string& key,
                              const std::set<std::string>& onScreen, std::vector<SpaceAwarenessItem>& items) {
    const auto retained = request.retainedMinimizedAppsByContext.find(key);
    if (retained == request.retainedMinimizedAppsByContext.end()) return;
    // Starts from the items already listed and grows with each addition, so two snapshots with the
    // same stable id cannot yield two items.
    std::set<std::string> collected;
    for (const auto& item : items) collected.insert(item.stableID);
    for (const auto& [stableID, snapshot] : retained->second) {
        if (onScreen.count(snapshot.stableID) || collected.count(snapshot.stableID)) continue;
        // The identifiers are tried in order: process id, stable id, bundle id, resolved path. The
        // first hit stays, since the helper returns at once when an application is set. The later
        // keys still find an application that was restarted under another process id.
        const SpaceAwarenessRunningApplication* app = nullptr;
        const auto find = [&](const auto& map, const auto& value) {
            if (app) return;
            if (const auto it = map.find(value); it != map.end()) app = &it->second;
        };
        if (snapshot.processIdentifier) find(lookup.appsByPID, *snapshot.processIdentifier);
        find(lookup.appsByStableID, snapshot.stableID);
        if (snapshot.bundleID) find(lookup.appsByBundleID, *snapshot.bundleID);
        find(lookup.appsByResolvedPath, snapshot.resolvedPath);
        if (!app) continue;  // it quit
        // No window number is passed, as no window was found for this application in this context;
        // the retained snapshot goes along in its place.
        if (auto item = SpaceAwarenessApplications::makeItem(*app, std::nullopt, false, &snapshot,
                                                             request.itemSources)) {
            collected.insert(item->stableID);
            items.push_back(std::move(*item));
        }
    }
}

}  // namespace

// The reader is kept by reference and must outlive this object.
SpaceAwarenessWindowSnapshot::SpaceAwarenessWindowSnapshot(const platform::WindowReader& reader,
                                                           std::function<void(const std::string&)> trace)
    : reader_(reader), trace_(std::move(trace)) {}

void SpaceAwarenessWindowSnapshot::write(const std::string& line) const {
    if (trace_)
        trace_(line);
    else
        platform::writeConsoleLine(line);
}

std::map<std::int64_t, VisibleWindowMetadata> SpaceAwarenessWindowSnapshot::visibleWindowMetadata(
    const SpaceAwarenessSnapshotRequest& request, double& durationMs) const {
    const auto start = std::chrono::steady_clock::now();
    std::map<std::int64_t, VisibleWindowMetadata> result;
    const auto list = reader_.windowList();
    // A failed query is reported but not fatal: the result is empty and the duration is still
    // measured, so the snapshots go on with what other sources give.
    if (!list) write("[SpaceAwarenessDataSource] Failed to get visible window list");
    if (list)
        for (std::size_t i = 0; i < list->size(); ++i) {
            const auto& entry = (*list)[i];
            // Keeps on-screen windows of layer 0 with a known owner. Skipped entries still use up
            // an index: if entry 0 is on another layer, the first window kept has zIndex 1. Only
            // the order of the indexes matters to the comparison of candidates.
            if (entry.layer != 0 || !entry.isOnscreen || entry.ownerPid == 0) continue;
            const auto number = static_cast<std::int64_t>(entry.number);
            // A number listed twice keeps its first entry, the one nearer the front.
            if (result.count(number)) continue;
            result[number] = {number, entry.ownerPid, spaceSnapshotFrameContext(request, entry.topLeftFrame),
                              static_cast<int>(i)};
        }
    durationMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return result;
}

std::map<std::string, int> SpaceAwarenessWindowSnapshot::currentSpaceIDByContext(
    const SpaceAwarenessSnapshotRequest& request) const {
    std::map<std::string, int> result;
    // One desktop shows on every screen at once.
    const auto current = reader_.currentDesktop();
    if (!current) return result;
    // Desktop 0 becomes id 1, the same shift that fastSnapshot applies to a window's desktops; the
    // two must agree or no window would match. When the current desktop is unknown the map stays
    // empty, which turns desktop matching off.
    for (const auto& key : request.screenContextKeys) result.emplace(key, *current + 1);
    return result;
}

// Works in two passes over one candidate table. The stacking list fills it first, so applications
// on screen appear even without accessibility, and the managed windows then compete with those
// entries under the same rules.
SpaceFetchResults SpaceAwarenessWindowSnapshot::fastSnapshot(const SpaceAwarenessSnapshotRequest& request) {
    double durationMs = 0;
    const auto visible = visibleWindowMetadata(request, durationMs);
    const auto spaces = currentSpaceIDByContext(request);
    const bool separateSpaces = request.screensHaveSeparateSpaces;
    const auto lookup = SpaceAwarenessApplications::runningAppLookup(request.runningApplications);
    const auto appsByProcess = spaceSnapshotAppsByProcess(lookup);

    struct Stored {
        const SpaceAwarenessRunningApplication* app;
        SpaceWindowCandidate candidate;
    };
    // Context key, then stable id, to the best window so far. Being keyed by stable id, the table
    // gives an application one entry per context however many windows or processes it has.
    std::map<std::string, std::map<std::string, Stored>> candidates;
    std::map<std::string, std::set<std::string>> onScreen;
    // The first window of an application is taken as it is, and a later one must be preferred to
    // replace it. An unfocused window at index 0 is thus replaced by a focused one at index 3,
    // because focus is compared before depth.
    const auto store = [&](const std::string& key, const std::string& stableID,
                           const SpaceAwarenessRunningApplication* app,
                           const SpaceWindowCandidate& candidate) {
        auto& byApp = candidates[key];
        const auto it = byApp.find(stableID);
        if (it == byApp.end())
            byApp.emplace(stableID, Stored{app, candidate});
        else if (candidate.isPreferred(it->second.candidate))
            it->second = {app, candidate};
    };

    std::vector<const VisibleWindowMetadata*> frontToBack;
    for (const auto& [number, window] : visible) frontToBack.push_back(&window);
    std::stable_sort(frontToBack.begin(), frontToBack.end(),
                     [](const auto* a, const auto* b) { return a->zIndex < b->zIndex; });
    for (const auto* window : frontToBack) {
        const auto app = appsByProcess.find(window->ownerPID);
        if (app == appsByProcess.end()) continue;
        const auto stableID = SpaceAwarenessApplications::stableID(*app->second, app->second->bundlePath);
        if (!stableID) continue;
        // The stacking list does not tell focus, so it is entered as false. The second pass can
        // offer the same window again with its focus known, and then it wins over this entry.
        store(window->contextKey, *stableID, app->second,
              {window->windowNumber, false, false, window->zIndex});
        onScreen[window->contextKey].insert(*stableID);
    }

    int axWindowCount = 0;
    if (request.hasAccessibility) {
        // A plain pair rather than an optional: the optimiser's uninitialised-use analysis trips on one here.
        const bool knowsCurrentSpace = !spaces.empty();
        // One id is enough, since currentSpaceIDByContext gives every context the same one. The 0
        // is never compared, because the check below asks for knowsCurrentSpace first.
        const int currentSpace = knowsCurrentSpace ? spaces.begin()->second : 0;
        for (const auto& [pid, app] : lookup.appsByPID) {
            const auto stableID = SpaceAwarenessApplications::stableID(app, app.bundlePath);
            if (!stableID) continue;
            std::vector<int> processes(app.processes.begin(), app.processes.end());
            // An application that lists no processes is queried by its own process id.
            if (processes.empty()) processes.push_back(pid);
            const auto focused = reader_.focusedWindow(processes);
            const auto main = reader_.mainWindow(processes);
            const auto elements = reader_.managedWindowElements(processes);
            // Without a list the application keeps whatever the stacking list gave it.
            if (!elements) continue;
            for (const auto& element : *elements) {
                // Panels and other special windows do not stand for an application, but a window
                // that reports no subrole is let through.
                if (element.subrole && *element.subrole != "AXStandardWindow" &&
                    *element.subrole != "AXDialog")
                    continue;
                if (element.window == 0) continue;  // it went away
                // Counted before the desktop check, so the logged number includes windows of
                // desktops that are not showing.
                ++axWindowCount;
                const auto number = static_cast<std::int64_t>(element.window);
                const bool minimized = element.minimized.value_or(false);
                const auto entry = visible.find(number);
                const std::optional<std::string> visibleContext =
                    entry == visible.end() ? std::nullopt : std::optional(entry->second.contextKey);
                std::optional<std::string> frameContext;
                // An empty frame says nothing about the screen, so the context is left open and
                // the desktops decide.
                if (element.topLeftFrame && element.topLeftFrame->width() > 0 &&
                    element.topLeftFrame->height() > 0 && !request.screens.empty())
                    frameContext = spaceSnapshotFrameContext(request, element.topLeftFrame);
                std::set<int> windowSpaces;
                if (!spaces.empty())
                    for (const int desktop : reader_.desktops(element.window))
                        windowSpaces.insert(desktop + 1);
                // The window manager lists windows of every desktop, not only of the current one: a
                // window that is neither on screen nor minimized is hidden only when its desktop shows.
                if (!minimized && !visibleContext && knowsCurrentSpace && !windowSpaces.empty() &&
                    !windowSpaces.count(currentSpace))
                    continue;
                // A minimized window of another desktop passes the check above but gets no keys
                // here, so it is not stored. A window that is neither minimized nor on screen, and
                // whose desktops are unknown, can still be placed by its frame when the screens
                // share a desktop.
                const auto keys = spaceAwarenessResolvedContextKeys(minimized, visibleContext, frameContext,
                                                                    windowSpaces, spaces, separateSpaces);
                const SpaceWindowCandidate candidate{
                    number, minimized, element.window == focused || element.window == main,
                    visibleContext ? std::optional(entry->second.zIndex) : std::nullopt};
                for (const auto& key : keys) {
                    store(key, *stableID, &app, candidate);
                    // Minimized and hidden windows give the application an item without marking it
                    // as on screen.
                    if (visibleContext) onScreen[key].insert(*stableID);
                }
            }
        }
    }

    SpaceFetchResults results;
    // Contexts known only from windows or retained applications are joined with the connected
    // screens, so a key outside screenContextKeys, such as the fallback, has its result too.
    std::set<std::string> keys;
    for (const auto& [key, byApp] : candidates) keys.insert(key);
    for (const auto& [key, retained] : request.retainedMinimizedAppsByContext) keys.insert(key);
    // Every connected screen has its result, empty when it shows nothing.
    keys.insert(request.screenContextKeys.begin(), request.screenContextKeys.end());
    std::size_t appCount = 0;
    for (const auto& key : keys) {
        SpaceFetchResult& result = results[key];
        if (const auto it = candidates.find(key); it != candidates.end())
            for (const auto& [stableID, stored] : it->second)
                if (auto item = SpaceAwarenessApplications::makeItem(
                        *stored.app, stored.candidate.windowNumber, stored.candidate.isMinimized, nullptr,
                        request.itemSources))
                    result.items.push_back(std::move(*item));
        // Must be set before the retained applications are added, since that step skips the ids
        // found here. Sorting follows it, so that the additions take their proper places.
        if (const auto it = onScreen.find(key); it != onScreen.end()) result.onScreenStableIDs = it->second;
        spaceSnapshotAddRetained(request, lookup, key, result.onScreenStableIDs, result.items);
        sortSpaceAwarenessItems(result.items);
        lookup.fillProcessMaps(result);
        // Summed over contexts: an application shown in two of them counts twice.
        appCount += result.items.size();
    }
    // Covers the reading of the stacking list only, not the accessibility pass.
    const std::string duration = numberText(durationMs, 1);
    write(std::string("[spaceAwareness.fastSnapshot] trigger=") + std::string(toRaw(request.trigger)) +
          " durationMs=" + duration + " visibleWindowCount=" + std::to_string(visible.size()) +
          " resultingAppCount=" + std::to_string(appCount) +
          " contextKeys=" + spaceAwarenessContextKeyList(std::vector<std::string>(keys.begin(), keys.end())) +
          " screensHaveSeparateSpaces=" + spaceSnapshotBool(separateSpaces) + " axEnrichment=" +
          spaceSnapshotBool(request.hasAccessibility) + " axWindowCount=" + std::to_string(axWindowCount));
    return results;
}

// Uses the stacking list alone, so minimized windows are not looked for and items carry no window
// number. An application is listed in a context when one of its processes owns a window there.
SpaceFetchResults SpaceAwarenessWindowSnapshot::legacySnapshot(const SpaceAwarenessSnapshotRequest& request) {
    double durationMs = 0;
    const auto visible = visibleWindowMetadata(request, durationMs);
    const auto lookup = SpaceAwarenessApplications::runningAppLookup(request.runningApplications);
    const auto appsByProcess = spaceSnapshotAppsByProcess(lookup);
    std::map<std::string, std::set<std::int32_t>> applicationsByContext;
    // A window whose owner is not a known application still creates its context, with an empty
    // set, so that the context gets a result.
    for (const auto& [number, window] : visible)
        if (const auto app = appsByProcess.find(window.ownerPID); app != appsByProcess.end())
            applicationsByContext[window.contextKey].insert(app->second->processIdentifier);
        else
            applicationsByContext[window.contextKey];
    std::set<std::string> keys;
    for (const auto& [key, pids] : applicationsByContext) keys.insert(key);
    for (const auto& [key, retained] : request.retainedMinimizedAppsByContext) keys.insert(key);
    // Every connected screen has its result, empty when it shows nothing.
    keys.insert(request.screenContextKeys.begin(), request.screenContextKeys.end());
    SpaceFetchResults results;
    std::size_t appCount = 0;
    for (const auto& key : keys) {
        SpaceFetchResult& result = results[key];
        const auto pids = applicationsByContext.find(key);
        for (const auto& app : request.runningApplications) {
            if (!app.isRegular || pids == applicationsByContext.end() ||
                !pids->second.count(app.processIdentifier))
                continue;
            if (auto item = SpaceAwarenessApplications::makeItem(app, std::nullopt, false, nullptr,
                                                                 request.itemSources)) {
                // An id counts as on screen only once its item was made. If that fails, a retained
                // snapshot of the application may still supply one.
                result.onScreenStableIDs.insert(item->stableID);
                result.items.push_back(std::move(*item));
            }
        }
        spaceSnapshotAddRetained(request, lookup, key, result.onScreenStableIDs, result.items);
        sortSpaceAwarenessItems(result.items);
        lookup.fillProcessMaps(result);
        appCount += result.items.size();
    }
    const std::string duration = numberText(durationMs, 1);
    write(std::string("[spaceAwareness.fastSnapshot] trigger=") + std::string(toRaw(request.trigger)) +
          " durationMs=" + duration + " visibleWindowCount=" + std::to_string(visible.size()) +
          " resultingAppCount=" + std::to_string(appCount) +
          " contextKeys=" + spaceAwarenessContextKeyList(std::vector<std::string>(keys.begin(), keys.end())) +
          " screensHaveSeparateSpaces=" + spaceSnapshotBool(request.screensHaveSeparateSpaces) +
          " axEnrichment=false");
    return results;
}

}  // namespace wharfside
