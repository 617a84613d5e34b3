/*
 * Writes optional performance lines to the log and leaves a report file behind when the process
 * crashes. The event, count and duration functions do nothing unless the switch is on; counts and
 * durations gather in shared maps under one lock, and only sampled occurrences are logged. The
 * crash part is installed once: it prepares paths and texts in advance, then hooks std::terminate
 * and five fatal signals. Both routes end in writeReport(), a shared flag lets just one of them
 * write, and control then passes to the handler that was there before.
 */
#include "PerformanceDiagnostics.h"

#include <fmt/format.h>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <typeinfo>

#include "model/CrashSymbols.h"
#include "platform/AsciiCase.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/PlatformInfo.h"
#include "platform/UserDefaults.h"

namespace wharfside::PerformanceDiagnostics {

// ---- The switch and the event lines ----

bool computeEnabled(const char* environmentValue, std::optional<bool> storedSetting) {
    // When the variable is set it decides alone: "0" switches diagnostics off even if the stored
    // setting is true. Case does not matter, so "TRUE" and "On" both switch them on.
    if (environmentValue) {
        const std::string value = asciiLowercased(environmentValue);
        return value == "1" || value == "true" || value == "yes" || value == "on";
    }
    return storedSetting.value_or(false);
}

// Decided at the first call and kept, so a change to the variable or the setting takes effect at
// the next start.
bool isEnabled() {
    static const bool enabled = computeEnabled(
        std::getenv("WHARFSIDE_PERF_DIAGNOSTICS"),
        platform::UserDefaults::standard().boolValue("WharfsidePerformanceDiagnosticsEnabled"));
    return enabled;
}

namespace {

const platform::Log& diagnosticsLog() {
    static const platform::Log log("com.wharfSide.performance", "Diagnostics");
    return log;
}

const platform::Log& uncaughtLog() {
    static const platform::Log log("com.wharfSide", "UncaughtException");
    return log;
}

struct Counter {
    std::int64_t sampleCount = 0;
    double totalDuration = 0;
    double maximumDuration = 0;
};

// Both maps behind one lock, held only for an update.
struct Counters {
    std::mutex lock;
    std::map<std::string, std::int64_t, std::less<>> eventCounts;
    std::map<std::string, Counter, std::less<>> durationCounters;
};

Counters& counters() {
    static Counters instance;
    return instance;
}

// "draw" in category "dock" becomes "dock:draw". Counts and durations live in separate maps, so
// the same key can be used for both without mixing them.
std::string counterKey(std::string_view event, std::string_view category) {
    std::string key(category);
    key += ':';
    key += event;
    return key;
}

// The first occurrence and then each multiple: with `every` at 100, numbers 1, 100 and 200 are
// logged. Zero and negative values are raised to 1, which logs each occurrence and avoids a
// division by zero.
bool sampled(std::int64_t occurrence, std::int64_t every) {
    return occurrence == 1 || occurrence % std::max<std::int64_t>(every, 1) == 0;
}

std::string prefix(std::string_view event, std::string_view category) {
    std::string line = "[";
    line += category;
    line += "] ";
    line += event;
    return line;
}

// The details are a callable that runs only when a line is really written, so building them costs
// nothing while diagnostics are off or the occurrence is skipped.
std::string detailsText(const Details& details) {
    return details ? details() : std::string();
}

}  // namespace

void logEvent(std::string_view event, std::string_view category, const Details& details) {
    if (!isEnabled()) return;
    diagnosticsLog().info(prefix(event, category) + " " + detailsText(details));
}

void logCount(std::string_view event, std::string_view category, std::int64_t every, const Details& details) {
    if (!isEnabled()) return;
    const std::string key = counterKey(event, category);
    std::int64_t occurrence = 0;
    {
        // The lock ends with this block, before the caller's details run. Those may then count
        // events themselves without waiting on a lock their own thread holds.
        auto& c = counters();
        std::lock_guard guard(c.lock);
        occurrence = ++c.eventCounts[key];
    }
    if (!sampled(occurrence, every)) return;
    diagnosticsLog().info(prefix(event, category) + " count=" + std::to_string(occurrence) + " " +
                          detailsText(details));
}

void recordDuration(std::string_view event, std::string_view category, std::int64_t every, double seconds,
                    const Details& details) {
    if (!isEnabled()) return;
    const std::string key = counterKey(event, category);
    // A copy taken under the lock, so that the logged figures belong together although the
    // formatting happens outside it. After samples of 0.010 s and 0.030 s the line has count=2, an
    // average of 20 ms and a maximum of 30 ms.
    Counter counter;
    {
        auto& c = counters();
        std::lock_guard guard(c.lock);
        auto& stored = c.durationCounters[key];
        stored.sampleCount += 1;
        stored.totalDuration += seconds;
        if (stored.maximumDuration <= seconds) stored.maximumDuration = seconds;
        counter = stored;
    }
    if (!sampled(counter.sampleCount, every)) return;
    diagnosticsLog().info(fmt::format("{} count={} latestMs={:f} avgMs={:f} maxMs={:f} {}",
                                      prefix(event, category), counter.sampleCount, seconds * 1000,
                                      counter.totalDuration / static_cast<double>(counter.sampleCount) * 1000,
                                      counter.maximumDuration * 1000, detailsText(details)));
}

// Does not ask isEnabled(), so these lines are logged with diagnostics off too. The map puts the
// details in key order, as in "[BadgeFlow] step a=1 b=2".
void logBadgeFlow(std::string_view step, const std::map<std::string, std::string>& details) {
    static const platform::Log log("com.wharfSide", "BadgeFlow");
    std::string line = "[BadgeFlow] ";
    line += step;
    for (const auto& [key, value] : details) line += " " + key + "=" + value;
    log.notice(line);
}

// ---- The crash reporter ----

namespace {

// Everything the report needs that would allocate, made ready at install, so that a signal handler
// only opens, writes, syncs and renames.
struct PreparedReport {
    // True only when all four texts were found and fitted; otherwise writeReport() returns without
    // touching the disk.
    bool ready = false;
    std::array<char, PATH_MAX> path{};
    // Lies in the same folder as the report, so the final rename stays within one file system.
    std::array<char, PATH_MAX> temporary{};
    std::array<char, PATH_MAX> folder{};
    std::array<char, 1024> system{};
};

template <std::size_t N>
bool copyText(std::array<char, N>& target, const std::string& text) {
    // A text of N characters is refused as well, because the terminating null needs a place.
    // Nothing is cut short, as a shortened path would name another file.
    if (text.size() >= N) return false;
    std::memcpy(target.data(), text.c_str(), text.size() + 1);
    return true;
}

PreparedReport prepareReport() {
    PreparedReport report;
    const auto location = uncaughtExceptionLogLocation();
    if (!location) return report;
    report.ready = copyText(report.path, location->string()) &&
                   copyText(report.temporary, location->string() + ".tmp") &&
                   copyText(report.folder, location->parent_path().string()) &&
                   copyText(report.system, platform::PlatformInfo::operatingSystemVersionString());
    return report;
}

// write may take only part of the text or be interrupted by a signal, so the loop goes on from
// where it stopped. A result of 0 counts as failure, or the loop might never end.
bool writeAll(int descriptor, const char* text) {
    std::size_t remaining = std::strlen(text);
    while (remaining > 0) {
        const ssize_t written = ::write(descriptor, text, remaining);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text += written;
        remaining -= static_cast<std::size_t>(written);
    }
    return true;
}

// Creates the folder and any missing parents, one component at a time, in a copy on the stack.
bool makeFolders(const char* folder) {
    std::array<char, PATH_MAX> partial{};
    const std::size_t length = std::strlen(folder);
    // For "/a/b" this makes "/a" at i = 2 and "/a/b" at i = 4. Starting at 1 passes over the
    // leading slash, which would otherwise give an empty name. A folder that already exists is no
    // error.
    for (std::size_t i = 1; i <= length; ++i) {
        if (i < length && folder[i] != '/') continue;
        std::memcpy(partial.data(), folder, i);
        partial[i] = '\0';
        if (::mkdir(partial.data(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// "2026-03-01T14:05:09Z" for now, by arithmetic alone (no time zone is read).
void formatTimestamp(std::array<char, 32>& out) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t seconds = now.tv_sec;
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division rounds toward zero, so one second before 1970 gives day 0 and -1 seconds; this
    // turns it into day -1 and 86399 seconds.
    if (rest < 0) {
        rest += 86400;
        days -= 1;
    }
    // Civil date from days since 1970-01-01.
    const std::int64_t z = days + 719468;
    // Days are counted from 1 March of year 0 and grouped into eras of 400 years, each 146097 days
    // long. With the year starting in March, the leap day falls at its end and the month
    // arithmetic needs no leap case.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // For 2026-03-01, 20513 days after 1970-01-01, z is 739981, era 5 and doe 9496. That gives yoe
    // 26, doy 0 and mp 0, hence day 1, month 3 and year 26 + 5 * 400 = 2026.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the year that began the March before, so they belong to the next
    // calendar year.
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    const std::int64_t fields[] = {year, month, day, rest / 3600, rest / 60 % 60, rest % 60};
    const int widths[] = {4, 2, 2, 2, 2, 2};
    const char separators[] = {'-', '-', 'T', ':', ':', 'Z'};
    std::size_t at = 0;
    // Digits are filled in from the right, which pads with zeros: month 3 becomes "03". The six
    // fields and their separators take 20 characters, plus the terminator.
    for (int f = 0; f < 6; ++f) {
        std::int64_t value = fields[f];
        for (int d = widths[f] - 1; d >= 0; --d) {
            out[at + static_cast<std::size_t>(d)] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        at += static_cast<std::size_t>(widths[f]);
        out[at++] = separators[f];
    }
    out[at] = '\0';
}

// The one writer of the report: the file's seven parts into a temporary file beside it, synced,
// then renamed over the old report. Without a call stack text the stack is this thread's, written
// straight from the frames. Safe in a signal handler; returns errno's value on failure, 0 on success.
int writeReport(const PreparedReport& report, const char* name, const char* reason, const char* userInfo,
                const char* callStack) {
    if (!report.ready) return 0;
    if (!makeFolders(report.folder.data())) return errno;
    // A leftover temporary file is emptied and used again, but a symbolic link under that name
    // makes the open fail. A newly created file can be read and written by its owner only.
    const int descriptor =
        ::open(report.temporary.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) return errno;
    std::array<char, 32> stamp{};
    formatTimestamp(stamp);
    // The chain stops at the first part that fails, so errno still tells why when it is read
    // below.
    bool ok = writeAll(descriptor, "Wharfside uncaught exception\ntimestamp: ") &&
              writeAll(descriptor, stamp.data()) && writeAll(descriptor, "\nos: ") &&
              writeAll(descriptor, report.system.data()) && writeAll(descriptor, "\nname: ") &&
              writeAll(descriptor, name) && writeAll(descriptor, "\nreason: ") &&
              writeAll(descriptor, reason) && writeAll(descriptor, "\nuserInfo: ") &&
              writeAll(descriptor, userInfo) && writeAll(descriptor, "\ncallStack:\n");
    if (ok && callStack) {
        ok = writeAll(descriptor, callStack);
    } else if (ok) {
        // Taken in place, so the list includes this function and its callers, and holds at most
        // 128 frames.
        void* frames[128];
        const int count = ::backtrace(frames, 128);
        CrashSymbols::writeFrames(descriptor, frames, count);
        // Every symbol ends in a line feed; the report's last line has none.
        const off_t end = ::lseek(descriptor, 0, SEEK_CUR);
        if (count > 0 && end > 0) ok = ::ftruncate(descriptor, end - 1) == 0;
    }
    // A write that returned 0 may leave errno at 0, which would pass for success; EIO stands in
    // for it.
    int failure = ok ? 0 : (errno ? errno : EIO);
    // Synced before the rename, so that the report's name does not come to stand for contents that
    // never reached the disk.
    if (ok && ::fsync(descriptor) != 0) failure = errno;
    ::close(descriptor);
    // The previous report stays whole until this moment and survives a failure, in which case only
    // the temporary file is removed.
    if (failure == 0 && ::rename(report.temporary.data(), report.path.data()) != 0) failure = errno;
    if (failure != 0) ::unlink(report.temporary.data());
    return failure;
}

// For the terminate handler and the direct call only. The signal handler drops the result, because
// building this message allocates.
void logWriteFailure(int failure) {
    if (failure != 0)
        uncaughtLog().error(std::string("Failed to write uncaught exception log: ") + std::strerror(failure));
}

// The position in this list is also the index into previousSignalActions, so both have to keep the
// same order.
constexpr std::array<int, 5> kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Filled before the handlers are installed and only read afterwards, which lets a handler use it
// without a lock.
PreparedReport installedReport;
std::terminate_handler previousTerminateHandler = nullptr;
std::array<struct sigaction, kFatalSignals.size()> previousSignalActions{};
// Set by the terminate handler: the SIGABRT that follows keeps its report.
std::atomic<bool> terminateReported{false};
// The first crash writes; another thread crashing meanwhile leaves the file to it.
std::atomic<bool> reportClaimed{false};

const char* signalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
    }
    return "signal";
}

void handleFatalSignal(int signal, siginfo_t* info, void* context) {
    // The report's system calls change errno, so the value is put back before the earlier handler
    // or the interrupted code goes on.
    const int saved = errno;
    const bool afterTerminate = signal == SIGABRT && terminateReported.load();
    if (!afterTerminate && !reportClaimed.exchange(true))
        writeReport(installedReport, signalName(signal), "<no reason>", "none", nullptr);
    // Finds the slot in which installSignalHandlers() kept the earlier action for this signal.
    std::size_t index = 0;
    while (index < kFatalSignals.size() && kFatalSignals[index] != signal) ++index;
    if (index == kFatalSignals.size()) return;
    // The earlier disposition takes the signal back. A handler runs now; the default or ignoring
    // takes effect on the signal raised again, delivered once this handler returns (for a fault,
    // the faulting instruction runs again and ends the process the same way).
    const struct sigaction& previous = previousSignalActions[index];
    ::sigaction(signal, &previous, nullptr);
    errno = saved;
    // SA_SIGINFO tells which of the two handler members is in use; they may share storage, so the
    // flag is tested before either is called.
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
        previous.sa_sigaction(signal, info, context);
    } else if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL &&
               previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr) {
        previous.sa_handler(signal);
    } else {
        ::raise(signal);
    }
}

// Turns "St13runtime_error" into "std::runtime_error" and falls back to the raw name when that
// fails. The returned text comes from malloc and is released here; free accepts null.
std::string demangled(const char* name) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && readable ? readable : name;
    std::free(readable);
    return result;
}

[[noreturn]] void handleUncaughtException() {
    // These stand when std::terminate was called with no exception in flight. A thrown int gives
    // the name "int" and keeps the placeholder reason, as it has no what().
    std::string name = "std::terminate";
    std::string reason = "<no reason>";
    if (const auto* type = abi::__cxa_current_exception_type()) name = demangled(type->name());
    if (auto current = std::current_exception()) {
        try {
            // Throwing the exception again is how its what() is reached without knowing its type
            // beforehand.
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            if (*error.what()) reason = error.what();
        } catch (...) {
        }
    }
    uncaughtLog().fault("UNCAUGHT exception name=" + name + " reason=" + reason);
    terminateReported = true;
    // A terminate handler does not return: the report is written before the earlier handler runs.
    if (!reportClaimed.exchange(true))
        logWriteFailure(writeReport(installedReport, name.c_str(), reason.c_str(), "none", nullptr));
    // The earlier handler may end the process itself; abort covers the case of none and that of
    // one that returns.
    if (previousTerminateHandler) previousTerminateHandler();
    std::abort();
}

void installSignalHandlers() {
    // The handlers run on a stack of their own, so an overflowed stack is reported too; threads
    // get theirs as they start (CrashSymbols::ensureThreadSignalStack).
    static std::array<char, 256 * 1024> alternateStack;
    stack_t stack{};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = &handleFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // No further signals are blocked while the handler runs. A second, different fault can
    // therefore enter it, and reportClaimed keeps that one from writing over the report in
    // progress.
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
        ::sigaction(kFatalSignals[i], &action, &previousSignalActions[i]);
}

}  // namespace

// None when the platform names no application support folder; prepareReport() then yields a report
// that is not ready.
std::optional<std::filesystem::path> uncaughtExceptionLogLocation() {
    const auto support = platform::Paths::applicationSupport();
    if (support.empty()) return std::nullopt;
    return support / "last-uncaught-exception.log";
}

// Writes on request, apart from any crash: it prepares paths afresh on each call and does not take
// the claim, so a later crash can still write its own report over this one.
void writeUncaughtExceptionLog(const std::string& name, const std::string& reason,
                               const std::string& userInfo, const std::string& callStack) {
    logWriteFailure(
        writeReport(prepareReport(), name.c_str(), reason.c_str(), userInfo.c_str(), callStack.c_str()));
}

void installUncaughtExceptionReporter() {
    // A second installation would record the reporter's own handlers as the earlier ones, and a
    // crash would then be passed back to them instead of onward.
    static std::once_flag once;
    std::call_once(once, [] {
        // Comes first, since a crash right after the handlers are in place already needs the
        // prepared paths.
        installedReport = prepareReport();
        // The first backtrace loads the unwinder; afterwards it allocates nothing. The symbol
        // tables are mapped now, so that a crash can name functions without allocating.
        void* frames[4];
        ::backtrace(frames, 4);
        CrashSymbols::load();
        previousTerminateHandler = std::set_terminate(&handleUncaughtException);
        installSignalHandlers();
        uncaughtLog().notice(std::string("Uncaught exception reporter installed (chained=") +
                             (previousTerminateHandler ? "true" : "false") + ")");
    });
}

}  // namespace wharfside::PerformanceDiagnostics
