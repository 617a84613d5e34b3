#pragma once

#include <ctime>
#include <string>

#include "platform/Date.h"
#include "platform/Uuid.h"
#include "widgets/stripe/StripeCacheService.h"

namespace wharfside::testing {

// A local wall-clock time in the tests' zone, by the C library rather than the code under test.
inline Date localTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    return Date::fromUnixSeconds(double(std::mktime(&parts)));
}

inline CachedSession cachedSession(std::string id, Date created, std::int64_t total = 1000) {
    return {std::move(id), created, std::nullopt, total, "usd", "complete", "paid"};
}

// A cache whose metadata and index follow its sessions (newest first).
inline StripeCache cacheOf(std::vector<CachedSession> sessions, Date lastUpdated, std::string keyHash) {
    StripeCache cache;
    cache.sessions = std::move(sessions);
    cache.metadata.lastUpdated = lastUpdated;
    cache.metadata.totalSessions = std::int64_t(cache.sessions.size());
    if (!cache.sessions.empty())
        cache.metadata.dateRange = {cache.sessions.back().created, cache.sessions.front().created};
    cache.metadata.apiKeyHash = std::move(keyHash);
    cache.index.rebuild(cache.sessions);
    return cache;
}

}  // namespace wharfside::testing
