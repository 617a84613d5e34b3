/*
 * Pins down how the World Cup value types compare, hash and name themselves, and how the schedule
 * reader and the team mapping treat malformed JSON. The tests go from single values up to whole
 * documents. The two readers fail differently: the schedule drops a bad record but throws on a bad
 * top level, while the mapping drops a pattern that does not compile and answers other faults with
 * an empty mapping, without throwing. Later tests read the shared fixture and the bundled
 * resource, so edits to those can break them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <nlohmann/json.hpp>

#include "WorldCupTestSupport.h"
#include "platform/DecodeError.h"
#include "widgets/worldcup/OFFile.h"
#include "widgets/worldcup/WCMatch.h"
#include "widgets/worldcup/WCTeamMapping.h"

namespace wharfside {
namespace {

using testing::utc;

template <class T>
std::size_t hashOf(const T& value) {
    return std::hash<T>{}(value);
}

TEST(WCMatchModel, StagesShowTheirNamesAndCompareByCaseAndText) {
    // The position in this table is also the expected case number, 0 for a group up to 7 for other
    // text, so a moved case must move here too.
    const std::pair<WCStage, const char*> shown[] = {
        {{WCStage::Group{"B"}}, "Group B"},    {{WCStage::Round32{}}, "Round of 32"},
        {{WCStage::Round16{}}, "Round of 16"}, {{WCStage::Quarter{}}, "Quarter-final"},
        {{WCStage::Semi{}}, "Semi-final"},     {{WCStage::Third{}}, "Third place"},
        {{WCStage::Final{}}, "Final"},         {{WCStage::Other{" play-off  Round "}}, " play-off  Round "},
    };
    for (std::size_t i = 0; i < std::size(shown); ++i) {
        EXPECT_EQ(shown[i].first.displayName(), shown[i].second);
        EXPECT_EQ(shown[i].first.caseNumber(), i);
    }
    const WCStage groupA{WCStage::Group{"A"}};
    EXPECT_EQ(groupA, (WCStage{WCStage::Group{"A"}}));
    EXPECT_EQ(hashOf(groupA), hashOf(WCStage{WCStage::Group{"A"}}));
    // Stages keep upper and lower case apart; turning a group letter into upper case is left to
    // the normalizer.
    EXPECT_NE(groupA, (WCStage{WCStage::Group{"a"}}));
    EXPECT_NE(groupA, (WCStage{WCStage::Other{"A"}}));
    // Both sides show the text Final, so equality has to look at the case as well and cannot rest
    // on displayName.
    EXPECT_NE((WCStage{WCStage::Other{"Final"}}), (WCStage{WCStage::Final{}}));
}

TEST(WCMatchModel, LiveStatusesReadOnlyTheirExactRawTexts) {
    // The round trip covers what allCases lists, but it would still pass if a raw text were
    // renamed, so two texts are spelled out below it.
    for (const auto status : allCases<WCLiveStatus>())
        EXPECT_EQ(fromRaw<WCLiveStatus>(toRaw(status)), status);
    EXPECT_EQ(fromRaw<WCLiveStatus>("halftime"), WCLiveStatus::halftime);
    EXPECT_EQ(fromRaw<WCLiveStatus>("breakTime"), WCLiveStatus::breakTime);
    for (const char* text : {"Halftime", "halftime ", "HALFTIME", "break_time", ""})
        EXPECT_EQ(fromRaw<WCLiveStatus>(text), std::nullopt) << text;
}

TEST(WCMatchModel, MatchesCompareEveryFieldButShareTheirIdentity) {
    const WCMatch match{"7",
                        utc("2026-06-14T19:00:00Z"),
                        "Matchday 2",
                        {WCStage::Group{"C"}},
                        "Group C",
                        std::nullopt,
                        {"Brazil", "br", false},
                        {"1C", std::nullopt, true},
                        std::nullopt,
                        std::nullopt};
    WCMatch copy = match;
    EXPECT_EQ(copy, match);
    EXPECT_EQ(hashOf(copy), hashOf(match));

    copy.live = WCLive{WCLiveStatus::firstHalf, 12, 1, 0};
    EXPECT_NE(copy, match);
    // The id stays while the live score changes, so a caller can follow one match through updates
    // that equality reports as changes.
    EXPECT_EQ(copy.id, match.id);
    WCMatch later = copy;
    later.live->minute = std::nullopt;
    EXPECT_NE(later, copy);

    // Half time may be known for one side only; the two forms differ.
    WCMatch played = match;
    played.result = WCResult{2, 0, 1, std::nullopt, {"A", "A"}, {}};
    WCMatch other = played;
    other.result->htAway = 0;
    EXPECT_NE(played, other);
    // Starting again from played leaves the scorers as the sole difference; with htAway still set,
    // the next check would pass whatever the lists held. A player who scored twice is listed
    // twice.
    other = played;
    other.result->homeScorers = {"A"};
    EXPECT_NE(played, other);
    EXPECT_NE((WCTeam{"Brazil", "br", false}), (WCTeam{"Brazil", std::nullopt, false}));
}

// A document whose second record is `record`, between two good ones.
std::string threeRecords(const std::string& record) {
    // The record is spliced in as raw text, so it must be valid JSON by itself; a syntax error
    // would fail the whole document instead of this one record.
    return R"({"matches": [{"round": "R1", "date": "2026-06-11", "team1": "A", "team2": "B"}, )" + record +
           R"(, {"round": "R3", "date": "2026-06-13", "team1": "E", "team2": "F"}]})";
}

TEST(OFFile, ARecordThatDoesNotReadIsLeftOutAndTheOthersKeepTheirOrder) {
    const std::string base = R"("round": "R2", "date": "2026-06-12", "team1": "C", "team2": "D")";
    struct Case {
        const char* name;
        std::string record;
        bool kept;
    };
    // An optional key may be absent or null, but a value of the wrong type costs the whole record,
    // even deep inside a goal. Unknown keys are ignored in the record, the score and the goal
    // alike.
    const Case cases[] = {
        {"no team2", R"({"round": "R2", "date": "2026-06-12", "team1": "C"})", false},
        {"team1 null", R"({"round": "R2", "date": "2026-06-12", "team1": null, "team2": "D"})", false},
        {"not an object", R"(["R2", "2026-06-12"])", false},
        {"num as text", "{" + base + R"(, "num": "7"})", false},
        {"num as number", "{" + base + R"(, "num": 7})", true},
        {"num null", "{" + base + R"(, "num": null})", true},
        {"time as number", "{" + base + R"(, "time": 1300})", false},
        {"group as number", "{" + base + R"(, "group": 1})", false},
        {"score as text", "{" + base + R"(, "score": "2-1"})", false},
        {"score null", "{" + base + R"(, "score": null})", true},
        {"ft of fractions", "{" + base + R"(, "score": {"ft": [1.5, 0]}})", false},
        {"ht as text", "{" + base + R"(, "score": {"ft": [1, 0], "ht": "1-0"}})", false},
        {"goals not a list", "{" + base + R"(, "goals1": {"name": "X"}})", false},
        {"goal without a name", "{" + base + R"(, "score": {"ft": [1, 0]}, "goals1": [{"minute": "3"}]})",
         false},
        {"numeric minute",
         "{" + base + R"(, "score": {"ft": [1, 0]}, "goals2": [{"name": "X", "minute": 3}]})", false},
        {"minute as text",
         "{" + base + R"(, "score": {"ft": [1, 0]}, "goals2": [{"name": "X", "minute": "3"}]})", true},
        {"unknown keys everywhere",
         "{" + base +
             R"(, "extra": [1], "score": {"ft": [1, 0], "p": [4, 3]}, "goals1": [{"name": "X", "owngoal": true}]})",
         true},
    };
    for (const auto& c : cases) {
        OFFile file;
        ASSERT_NO_THROW(file = OFFile::decode(threeRecords(c.record))) << c.name;
        // When the middle record is dropped, R3 moves up to index 1, so matches[1] may be read as
        // R2 only for a kept case.
        ASSERT_EQ(file.matches.size(), c.kept ? 3u : 2u) << c.name;
        EXPECT_EQ(file.matches.front().round, "R1") << c.name;
        EXPECT_EQ(file.matches.back().round, "R3") << c.name;
        if (c.kept) {
            EXPECT_EQ(file.matches[1].team2, "D") << c.name;
        }
    }

    const OFFile onlyFullTime = OFFile::decode(threeRecords("{" + base + R"(, "score": {"ft": [1, 0]}})"));
    ASSERT_TRUE(onlyFullTime.matches[1].score);
    EXPECT_EQ(onlyFullTime.matches[1].score->ft, (std::vector<std::int64_t>{1, 0}));
    EXPECT_EQ(onlyFullTime.matches[1].score->ht, std::nullopt);
    EXPECT_EQ(OFFile::decode(threeRecords("{" + base + R"(, "score": null})")).matches[1].score.has_value(),
              false);
}

TEST(OFFile, AFaultOfTheTopLevelFailsTheWholeDocument) {
    // The flag says whether the text reads. The name may be absent or null but not a number;
    // matches is required and must be an array, though it may be empty.
    const std::pair<const char*, bool> cases[] = {
        {R"({"name": 5, "matches": []})", false},
        {R"({"name": "WC", "matches": {}})", false},
        {R"({"matches": null})", false},
        {R"({"name": "WC"})", false},
        {R"([{"matches": []}])", false},
        {"not json", false},
        {"", false},
        {R"({"name": null, "matches": []})", true},
        {R"({"matches": [], "rounds": 5})", true},
    };
    for (const auto& [text, reads] : cases) {
        if (reads)
            EXPECT_TRUE(OFFile::decode(text).matches.empty()) << text;
        else
            EXPECT_THROW(OFFile::decode(text), DecodeError) << text;
    }

    const OFFile file = OFFile::decode(testing::worldCupScheduleFixture());
    EXPECT_EQ(file.name, "World Cup 2026");
    ASSERT_EQ(file.matches.size(), 5u);
    // Match number 1 stands at index 1: decoding keeps the order of the file and leaves sorting by
    // kickoff to the normalizer.
    const OFMatch& opener = file.matches[1];
    EXPECT_EQ(opener.num, 1);
    EXPECT_EQ(opener.time, "13:00 UTC-6");
    EXPECT_EQ(opener.ground, "Mexico City");
    ASSERT_TRUE(opener.goals1);
    ASSERT_EQ(opener.goals1->size(), 2u);
    EXPECT_EQ((*opener.goals1)[1].name, "S. Gimenez");
    EXPECT_EQ((*opener.goals1)[1].minute, "77");
}

std::vector<std::string> patternsOf(const WCTeamMapping& mapping) {
    std::vector<std::string> patterns;
    for (const auto& pattern : mapping.placeholderRegexes) patterns.push_back(pattern->pattern());
    return patterns;
}

TEST(WCTeamMapping, PlayOffCodesWinNotesAreNoNamesAndBadPatternsGoAlone) {
    // Beta is in both lists and ends as b2, because the play-off entry overrides the confirmed
    // one. Keys with a leading underscore are skipped in either list, which leaves Alpha, Beta and
    // Delta.
    const auto mapping = WCTeamMapping::fromJsonText(R"({
        "confirmed": {"Alpha": "aa", "Beta": "bb", "_note": "zz"},
        "playoffCandidates": {"Beta": "b2", "_Gamma": "gg", "Delta": "dd"},
        "placeholderPatterns": {"regex": ["(", "^W", "[0-9]{1,"], "flags": 1},
        "version": 3})");
    EXPECT_EQ(mapping.nameToISO,
              (std::map<std::string, std::string>{{"Alpha", "aa"}, {"Beta", "b2"}, {"Delta", "dd"}}));
    // The open parenthesis and the unclosed {1, are both refused. Perl-style engines take the
    // second as literal text, so a change of regex engine can break this check.
    EXPECT_EQ(patternsOf(mapping), std::vector<std::string>{"^W"});
    // Searched anywhere, case-sensitively, unless the pattern anchors itself.
    const auto& winner = *mapping.placeholderRegexes.front();
    EXPECT_TRUE(winner.foundIn("W73"));
    EXPECT_FALSE(winner.foundIn(" W73"));
    EXPECT_FALSE(winner.foundIn("w73"));
    EXPECT_TRUE(WCPlaceholderPattern::compile("[0-9]")->foundIn("Group 1A"));

    const auto noPatterns = WCTeamMapping::fromJsonText(
        R"({"confirmed": {"Alpha": "aa"}, "placeholderPatterns": {"regex": []}})");
    EXPECT_EQ(noPatterns.nameToISO.size(), 1u);
    EXPECT_TRUE(noPatterns.placeholderRegexes.empty());
    EXPECT_EQ(WCTeamMapping::fromJsonText(R"({"confirmed": {"Alpha": "aa"}, "placeholderPatterns": null})")
                  .nameToISO.size(),
              1u);
}

TEST(WCTeamMapping, AnyFaultOfTheResourceGivesTheEmptyMapping) {
    // A wrong type in a part the reader uses voids the whole mapping, unlike a pattern that merely
    // fails to compile. Even _note, whose entry would be skipped, must hold a string, and an
    // object under placeholderPatterns must have its regex array, though null in its place is
    // accepted.
    const char* faults[] = {
        R"({"confirmed": {"Alpha": "aa", "Beta": 5}, "placeholderPatterns": {"regex": ["^W"]}})",
        R"({"confirmed": {"Alpha": "aa", "_note": 5}})",
        R"({"confirmed": {"Alpha": null}})",
        R"({"confirmed": ["Alpha"]})",
        R"({"confirmed": {"Alpha": "aa"}, "playoffCandidates": "Beta"})",
        R"({"confirmed": {"Alpha": "aa"}, "placeholderPatterns": {}})",
        R"({"confirmed": {"Alpha": "aa"}, "placeholderPatterns": {"regex": "^W"}})",
        R"({"confirmed": {"Alpha": "aa"}, "placeholderPatterns": {"regex": ["^W", 1]}})",
        R"({"confirmed": {"Alpha": "aa"}, "placeholderPatterns": ["^W"]})",
        R"([{"confirmed": {"Alpha": "aa"}}])",
        "{not json",
    };
    for (const char* text : faults) {
        const auto mapping = WCTeamMapping::fromJsonText(text);
        EXPECT_TRUE(mapping.nameToISO.empty()) << text;
        EXPECT_TRUE(mapping.placeholderRegexes.empty()) << text;
    }
    // A missing resource ends like a broken one: the caller gets a mapping with no codes and no
    // placeholders, not an exception.
    const auto missing = WCTeamMapping::fromResource(":/worldcup/no-such-mapping.json");
    EXPECT_TRUE(missing.nameToISO.empty());
    EXPECT_TRUE(missing.placeholderRegexes.empty());
}

TEST(WCTeamMapping, TheBundledMappingReadsWholeWithEveryPattern) {
    QFile file(WCTeamMapping::kResource);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The resource is parsed again without the mapping code, which gives a pattern count that
    // dropped patterns cannot lower.
    const auto raw = nlohmann::json::parse(file.readAll().toStdString());
    const auto mapping = WCTeamMapping::fromResource();
    EXPECT_EQ(mapping.placeholderRegexes.size(), raw["placeholderPatterns"]["regex"].size());
    // One fault in the resource would empty the mapping without an error, and this lower bound
    // makes that visible.
    EXPECT_GT(mapping.nameToISO.size(), 40u);
    EXPECT_EQ(mapping.nameToISO.at("Mexico"), "mx");
    EXPECT_EQ(mapping.nameToISO.at("England"), "gb-eng");
    EXPECT_EQ(mapping.nameToISO.count("_comment"), 0u);
    // Codes name flag images: lower-case ISO letters, a region after a dash.
    for (const auto& [name, code] : mapping.nameToISO)
        EXPECT_TRUE(QString::fromStdString(code).contains(QRegularExpression("^[a-z]{2}(-[a-z]{3})?$")))
            << name;
}

}  // namespace
}  // namespace wharfside
