#include "RecordingSystemDock.h"

namespace wharfside::platform::sim {

RecordingSystemDock::RecordingSystemDock(std::filesystem::path file) : file_(std::move(file)) {}

CommandResult RecordingSystemDock::run(const std::string& program, const std::vector<std::string>& arguments,
                                       std::chrono::milliseconds timeout) {
    Interceptor interceptor;
    {
        std::lock_guard lock(mutex_);
        history_.push_back({program, arguments});
        interceptor = interceptor_;
    }
    if (interceptor)
        if (auto result = interceptor({program, arguments})) return *result;
    return file_.run(program, arguments, timeout);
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
