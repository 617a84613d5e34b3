#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Date.h"
#include "platform/Log.h"
#include "widgets/stripe/StripeCacheService.h"

namespace wharfside {

namespace platform {
class Clock;
}

// Which periods of a request must be read from the service.
struct FetchStrategy {
    struct DateRange {
        Date start;
        Date end;
        friend bool operator==(const DateRange&, const DateRange&) = default;
    };
    // In time order: the part before the cached span first. Empty when the cache covers the request.
    std::vector<DateRange> gaps;
    // True: the cached sessions stay valid and only `gaps` are missing; false: `gaps` is the whole request.
    bool useCache = false;
    std::int64_t totalExpectedRequests = 0;

    friend bool operator==(const FetchStrategy&, const FetchStrategy&) = default;
};

// Plans a fetch against a widget's cache and merges what it fetched. Keeps no state; the console
// lines show the plan with UTC dates.
class StripeDataOptimizer {
  public:
    StripeDataOptimizer();
    explicit StripeDataOptimizer(const platform::Clock& clock);
    virtual ~StripeDataOptimizer() = default;

    // SHA-256 of the key's UTF-8 bytes in lower-case hexadecimal; the cache stores this, never the key.
    static std::string hashAPIKey(std::string_view key);

    virtual FetchStrategy calculateFetchStrategy(const std::optional<StripeCache>& cache, Date start,
                                                 Date end, const std::string& currentKeyHash) const;
    // Cached sessions first, each id once (the cached session wins), then newest first, stably.
    virtual std::vector<CachedSession> merge(const std::vector<CachedSession>& cached,
                                             const std::vector<CachedSession>& fresh) const;
    // Another key, or a cache holding a session of the last 7 days stored more than 300 s ago.
    virtual bool shouldInvalidate(const CacheMetadata& metadata, const std::string& currentKeyHash) const;

    std::vector<FetchStrategy::DateRange> detectGaps(const StripeCache& cache, Date start, Date end) const;
    // One request per whole local day, at least one.
    std::int64_t estimateRequests(Date from, Date to) const;

  private:
    const platform::Clock& clock_;
    platform::Log logger_;
};

}  // namespace wharfside
