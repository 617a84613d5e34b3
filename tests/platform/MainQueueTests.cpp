/*
 * Runs MainQueue on the real Qt event loop. async and asyncAfter take work from the main thread or
 * a worker and return at once; the work waits until the test spins the loop with spinUntil or
 * spinFor, and then runs on the application's thread. Work from one thread keeps its order, and a
 * delay is a lower bound.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "ServiceTestSupport.h"
#include "platform/MainQueue.h"

namespace wharfside::platform {
namespace {

using testing::spinFor;
using testing::spinUntil;

// Asks Qt itself, so the answer does not depend on the isMainThread() under test.
bool onApplicationThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

TEST(MainQueue, AsyncRunsLaterOnTheMainThreadInOrder) {
    ASSERT_TRUE(MainQueue::isMainThread());
    std::vector<int> order;
    bool allOnMain = true;
    for (int i = 0; i < 100; ++i)
        MainQueue::async([&, i] {
            allOnMain = allOnMain && MainQueue::isMainThread();
            order.push_back(i);
            // Work queued from queued work goes after everything already waiting.
            if (i == 0) MainQueue::async([&] { order.push_back(100); });
        });
    EXPECT_TRUE(order.empty()) << "async must not run the work before returning";
    // 100 pieces of work and the one queued by the first, which must come last because 99 were
    // already waiting.
    ASSERT_TRUE(spinUntil([&] { return order.size() == 101; }));
    for (int i = 0; i <= 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_TRUE(allOnMain);
}

TEST(MainQueue, WorkersHandWorkToTheMainThread) {
    std::mutex mutex;
    std::vector<std::vector<int>> perWorker(3);
    std::atomic<bool> workerSawMain{false};
    std::atomic<int> offMain{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
        workers.emplace_back([&, w] {
            if (MainQueue::isMainThread()) workerSawMain = true;
            for (int i = 0; i < 200; ++i)
                MainQueue::async([&, w, i] {
                    if (!onApplicationThread()) ++offMain;
                    std::lock_guard lock(mutex);
                    perWorker[w].push_back(i);
                });
        });
    // Joining blocks the main thread, so the workers can finish only because async does not wait
    // for its work to run.
    for (auto& worker : workers) worker.join();
    ASSERT_TRUE(spinUntil([&] {
        std::lock_guard lock(mutex);
        return perWorker[0].size() + perWorker[1].size() + perWorker[2].size() == 600;
    }));
    EXPECT_FALSE(workerSawMain.load());
    EXPECT_EQ(offMain.load(), 0);
    // Order is checked within one worker, not between the three.
    for (const auto& received : perWorker) {
        ASSERT_EQ(received.size(), 200u);
        for (int i = 0; i < 200; ++i) EXPECT_EQ(received[i], i);
    }
}

TEST(MainQueue, AsyncAfterWaitsForItsDelay) {
    QElapsedTimer clock;
    clock.start();
    std::vector<std::pair<char, qint64>> fired;
    // The longest delay is queued first, so the order below can come only from the delays.
    MainQueue::asyncAfter(0.25, [&] { fired.emplace_back('L', clock.elapsed()); });
    MainQueue::asyncAfter(0.05, [&] { fired.emplace_back('S', clock.elapsed()); });
    MainQueue::async([&] { fired.emplace_back('A', clock.elapsed()); });
    ASSERT_TRUE(spinUntil([&] { return fired.size() == 3; }));
    EXPECT_EQ(fired[0].first, 'A');
    EXPECT_EQ(fired[1].first, 'S');
    EXPECT_EQ(fired[2].first, 'L');
    // Five milliseconds of slack, as a Qt timer may fire slightly early.
    EXPECT_GE(fired[1].second, 45);
    EXPECT_GE(fired[2].second, 245);
}

TEST(MainQueue, AsyncAfterFromAWorkerFiresOnTheMainThread) {
    std::atomic<bool> fired{false};
    std::atomic<bool> onMain{false};
    QElapsedTimer clock;
    clock.start();
    // The worker is gone before the delay is over, so the timer cannot depend on that thread or
    // its event loop.
    std::thread([&] {
        MainQueue::asyncAfter(0.1, [&] {
            onMain = onApplicationThread();
            fired = true;
        });
    }).join();
    ASSERT_TRUE(spinUntil([&] { return fired.load(); }));
    EXPECT_TRUE(onMain.load());
    EXPECT_GE(clock.elapsed(), 95);
}

TEST(MainQueue, DelaysThatAreNotPositiveRunPromptly) {
    // NaN is neither above nor below 0, and infinity has no value in whole milliseconds; both must
    // end up as no delay.
    const double delays[] = {0, -1, -std::numeric_limits<double>::infinity(), std::nan("")};
    for (const double delay : delays) {
        bool fired = false;
        QElapsedTimer clock;
        clock.start();
        MainQueue::asyncAfter(delay, [&] { fired = true; });
        EXPECT_FALSE(fired) << delay;
        ASSERT_TRUE(spinUntil([&] { return fired; })) << delay;
        EXPECT_LT(clock.elapsed(), 1000) << delay;
    }
}

TEST(MainQueue, LongDelaysAreNotCutShort) {
    // 4294967.396 s is about 49.7 days: 2^32 + 100 milliseconds.
    bool fired = false;
    MainQueue::asyncAfter(4294967.396, [&] { fired = true; });
    // If the delay were kept in 32 bits, 100 ms would be left and the work would run within these
    // 600.
    spinFor(600);
    EXPECT_FALSE(fired);
}

TEST(MainQueue, IsMainThreadOnlyOnTheApplicationThread) {
    EXPECT_TRUE(MainQueue::isMainThread());
    // Starts as the wrong answer, so the worker must have set it.
    bool onWorker = true;
    std::thread([&] { onWorker = MainQueue::isMainThread(); }).join();
    EXPECT_FALSE(onWorker);
}

}  // namespace
}  // namespace wharfside::platform
