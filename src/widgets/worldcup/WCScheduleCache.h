#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/Date.h"
#include "platform/Log.h"

namespace wharfside {

// What the cache keeps: the schedule file's bytes exactly as downloaded, and when.
struct WCScheduleCacheData {
    static constexpr std::int64_t kVersion = 1;

    std::int64_t version = kVersion;
    Date lastFetched;
    std::string payload;

    friend bool operator==(const WCScheduleCacheData&, const WCScheduleCacheData&) = default;
};

// The last downloaded schedule, "worldcup_schedule.json" in the support folder (compact JSON:
// "version", "lastFetched" in whole UTC seconds, "payload" in Base64), with the file as it was
// before the latest save beside it (".backup"). The raw bytes are kept, not the matches, so a
// changed normaliser or mapping applies to cached data too.
class WCScheduleCache {
  public:
    // The application's support folder, whatever moves the docks' files.
    WCScheduleCache();
    // Another folder (tests). A folder that cannot be made is left to fail the saves.
    explicit WCScheduleCache(const std::filesystem::path& folder);

    const std::filesystem::path& fileURL() const { return fileURL_; }
    const std::filesystem::path& backupURL() const { return backupURL_; }

    // Nothing when there is no file, or it cannot be read, is no record or of another version (each
    // but the first logged; the file stays). Never throws. The backup is never read.
    std::optional<WCScheduleCacheData> load() const;
    // Keeps the present file as the backup, then replaces the file whole. Throws EncodeError or
    // std::system_error; the file is then as it was.
    void save(const std::string& payload, Date fetchedAt) const;

  private:
    std::filesystem::path fileURL_;
    std::filesystem::path backupURL_;
    platform::Log logger_;
};

}  // namespace wharfside
