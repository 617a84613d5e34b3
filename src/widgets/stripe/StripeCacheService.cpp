/*
 * Stores a widget's checkout sessions as one JSON file and finds them again by local month and
 * day. The coders turn the cache into JSON and back, and throw when a required member is missing
 * or of the wrong type. The index holds positions in the session list, so whatever changes that
 * list must rebuild the index before it is used. Pruning works on the cache in memory; its result
 * reaches the disk with the next save.
 */
#include "widgets/stripe/StripeCacheService.h"

#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/JsonCoding.h"
#include "platform/Paths.h"
#include "widgets/stripe/StripeCalendar.h"

namespace wharfside {

namespace {

// Padding keeps the text keys in calendar order in the maps: 3 gives "03", which sorts before
// "10", while a bare "3" would sort after it.
std::string stripeTwoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

Json stripeIndexMap(const std::map<std::string, std::vector<std::int64_t>>& map) {
    Json object = Json::object();
    for (const auto& [key, positions] : map) object[key] = positions;
    return object;
}

std::map<std::string, std::vector<std::int64_t>> stripeReadIndexMap(JsonView v, const CodingPath& path) {
    if (!v.isObject()) throw DecodeError::typeMismatch(path, "Dictionary");
    std::map<std::string, std::vector<std::int64_t>> map;
    v.forEachMember([&](std::string_view key, JsonView value) {
        // The path is extended by the key, so a decoding error names the month or day whose list
        // is bad. emplace keeps the first list should a key come twice.
        map.emplace(std::string(key), Coder<std::vector<std::int64_t>>::decode(value, path.appending(key)));
    });
    return map;
}

}  // namespace

CachedSession Coder<CachedSession>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    CachedSession s;
    s.id = r.required<std::string>("id");
    s.created = r.required<Date>("created");
    // The one member that may be absent; it then stays nullopt, which is not the same as an amount
    // of 0.
    s.amountSubtotal = r.optional<std::int64_t>("amountSubtotal");
    s.amountTotal = r.required<std::int64_t>("amountTotal");
    s.currency = r.required<std::string>("currency");
    s.status = r.required<std::string>("status");
    s.paymentStatus = r.required<std::string>("paymentStatus");
    return s;
}

// An absent subtotal is left out of the object, so decoding gives nullopt again.
Json Coder<CachedSession>::encode(const CachedSession& s) {
    return JsonObject()
        .set("id", s.id)
        .set("created", s.created)
        .setIfPresent("amountSubtotal", s.amountSubtotal)
        .set("amountTotal", s.amountTotal)
        .set("currency", s.currency)
        .set("status", s.status)
        .set("paymentStatus", s.paymentStatus);
}

CacheMetadata::DateRange Coder<CacheMetadata::DateRange>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    // Both members are dates, so swapping these two would compile and silently reverse the span.
    return {r.required<Date>("earliest"), r.required<Date>("latest")};
}

Json Coder<CacheMetadata::DateRange>::encode(const CacheMetadata::DateRange& range) {
    return JsonObject().set("earliest", range.earliest).set("latest", range.latest);
}

CacheMetadata Coder<CacheMetadata>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    CacheMetadata m;
    // The version is just read here; load() compares it with kVersion.
    m.version = r.required<std::int64_t>("version");
    m.lastUpdated = r.required<Date>("lastUpdated");
    m.totalSessions = r.required<std::int64_t>("totalSessions");
    m.dateRange = r.required<CacheMetadata::DateRange>("dateRange");
    m.apiKeyHash = r.required<std::string>("apiKeyHash");
    return m;
}

Json Coder<CacheMetadata>::encode(const CacheMetadata& m) {
    return JsonObject()
        .set("version", m.version)
        .set("lastUpdated", m.lastUpdated)
        .set("totalSessions", m.totalSessions)
        .set("dateRange", m.dateRange)
        .set("apiKeyHash", m.apiKeyHash);
}

CacheIndex Coder<CacheIndex>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    const auto member = [&](std::string_view key) {
        const auto value = v.find(key);
        // A missing map is reported at the path of the index object, a malformed one at the path
        // of its own key.
        if (!value) throw DecodeError::keyNotFound(path, std::string(key));
        return stripeReadIndexMap(*value, r.pathFor(key));
    };
    CacheIndex index;
    index.monthlyIndex = member("monthlyIndex");
    index.dailyIndex = member("dailyIndex");
    return index;
}

Json Coder<CacheIndex>::encode(const CacheIndex& index) {
    return JsonObject()
        .set("monthlyIndex", stripeIndexMap(index.monthlyIndex))
        .set("dailyIndex", stripeIndexMap(index.dailyIndex));
}

StripeCache Coder<StripeCache>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    StripeCache cache;
    cache.metadata = r.required<CacheMetadata>("metadata");
    cache.sessions = r.required<std::vector<CachedSession>>("sessions");
    cache.index = r.required<CacheIndex>("index");
    return cache;
}

Json Coder<StripeCache>::encode(const StripeCache& c) {
    return JsonObject().set("metadata", c.metadata).set("sessions", c.sessions).set("index", c.index);
}

// The month is that of the local zone: a session created at 23:30 UTC on 31 March falls under "04"
// where clocks are two hours ahead. The key therefore depends on the zone in force when the index
// is built.
std::string CacheIndex::monthKey(Date date) {
    const LocalDay day = localDayOf(date);
    return std::to_string(day.year) + "-" + stripeTwoDigits(day.month);
}

std::string CacheIndex::dayKey(Date date) {
    const LocalDay day = localDayOf(date);
    return std::to_string(day.year) + "-" + stripeTwoDigits(day.month) + "-" + stripeTwoDigits(day.day);
}

// Sessions of 9 March, 9 March and 28 February 2024 give the days "2024-03-09" with 0 and 1, and
// "2024-02-28" with 2. Going through the list in order is what keeps each position list ascending.
void CacheIndex::rebuild(const std::vector<CachedSession>& sessions) {
    // Both maps are emptied first, since the loop appends and would otherwise add to the old
    // positions.
    monthlyIndex.clear();
    dailyIndex.clear();
    for (std::size_t p = 0; p < sessions.size(); ++p) {
        monthlyIndex[monthKey(sessions[p].created)].push_back(std::int64_t(p));
        dailyIndex[dayKey(sessions[p].created)].push_back(std::int64_t(p));
    }
}

StripeCacheService::StripeCacheService(const Uuid& widgetId)
    : StripeCacheService(widgetId, platform::Paths::applicationSupport(), platform::Clock::system()) {}

// The clock is kept by reference and must outlive the service.
StripeCacheService::StripeCacheService(const Uuid& widgetId, std::filesystem::path folder,
                                       const platform::Clock& clock)
    : widgetId_(widgetId), clock_(clock), logger_("StripeCache") {
    std::error_code ignored;
    // An existing folder is no error, and a failure is not reported here: the constructor goes on
    // and sets the paths.
    std::filesystem::create_directories(folder, ignored);
    fileURL_ = folder / ("stripeCache_" + widgetId.toString() + ".json");
    backupURL_ = folder / ("stripeCache_" + widgetId.toString() + ".json.backup");
    logger_.info("Initialized for widget " + widgetId.toString());
}

std::optional<StripeCache> StripeCacheService::load() const {
    std::error_code error;
    // With an error code exists() does not throw; a failed check answers false and counts as no
    // file.
    if (!std::filesystem::exists(fileURL_, error)) {
        logger_.info("No cache file exists");
        return std::nullopt;
    }
    const auto text = platform::readWholeFile(fileURL_);
    if (!text) throw std::runtime_error("The cache file cannot be read");
    StripeCache cache = decodeJsonText<StripeCache>(*text);
    // A cache of another version is not converted. Its file stays until a later save, which first
    // copies it to the backup.
    if (cache.metadata.version != CacheMetadata::kVersion) {
        logger_.error("Version mismatch (expected " + std::to_string(CacheMetadata::kVersion) + ", got " +
                      std::to_string(cache.metadata.version) + "), discarding cache");
        return std::nullopt;
    }
    logger_.info("Loaded cache: " + std::to_string(cache.metadata.totalSessions) + " sessions");
    return cache;
}

// Writes the metadata as given, so the caller sets lastUpdated and the count beforehand. After
// saving A, B and C in turn, the file holds C and the backup B.
void StripeCacheService::save(const StripeCache& cache) const {
    std::error_code error;
    // The backup holds the file as it was before this save; a failed copy does not stop the save.
    if (std::filesystem::exists(fileURL_, error))
        std::filesystem::copy_file(fileURL_, backupURL_, std::filesystem::copy_options::overwrite_existing,
                                   error);
    // The whole text is made before the file is touched, so a failure to encode leaves the file as
    // it was.
    const std::string text = writeJson(encodeJson(cache), {.pretty = true});
    platform::writeFileAtomically(fileURL_, text);
    logger_.info("Saved cache: " + std::to_string(cache.metadata.totalSessions) + " sessions");
}

void StripeCacheService::clear() const {
    std::error_code ignored;
    std::filesystem::remove(fileURL_, ignored);
    std::filesystem::remove(backupURL_, ignored);
    logger_.info("Cleared cache");
}

void StripeCacheService::prune(StripeCache& cache, int days) const {
    // The cut-off keeps the present time of day: at 15:00 on 10 March with 7 days it is 15:00 on 3
    // March. A session created at that very moment stays.
    const Date cutOff = addingLocalDays(clock_.now(), -days);
    std::vector<CachedSession> kept;
    kept.reserve(cache.sessions.size());
    for (auto& session : cache.sessions)
        if (session.created >= cutOff) kept.push_back(std::move(session));
    // Counted before the list is replaced: moving sessions out leaves their emptied elements in
    // place, so size() is still the old count.
    const std::size_t dropped = cache.sessions.size() - kept.size();
    // Must come before the early return. The kept sessions have been moved out of the old list, so
    // even when none was dropped they have to be put back.
    cache.sessions = std::move(kept);
    if (dropped == 0) return;
    cache.index.rebuild(cache.sessions);
    cache.metadata.totalSessions = std::int64_t(cache.sessions.size());
    // The list is newest first, so the last session is the earliest. front() and back() are
    // undefined on an empty list, hence the check.
    if (!cache.sessions.empty())
        cache.metadata.dateRange = {cache.sessions.back().created, cache.sessions.front().created};
    logger_.info("Pruned " + std::to_string(dropped) + " old sessions (kept " +
                 std::to_string(cache.sessions.size()) + " within " + std::to_string(days) + " days)");
}

}  // namespace wharfside
