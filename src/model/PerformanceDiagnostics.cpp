#include "PerformanceDiagnostics.h"

#include "platform/Log.h"

namespace wharfside::PerformanceDiagnostics {

void logBadgeFlow(std::string_view step, const std::map<std::string, std::string>& details) {
    static const platform::Log log("com.wharfSide", "BadgeFlow");
    std::string line = "[BadgeFlow] ";
    line += step;
    for (const auto& [key, value] : details) line += " " + key + "=" + value;
    log.notice(line);
}

}  // namespace wharfside::PerformanceDiagnostics
