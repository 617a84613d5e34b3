#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Log.h"

namespace wharfside::platform {

// A log record with the moment it was written, to the millisecond, as the log file keeps it.
struct TimedLogRecord {
    std::chrono::system_clock::time_point time;
    std::string subsystem;
    std::string category;
    // "debug", "info", "notice", "error" or "fault"; a line read back keeps what the file says.
    std::string level;
    std::string message;

    friend bool operator==(const TimedLogRecord&, const TimedLogRecord&) = default;
};

const char* logLevelName(LogLevel level);

// One line of "wharfside.log": "2026-01-31T08:15:30.250Z [notice] [com.wharfSide] [Startup] text",
// the time in UTC, the message's backslashes and line breaks escaped so that a record stays one line.
std::string logFileLine(const TimedLogRecord& record);
// The record of such a line, its message unescaped; none for a line of another form.
std::optional<TimedLogRecord> parseLogFileLine(std::string_view line);

// Observers that receive each record with the time its file line carries. Any thread.
using TimedLogObserver = std::function<void(const TimedLogRecord&)>;
std::size_t addTimedLogObserver(TimedLogObserver observer);
void removeTimedLogObserver(std::size_t token);

}  // namespace wharfside::platform
