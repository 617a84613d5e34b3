/*
 * Checks how blocking keychain calls run on worker threads under a time limit, with a key that
 * marks the item in use. run hands back the operation's outcome, or gives up with
 * credentialOperationPending when the limit passes or the caller is stopped. Giving up does not
 * end the operation, so its key stays in flight until the operation returns, and calls on that key
 * are refused meanwhile. At most four keys can be in flight at once. HungCall stands for a call
 * that does not return, and the helpers below tell refusal at once from refusal after waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <stdexcept>
#include <thread>

#include "../ParleyTestSupport.h"
#include "parley/pairing/KeychainOperations.h"

namespace wharfside::parley {
namespace {

using namespace std::chrono_literals;
using testing::parleyFailureOf;
using Clock = std::chrono::steady_clock;

// A storage call that blocks until the test lets it return.
class HungCall {
  public:
    // The future is shared so that the operation can hold a copy of its own, separate from this
    // object.
    HungCall() : released_(release_.get_future().share()) {}
    // Lets the worker go even when a failed ASSERT leaves the test early.
    ~HungCall() { release(); }

    KeychainOperations::Operation operation() {
        // Uses this object only to set the started flag. After that the worker waits on its own
        // copy of the future, so the object may be destroyed while the worker is still waking up.
        return [this, released = released_] {
            started_ = true;
            released.wait();
            return std::optional<Bytes>(Bytes{1, 2, 3});
        };
    }
    void release() {
        // Setting a promise twice throws, and release is called both by tests and by the
        // destructor, so only the first call gets through.
        if (!releasedOnce_.exchange(true)) release_.set_value();
    }
    bool started() const { return started_; }

  private:
    std::promise<void> release_;
    std::shared_future<void> released_;
    std::atomic<bool> started_ = false;
    std::atomic<bool> releasedOnce_ = false;
};

// Waits until `key` is no longer in flight; false after five seconds.
bool waitUntilFree(const KeychainOperations& operations, const std::string& key) {
    // Polls, because the worker frees the key at some moment after the operation returns and gives
    // the test no signal.
    const auto deadline = Clock::now() + 5s;
    while (operations.inFlight().contains(key)) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Whether a call on `key` is refused with credentialOperationPending at once, without running.
::testing::AssertionResult refusedAtOnce(KeychainOperations& operations, const std::string& key) {
    // The limit of 30 seconds is chosen to be well above the 5 allowed below. A call that was
    // queued and then timed out would fail with the same error, so only the elapsed time tells it
    // from a refusal at once.
    bool called = false;
    const auto started = Clock::now();
    const auto failure = parleyFailureOf([&] {
        operations.run(key, 30, [&] {
            called = true;
            return std::optional<Bytes>();
        });
    });
    if (failure != ParleyError::credentialOperationPending)
        return ::testing::AssertionFailure() << "not refused as pending";
    if (called) return ::testing::AssertionFailure() << "the operation ran";
    if (Clock::now() - started > 5s) return ::testing::AssertionFailure() << "refused only after waiting";
    return ::testing::AssertionSuccess();
}

TEST(KeychainOperations, OutcomesReachTheCallerUnchangedFromAWorkerThread) {
    KeychainOperations operations;
    const auto caller = std::this_thread::get_id();
    // Written on the worker and read after run has returned, which waits for the operation to
    // finish.
    std::thread::id worker;
    const auto data = operations.run("item", 5, [&] {
        worker = std::this_thread::get_id();
        return std::optional<Bytes>(Bytes{7, 8});
    });
    EXPECT_EQ(data, (std::optional<Bytes>(Bytes{7, 8})));
    EXPECT_NE(worker, caller);

    // Nothing is a successful outcome of its own.
    EXPECT_EQ(operations.run("item", 5, [] { return std::optional<Bytes>(); }), std::nullopt);
    // The operation's own failures pass through, Parley's and others alike.
    EXPECT_EQ(parleyFailureOf([&] {
                  operations.run("item", 5,
                                 []() -> std::optional<Bytes> { fail(ParleyError::credentialLocked); });
              }),
              ParleyError::credentialLocked);
    // An exception of a foreign type keeps its type on the way from the worker to the caller.
    EXPECT_THROW(operations.run("item", 5, []() -> std::optional<Bytes> { throw std::runtime_error("x"); }),
                 std::runtime_error);
    // Failed operations free their key just as successful ones do.
    EXPECT_TRUE(operations.inFlight().empty());
}

TEST(KeychainOperations, TheKeyIsFreeWhenTheOutcomeArrives) {
    KeychainOperations operations;
    // Each call starts the moment the one before handed back its outcome.
    for (int i = 0; i < 20; ++i) {
        // The key has to be freed before the outcome is handed over. If it were freed afterwards,
        // a caller that starts its next call straight away would now and then be refused; the loop
        // repeats to catch that race.
        EXPECT_TRUE(operations.inFlight().empty());
        EXPECT_EQ(parleyFailureOf([&] { operations.run("item", 5, [] { return std::optional<Bytes>(); }); }),
                  std::nullopt);
    }
}

TEST(KeychainOperations, TimeLimitsOutsideTheRangeRunNothing) {
    KeychainOperations operations;
    // The limit must be above 0 and at most 86400 seconds. NaN needs care, because it compares
    // false with everything: a check that only looked for values too small or too large would let
    // it through.
    for (const double limit : {0.0, -1.0, 86400.5, std::nan(""), std::numeric_limits<double>::infinity()}) {
        bool called = false;
        EXPECT_EQ(parleyFailureOf([&] {
                      operations.run("item", limit, [&] {
                          called = true;
                          return std::optional<Bytes>();
                      });
                  }),
                  ParleyError::invalidMessage)
            << limit;
        EXPECT_FALSE(called) << limit;
        EXPECT_TRUE(operations.inFlight().empty()) << limit;
    }
    // The upper bound itself is allowed. It is a limit and not a delay, so the call returns as
    // soon as the operation does.
    EXPECT_EQ(operations.run("item", 86400, [] { return std::optional<Bytes>(Bytes{1}); }),
              (std::optional<Bytes>(Bytes{1})));
}

TEST(KeychainOperations, AHungCallTimesOutAndHoldsItsItemUntilItReturns) {
    KeychainOperations operations;
    // Declared after operations and therefore destroyed before it, so the worker is released while
    // operations still exists.
    HungCall hung;
    const auto started = Clock::now();
    EXPECT_EQ(parleyFailureOf([&] { operations.run("item", 0.2, hung.operation()); }),
              ParleyError::credentialOperationPending);
    // The caller must wait out the full limit of 0.2 seconds, which rules out an early refusal
    // with the same error.
    EXPECT_GE(Clock::now() - started, 200ms);
    EXPECT_TRUE(hung.started());
    EXPECT_EQ(operations.inFlight(), (std::set<std::string>{"item"}));

    // A second call on the busy item is refused at once, not queued; other items still run.
    EXPECT_TRUE(refusedAtOnce(operations, "item"));
    // Runs while the hung call still blocks its worker, so one stuck item does not hold up
    // another.
    EXPECT_EQ(operations.run("other", 5, [] { return std::optional<Bytes>(Bytes{9}); }),
              (std::optional<Bytes>(Bytes{9})));

    // Once the hung call returns (its late outcome is dropped) the item takes calls again.
    hung.release();
    // The late outcome, bytes 1 to 3, must not turn up in the next call, which expects its own
    // byte 4.
    ASSERT_TRUE(waitUntilFree(operations, "item"));
    EXPECT_EQ(operations.run("item", 5, [] { return std::optional<Bytes>(Bytes{4}); }),
              (std::optional<Bytes>(Bytes{4})));
}

TEST(KeychainOperations, AFifthItemIsRefusedWhileFourAreInFlight) {
    KeychainOperations operations;
    HungCall hung[4];
    // Each call gives up after 0.05 seconds but keeps its place, so after the loop four workers
    // are blocked at the same time.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(
            parleyFailureOf([&] { operations.run("item" + std::to_string(i), 0.05, hung[i].operation()); }),
            ParleyError::credentialOperationPending);
    EXPECT_EQ(operations.inFlight().size(), 4u);

    // Two reasons for the same refusal: item4 is new but there is no room, while item1 is itself
    // still in flight.
    EXPECT_TRUE(refusedAtOnce(operations, "item4"));
    EXPECT_TRUE(refusedAtOnce(operations, "item1"));

    // One returning makes room for one more.
    hung[2].release();
    ASSERT_TRUE(waitUntilFree(operations, "item2"));
    EXPECT_EQ(operations.run("item4", 5, [] { return std::optional<Bytes>(); }), std::nullopt);
    // Releases number 2 a second time, which the guard in release allows.
    for (auto& call : hung) call.release();
}

TEST(KeychainOperations, ACancelledWaiterGivesPendingWhileTheCallGoesOn) {
    KeychainOperations operations;
    HungCall hung;
    std::optional<ParleyError> outcome;
    // The jthread passes its own stop token to the lambda, and run watches it. The limit of 30
    // seconds is far above the 5 checked below, so a quick return must come from the stop request.
    std::jthread waiter([&](std::stop_token stop) {
        outcome = parleyFailureOf([&] { operations.run("item", 30, hung.operation(), stop); });
    });
    const auto deadline = Clock::now() + 5s;
    while (!hung.started() && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
    // Stopping before the operation has begun would test a different case. If this fails, the
    // destructor of waiter requests the stop and joins.
    ASSERT_TRUE(hung.started());
    const auto cancelledAt = Clock::now();
    waiter.request_stop();
    // After the join the outcome can be read, since the waiter no longer writes it.
    waiter.join();
    EXPECT_LT(Clock::now() - cancelledAt, 5s);
    EXPECT_EQ(outcome, ParleyError::credentialOperationPending);
    EXPECT_EQ(operations.inFlight(), (std::set<std::string>{"item"}));
    hung.release();
    EXPECT_TRUE(waitUntilFree(operations, "item"));
}

// Eight threads make 25 attempts each, 200 in all. How many are refused depends on timing, so the
// test asks only that some were admitted and that no two ran together.
TEST(KeychainOperations, RacingCallersOnOneItemAreAdmittedOneAtATime) {
    KeychainOperations operations;
    std::atomic<int> running = 0;
    std::atomic<int> overlapped = 0;
    std::atomic<int> admitted = 0;
    std::vector<std::jthread> callers;
    for (int t = 0; t < 8; ++t) {
        callers.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                const auto failure = parleyFailureOf([&] {
                    operations.run("item", 5, [&] {
                        // fetch_add returns the count from before, so anything but 0 means another
                        // operation was inside. The short sleep widens the window in which an
                        // overlap would show.
                        if (running.fetch_add(1) != 0) ++overlapped;
                        std::this_thread::sleep_for(200us);
                        running.fetch_sub(1);
                        return std::optional<Bytes>();
                    });
                });
                if (!failure) ++admitted;
            }
        });
    }
    // Destroying the jthreads joins them, so the counters are final before they are read.
    callers.clear();
    EXPECT_EQ(overlapped, 0);
    EXPECT_GT(admitted, 0);
    EXPECT_TRUE(operations.inFlight().empty());
}

TEST(KeychainOperations, SharedIsOneInstance) {
    // Compares addresses: the set of keys in flight belongs to an instance, so callers exclude
    // each other only if they use the same one.
    EXPECT_EQ(&KeychainOperations::shared(), &KeychainOperations::shared());
}

}  // namespace
}  // namespace wharfside::parley
