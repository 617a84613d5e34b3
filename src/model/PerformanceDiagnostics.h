#pragma once

#include <map>
#include <string>
#include <string_view>

namespace wharfside::PerformanceDiagnostics {

// Records one step of the badge flow on the log ("com.wharfSide", "BadgeFlow"):
// "[BadgeFlow] <step> key=value ..." with the details sorted by key. Written whether or not
// performance diagnostics are on.
void logBadgeFlow(std::string_view step, const std::map<std::string, std::string>& details = {});

// Whether performance diagnostics are on: "WHARFSIDE_PERF_DIAGNOSTICS" set to "1" in the environment,
// read once per process. The loggers below write nothing while they are off.
bool isEnabled();
// One event of an area ("com.wharfSide.performance", category the area): "[Area] event details".
void logEvent(std::string_view area, std::string_view event, std::string_view details = {});
// Counts the event and writes it at its first occurrence and at every tenth, with the count.
void logCountedEvent(std::string_view area, std::string_view event, std::string_view details = {});
// An event that took the given time, written in milliseconds.
void logDuration(std::string_view area, std::string_view event, double seconds,
                 std::string_view details = {});

}  // namespace wharfside::PerformanceDiagnostics
