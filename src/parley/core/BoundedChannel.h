#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <stop_token>

#include "parley/core/Deadline.h"

namespace wharfside::parley {

// A queue between threads with a fixed capacity that never grows: a value offered to a full queue is
// refused and the waiting ones stay. Finishing ends it, with or without an error; the reader gets the
// values already queued first, then the end. Safe from any thread.
template <class T>
class BoundedChannel {
  public:
    enum class Offer { queued, full, ended };

    explicit BoundedChannel(std::size_t capacity) : capacity_(capacity) {}

    Offer offer(T value) {
        std::lock_guard guard(lock_);
        if (finished_) return Offer::ended;
        if (values_.size() >= capacity_) return Offer::full;
        values_.push_back(std::move(value));
        changed_.notify_all();
        return Offer::queued;
    }

    // Ends the channel; later offers are refused. `error` is what the reader gets after the queued
    // values (nothing: a normal end); `dropQueued` throws the queued values away. Only the first
    // finish counts.
    void finish(std::exception_ptr error = nullptr, bool dropQueued = false) {
        std::lock_guard guard(lock_);
        if (finished_) return;
        finished_ = true;
        error_ = std::move(error);
        if (dropQueued) values_.clear();
        changed_.notify_all();
    }

    // The oldest value, waiting for one. Nothing once the channel ended normally and is empty; the
    // finishing error once it ended with one. A stop requested through `cancellation` fails the wait
    // with CancellationError.
    std::optional<T> next(std::stop_token cancellation = {}) {
        std::unique_lock guard(lock_);
        if (!changed_.wait(guard, cancellation, [this] { return !values_.empty() || finished_; }))
            throw CancellationError();
        if (values_.empty()) {
            if (error_) std::rethrow_exception(error_);
            return std::nullopt;
        }
        T value = std::move(values_.front());
        values_.pop_front();
        return value;
    }

    std::size_t waiting() const {
        std::lock_guard guard(lock_);
        return values_.size();
    }
    bool finished() const {
        std::lock_guard guard(lock_);
        return finished_;
    }

  private:
    const std::size_t capacity_;
    mutable std::mutex lock_;
    std::condition_variable_any changed_;
    std::deque<T> values_;
    bool finished_ = false;
    std::exception_ptr error_;
};

}  // namespace wharfside::parley
