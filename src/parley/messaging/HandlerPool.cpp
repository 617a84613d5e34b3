#include "parley/messaging/HandlerPool.h"

#include <thread>

namespace wharfside::parley {

HandlerPool& HandlerPool::shared() {
    // Never destroyed: its threads outlive every static of the process.
    static auto* pool = new HandlerPool;
    return *pool;
}

void HandlerPool::submit(std::function<void()> work) {
    std::lock_guard guard(lock_);
    work_.push_back(std::move(work));
    // Every idle thread may already be promised to work queued before this one.
    if (idle_ < work_.size()) {
        ++threads_;
        std::thread([this] { run(); }).detach();
    } else {
        available_.notify_one();
    }
}

std::size_t HandlerPool::threads() const {
    std::lock_guard guard(lock_);
    return threads_;
}

void HandlerPool::run() {
    std::unique_lock guard(lock_);
    for (;;) {
        ++idle_;
        available_.wait(guard, [this] { return !work_.empty(); });
        --idle_;
        auto work = std::move(work_.front());
        work_.pop_front();
        guard.unlock();
        work();
        // The work's captures go before the thread waits again.
        work = nullptr;
        guard.lock();
    }
}

}  // namespace wharfside::parley
