#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <map>
#include <thread>

#include "ParleyTestSupport.h"
#include "parley/core/Deadline.h"
#include "parley/core/HandlerCapacity.h"

namespace wharfside::parley {
namespace {

using testing::ManualTimerSource;
using testing::parleyFailureOf;

bool waitsUntil(const std::function<bool()>& condition) {
    for (int tries = 0; tries < 500 && !condition(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

TEST(Deadline, limitsOutsideOneDayAreInvalidMessage) {
    ManualTimerSource timers;
    const double refused[] = {0, -1, 86400.5, std::nan(""), std::numeric_limits<double>::infinity()};
    for (const double seconds : refused) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(parleyFailureOf([&] { wait(seconds, {}, timers); }), ParleyError::invalidMessage);
        bool ran = false;
        EXPECT_EQ(parleyFailureOf([&] {
                      withTimeout(
                          seconds, [&](std::stop_token) { ran = true; }, {}, timers);
                  }),
                  ParleyError::invalidMessage);
        EXPECT_FALSE(ran);
    }
    EXPECT_EQ(timers.armed(), 0u);
    // One day is allowed.
    std::stop_source stop;
    auto waiting = std::async(std::launch::async, [&] { wait(86400, stop.get_token(), timers); });
    ASSERT_TRUE(waitsUntil([&] { return timers.armed() == 1; }));
    timers.advance(86400);
    waiting.get();
}

TEST(Deadline, waitEndsOnceByExpiryOrCancellation) {
    ManualTimerSource timers;
    auto expiring = std::async(std::launch::async, [&] { wait(5, {}, timers); });
    ASSERT_TRUE(waitsUntil([&] { return timers.armed() == 1; }));
    timers.advance(4.9);
    EXPECT_EQ(expiring.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    timers.advance(0.1);
    expiring.get();

    std::stop_source stop;
    auto cancelled = std::async(std::launch::async, [&] { wait(5, stop.get_token(), timers); });
    ASSERT_TRUE(waitsUntil([&] { return timers.armed() == 1; }));
    stop.request_stop();
    EXPECT_THROW(cancelled.get(), CancellationError);
    EXPECT_EQ(timers.armed(), 0u);

    // Cancelled before its timer is armed: a cancellation, and no timer left behind.
    std::stop_source early;
    early.request_stop();
    EXPECT_THROW(wait(5, early.get_token(), timers), CancellationError);
    EXPECT_EQ(timers.armed(), 0u);
}

TEST(Deadline, timeoutStopsTheOperationAfterAboutTheLimit) {
    std::atomic<bool> operationCancelled = false;
    const auto begin = std::chrono::steady_clock::now();
    const auto failure = parleyFailureOf([&] {
        withTimeout(1, [&](std::stop_token stop) {
            try {
                wait(2, stop);
            } catch (const CancellationError&) {
                operationCancelled = true;
                throw;
            }
        });
    });
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    EXPECT_EQ(failure, ParleyError::timedOut);
    EXPECT_TRUE(operationCancelled);
    EXPECT_GT(elapsed, std::chrono::milliseconds(900));
    // Well before the operation's own 2 s: it was stopped, not waited out.
    EXPECT_LT(elapsed, std::chrono::milliseconds(1900));
}

TEST(Deadline, timeoutGivesTheOperationsOwnOutcome) {
    ManualTimerSource timers;
    EXPECT_EQ(withTimeout(
                  5, [](std::stop_token) { return 42; }, {}, timers),
              42);
    EXPECT_EQ(parleyFailureOf([&] {
                  withTimeout(
                      5, [](std::stop_token) { fail(ParleyError::unknownAction); }, {}, timers);
              }),
              ParleyError::unknownAction);
    EXPECT_EQ(timers.armed(), 0u);

    // The caller's own stop reaches the operation, whose failure is the result.
    std::stop_source stop;
    auto running = std::async(std::launch::async, [&] {
        withTimeout(
            5, [&](std::stop_token token) { wait(60, token, timers); }, stop.get_token(), timers);
    });
    ASSERT_TRUE(waitsUntil([&] { return timers.armed() == 2; }));
    stop.request_stop();
    EXPECT_THROW(running.get(), CancellationError);
}

TEST(HandlerCapacity, holdsAtMost128ProcessWide) {
    EXPECT_EQ(&HandlerCapacity::shared(), &HandlerCapacity::shared());
    HandlerCapacity capacity;
    for (int index = 0; index < 128; ++index) capacity.acquire();
    EXPECT_EQ(parleyFailureOf([&] { capacity.acquire(); }), ParleyError::busy);
    EXPECT_EQ(capacity.retained(), 128);
    capacity.release();
    EXPECT_EQ(parleyFailureOf([&] { capacity.acquire(); }), std::nullopt);
}

}  // namespace
}  // namespace wharfside::parley
