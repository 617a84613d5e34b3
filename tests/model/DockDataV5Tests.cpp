/*
 * Pins down the version 5 dock document format: the exact text that is written, what the reader
 * tolerates, and what makes it reject a document. Most tests start from a minimal JSON document or
 * the full sample, change one thing, pass it through the decoder or encoder and look at the
 * result, often by driving a table of cases through one loop. Problems inside a single element are
 * handled apart from the rest: the element is kept or skipped with a log line while the document
 * still loads. Colour resolving and blur material names are checked at the end of their own
 * groups.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "DockDataV5Samples.h"
#include "ModelTestSupport.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"

namespace wharfside {
namespace {

using testing::at;
using testing::decodeErrorOf;
using testing::makeFullDocument;
using testing::uuid;
using V5 = DockDataV5;
using Check = std::function<void(const DockDataV5&)>;
using Patch = std::function<void(Json&)>;

using testing::kInf;
using testing::kNaN;

// A document with one dock that holds only what a reader requires, in the exact form the store writes.
constexpr const char* kMinimalDocument = R"({
  "docks" : [
    {
      "appearance" : {
        "color" : {
          "type" : "hex",
          "value" : "#1E1E1EFF"
        },
        "iconSize" : 48,
        "itemSpacingPreset" : "default",
        "orientation" : "horizontal"
      },
      "behavior" : {
        "autohide" : {
          "delay" : 0.5,
          "enabled" : false
        },
        "collapse" : {
          "hoverToExpand" : false,
          "isCollapsed" : false,
          "mode" : "none"
        },
        "fullscreen" : {
          "hideOnFullscreen" : true
        },
        "hideOnWindowHover" : false,
        "mode" : {
          "type" : "fixed"
        }
      },
      "elements" : [],
      "id" : "0F5C1B7A-2D3E-4F50-8A61-7B8C9D0E1F2A",
      "metadata" : {
        "createdAt" : "2024-05-01T10:00:00Z",
        "modifiedAt" : "2024-05-01T10:00:00Z",
        "name" : "Main"
      },
      "position" : {
        "attachedToScreen" : true,
        "coordinates" : {
          "x" : 100,
          "y" : 0
        },
        "fullWidthEnabled" : false,
        "isPositionLocked" : false,
        "respectDockSpace" : false,
        "spaceFromEdges" : false
      }
    }
  ],
  "globalSettings" : {
    "animationSpeed" : 1,
    "defaultIconSize" : 45
  },
  "version" : 5
})";

// Parses anew on each call, so a test can patch its copy without affecting another case.
Json minimalDocument() {
    return Json::parse(kMinimalDocument);
}

// Holds just the keys an item cannot do without, which lets tests see the defaults for the others.
// In the nested braces, a list of pairs that each begin with a text becomes a JSON object, so
// metadata is an object and not an array of arrays.
Json itemObject(const char* id, const char* name, const char* path, const char* type = "application") {
    return Json{{"id", id},
                {"name", name},
                {"path", path},
                {"type", type},
                {"metadata", {{"addedAt", "2024-05-01T10:00:00Z"}, {"usageCount", 0}}}};
}

// Wraps the item in the type and data envelope used by the elements list. The older items list
// takes the bare object from itemObject instead.
Json itemElement(const char* id, const char* name, const char* path) {
    return Json{{"type", "item"}, {"data", itemObject(id, name, path)}};
}

// The widget's configuration is JSON turned into bytes and then into Base64 text, so to the
// document it is one opaque string. The two raw literals are joined by the compiler into a single
// JSON text.
Json spacerElement(const char* id) {
    return Json{
        {"type", "widget"},
        {"data",
         {{"id", id},
          {"widgetIdentifier", "com.wharfside.widget.spacer"},
          {"configurationData",
           base64Encode(bytesFromString(R"({"customSize":160,"id":"11111111-2222-4333-8444-555555555555",)"
                                        R"("sizePreset":"Half"})"))}}}};
}

// Indexing a non-const Json by pointer creates an object key that is absent, so this both adds and
// replaces. A mistyped path therefore adds a stray key instead of failing.
void setAt(Json& doc, const std::string& pointer, Json value) {
    doc[Json::json_pointer(pointer)] = std::move(value);
}

// Erasing goes through the parent object: for "/docks/0/id" the parent is "/docks/0" and the key
// is "id", and for "/version" the parent is the document itself. Erasing a key that is absent does
// nothing, so a mistyped name leaves the document unchanged.
void eraseAt(Json& doc, const std::string& pointer) {
    const Json::json_pointer p(pointer);
    doc[p.parent_pointer()].erase(p.back());
}

// Goes through text instead of handing the tree to the reader, so each patched document passes the
// parser as stored text would.
DockDataV5 decode(const Json& doc) {
    return decodeDockDataV5(writeJson(doc, {.pretty = true}));
}

// Parsing the output gives access by path but drops spacing, slash escapes and key order. Tests
// about those have to look at the encoded text itself.
Json written(const DockDataV5& data) {
    return parseJson(encodeDockDataV5(data));
}

// Answers false without throwing when a parent on the path is absent as well, so a false result
// alone does not show that the parent exists.
bool has(const Json& doc, const std::string& pointer) {
    return doc.contains(Json::json_pointer(pointer));
}

// MARK: the written form

TEST(DockDataV5Writing, AMinimalDocumentIsWrittenInTheStoredForm) {
    // The comparison is on raw text, so the constant has to keep the writer's form exactly: two
    // spaces per level, a space on both sides of the colon, sorted keys and no line break at the
    // end.
    const DockDataV5 decoded = decodeDockDataV5(kMinimalDocument);
    EXPECT_EQ(encodeDockDataV5(decoded), kMinimalDocument);
}

TEST(DockDataV5Writing, EverySlashIsEscapedAndReadsBackEitherWay) {
    Json doc = minimalDocument();
    setAt(doc, "/docks/0/elements",
          Json::array(
              {itemElement("A1B2C3D4-E5F6-4789-8ABC-DEF012345678", "Notes", "/Applications/Notes.app")}));
    // A slash in an ordinary name is included to show that escaping is not limited to paths.
    setAt(doc, "/docks/0/metadata/name", "Work/Play");

    // Plain slashes read.
    const DockDataV5 data = decodeDockDataV5(writeJson(doc, {.pretty = false, .escapeSlashes = false}));
    ASSERT_EQ(data.docks[0].elements.size(), 1u);
    EXPECT_EQ(data.docks[0].elements[0].item()->path, "/Applications/Notes.app");

    const std::string text = encodeDockDataV5(data);
    // In these raw literals the backslash is a real character of the output, so the search is for
    // a backslash followed by a slash.
    EXPECT_NE(text.find(R"("path" : "\/Applications\/Notes.app")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("name" : "Work\/Play")"), std::string::npos);
    // Visits each slash in the whole text and looks at the character before it. The text starts
    // with a brace, so a slash is never at index 0 and i - 1 stays in range.
    for (std::size_t i = text.find('/'); i != std::string::npos; i = text.find('/', i + 1))
        EXPECT_EQ(text[i - 1], '\\') << "unescaped slash at " << i;

    // Escaped slashes read back unchanged.
    const DockDataV5 again = decodeDockDataV5(text);
    EXPECT_EQ(again.docks[0].elements[0].item()->path, "/Applications/Notes.app");
    EXPECT_EQ(again.docks[0].metadata.name, "Work/Play");
}

// Walks the tree depth first and compares each key with the one before it in the same object. The
// strict comparison rejects a repeated key as well as a wrong order. The path built up in where
// only serves the failure message, for example "/docks/0/position".
void expectSortedKeys(const nlohmann::ordered_json& value, const std::string& where) {
    if (value.is_object()) {
        std::string previous;
        // The first key has nothing to be compared with; a separate flag is needed because an
        // empty previous text could not be told apart from an empty key.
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
        for (std::size_t i = 0; i < value.size(); ++i)
            expectSortedKeys(value[i], where + "/" + std::to_string(i));
    }
}

TEST(DockDataV5Writing, KeysAreSortedAtEveryLevel) {
    // Read back keeping the order of the text.
    const auto ordered = nlohmann::ordered_json::parse(encodeDockDataV5(makeFullDocument()));
    expectSortedKeys(ordered, "");
    // The three are docks, globalSettings and version. Without this check an empty object would
    // pass the sorted test without comparing anything.
    EXPECT_EQ(ordered.size(), 3u);
}

TEST(DockDataV5Writing, IdentifiersAreWrittenUpperCase) {
    // Lower-case ids go in at the three places that hold one, the dock, an item and a widget,
    // since each is written by its own part of the format.
    Json doc = minimalDocument();
    setAt(doc, "/docks/0/id", "0f5c1b7a-2d3e-4f50-8a61-7b8c9d0e1f2a");
    setAt(
        doc, "/docks/0/elements",
        Json::array({itemElement("a1b2c3d4-e5f6-4789-8abc-def012345678", "Notes", "/Applications/Notes.app"),
                     spacerElement("6b1d2c3e-4f50-4a61-8b72-9c83d4e5f607")}));
    const Json out = written(decode(doc));
    // A const Json does not create keys when indexed by pointer, so these paths must exist in the
    // output.
    EXPECT_EQ(out[Json::json_pointer("/docks/0/id")], "0F5C1B7A-2D3E-4F50-8A61-7B8C9D0E1F2A");
    EXPECT_EQ(out[Json::json_pointer("/docks/0/elements/0/data/id")], "A1B2C3D4-E5F6-4789-8ABC-DEF012345678");
    EXPECT_EQ(out[Json::json_pointer("/docks/0/elements/1/data/id")], "6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607");
}

TEST(DockDataV5Writing, DatesAreUtcWithWholeSeconds) {
    const DockDataV5 data = decode(minimalDocument());
    // The count starts at 2001-01-01 UTC. Up to 2024-05-01 that is 8521 days, or 736214400
    // seconds, and ten hours add 36000, which gives 736250400.
    EXPECT_EQ(data.docks[0].metadata.createdAt.secondsSinceReferenceDate, 736250400.0);

    Json doc = minimalDocument();
    // Noon at an offset of two hours is 10:00 UTC. The offset itself is not kept, so the date
    // comes back in the Z form. The leap day below checks that the calendar arithmetic holds in
    // both directions.
    setAt(doc, "/docks/0/metadata/createdAt", "2024-05-01T12:00:00+02:00");
    setAt(doc, "/docks/0/metadata/modifiedAt", "2024-02-29T23:59:59Z");
    const DockDataV5 offset = decode(doc);
    EXPECT_EQ(offset.docks[0].metadata.createdAt, at("2024-05-01T10:00:00Z"));
    const Json out = written(offset);
    EXPECT_EQ(out[Json::json_pointer("/docks/0/metadata/createdAt")], "2024-05-01T10:00:00Z");
    EXPECT_EQ(out[Json::json_pointer("/docks/0/metadata/modifiedAt")], "2024-02-29T23:59:59Z");
}

TEST(DockDataV5Writing, SparseKeys) {
    // One case changes a single field of the full sample and names the path to look at afterwards.
    // Without an expected value the key has to be absent; with one it has to be present and equal.
    struct Case {
        const char* what;
        std::function<void(V5&)> change;
        const char* pointer;
        std::optional<Json> expected;  // none: the key is not written
    };
    using EP = V5::DockPosition::EdgePadding;
    // The cases show that leaving a key out is a rule per field. A false showOnAllScreens
    // disappears, yet false for spaceFromEdges or hideOnWindowHover is written. An unset
    // fullWidthEnabled, respectDockSpace or isPositionLocked is written as false instead of being
    // left out.
    const std::vector<Case> cases = {
        {"showOnAllScreens false", [](V5& d) { d.docks[0].position.showOnAllScreens = false; },
         "/docks/0/position/showOnAllScreens", std::nullopt},
        {"showOnAllScreens true", [](V5& d) { d.docks[0].position.showOnAllScreens = true; },
         "/docks/0/position/showOnAllScreens", Json(true)},
        {"fixedEdgePadding zero", [](V5& d) { d.docks[0].position.fixedEdgePadding = EP{}; },
         "/docks/0/position/fixedEdgePadding", std::nullopt},
        {"fixedEdgePadding negative zero",
         [](V5& d) {
             // Negative zero compares equal to zero, so this padding counts as all zero and its
             // key is left out. A check on the sign or the printed text would treat it
             // differently.
             d.docks[0].position.fixedEdgePadding = EP{-0.0, 0, -0.0, 0};
         },
         "/docks/0/position/fixedEdgePadding", std::nullopt},
        {"fixedEdgePadding left 12",
         [](V5& d) {
             // A single side that is not zero brings back all four, including the zeros. The order
             // in the braces is top, right, bottom, left, so the 12 is the left side.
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
             // Only the fingerprint is set, and the expected object has that one key, so the
             // absent label, anchor and date must not appear.
             V5::ScreenAssignmentData one;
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
        // Starts from a fresh sample each time so that the cases do not build on each other. The
        // sample sets showOnAllScreens, the padding and the assignments, which is what makes their
        // disappearance meaningful.
        V5 data = makeFullDocument();
        c.change(data);
        const Json out = written(data);
        if (c.expected) {
            // Asking with a default yields null when the path is absent, so the case fails with a
            // readable comparison instead of an exception that would end the loop.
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
    // Searching the whole text works only as long as no name, path or other text in the sample
    // contains the word null.
    EXPECT_EQ(text.find("null"), std::string::npos);

    // The key lists below are complete, so they catch a key that appears needlessly as well as one
    // that is lost. Plain Json iterates its keys in sorted order, which is the order the lists are
    // written in.
    const Json side = written(data)["docks"][1];
    std::vector<std::string> positionKeys;
    for (const auto& [key, value] : side["position"].items()) positionKeys.push_back(key);
    EXPECT_EQ(positionKeys,
              (std::vector<std::string>{"attachedToScreen", "coordinates", "fullWidthEnabled",
                                        "isPositionLocked", "respectDockSpace", "spaceFromEdges"}));
    std::vector<std::string> appearanceKeys;
    for (const auto& [key, value] : side["appearance"].items()) appearanceKeys.push_back(key);
    EXPECT_EQ(appearanceKeys,
              (std::vector<std::string>{"color", "iconSize", "itemSpacingPreset", "orientation"}));
    std::vector<std::string> itemKeys;
    for (const auto& [key, value] : side["elements"][0]["data"].items()) itemKeys.push_back(key);
    // displayNameMode and folderBrowser are present although the sample item never sets them:
    // their defaults are written out, while the optional texts and flags of the item are not.
    EXPECT_EQ(itemKeys, (std::vector<std::string>{"displayNameMode", "folderBrowser", "id", "metadata",
                                                  "name", "path", "type"}));
    EXPECT_FALSE(side.contains("screenAssignments"));
}

TEST(DockDataV5Writing, ANumberThatIsNotFiniteFailsTheEncoding) {
    // JSON has no form for NaN or infinity, so the encoder has to refuse them wherever a number
    // sits. The changes reach through optionals and into the first element, so they depend on the
    // sample having a magnification, an anchor in the first assignment and an item at the front.
    const std::vector<std::pair<const char*, std::function<void(V5&)>>> cases = {
        {"icon size", [](V5& d) { d.docks[0].appearance.iconSize = kNaN; }},
        {"background opacity", [](V5& d) { d.docks[0].appearance.backgroundOpacity = kInf; }},
        {"magnification", [](V5& d) { d.docks[0].appearance.magnification->maxScale = kNaN; }},
        {"autohide delay", [](V5& d) { d.docks[0].behavior.autohide.delay = -kInf; }},
        {"coordinates", [](V5& d) { d.docks[0].position.coordinates.x = kNaN; }},
        {"edge padding", [](V5& d) { d.docks[0].position.fixedEdgePadding.left = kNaN; }},
        {"edge padding of an otherwise zero padding",
         [](V5& d) {
             // An all-zero padding is left out of the text, so this case makes sure that the test
             // for zero does not hide an infinite side among three zeros.
             d.docks[0].position.fixedEdgePadding = {0, 0, kInf, 0};
         }},
        {"anchor frame",
         [](V5& d) { d.docks[0].screenAssignments->at(0).topologyAnchor->frame.size.width = kInf; }},
        {"folder browser icon size",
         [](V5& d) { std::get<V5::DockItem>(d.docks[0].elements[0].value).folderBrowser.iconSize = kNaN; }},
        {"global settings", [](V5& d) { d.globalSettings.animationSpeed = kNaN; }},
    };
    for (const auto& [what, change] : cases) {
        V5 data = makeFullDocument();
        change(data);
        // The expected type is checked too: any other exception fails the case, not just a normal
        // return.
        EXPECT_THROW(encodeDockDataV5(data), EncodeError) << what;
    }
}

// MARK: reading

TEST(DockDataV5Reading, DefaultsAndLenientKeys) {
    // The patch changes the JSON before it is read, and the check looks at the decoded value. An
    // empty patch stands for the key being absent, since the minimal document does not contain it.
    struct Case {
        const char* what;
        Patch patch;
        Check check;
    };
    const char* kPosition = "/docks/0/position";
    const char* kAppearance = "/docks/0/appearance";
    // The return type is spelled out as a reference; with plain auto deduction each call would
    // copy the whole position or appearance. The references stay valid because the checks run
    // while the decoded document is alive.
    auto pos = [](const V5& d) -> const V5::DockPosition& { return d.docks[0].position; };
    auto look = [](const V5& d) -> const V5::DockAppearance& { return d.docks[0].appearance; };
    using EP = V5::DockPosition::EdgePadding;
    const std::vector<Case> cases = {
        {"showOnAllScreens missing", [](Json&) {},
         [&](const V5& d) { EXPECT_FALSE(pos(d).showOnAllScreens); }},
        {"showOnAllScreens null",
         [&](Json& j) { setAt(j, std::string(kPosition) + "/showOnAllScreens", nullptr); },
         [&](const V5& d) { EXPECT_FALSE(pos(d).showOnAllScreens); }},
        {"showOnAllScreens true",
         [&](Json& j) { setAt(j, std::string(kPosition) + "/showOnAllScreens", true); },
         [&](const V5& d) { EXPECT_TRUE(pos(d).showOnAllScreens); }},
        {"fixedEdgePadding missing", [](Json&) {},
         [&](const V5& d) { EXPECT_EQ(pos(d).fixedEdgePadding, EP{}); }},
        {"fixedEdgePadding only left",
         [&](Json& j) {
             // Double braces with one pair make an object with one key, here left. The expected
             // value shows that the sides not given are read as 0.
             setAt(j, std::string(kPosition) + "/fixedEdgePadding", {{"left", 12}});
         },
         [&](const V5& d) {
             EXPECT_EQ(pos(d).fixedEdgePadding, (EP{0, 0, 0, 12}));
         }},
        {"fixedEdgePadding null",
         [&](Json& j) { setAt(j, std::string(kPosition) + "/fixedEdgePadding", nullptr); },
         [&](const V5& d) { EXPECT_EQ(pos(d).fixedEdgePadding, EP{}); }},
        {"fixedEdgePadding with null sides",
         [&](Json& j) {
             // A null side counts as one that is not given, so top becomes 0 while right keeps its
             // 3.
             setAt(j, std::string(kPosition) + "/fixedEdgePadding", {{"top", nullptr}, {"right", 3}});
         },
         [&](const V5& d) {
             EXPECT_EQ(pos(d).fixedEdgePadding, (EP{0, 3, 0, 0}));
         }},
        {"position Booleans missing",
         [&](Json& j) {
             // These keys have no default in the JSON, so they are erased one by one. Three of
             // them are optionals in the struct, yet they come out as a set false and not as
             // empty, which is why the checks compare with false.
             for (const char* key :
                  {"fullWidthEnabled", "respectDockSpace", "isPositionLocked", "spaceFromEdges"})
                 eraseAt(j, std::string(kPosition) + "/" + key);
         },
         [&](const V5& d) {
             EXPECT_EQ(pos(d).fullWidthEnabled, false);
             EXPECT_EQ(pos(d).respectDockSpace, false);
             EXPECT_EQ(pos(d).isPositionLocked, false);
             EXPECT_FALSE(pos(d).spaceFromEdges);
         }},
        {"position Booleans null",
         [&](Json& j) {
             // spaceFromEdges is left out of this list; the case covers null only for the three
             // Booleans that are optional in the struct.
             for (const char* key : {"fullWidthEnabled", "respectDockSpace", "isPositionLocked"})
                 setAt(j, std::string(kPosition) + "/" + key, nullptr);
         },
         [&](const V5& d) {
             EXPECT_EQ(pos(d).fullWidthEnabled, false);
             EXPECT_EQ(pos(d).respectDockSpace, false);
             EXPECT_EQ(pos(d).isPositionLocked, false);
         }},
        {"screenAssignments missing", [](Json&) {},
         [](const V5& d) { EXPECT_EQ(d.docks[0].screenAssignments, std::nullopt); }},
        {"screenAssignments null", [](Json& j) { setAt(j, "/docks/0/screenAssignments", nullptr); },
         [](const V5& d) { EXPECT_EQ(d.docks[0].screenAssignments, std::nullopt); }},
        {"itemSpacingPreset missing",
         [&](Json& j) { eraseAt(j, std::string(kAppearance) + "/itemSpacingPreset"); },
         [&](const V5& d) { EXPECT_EQ(look(d).itemSpacingPreset, DockItemSpacingPreset::defaultSpacing); }},
        {"itemSpacingPreset null",
         [&](Json& j) { setAt(j, std::string(kAppearance) + "/itemSpacingPreset", nullptr); },
         [&](const V5& d) { EXPECT_EQ(look(d).itemSpacingPreset, DockItemSpacingPreset::defaultSpacing); }},
        {"itemSpacingPreset spacious",
         [&](Json& j) { setAt(j, std::string(kAppearance) + "/itemSpacingPreset", "spacious"); },
         [&](const V5& d) { EXPECT_EQ(look(d).itemSpacingPreset, DockItemSpacingPreset::spacious); }},
        {"dragHandleSide missing", [](Json&) {},
         [&](const V5& d) { EXPECT_EQ(look(d).dragHandleSide, std::nullopt); }},
        {"dragHandleSide left",
         [&](Json& j) { setAt(j, std::string(kAppearance) + "/dragHandleSide", "left"); },
         [&](const V5& d) { EXPECT_EQ(look(d).dragHandleSide, DockDragHandleSide::automatic); }},
        {"dragHandleSide 7", [&](Json& j) { setAt(j, std::string(kAppearance) + "/dragHandleSide", 7); },
         [&](const V5& d) { EXPECT_EQ(look(d).dragHandleSide, DockDragHandleSide::automatic); }},
        {"dragHandleSide object",
         [&](Json& j) {
             // An unknown text, a number and an object all read as automatic, so no value of this
             // key fails the document. An absent key stays empty, which keeps "not set" apart from
             // "set to something unknown".
             setAt(j, std::string(kAppearance) + "/dragHandleSide", {{"a", 1}});
         },
         [&](const V5& d) { EXPECT_EQ(look(d).dragHandleSide, DockDragHandleSide::automatic); }},
        {"dragHandleSide trailing",
         [&](Json& j) { setAt(j, std::string(kAppearance) + "/dragHandleSide", "trailing"); },
         [&](const V5& d) { EXPECT_EQ(look(d).dragHandleSide, DockDragHandleSide::trailing); }},
        {"magnification only enabled",
         [&](Json& j) {
             // Enabled on its own is not believed: the result is switched off, with the defaults
             // 1.5 and 96. The next cases show what makes the flag count, either userConfigured or
             // a value such as maxScale given beside it.
             setAt(j, std::string(kAppearance) + "/magnification", {{"enabled", true}});
         },
         [&](const V5& d) {
             EXPECT_EQ(look(d).magnification, (DockMagnificationSettings{false, 1.5, 96, false}));
         }},
        {"magnification enabled and user configured",
         [&](Json& j) {
             // With userConfigured the enabled flag is kept, and the numbers still come from the
             // defaults.
             setAt(j, std::string(kAppearance) + "/magnification",
                   {{"enabled", true}, {"userConfigured", true}});
         },
         [&](const V5& d) {
             EXPECT_EQ(look(d).magnification, (DockMagnificationSettings{true, 1.5, 96, true}));
         }},
        {"magnification enabled with max scale 2",
         [&](Json& j) {
             // Giving maxScale is enough to keep enabled as true, while userConfigured still reads
             // as false. It is not inferred from the presence of a value.
             setAt(j, std::string(kAppearance) + "/magnification", {{"enabled", true}, {"maxScale", 2}});
         },
         [&](const V5& d) {
             EXPECT_EQ(look(d).magnification, (DockMagnificationSettings{true, 2, 96, false}));
         }},
        {"magnification empty",
         [&](Json& j) { setAt(j, std::string(kAppearance) + "/magnification", Json::object()); },
         [&](const V5& d) { EXPECT_EQ(look(d).magnification, DockMagnificationSettings{}); }},
        {"hideOnWindowHover missing", [](Json& j) { eraseAt(j, "/docks/0/behavior/hideOnWindowHover"); },
         [](const V5& d) { EXPECT_FALSE(d.docks[0].behavior.hideOnWindowHover); }},
        {"free texts are kept",
         [&](Json& j) {
             // None of these texts is a value used elsewhere in the sample document, and they are
             // kept as plain text. This is unlike orientation or pinnedEdge, where an unknown text
             // fails the whole document, so turning one of these fields into a strict enumeration
             // would stop such documents from loading.
             setAt(j, "/docks/0/behavior/mode/type", "hovering");
             setAt(j, "/docks/0/behavior/collapse/mode", "sideways");
             setAt(j, "/docks/0/behavior/collapse/iconType", "emoji");
             setAt(j, "/docks/0/behavior/collapse/iconTextSize", "huge");
             setAt(j, "/docks/0/behavior/layout", "island");
             setAt(j, std::string(kPosition) + "/edgeAlignment", "middle");
             setAt(j, std::string(kAppearance) + "/liquidGlassStyle", "matte");
             setAt(j, std::string(kAppearance) + "/blurMaterial", "glass");
         },
         [&](const V5& d) {
             const auto& b = d.docks[0].behavior;
             EXPECT_EQ(b.mode.type, "hovering");
             EXPECT_EQ(b.collapse.mode, "sideways");
             EXPECT_EQ(b.collapse.iconType, "emoji");
             EXPECT_EQ(b.collapse.iconTextSize, "huge");
             EXPECT_EQ(b.layout, "island");
             EXPECT_EQ(pos(d).edgeAlignment, "middle");
             EXPECT_EQ(look(d).liquidGlassStyle, "matte");
             EXPECT_EQ(look(d).blurMaterial, "glass");
         }},
        {"optional keys null",
         [&](Json& j) {
             // For optional keys null means the same as absent. A required key such as iconSize
             // does not get this treatment and fails when it is null.
             setAt(j, std::string(kAppearance) + "/showDockName", nullptr);
             setAt(j, std::string(kAppearance) + "/backgroundOpacity", nullptr);
             setAt(j, "/docks/0/behavior/hotkey", nullptr);
             setAt(j, std::string(kPosition) + "/pinnedEdge", nullptr);
         },
         [&](const V5& d) {
             EXPECT_EQ(look(d).showDockName, std::nullopt);
             EXPECT_EQ(look(d).backgroundOpacity, std::nullopt);
             EXPECT_EQ(d.docks[0].behavior.hotkey, std::nullopt);
             EXPECT_EQ(pos(d).pinnedEdge, std::nullopt);
         }},
        {"version is not compared", [](Json& j) { j["version"] = 7; },
         [](const V5& d) { EXPECT_EQ(d.version, 7); }},
        {"no docks", [](Json& j) { j["docks"] = Json::array(); },
         [](const V5& d) { EXPECT_TRUE(d.docks.empty()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json doc = minimalDocument();
        c.patch(doc);
        // Catching the error here records its message under the case name and lets the remaining
        // cases run. An exception that left the test body would end the whole table.
        try {
            c.check(decode(doc));
        } catch (const DecodeError& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

TEST(DockDataV5Reading, AnEmptyAssignmentListIsWrittenWithoutTheKeyAndReadsBackAbsent) {
    Json doc = minimalDocument();
    // An empty list is the one state that does not survive a round trip: it is written like an
    // absent one, so the second reading gives an empty optional. Code that uses the list should
    // not give the two states different meanings.
    setAt(doc, "/docks/0/screenAssignments", Json::array());
    const DockDataV5 first = decode(doc);
    const std::string text = encodeDockDataV5(first);
    EXPECT_EQ(text.find("screenAssignments"), std::string::npos);
    EXPECT_EQ(decodeDockDataV5(text).docks[0].screenAssignments, std::nullopt);
}

TEST(DockDataV5Reading, ThePositionBooleansReadFalseAndAreWrittenFalse) {
    Json doc = minimalDocument();
    // The same field goes through both directions here: the absent key is read as false and then
    // written as an explicit false, so saving a document once adds the three keys.
    for (const char* key : {"fullWidthEnabled", "respectDockSpace", "isPositionLocked"})
        eraseAt(doc, std::string("/docks/0/position/") + key);
    const Json out = written(decode(doc));
    for (const char* key : {"fullWidthEnabled", "respectDockSpace", "isPositionLocked"})
        EXPECT_EQ(out[Json::json_pointer(std::string("/docks/0/position/") + key)], Json(false)) << key;
}

TEST(DockDataV5Reading, ItemDefaultsAndLenientFolderBrowser) {
    using FB = FolderBrowserSettings;
    // Like the tables above, but the patch gets only the item object, before it is wrapped into an
    // element and placed in the dock.
    struct Case {
        const char* what;
        Patch patch;  // applied to the item object
        std::function<void(const V5::DockItem&)> check;
    };
    const std::vector<Case> cases = {
        {"only the required keys and a bundle identifier", [](Json& i) { i["bundleID"] = "com.apple.Notes"; },
         [](const V5::DockItem& item) {
             // An absent text or flag stays empty so that it is not written later, whereas the
             // name mode and the folder browser get real defaults.
             EXPECT_EQ(item.bundleID, "com.apple.Notes");
             EXPECT_EQ(item.displayNameMode, "name");
             EXPECT_EQ(item.folderBrowser, FB{});
             EXPECT_EQ(item.customDisplayName, std::nullopt);
             EXPECT_EQ(item.customVisibleName, std::nullopt);
             EXPECT_EQ(item.iconTintColor, std::nullopt);
             EXPECT_EQ(item.alwaysDisplayName, std::nullopt);
             EXPECT_EQ(item.customIconId, std::nullopt);
             EXPECT_EQ(item.networkURL, std::nullopt);
             EXPECT_EQ(item.hideFileExtension, std::nullopt);
             EXPECT_EQ(item.folderOpenWithAppBundleID, std::nullopt);
             EXPECT_EQ(item.metadata.lastUsed, std::nullopt);
         }},
        {"unknown display name mode is kept", [](Json& i) { i["displayNameMode"] = "shouting"; },
         [](const V5::DockItem& item) { EXPECT_EQ(item.displayNameMode, "shouting"); }},
        {"null display name mode", [](Json& i) { i["displayNameMode"] = nullptr; },
         [](const V5::DockItem& item) { EXPECT_EQ(item.displayNameMode, "name"); }},
        {"folder browser as text", [](Json& i) { i["folderBrowser"] = "grid"; },
         [](const V5::DockItem& item) { EXPECT_EQ(item.folderBrowser, FB{}); }},
        {"folder browser as array",
         [](Json& i) {
             // A folder browser of the wrong JSON type gives the defaults as a whole. If it threw
             // instead, the item would become an unreadable element and its name and path would be
             // out of reach.
             i["folderBrowser"] = Json::array({1, 2});
         },
         [](const V5::DockItem& item) { EXPECT_EQ(item.folderBrowser, FB{}); }},
        {"folder browser null", [](Json& i) { i["folderBrowser"] = nullptr; },
         [](const V5::DockItem& item) { EXPECT_EQ(item.folderBrowser, FB{}); }},
        {"folder browser out of range",
         [](Json& i) {
             // Numbers are pulled to the nearest limit and not replaced by the default: 200
             // becomes 96, and one column becomes 3, although the defaults are 48 and 4.
             i["folderBrowser"] = {{"iconSize", 200}, {"columns", 1}};
         },
         [](const V5::DockItem& item) {
             EXPECT_EQ(item.folderBrowser.iconSize, 96.0);
             EXPECT_EQ(item.folderBrowser.columns, 3);
         }},
        {"folder browser small icons",
         [](Json& i) {
             // The lower limit for icons is 24, so 10 becomes 24.
             i["folderBrowser"] = {{"iconSize", 10}};
         },
         [](const V5::DockItem& item) { EXPECT_EQ(item.folderBrowser.iconSize, 24.0); }},
        {"folder browser many columns",
         [](Json& i) {
             // The upper limit for columns is 8, so 12 becomes 8.
             i["folderBrowser"] = {{"columns", 12}};
         },
         [](const V5::DockItem& item) { EXPECT_EQ(item.folderBrowser.columns, 8); }},
        {"folder browser unknown layout",
         [](Json& i) {
             // One unreadable entry costs only itself. The unknown layout falls back to the
             // default, while the five valid entries beside it are kept.
             i["folderBrowser"] = {{"layout", "mosaic"}, {"openMode", "finder"}, {"sort", "kind"},
                                   {"descending", true}, {"showNames", false},   {"iconSize", 64}};
         },
         [](const V5::DockItem& item) {
             // Starts from the defaults and sets just the valid entries, so the comparison also
             // proves that layout and the keys not mentioned hold their defaults.
             FB expected;
             expected.openMode = FB::OpenMode::finder;
             expected.sort = FB::Sort::kind;
             expected.descending = true;
             expected.showNames = false;
             expected.iconSize = 64;
             EXPECT_EQ(item.folderBrowser, expected);
         }},
        {"item types file and url are read", [](Json& i) { i["type"] = "url"; },
         [](const V5::DockItem& item) { EXPECT_EQ(item.type, V5::DockItem::ItemType::url); }},
        {"custom icon id is any text", [](Json& i) { i["customIconId"] = "not-a-uuid"; },
         [](const V5::DockItem& item) { EXPECT_EQ(item.customIconId, "not-a-uuid"); }},
        {"whole usage count written as a double", [](Json& i) { i["metadata"]["usageCount"] = 3.0; },
         [](const V5::DockItem& item) { EXPECT_EQ(item.metadata.usageCount, 3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json item = itemObject("A1B2C3D4-E5F6-4789-8ABC-DEF012345678", "Notes", "/Applications/Notes.app");
        c.patch(item);
        Json doc = minimalDocument();
        setAt(doc, "/docks/0/elements", Json::array({Json{{"type", "item"}, {"data", item}}}));
        try {
            const DockDataV5 data = decode(doc);
            // The assertions guard the dereference below. An item that cannot be read would not
            // throw but stay in the list as an undecoded element, and item() would then give null.
            // A failed assertion leaves the whole test, not just this case.
            ASSERT_EQ(data.docks[0].elements.size(), 1u);
            ASSERT_NE(data.docks[0].elements[0].item(), nullptr);
            c.check(*data.docks[0].elements[0].item());
            // Whatever was read is written back and reads the same.
            EXPECT_EQ(decodeDockDataV5(encodeDockDataV5(data)), data);
        } catch (const DecodeError& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

TEST(DockDataV5Reading, AnUnknownDisplayNameModeIsWrittenBackAsRead) {
    Json item = itemObject("A1B2C3D4-E5F6-4789-8ABC-DEF012345678", "Notes", "/Applications/Notes.app");
    // The text is carried through as it is, so saving does not replace a mode this reader does not
    // know with the default.
    item["displayNameMode"] = "shouting";
    Json doc = minimalDocument();
    setAt(doc, "/docks/0/elements", Json::array({Json{{"type", "item"}, {"data", item}}}));
    EXPECT_EQ(written(decode(doc))[Json::json_pointer("/docks/0/elements/0/data/displayNameMode")],
              "shouting");
}

TEST(DockDataV5Reading, FailuresOfTheWholeDocument) {
    // Each case breaks one thing in a document that otherwise reads, and the kind of the error is
    // checked as well, so a failure for another reason is likely to show.
    struct Case {
        const char* what;
        Patch patch;
        DecodeError::Kind kind;
    };
    using K = DecodeError::Kind;
    // The helpers return lambdas that capture by value. A reference to the helper's own parameters
    // would dangle, because the lambda runs only later, in the loop.
    auto erase = [](const char* pointer) { return [pointer](Json& j) { eraseAt(j, pointer); }; };
    auto set = [](const char* pointer, Json value) {
        return [pointer, value](Json& j) { setAt(j, pointer, value); };
    };
    // The frames and the date are given in order that the unknown confidence text is what the
    // reader stumbles over.
    const Json anchor = Json::parse(R"({"frame": [[0, 0], [100, 100]], "visibleFrame": [[0, 0], [100, 90]],
                                        "capturedAt": "2024-05-01T10:00:00Z", "confidence": "sure"})");
    // The kinds follow a pattern. The right JSON type with unusable content, such as an unknown
    // orientation or a date without a time, is DataCorrupted. An absent required key is
    // KeyNotFound, and null in its place is ValueNotFound. A wrong JSON type is TypeMismatch, also
    // for optional keys, and the number 1 does not pass for a Boolean.
    const std::vector<Case> cases = {
        // Strictly read enumerations.
        {"orientation", set("/docks/0/appearance/orientation", "diagonal"), K::DataCorrupted},
        {"pinned edge", set("/docks/0/position/pinnedEdge", "north"), K::DataCorrupted},
        {"pinned edge of another case", set("/docks/0/position/pinnedEdge", "Bottom"), K::DataCorrupted},
        {"item spacing preset", set("/docks/0/appearance/itemSpacingPreset", "huge"), K::DataCorrupted},
        {"item spacing preset by case name", set("/docks/0/appearance/itemSpacingPreset", "defaultSpacing"),
         K::DataCorrupted},
        {"item spacing preset as number", set("/docks/0/appearance/itemSpacingPreset", 8), K::TypeMismatch},
        {"anchor confidence",
         set("/docks/0/screenAssignments", Json::array({{{"fingerprint", "f"}, {"topologyAnchor", anchor}}})),
         K::DataCorrupted},
        // Dates and identifiers.
        {"createdAt not a date", set("/docks/0/metadata/createdAt", "yesterday"), K::DataCorrupted},
        {"createdAt without time", set("/docks/0/metadata/createdAt", "2024-05-01"), K::DataCorrupted},
        {"createdAt with fractional seconds", set("/docks/0/metadata/createdAt", "2024-05-01T10:00:00.500Z"),
         K::DataCorrupted},
        {"createdAt as a number", set("/docks/0/metadata/createdAt", 736250400), K::TypeMismatch},
        {"createdAt on a day that does not exist", set("/docks/0/metadata/createdAt", "2023-02-29T10:00:00Z"),
         K::DataCorrupted},
        {"dock id", set("/docks/0/id", "dock-1"), K::DataCorrupted},
        {"userConfirmedAt",
         set("/docks/0/screenAssignments",
             Json::array({{{"fingerprint", "f"}, {"userConfirmedAt", "soon"}}})),
         K::DataCorrupted},
        // Required keys.
        {"version", erase("/version"), K::KeyNotFound},
        {"docks", erase("/docks"), K::KeyNotFound},
        {"globalSettings", erase("/globalSettings"), K::KeyNotFound},
        {"animationSpeed", erase("/globalSettings/animationSpeed"), K::KeyNotFound},
        {"dock metadata", erase("/docks/0/metadata"), K::KeyNotFound},
        {"dock name", erase("/docks/0/metadata/name"), K::KeyNotFound},
        {"colour", erase("/docks/0/appearance/color"), K::KeyNotFound},
        {"colour value", erase("/docks/0/appearance/color/value"), K::KeyNotFound},
        {"icon size", erase("/docks/0/appearance/iconSize"), K::KeyNotFound},
        {"icon size null", set("/docks/0/appearance/iconSize", nullptr), K::ValueNotFound},
        {"orientation missing", erase("/docks/0/appearance/orientation"), K::KeyNotFound},
        {"mode type", erase("/docks/0/behavior/mode/type"), K::KeyNotFound},
        {"autohide delay", erase("/docks/0/behavior/autohide/delay"), K::KeyNotFound},
        {"collapse hoverToExpand", erase("/docks/0/behavior/collapse/hoverToExpand"), K::KeyNotFound},
        {"fullscreen", erase("/docks/0/behavior/fullscreen/hideOnFullscreen"), K::KeyNotFound},
        {"attachedToScreen", erase("/docks/0/position/attachedToScreen"), K::KeyNotFound},
        {"coordinates y", erase("/docks/0/position/coordinates/y"), K::KeyNotFound},
        {"desktop widget enabled", set("/docks/0/behavior/desktopWidget", Json::object()), K::KeyNotFound},
        {"assignment fingerprint", set("/docks/0/screenAssignments", Json::array({{{"label", "Left"}}})),
         K::KeyNotFound},
        // Optional keys of the wrong type.
        {"showDockName", set("/docks/0/appearance/showDockName", "yes"), K::TypeMismatch},
        {"backgroundOpacity", set("/docks/0/appearance/backgroundOpacity", "0.5"), K::TypeMismatch},
        {"blurMaterial", set("/docks/0/appearance/blurMaterial", 3), K::TypeMismatch},
        {"magnification enabled", set("/docks/0/appearance/magnification", {{"enabled", "yes"}}),
         K::TypeMismatch},
        {"magnification as a Boolean", set("/docks/0/appearance/magnification", true), K::TypeMismatch},
        {"revealDelay", set("/docks/0/behavior/autohide/revealDelay", "soon"), K::TypeMismatch},
        {"hotkey autoHideDelay", set("/docks/0/behavior/hotkey", {{"enabled", true}, {"autoHideDelay", "3"}}),
         K::TypeMismatch},
        {"isVisible", set("/docks/0/behavior/isVisible", 1), K::TypeMismatch},
        {"layout", set("/docks/0/behavior/layout", false), K::TypeMismatch},
        {"hideOnWindowHover", set("/docks/0/behavior/hideOnWindowHover", "false"), K::TypeMismatch},
        {"showOnAllScreens", set("/docks/0/position/showOnAllScreens", "true"), K::TypeMismatch},
        {"fullWidthEnabled", set("/docks/0/position/fullWidthEnabled", 1), K::TypeMismatch},
        {"edgeAlignment", set("/docks/0/position/edgeAlignment", 2), K::TypeMismatch},
        {"fixedEdgePadding side", set("/docks/0/position/fixedEdgePadding", {{"left", "12"}}),
         K::TypeMismatch},
        {"fixedEdgePadding as a number", set("/docks/0/position/fixedEdgePadding", 12), K::TypeMismatch},
        {"positionPercentage", set("/docks/0/position/positionPercentage", Json::array({0.5, 0.5})),
         K::TypeMismatch},
        {"screenAssignments as an object", set("/docks/0/screenAssignments", {{"fingerprint", "f"}}),
         K::TypeMismatch},
        {"assignment label",
         set("/docks/0/screenAssignments", Json::array({{{"fingerprint", "f"}, {"label", 5}}})),
         K::TypeMismatch},
        {"docks as an object", set("/docks", Json::object()), K::TypeMismatch},
        {"version as text", set("/version", "5"), K::TypeMismatch},
    };
    for (const auto& c : cases) {
        Json doc = minimalDocument();
        c.patch(doc);
        auto error = decodeErrorOf([&] { decode(doc); });
        // Has to hold before the error is dereferenced on the next line; it also means that the
        // first document that wrongly loads ends the table.
        ASSERT_TRUE(error.has_value()) << c.what;
        EXPECT_EQ(error->kind(), c.kind) << c.what << ": " << error->what();
    }
}

TEST(DockDataV5Reading, TextThatIsNotADocumentFails) {
    // The list mixes text that is not JSON, like the lone brace and the trailing comma, with valid
    // JSON whose top level is not an object. Both must end in the reader's own error type.
    for (const char* text : {"", "{", "[]", "null", "\"dockState\"", "{\"version\": 5,}"}) {
        auto error = decodeErrorOf([&] { decodeDockDataV5(text); });
        EXPECT_TRUE(error.has_value()) << text;
    }
}

// Builds a copy in which each object, at whatever depth, gains two extra keys. Arrays keep their
// length and plain values are returned as they are, so numbers and texts the reader does look at
// do not change.
Json withUnknownKeys(const Json& value) {
    if (value.is_array()) {
        Json result = Json::array();
        for (const auto& element : value) result.push_back(withUnknownKeys(element));
        return result;
    }
    if (!value.is_object()) return value;
    Json result = Json::object();
    for (const auto& [key, child] : value.items()) result[key] = withUnknownKeys(child);
    // The two names sort after and before the format's own keys, so unknown keys are met at both
    // ends of an object. One holds nested data with a null, to show that its content is not
    // interpreted.
    result["zzFutureSetting"] = {{"nested", Json::array({1, "two", nullptr})}};
    result["aaLegacyFlag"] = true;
    return result;
}

TEST(DockDataV5Reading, UnknownKeysAreIgnoredEverywhere) {
    const DockDataV5 original = makeFullDocument();
    const Json decorated = withUnknownKeys(written(original));
    // Checks that the decoration really reached a deeply nested object; otherwise the comparison
    // below could pass without testing much.
    ASSERT_TRUE(decorated[Json::json_pointer("/docks/0/screenAssignments/0/topologyAnchor")].contains(
        "aaLegacyFlag"));
    EXPECT_EQ(decode(decorated), original);
}

// MARK: colours

TEST(DockDataV5Colors, UnknownTypeFailsTheDocumentWithItsText) {
    Json doc = minimalDocument();
    // The value is a well-formed hex colour, so the type is the only thing that can be refused.
    setAt(doc, "/docks/0/appearance/color", {{"type", "rgb"}, {"value", "#FFFFFFFF"}});
    auto error = decodeErrorOf([&] { decode(doc); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), DecodeError::Kind::DataCorrupted);
    EXPECT_EQ(error->description(), "Unknown color type: rgb");
    // The path ends at the colour object and not at its type key, and an array position appears as
    // "Index 0". Messages shown from this error depend on that form.
    EXPECT_EQ(error->codingPath(), (std::vector<std::string>{"docks", "Index 0", "appearance", "color"}));

    // Type names are matched with their exact case, and the message repeats the text as it was
    // found.
    setAt(doc, "/docks/0/appearance/color", {{"type", "Hex"}, {"value", "#FFFFFFFF"}});
    auto caseError = decodeErrorOf([&] { decode(doc); });
    ASSERT_TRUE(caseError.has_value());
    EXPECT_EQ(caseError->description(), "Unknown color type: Hex");
}

TEST(DockDataV5Colors, EachCaseIsReadAsWritten) {
    using Type = V5::DockAppearance::Color::Type;
    // The texts are not checked against the type when reading: "custom" is kept for a named colour
    // even though it later resolves to clear. The check in the other direction makes sure that no
    // case is converted to hex on the way out.
    for (const auto& [type, typeText, value] :
         std::vector<std::tuple<Type, const char*, const char*>>{{Type::hex, "hex", "#12345678"},
                                                                 {Type::named, "named", "custom"},
                                                                 {Type::system, "system", "pink"}}) {
        Json doc = minimalDocument();
        setAt(doc, "/docks/0/appearance/color", {{"type", typeText}, {"value", value}});
        const DockDataV5 data = decode(doc);
        EXPECT_EQ(data.docks[0].appearance.color, (V5::DockAppearance::Color{type, value})) << typeText;
        EXPECT_EQ(written(data)[Json::json_pointer("/docks/0/appearance/color")],
                  (Json{{"type", typeText}, {"value", value}}));
    }
}

TEST(DockDataV5Colors, WritingAColourAlwaysGivesHexText) {
    using Type = V5::DockAppearance::Color::Type;
    // A channel is scaled to 255 and rounded: 0.5 gives 127.5 and becomes 80, and 0.25 gives 63.75
    // and becomes 40. Alpha is written even when it is full. The system colour is dereferenced
    // directly, so its name has to be a known one.
    const std::vector<std::pair<Color, std::string>> cases = {
        {Color::clear(), "#00000000"},
        {Color::white(), "#FFFFFFFF"},
        {Color{1, 0.5, 0, 1}, "#FF8000FF"},
        {Color{0.5, 0.25, 1, 1}, "#8040FFFF"},
        {*Color::systemColor("blue"), "#007AFFFF"},
    };
    for (const auto& [color, hex] : cases) {
        // The result is of type hex for a system colour as well, so its name is lost once a colour
        // value passes through here.
        const auto stored = V5::DockAppearance::Color::from(color);
        EXPECT_EQ(stored, (V5::DockAppearance::Color{Type::hex, hex})) << hex;
    }
    EXPECT_EQ(encodeJson(V5::DockAppearance::Color::from(Color::clear())),
              (Json{{"type", "hex"}, {"value", "#00000000"}}));
}

TEST(DockDataV5Colors, Resolving) {
    using Type = V5::DockAppearance::Color::Type;
    // Pairs a stored type and text with the colour it has to resolve to. Nothing here is expected
    // to fail, since a text that cannot be used still gives a colour.
    struct Case {
        Type type;
        const char* value;
        Color expected;
    };
    // Spaces around the text, lower case and an absent "#" are accepted, and six digits imply full
    // alpha. A wrong length such as "#FFF" gives clear, but six characters that are not hex digits
    // give opaque black. System names must match in case. Each named colour gives clear, even when
    // its text is a valid hex value.
    const std::vector<Case> cases = {
        {Type::hex, "#FF000080", Color{1, 0, 0, 128 / 255.0}},
        {Type::hex, " #00ff00 ", Color{0, 1, 0, 1}},
        {Type::hex, "336699", Color{0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 1}},
        {Type::hex, "#00000000", Color::clear()},
        {Type::hex, "#FFF", Color::clear()},
        {Type::hex, "", Color::clear()},
        {Type::hex, "GGGGGG", Color{0, 0, 0, 1}},
        {Type::system, "pink", *Color::systemColor("pink")},
        {Type::system, "cyan", *Color::systemColor("cyan")},
        {Type::system, "magenta", Color::clear()},
        {Type::system, "Blue", Color::clear()},
        {Type::named, "custom", Color::clear()},
        {Type::named, "red", Color::clear()},
        {Type::named, "#FF0000FF", Color::clear()},
    };
    for (const auto& c : cases) {
        const Color resolved = V5::DockAppearance::Color{c.type, c.value}.resolved();
        // The channels are compared one by one with a tolerance of a few units in the last place,
        // because values like 128 / 255.0 may be computed along another route in the code under
        // test.
        EXPECT_DOUBLE_EQ(resolved.red, c.expected.red) << c.value;
        EXPECT_DOUBLE_EQ(resolved.green, c.expected.green) << c.value;
        EXPECT_DOUBLE_EQ(resolved.blue, c.expected.blue) << c.value;
        EXPECT_DOUBLE_EQ(resolved.alpha, c.expected.alpha) << c.value;
    }
}

// MARK: elements

class DockDataV5Elements : public ::testing::Test {
  protected:
    // Written in upper case because they are compared with the text form of the ids, which is
    // upper case whatever the document used.
    static constexpr const char* kNotes = "A1B2C3D4-E5F6-4789-8ABC-DEF012345678";
    static constexpr const char* kFinder = "B2C3D4E5-F6A7-4890-9BCD-EF0123456789";
    static constexpr const char* kSpacer = "6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607";

    // Lists the ids in order and puts "not read" where an element has none, so an unreadable
    // element still takes up its place and cannot shift the others unnoticed.
    static std::vector<std::string> elementIds(const V5::DockConfiguration& dock) {
        std::vector<std::string> ids;
        for (const auto& element : dock.elements)
            ids.push_back(element.id() ? element.id()->toString() : "not read");
        return ids;
    }

    // The lines about skipped elements on the persistence log.
    static std::vector<std::string> skippedLines(const platform::LogCapture& capture) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. Lines that begin with "Kept unreadable element" are not counted here.
        std::vector<std::string> lines;
        for (const auto& record : capture.records())
            if (record.category == "Persistence" &&
                record.message.rfind("Skipped unreadable element", 0) == 0)
                lines.push_back(record.message);
        return lines;
    }
};

TEST_F(DockDataV5Elements, ItemsAreReadWhenThereIsNoElementList) {
    // The null entry stands for no elements key at all, and the other three for a key that is not
    // an array. Both lead to the items list, so a damaged elements value does not hide the items.
    for (const Json& elements : {Json(), Json("oops"), Json(42), Json::object()}) {
        Json doc = minimalDocument();
        if (elements.is_null())
            eraseAt(doc, "/docks/0/elements");
        else
            setAt(doc, "/docks/0/elements", elements);
        setAt(doc, "/docks/0/items",
              Json::array({itemObject(kNotes, "Notes", "/Applications/Notes.app"),
                           itemObject(kFinder, "Projects", "/home/me/Projects", "folder")}));
        const DockDataV5 data = decode(doc);
        ASSERT_EQ(data.docks[0].elements.size(), 2u) << elements;
        EXPECT_EQ(elementIds(data.docks[0]), (std::vector<std::string>{kNotes, kFinder}));
        EXPECT_EQ(data.docks[0].elements[1].item()->type, V5::DockItem::ItemType::folder);

        // Written back under "elements" only.
        const Json out = written(data);
        // The older key is dropped on writing. Keeping it would leave two lists, of which the
        // reader would use only the elements.
        EXPECT_FALSE(has(out, "/docks/0/items"));
        EXPECT_EQ(out[Json::json_pointer("/docks/0/elements/0/type")], "item");
    }
}

TEST_F(DockDataV5Elements, AnElementListWinsOverItemsEvenWhenEmpty) {
    Json doc = minimalDocument();
    setAt(doc, "/docks/0/items", Json::array({itemObject(kNotes, "Notes", "/Applications/Notes.app")}));
    // The minimal document already carries an empty elements array, and that is enough for items
    // to be ignored. An emptied dock therefore does not get its old items back.
    EXPECT_TRUE(decode(doc).docks[0].elements.empty());

    setAt(doc, "/docks/0/elements", Json::array({spacerElement(kSpacer)}));
    EXPECT_EQ(elementIds(decode(doc).docks[0]), (std::vector<std::string>{kSpacer}));
}

TEST_F(DockDataV5Elements, UnreadableElementsStayInTheirPlaceAndAreWrittenBackUnchanged) {
    struct Case {
        const char* what;
        Json bad;
    };
    // The next few values each spoil one detail of an otherwise readable element, so it is that
    // detail that makes the element unreadable.
    Json itemWithoutName = itemElement(kNotes, "Notes", "/x");
    itemWithoutName["data"].erase("name");
    Json itemOfUnknownType = itemElement(kNotes, "Notes", "/x");
    itemOfUnknownType["data"]["type"] = "link";
    // The text contains characters outside the Base64 alphabet, so it cannot be turned into bytes.
    // Bytes that decode but mean nothing to the widget are accepted, as a later test shows.
    Json widgetWithBadBytes = spacerElement(kSpacer);
    widgetWithBadBytes["data"]["configurationData"] = "not base64!";
    // What a newer version might write: numbers, slashes and nesting that must come back as they were.
    const Json newerElement =
        Json::parse(R"({"type": "stack", "data": {"id": "3C4D5E6F-7081-4920-A3B4-C5D6E7F80912",
        "ratio": 0.1, "count": 18446744073709551615, "negative": -7, "source": "/home/me/Stack",
        "children": [{"type": "item", "data": "A1B2C3D4-E5F6-4789-8ABC-DEF012345678"}, null, true, 1e-300]}})");
    // The cases run from an unknown type to a value that is no object at all. The large count in
    // the first one is the highest unsigned 64-bit number; held as a signed integer or a double it
    // would come back changed.
    const std::vector<Case> cases = {
        {"unknown element type", newerElement},
        {"item written as its id", Json{{"type", "item"}, {"data", kNotes}}},
        {"item without a name", itemWithoutName},
        {"item of an unknown type", itemOfUnknownType},
        {"widget configuration not Base64", widgetWithBadBytes},
        {"element without data", Json{{"type", "widget"}}},
        {"element that is not an object", Json("item")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json doc = minimalDocument();
        // The bad element stands between two readable ones, which makes it visible whether reading
        // goes on after it and whether the order is kept.
        setAt(
            doc, "/docks/0/elements",
            Json::array(
                {itemElement("11111111-1111-4111-8111-111111111111", "Mail", "/Applications/Mail.app"), c.bad,
                 itemElement("22222222-2222-4222-8222-222222222222", "Music", "/Applications/Music.app")}));
        // A second dock is not touched by the first one's bad element.
        Json second = doc["docks"][0];
        // The copy is taken from the patched dock, bad element included, so its list has to be
        // replaced before it is added. It also needs an id of its own.
        second["id"] = "4E5F6A7B-8C9D-4EAF-B0C1-D2E3F4A5B6C7";
        second["elements"] = Json::array({spacerElement(kSpacer)});
        doc["docks"].push_back(second);

        // Created before decoding, because the lines counted below are logged while the document
        // is read. A new capture per case keeps the counts apart.
        platform::LogCapture capture;
        const DockDataV5 data = decode(doc);
        ASSERT_EQ(data.docks.size(), 2u);
        const auto& elements = data.docks[0].elements;
        ASSERT_EQ(elements.size(), 3u);
        EXPECT_EQ(elements[0].id()->toString(), "11111111-1111-4111-8111-111111111111");
        // An undecoded element has no id even when its data contains one, so code that walks the
        // elements must be ready for an empty id.
        ASSERT_TRUE(elements[1].undecoded());
        EXPECT_FALSE(elements[1].id());
        EXPECT_EQ(elements[2].id()->toString(), "22222222-2222-4222-8222-222222222222");
        EXPECT_EQ(elementIds(data.docks[1]), (std::vector<std::string>{kSpacer}));
        std::vector<std::string> lines;
        // Matches the words common to the "Kept" and "Skipped" messages, so the count of one also
        // rules out that the element is reported both ways.
        for (const auto& record : capture.records())
            if (record.message.find("unreadable element") != std::string::npos)
                lines.push_back(record.message);
        ASSERT_EQ(lines.size(), 1u);
        // The number is the position in the list, counted from 0, and the dock is named by its id.
        EXPECT_TRUE(
            lines[0].starts_with("Kept unreadable element 1 of dock 0F5C1B7A-2D3E-4F50-8A61-7B8C9D0E1F2A: "))
            << lines[0];

        // Written back in its place, byte for byte as the store writes an element at that depth.
        std::string expected = writeJson(c.bad, {.pretty = true, .escapeSlashes = true});
        // An element lies four levels deep, in the elements of a dock in the docks, so each line
        // after the first needs eight more spaces. The inserted text is nine characters long, a
        // line break and eight spaces; continuing at + 9 steps over it, otherwise the same line
        // break would be found again without end. Line breaks inside strings are escaped and not
        // affected.
        for (std::size_t at = expected.find('\n'); at != std::string::npos; at = expected.find('\n', at + 9))
            expected.replace(at, 1, "\n        ");
        const std::string text = encodeDockDataV5(data);
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nnot in\n" << text;
        // Compares by position as well, since the text search above would accept the element
        // anywhere in the document.
        EXPECT_EQ(parseJson(text)[Json::json_pointer("/docks/0/elements/1")], c.bad);
        EXPECT_EQ(decodeDockDataV5(text), data) << "reads again as it was read";
    }
}

TEST_F(DockDataV5Elements, UnreadableItemsOfTheOlderListAreLeftOutToo) {
    Json doc = minimalDocument();
    // The elements key has to go, because even an empty list would keep the items from being read.
    eraseAt(doc, "/docks/0/elements");
    Json bad = itemObject(kFinder, "Projects", "/home/me/Projects", "directory");
    setAt(doc, "/docks/0/items", Json::array({itemObject(kNotes, "Notes", "/Applications/Notes.app"), bad}));
    platform::LogCapture capture;
    // In contrast to the elements list, an unreadable entry here is dropped and not kept in place,
    // so it is gone once the document is saved. The log line below is the only trace of it.
    EXPECT_EQ(elementIds(decode(doc).docks[0]), (std::vector<std::string>{kNotes}));
    EXPECT_EQ(skippedLines(capture).size(), 1u);
}

TEST_F(DockDataV5Elements, WithNeitherListReadableTheDockHasNoElements) {
    // A null in a pair means that the key is not set at all. The pairs cover both keys absent,
    // both of a wrong type, and one of each.
    for (const auto& [elements, items] : std::vector<std::pair<Json, Json>>{{Json(), Json()},
                                                                            {Json("x"), Json(5)},
                                                                            {Json::object(), Json("items")},
                                                                            {Json(), Json::object()}}) {
        Json doc = minimalDocument();
        eraseAt(doc, "/docks/0/elements");
        if (!elements.is_null()) setAt(doc, "/docks/0/elements", elements);
        if (!items.is_null()) setAt(doc, "/docks/0/items", items);
        const DockDataV5 data = decode(doc);
        EXPECT_TRUE(data.docks[0].elements.empty()) << elements << " " << items;
        // Shows that the rest of the dock is still read, so useless lists cost the elements but
        // not the dock.
        EXPECT_EQ(data.docks[0].metadata.name, "Main");
    }
}

TEST_F(DockDataV5Elements, WidgetBytesAreNotLookedInto) {
    Json doc = minimalDocument();
    Json future = spacerElement(kSpacer);
    // An identifier no widget is expected to have: the document keeps identifier and bytes without
    // asking whether such a widget exists.
    future["data"]["widgetIdentifier"] = "com.wharfside.widget.fromTheFuture";
    // These bytes are neither JSON nor valid UTF-8, so they survive only if they are handled as
    // raw bytes throughout.
    future["data"]["configurationData"] = base64Encode(Bytes{0x00, 0xFF, 0x10, 0x80});
    Json unreadableSpacer = spacerElement("7C2E3D4F-5061-4B72-9C83-D4E5F6071829");
    // Here the widget type is known but its configuration is broken JSON. The element still counts
    // as readable, and a problem with the content can only show when the widget is built.
    unreadableSpacer["data"]["configurationData"] = base64Encode(bytesFromString("{not json"));
    setAt(doc, "/docks/0/elements", Json::array({future, unreadableSpacer}));

    const DockDataV5 data = decode(doc);
    ASSERT_EQ(data.docks[0].elements.size(), 2u);
    const auto* widget = data.docks[0].elements[0].widget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->widgetIdentifier, "com.wharfside.widget.fromTheFuture");
    EXPECT_EQ(widget->configurationData, (Bytes{0x00, 0xFF, 0x10, 0x80}));
    // Compares the whole list with the input, which also requires the bytes to be encoded to the
    // same Base64 text they came from.
    EXPECT_EQ(written(data)[Json::json_pointer("/docks/0/elements")],
              doc[Json::json_pointer("/docks/0/elements")]);
}

// MARK: blur materials

TEST(DockDataV5BlurMaterials, KnownNamesReadAsThemselvesAndOthersAsMenu) {
    const std::vector<std::string_view> expected = {"titlebar",
                                                    "selection",
                                                    "menu",
                                                    "popover",
                                                    "sidebar",
                                                    "headerView",
                                                    "sheet",
                                                    "windowBackground",
                                                    "hudWindow",
                                                    "fullScreenUI",
                                                    "toolTip",
                                                    "contentBackground",
                                                    "underWindowBackground",
                                                    "underPageBackground"};
    // The order is part of the comparison, so adding a name or moving one has to be repeated in
    // the list above.
    EXPECT_EQ(blurMaterialNames(), expected);
    for (auto name : expected) EXPECT_EQ(normalizedBlurMaterial(name), name);
    // Only an exact match counts: a different case, as in "Menu" or "hudwindow", falls back to
    // menu, and so does an empty text. The replacement happens in this call and not while reading,
    // where a document's blurMaterial keeps a text such as "glass".
    for (const char* other : {"glass", "Menu", "", "hudwindow"})
        EXPECT_EQ(normalizedBlurMaterial(other), "menu") << other;
}

}  // namespace
}  // namespace wharfside
