/*
 * Stores one downloaded schedule on disk as a small versioned JSON record and reads it back. A
 * save first copies the present file aside, then encodes the new record and swaps it in. A load
 * checks presence, readability, record form and version in turn, and gives up at the first that
 * fails. Both work straight on the files, so the object keeps no schedule in memory between calls.
 */
#include "widgets/worldcup/WCScheduleCache.h"

#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/JsonCoding.h"
#include "platform/Paths.h"

namespace wharfside {

template <>
struct Coder<WCScheduleCacheData> {
    // The braces fill the struct by position, so the order here must follow its fields. The
    // version is just read; load() judges it.
    static WCScheduleCacheData decode(JsonView v, const CodingPath& path) {
        const ObjectReader r(v, path);
        return {r.required<std::int64_t>("version"), r.required<Date>("lastFetched"),
                stringFromBytes(r.required<Bytes>("payload"))};
    }
    static Json encode(const WCScheduleCacheData& d) {
        return JsonObject()
            .set("version", d.version)
            .set("lastFetched", d.lastFetched)
            .set("payload", base64Encode(bytesFromString(d.payload)));
    }
};

WCScheduleCache::WCScheduleCache() : WCScheduleCache(platform::Paths::applicationSupport()) {}

WCScheduleCache::WCScheduleCache(const std::filesystem::path& folder)
    : fileURL_(folder / "worldcup_schedule.json"),
      backupURL_(folder / "worldcup_schedule.json.backup"),
      logger_("WCScheduleCache") {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
}

std::optional<WCScheduleCacheData> WCScheduleCache::load() const {
    std::error_code error;
    // With the error code passed in, a failed lookup also counts as no file and ends here without
    // a log entry.
    if (!std::filesystem::exists(fileURL_, error)) return std::nullopt;
    const auto text = platform::readWholeFile(fileURL_);
    if (!text) {
        logger_.error("Load failed: The file \"worldcup_schedule.json\" couldn't be read.");
        return std::nullopt;
    }
    WCScheduleCacheData data;
    try {
        data = decodeJsonText<WCScheduleCacheData>(*text);
    } catch (const DecodeError& failure) {
        logger_.error(std::string("Load failed: ") + failure.what());
        return std::nullopt;
    }
    if (data.version != WCScheduleCacheData::kVersion) {
        logger_.error("Version mismatch, discarding");
        return std::nullopt;
    }
    return data;
}

void WCScheduleCache::save(const std::string& payload, Date fetchedAt) const {
    std::error_code ignored;
    if (std::filesystem::exists(fileURL_, ignored)) {
        // copy_file without options refuses an existing target, so the old backup has to go first.
        // Errors here do not stop the save. After saves A, B and C the file holds C and the backup
        // B.
        std::filesystem::remove(backupURL_, ignored);
        std::filesystem::copy_file(fileURL_, backupURL_, ignored);
    }
    const std::string text =
        writeJson(encodeJson(WCScheduleCacheData{WCScheduleCacheData::kVersion, fetchedAt, payload}));
    platform::writeFileAtomically(fileURL_, text);
    logger_.info("Saved schedule (" + std::to_string(payload.size()) + " bytes payload)");
}

}  // namespace wharfside
