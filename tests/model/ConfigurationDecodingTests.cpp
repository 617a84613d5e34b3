/*
 * Checks how stored configuration text becomes DockDataV5. formatVersion first settles which
 * version a text is in, then decodeConfiguration decodes it as that version and brings the result
 * to version 5. The tests go from the marker alone, through one fixture per format, to the two
 * kinds of failure: PersistenceError when the text fits no known format, DecodeError with its path
 * when a marked version does not read. Damaged inputs are made by editing a parsed fixture and
 * writing it out again. The present time is an argument, so migrated dates can be compared
 * exactly.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "DockDataV5Samples.h"
#include "ModelTestSupport.h"
#include "model/ConfigurationDecoding.h"
#include "model/PersistenceError.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"

namespace wharfside {
namespace {

using testing::at;
using testing::decodeErrorOf;
using testing::fixturePath;
using testing::readText;

const Date kNow = at("2024-05-01T10:00:00Z");

// The values 50 and 2 differ from the 45 and 1 that a version 1 reading gives, so the global
// settings show which decoder ran.
constexpr const char* kV2WithoutDocks =
    R"({"version": 2, "docks": [], "globalSettings": {"defaultIconSize": 50, "animationSpeed": 2}})";

// Gives nullopt when the action throws nothing. An exception of an unrelated type is not caught
// here and fails the calling test.
template <class Action>
std::optional<PersistenceError::Kind> persistenceErrorOf(Action&& action) {
    try {
        action();
    } catch (const PersistenceError& error) {
        return error.kind();
    }
    return std::nullopt;
}

// The answer 0 stands both for an explicit version 0 and for text whose version cannot be told, so
// 0 alone does not say which it was.
TEST(ConfigurationDecodingMarker, TheVersionMarkerNeverFails) {
    // 1e12 fits a signed 64-bit integer and is clamped to INT_MAX, while 18446744073709551615 and
    // 1e300 do not fit and count as no integral version. The fallback looks at the docks: an empty
    // list reads as version 1, but a dock without its keys, as in [{}], gives 0.
    const std::vector<std::pair<std::string, int>> cases = {
        {R"({"version": 5})", 5},
        {R"({"version": 4, "docks": "anything"})", 4},
        {R"({"version": 3.0})", 3},
        {R"({"version": 1, "docks": 7})", 1},
        {R"({"version": 7})", 7},
        {R"({"version": -2})", -2},
        {R"({"version": 0, "docks": []})", 0},
        {R"({"version": 5, "version": 2})", 2},  // the later duplicate wins
        {R"({"version": 1e12})", INT_MAX},
        {R"({"version": -1e12})", INT_MIN},
        // No integral version: version 1 when the text reads as version 1, else the dock list.
        {R"({"version": "5", "docks": []})", 1},
        {R"({"version": 5.5, "docks": []})", 1},
        {R"({"version": true, "docks": []})", 1},
        {R"({"version": 1e300, "docks": []})", 1},
        {R"({"version": 18446744073709551615, "docks": []})", 1},
        {R"({"docks": []})", 1},
        {R"({"version": "5"})", 0},
        {R"({"docks": [{}]})", 0},
        {R"({"docks": [], "globalSettings": {"defaultIconSize": 45, "animationSpeed": 1}})", 1},
        {"[]", 0},
        {"[{}]", 0},
        {"[1]", 0},
        {"{}", 0},
        {"null", 0},
        {"5", 0},
        {"", 0},
        {"not json", 0},
        {R"({"version": 5)", 0},
        {std::string(200, '['), 0},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(formatVersion(text), expected) << text;
}

TEST(ConfigurationDecoding, EachVersionIsLoggedAndBroughtToVersionFive) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"dockState-v1.json", "Loading V1 format and migrating to V5"},
        {"dockState-v2.json", "Loading V2 format and migrating to V5"},
        {"dockState-v3.json", "Loading V3 format and migrating to V5"},
        {"dockState-v4.json", "Loading V4 format and migrating to V5"},
        {"dockState-unversioned.json", "Loading legacy unversioned format"},
    };
    for (const auto& [fixture, line] : cases) {
        // A fresh capture for each fixture keeps the lines of the previous one out of the
        // comparison.
        platform::LogCapture capture;
        const DockDataV5 data = decodeConfiguration(readText(fixturePath(fixture)), kNow);
        EXPECT_EQ(data.version, 5) << fixture;
        EXPECT_EQ(data.docks.size(), 2u) << fixture;
        std::vector<std::string> lines;
        for (const auto& record : capture.records()) {
            // Comparing the filtered list as a whole demands exactly one such line, while records
            // of other categories or levels may come and go.
            if (record.subsystem == "com.wharfSide" && record.category == "Persistence" &&
                record.level == platform::LogLevel::debug)
                lines.push_back(record.message);
        }
        EXPECT_EQ(lines, std::vector<std::string>{line}) << fixture;
    }

    // Current data takes no migration step: the result equals that of the version 5 decoder called
    // directly, and nothing at all is logged, whatever the category.
    platform::LogCapture capture;
    const std::string current = readText(fixturePath("dockState-v5.json"));
    EXPECT_EQ(decodeConfiguration(current, kNow), decodeDockDataV5(current));
    EXPECT_TRUE(capture.records().empty());
}

TEST(ConfigurationDecoding, ExamplesOfTheMarkerAtWork) {
    // A version written as text is no marker; the file reads as version 1 without docks.
    const DockDataV5 textVersion = decodeConfiguration(R"({"version": "5", "docks": []})", kNow);
    EXPECT_TRUE(textVersion.docks.empty());
    EXPECT_EQ(textVersion.version, 5);
    EXPECT_EQ(textVersion.globalSettings, (DockDataV5::GlobalSettings{45.0, 1.0}));

    // Version 2 keeps its own global settings; without its marker it is read as version 1.
    EXPECT_EQ(decodeConfiguration(kV2WithoutDocks, kNow).globalSettings, (DockDataV5::GlobalSettings{50, 2}));
    // The same text as kV2WithoutDocks without its marker: 50 and 2 are ignored and the version 1
    // defaults appear instead.
    const std::string unmarked =
        R"({"docks": [], "globalSettings": {"defaultIconSize": 50, "animationSpeed": 2}})";
    EXPECT_EQ(decodeConfiguration(unmarked, kNow).globalSettings, (DockDataV5::GlobalSettings{45.0, 1.0}));

    // formatVersion gives 0 for this text too, yet it decodes: an empty array is a legacy dock
    // list with no docks.
    EXPECT_TRUE(decodeConfiguration("[]", kNow).docks.empty());
    // 5.0 is a whole number, so it marks version 5 just as 5 does.
    EXPECT_EQ(decodeConfiguration(R"({"version": 5.0, "docks": [], "globalSettings": {"defaultIconSize": 45,
                                     "animationSpeed": 1}})",
                                  kNow)
                  .docks.size(),
              0u);
}

TEST(ConfigurationDecoding, WhatIsNeitherAVersionNorADockListIsInvalidData) {
    // Versions 6, 0 and -1 are integral markers that name no known format, so the docks beside
    // them are not tried. The version "2" is text, hence no marker, and its dock does not read as
    // version 1 either.
    for (const std::string& text : std::vector<std::string>{
             "", "[{}]", R"([{"dockId": 1}])", R"({"version": 6, "docks": []})",
             R"({"version": 0, "docks": []})", R"({"version": -1})",
             R"({"version": "2", "docks": [{"id": "x"}]})", "not json", "{}", "null",
             R"({"docks": [{"dockId": "x"}]})", std::string(200, '[') + std::string(200, ']')}) {
        EXPECT_EQ(persistenceErrorOf([&] { decodeConfiguration(text, kNow); }),
                  PersistenceError::Kind::invalidData)
            << text;
    }
}

// A valid marker commits the decoder to that version. The failure is then a DecodeError that says
// where, not the general invalidData.
TEST(ConfigurationDecoding, AMarkedFileThatDoesNotReadFailsWithItsOwnError) {
    struct Case {
        std::string text;
        DecodeError::Kind kind;
        std::vector<std::string> path;
    };
    // For a missing key the path names the object that lacks it: empty for the top level, "docks",
    // "Index 0" for the first dock. For a wrong type it leads to the value itself, as with
    // "globalSettings", "defaultIconSize".
    const std::vector<Case> cases = {
        // Marked 2: not tried as version 1 although it would read as one.
        {R"({"version": 2, "docks": []})", DecodeError::Kind::KeyNotFound, {}},
        {R"({"version": 1, "docks": [{}]})", DecodeError::Kind::KeyNotFound, {"docks", "Index 0"}},
        {R"({"version": 3, "docks": [], "globalSettings": {"defaultIconSize": "45", "animationSpeed": 1}})",
         DecodeError::Kind::TypeMismatch,
         {"globalSettings", "defaultIconSize"}},
        {R"({"version": 4, "docks": {}, "globalSettings": {"defaultIconSize": 45, "animationSpeed": 1}})",
         DecodeError::Kind::TypeMismatch,
         {"docks"}},
        {R"({"version": 5, "docks": []})", DecodeError::Kind::KeyNotFound, {}},
    };
    for (const auto& c : cases) {
        auto error = decodeErrorOf([&] { decodeConfiguration(c.text, kNow); });
        ASSERT_TRUE(error) << c.text;
        EXPECT_EQ(error->kind(), c.kind) << c.text;
        EXPECT_EQ(error->codingPath(), c.path) << c.text;
    }

    // A version-3 dock must have its items.
    Json v3 = parseJson(readText(fixturePath("dockState-v3.json")));
    // Moves the items to the key that the version 4 fixture uses. Version 3 must not accept it,
    // and the path stops at the dock in which "items" is missing.
    v3["docks"][0]["elements"] = v3["docks"][0]["items"];
    v3["docks"][0].erase("items");
    auto error = decodeErrorOf([&] { decodeConfiguration(writeJson(v3), kNow); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->codingPath(), (std::vector<std::string>{"docks", "Index 0"}));

    Json v2 = parseJson(readText(fixturePath("dockState-v2.json")));
    // One unknown colour type in the second dock fails the whole version 2 file; the first dock is
    // not returned alone.
    v2["docks"][1]["appearance"]["color"]["type"] = "Hex";
    error = decodeErrorOf([&] { decodeConfiguration(writeJson(v2), kNow); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(), "Unknown color type: Hex");
}

TEST(ConfigurationDecoding, AVersionFourFileLosesOnlyItsUnreadableElement) {
    Json doc = parseJson(readText(fixturePath("dockState-v4.json")));
    doc["docks"][0]["elements"][1]["data"]["configurationData"] = "%%%";
    platform::LogCapture capture;
    const DockDataV5 data = decodeConfiguration(writeJson(doc), kNow);
    // The elements after the skipped one move up: "Documents", stored at index 2, is now at index
    // 1, while the log names the stored index.
    ASSERT_EQ(data.docks[0].elements.size(), 2u);
    EXPECT_EQ(data.docks[0].elements[0].item()->name, "Terminal");
    EXPECT_EQ(data.docks[0].elements[1].item()->name, "Documents");
    bool logged = false;
    // rfind with position 0 tests for a prefix, so the dock named at the end of the message is
    // left open.
    for (const auto& record : capture.records())
        logged = logged || (record.level == platform::LogLevel::error &&
                            record.message.rfind("Skipped unreadable element 1 of dock ", 0) == 0);
    EXPECT_TRUE(logged);
}

TEST(ConfigurationDecoding, VersionOneDocksAreStampedWithTheTimeGiven) {
    const std::string text = readText(fixturePath("dockState-v1.json"));
    const Date later = at("2031-07-04T12:00:00Z");
    EXPECT_EQ(decodeConfiguration(text, later).docks[0].metadata.modifiedAt, later);
    EXPECT_EQ(decodeConfiguration(text, kNow).docks[0].metadata.modifiedAt, kNow);
    // Version 2 stores its own modification time, which wins over the time passed in.
    EXPECT_EQ(
        decodeConfiguration(readText(fixturePath("dockState-v2.json")), later).docks[0].metadata.modifiedAt,
        at("2023-03-01T18:41:00Z"));
}

}  // namespace
}  // namespace wharfside
