#include "RecordingSystemDock.h"

namespace wharfside::platform::sim {

RecordingSystemDock::RecordingSystemDock(std::filesystem::path file) : file_(std::move(file)) {}

CommandResult RecordingSystemDock::run(const std::string& program, const std::vector<std::string>& arguments,
                                       std::chrono::milliseconds timeout) {
    if (auto result = intercepted(program, arguments)) return *result;
    return file_.run(program, arguments, timeout);
}

CommandResult RecordingSystemDock::capture(const std::string& program,
                                           const std::vector<std::string>& arguments,
                                           std::chrono::milliseconds timeout) {
    if (auto result = intercepted(program, arguments)) return *result;
    return file_.capture(program, arguments, timeout);
}

std::optional<CommandResult> RecordingSystemDock::intercepted(const std::string& program,
                                                              const std::vector<std::string>& arguments) {
    Interceptor interceptor;
    {
        std::lock_guard lock(mutex_);
        history_.push_back({program, arguments});
        interceptor = interceptor_;
    }
    if (!interceptor) return std::nullopt;
    return interceptor({program, arguments});
}

std::vector<RecordingSystemDock::Command> RecordingSystemDock::history() const {
    std::lock_guard lock(mutex_);
    return history_;
}

void RecordingSystemDock::clearHistory() {
    std::lock_guard lock(mutex_);
    history_.clear();
}

void RecordingSystemDock::setInterceptor(Interceptor interceptor) {
    std::lock_guard lock(mutex_);
    interceptor_ = std::move(interceptor);
}

}  // namespace wharfside::platform::sim
