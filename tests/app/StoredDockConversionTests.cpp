// Stored docks turned back into elements and third-generation records for the per-dock restore.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/StoredDockConversion.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside::testing {
namespace {

using V5 = DockDataV5;

// Both answers are real images of different sizes, 2x2 from the library and 1x1 from the
// workspace, so a test can tell from an icon's width alone which source supplied it. Each request
// is written down in the order it comes.
class RecordingIcons final : public ItemIcons {
  public:
    std::optional<QImage> customIcon(const Uuid& id) override {
        customAsked.push_back(id);
        // The request is already recorded at this point, so an icon the library lacks still shows
        // up in customAsked.
        if (!libraryHas) return std::nullopt;
        return QImage(2, 2, QImage::Format_ARGB32);
    }
    std::optional<QImage> workspaceIcon(const std::string& path) override {
        workspaceAsked.push_back(path);
        return QImage(1, 1, QImage::Format_ARGB32);
    }
    bool libraryHas = false;
    std::vector<Uuid> customAsked;
    std::vector<std::string> workspaceAsked;
};

// Each call generates a new id, so two docks made here never share a cache entry or kept elements.
// Elements, isVisible and hotkey are left untouched; the tests that need them fill them in.
V5::DockConfiguration storedDock() {
    V5::DockConfiguration dock;
    dock.id = Uuid::generate();
    dock.metadata = {"Work", at("2020-01-01T00:00:00Z"), at("2021-01-01T00:00:00Z")};
    dock.appearance.color = {V5::DockAppearance::Color::Type::system, "pink"};
    dock.appearance.iconSize = 52;
    dock.appearance.orientation = V5::DockAppearance::Orientation::vertical;
    dock.appearance.blurMaterial = "sidebar";
    dock.behavior.mode = {"floating"};
    // The third-generation record is later compared with {true, 2.5}, so the 0.3 is not expected
    // to reach it.
    dock.behavior.autohide = {true, 2.5, 0.3};
    dock.behavior.collapse.mode = "rightToLeft";
    dock.behavior.collapse.isCollapsed = true;
    dock.behavior.fullscreen.hideOnFullscreen = true;
    dock.position.coordinates = {10, 20};
    dock.position.pinnedEdge = V5::DockPosition::Edge::top;
    dock.position.attachedToScreen = true;
    dock.position.preferredScreenName = "Studio";
    return dock;
}

class Conversion : public ::testing::Test {
  protected:
    // The shared registry is the one main() fills with the built-in widgets before the tests run.
    // The conversion is handed the address of icons, so icons must stay declared before
    // conversion: it is then built first and destroyed last.
    Conversion() : conversion(WidgetRegistry::shared(), &icons) {}

    RecordingIcons icons;
    platform::LogCapture log;
    StoredDockConversion conversion;
    StoredDockRecords records;
    std::map<Uuid, std::vector<DockElement>> cache;
    // A fixed time passed into each conversion, which lets the dates in a record be compared
    // exactly.
    Date now = at("2024-06-01T08:00:00Z");
};

TEST_F(Conversion, ItemsAndWidgetsGoToTheCacheAndOnlyItemsToTheRecord) {
    auto dock = storedDock();
    const auto app = storedItem("Mail", V5::DockItem::ItemType::application);
    const auto folder = storedItem("Documents", V5::DockItem::ItemType::folder);
    const V5::WidgetData spacer{Uuid::generate(), "com.wharfside.widget.spacer", bytesFromString("{}")};
    dock.elements = {{app}, {spacer}, {folder}};
    // One call has three outcomes: the returned record, the elements put in the cache under the
    // dock's id, and whatever could not be restored, kept in records.
    const auto record = conversion.thirdGenerationConfiguration(dock, cache, records, now);

    // The cache holds all three elements in stored order, while the record leaves the spacer out.
    // The folder is therefore at index 2 in the cache but at index 1 in the record's items.
    ASSERT_EQ(cache[dock.id].size(), 3u);
    EXPECT_EQ(cache[dock.id][0].id(), app.id);
    EXPECT_EQ(cache[dock.id][1].widget()->id(), spacer.id);
    EXPECT_EQ(cache[dock.id][2].item()->type, DockItemType::folder);
    ASSERT_EQ(record.items.size(), 2u);
    EXPECT_EQ(record.items[0].id, app.id);
    EXPECT_EQ(record.items[1].type, DockDataV3::DockItem::ItemType::folder);
    // The record's dates are those of the conversion.
    EXPECT_EQ(record.items[0].metadata, (DockDataV3::DockItem::ItemMetadata{now, std::nullopt, 0}));

    EXPECT_EQ(record.metadata.name, "Work");
    EXPECT_EQ(record.metadata.createdAt, dock.metadata.createdAt);
    EXPECT_EQ(record.appearance.color.value, "pink");
    EXPECT_EQ(record.appearance.orientation, DockDataV3::DockAppearance::Orientation::vertical);
    EXPECT_EQ(record.appearance.blurMaterial, "sidebar");
    EXPECT_EQ(record.behavior.mode, DockDataV3::DockBehavior::Mode::floating);
    EXPECT_EQ(record.behavior.autohide, (DockDataV3::DockBehavior::AutohideSettings{true, 2.5}));
    EXPECT_EQ(record.behavior.collapse->mode, "rightToLeft");
    EXPECT_TRUE(record.behavior.collapse->isCollapsed);
    // storedDock() sets neither isVisible nor hotkey: without a stored value the dock counts as
    // visible, and the record has no hotkey.
    EXPECT_EQ(record.behavior.isVisible, true);
    EXPECT_FALSE(record.behavior.hotkey);
    EXPECT_EQ(record.position.pinnedEdge, DockDataV3::DockPosition::Edge::top);
    EXPECT_EQ(record.position.preferredScreenName, "Studio");
    EXPECT_TRUE(record.position.attachedToScreen);
}

TEST_F(Conversion, UnknownWidgetsAndUnreadElementsAreDroppedFromTheDockButKeptForSaving) {
    auto dock = storedDock();
    const auto app = storedItem("Mail", V5::DockItem::ItemType::application);
    const V5::WidgetData gone{Uuid::generate(), "com.wharfside.widget.retired", bytesFromString("{\"x\":1}")};
    // An element of a type that was not decoded carries its whole JSON, which is what lets it be
    // kept and compared unchanged further down.
    const V5::UndecodedElement newer{Json{{"type", "stack"}, {"data", {{"id", "7"}}}}};
    dock.elements = {{gone}, {app}, {newer}};
    const auto record = conversion.thirdGenerationConfiguration(dock, cache, records, now);
    ASSERT_EQ(cache[dock.id].size(), 1u);
    EXPECT_EQ(record.items.size(), 1u);
    EXPECT_TRUE(log.contains("⚠️ Failed to recreate widget: com.wharfside.widget.retired", "RESTORE"));
    // Kept elements remember their place through the element they followed. Here gone came first,
    // so its after is empty, while newer stood behind the mail item and names that item's id.
    const auto& kept = records.keptElements(dock.id);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].data, V5::DockElementData{gone});
    EXPECT_FALSE(kept[0].after);
    EXPECT_EQ(kept[1].data, V5::DockElementData{newer});
    EXPECT_EQ(kept[1].after, app.id);

    // A dock of only that widget still gets its (empty) cache entry.
    dock.elements = {{gone}};
    // Emptied so that an entry found afterwards can only come from the second conversion.
    cache.clear();
    conversion.thirdGenerationConfiguration(dock, cache, records, now);
    // This has to be asked before the next line, because operator[] would itself create an empty
    // entry and hide a missing one.
    ASSERT_TRUE(cache.contains(dock.id));
    EXPECT_TRUE(cache[dock.id].empty());
}

TEST_F(Conversion, StoredTextsThatMatchNoCaseFallBack) {
    struct Case {
        std::optional<bool> isVisible;
        std::string mode;
        bool visible;
        DockDataV3::DockBehavior::Mode expected;
    };
    // Modes match with exact case: "Floating" is no known mode and falls back to fixed, although
    // "floating" is one. An absent visibility becomes true, while a stored false stays false.
    for (const auto& [isVisible, mode, visible, expected] :
         std::vector<Case>{{std::nullopt, "floating", true, DockDataV3::DockBehavior::Mode::floating},
                           {false, "Floating", false, DockDataV3::DockBehavior::Mode::fixed},
                           {true, "fixed", true, DockDataV3::DockBehavior::Mode::fixed}}) {
        // A new dock for each row has a new id, so nothing cached or kept for an earlier row can
        // affect this one.
        auto dock = storedDock();
        dock.behavior.isVisible = isVisible;
        dock.behavior.mode.type = mode;
        // Only the enabled flag is expected in the record; the stored 4 is not part of the
        // comparison below.
        dock.behavior.hotkey = V5::DockBehavior::HotkeySettings{true, 4};
        const auto record = conversion.thirdGenerationConfiguration(dock, cache, records, now);
        EXPECT_EQ(record.behavior.isVisible, visible) << mode;
        EXPECT_EQ(record.behavior.mode, expected) << mode;
        EXPECT_EQ(record.behavior.hotkey, DockDataV3::DockBehavior::HotkeySettings{true});
    }
}

TEST_F(Conversion, ItemsComeBackWithTheirSettingsAndTheRightIcon) {
    auto file = storedItem("Report.pdf", V5::DockItem::ItemType::file);
    // Text that is no UUID leaves the restored item without a custom icon, and the library is not
    // even asked: customAsked later holds the other item's id alone.
    file.customIconId = "not a uuid";
    file.displayNameMode = "custom";
    file.alwaysDisplayName = true;
    auto url = storedItem("Site", V5::DockItem::ItemType::url);
    const auto iconId = Uuid::generate();
    url.customIconId = iconId.toString();
    // An unknown display mode falls back to name, whereas "custom" on the file is taken over as it
    // is.
    url.displayNameMode = "Strange";

    const auto restoredFile = conversion.restoredElement({file});
    const auto restoredUrl = conversion.restoredElement({url});
    // Both results may be empty, so this has to stop the test before they are dereferenced.
    ASSERT_TRUE(restoredFile && restoredUrl);
    // Files and URLs have no type of their own after restoring: both come back as applications,
    // unlike the folder in the first test.
    EXPECT_EQ(restoredFile->item()->type, DockItemType::application);
    EXPECT_EQ(restoredUrl->item()->type, DockItemType::application);
    EXPECT_FALSE(restoredFile->item()->customIconId);
    EXPECT_EQ(restoredUrl->item()->customIconId, iconId);
    EXPECT_EQ(restoredFile->item()->displayNameMode, FolderDisplayNameMode::custom);
    EXPECT_EQ(restoredUrl->item()->displayNameMode, FolderDisplayNameMode::name);
    EXPECT_TRUE(restoredFile->item()->alwaysDisplayName);
    EXPECT_FALSE(restoredUrl->item()->hideFileExtension);
    // The library misses the icon: both show the workspace icon of their path.
    EXPECT_EQ(icons.customAsked, std::vector<Uuid>{iconId});
    EXPECT_EQ(icons.workspaceAsked, (std::vector<std::string>{"/apps/Report.pdf", "/apps/Site"}));
    EXPECT_EQ(restoredUrl->item()->icon->width(), 1);

    // The same stored item, restored once more, now gets the library's 2-wide image: the custom
    // icon goes before the workspace icon whenever the library has it.
    icons.libraryHas = true;
    EXPECT_EQ(conversion.restoredElement({url})->item()->icon->width(), 2);
}

}  // namespace
}  // namespace wharfside::testing
