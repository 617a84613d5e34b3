#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace wharfside {
class DockState;
class Uuid;
struct Point;
enum class DockEdge;
namespace platform {
struct RunningApplication;
}
}  // namespace wharfside

// The application's opt-in performance instrumentation and its always-on traces. Event lines go to
// ("com.wharfSide.performance", "Diagnostics") while the performance switch is on; while it is off an
// event costs one test of a cached flag: no text is built, nothing is counted. Any thread.
namespace wharfside::PerformanceDiagnostics {

// ---- The switch ----

// Fixed at its first read: "WHARFSIDE_PERF_DIAGNOSTICS" when set ("1", "true", "yes" or "on" in any
// case turn it on, any other text off, untrimmed), else the user default
// "WharfsidePerformanceDiagnosticsEnabled", else off.
bool isEnabled();
bool computeEnabled(const char* environmentValue, std::optional<bool> storedSetting);

// ---- The three kinds of event line ----

// Produces an event's details ("key=value key=value"); called only when a line is written. Empty
// for an event without details.
using Details = std::function<std::string()>;

// "[<category>] <event> <details>" (one space after the event even without details).
void logEvent(std::string_view event, std::string_view category, const Details& details);
// Counts the event under "<category>:<event>" and writes "[<category>] <event> count=<n> <details>"
// for occurrence 1 and every multiple of max(every, 1).
void logCount(std::string_view event, std::string_view category, std::int64_t every, const Details& details);
// Adds a duration in seconds to the event's counter and, sampled as logCount, writes
// "[<category>] <event> count=<n> latestMs=<ms> avgMs=<ms> maxMs=<ms> <details>".
void recordDuration(std::string_view event, std::string_view category, std::int64_t every, double seconds,
                    const Details& details);

// Records one step of the badge flow on ("com.wharfSide", "BadgeFlow"): "[BadgeFlow] <step>" and
// " key=value" per detail in key order. Written whether or not the switch is on.
void logBadgeFlow(std::string_view step, const std::map<std::string, std::string>& details = {});

// ---- Texts of the values inside details ----

std::string boolText(bool value);
// The shortest text that reads back as the same double, always with a fraction ("0.25", "1.0").
std::string doubleText(double value);
// Upper-case 8-4-4-4-12.
std::string uuidText(const Uuid& id);
// "nil" when absent.
std::string optionalText(std::optional<std::int64_t> value);
// "[3, 7]" in ascending order, "[]" when empty.
std::string listText(const std::set<std::int64_t>& values);
// "(0.0, -52.0)".
std::string pointText(const Point& point);
// "nil", or "Optional(Wharfside.DockEdge.left)" and so on.
std::string edgeText(std::optional<DockEdge> edge);

// ---- The named events ----

// Autohide.
void logAutohideVisibilityRequest(std::string_view event, const DockState& dock, std::int64_t generation);
void logAutohideAnimation(std::string_view event, const DockState& dock, std::int64_t generation,
                          const Point& offset, double seconds);
void logAutohideCompletion(std::string_view event, std::int64_t generation);

// Badges.
void logBadgeObservationStart(std::size_t bundleIDs, double interval);
void logBadgePollRequest(std::size_t bundleIDs);
void logBadgePollCoalesced(std::size_t bundleIDs);
void logBadgePollCycle(std::size_t bundleIDs, std::size_t results, bool changed, double seconds);
void logBatchCacheSkip(std::string_view bundleID);
void logLSAppInfoSpawn(bool found);
void recordLSAppInfoSpawnDuration(bool found, double seconds);
// "fallback.cache.hit".
void logLSAppInfoFallback(bool found);

// MouseTracking. A dock held weakly by its reporter is passed as null once it has gone.
void logBackupPollingEvent(std::string_view event, const DockState* dock, double interval);
void logBackupPollingTick(const DockState& dock);
void logMouseTrackingEvent(std::string_view event, const DockState* dock);
void logFixedRevealTimerStart(const DockState& dock);
void logFixedRevealTimerReveal(const DockState& dock);

// Activation.
void logSpaceSwitch(const platform::RunningApplication& application, std::uint32_t window,
                    const std::set<std::int64_t>& targetSpaces, std::optional<std::int64_t> currentSpace);
void logSpaceSwitchResult(const platform::RunningApplication& application, std::uint32_t window,
                          const std::set<std::int64_t>& targetSpaces);
void logWindowInventoryItem(std::int32_t pid, std::int64_t index);
void logReopenFocusedMainWindow(const platform::RunningApplication& application, std::int64_t raised);
void logFocusedAnyWindow(const platform::RunningApplication& application, std::int64_t requested,
                         std::optional<std::int64_t> raised);
void logCGFallbackSelection(const platform::RunningApplication& application,
                            std::optional<std::int64_t> selected);
void logCGFallbackFocus(const platform::RunningApplication& application, std::uint32_t window, bool focused);
void logActivationAXError(std::optional<std::int32_t> pid, std::int32_t axError);

// DockSpace and PreviewCache share the accessibility-observer events; category is one of the two.
void logAXObserverCreated(std::int32_t pid, std::int64_t totalObservers, std::string_view category);
void logPreviewAXObserverCreated(std::int32_t pid, const platform::RunningApplication& application,
                                 std::int64_t totalObservers);
// "axObserver.reused" (every 25) or "axWindowNotifications.missingObserver"/".noWindows" (every 10).
void logAXObserverEvent(std::string_view event, std::int32_t pid, std::string_view category);
void logPreviewAXObserverReused(std::int32_t pid, const platform::RunningApplication& application);
void logAXNotificationRegistrationSkipped(std::int32_t pid, std::string_view notification,
                                          std::string_view category);
void logAXObserversRemoved(std::int64_t removed);

// PreviewCache.
void logShareableRefreshScheduled(bool immediate);
void recordShareableRefreshFetch(std::int64_t pids, std::int64_t windows, double seconds);
void recordShareableRefreshFailure(double seconds);
void logDescriptorRefreshScheduled(std::int32_t pid, const platform::RunningApplication& application,
                                   bool immediate);
void logVisibleAppsRefreshRequested(std::size_t runningApps);

// LiveDock: "refresh.request" or "refresh.coalesced"; mode is "Full Dock" or "Running Apps".
void logLiveDockRefresh(std::string_view event, std::string_view mode);

// ---- The crash reporter ----

// Records what ends the process: an exception that reaches std::terminate, or one of SIGSEGV,
// SIGBUS, SIGFPE, SIGILL and SIGABRT (handled on an alternate stack). Each leaves
// "last-uncaught-exception.log" in the support folder, written by one writer prepared here, without
// allocating in a signal handler; then the handling installed before runs (by default ending the
// process by the signal). Installed once.
void installUncaughtExceptionReporter();
std::optional<std::filesystem::path> uncaughtExceptionLogLocation();
void writeUncaughtExceptionLog(const std::string& name, const std::string& reason,
                               const std::string& userInfo, const std::string& callStack);

}  // namespace wharfside::PerformanceDiagnostics
