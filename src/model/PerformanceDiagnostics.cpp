#include "PerformanceDiagnostics.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/Log.h"

namespace wharfside::PerformanceDiagnostics {

void logBadgeFlow(std::string_view step, const std::map<std::string, std::string>& details) {
    static const platform::Log log("com.wharfSide", "BadgeFlow");
    std::string line = "[BadgeFlow] ";
    line += step;
    for (const auto& [key, value] : details) line += " " + key + "=" + value;
    log.notice(line);
}

namespace {

void write(std::string_view area, std::string_view event, std::string_view details) {
    std::string line = "[";
    line += area;
    line += "] ";
    line += event;
    if (!details.empty()) {
        line += " ";
        line += details;
    }
    platform::Log("com.wharfSide.performance", std::string(area)).notice(line);
}

}  // namespace

bool isEnabled() {
    static const bool enabled = [] {
        const char* value = std::getenv("WHARFSIDE_PERF_DIAGNOSTICS");
        return value && std::strcmp(value, "1") == 0;
    }();
    return enabled;
}

void logEvent(std::string_view area, std::string_view event, std::string_view details) {
    if (isEnabled()) write(area, event, details);
}

void logCountedEvent(std::string_view area, std::string_view event, std::string_view details) {
    if (!isEnabled()) return;
    static std::mutex mutex;
    static std::map<std::string, std::uint64_t, std::less<>> counts;
    std::uint64_t count = 0;
    {
        std::lock_guard lock(mutex);
        count = ++counts[std::string(area) + "." + std::string(event)];
    }
    if (count != 1 && count % 10 != 0) return;
    write(area, event,
          std::string(details) + (details.empty() ? "" : " ") + "count=" + std::to_string(count));
}

void logDuration(std::string_view area, std::string_view event, double seconds, std::string_view details) {
    if (!isEnabled()) return;
    write(area, event,
          std::string(details) + (details.empty() ? "" : " ") + "ms=" + std::to_string(seconds * 1000));
}

}  // namespace wharfside::PerformanceDiagnostics
