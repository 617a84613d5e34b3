/*
 * Checks how a requested time range is split against a cached span of sessions, when a cache is
 * thrown away, how two session lists are merged and how an API key is hashed. The planning tests
 * go through plan(), which returns the printed text and hands back the strategy through a
 * reference. A simulated clock fixes the present, so cache ages are exact. Gaps share their end
 * points with the cached span, which is why the merge has to drop sessions listed twice.
 */
#include <gtest/gtest.h>

#include "StripeTestSupport.h"
#include "platform/Log.h"
#include "platform/sim/ManualClock.h"
#include "widgets/stripe/StripeDataOptimizer.h"

namespace wharfside {
namespace {

using testing::cachedSession;
using testing::cacheOf;
using testing::localTime;

class StripeDataOptimizerTest : public ::testing::Test {
  protected:
    // What the planner printed while planning.
    std::string plan(const std::optional<StripeCache>& cache, Date start, Date end, FetchStrategy& strategy,
                     const std::string& hash) {
        ::testing::internal::CaptureStdout();
        // The strategy is replaced as a whole, so one variable can serve several calls in a test.
        // Standard output is captured around this call alone, and the capture ends before plan()
        // returns, because googletest allows one capture of a stream at a time.
        strategy = optimizer_.calculateFetchStrategy(cache, start, end, hash);
        return ::testing::internal::GetCapturedStdout();
    }

    // Members are initialised in the order of declaration: optimizer_ is built from clock_, and
    // cache_ takes hash_, so neither pair may be swapped.
    platform::sim::ManualClock clock_{localTime(2024, 6, 15, 12)};
    StripeDataOptimizer optimizer_{clock_};
    const std::string hash_ = StripeDataOptimizer::hashAPIKey("sk_test_one");
    // An old cache (newest session 1 May) stored long ago never expires by time.
    const StripeCache cache_ = cacheOf(
        {cachedSession("cs_3", localTime(2024, 5, 1, 10)), cachedSession("cs_2", localTime(2024, 4, 15)),
         cachedSession("cs_1", localTime(2024, 4, 1, 8))},
        localTime(2024, 5, 2), hash_);
};

// The March range crosses the start of daylight saving time: midnight is 05:00 UTC on the 1st and
// 04:00 UTC on the 31st. It lasts 719 hours, which divided by 24 gives 29 whole days, so the
// expected 30 holds only if local calendar days are counted.
TEST_F(StripeDataOptimizerTest, WithoutACacheTheWholeRangeIsOneGap) {
    FetchStrategy strategy;
    const Date start = localTime(2024, 3, 1);
    const Date end = localTime(2024, 3, 31);  // 30 local days, one of them 23 hours long
    const std::string out = plan(std::nullopt, start, end, strategy, hash_);
    EXPECT_EQ(strategy, (FetchStrategy{{{start, end}}, false, 30}));
    EXPECT_NE(
        out.find(
            "[StripeDataOptimizer] Requested range: 2024-03-01 05:00:00 +0000 → 2024-03-31 04:00:00 +0000"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("[StripeDataOptimizer] Cache is EMPTY (no cache file)"), std::string::npos);

    // One request is expected for each whole day, with a minimum of one. From 08:00 on the 1st to
    // 07:59 on the 3rd is one whole day, and a minute more makes two. Ten hours, or a reversed
    // range, still count as one.
    const std::pair<std::pair<Date, Date>, std::int64_t> estimates[] = {
        {{localTime(2024, 3, 1, 8), localTime(2024, 3, 1, 18)}, 1},
        {{localTime(2024, 3, 1, 8), localTime(2024, 3, 3, 7, 59)}, 1},
        {{localTime(2024, 3, 1, 8), localTime(2024, 3, 3, 8)}, 2},
        {{localTime(2024, 3, 3), localTime(2024, 3, 1)}, 1},
    };
    for (const auto& [span, requests] : estimates)
        EXPECT_EQ(optimizer_.estimateRequests(span.first, span.second), requests);
}

TEST_F(StripeDataOptimizerTest, GapsAroundTheCachedSpan) {
    const Date c1 = cache_.metadata.dateRange.earliest;
    const Date c2 = cache_.metadata.dateRange.latest;
    struct Case {
        const char* what;
        Date start, end;
        std::vector<FetchStrategy::DateRange> gaps;
    };
    // A request that touches or passes the span is cut at its edge, while one wholly outside keeps
    // its own ends: starting a second after the latest session, the gap begins there and does not
    // reach back to c2.
    const Case cases[] = {
        {"inside", localTime(2024, 4, 2), localTime(2024, 4, 20), {}},
        {"exactly the span", c1, c2, {}},
        {"ending at the earliest", localTime(2024, 3, 20), c1, {{localTime(2024, 3, 20), c1}}},
        {"a second after the latest",
         c2.addingSeconds(1),
         localTime(2024, 5, 9),
         {{c2.addingSeconds(1), localTime(2024, 5, 9)}}},
        {"before the span",
         localTime(2024, 3, 1),
         c1.addingSeconds(-1),
         {{localTime(2024, 3, 1), c1.addingSeconds(-1)}}},
        {"past both ends",
         localTime(2024, 3, 1),
         localTime(2024, 5, 5),
         {{localTime(2024, 3, 1), c1}, {c2, localTime(2024, 5, 5)}}},
    };
    for (const auto& [what, start, end, gaps] : cases) {
        FetchStrategy strategy;
        const std::string out = plan(cache_, start, end, strategy, hash_);
        // True even where the request lies wholly outside the span: the flag says that the cache
        // is still valid, not that it covers part of the request.
        EXPECT_TRUE(strategy.useCache) << what;
        EXPECT_EQ(strategy.gaps, gaps) << what;
        std::int64_t requests = 0;
        // The estimate is added up gap by gap. For "past both ends" that is 31 days before the
        // span and 3 whole days after it, so 34. Without gaps it is 0, as the minimum of one
        // applies to a gap.
        for (const auto& gap : gaps) requests += optimizer_.estimateRequests(gap.start, gap.end);
        EXPECT_EQ(strategy.totalExpectedRequests, requests) << what;
        EXPECT_EQ(out.find("Cache hit, no API calls needed") != std::string::npos, gaps.empty())
            << what << out;
    }
    FetchStrategy strategy;
    // From midnight on 20 March to 08:00 on 1 April are 12 whole days and 8 hours, hence 12
    // requests.
    const std::string out = plan(cache_, localTime(2024, 3, 20), c1, strategy, hash_);
    EXPECT_NE(out.find("[StripeDataOptimizer] Gap BEFORE cache: "), std::string::npos) << out;
    EXPECT_NE(out.find("[StripeDataOptimizer] Detected 1 gaps, ~12 API requests"), std::string::npos) << out;
}

TEST_F(StripeDataOptimizerTest, InvalidationByKeyAndByAgeOfARecentCache) {
    const Date start = localTime(2024, 6, 1);
    const Date end = clock_.now();
    FetchStrategy strategy;
    platform::LogCapture log;
    // A different key hash discards the cache whatever its age, and the whole range becomes a
    // single gap, as if nothing had been stored.
    plan(cache_, start, end, strategy, StripeDataOptimizer::hashAPIKey("sk_test_two"));
    EXPECT_EQ(strategy, (FetchStrategy{{{start, end}}, false, optimizer_.estimateRequests(start, end)}));
    EXPECT_TRUE(log.contains("API key changed, invalidating cache", "StripeDataOptimizer"));

    // Newest session 3 days old: trusted for 300 seconds after the cache was stored.
    const auto recent = [&](double storedSecondsAgo) {
        return cacheOf({cachedSession("cs_9", localTime(2024, 6, 12, 12))},
                       clock_.now().addingSeconds(-storedSecondsAgo), hash_);
    };
    plan(recent(301), start, end, strategy, hash_);
    EXPECT_FALSE(strategy.useCache);
    plan(recent(299), start, end, strategy, hash_);
    EXPECT_TRUE(strategy.useCache);
    // With a single cached session the earliest and latest times are equal, so the two gaps meet
    // at that instant.
    EXPECT_EQ(strategy.gaps, (std::vector<FetchStrategy::DateRange>{{start, localTime(2024, 6, 12, 12)},
                                                                    {localTime(2024, 6, 12, 12), end}}));
    // Eight days old and stored a week ago: old enough never to expire.
    EXPECT_FALSE(optimizer_.shouldInvalidate(
        cacheOf({cachedSession("cs_8", localTime(2024, 6, 7, 12))}, localTime(2024, 6, 8), hash_).metadata,
        hash_));
}

TEST_F(StripeDataOptimizerTest, MergeKeepsTheCachedSessionAndSortsNewestFirst) {
    const std::vector<CachedSession> cached = {cachedSession("b", localTime(2024, 5, 2), 100),
                                               cachedSession("a", localTime(2024, 5, 1), 100)};
    const std::vector<CachedSession> fresh = {
        cachedSession("c", localTime(2024, 5, 3), 300), cachedSession("b", localTime(2024, 5, 2), 999),
        cachedSession("d", localTime(2024, 5, 2), 400), cachedSession("c", localTime(2024, 5, 3), 301)};
    platform::LogCapture log;
    const auto merged = optimizer_.merge(cached, fresh);
    std::vector<std::pair<std::string, std::int64_t>> seen;
    for (const auto& s : merged) seen.emplace_back(s.id, s.amountTotal);
    // For "b" the cached amount 100 wins over the fetched 999, and for "c", fetched twice, the
    // first amount 300 wins over 301. Sessions "b" and "d" have the same time, and the cached one
    // comes first.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::int64_t>>{
                        {"c", 300}, {"b", 100}, {"d", 400}, {"a", 100}}));
    // The counts of cached and new sessions are the lengths of the inputs, before duplicates are
    // dropped, so they need not add up to the total.
    EXPECT_TRUE(log.contains("Merged: 2 cached + 4 new = 4 total", "StripeDataOptimizer"));
}

// Stored caches carry this digest, and a cache whose digest differs is discarded, so a change in
// how it is computed would invalidate the existing ones.
TEST(StripeKeyHashTest, Sha256InLowerCaseHexadecimal) {
    EXPECT_EQ(StripeDataOptimizer::hashAPIKey(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(StripeDataOptimizer::hashAPIKey("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Multibyte text is hashed as its UTF-8 bytes.
    EXPECT_EQ(StripeDataOptimizer::hashAPIKey("\xc3\xa9"),
              "4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c");
}

}  // namespace
}  // namespace wharfside
