#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Date.h"

namespace wharfside {

// The cloud shelf's sync log: "shelf-cloud-sync.log" and its rotated copy "shelf-cloud-sync.1.log"
// in the application's state folder, one entry a line, each beginning with its time stamp. One
// process-wide lock guards both files: the shelf's writer holds it for every append, readers for
// their whole pass.
class ShelfCloudSyncLog {
  public:
    static constexpr const char* kFileName = "shelf-cloud-sync.log";
    static constexpr const char* kRotatedFileName = "shelf-cloud-sync.1.log";

    ShelfCloudSyncLog();
    explicit ShelfCloudSyncLog(std::filesystem::path folder);

    std::filesystem::path logFile() const { return folder_ / kFileName; }
    std::filesystem::path rotatedLogFile() const { return folder_ / kRotatedFileName; }

    static std::mutex& lock();

    // Taking the lock once: removes from both files the entries stamped before `since` (a file left
    // without entries is deleted) and gives what is left of both, sorted, oldest first. A missing
    // file gives nothing; a file that is not UTF-8 gives nothing and is left as it is. Failures to
    // rewrite or delete are ignored.
    std::vector<std::string> pruneAndRead(Date since) const;

    // Whether a line stays at `since`: when the text before its first blank is no time stamp with
    // fractional seconds ("2026-05-01T10:00:00.250Z"), or one at or after `since`.
    static bool keeps(std::string_view line, Date since);

  private:
    std::filesystem::path folder_;
};

}  // namespace wharfside
