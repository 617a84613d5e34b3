#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace wharfside {

// One thread that runs the trash's disk work in the order it was handed in: counts, moves and
// emptying, which may wait on the disk or on the trash service, never hold up the main thread.
// Ending it finishes the work already handed in.
class TrashWorker {
  public:
    TrashWorker();
    ~TrashWorker();
    TrashWorker(const TrashWorker&) = delete;
    TrashWorker& operator=(const TrashWorker&) = delete;

    void post(std::function<void()> work);
    // How long the work under way has run, in seconds; 0 while none runs. Any thread.
    double busySeconds() const;

  private:
    void runLoop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    // When the work under way began (steady clock, milliseconds); -1 while none runs.
    std::atomic<std::int64_t> busySince_{-1};
    std::thread thread_;
};

}  // namespace wharfside
