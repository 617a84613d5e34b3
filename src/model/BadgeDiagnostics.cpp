/*
 * Formats the badge code's measurements as short key=value texts and hands them to the shared
 * performance log under one area name. The start of observation goes out as a plain event, polls,
 * skips and lsappinfo results as counted events, and the spawn time as a duration. Nothing is kept
 * here between calls.
 */
#include "model/BadgeDiagnostics.h"

#include <fmt/format.h>

namespace wharfside::PerformanceDiagnostics {

namespace {

constexpr std::string_view kArea = "Badges";

std::string result(bool found) {
    return found ? "result=badge" : "result=miss";
}

}  // namespace

void logBadgeObservationStart(std::size_t bundleIDs, double interval) {
    logEvent(kArea, "observation.start", fmt::format("bundleIds={} interval={}", bundleIDs, interval));
}

void logBadgePollRequest(std::size_t bundleIDs) {
    logCountedEvent(kArea, "poll.request", fmt::format("bundleIds={}", bundleIDs));
}

void logBadgePollCoalesced(std::size_t bundleIDs) {
    logCountedEvent(kArea, "poll.coalesced", fmt::format("bundleIds={}", bundleIDs));
}

void logBadgePollCycle(std::size_t bundleIDs, std::size_t results, bool changed, double secondsSinceRequest) {
    // The time comes in as seconds and goes out as milliseconds with one decimal: 0.01234 is
    // written as 12.3.
    logCountedEvent(kArea, "poll.cycle",
                    fmt::format("bundleIds={} results={} changed={} sinceRequestMs={:.1f}", bundleIDs, results,
                                changed, secondsSinceRequest * 1000));
}

void logBatchCacheSkip(std::string_view bundleID) {
    logCountedEvent(kArea, "primary.batchCache.skip", fmt::format("bundleId={}", bundleID));
}

void logLSAppInfoFallback(std::string_view event, bool found) {
    logCountedEvent(kArea, event, result(found));
}

void logLSAppInfoSpawn(bool found) {
    logCountedEvent(kArea, "fallback.lsappinfo.spawn", result(found));
}

void recordLSAppInfoSpawnDuration(bool found, double seconds) {
    // The outcome text is passed as a callable, so it is built only if recordDuration calls it;
    // found is captured by value.
    recordDuration("fallback.lsappinfo", kArea, 10, seconds, [found] { return result(found); });
}

}  // namespace wharfside::PerformanceDiagnostics
