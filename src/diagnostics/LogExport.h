#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/DiagnosticsExport.h"
#include "platform/Clock.h"
#include "platform/LogFileFormat.h"

namespace wharfside {

// One collected log message.
struct DiagnosticsLogLine {
    Date date;
    std::string subsystem;
    std::string level;
    std::string category;
    std::string message;

    friend bool operator==(const DiagnosticsLogLine&, const DiagnosticsLogLine&) = default;
    // Earlier first; at one instant by level name, subsystem, category and message, in that order.
    bool precedes(const DiagnosticsLogLine& other) const;
    // "2026-01-31T08:15:30.250Z [info] [com.wharfSide] [Startup] message text".
    std::string exportText() const;
};

// The name of a log level by its number: "undefined", "debug", "info", "notice", "error", "fault"
// for 0 to 5, "level(<n>)" otherwise.
std::string diagnosticsLevelName(int level);
// Whether a subsystem is the application's: "com.wharfSide", "com.wharfSide.<...>" or
// "com.yourcompany.Wharfside".
bool isApplicationLogSubsystem(const std::string& subsystem);
// The application's lines among records, in their order.
std::vector<DiagnosticsLogLine> logLines(const std::vector<platform::TimedLogRecord>& records);

struct MergedLogLines {
    std::vector<DiagnosticsLogLine> lines;  // oldest first
    std::size_t omittedLineCount = 0;
};
// Joins the sources without duplicates, sorts them, and keeps the newest lines within both limits
// (a line costs its rendered bytes and a line feed); the omitted count is of distinct lines.
MergedLogLines mergeLogLines(const std::vector<std::vector<DiagnosticsLogLine>>& sources, long maxLines,
                             long maxBytes);

struct DiagnosticsLogCapture {
    Date requestedStartDate;
    std::vector<std::string> sourceNames;
    std::vector<std::string> sourceFailures;
    std::size_t omittedLineCount = 0;
    std::vector<DiagnosticsLogLine> lines;
};

// One place the recent records are read from; throws DiagnosticsExportError (logStoreUnavailable,
// logReadFailed) when it cannot be read.
struct DiagnosticsLogSource {
    std::string name;
    std::function<std::vector<platform::TimedLogRecord>(Date since)> read;
};

// Reads every source, in order; fails with the first source's error when none could be read.
DiagnosticsLogCapture captureRecentLogs(const std::vector<DiagnosticsLogSource>& sources, Date now, long maxLines,
                                        long maxBytes, double window);

// The file: ten header lines, then the kept lines (or a line saying there are none).
std::string logExportText(const std::string& version, Date exportedAt, const DiagnosticsLogCapture& capture);

// "system history": the records of "wharfside.log" and its rotated files ("wharfside.1.log", ...)
// in the folder since the date, oldest file first. logStoreUnavailable without the folder's log.
DiagnosticsLogSource logFileHistorySource(std::filesystem::path folder);

// "current process": the newest records this run wrote, kept in memory from its start (at most
// `capacity` records and about 10 MB of messages; a message longer than an export holds is skipped).
class ProcessLogHistory {
  public:
    explicit ProcessLogHistory(std::size_t capacity = 20000);
    ~ProcessLogHistory();
    ProcessLogHistory(const ProcessLogHistory&) = delete;
    ProcessLogHistory& operator=(const ProcessLogHistory&) = delete;

    std::vector<platform::TimedLogRecord> records(Date since) const;
    DiagnosticsLogSource source() const;

  private:
    struct State {
        mutable std::mutex mutex;
        std::deque<platform::TimedLogRecord> records;
        std::size_t capacity;
        std::size_t bytes = 0;
    };
    static std::vector<platform::TimedLogRecord> recent(const State& state, Date since);

    std::shared_ptr<State> state_;
    std::size_t token_;
};

struct LogExportSources {
    std::vector<DiagnosticsLogSource> sources;
    std::string version;
    const platform::Clock* clock = &platform::Clock::system();
    DiagnosticsSaveChooser chooser;
    DiagnosticsFileAccess access = DiagnosticsFileAccess::standard();
};

// Captures, then asks where to save "Wharfside-logs-<date>.log". The page's limits: 10000 lines,
// 5238784 bytes of lines and the last 18000 seconds.
std::optional<std::filesystem::path> exportLogs(const LogExportSources& sources, long maxLines = 10000,
                                                long maxBytes = 5238784, double window = 18000);

}  // namespace wharfside
