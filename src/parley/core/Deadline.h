#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

namespace wharfside::parley {

// An operation ended because its caller stopped it (through its std::stop_token).
class CancellationError : public std::exception {
  public:
    const char* what() const noexcept override { return "cancelled"; }
};

inline void checkCancellation(const std::stop_token& cancellation) {
    if (cancellation.stop_requested()) throw CancellationError();
}

// One-shot timers on a background thread. Waits take one, so tests decide when time passes.
class TimerSource {
  public:
    virtual ~TimerSource() = default;
    // Calls `fire` once, on a thread of the source, `seconds` after now. Returns a handle for disarm.
    virtual std::uint64_t arm(double seconds, std::function<void()> fire) = 0;
    // The timer will not fire; nothing happens when it already fired. Never waits for a running one.
    virtual void disarm(std::uint64_t handle) = 0;

    // One thread for the whole process, on the monotonic clock, made on first use.
    static TimerSource& system();
};

// The timer behind one wait: armed at most once, completed at most once, by whichever of its expiry
// and its cancellation comes first. The waiting side is resumed outside the lock.
class DeadlineTimer : public std::enable_shared_from_this<DeadlineTimer> {
  public:
    // Resumed once: with nothing (expired) or with the error (cancelled).
    using Continuation = std::function<void(std::exception_ptr)>;

    static std::shared_ptr<DeadlineTimer> make(TimerSource& source);

    // Arms the timer; a timer cancelled before resumes `continuation` with a cancellation at once.
    void schedule(double seconds, Continuation continuation);
    // Ends the wait with a cancellation error.
    void cancel();

  private:
    explicit DeadlineTimer(TimerSource& source) : source_(source) {}
    void expire();
    void complete(std::exception_ptr error);

    TimerSource& source_;
    std::mutex lock_;
    std::optional<std::uint64_t> armed_;
    Continuation continuation_;
    bool finished_ = false;
};

// Time limits must be above 0 and at most one day.
inline constexpr double kMaximumWaitSeconds = 86400;
// Throws invalidMessage unless 0 < seconds <= 86400 (not-a-number and infinity included).
void checkTimeLimit(double seconds);

// Returns after `seconds`. invalidMessage for a limit out of range; CancellationError when
// `cancellation` is requested before or during the wait.
void wait(double seconds, std::stop_token cancellation = {}, TimerSource& timers = TimerSource::system());

namespace detail {
// Runs `operation` with a token that is stopped when the limit passes or `cancellation` is stopped.
// invalidMessage for a limit out of range (the operation does not run), timedOut when the limit
// passed first, else the operation's own outcome.
void runWithTimeout(double seconds, const std::function<void(std::stop_token)>& operation,
                    std::stop_token cancellation, TimerSource& timers);
}  // namespace detail

// Runs `operation(std::stop_token)` under a time limit and gives its result. When the limit passes
// first the operation is stopped through its token and the call fails with timedOut once it has
// returned, so nothing it started outlives the call.
template <class Operation>
auto withTimeout(double seconds, Operation&& operation, std::stop_token cancellation = {},
                 TimerSource& timers = TimerSource::system()) {
    using Result = std::invoke_result_t<Operation, std::stop_token>;
    if constexpr (std::is_void_v<Result>) {
        detail::runWithTimeout(seconds, std::forward<Operation>(operation), std::move(cancellation), timers);
    } else {
        std::optional<Result> result;
        detail::runWithTimeout(
            seconds, [&](std::stop_token token) { result.emplace(operation(std::move(token))); },
            std::move(cancellation), timers);
        return std::move(*result);
    }
}

}  // namespace wharfside::parley
