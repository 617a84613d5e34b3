#include "Log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <map>
#include <mutex>

namespace wharfside::platform {

namespace {

struct Registry {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    std::map<std::size_t, Log::Observer> observers;
    std::size_t nextToken = 1;

    Registry() {
        logger = std::make_shared<spdlog::logger>("wharfside",
                                                  std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %^%l%$ %v");
        logger->set_level(spdlog::level::debug);
        logger->flush_on(spdlog::level::err);
    }
};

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
        case LogLevel::notice:
            return spdlog::level::info;
        case LogLevel::error:
            return spdlog::level::err;
        case LogLevel::fault:
            return spdlog::level::critical;
    }
    return spdlog::level::info;
}

}  // namespace

Log::Log(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

Log::Log(std::string category) : Log(std::string(kSubsystem), std::move(category)) {}

void Log::write(LogLevel level, std::string_view message) const {
    auto& r = registry();
    std::vector<Observer> observers;
    {
        std::lock_guard lock(r.mutex);
        for (const auto& [token, observer] : r.observers) observers.push_back(observer);
    }
    r.logger->log(spdlogLevel(level), "[{}:{}] {}", subsystem_, category_, message);
    if (observers.empty()) return;
    LogRecord record{subsystem_, category_, level, std::string(message)};
    for (const auto& observer : observers) observer(record);
}

void Log::startFileLogging(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>((folder / "wharfside.log").string(),
                                                                       5 * 1024 * 1024, 3);
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.logger->sinks().push_back(sink);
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

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<LogRecord> records;
};

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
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

}  // namespace wharfside::platform
