// The badge observer: polls on its worker, one at a time, publishes and announces only changes,
// drops the results of polls that a stop overtook, and keeps the last badges readable.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "dock/badges/BadgeObserver.h"
#include "model/DockNotifications.h"
#include "platform/Log.h"
#include "platform/Notification.h"
#include "platform/NotificationCenter.h"
#include "platform/sim/ManualScheduler.h"

namespace wharfside {
namespace {

// Answers from a table that the test changes; while closed, every batch read waits at the gate.
class GatedReader final : public BadgeReading {
  public:
    // Single reads take the lock but do not wait at the gate. The identifier is recorded before
    // the lookup, so misses appear in the list too.
    std::optional<BadgeValue> badge(const std::string& id) override {
        std::lock_guard guard(lock_);
        singleReads.push_back(id);
        const auto found = singles_.find(id);
        return found == singles_.end() ? std::nullopt : std::optional(found->second);
    }
    BadgeMap allBadges() override {
        // A unique_lock, because the wait below must release the mutex; otherwise open() and the
        // counters would block while a read is held.
        std::unique_lock guard(lock_);
        // Counted before the wait, so a test can tell that a read has begun while it is still held
        // at the gate. The notification wakes waitForBatchReads.
        batchReads += 1;
        changed_.notify_all();
        changed_.wait(guard, [this] { return open_; });
        // The table is copied after the gate opens, so a batch set while the read was held is the
        // one returned.
        return batch_;
    }

    void close() {
        std::lock_guard guard(lock_);
        open_ = false;
    }
    void open() {
        std::lock_guard guard(lock_);
        open_ = true;
        // One condition variable serves both the gate and the read counter, so all waiters are
        // woken and each checks its own predicate.
        changed_.notify_all();
    }
    void setBatch(BadgeMap batch) {
        std::lock_guard guard(lock_);
        batch_ = std::move(batch);
    }
    void setSingles(BadgeMap singles) {
        std::lock_guard guard(lock_);
        singles_ = std::move(singles);
    }
    // Waits (on the worker's side) until this many batch reads began.
    bool waitForBatchReads(int count) {
        std::unique_lock guard(lock_);
        // Gives up after five seconds and returns false, so a poll that never starts fails the
        // test instead of hanging it.
        return changed_.wait_for(guard, std::chrono::seconds(5), [&] { return batchReads >= count; });
    }
    int batchReadCount() {
        std::lock_guard guard(lock_);
        return batchReads;
    }
    std::vector<std::string> singleReadList() {
        std::lock_guard guard(lock_);
        return singleReads;
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = true;
    BadgeMap batch_;
    BadgeMap singles_;
    int batchReads = 0;
    std::vector<std::string> singleReads;
};

struct ObserverFixture {
    ObserverFixture() {
        observer = BadgeObserver::create(reader, scheduler, center);
        registration = platform::ObserverRegistration(
            center, center.addObserver(DockNotifications::badgeCountsDidChange,
                                       [this](const platform::Notification& n) { posted.push_back(n.userInfo()); }));
    }
    // A failed ASSERT leaves the test early, perhaps with the gate closed. Opening it here
    // releases a worker that still waits in allBadges.
    ~ObserverFixture() { reader->open(); }

    // Lets the results of finished polls reach the main thread.
    void settle() {
        // Runs the event loop for at least 3 x 30 ms. Checks that something did not happen need
        // such a fixed wait, since there is no condition to wait for; expected events use
        // waitUntil instead.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            while (timer.elapsed() < 30) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    // Keeps the event loop running while it waits, because results are delivered on this thread.
    // The predicate is evaluated once more at the end, so a condition met just at the five-second
    // limit still counts.
    template <class Predicate>
    bool waitUntil(Predicate done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    std::shared_ptr<GatedReader> reader = std::make_shared<GatedReader>();
    platform::sim::ManualScheduler scheduler;
    platform::NotificationCenter center;
    std::shared_ptr<BadgeObserver> observer;
    platform::ObserverRegistration registration;
    std::vector<nlohmann::json> posted;
};

TEST(BadgeObserver, TicksDuringASlowPollCollapseIntoOneMorePoll) {
    ObserverFixture f;
    f.reader->close();
    f.observer->startObserving({"a"});
    // The scheduler has not moved yet, so this first read comes from startObserving itself and not
    // from a tick.
    ASSERT_TRUE(f.reader->waitForBatchReads(1));
    f.scheduler.advance(3 * BadgeObserver::kPollingInterval);  // three ticks while the first poll waits
    // With the three ticks this makes four wishes for a poll during the held one. They must end as
    // a single further read, a total of 2 and not 5.
    f.observer->requestPoll();
    f.settle();
    EXPECT_EQ(f.reader->batchReadCount(), 1) << "no second poll while one runs";
    f.reader->open();
    ASSERT_TRUE(f.waitUntil([&] { return f.reader->batchReadCount() >= 2; }));
    // The count has reached 2; settling gives a surplus third read the time to show up before the
    // exact check.
    f.settle();
    EXPECT_EQ(f.reader->batchReadCount(), 2);
    f.scheduler.advance(BadgeObserver::kPollingInterval);  // the timer goes on as before
    ASSERT_TRUE(f.waitUntil([&] { return f.reader->batchReadCount() >= 3; }));
    f.settle();
    EXPECT_EQ(f.reader->batchReadCount(), 3);
}

TEST(BadgeObserver, AStopDuringAPollDropsItsResult) {
    ObserverFixture f;
    f.reader->setBatch({{"a", BadgeValue::ofCount(5)}});
    f.reader->close();
    f.observer->startObserving({"a"});
    // The read must have begun before the stop. Otherwise the stop could come first and there
    // would be no result to drop.
    ASSERT_TRUE(f.reader->waitForBatchReads(1));
    f.observer->stopObserving();
    EXPECT_FALSE(f.observer->isObserving());
    f.reader->open();
    f.settle();
    EXPECT_TRUE(f.posted.empty());
    EXPECT_TRUE(f.observer->badges().empty());
    EXPECT_EQ(f.observer->cachedBadge("a"), std::nullopt);
    // Stopped: neither the timer nor a request polls again.
    f.scheduler.advance(10);
    // Asked for explicitly as well as by time. The read count stays at 1, and no timer is left in
    // the scheduler.
    f.observer->requestPoll();
    f.settle();
    EXPECT_EQ(f.reader->batchReadCount(), 1);
    EXPECT_EQ(f.scheduler.pendingCount(), 0u);
}

TEST(BadgeObserver, OnlyChangesArePublishedAndAnnounced) {
    ObserverFixture f;
    f.observer->startObserving({"a", "b"});
    ASSERT_TRUE(f.waitUntil([&] { return f.reader->batchReadCount() >= 1; }));
    f.settle();
    EXPECT_TRUE(f.posted.empty()) << "a first poll without badges changes nothing";

    // The reader reports an identifier that nobody observes; it must be missing from both the
    // announcement and the published map.
    f.reader->setBatch({{"a", BadgeValue::ofCount(5)}, {"unobserved", BadgeValue::dot()}});
    f.scheduler.advance(BadgeObserver::kPollingInterval);
    ASSERT_TRUE(f.waitUntil([&] { return f.posted.size() == 1; }));
    EXPECT_EQ(f.posted[0], (nlohmann::json{{"badges", {{"a", {{"kind", "count"}, {"count", 5}}}}}}));
    EXPECT_EQ(f.observer->badges(), (BadgeMap{{"a", BadgeValue::ofCount(5)}}));

    f.scheduler.advance(BadgeObserver::kPollingInterval);
    // The first poll and the two ticks make three reads. Waiting for the third proves that the
    // unchanged badges were really read again before their silence is checked.
    ASSERT_TRUE(f.waitUntil([&] { return f.reader->batchReadCount() >= 3; }));
    f.settle();
    EXPECT_EQ(f.posted.size(), 1u) << "the same badges again";

    // Losing the last badge is a change too: it is announced once, with an empty object for the
    // badges.
    f.reader->setBatch({});
    f.scheduler.advance(BadgeObserver::kPollingInterval);
    ASSERT_TRUE(f.waitUntil([&] { return f.posted.size() == 2; }));
    EXPECT_EQ(f.posted[1], (nlohmann::json{{"badges", nlohmann::json::object()}}));
    EXPECT_EQ(f.observer->cachedBadge("a"), std::nullopt);
}

TEST(BadgeObserver, TheLastBadgesStayReadableAfterStop) {
    ObserverFixture f;
    f.reader->setBatch({{"a", BadgeValue::ofText("new")}});
    f.observer->startObserving({"a"});
    ASSERT_TRUE(f.waitUntil([&] { return f.posted.size() == 1; }));
    // Unlike a stop during the first poll, this one comes after a result was published, and that
    // result must survive it.
    f.observer->stopObserving();
    EXPECT_EQ(f.observer->cachedBadge("a"), BadgeValue::ofText("new"));
    EXPECT_EQ(f.observer->badges().size(), 1u);
}

TEST(BadgeObserver, IdentifiersMissingFromTheBatchAreReadSingly) {
    ObserverFixture f;
    f.reader->setBatch({{"a", BadgeValue::ofCount(1)}});
    // The 99 for "a" is a trap: it would show up if an identifier found in the batch were also
    // read singly. "c" is in neither table, so it is asked for but gets no entry.
    f.reader->setSingles({{"b", BadgeValue::dot()}, {"a", BadgeValue::ofCount(99)}});
    f.observer->startObserving({"a", "b", "c"});
    ASSERT_TRUE(f.waitUntil([&] { return f.posted.size() == 1; }));
    EXPECT_EQ(f.reader->singleReadList(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(f.observer->badges(), (BadgeMap{{"a", BadgeValue::ofCount(1)}, {"b", BadgeValue::dot()}}));
}

TEST(BadgeObserver, StartingWithDuplicatesObservesEachOnceAndAnEmptyListStops) {
    platform::LogCapture log;
    ObserverFixture f;
    f.observer->startObserving({"a", "a", "b"});
    EXPECT_TRUE(f.observer->isObserving());
    EXPECT_EQ(f.observer->observedBundleIds(), (std::set<std::string>{"a", "b"}));
    EXPECT_TRUE(log.contains("Started observing 2 apps", "BadgeObserver"));
    EXPECT_EQ(f.scheduler.pendingCount(), 1u) << "the poll timer";
    // An empty list acts as a stop: the poll timer leaves the scheduler as well.
    f.observer->startObserving({});
    EXPECT_FALSE(f.observer->isObserving());
    EXPECT_EQ(f.scheduler.pendingCount(), 0u);
    EXPECT_TRUE(log.contains("Stopped observing", "BadgeObserver"));
}

TEST(BadgeObserver, StartFromAnotherThreadRunsOnTheMainThread) {
    ObserverFixture f;
    std::thread([&] { f.observer->startObserving({"a"}); }).join();
    // The other thread has already ended, and this one has not run its event loop since, so the
    // start can only be queued. waitUntil then processes it.
    EXPECT_FALSE(f.observer->isObserving()) << "not yet: on the main thread's next turn";
    ASSERT_TRUE(f.waitUntil([&] { return f.observer->isObserving(); }));
    EXPECT_TRUE(f.waitUntil([&] { return f.reader->batchReadCount() >= 1; }));
}

}  // namespace
}  // namespace wharfside
