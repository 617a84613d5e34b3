/*
 * Covers the step from decoded schedule records to matches, first through the small parsers and
 * then through whole lists. A local date and time with an offset become a UTC kickoff, the group
 * or round text becomes a stage, team names are looked up in the mapping, and scores become
 * results. makeMatch handles one record, while normalize takes a list, drops records without a
 * kickoff and sorts the rest. Much odd text falls back to a default, but a broken date or a number
 * out of range costs the record.
 */
#include <gtest/gtest.h>

#include "WorldCupTestSupport.h"
#include "widgets/worldcup/WCNormalizer.h"

namespace wharfside {
namespace {

using testing::utc;

TEST(WCNormalizer, KickoffIsTheLocalDateAndTimeAtTheirOffset) {
    struct Case {
        const char* date;
        std::optional<std::string> time;
        const char* kickoff;  // nullptr: the record is dropped
    };
    // Kickoff is the local time minus the offset: 13:00 at UTC+5:30 is 07:30Z. An hour or minute
    // that is no number counts as 0, so xx:15 at UTC-3 is 00:15 plus 3 hours, 03:15Z. A blank time
    // means midnight UTC, and an unreadable offset counts as UTC.
    const Case cases[] = {
        {"2026-06-11", "13:00 UTC-6", "2026-06-11T19:00:00Z"},
        {"2026-06-11", "13:00 UTC+5:30", "2026-06-11T07:30:00Z"},
        {"2026-06-11", "9 UTC-3", "2026-06-11T12:00:00Z"},
        {"2026-06-11", "xx:15 UTC-3", "2026-06-11T03:15:00Z"},
        {"2026-06-11", "13:yy UTC-3", "2026-06-11T16:00:00Z"},
        {"2026-06-11", std::nullopt, "2026-06-11T00:00:00Z"},
        {"2026-06-11", "", "2026-06-11T00:00:00Z"},
        {"2026-06-11", "   ", "2026-06-11T00:00:00Z"},
        {"2026-06-11", "13:00", "2026-06-11T13:00:00Z"},
        {"2026-06-11", "13:00 GMT-3", "2026-06-11T13:00:00Z"},
        {"2026-06-11", "13:00 UTC+", "2026-06-11T13:00:00Z"},
        {"2026-06-11", " 13:00   UTC-4  local", "2026-06-11T17:00:00Z"},
        {"2026-06-11", "13:00:59 UTC", "2026-06-11T13:00:00Z"},
        {"2026-06-11", "13:00 UTC-18", "2026-06-12T07:00:00Z"},
        {"2026-06-11", "25:30 UTC", "2026-06-12T01:30:00Z"},
        {"2026-13-01", std::nullopt, "2027-01-01T00:00:00Z"},
        {"2026-6-1", std::nullopt, "2026-06-01T00:00:00Z"},
        {"2026--06-11", "12:00 UTC+2", "2026-06-11T10:00:00Z"},
        {"2026-06-11", "13:00 UTC+19", nullptr},
        {"2026-06-11", "13:00 UTC+18:01", nullptr},
        {"2026-06-11", "13:00 UTC-99999999999999999999", nullptr},
        {"2026-06-11", "13:00 UTC+2562047788015216", nullptr},
        {"2026-06-11", "99999999999:00 UTC", nullptr},
        {"2026-06-11", "13:99999999999999999999", nullptr},
        {"99999999999-06-11", std::nullopt, nullptr},
        {"2026/06/11", "13:00 UTC-6", nullptr},
        {"11 June 2026", std::nullopt, nullptr},
        {"2026-06", std::nullopt, nullptr},
        {"2026-06-11-1", std::nullopt, nullptr},
        {"2026-06-1x", std::nullopt, nullptr},
    };
    // Values past their range roll over: hour 25 becomes 01:30 of the next day, month 13 becomes
    // January 2027. Empty date parts are skipped, so 2026--06-11 reads, but exactly three whole
    // numbers must remain.
    for (const auto& c : cases) {
        // UTC-18 is still accepted, UTC+18:01 is not. 2562047788015216 hours is the smallest count
        // whose seconds, 9223372036854777600, no longer fit in a signed 64-bit integer; the
        // product must not wrap round to a plausible offset.
        const auto kickoff = WCNormalizer::parseKickoff(c.date, c.time);
        const std::string label = std::string(c.date) + " / " + c.time.value_or("(none)");
        if (!c.kickoff) {
            // The streamed text is built only when the check fails, and then kickoff holds a
            // value, so the dereference is valid.
            EXPECT_EQ(kickoff, std::nullopt) << label << " gave " << kickoff->iso8601();
            continue;
        }
        ASSERT_TRUE(kickoff) << label;
        EXPECT_EQ(kickoff->iso8601(), c.kickoff) << label;
    }
}

TEST(WCNormalizer, OffsetsAreSecondsEastOfUTC) {
    // The sign beside UTC covers hours and minutes together: UTC-5:30:15 is -(5 * 3600 + 30 * 60)
    // = -19800, with the third part ignored. Unreadable minutes count as 0, but unreadable hours
    // give no offset at all.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"UTC", 0},
        {"UTC-6", -21600},
        {"UTC+5:30", 19800},
        {"UTC-4", -14400},
        {"UTC+-5", 18000},
        {"UTC-3:xx", -10800},
        {"UTC-5:30:15", -19800},
        {"UTC+", std::nullopt},
        {"UTC+x", std::nullopt},
        {"GMT-3", std::nullopt},
        {"utc-3", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, offset] : cases) EXPECT_EQ(WCNormalizer::parseUTCOffset(text), offset) << text;
    // Too large to count in seconds: beyond any zone, so the record goes.
    EXPECT_LT(*WCNormalizer::parseUTCOffset("UTC-9223372036854775807"), -WCNormalizer::kLargestOffset);
    // Overflow has to give a number past the limit, not an empty value: parseKickoff takes empty
    // as UTC and would keep the record at a wrong time.
    EXPECT_GT(*WCNormalizer::parseUTCOffset("UTC+99999999999999999999"), WCNormalizer::kLargestOffset);
}

TEST(WCNormalizer, TheGroupLetterWinsThenTheFirstKeywordOfTheRound) {
    struct Case {
        const char* round;
        std::optional<std::string> group;
        WCStage stage;
    };
    // Semi-final and Quarter-final contain the word final too, so plain final must be tried after
    // them. A valid group letter overrides the round, as with Round of 32 in Group L. Group A1 has
    // no single letter, so there the round decides.
    const Case cases[] = {
        {"Semi-final", std::nullopt, {WCStage::Semi{}}},
        {"Match for third place", std::nullopt, {WCStage::Third{}}},
        {"3rd place play-off", std::nullopt, {WCStage::Third{}}},
        {"Quarter-final", std::nullopt, {WCStage::Quarter{}}},
        {"ROUND OF 16", std::nullopt, {WCStage::Round16{}}},
        {"Round of 32", std::nullopt, {WCStage::Round32{}}},
        {"Final", std::nullopt, {WCStage::Final{}}},
        {"Round of 32", "Group L", {WCStage::Group{"L"}}},
        {"Matchday 1", "group a", {WCStage::Group{"A"}}},
        {"Matchday 1", "  Group   b ", {WCStage::Group{"B"}}},
        {"Semi-final", "Group A1", {WCStage::Semi{}}},
        {"Matchday 1", "Group A1", {WCStage::Other{"Matchday 1"}}},
        {"Matchday 1", "Group", {WCStage::Other{"Matchday 1"}}},
        {"Play-off Round", std::nullopt, {WCStage::Other{"Play-off Round"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WCNormalizer::parseStage(c.round, c.group), c.stage)
            << c.round << " / " << c.group.value_or("(none)") << " gave "
            << WCNormalizer::parseStage(c.round, c.group).displayName();
    EXPECT_EQ(WCNormalizer::parseStage("Matchday 1", "group a").displayName(), "Group A");

    // The letter comes back in upper case. An A with a combining accent counts as one letter and
    // keeps its accent, although it is two code points; the single code point in the case before
    // it is refused.
    const std::pair<const char*, std::optional<std::string>> letters[] = {
        {"Group A", "A"},
        {"group a", "A"},
        {"A", "A"},
        {"Group", std::nullopt},
        {"Group A1", std::nullopt},
        {"Group 1", std::nullopt},
        {"", std::nullopt},
        {"Group \u00e4", std::nullopt},
        {"Group A\u0301", "A\u0301"},
    };
    for (const auto& [text, letter] : letters) EXPECT_EQ(WCNormalizer::groupLetter(text), letter) << text;
}

TEST(WCNormalizer, TeamsAreTrimmedAndAPlaceholderHasNoCode) {
    // W1 has a code and also matches the pattern, to show that the pattern wins and the code is
    // withheld.
    const WCNormalizer normalizer(WCTeamMapping::fromJsonText(
        R"({"confirmed": {"Alpha": "aa", "W1": "ww"}, "placeholderPatterns": {"regex": ["^W[0-9]+$"]}})"));
    EXPECT_EQ(normalizer.team(" Alpha\n\u00a0"), (WCTeam{"Alpha", "aa", false}));
    EXPECT_EQ(normalizer.team("W1"), (WCTeam{"W1", std::nullopt, true}));
    EXPECT_EQ(normalizer.team(" W12 "), (WCTeam{"W12", std::nullopt, true}));
    EXPECT_EQ(normalizer.team("alpha"), (WCTeam{"alpha", std::nullopt, false}));
    const WCNormalizer empty(WCTeamMapping{});
    // Without patterns nothing is a placeholder, so a mapping that failed to load turns W1 into a
    // team without a code.
    EXPECT_EQ(empty.team("W1"), (WCTeam{"W1", std::nullopt, false}));

    const WCNormalizer bundled(WCTeamMapping::fromResource());
    for (const char* placeholder : {"2A", "1L", "3A/B/C/D/F", "W101", "L102", "UEFA Path A winner",
                                    "IC Path 2 winner", "Winner Match 73", "TBD"})
        EXPECT_EQ(bundled.team(placeholder), (WCTeam{placeholder, std::nullopt, true})) << placeholder;
    for (const auto& [name, code] : std::vector<std::pair<const char*, const char*>>{
             {"Mexico", "mx"}, {"Cura\u00e7ao", "cw"}, {"South Korea", "kr"}, {"Wales", "gb-wls"}})
        EXPECT_EQ(bundled.team(name), (WCTeam{name, code, false})) << name;
}

OFMatch wcRecord(std::string date, std::optional<std::string> time, std::string team1 = "Alpha",
                 std::string team2 = "Beta") {
    return {"Matchday 1", std::nullopt, std::move(date), std::move(time), std::move(team1), std::move(team2),
            std::nullopt, std::nullopt, std::nullopt,    std::nullopt,    std::nullopt};
}

TEST(WCNormalizer, TheFileBecomesMatchesInKickoffOrder) {
    const WCNormalizer normalizer(WCTeamMapping::fromResource());
    const auto matches = normalizer.normalize(OFFile::decode(testing::worldCupScheduleFixture()).matches);
    std::vector<std::string> ids;
    for (const auto& match : matches) ids.push_back(match.id);
    // The order comes from the kickoffs, not the ids; sorted as text, 104 would come before 2.
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "73", "104"}));
    EXPECT_EQ(matches[0], (WCMatch{"1",
                                   utc("2026-06-11T19:00:00Z"),
                                   "Matchday 1",
                                   {WCStage::Group{"A"}},
                                   "Group A",
                                   "Mexico City",
                                   {"Mexico", "mx", false},
                                   {"South Africa", "za", false},
                                   WCResult{2, 1, 1, 0, {"R. Alvarado", "S. Gimenez"}, {"L. Foster"}},
                                   std::nullopt}));
    EXPECT_EQ(matches[1].home, (WCTeam{"South Korea", "kr", false}));
    EXPECT_EQ(matches[1].away, (WCTeam{"UEFA Path D winner", std::nullopt, true}));
    EXPECT_EQ(matches[3].stage, (WCStage{WCStage::Round32{}}));
    EXPECT_EQ(matches[3].group, std::nullopt);
    EXPECT_EQ(matches[4].stage, (WCStage{WCStage::Final{}}));
    EXPECT_EQ(matches[4].kickoffUTC, utc("2026-07-19T19:00:00Z"));

    // Equal kickoffs keep their file order; an earlier one later in the file moves before them. A
    // record without a number is known by its raw date and team texts.
    const auto tied = normalizer.normalize({wcRecord("2026-06-11", "12:00 UTC", " Alpha ", "Beta"),
                                            wcRecord("2026-06-11", "9:00 UTC"),
                                            wcRecord("2026-06-11", "14:00 UTC+2", "Gamma", "Delta"),
                                            wcRecord("2026/06/11", "10:00 UTC", "Epsilon", "Zeta"),
                                            wcRecord("2026-06-10", "23:00 UTC-1", "Eta", "Theta")});
    // In UTC the records fall at 12:00, 09:00, 12:00, nowhere (slashes in the date) and 00:00 on
    // 11 June. The last therefore moves to the front, though its id keeps the raw date 2026-06-10,
    // and the two at 12:00 need a stable sort to stay in file order.
    ids.clear();
    for (const auto& match : tied) ids.push_back(match.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"2026-06-10-Eta-Theta", "2026-06-11-Alpha-Beta",
                                             "2026-06-11- Alpha -Beta", "2026-06-11-Gamma-Delta"}));
    EXPECT_EQ(tied[2].home.displayName, "Alpha");
    EXPECT_TRUE(normalizer.normalize({}).empty());
}

TEST(WCNormalizer, AResultNeedsExactlyTwoFullTimeNumbers) {
    struct Case {
        const char* name;
        std::optional<OFScore> score;
        std::optional<WCResult> result;
    };
    using Numbers = std::vector<std::int64_t>;
    // Full time decides whether there is a result: one or three numbers give none. Half time is
    // looser: the home side takes the first number if there is one, the away side is filled only
    // when there are exactly two, so {1, 2, 0} gives 1 and no away value.
    const Case cases[] = {
        {"no score", std::nullopt, std::nullopt},
        {"no full time", OFScore{std::nullopt, Numbers{1, 0}}, std::nullopt},
        {"three numbers", OFScore{Numbers{1, 0, 2}, std::nullopt}, std::nullopt},
        {"one number", OFScore{Numbers{1}, Numbers{1, 0}}, std::nullopt},
        {"full time only", OFScore{Numbers{3, 2}, std::nullopt},
         WCResult{3, 2, std::nullopt, std::nullopt, {"H"}, {"A1", "A2"}}},
        {"empty half time", OFScore{Numbers{3, 2}, Numbers{}},
         WCResult{3, 2, std::nullopt, std::nullopt, {"H"}, {"A1", "A2"}}},
        {"half time of one number", OFScore{Numbers{3, 2}, Numbers{1}},
         WCResult{3, 2, 1, std::nullopt, {"H"}, {"A1", "A2"}}},
        {"half time of three numbers", OFScore{Numbers{3, 2}, Numbers{1, 2, 0}},
         WCResult{3, 2, 1, std::nullopt, {"H"}, {"A1", "A2"}}},
        {"both halves", OFScore{Numbers{3, 2}, Numbers{1, 2}}, WCResult{3, 2, 1, 2, {"H"}, {"A1", "A2"}}},
    };
    const WCNormalizer normalizer(WCTeamMapping{});
    for (const auto& c : cases) {
        OFMatch record = wcRecord("2026-06-11", "12:00 UTC");
        record.num = 9;
        record.score = c.score;
        // The goals are there in each case, yet without a valid full time the scorers go with the
        // result.
        record.goals1 = std::vector<OFGoal>{{"H", "10"}};
        record.goals2 = std::vector<OFGoal>{{"A1", std::nullopt}, {"A2", "90+3"}};
        const auto match = normalizer.makeMatch(record);
        ASSERT_TRUE(match) << c.name;
        EXPECT_EQ(match->result, c.result) << c.name;
        EXPECT_EQ(match->id, "9");
        EXPECT_EQ(match->live, std::nullopt);
    }
    // Absent goal lists become empty scorer lists, and 0-0 is a real result, not a missing one.
    OFMatch noGoals = wcRecord("2026-06-11", "12:00 UTC");
    noGoals.score = OFScore{Numbers{0, 0}, std::nullopt};
    EXPECT_EQ(normalizer.makeMatch(noGoals)->result, (WCResult{0, 0, std::nullopt, std::nullopt, {}, {}}));
}

}  // namespace
}  // namespace wharfside
