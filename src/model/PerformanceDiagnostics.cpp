#include "PerformanceDiagnostics.h"

#include <fmt/format.h>

#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/PlatformInfo.h"
#include "platform/UserDefaults.h"

namespace wharfside::PerformanceDiagnostics {

void logBadgeFlow(std::string_view step, const std::map<std::string, std::string>& details) {
    static const platform::Log log("com.wharfSide", "BadgeFlow");
    std::string line(step);
    for (const auto& [key, value] : details) line += " " + key + "=" + value;
    log.notice(line);
}

bool computeEnabled(const char* environmentValue, std::optional<bool> storedSetting) {
    if (environmentValue) {
        std::string value(environmentValue);
        std::transform(value.begin(), value.end(), value.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return value == "1" || value == "true" || value == "yes" || value == "on";
    }
    return storedSetting.value_or(false);
}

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

std::string milliseconds(double seconds) {
    return fmt::format("{:f}", seconds * 1000);
}

std::string prefix(std::string_view event, std::string_view category) {
    std::string line = "[";
    line += category;
    line += "] ";
    line += event;
    return line;
}

}  // namespace

void logEvent(std::string_view area, std::string_view event, std::string_view details) {
    if (!isEnabled()) return;
    std::string line = prefix(event, area);
    if (!details.empty()) line += " " + std::string(details);
    platform::Log("com.wharfSide.performance", std::string(area)).info(line);
}

void logCountedEvent(std::string_view area, std::string_view event, std::string_view details) {
    if (!isEnabled()) return;
    static std::mutex lock;
    static std::map<std::string, std::uint64_t, std::less<>> counts;
    std::uint64_t count = 0;
    {
        std::lock_guard guard(lock);
        count = ++counts[std::string(area) + "." + std::string(event)];
    }
    if (count != 1 && count % 10 != 0) return;
    logEvent(area, event,
             std::string(details) + (details.empty() ? "" : " ") + "count=" + std::to_string(count));
}

void logDuration(std::string_view area, std::string_view event, double seconds, std::string_view details) {
    logEvent(area, event,
             std::string(details) + (details.empty() ? "" : " ") + "ms=" + milliseconds(seconds));
}

void recordDuration(std::string_view event, std::string_view category, std::int64_t every, double seconds,
                    const Details& details) {
    if (!isEnabled()) return;
    static std::mutex lock;
    static std::map<std::string, Counter> counters;
    const std::string key = std::string(category) + ":" + std::string(event);
    Counter counter;
    {
        std::lock_guard guard(lock);
        auto& stored = counters[key];
        stored.sampleCount += 1;
        stored.totalDuration += seconds;
        if (stored.maximumDuration <= seconds) stored.maximumDuration = seconds;
        counter = stored;
    }
    const std::int64_t interval = std::max<std::int64_t>(every, 1);
    if (counter.sampleCount != 1 && counter.sampleCount % interval != 0) return;
    diagnosticsLog().info(
        prefix(event, category) + " count=" + std::to_string(counter.sampleCount) +
        " latestMs=" + milliseconds(seconds) +
        " avgMs=" + milliseconds(counter.totalDuration / static_cast<double>(counter.sampleCount)) +
        " maxMs=" + milliseconds(counter.maximumDuration) + " " + (details ? details() : std::string()));
}

namespace {

void logSampledEvent(std::string_view event, std::string_view category, std::int64_t every,
                     const std::string& details) {
    if (!isEnabled()) return;
    static std::mutex lock;
    static std::map<std::string, std::int64_t> counts;
    std::int64_t count = 0;
    {
        std::lock_guard guard(lock);
        count = ++counts[std::string(category) + ":" + std::string(event)];
    }
    const std::int64_t interval = std::max<std::int64_t>(every, 1);
    if (count != 1 && count % interval != 0) return;
    diagnosticsLog().info(prefix(event, category) + " count=" + std::to_string(count) + " " + details);
}

}  // namespace

void logAXObserverEvent(std::string_view event, int pid, std::string_view category, std::int64_t every) {
    logSampledEvent(event, category, every, "pid=" + std::to_string(pid));
}

void logAXNotificationRegistrationSkipped(int pid, std::string_view notification, std::string_view category,
                                          std::int64_t every) {
    logSampledEvent("axNotification.registrationSkipped", category, every,
                    "pid=" + std::to_string(pid) + " notification=" + std::string(notification));
}

void logAXObserverCreated(int pid, std::size_t totalObservers, std::string_view category) {
    if (!isEnabled()) return;
    diagnosticsLog().info(prefix("axObserver.created", category) + " pid=" + std::to_string(pid) +
                          " totalObservers=" + std::to_string(totalObservers));
}

std::optional<std::filesystem::path> uncaughtExceptionLogLocation() {
    const auto support = platform::Paths::applicationSupport();
    if (support.empty()) return std::nullopt;
    return support / "last-uncaught-exception.log";
}

void writeUncaughtExceptionLog(const std::string& name, const std::string& reason,
                               const std::string& userInfo, const std::string& callStack) {
    const auto location = uncaughtExceptionLogLocation();
    if (!location) return;
    const std::string content =
        "Wharfside uncaught NSException\ntimestamp: " + platform::Clock::system().now().iso8601() +
        "\nos: " + platform::PlatformInfo::operatingSystemVersionString() + "\nname: " + name +
        "\nreason: " + reason + "\nuserInfo: " + userInfo + "\ncallStack:\n" + callStack;
    try {
        std::filesystem::create_directories(location->parent_path());
        platform::writeFileAtomically(*location, content);
    } catch (const std::exception& error) {
        uncaughtLog().error(std::string("Failed to write uncaught exception log: ") + error.what());
    }
}

namespace {

std::terminate_handler previousHandler = nullptr;

std::string demangled(const char* name) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && readable ? readable : name;
    std::free(readable);
    return result;
}

std::string callStackSymbols() {
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    char** symbols = ::backtrace_symbols(frames, count);
    std::string text;
    for (int i = 0; symbols && i < count; ++i) {
        if (i > 0) text += "\n";
        text += symbols[i];
    }
    std::free(symbols);
    return text;
}

void handleUncaughtException() {
    std::string name = "std::terminate";
    std::string reason = "<no reason>";
    if (const auto* type = abi::__cxa_current_exception_type()) name = demangled(type->name());
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            if (*error.what()) reason = error.what();
        } catch (...) {
        }
    }
    uncaughtLog().fault("UNCAUGHT NSException name=" + name + " reason=" + reason);
    // A terminate handler does not return: the report is written before the earlier handler runs.
    writeUncaughtExceptionLog(name, reason, "nil", callStackSymbols());
    if (previousHandler) previousHandler();
    std::abort();
}

}  // namespace

void installUncaughtExceptionReporter() {
    static std::once_flag once;
    std::call_once(once, [] {
        previousHandler = std::set_terminate(&handleUncaughtException);
        uncaughtLog().notice(std::string("Uncaught exception reporter installed (chained=") +
                             (previousHandler ? "true" : "false") + ")");
    });
}

}  // namespace wharfside::PerformanceDiagnostics
