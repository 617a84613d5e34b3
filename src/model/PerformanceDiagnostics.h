#pragma once

#include <map>
#include <string>
#include <string_view>

namespace wharfside::PerformanceDiagnostics {

// Records one step of the badge flow on the log ("com.wharfSide", "BadgeFlow"):
// "[BadgeFlow] <step> key=value ..." with the details sorted by key. Written whether or not
// performance diagnostics are on.
void logBadgeFlow(std::string_view step, const std::map<std::string, std::string>& details = {});

}  // namespace wharfside::PerformanceDiagnostics
