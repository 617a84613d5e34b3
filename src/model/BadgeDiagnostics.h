#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/PerformanceDiagnostics.h"

// The badge code's performance events, in the area "Badges" of the performance log. Each does
// nothing while performance diagnostics are off. Counted events are written at their first
// occurrence and every tenth, with their count.
namespace wharfside::PerformanceDiagnostics {

// "observation.start bundleIds=<n> interval=<seconds>".
void logBadgeObservationStart(std::size_t bundleIDs, double interval);
// "poll.request bundleIds=<n>", counted.
void logBadgePollRequest(std::size_t bundleIDs);
// "poll.coalesced bundleIds=<n>", counted.
void logBadgePollCoalesced(std::size_t bundleIDs);
// "poll.cycle bundleIds=<n> results=<n> changed=<bool> sinceRequestMs=<ms>", counted.
void logBadgePollCycle(std::size_t bundleIDs, std::size_t results, bool changed, double secondsSinceRequest);
// "primary.batchCache.skip bundleId=<id>", counted.
void logBatchCacheSkip(std::string_view bundleID);
// "<event> result=badge|miss", counted (the lsappinfo reader's "fallback.cache.hit").
void logLSAppInfoFallback(std::string_view event, bool found);
// "fallback.lsappinfo.spawn result=badge|miss", counted.
void logLSAppInfoSpawn(bool found);
// The timed counter "fallback.lsappinfo" with "result=badge|miss".
void recordLSAppInfoSpawnDuration(bool found, double seconds);

}  // namespace wharfside::PerformanceDiagnostics
