/*
 * Keeps a mutex-guarded list of started processes, each with its file and start time, and matches
 * a given handle against the entries still running.
 */
#include "ProcessStarts.h"

#include <algorithm>

namespace wharfside::platform {

ProcessStarts& ProcessStarts::shared() {
    static ProcessStarts starts;
    return starts;
}

void ProcessStarts::record(std::shared_ptr<const ProcessHandle> process, const FileIdentity& program) {
    if (!process) return;
    // Read while it runs: the start time names this process, not one that has its id later.
    auto startTime = processStartTime(process->pid());
    // This check must follow the read: a process alive now held its id all along, so the time read
    // is its own.
    if (!process->isAlive()) startTime.reset();
    std::lock_guard guard(lock_);
    std::erase_if(started_, [](const Start& kept) { return !kept.process->isAlive(); });
    // Ended entries are gone by here, so only with 256 still kept does the 257th push out the
    // oldest, which `startedHere` then no longer recognises.
    if (started_.size() >= kMaximumKept) started_.erase(started_.begin());
    started_.push_back({std::move(process), program, startTime});
}

bool ProcessStarts::startedHere(const ProcessHandle& process) const {
    // Read before locking, so other threads do not wait on it.
    const auto image = process.image();
    if (!image) return false;
    std::lock_guard guard(lock_);
    return std::any_of(started_.begin(), started_.end(), [&](const Start& kept) {
        return kept.process->pid() == process.pid() && kept.process->isAlive() && kept.startTime &&
               image->startTime == *kept.startTime && image->executable == kept.program;
    });
}

}  // namespace wharfside::platform
