#include "integrations/ParleySnapshotCache.h"

#include "parley/core/Deadline.h"
#include "platform/MainQueue.h"

namespace wharfside {

parley::JSONValue ParleySnapshotCache::current(const Build& build, std::stop_token cancellation) {
    std::unique_lock guard(lock_);
    if (held_ && heldGeneration_ == generation_) return *held_;
    parley::checkCancellation(cancellation);
    if (!building_) {
        building_ = true;
        const Attempt attempt = ++attempts_;
        const Generation built = generation_;
        if (platform::MainQueue::isMainThread()) {
            guard.unlock();
            runBuild(build, built, attempt);
            guard.lock();
        } else {
            // The cache outlives the build: its owner keeps it while the provider's calls run.
            platform::MainQueue::async([self = shared_from_this(), build, built, attempt] {
                self->runBuild(build, built, attempt);
            });
        }
    }
    // The build under way began after this read: its snapshot answers it, also when the docks
    // changed again meanwhile, so a read never waits for a quiet moment.
    const Attempt awaited = attempts_;
    if (!changed_.wait(guard, cancellation, [&] { return finished_ >= awaited; }))
        throw parley::CancellationError();
    if (heldAttempt_ >= awaited) return *held_;
    std::rethrow_exception(failure_);
}

void ParleySnapshotCache::runBuild(const Build& build, Generation built, Attempt attempt) {
    std::optional<parley::JSONValue> snapshot;
    std::exception_ptr failure;
    try {
        snapshot = build();
    } catch (...) {
        failure = std::current_exception();
    }
    const std::lock_guard guard(lock_);
    building_ = false;
    finished_ = attempt;
    if (snapshot) {
        held_ = std::move(snapshot);
        heldGeneration_ = built;
        heldAttempt_ = attempt;
    } else {
        failure_ = failure;
    }
    changed_.notify_all();
}

void ParleySnapshotCache::invalidate() {
    const std::lock_guard guard(lock_);
    ++generation_;
}

ParleySnapshotCache::Generation ParleySnapshotCache::generation() const {
    const std::lock_guard guard(lock_);
    return generation_;
}

void ParleySnapshotCache::offer(Generation built, parley::JSONValue snapshot) {
    const std::lock_guard guard(lock_);
    if (built != generation_) return;
    held_ = std::move(snapshot);
    heldGeneration_ = built;
}

}  // namespace wharfside
