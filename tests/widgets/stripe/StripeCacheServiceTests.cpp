/*
 * Saves, loads, prunes and clears a widget's Stripe cache in a temporary folder, and checks the
 * JSON text, the log and the index as well as the returned values. Calls of the fixture's
 * service() make new services over the same id, folder and clock, so they all work on one file.
 * Loading has three outcomes here: a cache, nothing, or a DecodeError. Pruning and the index keys
 * follow the local calendar, so the chosen times sit close to midnight, a month's end or the
 * change to summer time.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "StripeTestSupport.h"
#include "platform/AtomicFile.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/sim/ManualClock.h"
#include "widgets/stripe/StripeCacheService.h"

namespace wharfside {
namespace {

using testing::cachedSession;
using testing::cacheOf;
using testing::localTime;

// Holds one widget id and one folder per test, with the clock set to local noon on 2024-06-01, the
// moment pruning counts back from.
class StripeCacheServiceTest : public ::testing::Test {
  protected:
    std::filesystem::path folder() const { return dir_.path().toStdString(); }
    StripeCacheService service() const { return StripeCacheService(widgetId_, folder(), clock_); }
    // A missing file reads as empty text here, so checks for absence ask the file system instead.
    std::string fileText() const { return platform::readWholeFile(service().fileURL()).value_or(""); }

    QTemporaryDir dir_;
    Uuid widgetId_ = Uuid::generate();
    platform::sim::ManualClock clock_{localTime(2024, 6, 1, 12)};
    const std::string hash_ = std::string(64, 'a');
};

TEST_F(StripeCacheServiceTest, SavesSortedPrettyJsonAndReadsItBack) {
    platform::LogCapture log;
    const auto cache = service();
    EXPECT_EQ(cache.fileURL(), folder() / ("stripeCache_" + widgetId_.toString() + ".json"));
    EXPECT_FALSE(cache.load());
    EXPECT_TRUE(log.contains("No cache file exists", "StripeCache"));

    auto withSubtotal = cachedSession("cs_2", Date::parseIso8601("2024-05-02T10:00:00Z").value(), 2500);
    withSubtotal.amountSubtotal = 2000;
    const StripeCache stored = cacheOf({withSubtotal, cachedSession("cs_1", localTime(2024, 5, 1, 9))},
                                       Date::parseIso8601("2024-05-03T08:00:00Z").value(), hash_);
    cache.save(stored);
    EXPECT_FALSE(std::filesystem::exists(cache.backupURL()));  // nothing was there to keep

    const std::string text = fileText();
    EXPECT_NE(text.find("\"lastUpdated\" : \"2024-05-03T08:00:00Z\""), std::string::npos) << text;
    // Positions in the text stand for key order: index, metadata, sessions is alphabetical.
    EXPECT_LT(text.find("\"index\""), text.find("\"metadata\""));
    EXPECT_LT(text.find("\"metadata\""), text.find("\"sessions\""));
    // Only the session with a subtotal writes one.
    EXPECT_EQ(text.find("amountSubtotal"), text.rfind("amountSubtotal"));

    EXPECT_EQ(cache.load(), stored);
    EXPECT_TRUE(log.contains("Loaded cache: 2 sessions", "StripeCache"));

    // A second save keeps the first content as the backup.
    cache.save(cacheOf({withSubtotal}, clock_.now(), hash_));
    // The backup must equal the text read before the second save byte for byte, so it is the old
    // file and not a new encoding.
    EXPECT_EQ(platform::readWholeFile(cache.backupURL()), text);
    cache.clear();
    // The second call finds neither file and must still succeed.
    cache.clear();
    EXPECT_FALSE(std::filesystem::exists(cache.fileURL()) || std::filesystem::exists(cache.backupURL()));
    EXPECT_EQ(log.messages("StripeCache").back(), "Cleared cache");
}

TEST_F(StripeCacheServiceTest, FilesItCannotTrust) {
    const auto cache = service();
    // A readable cache that each case copies and changes in one place, so the outcome comes from
    // that change alone.
    const Json good =
        encodeJson(cacheOf({cachedSession("cs_1", localTime(2024, 5, 1, 9))}, clock_.now(), hash_));
    // Writes past the service, which lets a case put content on disk that save() would not
    // produce.
    const auto write = [&](Json json) { platform::writeFileAtomically(cache.fileURL(), json.dump()); };

    // A fraction of a second is no date of this file.
    Json fractional = good;
    fractional["metadata"]["lastUpdated"] = "2024-05-03T08:00:00.5Z";
    write(fractional);
    EXPECT_THROW(cache.load(), DecodeError);

    // A numeric offset is read.
    Json offset = good;
    offset["metadata"]["lastUpdated"] = "2024-05-03T10:00:00+02:00";
    write(offset);
    // 10:00 at two hours ahead of UTC is 08:00 UTC, so both spellings give the same instant.
    EXPECT_EQ(cache.load()->metadata.lastUpdated, Date::parseIso8601("2024-05-03T08:00:00Z"));

    Json noIndex = good;
    // The index is required: loading does not rebuild it from the sessions.
    noIndex.erase("index");
    write(noIndex);
    EXPECT_THROW(cache.load(), DecodeError);

    // Another version loads as nothing and stays on disk.
    Json version2 = good;
    version2["metadata"]["version"] = 2;
    write(version2);
    platform::LogCapture log;
    EXPECT_FALSE(cache.load());
    EXPECT_TRUE(log.contains("Version mismatch (expected 1, got 2), discarding cache", "StripeCache"));
    // The log speaks of discarding, but the bytes on disk must be unchanged after the load.
    EXPECT_EQ(fileText(), version2.dump());
}

TEST_F(StripeCacheServiceTest, PruningKeepsExactlyTheLastNinetyLocalDays) {
    const auto cache = service();
    // 90 calendar days before 2024-06-01 12:00 is 2024-03-03 12:00, across the change to summer time.
    const Date cutOff = localTime(2024, 3, 3, 12);
    // The session exactly at the cut-off stays and the one a second earlier goes. Counting 90
    // times 24 hours would put the cut-off at 11:00 instead of 12:00 and wrongly keep "old".
    StripeCache pruned = cacheOf(
        {cachedSession("new", localTime(2024, 5, 31, 8)), cachedSession("edge", cutOff),
         cachedSession("old", cutOff.addingSeconds(-1)), cachedSession("older", localTime(2024, 1, 5))},
        localTime(2024, 5, 31, 9), hash_);
    const CacheMetadata before = pruned.metadata;
    platform::LogCapture log;
    cache.prune(pruned, 90);
    ASSERT_EQ(pruned.sessions.size(), 2u);
    EXPECT_EQ(pruned.sessions.back().id, "edge");
    EXPECT_EQ(pruned.metadata.totalSessions, 2);
    EXPECT_EQ(pruned.metadata.dateRange, (CacheMetadata::DateRange{cutOff, localTime(2024, 5, 31, 8)}));
    EXPECT_EQ(pruned.metadata.lastUpdated, before.lastUpdated);
    // Index values are positions in the pruned session list: "new" is 0 and "edge" is 1. January's
    // keys are gone.
    EXPECT_EQ(pruned.index.monthlyIndex,
              (std::map<std::string, std::vector<std::int64_t>>{{"2024-03", {1}}, {"2024-05", {0}}}));
    EXPECT_FALSE(pruned.index.dailyIndex.contains("2024-01-05"));
    EXPECT_TRUE(log.contains("Pruned 2 old sessions (kept 2 within 90 days)", "StripeCache"));

    // Nothing to drop: the index stays as it was, even a stale one, and nothing is logged.
    StripeCache untouched = cacheOf({cachedSession("new", localTime(2024, 5, 31, 8))}, clock_.now(), hash_);
    // An entry no session backs. It survives only if prune() leaves the index alone when it drops
    // nothing.
    untouched.index.dailyIndex["1999-01-01"] = {7};
    const StripeCache copy = untouched;
    cache.prune(untouched, 90);
    EXPECT_EQ(untouched, copy);
    // The one message is from the first prune above.
    EXPECT_EQ(log.messages("StripeCache").size(), 1u);

    // Dropping all keeps the old span.
    StripeCache emptied = cacheOf({cachedSession("older", localTime(2024, 1, 5))}, clock_.now(), hash_);
    cache.prune(emptied, 90);
    EXPECT_TRUE(emptied.sessions.empty() && emptied.index.dailyIndex.empty());
    EXPECT_EQ(emptied.metadata.totalSessions, 0);
    EXPECT_EQ(emptied.metadata.dateRange.latest, localTime(2024, 1, 5));
}

TEST(StripeCacheIndexTest, KeysFollowTheLocalCalendar) {
    // 23:30 and 00:30 in New York are on one UTC day; the month's end and the next month's start too.
    const std::pair<Date, const char*> days[] = {
        {localTime(2024, 3, 9, 23, 30), "2024-03-09"},
        {localTime(2024, 3, 10, 0, 30), "2024-03-10"},
        {localTime(2024, 4, 30, 22, 0), "2024-04-30"},
        {localTime(2024, 5, 1, 0, 30), "2024-05-01"},
    };
    // 22:00 on April 30 is already May 1 in UTC, so a key made from UTC would name the wrong day
    // and month.
    for (const auto& [date, key] : days) EXPECT_EQ(CacheIndex::dayKey(date), key);
    EXPECT_EQ(CacheIndex::monthKey(localTime(2024, 4, 30, 22)), "2024-04");

    CacheIndex index;
    index.rebuild({cachedSession("a", localTime(2024, 5, 1, 0, 30)),
                   cachedSession("b", localTime(2024, 4, 30, 22)),
                   cachedSession("c", localTime(2024, 4, 30, 21))});
    // "b" and "c" keep the order of their positions in the session list under their shared month.
    EXPECT_EQ(index.monthlyIndex,
              (std::map<std::string, std::vector<std::int64_t>>{{"2024-04", {1, 2}}, {"2024-05", {0}}}));
    EXPECT_EQ(index.dailyIndex.at("2024-04-30"), (std::vector<std::int64_t>{1, 2}));
}

}  // namespace
}  // namespace wharfside
