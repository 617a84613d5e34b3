// The stored dock format as read: defaults, lenient keys and what fails a whole document.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DockDataV5Fixtures.h"
#include "DockDataV5Samples.h"
#include "ModelTestSupport.h"
#include "platform/JsonCoding.h"

namespace wharfside {
namespace {

using testing::decodeErrorOf;
using testing::makeFullDocument;
using testing::dockdata::decode;
using testing::dockdata::eraseAt;
using testing::dockdata::itemObject;
using testing::dockdata::minimalDocument;
using testing::dockdata::setAt;
using testing::dockdata::written;
using V5 = DockDataV5;
using Check = std::function<void(const DockDataV5&)>;
using Patch = std::function<void(Json&)>;

// MARK: reading

TEST(DockDataV5Reading, DefaultsAndLenientKeys) {
    // Each case starts from the minimal document, changes it with the patch, and looks at the
    // decoded model. An empty patch tests what the reader fills in for a key the minimal document
    // leaves out.
    struct Case {
        const char* what;
        Patch patch;
        Check check;
    };
    // Both pointers name the first dock, the only one in the minimal document. The checks read
    // docks[0] in the same way, except for the case that empties the list.
    const char* kPosition = "/docks/0/position";
    const char* kAppearance = "/docks/0/appearance";
    // The return type is spelled out so that a reference into the decoded document comes back;
    // plain deduction would copy the whole position. The cases capture these helpers by reference,
    // so they have to be declared before the table and outlive it.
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
             // A braced list of pairs that start with text becomes a JSON object, here {"left":
             // 12}.
             setAt(j, std::string(kPosition) + "/fixedEdgePadding", {{"left", 12}});
         },
         [&](const V5& d) {
             // A side that isn't given is 0. The fourth value is the left side and the second the
             // right, so {"left": 12} reads as 0, 0, 0, 12.
             EXPECT_EQ(pos(d).fixedEdgePadding, (EP{0, 0, 0, 12}));
         }},
        {"fixedEdgePadding null",
         [&](Json& j) { setAt(j, std::string(kPosition) + "/fixedEdgePadding", nullptr); },
         [&](const V5& d) { EXPECT_EQ(pos(d).fixedEdgePadding, EP{}); }},
        {"fixedEdgePadding with null sides",
         [&](Json& j) {
             // A null side counts as one that isn't given: top falls back to 0 while right keeps
             // its 3. A side with text in it fails the document instead, as the failure table
             // below shows.
             setAt(j, std::string(kPosition) + "/fixedEdgePadding", {{"top", nullptr}, {"right", 3}});
         },
         [&](const V5& d) {
             EXPECT_EQ(pos(d).fixedEdgePadding, (EP{0, 3, 0, 0}));
         }},
        {"position Booleans missing",
         [&](Json& j) {
             // These keys are present in the minimal document, so they have to be erased before
             // their defaults can show.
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
             // spaceFromEdges is left out of this list, so the case says nothing about how a null
             // there is read.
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
             // Whatever is stored here, unknown text, a number or an object, reads as automatic
             // and never fails the document. Only a missing key gives no value at all, so the two
             // stay distinguishable.
             setAt(j, std::string(kAppearance) + "/dragHandleSide", {{"a", 1}});
         },
         [&](const V5& d) { EXPECT_EQ(look(d).dragHandleSide, DockDragHandleSide::automatic); }},
        {"dragHandleSide trailing",
         [&](Json& j) { setAt(j, std::string(kAppearance) + "/dragHandleSide", "trailing"); },
         [&](const V5& d) { EXPECT_EQ(look(d).dragHandleSide, DockDragHandleSide::trailing); }},
        {"magnification only enabled",
         [&](Json& j) {
             // A bare enabled flag isn't enough to turn magnification on: without a user's mark or
             // a changed scale it reads as off, with the other values at their defaults of 1.5 and
             // 96.
             setAt(j, std::string(kAppearance) + "/magnification", {{"enabled", true}});
         },
         [&](const V5& d) {
             EXPECT_EQ(look(d).magnification, (DockMagnificationSettings{false, 1.5, 96, false}));
         }},
        {"magnification enabled and user configured",
         [&](Json& j) {
             // The same flag counts once userConfigured stands beside it, even though the scale is
             // still the default 1.5.
             setAt(j, std::string(kAppearance) + "/magnification",
                   {{"enabled", true}, {"userConfigured", true}});
         },
         [&](const V5& d) {
             EXPECT_EQ(look(d).magnification, (DockMagnificationSettings{true, 1.5, 96, true}));
         }},
        {"magnification enabled with max scale 2",
         [&](Json& j) {
             // A scale of 2 also keeps the flag on. userConfigured stays false here, so the reader
             // doesn't set that mark by itself when it finds a changed scale.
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
             // These fields are held as text and not as enumerations, so words that mean nothing
             // to the reader pass through unchanged. Only the JSON type is checked: a number as
             // blurMaterial or edgeAlignment, or a Boolean as layout, fails the document.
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
             // For an optional key null means the same as no key. A required key is different: a
             // null iconSize fails the whole document with ValueNotFound.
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
    // Each case gets a newly parsed document, so no patch can leak into the next one. A decode
    // error is caught and recorded as a failure of that case alone; uncaught, it would end the
    // test and hide the results of the cases after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json doc = minimalDocument();
        c.patch(doc);
        try {
            c.check(decode(doc));
        } catch (const DecodeError& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

// An empty list doesn't survive a round trip: the writer leaves the key out, and the next read
// finds no assignments. What the first read makes of the empty list isn't checked here, so a
// change there would go unnoticed.
TEST(DockDataV5Reading, AnEmptyAssignmentListIsWrittenWithoutTheKeyAndReadsBackAbsent) {
    Json doc = minimalDocument();
    setAt(doc, "/docks/0/screenAssignments", Json::array());
    const DockDataV5 first = decode(doc);
    const std::string text = encodeDockDataV5(first);
    // Looks for the key's name anywhere in the text, which is enough because nothing else in this
    // small document contains it.
    EXPECT_EQ(text.find("screenAssignments"), std::string::npos);
    EXPECT_EQ(decodeDockDataV5(text).docks[0].screenAssignments, std::nullopt);
}

// Missing Booleans don't stay missing: reading turns them into false, and writing then puts the
// key in the file. A document without fullWidthEnabled therefore comes back with
// "fullWidthEnabled" : false.
TEST(DockDataV5Reading, ThePositionBooleansReadFalseAndAreWrittenFalse) {
    Json doc = minimalDocument();
    for (const char* key : {"fullWidthEnabled", "respectDockSpace", "isPositionLocked"})
        eraseAt(doc, std::string("/docks/0/position/") + key);
    const Json out = written(decode(doc));
    for (const char* key : {"fullWidthEnabled", "respectDockSpace", "isPositionLocked"})
        EXPECT_EQ(out[Json::json_pointer(std::string("/docks/0/position/") + key)], Json(false)) << key;
}

// The edge a floating dock waits to go back to is new: files without it read as before, and a value
// no edge has is left out rather than failing the whole file.
TEST(DockDataV5Reading, TheEdgeADockWaitsForIsReadWhenItIsAnEdgeAndWrittenOnlyWhenThere) {
    using Edge = V5::DockPosition::Edge;
    // The outer optional tells a key that isn't in the file from a key that holds null:
    // std::nullopt stores nothing, while Json(nullptr) stores an actual null. Both have to read as
    // no edge, but they reach the reader in different ways.
    const struct {
        const char* what;
        std::optional<Json> stored;
        std::optional<Edge> read;
    } cases[] = {
        {"absent, as in earlier files", std::nullopt, std::nullopt},
        {"an edge", Json("left"), Edge::left},
        {"null", Json(nullptr), std::nullopt},
        {"no edge's name", Json("Left"), std::nullopt},
        {"not text", Json(3), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json doc = minimalDocument();
        if (c.stored) setAt(doc, "/docks/0/position/edgeWithoutRoom", *c.stored);
        // Declared outside the try block because the comparison and the second encoding below need
        // it. After a decode error there is nothing to compare, so the loop goes on with the next
        // case.
        V5 read;
        try {
            read = decode(doc);
        } catch (const DecodeError& error) {
            ADD_FAILURE() << error.what();
            continue;
        }
        EXPECT_EQ(read.docks[0].position.edgeWithoutRoom, c.read);
        // Encodes what was read, not what was stored, so a value the reader dropped is gone from
        // the file after one save: "Left" reads as no edge and the key is then missing from the
        // output.
        const Json out = written(read);
        const Json& position = out["docks"][0]["position"];
        // Falls back to null when the key is missing, so that a forgotten key shows up as a failed
        // comparison and not as an exception.
        if (c.read)
            EXPECT_EQ(position.value("edgeWithoutRoom", Json()), Json(std::string(toRaw(*c.read))));
        else
            EXPECT_FALSE(position.contains("edgeWithoutRoom"));
    }
}

// Runs each patched item inside a whole document, so the defaults are tested through the same path
// a stored file takes. folderBrowser is the lenient part: values that would fail the document
// elsewhere fall back to defaults here.
TEST(DockDataV5Reading, ItemDefaultsAndLenientFolderBrowser) {
    using FB = FolderBrowserSettings;
    struct Case {
        const char* what;
        Patch patch;  // applied to the item object
        std::function<void(const V5::DockItem&)> check;
    };
    const std::vector<Case> cases = {
        {"only the required keys and a bundle identifier", [](Json& i) { i["bundleID"] = "com.apple.Notes"; },
         [](const V5::DockItem& item) {
             EXPECT_EQ(item.bundleID, "com.apple.Notes");
             // A missing mode and a null mode both read as "name", while other text is kept as it
             // stands. The optional fields below have no such default and stay empty.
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
             // An array, a text or null in place of the settings object gives the default
             // settings. Magnification isn't as forgiving: a Boolean in its place fails the
             // document with TypeMismatch.
             i["folderBrowser"] = Json::array({1, 2});
         },
         [](const V5::DockItem& item) { EXPECT_EQ(item.folderBrowser, FB{}); }},
        {"folder browser null", [](Json& i) { i["folderBrowser"] = nullptr; },
         [](const V5::DockItem& item) { EXPECT_EQ(item.folderBrowser, FB{}); }},
        {"folder browser out of range",
         [](Json& i) {
             // Numbers out of range are moved to the nearest limit and not replaced by the
             // default: an icon size of 200 becomes 96, and 1 column becomes 3.
             i["folderBrowser"] = {{"iconSize", 200}, {"columns", 1}};
         },
         [](const V5::DockItem& item) {
             EXPECT_EQ(item.folderBrowser.iconSize, 96.0);
             EXPECT_EQ(item.folderBrowser.columns, 3);
         }},
        {"folder browser small icons",
         [](Json& i) {
             // The lower limit for icons: 10 becomes 24.
             i["folderBrowser"] = {{"iconSize", 10}};
         },
         [](const V5::DockItem& item) { EXPECT_EQ(item.folderBrowser.iconSize, 24.0); }},
        {"folder browser many columns",
         [](Json& i) {
             // The upper limit for columns: 12 becomes 8.
             i["folderBrowser"] = {{"columns", 12}};
         },
         [](const V5::DockItem& item) { EXPECT_EQ(item.folderBrowser.columns, 8); }},
        {"folder browser unknown layout",
         [](Json& i) {
             // Only the unknown layout falls back to its default. The fields beside it keep their
             // stored values, including the icon size of 64, which lies within the limits and so
             // isn't moved.
             i["folderBrowser"] = {{"layout", "mosaic"}, {"openMode", "finder"}, {"sort", "kind"},
                                   {"descending", true}, {"showNames", false},   {"iconSize", 64}};
         },
         [](const V5::DockItem& item) {
             // Starts from the defaults and changes only what the case stores, so the comparison
             // also proves that layout and columns are at their defaults.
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
        // The patch has to run before the item goes into the document, because the document holds
        // its own copy and wouldn't see a later change.
        c.patch(item);
        Json doc = minimalDocument();
        setAt(doc, "/docks/0/elements", Json::array({Json{{"type", "item"}, {"data", item}}}));
        try {
            const DockDataV5 data = decode(doc);
            // The lines below take the first element and follow its pointer, so the test has to
            // stop here if either is missing. These two assertions leave the whole test, not just
            // this case; a decode error, by contrast, lets the loop continue.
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

// Checks the written JSON itself. The round trip in the test above compares two models and
// wouldn't notice a writer that stored the mode in another form, as long as the reader understood
// it.
TEST(DockDataV5Reading, AnUnknownDisplayNameModeIsWrittenBackAsRead) {
    Json item = itemObject("A1B2C3D4-E5F6-4789-8ABC-DEF012345678", "Notes", "/Applications/Notes.app");
    item["displayNameMode"] = "shouting";
    Json doc = minimalDocument();
    setAt(doc, "/docks/0/elements", Json::array({Json{{"type", "item"}, {"data", item}}}));
    EXPECT_EQ(written(decode(doc))[Json::json_pointer("/docks/0/elements/0/data/displayNameMode")],
              "shouting");
}

// Each case breaks one place in a document that is otherwise valid and names the kind of error
// expected. KeyNotFound is a required key that is missing, ValueNotFound a required key that holds
// null, TypeMismatch a value of the wrong JSON type, and DataCorrupted a value of the right type
// whose content isn't accepted.
TEST(DockDataV5Reading, FailuresOfTheWholeDocument) {
    struct Case {
        const char* what;
        Patch patch;
        DecodeError::Kind kind;
    };
    using K = DecodeError::Kind;
    // Returns a patch that runs later, after this call has ended, so the pointer is captured by
    // value. The cases pass string literals, which stay valid for the whole run.
    auto erase = [](const char* pointer) { return [pointer](Json& j) { eraseAt(j, pointer); }; };
    // The value is captured by copy for the same reason; a reference to the parameter would dangle
    // by the time the patch runs.
    auto set = [](const char* pointer, Json value) {
        return [pointer, value](Json& j) { setAt(j, pointer, value); };
    };
    // The frames and the date are well formed, which leaves the word "sure" as the one thing for
    // the reader to reject.
    const Json anchor = Json::parse(R"({"frame": [[0, 0], [100, 100]], "visibleFrame": [[0, 0], [100, 90]],
                                        "capturedAt": "2024-05-01T10:00:00Z", "confidence": "sure"})");
    // Some neighbouring cases differ on purpose. A missing or null itemSpacingPreset reads as the
    // default, but unknown text fails, and so does the C++ name defaultSpacing, because the file
    // says "default". A pinned edge has to match in case, so "Bottom" fails. Dates are checked
    // against the calendar: 2023 is no leap year, so its February 29 fails. An optional object may
    // be absent, but once it is there it needs its own required keys, as the empty desktopWidget
    // shows. The number 1 doesn't pass for a Boolean.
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
        // Only the decoding runs inside the callable, so the error can't come from building or
        // patching the document.
        auto error = decodeErrorOf([&] { decode(doc); });
        // Stops the test if a broken document was accepted, because the next line reads the error.
        // A wrong kind is merely recorded, so one run lists all such mismatches up to that point.
        ASSERT_TRUE(error.has_value()) << c.what;
        EXPECT_EQ(error->kind(), c.kind) << c.what << ": " << error->what();
    }
}

// Covers text that can't be parsed, such as an empty or cut-off one, as well as valid JSON whose
// top level isn't an object, such as [] or null. Only the failure counts here; its kind isn't
// compared.
TEST(DockDataV5Reading, TextThatIsNotADocumentFails) {
    for (const char* text : {"", "{", "[]", "null", "\"dockState\"", "{\"version\": 5,}"}) {
        // Calls the reader directly, since the decode helper takes parsed JSON and could never
        // hand it malformed text.
        auto error = decodeErrorOf([&] { decodeDockDataV5(text); });
        EXPECT_TRUE(error.has_value()) << text;
    }
}

// Returns a copy in which every object of the input, at any depth, has two extra keys. {"a":
// [{"b": 1}]} gains them in the outer object and in the one inside the array, while the 1 is
// returned as it is. Text is a plain value too, so JSON stored inside a string isn't entered.
Json withUnknownKeys(const Json& value) {
    if (value.is_array()) {
        // Starts as an explicit array because a default Json is null, and an empty list would
        // otherwise turn into null.
        Json result = Json::array();
        for (const auto& element : value) result.push_back(withUnknownKeys(element));
        return result;
    }
    if (!value.is_object()) return value;
    Json result = Json::object();
    for (const auto& [key, child] : value.items()) result[key] = withUnknownKeys(child);
    // Added after the children were copied, so the new object isn't itself given extra keys. Its
    // mixed content makes sure that the reader skips nested values of different types and not just
    // simple ones.
    result["zzFutureSetting"] = {{"nested", Json::array({1, "two", nullptr})}};
    result["aaLegacyFlag"] = true;
    return result;
}

// Every object of a full document gets the extra keys, and the model must come out equal to the
// original. If an object of the format were read as a map with free keys, the additions would
// become entries in it and this test would fail.
TEST(DockDataV5Reading, UnknownKeysAreIgnoredEverywhere) {
    const DockDataV5 original = makeFullDocument();
    const Json decorated = withUnknownKeys(written(original));
    // Makes sure the extra keys really arrived at a deeply nested object, behind two arrays.
    // Without this, the comparison below would also succeed if nothing had been added.
    ASSERT_TRUE(decorated[Json::json_pointer("/docks/0/screenAssignments/0/topologyAnchor")].contains(
        "aaLegacyFlag"));
    EXPECT_EQ(decode(decorated), original);
}

}  // namespace
}  // namespace wharfside
