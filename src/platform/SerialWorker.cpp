/*
 * Feeds a queue of jobs to one thread, which shares ownership of the queue, lock and stop flag
 * with the worker, so they outlive the worker while jobs remain.
 */
#include "platform/SerialWorker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace wharfside::platform {

struct SerialWorker::State {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread thread;

    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock guard(lock);
                wake.wait(guard, [this] { return stopping || !jobs.empty(); });
                // Reached with an empty queue only when stopping; jobs still queued at that moment
                // are run first.
                if (jobs.empty()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Runs outside the lock, so post() and the destructor need not wait for a long job,
            // and a job may post another.
            job();
        }
    }
};

SerialWorker::SerialWorker() : state_(std::make_shared<State>()) {
    state_->thread = std::thread([state = state_] { state->run(); });
}

SerialWorker::~SerialWorker() {
    {
        const std::lock_guard guard(state_->lock);
        state_->stopping = true;
    }
    state_->wake.notify_one();
    // The thread holds the state itself; a job under way may wait for its user for minutes.
    state_->thread.detach();
}

void SerialWorker::post(std::function<void()> job) {
    {
        const std::lock_guard guard(state_->lock);
        state_->jobs.push_back(std::move(job));
    }
    state_->wake.notify_one();
}

}  // namespace wharfside::platform
