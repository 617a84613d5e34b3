/*
 * Checks how a notification center routes posts to observers by name and optional sender, and how
 * observers are removed by token or by a registration object that owns the token. Most tests build
 * a center of their own, add lambdas that count or record into locals, post, and then read those
 * locals straight after, which relies on delivery finishing before post returns. Later tests
 * change the observer list or post again from inside a callback, then post from several threads.
 * The last one uses the process-wide center, so it has to clean up its observer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Notification.h"
#include "platform/NotificationCenter.h"

namespace wharfside::platform {
namespace {

const std::string kChanged = "com.wharfside.dockConfigurationChanged";
const std::string kRemoved = "com.wharfside.dockRemoved";

TEST(NotificationCenter, DeliversNameSenderAndUserInfoToObserversOfThatName) {
    NotificationCenter center;
    std::vector<Notification> received;
    std::vector<std::string> other;
    center.addObserver(kChanged, [&](const Notification& n) { received.push_back(n); });
    center.addObserver(kRemoved, [&](const Notification& n) { other.push_back(n.name); });

    const int sender = 0;
    center.post(kChanged, &sender, {{"dockID", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}});
    center.post(kChanged);
    // This name begins with the whole of kChanged, so matching by prefix would make received hold
    // three entries instead of two.
    center.post("com.wharfside.dockConfigurationChanged.extra");

    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].name, kChanged);
    EXPECT_EQ(received[0].object, &sender);
    EXPECT_EQ(received[0].userInfo(), (nlohmann::json{{"dockID", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}}));
    EXPECT_EQ(received[1].object, nullptr);
    EXPECT_TRUE(received[1].userInfo().is_null());
    EXPECT_TRUE(other.empty());
}

TEST(NotificationCenter, AnObserverWithASenderHearsOnlyThatSender) {
    NotificationCenter center;
    // Both senders hold the value 0, so only their addresses tell them apart; a comparison by
    // value would let the filtered observer hear second as well.
    const int first = 0, second = 0;
    std::vector<std::string> heard;
    center.addObserver(kChanged, [&](const Notification&) { heard.push_back("any"); });
    center.addObserver(
        kChanged, [&](const Notification&) { heard.push_back("first"); }, &first);

    struct Case {
        const void* sender;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {&first, {"any", "first"}},
        {&second, {"any"}},
        {nullptr, {"any"}},
    };
    for (const auto& c : cases) {
        heard.clear();
        center.post(kChanged, c.sender);
        // Comparing whole vectors also checks the order: for &first the unfiltered observer, added
        // first, must be heard before the filtered one.
        EXPECT_EQ(heard, c.expected) << (c.sender == &first ? "first" : c.sender ? "second" : "no sender");
    }
}

TEST(NotificationCenter, RemovedObserversHearNothingMore) {
    NotificationCenter center;
    int kept = 0, removed = 0;
    center.addObserver(kChanged, [&](const Notification&) { ++kept; });
    const auto token = center.addObserver(kChanged, [&](const Notification&) { ++removed; });
    center.post(kChanged);
    center.removeObserver(token);
    // Removing a token twice, or one this test was never given, must leave the other observer
    // alone: kept reaches 2 over both posts, while removed stays at 1 from the first.
    center.removeObserver(token);
    center.removeObserver(987654);
    center.post(kChanged);
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(removed, 1);
}

TEST(NotificationCenter, RegistrationRemovesItsObserverWhenItGoesAway) {
    NotificationCenter center;
    int calls = 0;
    auto observe = [&] {
        return ObserverRegistration(center,
                                    center.addObserver(kChanged, [&](const Notification&) { ++calls; }));
    };

    {
        const auto registration = observe();
        center.post(kChanged);
    }
    center.post(kChanged);
    EXPECT_EQ(calls, 1);

    calls = 0;
    std::optional<ObserverRegistration> moved;
    {
        auto original = observe();
        moved.emplace(std::move(original));
    }
    // The moved-from original has been destroyed by now, so a count of 0 here would mean its
    // destructor still removed the observer that moved now owns.
    center.post(kChanged);
    EXPECT_EQ(calls, 1) << "destroying a moved-from registration must not remove the observer";
    moved.reset();
    center.post(kChanged);
    EXPECT_EQ(calls, 1);

    calls = 0;
    ObserverRegistration slot = observe();
    // The right-hand side is built first, so two observers exist for a moment. Assignment must
    // drop the older one, or the next post would count 2.
    slot = observe();
    center.post(kChanged);
    EXPECT_EQ(calls, 1) << "assigning over a registration removes the observer it held";
    slot.reset();
    center.post(kChanged);
    EXPECT_EQ(calls, 1);

    // A default-constructed registration has no observer to remove, and resetting it must still be
    // harmless.
    ObserverRegistration empty;
    empty.reset();
}

TEST(NotificationCenter, ObserversMayAddObserversWhilePosting) {
    NotificationCenter center;
    int added = 0;
    // Declared after center so that it is destroyed first, while the center its registrations
    // refer to still exists. Storing them also keeps the added observers registered past the
    // callback.
    std::vector<ObserverRegistration> registrations;
    center.addObserver(kChanged, [&](const Notification&) {
        registrations.emplace_back(center,
                                   center.addObserver(kChanged, [&](const Notification&) { ++added; }));
    });
    center.post(kChanged);
    EXPECT_EQ(added, 0) << "an observer added during a post hears the next one";
    // This post adds a second inner observer, but only the one from the first post hears it, so
    // added is 1 and not 2.
    center.post(kChanged);
    EXPECT_EQ(added, 1);
}

TEST(NotificationCenter, ObserversMayRemoveObserversWhilePosting) {
    NotificationCenter center;
    int selfCalls = 0, laterCalls = 0;
    NotificationCenter::Token self = 0, later = 0;
    // The lambda captures self and later by reference because neither token is known yet; both are
    // assigned before the first post reads them.
    self = center.addObserver(kChanged, [&](const Notification&) {
        ++selfCalls;
        center.removeObserver(self);
        // Runs after the observer has removed itself and still reads captured references, so the
        // callable has to stay alive until its call returns.
        center.removeObserver(later);
    });
    later = center.addObserver(kRemoved, [&](const Notification&) { ++laterCalls; });
    center.post(kChanged);
    center.post(kChanged);
    center.post(kRemoved);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(laterCalls, 0);
}

TEST(NotificationCenter, ObserversMayPostWhilePosting) {
    NotificationCenter center;
    std::vector<std::string> order;
    center.addObserver(kChanged, [&](const Notification&) {
        order.push_back("outer");
        // The nested post must run its observers to the end before returning, which puts "inner"
        // between the two outer entries. Holding a non-recursive lock while calling observers
        // would block here.
        center.post(kRemoved);
        order.push_back("outer done");
    });
    center.addObserver(kRemoved, [&](const Notification&) { order.push_back("inner"); });
    center.post(kChanged);
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "outer done"}));
}

// An observer that an earlier observer removes must not run: its owner may be gone by then.
TEST(NotificationCenter, ObserverRemovedEarlierInTheSamePostIsNotCalled) {
    NotificationCenter center;
    std::optional<ObserverRegistration> second;
    bool secondCalled = false;
    center.addObserver(kChanged, [&](const Notification&) { second.reset(); });
    // Added after the observer that resets it, so in registration order the removal happens first,
    // within a post that has already begun.
    second.emplace(center, center.addObserver(kChanged, [&](const Notification&) { secondCalled = true; }));
    center.post(kChanged);
    EXPECT_FALSE(secondCalled);
}

TEST(NotificationCenter, PostsFromManyThreadsReachEveryObserver) {
    NotificationCenter center;
    // Atomic because the four posting threads may run the same callback at once; a plain int could
    // lose increments.
    std::atomic<int> calls{0};
    std::atomic<bool> stop{false};
    center.addObserver(kChanged, [&](const Notification&) { ++calls; });
    // Observers come and go while the posts run.
    std::thread churn([&] {
        while (!stop) center.removeObserver(center.addObserver(kChanged, [](const Notification&) {}));
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) center.post(kChanged);
        });
    for (auto& poster : posters) poster.join();
    // Set only after the posters are joined, so observers keep coming and going throughout the
    // posts. The churn thread's own observers count nothing, which leaves exactly 4 * 2000 = 8000
    // calls.
    stop = true;
    churn.join();
    EXPECT_EQ(calls.load(), 8000);
}

TEST(NotificationCenter, SharedIsOneCenter) {
    EXPECT_EQ(&NotificationCenter::shared(), &NotificationCenter::shared());
    int calls = 0;
    // The shared center outlives this test, and the lambda refers to the local calls. The
    // registration, declared after calls, removes the observer before that variable goes away.
    ObserverRegistration registration(
        NotificationCenter::shared(),
        NotificationCenter::shared().addObserver(kChanged, [&](const Notification&) { ++calls; }));
    NotificationCenter::shared().post(kChanged);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace wharfside::platform
