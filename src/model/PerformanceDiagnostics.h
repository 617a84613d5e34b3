#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wharfside::PerformanceDiagnostics {

// Records one step of the badge flow on the log ("com.wharfSide", "BadgeFlow"):
// "<step> key=value ..." with the details sorted by key. Written whether or not
// performance diagnostics are on.
void logBadgeFlow(std::string_view step, const std::map<std::string, std::string>& details = {});

// The performance switch, fixed at its first read: "WHARFSIDE_PERF_DIAGNOSTICS" when set ("1",
// "true", "yes" or "on" in any case turn it on, any other text off), else the user default
// "WharfsidePerformanceDiagnosticsEnabled", else off.
bool isEnabled();
bool computeEnabled(const char* environmentValue, std::optional<bool> storedSetting);

// Details are built only when a line is written.
using Details = std::function<std::string()>;

// "[<area>] <event> <details>" on ("com.wharfSide.performance", the area), when the switch is on.
void logEvent(std::string_view area, std::string_view event, std::string_view details = {});
// Counts the event and writes it, with " count=<n>" added, at its first occurrence and every tenth.
void logCountedEvent(std::string_view area, std::string_view event, std::string_view details = {});
// An event that took the given time, with " ms=<milliseconds>" added.
void logDuration(std::string_view area, std::string_view event, double seconds,
                 std::string_view details = {});
// Adds a duration (seconds) to the event's counter and, for the first and every `every`-th sample,
// writes "[<category>] <event> count=<n> latestMs=<ms> avgMs=<ms> maxMs=<ms> <details>". Only when on.
void recordDuration(std::string_view event, std::string_view category, std::int64_t every, double seconds,
                    const Details& details = {});

// Counted Accessibility-observer events ("DockSpace" and others): one counter per category and
// event; the first and every `every`-th occurrence is written as
// "[<category>] <event> count=<n> pid=<pid>". Only when on.
void logAXObserverEvent(std::string_view event, int pid, std::string_view category, std::int64_t every);
// The counted event "axNotification.registrationSkipped" with " notification=<name>" after the pid.
void logAXNotificationRegistrationSkipped(int pid, std::string_view notification, std::string_view category,
                                          std::int64_t every);
// "[<category>] axObserver.created pid=<pid> totalObservers=<n>", not counted. Only when on.
void logAXObserverCreated(int pid, std::size_t totalObservers, std::string_view category);

// Records an exception that ends the process: a fault line and the file "last-uncaught-exception.log"
// in the support folder. Installed once; the handler installed before it still runs afterwards.
void installUncaughtExceptionReporter();
std::optional<std::filesystem::path> uncaughtExceptionLogLocation();
void writeUncaughtExceptionLog(const std::string& name, const std::string& reason,
                               const std::string& userInfo, const std::string& callStack);

}  // namespace wharfside::PerformanceDiagnostics
