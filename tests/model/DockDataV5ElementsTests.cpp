// Colours, elements and blur materials of the stored dock format.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "DockDataV5Fixtures.h"
#include "ModelTestSupport.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"

namespace wharfside {
namespace {

using testing::decodeErrorOf;
using testing::dockdata::decode;
using testing::dockdata::eraseAt;
using testing::dockdata::has;
using testing::dockdata::itemElement;
using testing::dockdata::itemObject;
using testing::dockdata::minimalDocument;
using testing::dockdata::setAt;
using testing::dockdata::spacerElement;
using testing::dockdata::written;
using V5 = DockDataV5;

// MARK: colours

TEST(DockDataV5Colors, UnknownTypeFailsTheDocumentWithItsText) {
    // A colour of unknown type is not replaced by a default: the error leaves the decoder and the
    // whole document is refused, unlike an unreadable element, which costs only itself. The
    // description has to quote the offending text, and the coding path has to lead to the colour,
    // with the array position spelled as "Index 0".
    Json doc = minimalDocument();
    setAt(doc, "/docks/0/appearance/color", {{"type", "rgb"}, {"value", "#FFFFFFFF"}});
    auto error = decodeErrorOf([&] { decode(doc); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), DecodeError::Kind::DataCorrupted);
    EXPECT_EQ(error->description(), "Unknown color type: rgb");
    EXPECT_EQ(error->codingPath(), (std::vector<std::string>{"docks", "Index 0", "appearance", "color"}));

    // The type text is matched with its case, so "Hex" is as unknown as "rgb".
    setAt(doc, "/docks/0/appearance/color", {{"type", "Hex"}, {"value", "#FFFFFFFF"}});
    auto caseError = decodeErrorOf([&] { decode(doc); });
    ASSERT_TRUE(caseError.has_value());
    EXPECT_EQ(caseError->description(), "Unknown color type: Hex");
}

TEST(DockDataV5Colors, EachCaseIsReadAsWritten) {
    using Type = V5::DockAppearance::Color::Type;
    for (const auto& [type, typeText, value] :
         std::vector<std::tuple<Type, const char*, const char*>>{{Type::hex, "hex", "#12345678"},
                                                                 {Type::named, "named", "custom"},
                                                                 {Type::system, "system", "pink"}}) {
        Json doc = minimalDocument();
        setAt(doc, "/docks/0/appearance/color", {{"type", typeText}, {"value", value}});
        const DockDataV5 data = decode(doc);
        // Reading keeps the type and the text as they stand and does not resolve them, so a value
        // that means nothing as a colour still survives the round trip checked next.
        EXPECT_EQ(data.docks[0].appearance.color, (V5::DockAppearance::Color{type, value})) << typeText;
        EXPECT_EQ(written(data)[Json::json_pointer("/docks/0/appearance/color")],
                  (Json{{"type", typeText}, {"value", value}}));
    }
}

TEST(DockDataV5Colors, WritingAColourAlwaysGivesHexText) {
    using Type = V5::DockAppearance::Color::Type;
    // The digits run red, green, blue, alpha, and each component is scaled by 255 and rounded to
    // the nearest whole number. So 0.5 gives 127.5 and then 128, which is 80, and 0.25 gives 63.75
    // and then 64, which is 40. A system colour is written as its hex value too and loses its
    // name.
    const std::vector<std::pair<Color, std::string>> cases = {
        {Color::clear(), "#00000000"},
        {Color::white(), "#FFFFFFFF"},
        {Color{1, 0.5, 0, 1}, "#FF8000FF"},
        {Color{0.5, 0.25, 1, 1}, "#8040FFFF"},
        {*Color::systemColor("blue"), "#007AFFFF"},
    };
    for (const auto& [color, hex] : cases) {
        const auto stored = V5::DockAppearance::Color::from(color);
        EXPECT_EQ(stored, (V5::DockAppearance::Color{Type::hex, hex})) << hex;
    }
    EXPECT_EQ(encodeJson(V5::DockAppearance::Color::from(Color::clear())),
              (Json{{"type", "hex"}, {"value", "#00000000"}}));
}

TEST(DockDataV5Colors, Resolving) {
    using Type = V5::DockAppearance::Color::Type;
    struct Case {
        Type type;
        const char* value;
        Color expected;
    };
    // Eight digits carry alpha in the last pair, so 80 gives 128 / 255; six digits mean opaque.
    // The leading # may be missing, and lower case and surrounding spaces are accepted. Any other
    // length, such as #FFF or empty text, gives clear, yet six characters that are not hex digits
    // give opaque black. System names are matched with their case, and the named type gives clear
    // for each value here, even for valid hex text.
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
        // Components are compared one by one with a tolerance of a few floating point steps,
        // because values such as 128 / 255 have no exact binary form.
        EXPECT_DOUBLE_EQ(resolved.red, c.expected.red) << c.value;
        EXPECT_DOUBLE_EQ(resolved.green, c.expected.green) << c.value;
        EXPECT_DOUBLE_EQ(resolved.blue, c.expected.blue) << c.value;
        EXPECT_DOUBLE_EQ(resolved.alpha, c.expected.alpha) << c.value;
    }
}

// MARK: elements

class DockDataV5Elements : public ::testing::Test {
  protected:
    // Written in upper case because the tests compare these texts with what an id's toString gives
    // back.
    static constexpr const char* kNotes = "A1B2C3D4-E5F6-4789-8ABC-DEF012345678";
    static constexpr const char* kFinder = "B2C3D4E5-F6A7-4890-9BCD-EF0123456789";
    static constexpr const char* kSpacer = "6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607";

    // Lists the ids in dock order. An element that could not be read has no id and shows up as
    // "not read", so it still takes its place in the comparison and cannot vanish unnoticed.
    static std::vector<std::string> elementIds(const V5::DockConfiguration& dock) {
        std::vector<std::string> ids;
        for (const auto& element : dock.elements)
            ids.push_back(element.id() ? element.id()->toString() : "not read");
        return ids;
    }

    // The lines about skipped elements on the persistence log.
    static std::vector<std::string> skippedLines(const platform::LogCapture& capture) {
        std::vector<std::string> lines;
        // The rfind call with position 0 matches only at the start of the message, so a line that
        // mentions the phrase further on is not counted.
        for (const auto& record : capture.records())
            if (record.category == "Persistence" &&
                record.message.rfind("Skipped unreadable element", 0) == 0)
                lines.push_back(record.message);
        return lines;
    }
};

TEST_F(DockDataV5Elements, ItemsAreReadWhenThereIsNoElementList) {
    // The null value stands for a document without the key, which is erased below. The others put
    // a value of the wrong type there, and the decoder has to treat that like a missing list and
    // turn to "items".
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
        // The item type has to come through the older list as well, not just the id.
        EXPECT_EQ(data.docks[0].elements[1].item()->type, V5::DockItem::ItemType::folder);

        // Written back under "elements" only.
        const Json out = written(data);
        // The older key is never written again, so a document moves to the newer list the first
        // time it is saved. The entries also gain the "item" type wrapper that the older list
        // lacks.
        EXPECT_FALSE(has(out, "/docks/0/items"));
        EXPECT_EQ(out[Json::json_pointer("/docks/0/elements/0/type")], "item");
    }
}

// The minimal document already holds an empty "elements" list. An empty list is a valid answer, a
// dock the user has emptied, so falling back to "items" here would bring removed items back.
TEST_F(DockDataV5Elements, AnElementListWinsOverItemsEvenWhenEmpty) {
    Json doc = minimalDocument();
    setAt(doc, "/docks/0/items", Json::array({itemObject(kNotes, "Notes", "/Applications/Notes.app")}));
    EXPECT_TRUE(decode(doc).docks[0].elements.empty());

    setAt(doc, "/docks/0/elements", Json::array({spacerElement(kSpacer)}));
    EXPECT_EQ(elementIds(decode(doc).docks[0]), (std::vector<std::string>{kSpacer}));
}

// Each bad element is placed between two good ones. It must keep its position, leave its
// neighbours and the other dock alone, be logged once, and come back unchanged when the document
// is written, so that opening and saving a dock does not destroy content this code cannot read.
TEST_F(DockDataV5Elements, UnreadableElementsStayInTheirPlaceAndAreWrittenBackUnchanged) {
    struct Case {
        const char* what;
        Json bad;
    };
    Json itemWithoutName = itemElement(kNotes, "Notes", "/x");
    // One required key is removed and the rest stays valid, so the failure lies inside the item
    // and not in its wrapper.
    itemWithoutName["data"].erase("name");
    Json itemOfUnknownType = itemElement(kNotes, "Notes", "/x");
    itemOfUnknownType["data"]["type"] = "link";
    Json widgetWithBadBytes = spacerElement(kSpacer);
    // The space and the exclamation mark are outside the Base64 alphabet.
    widgetWithBadBytes["data"]["configurationData"] = "not base64!";
    // What a newer version might write: numbers, slashes and nesting that must come back as they were.
    const Json newerElement =
        Json::parse(R"({"type": "stack", "data": {"id": "3C4D5E6F-7081-4920-A3B4-C5D6E7F80912",
        "ratio": 0.1, "count": 18446744073709551615, "negative": -7, "source": "/home/me/Stack",
        "children": [{"type": "item", "data": "A1B2C3D4-E5F6-4789-8ABC-DEF012345678"}, null, true, 1e-300]}})");
    // The cases fail at different depths: at the type text, at the data, at a field within the
    // data, or because the element is no object at all. In the first one, the count is the largest
    // unsigned 64-bit number, which would lose digits if it passed through a double.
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
        setAt(
            doc, "/docks/0/elements",
            Json::array(
                {itemElement("11111111-1111-4111-8111-111111111111", "Mail", "/Applications/Mail.app"), c.bad,
                 itemElement("22222222-2222-4222-8222-222222222222", "Music", "/Applications/Music.app")}));
        // A second dock is not touched by the first one's bad element.
        Json second = doc["docks"][0];
        // The copy was taken with the bad element in it, so both its id and its elements are
        // replaced before it is added.
        second["id"] = "4E5F6A7B-8C9D-4EAF-B0C1-D2E3F4A5B6C7";
        second["elements"] = Json::array({spacerElement(kSpacer)});
        doc["docks"].push_back(second);

        // The capture has to exist before decoding starts, since the line is logged while the
        // elements are read.
        platform::LogCapture capture;
        const DockDataV5 data = decode(doc);
        ASSERT_EQ(data.docks.size(), 2u);
        const auto& elements = data.docks[0].elements;
        ASSERT_EQ(elements.size(), 3u);
        EXPECT_EQ(elements[0].id()->toString(), "11111111-1111-4111-8111-111111111111");
        // The element is there but holds its raw JSON, so it has neither an item nor a widget to
        // offer and no id. Code that walks the elements must allow for that.
        ASSERT_TRUE(elements[1].undecoded());
        EXPECT_FALSE(elements[1].id());
        EXPECT_EQ(elements[2].id()->toString(), "22222222-2222-4222-8222-222222222222");
        EXPECT_EQ(elementIds(data.docks[1]), (std::vector<std::string>{kSpacer}));
        // Collects on the shorter phrase and from any category, so a second line in other words
        // about the same element would raise the count too. The position in the message counts
        // from zero, hence 1 for the middle element.
        std::vector<std::string> lines;
        for (const auto& record : capture.records())
            if (record.message.find("unreadable element") != std::string::npos)
                lines.push_back(record.message);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(
            lines[0].starts_with("Kept unreadable element 1 of dock 0F5C1B7A-2D3E-4F50-8A61-7B8C9D0E1F2A: "))
            << lines[0];

        // Written back in its place, byte for byte as the store writes an element at that depth.
        std::string expected = writeJson(c.bad, {.pretty = true, .escapeSlashes = true});
        // The element was written on its own, starting at column zero, but in the document it sits
        // eight spaces deep: two levels of two spaces for "docks" and its entry, and two more for
        // "elements" and its entry. Each line break therefore gets eight spaces after it. The
        // search goes on nine characters later, past the break and the spaces just inserted;
        // starting from the same place would find that break for ever.
        for (std::size_t at = expected.find('\n'); at != std::string::npos; at = expected.find('\n', at + 9))
            expected.replace(at, 1, "\n        ");
        const std::string text = encodeDockDataV5(data);
        // The text search proves the exact spelling of numbers and slashes but not the position,
        // which the next check covers by parsing the text and looking at index 1.
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nnot in\n" << text;
        EXPECT_EQ(parseJson(text)[Json::json_pointer("/docks/0/elements/1")], c.bad);
        // Equality has to take in the kept raw JSON, so a second reading must give the same
        // unreadable element and not merely the same number of elements.
        EXPECT_EQ(decodeDockDataV5(text), data) << "reads again as it was read";
    }
}

TEST_F(DockDataV5Elements, UnreadableItemsOfTheOlderListAreLeftOutToo) {
    Json doc = minimalDocument();
    eraseAt(doc, "/docks/0/elements");
    // The type "directory" is not one the item format knows; "folder" is.
    Json bad = itemObject(kFinder, "Projects", "/home/me/Projects", "directory");
    // In the older list an unreadable entry is dropped, not kept in its place, so only the
    // readable neighbour remains. The log says "Skipped" here and "Kept" for the newer list, and
    // skippedLines counts only the first wording.
    setAt(doc, "/docks/0/items", Json::array({itemObject(kNotes, "Notes", "/Applications/Notes.app"), bad}));
    platform::LogCapture capture;
    EXPECT_EQ(elementIds(decode(doc).docks[0]), (std::vector<std::string>{kNotes}));
    EXPECT_EQ(skippedLines(capture).size(), 1u);
}

TEST_F(DockDataV5Elements, WithNeitherListReadableTheDockHasNoElements) {
    // A null entry in this table means that the key is left out of the document. The other values
    // are present but are not arrays.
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
        // The name shows that the rest of the dock was still read: two unusable lists cost the
        // dock its elements, not its other settings.
        EXPECT_EQ(data.docks[0].metadata.name, "Main");
    }
}

TEST_F(DockDataV5Elements, WidgetBytesAreNotLookedInto) {
    Json doc = minimalDocument();
    // The decoder must accept a widget identifier it does not know, because deciding whether a
    // widget can be shown is not its task.
    Json future = spacerElement(kSpacer);
    future["data"]["widgetIdentifier"] = "com.wharfside.widget.fromTheFuture";
    // The bytes include 0x00 and 0xFF, so they would not survive being handled as text.
    future["data"]["configurationData"] = base64Encode(Bytes{0x00, 0xFF, 0x10, 0x80});
    Json unreadableSpacer = spacerElement("7C2E3D4F-5061-4B72-9C83-D4E5F6071829");
    // Valid Base64 around broken JSON. Only the Base64 layer is decoded here, so this element is
    // read, whereas text that is not Base64 makes an element unreadable.
    unreadableSpacer["data"]["configurationData"] = base64Encode(bytesFromString("{not json"));
    setAt(doc, "/docks/0/elements", Json::array({future, unreadableSpacer}));

    const DockDataV5 data = decode(doc);
    ASSERT_EQ(data.docks[0].elements.size(), 2u);
    const auto* widget = data.docks[0].elements[0].widget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->widgetIdentifier, "com.wharfside.widget.fromTheFuture");
    EXPECT_EQ(widget->configurationData, (Bytes{0x00, 0xFF, 0x10, 0x80}));
    // The two elements are compared as raw JSON with the input, so a rewritten configuration or a
    // dropped key would show.
    EXPECT_EQ(written(data)[Json::json_pointer("/docks/0/elements")],
              doc[Json::json_pointer("/docks/0/elements")]);
}

// MARK: blur materials

TEST(DockDataV5BlurMaterials, KnownNamesReadAsThemselvesAndOthersAsMenu) {
    // The order counts here as well, because the names are compared as a vector. A new material
    // has to be added at the same place in both lists.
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
    EXPECT_EQ(blurMaterialNames(), expected);
    for (auto name : expected) EXPECT_EQ(normalizedBlurMaterial(name), name);
    // Matching is exact: "hudwindow" differs from "hudWindow" in one letter's case and falls back
    // to "menu", as does empty text. The fallback is a valid name itself, so normalizing twice
    // gives the same result as normalizing once.
    for (const char* other : {"glass", "Menu", "", "hudwindow"})
        EXPECT_EQ(normalizedBlurMaterial(other), "menu") << other;
}

}  // namespace
}  // namespace wharfside
