// The stored dock format as written: its exact form, sorted keys, sparse keys, no nulls.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DockDataV5Fixtures.h"
#include "DockDataV5Samples.h"
#include "ModelTestSupport.h"
#include "platform/JsonCoding.h"

namespace wharfside {
namespace {

using testing::at;
using testing::makeFullDocument;
using testing::dockdata::decode;
using testing::dockdata::has;
using testing::dockdata::itemElement;
using testing::dockdata::kMinimalDocument;
using testing::dockdata::minimalDocument;
using testing::dockdata::setAt;
using testing::dockdata::spacerElement;
using testing::dockdata::written;
using V5 = DockDataV5;

using testing::kInf;
using testing::kNaN;

// MARK: the written form

TEST(DockDataV5Writing, AMinimalDocumentIsWrittenInTheStoredForm) {
    // The comparison is on raw text, so spacing, key order and number form all count. It holds
    // only while kMinimalDocument is itself laid out just as the encoder writes; a change to the
    // layout means changing that constant too.
    const DockDataV5 decoded = decodeDockDataV5(kMinimalDocument);
    EXPECT_EQ(encodeDockDataV5(decoded), kMinimalDocument);
}

// JSON lets a slash inside a string stand plain or as \/, and both mean the same character.
// Reading has to accept both forms, while writing has to produce only the escaped one.
TEST(DockDataV5Writing, EverySlashIsEscapedAndReadsBackEitherWay) {
    Json doc = minimalDocument();
    setAt(doc, "/docks/0/elements",
          Json::array(
              {itemElement("A1B2C3D4-E5F6-4789-8ABC-DEF012345678", "Notes", "/Applications/Notes.app")}));
    // A name gets a slash as well as a path, so the test shows that escaping applies to strings in
    // general and not just to paths.
    setAt(doc, "/docks/0/metadata/name", "Work/Play");

    // Plain slashes read.
    const DockDataV5 data = decodeDockDataV5(writeJson(doc, {.pretty = false, .escapeSlashes = false}));
    // ASSERT rather than EXPECT, because the next line indexes the first element and must not run
    // on an empty list.
    ASSERT_EQ(data.docks[0].elements.size(), 1u);
    EXPECT_EQ(data.docks[0].elements[0].item()->path, "/Applications/Notes.app");

    const std::string text = encodeDockDataV5(data);
    // In the raw string the backslash is a literal character, so the search is for \/ in the text.
    // The pattern also fixes one space on both sides of the colon.
    EXPECT_NE(text.find(R"("path" : "\/Applications\/Notes.app")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("name" : "Work\/Play")"), std::string::npos);
    // Walks through the slashes of the whole text, not just the two set above. The text of a JSON
    // object starts with a brace, so i is at least 1 and i - 1 stays in range.
    for (std::size_t i = text.find('/'); i != std::string::npos; i = text.find('/', i + 1))
        EXPECT_EQ(text[i - 1], '\\') << "unescaped slash at " << i;

    // Escaped slashes read back unchanged.
    const DockDataV5 again = decodeDockDataV5(text);
    EXPECT_EQ(again.docks[0].elements[0].item()->path, "/Applications/Notes.app");
    EXPECT_EQ(again.docks[0].metadata.name, "Work/Play");
}

// Walks the tree depth first and compares each key with the one before it in the same object. The
// order is that of std::string, byte by byte, so upper case sorts before lower case. The where
// argument grows into a path such as /docks/0/position, which places a failure.
void expectSortedKeys(const nlohmann::ordered_json& value, const std::string& where) {
    if (value.is_object()) {
        std::string previous;
        // A flag rather than a test for an empty previous, since the empty string is itself a
        // valid JSON key.
        bool first = true;
        for (const auto& [key, child] : value.items()) {
            if (!first) {
                EXPECT_LT(previous, key) << "at " << where;
            }
            previous = key;
            first = false;
            expectSortedKeys(child, where + "/" + key);
        }
    } else if (value.is_array()) {
        // The order of array elements carries meaning and is not checked; arrays are only
        // descended into to reach the objects inside them.
        for (std::size_t i = 0; i < value.size(); ++i)
            expectSortedKeys(value[i], where + "/" + std::to_string(i));
    }
}

TEST(DockDataV5Writing, KeysAreSortedAtEveryLevel) {
    // Read back keeping the order of the text.
    const auto ordered = nlohmann::ordered_json::parse(encodeDockDataV5(makeFullDocument()));
    // This needs ordered_json: the default nlohmann type keeps objects in a sorted map, so parsing
    // into it would make the check pass for text in any order.
    expectSortedKeys(ordered, "");
    // Guards against an empty or cut-down document, for which the recursive check would pass
    // without comparing anything.
    EXPECT_EQ(ordered.size(), 3u);
}

TEST(DockDataV5Writing, IdentifiersAreWrittenUpperCase) {
    Json doc = minimalDocument();
    // The identifiers go in as lower case at three places: the dock, an item and a spacer. Both
    // kinds of element keep theirs under data/id.
    setAt(doc, "/docks/0/id", "0f5c1b7a-2d3e-4f50-8a61-7b8c9d0e1f2a");
    setAt(
        doc, "/docks/0/elements",
        Json::array({itemElement("a1b2c3d4-e5f6-4789-8abc-def012345678", "Notes", "/Applications/Notes.app"),
                     spacerElement("6b1d2c3e-4f50-4a61-8b72-9c83d4e5f607")}));
    const Json out = written(decode(doc));
    EXPECT_EQ(out[Json::json_pointer("/docks/0/id")], "0F5C1B7A-2D3E-4F50-8A61-7B8C9D0E1F2A");
    EXPECT_EQ(out[Json::json_pointer("/docks/0/elements/0/data/id")], "A1B2C3D4-E5F6-4789-8ABC-DEF012345678");
    EXPECT_EQ(out[Json::json_pointer("/docks/0/elements/1/data/id")], "6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607");
}

TEST(DockDataV5Writing, DatesAreUtcWithWholeSeconds) {
    const DockDataV5 data = decode(minimalDocument());
    // Counted from the start of 2001 in UTC, Apple's reference date, this is 8521 days and 10
    // hours, which gives 2024-05-01T10:00:00Z. Whole seconds of this size are exact in a double,
    // so plain equality is enough.
    EXPECT_EQ(data.docks[0].metadata.createdAt.secondsSinceReferenceDate, 736250400.0);

    Json doc = minimalDocument();
    // 12:00 at two hours ahead of UTC is 10:00Z. Only the instant is kept, so the offset does not
    // come back when the date is written.
    setAt(doc, "/docks/0/metadata/createdAt", "2024-05-01T12:00:00+02:00");
    // The last second of a leap day: an error in the calendar arithmetic, or rounding up, would
    // move it into March.
    setAt(doc, "/docks/0/metadata/modifiedAt", "2024-02-29T23:59:59Z");
    const DockDataV5 offset = decode(doc);
    EXPECT_EQ(offset.docks[0].metadata.createdAt, at("2024-05-01T10:00:00Z"));
    const Json out = written(offset);
    EXPECT_EQ(out[Json::json_pointer("/docks/0/metadata/createdAt")], "2024-05-01T10:00:00Z");
    EXPECT_EQ(out[Json::json_pointer("/docks/0/metadata/modifiedAt")], "2024-02-29T23:59:59Z");
}

TEST(DockDataV5Writing, SparseKeys) {
    // One row makes one change to the full sample, then looks at one key. The rows pin down which
    // defaults are dropped, such as a false showOnAllScreens, and which are still written, such as
    // a false isPositionLocked.
    struct Case {
        const char* what;
        std::function<void(V5&)> change;
        const char* pointer;
        std::optional<Json> expected;  // none: the key is not written
    };
    using EP = V5::DockPosition::EdgePadding;
    // The lambdas rely on the sample's first dock having an item as its first element; std::get
    // throws if the variant holds another kind.
    const std::vector<Case> cases = {
        {"showOnAllScreens false", [](V5& d) { d.docks[0].position.showOnAllScreens = false; },
         "/docks/0/position/showOnAllScreens", std::nullopt},
        {"showOnAllScreens true", [](V5& d) { d.docks[0].position.showOnAllScreens = true; },
         "/docks/0/position/showOnAllScreens", Json(true)},
        {"fixedEdgePadding zero", [](V5& d) { d.docks[0].position.fixedEdgePadding = EP{}; },
         "/docks/0/position/fixedEdgePadding", std::nullopt},
        {"fixedEdgePadding negative zero",
         [](V5& d) {
             // Negative zero compares equal to zero, so this padding counts as zero and its key is
             // left out too.
             d.docks[0].position.fixedEdgePadding = EP{-0.0, 0, -0.0, 0};
         },
         "/docks/0/position/fixedEdgePadding", std::nullopt},
        {"fixedEdgePadding left 12",
         [](V5& d) {
             // The sides are given in the order top, right, bottom, left. One side that is not
             // zero is enough to write the whole object, with its three zeros included.
             d.docks[0].position.fixedEdgePadding = EP{0, 0, 0, 12};
         },
         "/docks/0/position/fixedEdgePadding",
         Json::parse(R"({"top": 0, "right": 0, "bottom": 0, "left": 12})")},
        {"fixedEdgePadding top 0.5",
         [](V5& d) {
             d.docks[0].position.fixedEdgePadding = EP{0.5, 0, 0, 0};
         },
         "/docks/0/position/fixedEdgePadding",
         Json::parse(R"({"top": 0.5, "right": 0, "bottom": 0, "left": 0})")},
        {"screenAssignments absent", [](V5& d) { d.docks[0].screenAssignments.reset(); },
         "/docks/0/screenAssignments", std::nullopt},
        {"screenAssignments empty", [](V5& d) { d.docks[0].screenAssignments.emplace(); },
         "/docks/0/screenAssignments", std::nullopt},
        {"screenAssignments with one",
         [](V5& d) {
             V5::ScreenAssignmentData one;
             // Only the fingerprint is set, and the expected object has that key alone: the fields
             // left unset are omitted inside the assignment as well.
             one.fingerprint = "edid-v1:1";
             d.docks[0].screenAssignments = std::vector{one};
         },
         "/docks/0/screenAssignments", Json::parse(R"([{"fingerprint": "edid-v1:1"}])")},
        {"fullWidthEnabled absent", [](V5& d) { d.docks[0].position.fullWidthEnabled.reset(); },
         "/docks/0/position/fullWidthEnabled", Json(false)},
        {"respectDockSpace absent", [](V5& d) { d.docks[0].position.respectDockSpace.reset(); },
         "/docks/0/position/respectDockSpace", Json(false)},
        {"isPositionLocked absent", [](V5& d) { d.docks[0].position.isPositionLocked.reset(); },
         "/docks/0/position/isPositionLocked", Json(false)},
        {"isPositionLocked true", [](V5& d) { d.docks[0].position.isPositionLocked = true; },
         "/docks/0/position/isPositionLocked", Json(true)},
        {"spaceFromEdges false", [](V5& d) { d.docks[0].position.spaceFromEdges = false; },
         "/docks/0/position/spaceFromEdges", Json(false)},
        {"hideOnWindowHover false", [](V5& d) { d.docks[0].behavior.hideOnWindowHover = false; },
         "/docks/0/behavior/hideOnWindowHover", Json(false)},
        {"itemSpacingPreset default", [](V5& d) { d.docks[0].appearance.itemSpacingPreset = {}; },
         "/docks/0/appearance/itemSpacingPreset", Json("default")},
        {"elements empty", [](V5& d) { d.docks[0].elements.clear(); }, "/docks/0/elements", Json::array()},
        {"magnification absent", [](V5& d) { d.docks[0].appearance.magnification.reset(); },
         "/docks/0/appearance/magnification", std::nullopt},
        {"lastUsed absent",
         [](V5& d) { std::get<V5::DockItem>(d.docks[0].elements[0].value).metadata.lastUsed.reset(); },
         "/docks/0/elements/0/data/metadata/lastUsed", std::nullopt},
        {"folderBrowser default",
         [](V5& d) { std::get<V5::DockItem>(d.docks[0].elements[0].value).folderBrowser = {}; },
         "/docks/0/elements/0/data/folderBrowser",
         Json::parse(
             R"({"openMode": "browse", "layout": "grid", "iconSize": 48, "columns": 4, "showNames": true,
                         "showHiddenFiles": false, "foldersFirst": true, "sort": "name", "descending": false})")},
        {"displayNameMode name",
         [](V5& d) { std::get<V5::DockItem>(d.docks[0].elements[0].value).displayNameMode = "name"; },
         "/docks/0/elements/0/data/displayNameMode", Json("name")},
    };
    for (const auto& c : cases) {
        // A fresh sample for every row, so that one change cannot leak into the next.
        V5 data = makeFullDocument();
        c.change(data);
        const Json out = written(data);
        if (c.expected) {
            // value() falls back to a null Json when the key is missing. No row expects null, so a
            // missing key shows up as a labelled mismatch instead of an exception. Numbers compare
            // by value here, so 12 and 12.0 would match.
            EXPECT_EQ(out.value(Json::json_pointer(c.pointer), Json()), *c.expected) << c.what;
        } else {
            EXPECT_FALSE(has(out, c.pointer)) << c.what;
        }
    }
}

TEST(DockDataV5Writing, AbsentValuesAreLeftOutNeverWrittenAsNull) {
    // The second dock of the sample holds only required values.
    const DockDataV5 data = makeFullDocument();
    const std::string text = encodeDockDataV5(data);
    // This searches the whole text, string values included, so the sample must not contain the
    // word null in a name or path.
    EXPECT_EQ(text.find("null"), std::string::npos);

    // The dock is copied out of the temporary document, so it stays valid for the loops below.
    const Json side = written(data)["docks"][1];
    std::vector<std::string> positionKeys;
    for (const auto& [key, value] : side["position"].items()) positionKeys.push_back(key);
    // Comparing the full list catches an extra key as well as a missing one. The three flags that
    // may be absent in memory, fullWidthEnabled, isPositionLocked and respectDockSpace, still
    // appear.
    EXPECT_EQ(positionKeys,
              (std::vector<std::string>{"attachedToScreen", "coordinates", "fullWidthEnabled",
                                        "isPositionLocked", "respectDockSpace", "spaceFromEdges"}));
    std::vector<std::string> appearanceKeys;
    for (const auto& [key, value] : side["appearance"].items()) appearanceKeys.push_back(key);
    EXPECT_EQ(appearanceKeys,
              (std::vector<std::string>{"color", "iconSize", "itemSpacingPreset", "orientation"}));
    std::vector<std::string> itemKeys;
    for (const auto& [key, value] : side["elements"][0]["data"].items()) itemKeys.push_back(key);
    // displayNameMode and folderBrowser are present even though this item holds only required
    // values, because their defaults are written out.
    EXPECT_EQ(itemKeys, (std::vector<std::string>{"displayNameMode", "folderBrowser", "id", "metadata",
                                                  "name", "path", "type"}));
    EXPECT_FALSE(side.contains("screenAssignments"));
}

// JSON has no number form for NaN or infinity, so encoding has to throw instead of writing a
// substitute such as null.
TEST(DockDataV5Writing, ANumberThatIsNotFiniteFailsTheEncoding) {
    const std::vector<std::pair<const char*, std::function<void(V5&)>>> cases = {
        {"icon size", [](V5& d) { d.docks[0].appearance.iconSize = kNaN; }},
        {"background opacity", [](V5& d) { d.docks[0].appearance.backgroundOpacity = kInf; }},
        {"magnification", [](V5& d) { d.docks[0].appearance.magnification->maxScale = kNaN; }},
        {"autohide delay", [](V5& d) { d.docks[0].behavior.autohide.delay = -kInf; }},
        {"coordinates", [](V5& d) { d.docks[0].position.coordinates.x = kNaN; }},
        {"edge padding", [](V5& d) { d.docks[0].position.fixedEdgePadding.left = kNaN; }},
        {"edge padding of an otherwise zero padding",
         [](V5& d) {
             // Three sides are zero and the bottom is infinite. The rule that drops a zero padding
             // must not hide the bad value: the encoding has to fail, not leave the key out.
             d.docks[0].position.fixedEdgePadding = {0, 0, kInf, 0};
         }},
        {"anchor frame",
         [](V5& d) { d.docks[0].screenAssignments->at(0).topologyAnchor->frame.size.width = kInf; }},
        {"folder browser icon size",
         [](V5& d) { std::get<V5::DockItem>(d.docks[0].elements[0].value).folderBrowser.iconSize = kNaN; }},
        {"global settings", [](V5& d) { d.globalSettings.animationSpeed = kNaN; }},
    };
    for (const auto& [what, change] : cases) {
        // The full sample is needed here, since some changes reach through optional parts such as
        // magnification and topologyAnchor, which must hold a value.
        V5 data = makeFullDocument();
        change(data);
        EXPECT_THROW(encodeDockDataV5(data), EncodeError) << what;
    }
}

}  // namespace
}  // namespace wharfside
