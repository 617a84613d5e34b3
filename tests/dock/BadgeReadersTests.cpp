// The badge readers: the launch-services reader's parsing and caches, the system settings' reader,
// the combined reader's batch cache and order, and the launcher entries as the primary source.
#include <gtest/gtest.h>

#include "dock/badges/BadgeReaders.h"
#include "platform/ApplicationBadges.h"

namespace wharfside {
namespace {

struct FakeClock {
    Date now{1000};
    // The returned function reads this object through its pointer, so advance() takes effect in
    // the reader at once. The clock must outlive the reader and stay where it is.
    std::function<Date()> source() {
        return [this] { return now; };
    }
    void advance(double seconds) { now = now.addingSeconds(seconds); }
};

// Answers from a table and counts what it was asked.
class TableReader final : public BadgeReading {
  public:
    // With bulk set to false, batch reads return nothing while single reads still answer from the
    // table, as for a source that cannot list its badges.
    explicit TableReader(BadgeMap badges, bool bulk = true) : badges_(std::move(badges)), bulk_(bulk) {}
    std::optional<BadgeValue> badge(const std::string& id) override {
        singleReads.push_back(id);
        const auto found = badges_.find(id);
        return found == badges_.end() ? std::nullopt : std::optional(found->second);
    }
    BadgeMap allBadges() override {
        batchReads += 1;
        return bulk_ ? badges_ : BadgeMap{};
    }
    std::vector<std::string> singleReads;
    int batchReads = 0;

  private:
    BadgeMap badges_;
    bool bulk_;
};

class FixedUpdates final : public PendingUpdatesSource {
  public:
    // An empty optional stands for an unknown count, which is kept apart from a known count of
    // zero.
    explicit FixedUpdates(std::optional<std::size_t> count) : count_(count) {}
    std::optional<std::size_t> recommendedUpdateCount() const override { return count_; }

  private:
    std::optional<std::size_t> count_;
};

TEST(LSAppInfoOutput, TheStatusLabelIsParsedFromTheToolsOutput) {
    // Spaces and line breaks around the braces make no difference, and the label itself is
    // trimmed, so " 3 " gives the count 3. A label such as 99+ is found but stays a text.
    const struct {
        const char* output;
        std::optional<BadgeValue> expected;
    } cases[] = {
        {R"("StatusLabel"={ "label"="5" })", BadgeValue::ofCount(5)},
        {R"("StatusLabel"={"label"="5"})", BadgeValue::ofCount(5)},
        {"\"ASN\"=0x0-0x1\n\"StatusLabel\"={\n    \"label\"=\"\u2022\"\n}\n", BadgeValue::dot()},
        {R"("StatusLabel"={ "label"="99+" })", BadgeValue::ofText("99+")},
        {R"("StatusLabel"={ "label"=" 3 " })", BadgeValue::ofCount(3)},
        {R"("StatusLabel"={ "label"="" })", std::nullopt},  // an empty label does not match
        {R"("StatusLabel"={ })", std::nullopt},
        {R"("StatusLabel"=[ NULL ])", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LSAppInfoBadgeReader::badgeFromOutput(c.output), c.expected) << c.output;
}

TEST(LSAppInfoReader, ABadgeIsReusedForThreeSecondsAndAMissForThirty) {
    FakeClock clock;
    std::map<std::string, std::string> outputs{{"Mail", R"("StatusLabel"={ "label"="5" })"},
                                               {"Notes", R"("StatusLabel"={ })"}};
    std::vector<std::string> runs;
    LSAppInfoBadgeReader reader(
        clock.source(), [](const std::string& id) { return std::optional(id); },
        [&](const std::string& name) {
            runs.push_back(name);
            return outputs[name];
        });
    EXPECT_EQ(reader.badge("Mail"), BadgeValue::ofCount(5));
    EXPECT_EQ(reader.badge("Notes"), std::nullopt);
    // Both outputs change at 2.9 s, yet both old answers must come back: the badge is younger than
    // 3 s and the miss younger than 30 s. The list of runs shows that the tool was not started
    // again.
    clock.advance(2.9);
    outputs["Mail"] = R"("StatusLabel"={ "label"="6" })";
    outputs["Notes"] = R"("StatusLabel"={ "label"="1" })";
    EXPECT_EQ(reader.badge("Mail"), BadgeValue::ofCount(5)) << "reused";
    EXPECT_EQ(reader.badge("Notes"), std::nullopt) << "the miss is reused";
    EXPECT_EQ(runs, (std::vector<std::string>{"Mail", "Notes"}));
    // The age is now exactly 3 s, which already counts as expired, so the tool runs again and the
    // 6 is seen.
    clock.advance(0.1);
    EXPECT_EQ(reader.badge("Mail"), BadgeValue::ofCount(6)) << "expired after 3 s";
    // 3 + 26.9 = 29.9 s after the first read the miss still hides the badge that Notes has had
    // since 2.9 s. At exactly 30 s it expires.
    clock.advance(26.9);
    EXPECT_EQ(reader.badge("Notes"), std::nullopt);
    clock.advance(0.1);
    EXPECT_EQ(reader.badge("Notes"), BadgeValue::ofCount(1)) << "expired after 30 s";
    EXPECT_EQ(runs, (std::vector<std::string>{"Mail", "Notes", "Mail", "Notes"}));
}

TEST(LSAppInfoReader, AnApplicationWithoutANameIsAMissWithoutRunningTheTool) {
    FakeClock clock;
    int runs = 0;
    int lookups = 0;
    LSAppInfoBadgeReader reader(
        clock.source(),
        [&](const std::string&) -> std::optional<std::string> {
            lookups += 1;
            return std::nullopt;
        },
        [&](const std::string&) {
            runs += 1;
            return std::string();
        });
    EXPECT_EQ(reader.badge("org.example.Gone"), std::nullopt);
    clock.advance(29);
    EXPECT_EQ(reader.badge("org.example.Gone"), std::nullopt);
    // A failed name lookup is stored as a miss as well, so the second read at 29 s does not even
    // repeat the lookup.
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(reader.allBadges().empty());
}

TEST(LSAppInfoReader, ZeroTimesToLiveKeepNothing) {
    FakeClock clock;
    int runs = 0;
    LSAppInfoBadgeReader reader(
        clock.source(), [](const std::string& id) { return std::optional(id); },
        [&](const std::string&) {
            runs += 1;
            return std::string(R"("StatusLabel"={ "label"="2" })");
        },
        0, 0);
    // The clock stands still between the two reads. An entry of age 0 is already too old for a
    // lifetime of 0, so the tool runs twice.
    reader.badge("Mail");
    reader.badge("Mail");
    EXPECT_EQ(runs, 2);
}

TEST(LSAppInfoReader, TheDefaultProviderOfThisDesktopAnswersNothing) {
    FakeClock clock;
    // The third argument is left out, so the reader's own output provider is used. The name lookup
    // succeeds, so the missing badge is not due to a missing name.
    LSAppInfoBadgeReader reader(clock.source(), [](const std::string& id) { return std::optional(id); });
    EXPECT_EQ(reader.badge("org.example.App"), std::nullopt);
}

TEST(SystemAppReader, ADotWhileUpdatesArePendingWhateverTheirNumber) {
    const struct {
        std::optional<std::size_t> updates;
        bool dot;
    } cases[] = {{std::nullopt, false}, {0, false}, {1, true}, {12, true}};
    // Twelve updates still give a dot and not the count 12, while an unknown count and zero both
    // give no badge. The second identifier stays without a badge even while updates are pending.
    for (const auto& c : cases) {
        SystemAppBadgeReader reader(std::make_shared<FixedUpdates>(c.updates));
        const auto expected = c.dot ? std::optional(BadgeValue::dot()) : std::nullopt;
        EXPECT_EQ(reader.badge("com.apple.systempreferences"), expected);
        EXPECT_EQ(reader.badge("org.example.App"), std::nullopt);
        EXPECT_EQ(reader.allBadges().size(), c.dot ? 1u : 0u);
    }
    EXPECT_TRUE(SystemAppBadgeReader(std::make_shared<NoPendingUpdates>()).allBadges().empty());
}

// Builds a combined reader over three tables and keeps plain pointers to them, so that tests can
// see which one was asked. The clock is declared before the reader and is therefore destroyed
// after it, which matters because the reader's time source points into it.
struct Combined {
    FakeClock clock;
    TableReader* primary;
    TableReader* fallback;
    TableReader* system;
    std::unique_ptr<CombinedBadgeReader> reader;

    Combined(BadgeMap primaryBadges, BadgeMap fallbackBadges, BadgeMap systemBadges) {
        auto p = std::make_unique<TableReader>(std::move(primaryBadges));
        auto f = std::make_unique<TableReader>(std::move(fallbackBadges), false);
        auto s = std::make_unique<TableReader>(std::move(systemBadges));
        // The pointers are taken before the moves below, which leave p, f and s null. They stay
        // valid as long as the combined reader owns the tables.
        primary = p.get();
        fallback = f.get();
        system = s.get();
        reader = std::make_unique<CombinedBadgeReader>(std::move(p), std::move(f), std::move(s), clock.source());
    }
};

TEST(CombinedReader, ABatchUnderASecondOldIsTrustedForSingleReads) {
    Combined c({{"a", BadgeValue::ofCount(1)}}, {{"b", BadgeValue::ofCount(2)}}, {});
    c.reader->allBadges();
    EXPECT_EQ(c.reader->badge("a"), BadgeValue::ofCount(1));
    // The batch lacks "b". As it is fresh, that counts as the primary's answer, and the search
    // goes straight on to the fallback.
    EXPECT_EQ(c.reader->badge("b"), BadgeValue::ofCount(2));
    EXPECT_TRUE(c.primary->singleReads.empty()) << "the batch already holds what the primary sees";
    EXPECT_EQ(c.fallback->singleReads, std::vector<std::string>{"b"});
    // A batch aged exactly 1 s is expired, so the primary is asked for "b" before the fallback is.
    c.clock.advance(1.0);
    EXPECT_EQ(c.reader->badge("b"), BadgeValue::ofCount(2));
    EXPECT_EQ(c.primary->singleReads, std::vector<std::string>{"b"}) << "an expired batch asks again";
}

TEST(CombinedReader, AnEmptyBatchIsKeptToo) {
    // The primary has nothing, so its batch is empty, and even that spares it the single read. The
    // system reader's dot is not taken from the batch: the read still passes through the fallback
    // and then asks the system reader.
    Combined c({}, {}, {{"com.apple.systempreferences", BadgeValue::dot()}});
    c.reader->allBadges();
    EXPECT_EQ(c.reader->badge("com.apple.systempreferences"), BadgeValue::dot());
    EXPECT_TRUE(c.primary->singleReads.empty());
    EXPECT_EQ(c.fallback->singleReads, std::vector<std::string>{"com.apple.systempreferences"});
    EXPECT_EQ(c.system->singleReads, std::vector<std::string>{"com.apple.systempreferences"});
}

TEST(CombinedReader, WithoutABatchThePrimaryThenTheFallbackThenTheSystemReaderAnswer) {
    Combined c({{"a", BadgeValue::ofCount(1)}}, {{"b", BadgeValue::ofText("x")}},
               {{"c", BadgeValue::dot()}});
    EXPECT_EQ(c.reader->badge("a"), BadgeValue::ofCount(1));
    EXPECT_EQ(c.reader->badge("b"), BadgeValue::ofText("x"));
    EXPECT_EQ(c.reader->badge("c"), BadgeValue::dot());
    EXPECT_EQ(c.reader->badge("d"), std::nullopt);
    // A reader is asked only when those before it had no answer: "a" stops at the primary and "b"
    // at the fallback, while "c" and "d" reach the system reader.
    EXPECT_EQ(c.fallback->singleReads, (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(c.system->singleReads, (std::vector<std::string>{"c", "d"}));
}

TEST(CombinedReader, TheBatchMergesTheSystemReaderUnderThePrimary) {
    const std::string settings = "com.apple.systempreferences";
    Combined c({{settings, BadgeValue::ofCount(4)}, {"a", BadgeValue::ofCount(1)}}, {{"b", BadgeValue::dot()}},
               {{settings, BadgeValue::dot()}, {"z", BadgeValue::dot()}});
    // The settings identifier is in two tables, and the primary's 4 wins over the system reader's
    // dot. "z" is added from the system reader. "b", known to the fallback alone, is missing.
    const BadgeMap expected{{settings, BadgeValue::ofCount(4)}, {"a", BadgeValue::ofCount(1)}, {"z", BadgeValue::dot()}};
    EXPECT_EQ(c.reader->allBadges(), expected);
    // The fallback's batch would be empty anyway, so the map cannot reveal a call to it; the
    // counter can.
    EXPECT_EQ(c.fallback->batchReads, 0) << "the fallback takes no part in batch reads";
}

class FixedCounts final : public platform::ApplicationBadges {
  public:
    std::map<std::string, std::int64_t> counts() const override { return values; }
    std::map<std::string, std::int64_t> values;
};

TEST(LauncherEntryReader, CountsAreBadgesAndNoSourceMeansNone) {
    FixedCounts source;
    source.values = {{"org.example.App", 5}, {"org.example.Zero", 0}};
    // The reader gets a plain pointer, so the source is declared first and outlives it. A count of
    // 0 is passed on as a badge with the count 0, not dropped.
    LauncherEntryBadgeReader reader(&source);
    EXPECT_EQ(reader.allBadges(),
              (BadgeMap{{"org.example.App", BadgeValue::ofCount(5)}, {"org.example.Zero", BadgeValue::ofCount(0)}}));
    EXPECT_EQ(reader.badge("org.example.App"), BadgeValue::ofCount(5));
    EXPECT_EQ(reader.badge("org.example.Other"), std::nullopt);
    // A null source is allowed and behaves like one without entries.
    LauncherEntryBadgeReader none(nullptr);
    EXPECT_TRUE(none.allBadges().empty());
    EXPECT_EQ(none.badge("org.example.App"), std::nullopt);
}

}  // namespace
}  // namespace wharfside
