/*
 * Decides which parts of a requested period must be fetched and later joins the fetched sessions
 * with the cached ones. A plan first checks that a cache exists and is still valid, then compares
 * its span with the request. Gaps share their edge with the cached span, so a session may arrive
 * twice, and merging by id removes the repeat. The current time comes from the injected clock.
 */
#include "widgets/stripe/StripeDataOptimizer.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "platform/Clock.h"
#include "widgets/stripe/StripeCalendar.h"

namespace wharfside {

namespace {

constexpr double kRecentCacheLifetime = 300;
constexpr int kRecentDays = 7;

void optimizerLine(const std::string& text) {
    platform::writeConsoleLine("[StripeDataOptimizer] " + text);
}

std::string optimizerSpan(Date start, Date end) {
    return utcConsoleText(start) + " → " + utcConsoleText(end);
}

}  // namespace

StripeDataOptimizer::StripeDataOptimizer() : StripeDataOptimizer(platform::Clock::system()) {}

// The clock is held by reference and must outlive the optimizer.
StripeDataOptimizer::StripeDataOptimizer(const platform::Clock& clock)
    : clock_(clock), logger_("StripeDataOptimizer") {}

std::string StripeDataOptimizer::hashAPIKey(std::string_view key) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest returns 1 on success; on failure the result is an empty text.
    if (EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        char pair[3];
        // Each byte takes two digits with a leading zero, so 10 becomes "0a" and the 32 bytes give
        // 64 characters. The third char of `pair` holds the terminator.
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

bool StripeDataOptimizer::shouldInvalidate(const CacheMetadata& metadata,
                                           const std::string& currentKeyHash) const {
    // Checked before any age, since sessions fetched with another key must not be shown however
    // fresh they are.
    if (metadata.apiKeyHash != currentKeyHash) {
        logger_.info("API key changed, invalidating cache");
        return true;
    }
    const Date now = clock_.now();
    const Date recentLimit = addingLocalDays(now, -kRecentDays);
    const double age = now.secondsSinceReferenceDate - metadata.lastUpdated.secondsSinceReferenceDate;
    // Both conditions are needed: a span ending 2 days ago and stored 301 s ago expires, while one
    // ending 8 days ago stays valid at any age. At exactly 300 s the cache still holds.
    if (metadata.dateRange.latest > recentLimit && age > kRecentCacheLifetime) {
        logger_.info("Recent cache expired (5min TTL)");
        return true;
    }
    return false;
}

std::vector<FetchStrategy::DateRange> StripeDataOptimizer::detectGaps(const StripeCache& cache, Date start,
                                                                      Date end) const {
    const Date earliest = cache.metadata.dateRange.earliest;
    const Date latest = cache.metadata.dateRange.latest;
    optimizerLine("=== detectGaps START ===");
    optimizerLine("Requested: " + optimizerSpan(start, end));
    optimizerLine("Cached: " + optimizerSpan(earliest, latest));
    // The comparisons are strict, so a request that just touches an edge of the cached span goes
    // on to the gap tests below.
    if (end < earliest || start > latest) {
        optimizerLine("Request completely outside cache range → full range gap");
        return {{start, end}};
    }
    std::vector<FetchStrategy::DateRange> gaps;
    // Both gaps can occur at once: with 10 to 20 March cached, a request for 5 to 25 March gives 5
    // to 10 and 20 to 25. A request inside the span gives none.
    if (start < earliest) {
        gaps.push_back({start, earliest});
        optimizerLine("Gap BEFORE cache: " + optimizerSpan(start, earliest));
    }
    if (end > latest) {
        gaps.push_back({latest, end});
        optimizerLine("Gap AFTER cache: " + optimizerSpan(latest, end));
    }
    optimizerLine("Detected " + std::to_string(gaps.size()) + " gaps");
    optimizerLine("=== detectGaps END ===");
    return gaps;
}

// A span of a few hours holds no whole day and still counts as one request; ten whole days count
// as ten.
std::int64_t StripeDataOptimizer::estimateRequests(Date from, Date to) const {
    return std::max<std::int64_t>(wholeLocalDays(from, to), 1) * 100 / 100;
}

FetchStrategy StripeDataOptimizer::calculateFetchStrategy(const std::optional<StripeCache>& cache, Date start,
                                                          Date end, const std::string& currentKeyHash) const {
    optimizerLine("=== calculateFetchStrategy START ===");
    optimizerLine("Requested range: " + optimizerSpan(start, end));
    // Prepared up front because a missing cache and an invalid one lead to the same plan.
    const FetchStrategy whole{{{start, end}}, false, estimateRequests(start, end)};
    if (!cache) {
        optimizerLine("Cache is EMPTY (no cache file)");
        optimizerLine("No cache, fetching full range");
        optimizerLine("Created full range gap: " + optimizerSpan(start, end));
        return whole;
    }
    const CacheMetadata& metadata = cache->metadata;
    optimizerLine("Cache exists:");
    optimizerLine("  Total sessions: " + std::to_string(metadata.totalSessions));
    optimizerLine("  Cache range: " + optimizerSpan(metadata.dateRange.earliest, metadata.dateRange.latest));
    optimizerLine("  Last updated: " + utcConsoleText(metadata.lastUpdated));
    optimizerLine(std::string("  API key hash matches: ") +
                  (metadata.apiKeyHash == currentKeyHash ? "true" : "false"));
    // Must come before the gap search, which looks at dates alone and would accept a cache made
    // with another key. The call is virtual, so a subclass can change the rule for the whole plan.
    if (shouldInvalidate(metadata, currentKeyHash)) {
        optimizerLine("Cache invalidated, fetching full range");
        optimizerLine("Invalidation reason: API key mismatch or TTL expired");
        return whole;
    }
    auto gaps = detectGaps(*cache, start, end);
    if (gaps.empty()) {
        optimizerLine("Cache hit, no API calls needed");
        optimizerLine("Cache fully covers requested range");
        return {{}, true, 0};
    }
    std::int64_t requests = 0;
    // The minimum of one request applies to each gap, so two gaps of an hour each add up to 2.
    for (const auto& gap : gaps) requests += estimateRequests(gap.start, gap.end);
    optimizerLine("Detected " + std::to_string(gaps.size()) + " gaps, ~" + std::to_string(requests) +
                  " API requests");
    for (std::size_t i = 0; i < gaps.size(); ++i)
        optimizerLine("  Gap " + std::to_string(i + 1) + ": " + optimizerSpan(gaps[i].start, gaps[i].end));
    // `gaps` is moved from here, so the lines that print it have to come first.
    return {std::move(gaps), true, requests};
}

std::vector<CachedSession> StripeDataOptimizer::merge(const std::vector<CachedSession>& cached,
                                                      const std::vector<CachedSession>& fresh) const {
    std::vector<CachedSession> merged;
    merged.reserve(cached.size() + fresh.size());
    std::unordered_set<std::string> seen;
    // The order of the lists decides which copy stays: insert reports false for an id already
    // seen, so a fetched copy of a cached session is dropped, as is a repeat within one list.
    for (const auto* list : {&cached, &fresh})
        for (const auto& session : *list)
            if (seen.insert(session.id).second) merged.push_back(session);
    // Cached a (created 10) and b (20) with fresh b (20) and c (20) give b, c, a: the stable sort
    // keeps b ahead of c, which has the same time.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const CachedSession& a, const CachedSession& b) { return a.created > b.created; });
    logger_.info("Merged: " + std::to_string(cached.size()) + " cached + " + std::to_string(fresh.size()) +
                 " new = " + std::to_string(merged.size()) + " total");
    return merged;
}

}  // namespace wharfside
