#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Date.h"

namespace wharfside {

namespace platform {
class Clock;
}  // namespace platform

// The cloud shelf's sync log: "shelf-cloud-sync.log" and its rotated copy "shelf-cloud-sync.1.log"
// in the application's state folder, one entry a line, each beginning with its time stamp. One
// process-wide lock guards both files: the shelf's writer holds it for every append, readers for
// their whole pass.
class ShelfCloudSyncLog {
  public:
    static constexpr const char* kFileName = "shelf-cloud-sync.log";
    static constexpr const char* kRotatedFileName = "shelf-cloud-sync.1.log";
    static constexpr const char* kConsoleTag = "[WHARFSIDE_SHELF_CLOUD_SYNC] ";
    static constexpr const char* kCategory = "ShelfCloudSync";
    // What the file keeps (seconds) and the size at which it is rotated (bytes).
    static constexpr double kKeptSeconds = 172800;
    static constexpr std::uintmax_t kRotationBytes = 2000000;

    // The state folder on the system clock.
    ShelfCloudSyncLog();
    // The clock must outlive every entry written with it (`waitForWrites`).
    explicit ShelfCloudSyncLog(std::filesystem::path folder, const platform::Clock* clock = nullptr);
    // The program's log, made on first use.
    static const ShelfCloudSyncLog& standard();

    // One entry, "<stamp> <event> <details>": to the application log at info level, to standard
    // output after the tag, and to the file on the log's worker, which first drops entries older
    // than two days and rotates a file that reached its size. Any thread; returns before the file
    // is written, and a failure to write it is only logged.
    void log(std::string_view event, std::string_view details) const;
    // Waits until every entry handed to the worker so far is in its file.
    static void waitForWrites();

    // "2025-03-01T09:15:02.417Z": UTC with milliseconds, 24 characters.
    static std::string timeStamp(Date date);
    // The first six bytes of the SHA-256 of the name, as twelve lower-case hexadecimal digits.
    static std::string nameHash(std::string_view name);
    // "nameHash=<hash> ext=<extension in lower case, or none>": a file name without giving it away.
    static std::string nameDescriptor(std::string_view name);
    // An error's text for an entry: the account kit's errors by their case and message, others by
    // their domain, code, message and debugging text. Addresses in it keep no user part and no
    // query (a presigned address's signature), and file system errors name no paths.
    static std::string describe(const std::exception& error);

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
    void append(const std::string& line) const;

    std::filesystem::path folder_;
    const platform::Clock* clock_;
};

}  // namespace wharfside
