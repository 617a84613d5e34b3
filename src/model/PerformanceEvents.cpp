// The named performance events: each fixes its category, event name, kind, sampling interval and
// details, and takes only the values its details show.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>

#include "model/DockOptions.h"
#include "model/DockState.h"
#include "model/PerformanceDiagnostics.h"
#include "platform/Applications.h"
#include "platform/Geometry.h"
#include "platform/Uuid.h"

namespace wharfside::PerformanceDiagnostics {

// ---- Texts of values ----

std::string boolText(bool value) {
    return value ? "true" : "false";
}

std::string doubleText(double value) {
    std::string text = fmt::format("{}", value);
    // A whole number comes out of fmt without a point, so 1.0 arrives as "1" and leaves as "1.0",
    // and -52.0 as "-52.0". Text that already has a point or an exponent is left alone, since
    // "1e+20.0" would no longer be a number. The finite test keeps the suffix off "inf" and "nan",
    // which contain neither character.
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string uuidText(const Uuid& id) {
    return id.toString();
}

std::string optionalText(std::optional<std::int64_t> value) {
    return value ? std::to_string(*value) : "nil";
}

std::string listText(const std::set<std::int64_t>& values) {
    // The ascending order comes from iterating std::set, so {7, 3} prints as "[3, 7]"; an
    // unordered container would lose it. The brackets belong to the format, which is why an empty
    // set still gives "[]".
    return fmt::format("[{}]", fmt::join(values, ", "));
}

std::string pointText(const Point& point) {
    // Going through doubleText keeps the fraction on whole coordinates; formatting them directly
    // would print "0" instead of "0.0".
    return "(" + doubleText(point.x) + ", " + doubleText(point.y) + ")";
}

std::string edgeText(std::optional<DockEdge> edge) {
    // The wrapper and type name are fixed text around the raw edge name; an absent edge gets a
    // bare "nil" without the wrapper.
    return edge ? fmt::format("Optional(Wharfside.DockEdge.{})", toRaw(*edge)) : "nil";
}

namespace {

std::string dockText(const DockState& dock) {
    return uuidText(dock.id());
}

// A null dock is an accepted input here and reads "unknown", not the "nil" that optionalText uses
// for absent numbers.
std::string weakDockText(const DockState* dock) {
    return dock ? dockText(*dock) : "unknown";
}

std::string appName(const platform::RunningApplication& application) {
    return application.name.empty() ? "Unknown" : application.name;
}

// Takes the pid from the application itself. Events that receive a separate pid argument print
// that argument and use only appName.
std::string pidAndApp(const platform::RunningApplication& application) {
    return fmt::format("pid={} app={}", application.pid, appName(application));
}

std::string badgeResult(bool found) {
    return found ? "result=badge" : "result=miss";
}

// The category is also half of the counter key, so changing one of these texts renames the
// counters as well as the line prefix.
constexpr std::string_view kAutohide = "Autohide";
constexpr std::string_view kBadges = "Badges";
constexpr std::string_view kMouseTracking = "MouseTracking";
constexpr std::string_view kActivation = "Activation";
constexpr std::string_view kPreviewCache = "PreviewCache";

}  // namespace

// ---- Autohide ----

void logAutohideVisibilityRequest(std::string_view event, const DockState& dock, std::int64_t generation) {
    // The callback captures its arguments by reference, here and in the events below that have
    // values to show. This relies on it being run before the logging call returns; a callback kept
    // for later would refer to parameters that are gone.
    logEvent(event, kAutohide, [&] { return fmt::format("dock={} generation={}", dockText(dock), generation); });
}

void logAutohideAnimation(std::string_view event, const DockState& dock, std::int64_t generation,
                          const Point& offset, double seconds) {
    // The counter belongs to the event, not to the dock, so the average and maximum blend the
    // docks that animate under the same event name. Lines appear for occurrences 1, 10, 20 and so
    // on, and their details describe just that occurrence.
    recordDuration(event, kAutohide, 10, seconds, [&] {
        return fmt::format("dock={} generation={} edge={} offset={}", dockText(dock), generation,
                           edgeText(dock.pinnedEdge()), pointText(offset));
    });
}

void logAutohideCompletion(std::string_view event, std::int64_t generation) {
    // No dock is printed, so the generation is the only value that ties this line to the request
    // and animation lines.
    logEvent(event, kAutohide, [&] { return fmt::format("generation={}", generation); });
}

// ---- Badges ----

void logBadgeObservationStart(std::size_t bundleIDs, double interval) {
    logEvent("observation.start", kBadges,
             [&] { return fmt::format("bundleIds={} interval={}", bundleIDs, doubleText(interval)); });
}

void logBadgePollRequest(std::size_t bundleIDs) {
    logCount("poll.request", kBadges, 10, [&] { return fmt::format("bundleIds={}", bundleIDs); });
}

void logBadgePollCoalesced(std::size_t bundleIDs) {
    // Counted apart from "poll.request", so the two counts can be set against each other to see
    // how often requests were merged.
    logCount("poll.coalesced", kBadges, 10, [&] { return fmt::format("bundleIds={}", bundleIDs); });
}

void logBadgePollCycle(std::size_t bundleIDs, std::size_t results, bool changed, double seconds) {
    recordDuration("poll.cycle", kBadges, 10, seconds, [&] {
        return fmt::format("bundleIds={} results={} changed={}", bundleIDs, results, boolText(changed));
    });
}

void logBatchCacheSkip(std::string_view bundleID) {
    // The count runs over all bundles together; the bundleId shown is merely the one that landed
    // on occurrence 1, 20, 40 and so on.
    logCount("primary.batchCache.skip", kBadges, 20, [&] { return fmt::format("bundleId={}", bundleID); });
}

void logLSAppInfoSpawn(bool found) {
    logCount("fallback.lsappinfo.spawn", kBadges, 10, [&] { return badgeResult(found); });
}

void recordLSAppInfoSpawnDuration(bool found, double seconds) {
    // The event name differs from the spawn event's, so reporting both for one run does not count
    // it twice in a single counter.
    recordDuration("fallback.lsappinfo", kBadges, 10, seconds, [&] { return badgeResult(found); });
}

void logLSAppInfoFallback(bool found) {
    // The flag only picks the result text. Found and not found add to the same counter, so the
    // count is of cache hits as a whole, and a line may well read "result=miss".
    logCount("fallback.cache.hit", kBadges, 20, [&] { return badgeResult(found); });
}

// ---- MouseTracking ----

void logBackupPollingEvent(std::string_view event, const DockState* dock, double interval) {
    logEvent(event, kMouseTracking,
             [&] { return fmt::format("dock={} interval={}", weakDockText(dock), doubleText(interval)); });
}

void logBackupPollingTick(const DockState& dock) {
    // The dock's settings are read inside the callback, so ticks 2 to 19 are counted without
    // reading or formatting any of them.
    logCount("backupPolling.tick", kMouseTracking, 20, [&] {
        return fmt::format("dock={} autohide={} autoHidden={} hover={} hotkeyDelay={}", dockText(dock),
                           boolText(dock.autohideEnabled()), boolText(dock.isAutoHidden()),
                           boolText(dock.hoverToExpand()), doubleText(dock.hotkeyAutoHideDelay()));
    });
}

void logMouseTrackingEvent(std::string_view event, const DockState* dock) {
    logEvent(event, kMouseTracking, [&] { return "dock=" + weakDockText(dock); });
}

void logFixedRevealTimerStart(const DockState& dock) {
    logEvent("fixedRevealTimer.start", kMouseTracking, [&] {
        return fmt::format("dock={} delay={}", dockText(dock), doubleText(dock.autohideRevealDelay()));
    });
}

void logFixedRevealTimerReveal(const DockState& dock) {
    logEvent("fixedRevealTimer.reveal", kMouseTracking, [&] { return "dock=" + dockText(dock); });
}

// ---- Activation ----

void logSpaceSwitch(const platform::RunningApplication& application, std::uint32_t window,
                    const std::set<std::int64_t>& targetSpaces, std::optional<std::int64_t> currentSpace) {
    // The selected, switched and reason values are fixed text, so this fits only the outcome where
    // no switch was made. For pid 42 with an empty name, window 9, spaces {7, 3} and no current
    // space, the details start "pid=42 app=Unknown window=9 targetSpaces=[3, 7] currentSpace=nil".
    logEvent("activation.spaceSwitch", kActivation, [&] {
        return fmt::format(
            "{} window={} targetSpaces={} currentSpace={} selected=nil switched=false "
            "reason=noSwitchNeededOrNoTargetSpace",
            pidAndApp(application), window, listText(targetSpaces), optionalText(currentSpace));
    });
}

void logSpaceSwitchResult(const platform::RunningApplication& application, std::uint32_t window,
                          const std::set<std::int64_t>& targetSpaces) {
    // Shares its event name with logSpaceSwitch, so the reason is what tells the two lines apart.
    // The current space is a literal "nil" here because the caller does not supply one.
    logEvent("activation.spaceSwitch", kActivation, [&] {
        return fmt::format(
            "{} window={} targetSpaces={} currentSpace=nil selected=nil switched=false reason=noTargetScreen",
            pidAndApp(application), window, listText(targetSpaces));
    });
}

void logWindowInventoryItem(std::int32_t pid, std::int64_t index) {
    // The unresolvedFrame value is constant, so the call belongs only where a window's frame could
    // not be resolved.
    logEvent("activation.windowInventoryItem", kActivation,
             [&] { return fmt::format("pid={} idx={} unresolvedFrame=true", pid, index); });
}

void logReopenFocusedMainWindow(const platform::RunningApplication& application, std::int64_t raised) {
    logEvent("activation.reopenFocusedMainWindow", kActivation,
             [&] { return fmt::format("{} raised={}", pidAndApp(application), raised); });
}

void logFocusedAnyWindow(const platform::RunningApplication& application, std::int64_t requested,
                         std::optional<std::int64_t> raised) {
    logEvent("activation.focusedAnyWindow", kActivation, [&] {
        // An absent raised value prints "nil" and stays distinct from a real 0.
        return fmt::format("pid={} requested={} raised={}", application.pid, requested, optionalText(raised));
    });
}

void logCGFallbackSelection(const platform::RunningApplication& application,
                            std::optional<std::int64_t> selected) {
    logEvent("activation.cgFallbackSelection", kActivation,
             [&] { return fmt::format("{} selected={}", pidAndApp(application), optionalText(selected)); });
}

void logCGFallbackFocus(const platform::RunningApplication& application, std::uint32_t window, bool focused) {
    logEvent("activation.cgFallbackFocus", kActivation, [&] {
        return fmt::format("{} window={} focused={}", pidAndApp(application), window, boolText(focused));
    });
}

void logActivationAXError(std::optional<std::int32_t> pid, std::int32_t axError) {
    logEvent("activation.axWindowsAttributeError", kActivation, [&] {
        // Pid 0 is treated like an absent one: both print "pid=unknown", while 42 prints "pid=42".
        // The presence test must come first, as it guards the dereference.
        const std::string process = pid && *pid != 0 ? std::to_string(*pid) : "unknown";
        return fmt::format("pid={} axError={}", process, axError);
    });
}

// ---- DockSpace and PreviewCache ----

void logAXObserverCreated(std::int32_t pid, std::int64_t totalObservers, std::string_view category) {
    logEvent("axObserver.created", category,
             [&] { return fmt::format("pid={} totalObservers={}", pid, totalObservers); });
}

void logPreviewAXObserverCreated(std::int32_t pid, const platform::RunningApplication& application,
                                 std::int64_t totalObservers) {
    // Same event name as logAXObserverCreated, with the category fixed and the application's name
    // added. The printed pid is the argument, not application.pid, so the caller has to pass a
    // matching pair.
    logEvent("axObserver.created", kPreviewCache, [&] {
        return fmt::format("pid={} app={} totalObservers={}", pid, appName(application), totalObservers);
    });
}

void logAXObserverEvent(std::string_view event, std::int32_t pid, std::string_view category) {
    // The comparison is by content, and any name other than "axObserver.reused" falls to the
    // interval of 10. Reuse is therefore written at 1, 25, 50 and the missing-observer events at
    // 1, 10, 20.
    logCount(event, category, event == "axObserver.reused" ? 25 : 10, [&] { return fmt::format("pid={}", pid); });
}

void logPreviewAXObserverReused(std::int32_t pid, const platform::RunningApplication& application) {
    // Uses the same counter as logAXObserverEvent does for this event in the PreviewCache
    // category. The interval of 25 has to match the one there, or the shared count would be
    // sampled by two different rules.
    logCount("axObserver.reused", kPreviewCache, 25,
             [&] { return fmt::format("pid={} app={}", pid, appName(application)); });
}

void logAXNotificationRegistrationSkipped(std::int32_t pid, std::string_view notification,
                                          std::string_view category) {
    // One counter per category covers all processes and notifications, so the pid and notification
    // shown are samples from occurrences 1, 50, 100 and so on.
    logCount("axNotification.registrationSkipped", category, 50,
             [&] { return fmt::format("pid={} notification={}", pid, notification); });
}

void logAXObserversRemoved(std::int64_t removed) {
    logEvent("axObservers.removeAll", kPreviewCache, [&] { return fmt::format("axObservers={}", removed); });
}

// ---- PreviewCache ----

void logShareableRefreshScheduled(bool immediate) {
    logCount("shareableRefresh.scheduled", kPreviewCache, 10,
             [&] { return "immediate=" + boolText(immediate); });
}

void recordShareableRefreshFetch(std::int64_t pids, std::int64_t windows, double seconds) {
    // Successes and failures share this event, and so its count and timings: after nine successes
    // a failure is occurrence 10 and writes the line. The success value in the details tells which
    // outcome was sampled.
    recordDuration("shareableRefresh.fetch", kPreviewCache, 10, seconds,
                   [&] { return fmt::format("success=true pids={} windows={}", pids, windows); });
}

void recordShareableRefreshFailure(double seconds) {
    recordDuration("shareableRefresh.fetch", kPreviewCache, 10, seconds, [] { return std::string("success=false"); });
}

void logDescriptorRefreshScheduled(std::int32_t pid, const platform::RunningApplication& application,
                                   bool immediate) {
    logCount("descriptorRefresh.scheduled", kPreviewCache, 25, [&] {
        return fmt::format("pid={} app={} immediate={}", pid, appName(application), boolText(immediate));
    });
}

void logVisibleAppsRefreshRequested(std::size_t runningApps) {
    logCount("visibleApps.refreshRequested", kPreviewCache, 10,
             [&] { return fmt::format("runningApps={}", runningApps); });
}

// ---- LiveDock ----

void logLiveDockRefresh(std::string_view event, std::string_view mode) {
    // The mode does not split the counter, so refreshes in both modes add to one count per event
    // name.
    logCount(event, "LiveDock", 10, [&] { return fmt::format("mode={}", mode); });
}

}  // namespace wharfside::PerformanceDiagnostics
