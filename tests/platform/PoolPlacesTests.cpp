/*
 * Checks the rule by which a full pool decides between taking a newcomer, sending an occupant away
 * and making the newcomer wait. PoolRule::standingOf turns the facts about one place into a
 * standing; admitNewcomer is tested on whole lists of such facts and also moves the pool's
 * counters. Time is passed in as an argument, so no test sleeps.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "platform/PoolPlaces.h"

namespace wharfside::platform {
namespace {

using S = PlaceStanding;
using K = PoolAdmission::Kind;

// The zero of all times here; the tables give plain seconds after it.
const PoolInstant t0{};

PoolInstant at(double seconds) {
    return t0 + poolSeconds(seconds);
}

// A place that came at `came` and, where given, last went on at `went`.
PlaceFacts place(double came, std::optional<double> went = std::nullopt, bool partway = false,
                 bool owed = false, std::optional<double> unread = std::nullopt) {
    // An absent `went` is not the same as 0: place(0) has sent nothing and ends up silent, while
    // place(0, 0) took a step on arrival and ends up idle.
    PlaceFacts facts;
    facts.arrived = at(came);
    if (went) facts.progressed = at(*went);
    facts.partway = partway;
    facts.owed = owed;
    if (unread) facts.unreadSince = at(*unread);
    return facts;
}

TEST(PoolPlaces, AStandingIsWhatTheProtocolReachedAndHowLongAgo) {
    // The grace is 0.3 seconds from the arrival or the last step, and it is over at that very
    // moment: a step at 1 is under way at 1.2 and stalled at 1.3. An unread answer has one second,
    // so 4.5 is still in time at 5.4 and 4.4 is not. That deadline outweighs a fresh step and an
    // answer being made; without it, an owed answer has no limit.
    const struct {
        const char* what;
        PlaceFacts facts;
        double now;
        PlaceStanding standing;
    } cases[] = {
        {"a newcomer within its grace", place(0), 0.29, S::underWay},
        {"a newcomer that sent nothing, after its grace", place(0), 0.3, S::silent},
        {"stopped inside a step, after its grace", place(0, std::nullopt, true), 0.5, S::stalled},
        {"a step taken renews the grace", place(0, 1, true), 1.2, S::underWay},
        {"stopped inside the step after", place(0, 1, true), 1.3, S::stalled},
        {"done with what it sent", place(0, 1), 5, S::idle},
        {"waiting for an answer being made, for ever", place(0, 0, false, true), 3600, S::underWay},
        {"an answer unread, within its deadline", place(0, 5, false, false, 4.5), 5.4, S::underWay},
        {"an answer unread past its deadline, though it asks", place(0, 5.4, true, true, 4.4), 5.4,
         S::stalled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PoolRule::standingOf(c.facts, at(c.now)), c.standing);
    }
}

TEST(PoolPlaces, TheOneLeastFarAndFirstComeGivesWayOneUnderWayNeverAndANewcomerWaitsForAPlace) {
    // Silent places leave first, then stalled, then idle ones, and within a standing the earliest
    // arrival. Arrivals at 0.2, 0.1 and 0.25 have graces ending at 0.5, 0.4 and 0.55, so the
    // newcomer asks again at 0.4. In the last case the first place has no end in sight, and the
    // second, unread since 8.5, gives 9.5.
    const struct {
        const char* what;
        std::vector<PlaceFacts> occupants;
        std::size_t capacity;
        double now;
        PoolAdmission::Kind kind;
        std::size_t leaving;
        double askAgain;
    } cases[] = {
        {"room", {place(0)}, 2, 0, K::take, 0, 0},
        {"every one within its grace: the newcomer waits for the first grace to end",
         {place(0.2), place(0.1), place(0.25)},
         3,
         0.3,
         K::wait,
         0,
         0.4},
        {"a silent one before one that stalled, though it came later",
         {place(0, std::nullopt, true), place(1), place(0, 0)},
         3,
         2,
         K::takePlaceOf,
         1,
         0},
        {"a stalled one before an idle one",
         {place(0, 0), place(1, std::nullopt, true)},
         2,
         2,
         K::takePlaceOf,
         1,
         0},
        {"of those as far, the one that came first",
         {place(3, std::nullopt, true), place(1, std::nullopt, true), place(2, std::nullopt, true)},
         3,
         9,
         K::takePlaceOf,
         1,
         0},
        {"an idle one rather than waiting, the others under way",
         {place(0, 0, false, true), place(0, 0), place(8.9)},
         3,
         9,
         K::takePlaceOf,
         1,
         0},
        {"one that leaves its answers unread, though it asks and goes on",
         {place(0, 9, true, true, 7.5), place(8.9)},
         2,
         9,
         K::takePlaceOf,
         0,
         0},
        {"answers made for all: the newcomer waits until one is left unread too long",
         {place(0, 0, false, true), place(0, 8.5, false, true, 8.5)},
         2,
         9,
         K::wait,
         0,
         9.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The counters run on for the whole process, so only the difference across one call says
        // anything.
        const auto before = poolCounts(PoolKind::messageInbox);
        const auto admission = admitNewcomer(PoolKind::messageInbox, c.occupants, c.capacity, at(c.now));
        EXPECT_EQ(admission.kind, c.kind);
        // The table's zeros for `leaving` and `askAgain` are fillers in the rows of another kind,
        // so each is compared only where the decision uses it.
        if (c.kind == K::takePlaceOf) {
            EXPECT_EQ(admission.leaving, c.leaving);
        }
        if (c.kind == K::wait) {
            EXPECT_NEAR(std::chrono::duration<double>(admission.askAgainAt - t0).count(), c.askAgain, 1e-6);
        }
        const auto after = poolCounts(PoolKind::messageInbox);
        // Exactly one counter moves for a departure or a wait, and neither moves when there was
        // room.
        EXPECT_EQ(after.gaveWay - before.gaveWay, c.kind == K::takePlaceOf ? 1u : 0u);
        EXPECT_EQ(after.waited - before.waited, c.kind == K::wait ? 1u : 0u);
    }
}

TEST(PoolPlaces, EveryPoolHasANameOfItsOwn) {
    std::set<std::string_view> names;
    for (const PoolKind kind : allPoolKinds()) {
        EXPECT_NE(toRaw(kind), "unknown");
        names.insert(toRaw(kind));
    }
    // Two kinds with one name would leave the set smaller than the list. "unknown" is tested
    // separately, since a single kind bearing it would still be unique.
    EXPECT_EQ(names.size(), allPoolKinds().size());
}

}  // namespace
}  // namespace wharfside::platform
