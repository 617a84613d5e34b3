#include "ProcessStarts.h"

#include <algorithm>

namespace wharfside::platform {

ProcessStarts& ProcessStarts::shared() {
    static ProcessStarts starts;
    return starts;
}

void ProcessStarts::record(std::shared_ptr<const ProcessHandle> process) {
    if (!process) return;
    std::lock_guard guard(lock_);
    std::erase_if(started_, [](const auto& kept) { return !kept->isAlive(); });
    if (started_.size() >= kMaximumKept) started_.erase(started_.begin());
    started_.push_back(std::move(process));
}

bool ProcessStarts::startedHere(const ProcessHandle& process) const {
    std::lock_guard guard(lock_);
    return process.isAlive() && std::any_of(started_.begin(), started_.end(), [&](const auto& kept) {
               return kept->pid() == process.pid() && kept->isAlive();
           });
}

}  // namespace wharfside::platform
