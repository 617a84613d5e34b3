/*
 * Checks the stored form of a display topology anchor: its confidence texts, its JSON in two date
 * forms, and its equality. Most tests start from one fully filled anchor, change a single thing
 * and look at the result, so a failure points at one field. Encoding and decoding must be given
 * the same date form, since a dock file holds the capture date as ISO 8601 text and the screen
 * registry holds it as a number of seconds. Equality is tested as well because the round trips
 * rely on it to notice a lost field.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "displays/DisplayTopologyAnchor.h"
#include "platform/JsonCoding.h"

namespace wharfside {
namespace {

using testing::decodeErrorOf;
using testing::documentOf;

// Fills in the optional fields too, so that a round trip or comparison built on this anchor covers
// the whole type. A field added to the anchor should be set here and added to the expected JSON
// and the list of changes below.
DisplayTopologyAnchor fullAnchor() {
    DisplayTopologyAnchor a;
    a.stableServicePathHash = "5f2c9a";
    a.serviceLocation = "DP-2";
    a.portID = 3;
    a.displayIndex = 1;
    a.frame = Rect(1920, 0, 2560, 1440);
    a.visibleFrame = Rect(1920, 0, 2560, 1415);
    a.runtimeID = "69733382";
    a.capturedAt = *Date::parseIso8601("2024-05-01T10:00:00Z");
    a.confidence = TopologyAnchorConfidence::servicePath;
    return a;
}

TEST(TopologyAnchorConfidence, RawTextsInOrderAndStrictReading) {
    using C = TopologyAnchorConfidence;
    // The order is part of the check, because the list is compared as a vector.
    EXPECT_EQ(allCases<C>(), (std::vector{C::servicePath, C::portID, C::frameAndDisplayIndex, C::runtimeOnly,
                                          C::userConfirmed}));
    // Going from text to value and back proves that reading and writing agree on each name.
    for (const char* raw : {"servicePath", "portID", "frameAndDisplayIndex", "runtimeOnly", "userConfirmed"})
        EXPECT_EQ(toRaw(decodeJson<C>(Json(raw))), raw);
    // These differ from a real name only in case, or are cut short or empty. Each must be refused
    // as corrupted data, not mapped to a near match or a default.
    for (const char* raw : {"ServicePath", "portId", "runtime", ""}) {
        auto error = decodeErrorOf([&] { decodeJson<C>(Json(raw)); });
        ASSERT_TRUE(error.has_value()) << raw;
        EXPECT_EQ(error->kind(), DecodeError::Kind::DataCorrupted) << raw;
    }
}

TEST(DisplayTopologyAnchorJson, WritesEveryFieldAndReadsItBackInBothDateForms) {
    const auto anchor = fullAnchor();
    const Json iso = encodeJson(anchor);
    // A rectangle is written as two pairs, origin first and then size, so [[1920, 0], [2560,
    // 1440]] starts at x = 1920 and is 2560 wide.
    EXPECT_EQ(iso, Json::parse(R"({
        "stableServicePathHash": "5f2c9a", "serviceLocation": "DP-2", "portID": 3, "displayIndex": 1,
        "frame": [[1920, 0], [2560, 1440]], "visibleFrame": [[1920, 0], [2560, 1415]],
        "runtimeID": "69733382", "capturedAt": "2024-05-01T10:00:00Z", "confidence": "servicePath"})"));
    EXPECT_EQ(decodeJson<DisplayTopologyAnchor>(iso), anchor);

    // The screen registry keeps the capture date as seconds since 2001, fractions included.
    auto precise = anchor;
    // The same moment as in the full anchor, plus a quarter of a second. A quarter has an exact
    // binary form, so the number can be compared for equality after the round trip.
    precise.capturedAt = Date{736250400.25};
    const Json seconds = encodeTopologyAnchor(precise, AnchorDateForm::secondsSinceReferenceDate);
    EXPECT_EQ(seconds["capturedAt"], Json(736250400.25));
    EXPECT_EQ(decodeTopologyAnchor(documentOf(seconds).root(), {}, AnchorDateForm::secondsSinceReferenceDate),
              precise);
}

TEST(DisplayTopologyAnchorJson, OptionalKeysAreLeftOutWhenAbsentAndReadAsAbsentWhenNull) {
    DisplayTopologyAnchor sparse;
    sparse.frame = Rect(0, 0, 1440, 900);
    sparse.visibleFrame = Rect(0, 0, 1440, 875);
    // Date zero is the reference date itself, hence the 2001-01-01T00:00:00Z expected below.
    sparse.capturedAt = Date{0};
    sparse.confidence = TopologyAnchorConfidence::frameAndDisplayIndex;

    const Json encoded = encodeJson(sparse);
    std::vector<std::string> keys;
    for (const auto& [key, value] : encoded.items()) keys.push_back(key);
    // The JSON object hands out its keys in alphabetical order, not in the order of the fields.
    // The five optional keys must be absent, not present with null.
    EXPECT_EQ(keys, (std::vector<std::string>{"capturedAt", "confidence", "frame", "visibleFrame"}));
    EXPECT_EQ(encoded["capturedAt"], Json("2001-01-01T00:00:00Z"));

    Json withNulls = encoded;
    // Reading is more lenient than writing: an explicit null counts as an absent optional.
    for (const char* key :
         {"stableServicePathHash", "serviceLocation", "portID", "displayIndex", "runtimeID"})
        withNulls[key] = nullptr;
    // An unknown key, even one with nested content, must not stop the anchor from being read.
    withNulls["somethingNew"] = {{"nested", true}};
    EXPECT_EQ(decodeJson<DisplayTopologyAnchor>(withNulls), sparse);
}

TEST(DisplayTopologyAnchorJson, RefusesMissingRequiredKeysWrongTypesAndForeignDateForms) {
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        AnchorDateForm form;
    };
    // Each entry spoils one thing in an otherwise valid anchor. The last one changes nothing: its
    // ISO text is valid in a dock file and fails only because it is read in the seconds form.
    const std::vector<Case> cases = {
        {"frame missing", [](Json& j) { j.erase("frame"); }, AnchorDateForm::iso8601},
        {"visibleFrame missing", [](Json& j) { j.erase("visibleFrame"); }, AnchorDateForm::iso8601},
        {"capturedAt missing", [](Json& j) { j.erase("capturedAt"); }, AnchorDateForm::iso8601},
        {"confidence missing", [](Json& j) { j.erase("confidence"); }, AnchorDateForm::iso8601},
        {"confidence of another case", [](Json& j) { j["confidence"] = "RuntimeOnly"; },
         AnchorDateForm::iso8601},
        {"portID as text", [](Json& j) { j["portID"] = "3"; }, AnchorDateForm::iso8601},
        {"portID fractional", [](Json& j) { j["portID"] = 3.5; }, AnchorDateForm::iso8601},
        {"displayIndex as boolean", [](Json& j) { j["displayIndex"] = true; }, AnchorDateForm::iso8601},
        {"runtimeID as number", [](Json& j) { j["runtimeID"] = 69733382; }, AnchorDateForm::iso8601},
        {"frame as an object",
         [](Json& j) {
             j["frame"] = {{"x", 0}};
         },
         AnchorDateForm::iso8601},
        {"frame with one pair",
         [](Json& j) {
             // An origin without a size.
             j["frame"] = Json::array({Json::array({0, 0})});
         },
         AnchorDateForm::iso8601},
        {"capturedAt as seconds in a dock file", [](Json& j) { j["capturedAt"] = 736250400; },
         AnchorDateForm::iso8601},
        {"capturedAt not a date", [](Json& j) { j["capturedAt"] = "2024-05-01"; }, AnchorDateForm::iso8601},
        {"capturedAt as text in the registry form", [](Json&) {}, AnchorDateForm::secondsSinceReferenceDate},
    };
    for (const auto& c : cases) {
        // Encoded afresh for each case, so that one change cannot hide behind the error of an
        // earlier one.
        Json json = encodeJson(fullAnchor());
        c.change(json);
        const auto document = documentOf(json);
        auto error = decodeErrorOf([&] { decodeTopologyAnchor(document.root(), {}, c.form); });
        // Only the presence of an error is required, since a missing key, a wrong type and a bad
        // value may be reported as different kinds.
        EXPECT_TRUE(error.has_value()) << c.what;
    }
}

TEST(DisplayTopologyAnchorValue, EqualityComparesEveryField) {
    const auto base = fullAnchor();
    // Each entry alters exactly one field. Two of them clear an optional, so absent against
    // present has to count as a difference too.
    const std::vector<std::pair<const char*, std::function<void(DisplayTopologyAnchor&)>>> changes = {
        {"stableServicePathHash", [](auto& a) { a.stableServicePathHash.reset(); }},
        {"serviceLocation", [](auto& a) { a.serviceLocation = "DP-3"; }},
        {"portID", [](auto& a) { a.portID = 4; }},
        {"displayIndex", [](auto& a) { a.displayIndex.reset(); }},
        {"frame", [](auto& a) { a.frame.size.width += 0.5; }},
        {"visibleFrame", [](auto& a) { a.visibleFrame.origin.y = 25; }},
        {"runtimeID", [](auto& a) { a.runtimeID = "1"; }},
        {"capturedAt", [](auto& a) { a.capturedAt = a.capturedAt.addingSeconds(1); }},
        {"confidence", [](auto& a) { a.confidence = TopologyAnchorConfidence::userConfirmed; }},
    };
    // Two anchors built separately must compare equal first; otherwise the inequalities below
    // would prove nothing.
    EXPECT_EQ(base, fullAnchor());
    for (const auto& [field, change] : changes) {
        // Works on a copy, so the changes do not pile up from one field to the next.
        auto changed = base;
        change(changed);
        EXPECT_NE(changed, base) << field;
    }
}

}  // namespace
}  // namespace wharfside
