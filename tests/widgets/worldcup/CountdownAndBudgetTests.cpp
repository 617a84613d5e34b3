/*
 * Checks the countdown to the next kickoff and the file that counts the provider calls made in a
 * UTC day. The countdown takes its matches from the fixture's schedule store and its time from a
 * clock and a scheduler that the tests move by hand, so a target changes only when a tick or a
 * start is made to happen. The budget store is given the day as text and reads its file for the
 * count; callers ask for today's count and then record that count plus one.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "ScheduleStoreFixture.h"
#include "widgets/worldcup/CountdownTimer.h"
#include "widgets/worldcup/WCBudgetStore.h"
#include "widgets/worldcup/WCNormalizer.h"

namespace wharfside {
namespace {

using testing::readText;
using testing::scheduleOf;
using testing::scheduleRecord;
using testing::ScheduleStoreFixture;
using testing::TempFolder;
using testing::utc;
using testing::writeText;

TEST(CountdownTimer, FormatsWholeSecondsByDaysHoursAndMinutes) {
    // Fractions are cut and negative times show as zero. Hours appear from 3600 on, and from a
    // full day on the seconds are dropped: 882239 is 10 days and 18239 seconds, which is 5 hours,
    // 3 minutes and 59 seconds, so "10d 05:03".
    const std::pair<double, const char*> cases[] = {
        {-5, "0:00"},
        {0.4, "0:00"},
        {0.999, "0:00"},
        {1, "0:01"},
        {59, "0:59"},
        {59.99, "0:59"},
        {3599, "59:59"},
        {3600, "1:00:00"},
        {86399, "23:59:59"},
        {86400, "1d 00:00"},
        {90061, "1d 01:01"},
        {882239, "10d 05:03"},
        {8640000, "100d 00:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(CountdownTimer::format(seconds), text) << seconds;
}

TEST(CountdownTimer, CountsToTheNextKickoffAndMovesOnAtIt) {
    ScheduleStoreFixture f;
    ASSERT_TRUE(f.server.isRunning());
    const Date k = utc("2026-06-20T18:00:00Z");
    CountdownTimer countdown(*f.store, f.scheduler, f.clock);
    int targetChanges = 0;
    QObject::connect(&countdown, &CountdownTimer::targetMatchChanged, [&] { ++targetChanges; });
    // The clock moves first, so that a timer fired by the scheduler already sees the new time.
    const auto tick = [&](double seconds) {
        f.clock.advance(seconds);
        f.scheduler.advance(seconds);
    };

    // One second more than 90061, so that the first tick lands on 1 day, 1 hour, 1 minute and 1
    // second.
    f.clock.set(k.addingSeconds(-90062));
    countdown.start(std::nullopt);
    EXPECT_TRUE(countdown.isRunning());
    EXPECT_EQ(countdown.display(), "");
    EXPECT_EQ(countdown.remaining(), 0);
    EXPECT_EQ(countdown.targetMatch(), std::nullopt);

    // Record 3 kicks off 3662 seconds after the starting time, before record 1, yet it must be
    // passed over as a target; it is the one given true.
    const auto schedule = [&](Date second) {
        return scheduleOf({scheduleRecord(3, k.addingSeconds(-86400), "Mexico", "South Korea", true),
                           scheduleRecord(1, k, "Mexico", "South Africa"),
                           scheduleRecord(2, second, "Canada", "Qatar")});
    };
    f.serve(200, schedule(k.addingSeconds(3600)));
    ASSERT_TRUE(f.refreshAndSettle());
    EXPECT_EQ(countdown.targetMatch(), std::nullopt) << "until the next tick";
    tick(1);
    EXPECT_EQ(countdown.targetMatch()->id, "1");
    EXPECT_EQ(countdown.remaining(), 90061);
    EXPECT_EQ(countdown.display(), "1d 01:01");

    // From two seconds before the kickoff, one tick shows "0:01" and the next lands on the kickoff
    // itself, where the countdown moves on without showing a zero.
    f.clock.set(k.addingSeconds(-2));
    tick(1);
    EXPECT_EQ(countdown.display(), "0:01");
    tick(1);
    EXPECT_EQ(countdown.targetMatch()->id, "2") << "at the kickoff second";
    EXPECT_EQ(countdown.remaining(), 3600);
    EXPECT_EQ(countdown.display(), "1:00:00");
    // One change from no target to match 1 and one from match 1 to match 2.
    EXPECT_EQ(targetChanges, 2);

    // A refresh that moves the target's kickoff changes the time left, not the target.
    f.serve(200, schedule(k.addingSeconds(4200)));
    ASSERT_TRUE(f.refreshAndSettle());
    tick(1);
    // The new kickoff is 4200 seconds after k and the clock stands at one second after k, which
    // leaves 4199, or 1:09:59.
    EXPECT_EQ(countdown.remaining(), 4199);
    EXPECT_EQ(countdown.display(), "1:09:59");
    // The target keeps the kickoff it had when it was chosen, while the time left follows the
    // refreshed schedule.
    EXPECT_EQ(countdown.targetMatch()->kickoffUTC, k.addingSeconds(3600));
    EXPECT_EQ(targetChanges, 2);

    // A favourite with no match left has no target, though others remain.
    countdown.start("mx");
    EXPECT_EQ(countdown.targetMatch(), std::nullopt);
    EXPECT_EQ(countdown.display(), "");
    EXPECT_EQ(countdown.remaining(), 0);
    EXPECT_EQ(f.scheduler.pendingCount(), 1u) << "one timer, however often started";
    // Starting again with another favourite takes effect at once, without a tick.
    countdown.start("ca");
    EXPECT_EQ(countdown.targetMatch()->id, "2");

    countdown.stop();
    EXPECT_FALSE(countdown.isRunning());
    // Stopping freezes the last value and does not clear it, so the later tick must leave it
    // alone.
    const double left = countdown.remaining();
    tick(30);
    EXPECT_EQ(countdown.remaining(), left);
}

TEST(WCBudgetStore, TheDayIsTheUTCDate) {
    // 23:30 at six hours behind UTC is 05:30 on the next UTC day. The last second before 1970 has
    // a negative count and has to round down, or it would land on 1970-01-01.
    const std::pair<Date, const char*> cases[] = {
        {*WCNormalizer::parseKickoff("2026-06-10", "23:30 UTC-6"), "2026-06-11"},
        {utc("2026-06-10T23:59:59Z"), "2026-06-10"},
        {utc("2026-06-11T00:00:00Z"), "2026-06-11"},
        {utc("2028-02-29T12:00:00Z"), "2028-02-29"},
        {utc("2026-12-31T23:59:59Z").addingSeconds(0.5), "2026-12-31"},
        {utc("1969-12-31T23:59:59Z"), "1969-12-31"},
    };
    for (const auto& [instant, key] : cases) EXPECT_EQ(WCDailyCallBudget::dayKey(instant), key) << key;
}

TEST(WCBudgetStore, CountsTheCallsOfTodayFromTheFileAndRecordsTheNext) {
    TempFolder folder;
    WCBudgetStore store(folder / "support");
    const std::string today = "2026-06-11";
    EXPECT_EQ(store.callsToday(today), 0) << "no file yet";
    // The order of the keys and extra ones do not matter. Another day, a count given as text, no
    // day, a day with a blank after it and a bare number each read as 0.
    const std::pair<const char*, std::int64_t> files[] = {
        {R"({"dayKeyUTC":"2026-06-11","calls":94})", 94},
        {R"({"calls":12,"dayKeyUTC":"2026-06-11","note":"x"})", 12},
        {R"({"dayKeyUTC":"2026-06-10","calls":95})", 0},
        {R"({"dayKeyUTC":"2026-06-11","calls":"3"})", 0},
        {R"({"calls":3})", 0},
        {R"({"dayKeyUTC":"2026-06-11 ","calls":3})", 0},
        {"95", 0},
    };
    for (const auto& [text, calls] : files) {
        writeText(store.fileURL(), text);
        EXPECT_EQ(store.callsToday(today), calls) << text;
    }

    // Compares parsed JSON, so spacing and key order are free but an extra key would fail.
    const auto fileHolds = [&](const char* day, std::int64_t calls) {
        const auto json = nlohmann::json::parse(readText(store.fileURL()));
        return json == nlohmann::json({{"dayKeyUTC", day}, {"calls", calls}});
    };
    writeText(store.fileURL(), R"({"dayKeyUTC":"2026-06-11","calls":94})");
    WCBudgetStore fresh(folder / "support");
    // recordCall takes the new total and not an increment, so the caller adds the one.
    fresh.recordCall(fresh.callsToday(today) + 1, today);
    EXPECT_TRUE(fileHolds("2026-06-11", 95));
    EXPECT_EQ(fresh.callsToday(today), 95);

    WCBudgetStore nextRun(folder / "support");
    writeText(nextRun.fileURL(), R"({"dayKeyUTC":"2026-06-10","calls":95})");
    EXPECT_EQ(nextRun.callsToday(today), 0);
    // The old day's 95 is replaced and not added to, so the new day starts with 1.
    nextRun.recordCall(nextRun.callsToday(today) + 1, today);
    EXPECT_TRUE(fileHolds("2026-06-11", 1));
    // Another run of the program counted on: the file is read afresh.
    writeText(nextRun.fileURL(), R"({"dayKeyUTC":"2026-06-11","calls":40})");
    EXPECT_EQ(nextRun.callsToday(today), 40);
}

TEST(WCBudgetStore, WhereTheFileCannotBeWrittenTheCountStillGrows) {
    TempFolder folder;
    writeText(folder / "plain-file", "x");
    // The parent of this folder is a plain file, so the folder cannot be created, not even by
    // root.
    std::vector<std::filesystem::path> folders = {folder / "plain-file" / "Wharfside"};
    // Root writes into a read-only folder all the same.
    if (geteuid() != 0) {
        std::filesystem::create_directories(folder / "read-only");
        std::filesystem::permissions(folder / "read-only",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        folders.push_back(folder / "read-only");
    }
    for (const auto& unwritable : folders) {
        WCBudgetStore store(unwritable);
        // With nothing on disk, the growing count can only come from the store's memory.
        for (std::int64_t expected = 1; expected <= 3; ++expected) {
            store.recordCall(store.callsToday("2026-06-11") + 1, "2026-06-11");
            EXPECT_EQ(store.callsToday("2026-06-11"), expected) << unwritable;
        }
        EXPECT_FALSE(std::filesystem::exists(store.fileURL()));
        EXPECT_EQ(store.callsToday("2026-06-12"), 0) << "a new day starts at 0";
    }
    // Write permission has to come back before the temporary folder is cleared away.
    if (geteuid() != 0) std::filesystem::permissions(folder / "read-only", std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace wharfside
