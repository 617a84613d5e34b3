/*
 * Checks the dock element, which holds either an item or a widget, for identity, equality, hashing
 * and JSON. Two builders supply a known item and a known spacer widget, and the tests vary one
 * thing at a time from there. Equality of items depends on a chosen set of fields, while widgets
 * compare by id alone, and hashes must follow the same split. In JSON a widget makes the full
 * round trip, but an item is written only as its id and refuses to be read back.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "ModelTestSupport.h"
#include "model/DockElement.h"
#include "platform/JsonCoding.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside {
namespace {

using testing::decodeErrorOf;
using testing::documentOf;
using testing::uuid;

// Given to items and widgets alike, so tests can show that an equal id does not make the two kinds
// equal. The configuration has its own id below, which lets a test tell a widget's id from that of
// its configuration.
const Uuid kSharedId = uuid("0D7E9A10-5B2C-4C3D-9E4F-A0B1C2D3E4F5");
const Uuid kElementConfigId = uuid("11111111-2222-4333-8444-555555555555");

// Sets a bundle identifier, a custom name and a tint up front, so that the cases which reset those
// optionals really change something.
DockItem notesItem() {
    DockItem item("Notes", "/Applications/Notes.app", DockItemType::application, "com.apple.Notes",
                  kSharedId);
    item.customDisplayName = "My notes";
    item.iconTintColor = "#336699FF";
    return item;
}

AnyDockWidget spacerWidget(const Uuid& id, SpacerSizePreset preset = SpacerSizePreset::quarter) {
    return AnyDockWidget(SpacerWidget{id, SpacerConfiguration{kElementConfigId, preset, 160}});
}

TEST(DockElementIdentity, TheIdIsThePayloadsId) {
    const DockElement item(notesItem());
    EXPECT_EQ(item.id(), kSharedId);
    EXPECT_TRUE(item.isItem());
    EXPECT_EQ(item.type(), DockElement::ElementType::item);

    const Uuid widgetId = Uuid::generate();
    const DockElement widget(spacerWidget(widgetId));
    EXPECT_EQ(widget.id(), widgetId);
    EXPECT_TRUE(widget.isWidget());
    EXPECT_EQ(widget.type(), DockElement::ElementType::widget);
    EXPECT_EQ(toRaw(DockElement::ElementType::widget), "widget");
}

// Changes to an item that leave the element equal, and changes that make it differ.
TEST(DockElementEquality, ItemFieldsThatTakePartAndThoseThatDoNot) {
    using Change = std::function<void(DockItem&)>;
    // Each change here really alters the item, yet the element must stay equal. An element's
    // equality therefore does not mean that name, path, icon or running state are the same, and
    // code that needs to notice those must compare them itself.
    const std::vector<std::pair<const char*, Change>> ignored = {
        {"name", [](DockItem& i) { i.name = "Notebook"; }},
        {"path", [](DockItem& i) { i.path = "/Applications/Utilities/Notes.app"; }},
        {"bundleID", [](DockItem& i) { i.bundleID.reset(); }},
        {"type", [](DockItem& i) { i.type = DockItemType::folder; }},
        {"icon", [](DockItem& i) { i.icon = QImage(2, 2, QImage::Format_ARGB32); }},
        {"isRunning", [](DockItem& i) { i.isRunning = true; }},
        {"networkURL", [](DockItem& i) { i.networkURL = "smb://nas/share"; }},
    };
    // An optional has three states to tell apart: "My notes" must differ from another text, from
    // the empty text and from no value. For the icon id, even a default-constructed Uuid must
    // differ from none. Nested folder browser settings take part too, as shown by both a column
    // count and a sort order.
    const std::vector<std::pair<const char*, Change>> compared = {
        {"id", [](DockItem& i) { i.id = Uuid::generate(); }},
        {"iconTintColor", [](DockItem& i) { i.iconTintColor = "#336699FE"; }},
        {"iconTintColor absent", [](DockItem& i) { i.iconTintColor.reset(); }},
        {"displayNameMode", [](DockItem& i) { i.displayNameMode = FolderDisplayNameMode::fullPath; }},
        {"customDisplayName", [](DockItem& i) { i.customDisplayName = "Notes"; }},
        {"customDisplayName empty", [](DockItem& i) { i.customDisplayName = ""; }},
        {"customDisplayName absent", [](DockItem& i) { i.customDisplayName.reset(); }},
        {"customVisibleName", [](DockItem& i) { i.customVisibleName = "N"; }},
        {"customIconId", [](DockItem& i) { i.customIconId = Uuid(); }},
        {"alwaysDisplayName", [](DockItem& i) { i.alwaysDisplayName = true; }},
        {"notificationCount", [](DockItem& i) { i.notificationCount = 3; }},
        {"hideFileExtension", [](DockItem& i) { i.hideFileExtension = true; }},
        {"folderBrowser", [](DockItem& i) { i.folderBrowser.columns = 6; }},
        {"folderBrowser sort",
         [](DockItem& i) { i.folderBrowser.sort = FolderBrowserSettings::Sort::modified; }},
        {"folderOpenWithAppBundleID", [](DockItem& i) { i.folderOpenWithAppBundleID = "org.example.files"; }},
    };
    const std::hash<DockElement> hash;
    const DockElement original(notesItem());
    for (const auto& [field, change] : ignored) {
        // A fresh item for each case, so that one change cannot carry over into the next and hide
        // which field made the difference.
        DockItem item = notesItem();
        change(item);
        const DockElement changed(item);
        EXPECT_EQ(changed, original) << field;
        // Equal elements must hash alike, or hashed containers would hold duplicates and miss
        // lookups. A field left out of equality therefore has to stay out of the hash as well.
        EXPECT_EQ(hash(changed), hash(original)) << field;
    }
    for (const auto& [field, change] : compared) {
        DockItem item = notesItem();
        change(item);
        const DockElement changed(item);
        EXPECT_NE(changed, original) << field;
        // Stricter than hashing requires, since unequal values may collide. It makes sure that
        // each compared field also feeds the hash: a field added to equality but forgotten in the
        // hash would fail here.
        EXPECT_NE(hash(changed), hash(original)) << field;
    }
}

TEST(DockElementEquality, WidgetsCompareTheirIdsOnly) {
    const std::hash<DockElement> hash;
    // Same id but different size presets, so the configurations differ while the elements must
    // not.
    const DockElement quarter(spacerWidget(kSharedId, SpacerSizePreset::quarter));
    const DockElement wide(spacerWidget(kSharedId, SpacerSizePreset::double_));
    EXPECT_EQ(quarter, wide);
    EXPECT_EQ(hash(quarter), hash(wide));
    // Pins the widget's hash to exactly the hash of its id, with no mark for the element kind
    // mixed in.
    EXPECT_EQ(hash(quarter), std::hash<Uuid>{}(kSharedId));

    const DockElement other(spacerWidget(Uuid::generate()));
    EXPECT_NE(quarter, other);
}

TEST(DockElementEquality, AnItemAndAWidgetWithOneIdDiffer) {
    const DockElement item(DockItem("x", "/x", DockItemType::folder, std::nullopt, kSharedId));
    const DockElement widget(spacerWidget(kSharedId));
    // Establishes that the ids agree, so the inequality below can only come from the difference in
    // kind. It is tried from both sides because equality has to be symmetric.
    ASSERT_EQ(item.id(), widget.id());
    EXPECT_NE(item, widget);
    EXPECT_NE(widget, item);
}

TEST(DockElementEquality, ElementsWorkAsKeysOfAHashedSet) {
    DockItem running = notesItem();
    running.isRunning = true;
    DockItem badged = notesItem();
    badged.notificationCount = 2;
    // Four elements go in and three remain. The running item equals the plain one and is dropped,
    // the badged item differs by its notification count of 2, and the widget is the third.
    const std::unordered_set<DockElement> set = {DockElement(notesItem()), DockElement(running),
                                                 DockElement(badged),
                                                 DockElement(spacerWidget(kElementConfigId))};
    EXPECT_EQ(set.size(), 3u);
    // The lookup uses another size preset and still finds the stored widget, because only the id
    // is hashed and compared.
    EXPECT_EQ(set.count(DockElement(spacerWidget(kElementConfigId, SpacerSizePreset::custom))), 1u);
}

TEST(DockElementJson, AnItemIsWrittenAsItsIdAndCannotBeReadBack) {
    const Json encoded = encodeJson(DockElement(notesItem()));
    // The data is the bare id, with no name, path or type, so there is not enough here to rebuild
    // the item. That is why decoding must report an error instead of returning a partial item.
    EXPECT_EQ(encoded, (Json{{"type", "item"}, {"data", "0D7E9A10-5B2C-4C3D-9E4F-A0B1C2D3E4F5"}}));

    auto error = decodeErrorOf([&] { decodeJson<DockElement>(encoded); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), DecodeError::Kind::DataCorrupted);
    EXPECT_EQ(error->description(), "DockElement.item decoding must be handled by DockDataV4");
    // Decoding started at the top of the document, so there is no path to report.
    EXPECT_TRUE(error->codingPath().empty());

    // At the decoder's current path when nested.
    const auto document = documentOf(encoded);
    const CodingPath root;
    const CodingPath elements = root.appending("elements");
    // Appending the number 2 stands for an array position and is reported as "Index 2", after the
    // key "elements". The error has to carry the path handed to the decoder, so that a failure
    // deep in a document can be located.
    auto nested = decodeErrorOf([&] { decodeJson<DockElement>(document.root(), elements.appending(2)); });
    ASSERT_TRUE(nested.has_value());
    EXPECT_EQ(nested->codingPath(), (std::vector<std::string>{"elements", "Index 2"}));
}

TEST(DockElementJson, AWidgetIsWrittenInItsStoredFormAndReadBackThroughTheRegistry) {
    const Uuid widgetId = uuid("6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607");
    const Json encoded = encodeJson(DockElement(spacerWidget(widgetId, SpacerSizePreset::half)));
    ASSERT_EQ(encoded["type"], Json("widget"));
    const Json& data = encoded["data"];
    // Exactly these three keys are stored, so a key added to the widget's form shows up here.
    EXPECT_EQ(data.size(), 3u);
    EXPECT_EQ(data["id"], Json("6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607"));
    EXPECT_EQ(data["widgetIdentifier"], Json("com.wharfside.widget.spacer"));
    // The configuration is JSON wrapped in Base64 text. It is unwrapped and parsed before
    // comparing, so the order of keys and the spacing inside the bytes do not matter.
    const auto bytes = base64Decode(data["configurationData"].get<std::string>());
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(parseJson(stringFromBytes(*bytes)),
              encodeJson(SpacerConfiguration{kElementConfigId, SpacerSizePreset::half, 160}));

    const DockElement decoded = decodeJson<DockElement>(encoded);
    ASSERT_TRUE(decoded.isWidget());
    EXPECT_EQ(decoded.id(), widgetId);
    // Kept in a local because the pointer taken from it below points into this object and would
    // dangle if it were a temporary. The pointer form of any_cast gives null for another type
    // instead of throwing, which the assertion then reports.
    const std::any value = decoded.widget()->configuration();
    const auto* config = std::any_cast<SpacerConfiguration>(&value);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->id, kElementConfigId);
    EXPECT_EQ(config->sizePreset, SpacerSizePreset::half);
}

TEST(DockElementJson, ReadingFailures) {
    // Well-formed Base64 around a JSON object, so the cases that use it should fail for the reason
    // in their label and not because of the configuration.
    const std::string spacerBytes =
        base64Encode(bytesFromString(R"({"id":"11111111-2222-4333-8444-555555555555"})"));
    struct Case {
        const char* what;
        Json json;
        DecodeError::Kind kind;
        std::string description;  // checked when not empty
    };
    // Absent keys give KeyNotFound, a value of the wrong JSON type gives TypeMismatch, and a text
    // that is present but has no valid meaning gives DataCorrupted. Widget identifiers are matched
    // by exact letter case, so "Spacer" is as unknown as "com.x", and the message repeats the
    // identifier as it was written.
    const std::vector<Case> cases = {
        {"unknown widget identifier",
         Json{{"type", "widget"},
              {"data",
               {{"id", "6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607"},
                {"widgetIdentifier", "com.x"},
                {"configurationData", spacerBytes}}}},
         DecodeError::Kind::DataCorrupted, "Unknown widget identifier: com.x"},
        {"identifier of another letter case",
         Json{{"type", "widget"},
              {"data",
               {{"id", "6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607"},
                {"widgetIdentifier", "com.wharfside.widget.Spacer"},
                {"configurationData", spacerBytes}}}},
         DecodeError::Kind::DataCorrupted, "Unknown widget identifier: com.wharfside.widget.Spacer"},
        {"unknown element type", Json{{"type", "gadget"}, {"data", "6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607"}},
         DecodeError::Kind::DataCorrupted, ""},
        {"type missing", Json{{"data", "6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607"}},
         DecodeError::Kind::KeyNotFound, ""},
        {"data missing", Json{{"type", "widget"}}, DecodeError::Kind::KeyNotFound, ""},
        {"configuration missing",
         Json{{"type", "widget"},
              {"data",
               {{"id", "6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607"},
                {"widgetIdentifier", "com.wharfside.widget.spacer"}}}},
         DecodeError::Kind::KeyNotFound, ""},
        {"identifier missing",
         Json{{"type", "widget"},
              {"data", {{"id", "6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607"}, {"configurationData", spacerBytes}}}},
         DecodeError::Kind::KeyNotFound, ""},
        {"id not a UUID",
         Json{{"type", "widget"},
              {"data",
               {{"id", "spacer-1"},
                {"widgetIdentifier", "com.wharfside.widget.spacer"},
                {"configurationData", spacerBytes}}}},
         DecodeError::Kind::DataCorrupted, ""},
        {"configuration not Base64",
         Json{{"type", "widget"},
              {"data",
               {{"id", "6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607"},
                {"widgetIdentifier", "com.wharfside.widget.spacer"},
                {"configurationData", "%%%"}}}},
         DecodeError::Kind::DataCorrupted, ""},
        {"type not a text", Json{{"type", 1}, {"data", {}}}, DecodeError::Kind::TypeMismatch, ""},
    };
    for (const auto& c : cases) {
        auto error = decodeErrorOf([&] { decodeJson<DockElement>(c.json); });
        ASSERT_TRUE(error.has_value()) << c.what;
        EXPECT_EQ(error->kind(), c.kind) << c.what << ": " << error->what();
        if (!c.description.empty()) {
            EXPECT_EQ(error->description(), c.description) << c.what;
        }
    }
}

TEST(DockElementJson, UnreadableConfigurationOfAKnownTypeGivesItsDefaultWithTheStoredId) {
    // The Base64 here is valid and only the text inside cannot be read. That is tolerated, unlike
    // "%%%" in the failure table, where the Base64 itself is broken and the whole element is
    // refused. One unreadable configuration thus costs the widget its settings but not its place
    // or id.
    const Json json{{"type", "widget"},
                    {"data",
                     {{"id", "6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607"},
                      {"widgetIdentifier", "com.wharfside.widget.spacer"},
                      {"configurationData", base64Encode(bytesFromString("definitely not a spacer"))}}}};
    const DockElement element = decodeJson<DockElement>(json);
    EXPECT_EQ(element.id(), uuid("6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607"));
    const std::any value = element.widget()->configuration();
    const auto* config = std::any_cast<SpacerConfiguration>(&value);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->sizePreset, SpacerSizePreset::quarter);
    EXPECT_EQ(config->customSize, 160);
    // The stored id belongs to the widget only. The default configuration must carry an id of its
    // own and not borrow the widget's.
    EXPECT_NE(config->id, element.id());
}

TEST(DockElementJson, AWidgetThatCannotWriteItsConfigurationFailsTheEncoding) {
    // JSON has no way to write infinity, so this configuration cannot be stored. The failure must
    // reach the caller as an EncodeError and not yield an element with missing or altered data.
    const DockElement element(
        AnyDockWidget(SpacerWidget{kSharedId, SpacerConfiguration{kElementConfigId, SpacerSizePreset::custom,
                                                                  std::numeric_limits<double>::infinity()}}));
    EXPECT_THROW(encodeJson(element), EncodeError);
}

}  // namespace
}  // namespace wharfside
