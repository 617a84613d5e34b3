#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "parley/core/Deadline.h"

namespace wharfside::parley {

// The outcome of one operation handed from the I/O thread to the thread that waits for it. Only the
// first outcome counts; later ones are dropped.
template <class T>
class Completion {
  public:
    static std::shared_ptr<Completion> make() { return std::make_shared<Completion>(); }

    bool succeed(T value) {
        std::lock_guard guard(lock_);
        if (done_) return false;
        value_.emplace(std::move(value));
        done_ = true;
        changed_.notify_all();
        return true;
    }
    bool fail(std::exception_ptr error) {
        std::lock_guard guard(lock_);
        if (done_) return false;
        error_ = std::move(error);
        done_ = true;
        changed_.notify_all();
        return true;
    }

    // The outcome. When `stop` is requested first, `onStop` runs once (outside the lock) and the wait
    // fails with CancellationError.
    T await(std::stop_token stop, const std::function<void()>& onStop) {
        {
            std::unique_lock guard(lock_);
            if (changed_.wait(guard, stop, [this] { return done_; })) return take();
        }
        if (onStop) onStop();
        throw CancellationError();
    }

  private:
    T take() {
        if (error_) std::rethrow_exception(error_);
        return std::move(*value_);
    }

    std::mutex lock_;
    std::condition_variable_any changed_;
    bool done_ = false;
    std::optional<T> value_;
    std::exception_ptr error_;
};

}  // namespace wharfside::parley
