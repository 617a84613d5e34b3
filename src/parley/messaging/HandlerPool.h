#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace wharfside::parley {

// The threads that run the contract handlers of every server in the process. A thread is added when
// work arrives and none is idle; the capacity of 128 running handlers bounds how many there can be.
// Threads wait for more work once they are done and are never stopped.
class HandlerPool {
  public:
    // The one pool of the process, made on first use and never destroyed.
    static HandlerPool& shared();

    // Runs `work` on a thread of the pool, soon.
    void submit(std::function<void()> work);
    std::size_t threads() const;

  private:
    HandlerPool() = default;
    [[noreturn]] void run();

    mutable std::mutex lock_;
    std::condition_variable available_;
    std::deque<std::function<void()>> work_;
    std::size_t threads_ = 0;
    std::size_t idle_ = 0;
};

}  // namespace wharfside::parley
