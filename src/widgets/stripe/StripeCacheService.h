#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Date.h"
#include "platform/JsonFwd.h"
#include "platform/Log.h"
#include "platform/Uuid.h"

namespace wharfside {

namespace platform {
class Clock;
}

// A checkout session as the cache keeps it: created at whole seconds.
struct CachedSession {
    std::string id;
    Date created;
    std::optional<std::int64_t> amountSubtotal;
    std::int64_t amountTotal = 0;
    std::string currency;
    std::string status;
    std::string paymentStatus;

    friend bool operator==(const CachedSession&, const CachedSession&) = default;
};

struct CacheMetadata {
    struct DateRange {
        Date earliest;
        Date latest;
        friend bool operator==(const DateRange&, const DateRange&) = default;
    };
    static constexpr std::int64_t kVersion = 1;

    std::int64_t version = kVersion;
    Date lastUpdated;
    std::int64_t totalSessions = 0;
    // The span of the cached sessions themselves, not of the periods asked for.
    DateRange dateRange;
    // SHA-256 of the key the sessions were fetched with, in hexadecimal: never the key.
    std::string apiKeyHash;

    friend bool operator==(const CacheMetadata&, const CacheMetadata&) = default;
};

// Positions of the sessions by local month ("2024-03") and day ("2024-03-09"), ascending.
struct CacheIndex {
    std::map<std::string, std::vector<std::int64_t>> monthlyIndex;
    std::map<std::string, std::vector<std::int64_t>> dailyIndex;

    void rebuild(const std::vector<CachedSession>& sessions);
    static std::string monthKey(Date date);
    static std::string dayKey(Date date);

    friend bool operator==(const CacheIndex&, const CacheIndex&) = default;
};

// Sessions newest first with distinct ids; the metadata's count and span and the index follow them.
struct StripeCache {
    CacheMetadata metadata;
    std::vector<CachedSession> sessions;
    CacheIndex index;

    friend bool operator==(const StripeCache&, const StripeCache&) = default;
};

// Dates are UTC internet date-times with whole seconds ("Z" written; a numeric offset also read).
template <>
struct Coder<CachedSession> {
    static CachedSession decode(JsonView v, const CodingPath& path);
    static Json encode(const CachedSession& s);
};
template <>
struct Coder<CacheMetadata::DateRange> {
    static CacheMetadata::DateRange decode(JsonView v, const CodingPath& path);
    static Json encode(const CacheMetadata::DateRange& r);
};
template <>
struct Coder<CacheMetadata> {
    static CacheMetadata decode(JsonView v, const CodingPath& path);
    static Json encode(const CacheMetadata& m);
};
template <>
struct Coder<CacheIndex> {
    static CacheIndex decode(JsonView v, const CodingPath& path);
    static Json encode(const CacheIndex& i);
};
template <>
struct Coder<StripeCache> {
    static StripeCache decode(JsonView v, const CodingPath& path);
    static Json encode(const StripeCache& c);
};

// The cache file of one revenue widget, "stripeCache_<UUID>.json" in the support folder, with the
// copy of its previous content beside it (".backup"). Holds no data, only where the file is, so a
// second service on the same file (the settings page's) sees what this one wrote.
class StripeCacheService {
  public:
    explicit StripeCacheService(const Uuid& widgetId);
    // The folder and the clock are the tests' to choose.
    StripeCacheService(const Uuid& widgetId, std::filesystem::path folder, const platform::Clock& clock);

    const std::filesystem::path& fileURL() const { return fileURL_; }
    const std::filesystem::path& backupURL() const { return backupURL_; }
    const Uuid& widgetId() const { return widgetId_; }

    // Nothing when there is no file or it is of another version (the file then stays). Throws
    // std::runtime_error when the file cannot be read and DecodeError when it is no cache.
    std::optional<StripeCache> load() const;
    // Copies the present file to the backup, then replaces the file whole. Throws EncodeError or
    // std::system_error; the previous file is then unchanged.
    void save(const StripeCache& cache) const;
    // Removes the file and its backup; what is not there is no failure.
    void clear() const;
    // Drops the sessions created before `days` local calendar days ago; when any went, rebuilds the
    // index and the count, and the span from what is left (kept when nothing is left).
    void prune(StripeCache& cache, int days) const;

  private:
    Uuid widgetId_;
    std::filesystem::path fileURL_;
    std::filesystem::path backupURL_;
    const platform::Clock& clock_;
    platform::Log logger_;
};

}  // namespace wharfside
