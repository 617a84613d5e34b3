/*
 * Checks how one scheduler timer and one reading of the pointer serve many listeners, both for
 * regular polls and for motion watches. CountingPointerEvents supplies a sample that the test sets
 * and counts the readings; ManualScheduler moves time only when a test calls advance. A handler is
 * called inside advance, and its Subscription ends it when reset, even from within the handler.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Pointer.h"
#include "platform/PointerEvents.h"
#include "platform/sim/ManualScheduler.h"

namespace wharfside::platform {
namespace {

// The shared poll over a pointer that the test moves; counts the questions asked.
class CountingPointerEvents final : public PointerEvents {
  public:
    explicit CountingPointerEvents(Scheduler& scheduler) : PointerEvents(scheduler) {}
    Subscription watch(QWidget&, WatchHandler) override { return {}; }
    Subscription watchDrags(std::function<void()>) override { return {}; }
    PointerSample sample;
    int reads = 0;
    using PointerEvents::motionOccurred;

  protected:
    PointerSample read() override {
        ++reads;
        return sample;
    }
    // No real motion source is switched on: a test plays that part by calling motionOccurred.
    bool reportMotion(bool) override { return true; }
};

TEST(PointerEventsPoll, OneTimerAtSixtyHertzServesEveryPollerWithOneQuestionATick) {
    sim::ManualScheduler clock;
    CountingPointerEvents events(clock);
    EXPECT_FALSE(events.isPolling());
    std::vector<PointerSample> first, second;
    auto a = events.poll([&](const PointerSample& s) { first.push_back(s); });
    auto b = events.poll([&](const PointerSample& s) { second.push_back(s); });
    EXPECT_EQ(clock.pendingCount(), 1u);
    events.sample = {{5, 6}, kLeftMouseButton};
    // The tiny surplus takes in the sixtieth tick if adding up sixtieths lands just past one
    // second.
    clock.advance(1 + 1e-9);
    EXPECT_EQ(events.reads, 60);
    ASSERT_EQ(first.size(), 60u);
    // Two pollers received 60 samples each from 60 readings, so a tick reads once and hands the
    // same sample to both.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.back(), (PointerSample{{5, 6}, kLeftMouseButton}));

    a.reset();
    clock.advance(0.5 + 1e-9);
    EXPECT_EQ(first.size(), 60u);
    // Half a second adds 30 ticks for the remaining poller, 60 + 30 = 90, while the ended one
    // stays at 60.
    EXPECT_EQ(second.size(), 90u);
    EXPECT_EQ(clock.pendingCount(), 1u);
    b.reset();
    EXPECT_FALSE(events.isPolling());
    EXPECT_EQ(clock.pendingCount(), 0u) << "no timer is left armed";
    clock.advance(10);
    EXPECT_EQ(events.reads, 90);
}

TEST(PointerEventsPoll, AHandlerMayEndItsPollWithinATickAndTheSampleIsHeldOnlyWhileHandlersRun) {
    sim::ManualScheduler clock;
    CountingPointerEvents events(clock);
    events.sample = {{1, 2}, 0};
    std::optional<PointerSample> seenInside;
    int ticks = 0;
    // Declared before the poll starts because the handler refers to it and resets it during its
    // own call.
    PointerEvents::Subscription own;
    own = events.poll([&](const PointerSample&) {
        seenInside = events.currentSample();
        if (++ticks == 3) own.reset();
    });
    // A poll that starts within another's tick waits for the next tick, and the shared timer stays one.
    PointerEvents::Subscription late;
    auto starter = events.poll([&](const PointerSample&) {
        if (!late) late = events.poll([](const PointerSample&) {});
    });
    clock.advance(1);
    // A full second holds about sixty ticks, yet the count stays at the third, where the handler
    // ended itself.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(seenInside, events.sample);
    EXPECT_EQ(events.currentSample(), std::nullopt);
    EXPECT_EQ(clock.pendingCount(), 1u);
    starter.reset();
    late.reset();
    EXPECT_FALSE(events.isPolling());
}

// A watch that asks for it hears once where the pointer is, alone; one ended first hears nothing.
TEST(PointerEventsMotion, AFirstLookGoesOnlyToTheWatchThatAskedAndNeverAfterItEnded) {
    sim::ManualScheduler clock;
    CountingPointerEvents events(clock);
    events.sample = {{7, 8}, 0};
    std::vector<PointerSample> quiet, looking, ended;
    auto a = events.watchMotion([&](const PointerSample& s) { quiet.push_back(s); });
    auto b = events.watchMotion([&](const PointerSample& s) { looking.push_back(s); }, true);
    auto c = events.watchMotion([&](const PointerSample& s) { ended.push_back(s); }, true);
    // Ended before time moves, so its first look must still be waiting in the scheduler and be
    // dropped, not delivered.
    c.reset();
    clock.advance(1);
    EXPECT_TRUE(quiet.empty());
    EXPECT_EQ(looking, (std::vector<PointerSample>{events.sample}));
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(events.reads, 1);
    EXPECT_EQ(events.currentSample(), std::nullopt);
    // Movements reach every watcher as before.
    events.sample = {{9, 9}, 0};
    events.motionOccurred();
    clock.advance(1);
    EXPECT_EQ(quiet.size(), 1u);
    EXPECT_EQ(looking.size(), 2u);
    // Two watches are still alive, but between movements they keep no timer armed, unlike a poll.
    EXPECT_EQ(clock.pendingCount(), 0u);
}

}  // namespace
}  // namespace wharfside::platform
