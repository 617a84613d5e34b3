/*
 * One thread takes closures from a mutex-guarded queue and runs them one after another, outside
 * the lock. An atomic start time lets other threads ask how long the current one has run.
 */
#include "widgets/trash/TrashWorker.h"

#include <chrono>

#include "platform/DiskQuestions.h"

namespace wharfside {

namespace {

std::int64_t steadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

double TrashWorker::busySeconds() const {
    const std::int64_t since = busySince_.load();
    return since < 0 ? 0 : static_cast<double>(steadyMilliseconds() - since) / 1000;
}

// thread_ is the last member declared, so the mutex, queue and flag exist before runLoop() touches
// them.
TrashWorker::TrashWorker() : thread_([this] { runLoop(); }) {}

TrashWorker::~TrashWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void TrashWorker::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void TrashWorker::runLoop() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // The wait ends with an empty queue only when stopping, so work queued before that
            // still runs first.
            if (queue_.empty()) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        const platform::DiskWorkUnderWay underWay;
        busySince_ = steadyMilliseconds();
        work();
        busySince_ = -1;
    }
}

}  // namespace wharfside
