/*
 * Sends each log message to the terminal, to an optional rotating file and to observers in memory.
 * `Log::write` bounds the message once and hands it to all of them; terminal and file get it
 * escaped to one line, observers get it unescaped. The destinations live in one process-wide
 * registry, whose mutex guards the observer maps, while the file logger is swapped atomically.
 * `logFileLine` and `parseLogFileLine` are a pair: a change to the line format or the escapes in
 * one needs the same change in the other.
 */
#include "Log.h"
#include "LogConsole.h"
#include "LogFileFormat.h"
#include "platform/FileCallPath.h"

#include <fcntl.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>

namespace wharfside::platform {

namespace {

// The terminal logger is there from the start; `fileLogger` stays null until `startFileLogging`
// succeeds, so its users test it first.
struct Registry {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    // The log file: one line per record as the log export reads it back (no pattern of its own).
    std::shared_ptr<spdlog::logger> fileLogger;
    std::map<std::size_t, Log::Observer> observers;
    std::map<std::size_t, TimedLogObserver> timedObservers;
    // Counts for both observer maps, so a token is given out once and means nothing to the other
    // map. 0 is never given.
    std::size_t nextToken = 1;

    Registry() {
        logger = std::make_shared<spdlog::logger>("wharfside",
                                                  std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %^%l%$ %v");
        logger->set_level(spdlog::level::debug);
        logger->flush_on(spdlog::level::err);
    }
};

// Made at the first use, which lets code that runs before `main` log as well.
Registry& registry() {
    static Registry instance;
    return instance;
}

spdlog::level::level_enum spdlogLevel(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return spdlog::level::debug;
        case LogLevel::info:
            return spdlog::level::info;
        // spdlog has no level between info and warning that would fit, so notice shares info; the
        // file line still carries the level's own name.
        case LogLevel::notice:
            return spdlog::level::info;
        case LogLevel::error:
            return spdlog::level::err;
        case LogLevel::fault:
            return spdlog::level::critical;
    }
    return spdlog::level::info;
}

// Appends `text` as one line (see `oneLine`) to `out`, stopping before `out` would pass `limit`
// bytes, always at a character's end; returns how many bytes of `text` it took.
std::size_t appendOneLine(std::string& out, std::string_view text, std::size_t limit) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto hex = [&out](unsigned char c) {
        out += "\\x";
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
    };
    // Spans without anything to escape are copied whole.
    std::size_t from = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        const auto next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        // The C1 controls (U+0080..U+009F), which terminals take for escape sequences as well.
        const bool c1 = c == 0xC2 && next >= 0x80 && next <= 0x9F;
        const bool escaped = c == '\\' || (c < 0x20 && c != '\t') || c == 0x7F || c1;
        std::size_t length = 1;
        if (!escaped)
            length = std::min<std::size_t>(c >= 0xF0   ? 4
                                           : c >= 0xE0 ? 3
                                           : c >= 0xC0 ? 2
                                                       : 1,
                                           text.size() - at);
        // Bytes the output grows by: 8 for a C1 control (\xc2\x85), 2 for a backslash or line
        // break, 4 for another control byte (\x1b), otherwise the character's own length.
        const std::size_t written = c1 ? 8 : c == '\\' || c == '\n' || c == '\r' ? 2 : escaped ? 4 : length;
        // `at - from` is the span passed over but not yet copied; it counts against the limit too.
        // With an empty `out` and a limit of 3, "ab" and a line break stop at the break, as 2 + 2
        // exceeds 3: "ab" is written and 2 returned.
        if (out.size() + (at - from) + written > limit) break;
        if (!escaped) {
            at += length;
            continue;
        }
        out.append(text.substr(from, at - from));
        // The backslash itself is escaped so that a message that really contains \n as two
        // characters is not read back as a line break.
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            hex(c);
            if (c1) hex(next);
        }
        at += c1 ? 2 : 1;
        from = at;
    }
    out.append(text.substr(from, at - from));
    return at;
}

std::string logCutNote(std::size_t leftOut) {
    return "… (" + std::to_string(leftOut) + " more bytes)";
}

}  // namespace

// The limit applies to the escaped text, while the note counts the bytes of the original left out.
// The note comes on top of the limit; the extra 32 bytes reserved are for it.
std::string loggableText(std::string_view text, std::size_t limit) {
    std::string out;
    out.reserve(std::min(text.size(), limit) + 32);
    const std::size_t taken = appendOneLine(out, text, limit);
    if (taken < text.size()) out += logCutNote(text.size() - taken);
    return out;
}

Log::Log(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

Log::Log(std::string category) : Log(std::string(kSubsystem), std::move(category)) {}

void Log::write(LogLevel level, std::string_view given) const {
    // Messages carry names, addresses and answers from outside: each is kept to a bounded size, the
    // file escapes its line breaks, and the terminal gets no control character at all.
    std::string kept;
    if (given.size() > kMessageLimit) {
        // `given[end]` is the first byte left out. If it continues a character, the cut moves back
        // to that character's first byte: an "é" lying across the limit is left out whole.
        std::size_t end = kMessageLimit;  // back to the start of a character
        while (end > 0 && (static_cast<unsigned char>(given[end]) & 0xC0) == 0x80) --end;
        kept = std::string(given.substr(0, end)) + logCutNote(given.size() - end);
        given = kept;
    }
    const std::string_view message = given;
    auto& r = registry();
    std::vector<Observer> observers;
    std::vector<TimedLogObserver> timedObservers;
    {
        // The observers are copied under the lock and called without it, so that one may log or
        // add and remove observers without a deadlock. The price is that an observer can still be
        // called shortly after its removal, by a write that had copied it before.
        std::lock_guard lock(r.mutex);
        for (const auto& [token, observer] : r.observers) observers.push_back(observer);
        for (const auto& [token, observer] : r.timedObservers) timedObservers.push_back(observer);
    }
    // The text is passed as an argument, never as the format, so braces in a message are printed
    // as they are.
    r.logger->log(spdlogLevel(level), "[{}:{}] {}", subsystem_, category_, oneLine(message));
    auto file = std::atomic_load(&r.fileLogger);
    if (file || !timedObservers.empty()) {
        // Built once, so that the file and every timed observer get the same time for a message.
        const TimedLogRecord timed{
            std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()),
            subsystem_, category_, logLevelName(level), std::string(message)};
        if (file) file->log(spdlogLevel(level), "{}", logFileLine(timed));
        for (const auto& observer : timedObservers) observer(timed);
    }
    if (observers.empty()) return;
    LogRecord record{subsystem_, category_, level, std::string(message)};
    for (const auto& observer : observers) observer(record);
}

// Changes the terminal only; the file and the observers go on getting every level. As notice and
// info are one level to spdlog, choosing notice still shows info.
void setLogConsoleLevel(LogLevel level) {
    registry().logger->set_level(spdlogLevel(level));
}

bool Log::startFileLogging(const std::filesystem::path& folder) {
    // A failure here is not final: opening the file decides. The code is kept because it gives the
    // better reason if that fails too.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The log is the user's own: what it records of names, paths and peers is no one else's to read.
    spdlog::file_event_handlers privateFile;
    // Creates the file with owner-only permissions before spdlog opens it, as spdlog's own open
    // would leave them to the umask. spdlog calls both hooks at each open, so they also cover the
    // new file after a rotation.
    privateFile.before_open = [](const spdlog::filename_t& file) {
        const int descriptor =
            ::open(platform::fileCallPath(file), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW,
                   S_IRUSR | S_IWUSR);
        if (descriptor >= 0) ::close(descriptor);
    };
    // A file left from an earlier run keeps the permissions it had, so they are set again on the
    // open stream.
    privateFile.after_open = [](const spdlog::filename_t&, std::FILE* stream) {
        ::fchmod(::fileno(stream), S_IRUSR | S_IWUSR);
    };
    std::shared_ptr<spdlog::sinks::rotating_file_sink_mt> sink;
    try {
        // A new file is begun at 5 MiB and three old ones are kept, about 20 MiB in all. `false`
        // continues the existing file at the start instead of rotating it.
        sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>((folder / "wharfside.log").string(),
                                                                      5 * 1024 * 1024, 3, false, privateFile);
    } catch (const std::exception& error) {
        // A folder that cannot be written (read-only, a file in its place) leaves the program
        // running with the terminal's log alone, which says so once.
        const std::string reason = ec ? ec.message() : std::string(error.what());
        Log(std::string(kSubsystem), "Log")
            .error("No log file: " + folder.string() + " cannot be written (" + reason +
                   "); this run logs to the terminal only");
        return false;
    }
    auto file = std::make_shared<spdlog::logger>("wharfside-file", std::move(sink));
    // The text alone: `logFileLine` has already put time, level and names in front, and a prefix
    // from spdlog would make the line unreadable to `parseLogFileLine`.
    file->set_pattern("%v");
    file->set_level(spdlog::level::debug);
    // Debug lines may wait in the buffer until a line of info or above flushes them.
    file->flush_on(spdlog::level::info);
    // Published only once it is set up. A thread still writing to a logger replaced here holds its
    // own reference to it.
    std::atomic_store(&registry().fileLogger, std::move(file));
    return true;
}

std::size_t Log::addObserver(Observer observer) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const auto token = r.nextToken++;
    r.observers.emplace(token, std::move(observer));
    return token;
}

void Log::removeObserver(std::size_t token) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.observers.erase(token);
}

// Shared between the capture and its observer, so that a write still calling the observer while
// the capture is destroyed finds the mutex and the list alive.
struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<LogRecord> records;
};

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
    // Captures the state and not `this`, for the same reason.
    token_ = Log::addObserver([state = state_](const LogRecord& record) {
        std::lock_guard lock(state->mutex);
        state->records.push_back(record);
    });
}

LogCapture::~LogCapture() {
    Log::removeObserver(token_);
}

std::vector<LogRecord> LogCapture::records() const {
    std::lock_guard lock(state_->mutex);
    return state_->records;
}

std::vector<std::string> LogCapture::messages(std::string_view category) const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> result;
    for (const auto& record : state_->records)
        if (category.empty() || record.category == category) result.push_back(record.message);
    return result;
}

// Compares the whole message as observers get it: unescaped, and with the cut note if it was too
// long. `mentions` looks for a part of it. An empty category matches all.
bool LogCapture::contains(std::string_view message, std::string_view category) const {
    std::lock_guard lock(state_->mutex);
    for (const auto& record : state_->records)
        if (record.message == message && (category.empty() || record.category == category)) return true;
    return false;
}

bool LogCapture::mentions(std::string_view text, std::string_view category) const {
    std::lock_guard lock(state_->mutex);
    for (const auto& record : state_->records)
        if (record.message.find(text) != std::string::npos &&
            (category.empty() || record.category == category))
            return true;
    return false;
}

std::string oneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    // Without a limit the text is always taken to its end, so the returned count is of no use
    // here.
    appendOneLine(line, text, std::string::npos);
    return line;
}

void writeConsoleLine(std::string_view line) {
    writeOneLineToConsole(oneLine(line));
}

namespace {
// Governs standard output only; traces go to the file either way.
std::atomic<bool> consoleTracesShown{true};
}  // namespace

void setConsoleTracesShown(bool shown) {
    consoleTracesShown = shown;
}

// `line` must have been through `oneLine`, as `writeConsoleLine` does. These traces pass by the
// terminal logger and the observers, so neither the console level nor a `LogCapture` affects them.
void writeOneLineToConsole(std::string_view line) {
    // The file keeps every trace as a debug line of its own; `line` is escaped already.
    if (auto file = std::atomic_load(&registry().fileLogger)) {
        // The message stays empty and the line is added behind the prefix: as the message it would
        // be escaped a second time, turning each backslash into two.
        const TimedLogRecord timed{
            std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()),
            std::string(Log::kSubsystem),
            "Console",
            logLevelName(LogLevel::debug),
            {}};
        file->log(spdlog::level::debug, "{}{}", logFileLine(timed), line);
    }
    if (consoleTracesShown) std::cout << line << std::endl;
}

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return "debug";
        case LogLevel::info:
            return "info";
        case LogLevel::notice:
            return "notice";
        case LogLevel::error:
            return "error";
        case LogLevel::fault:
            return "fault";
    }
    return "info";
}

std::string logFileLine(const TimedLogRecord& record) {
    const auto since = record.time.time_since_epoch();
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // Rounds down before 1970 too, where division rounds towards zero: -1 ms gives second -1 and,
    // below, millisecond 999, so 23:59:59.999 on the last day of 1969.
    const std::time_t seconds = static_cast<std::time_t>(millis / 1000 - (millis % 1000 < 0 ? 1 : 0));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::string line =
        fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z [{}] [{}] [{}] ", utc.tm_year + 1900,
                    utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                    ((millis % 1000) + 1000) % 1000, record.level, record.subsystem, record.category);
    line += oneLine(record.message);
    return line;
}

// Gives none for a line that does not start as `logFileLine` writes it, for example one from
// another program. The size test comes first, as the fixed positions after it are read unchecked.
std::optional<TimedLogRecord> parseLogFileLine(std::string_view line) {
    // The fixed part: 24 characters of time, then three bracketed fields.
    if (line.size() < 25 || line[4] != '-' || line[7] != '-' || line[10] != 'T' || line[13] != ':' ||
        line[16] != ':' || line[19] != '.' || line[23] != 'Z' || line[24] != ' ')
        return std::nullopt;
    // Digits only: a sign or a space gives none.
    const auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (line[i] < '0' || line[i] > '9') return std::nullopt;
            value = value * 10 + (line[i] - '0');
        }
        return value;
    };
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2), hour = number(11, 2),
               minute = number(14, 2), second = number(17, 2), millis = number(20, 3);
    if (!year || !month || !day || !hour || !minute || !second || !millis) return std::nullopt;
    std::tm utc{};
    utc.tm_year = *year - 1900;
    utc.tm_mon = *month - 1;
    utc.tm_mday = *day;
    utc.tm_hour = *hour;
    utc.tm_min = *minute;
    utc.tm_sec = *second;
    // Takes the fields as UTC, as they were written; `mktime` would shift them by the local time
    // zone.
    const std::time_t seconds = timegm(&utc);
    TimedLogRecord record;
    record.time = std::chrono::system_clock::time_point(std::chrono::seconds(seconds)) +
                  std::chrono::milliseconds(*millis);
    std::size_t at = 25;
    std::string* fields[] = {&record.level, &record.subsystem, &record.category};
    for (std::string* field : fields) {
        if (at >= line.size() || line[at] != '[') return std::nullopt;
        // A field ends at the first "] ". The writer puts that space after the category even when
        // the message is empty, so `at` may then equal the line's size and the message comes out
        // empty.
        const auto close = line.find("] ", at);
        if (close == std::string_view::npos) return std::nullopt;
        *field = std::string(line.substr(at + 1, close - at - 1));
        at = close + 2;
    }
    record.message.reserve(line.size() - at);
    // Lower case only, as the writer's digits are.
    const auto hexDigit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    for (std::size_t i = at; i < line.size(); ++i) {
        // Tried before the two-character escapes, which would turn \x1b into "x1b".
        if (line[i] == '\\' && i + 3 < line.size() && line[i + 1] == 'x' && hexDigit(line[i + 2]) >= 0 &&
            hexDigit(line[i + 3]) >= 0) {
            record.message += static_cast<char>(hexDigit(line[i + 2]) * 16 + hexDigit(line[i + 3]));
            i += 3;
        } else if (line[i] == '\\' && i + 1 < line.size()) {
            // Both characters are consumed together, so in \\n the second backslash does not start
            // an escape: the result is a backslash and an n. A single backslash at the very end is
            // kept as it is.
            const char next = line[++i];
            record.message += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            record.message += line[i];
        }
    }
    return record;
}

std::size_t addTimedLogObserver(TimedLogObserver observer) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const auto token = r.nextToken++;
    r.timedObservers.emplace(token, std::move(observer));
    return token;
}

void removeTimedLogObserver(std::size_t token) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.timedObservers.erase(token);
}

}  // namespace wharfside::platform
