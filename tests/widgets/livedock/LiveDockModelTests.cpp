/*
 * Checks the live dock's values and the rules applied to them: stable ids, stored configuration,
 * spacer tiles, equality, visibility, width, process matching and spacer placement. Most tests
 * build items by hand with application() and spacer() and pass them straight to one function, so
 * that no preferences are involved. DockFixture comes in where real files and links matter. Tables
 * of cases hold the edge conditions, and each failure message names its case or prints its input.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "LiveDockFixtures.h"
#include "model/DockItem.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "widgets/livedock/LiveDockWidget.h"

namespace wharfside {
namespace {

using testing::DockFixture;

// Derives the stable ID from the normalized path and the id from the stable ID, the same chain
// that tile items follow. The type keeps its default, which the tests below treat as an
// application.
LiveDockItem application(const std::string& path, std::optional<std::string> bundleID = {}) {
    LiveDockItem item;
    item.stableID = liveDockNormalizedPath(path);
    item.id = LiveDockItem::stableUUID(item.stableID);
    item.name = std::filesystem::path(path).stem().string();
    item.path = path;
    item.bundleID = std::move(bundleID);
    return item;
}

// Name and id are left unset, so tests tell spacers apart by their stable ID.
LiveDockItem spacer(const std::string& stableID, double multiplier = 1.0) {
    LiveDockItem item;
    item.stableID = stableID;
    item.path = stableID;
    item.type = LiveDockItemType::spacer;
    item.spacerWidthMultiplier = multiplier;
    return item;
}

// Saved items are recognised by ids derived from text, so a change in the derivation would give
// every item a new identity. The fixed value for "abc" guards against that.
TEST(LiveDockStableUUID, IsANameBasedUUIDOfTheText) {
    EXPECT_EQ(LiveDockItem::stableUUID("abc").toString(), "E71FA219-0541-574B-902C-47A322C156E8");
    // The same text gives the same id on every refresh; another text another id.
    EXPECT_EQ(LiveDockItem::stableUUID("/usr/share/applications/xterm.desktop"),
              LiveDockItem::stableUUID("/usr/share/applications/xterm.desktop"));
    EXPECT_NE(LiveDockItem::stableUUID("abc"), LiveDockItem::stableUUID("abd"));
    for (const char* text : {"", "a", "nativeDock.spacer.persistent-apps.index-3"}) {
        const std::string uuid = LiveDockItem::stableUUID(text).toString();
        // Position 14 is the first digit of the third group and holds the version, 5 for a
        // name-based id made with SHA-1.
        EXPECT_EQ(uuid[14], '5') << text;
        // Position 19 opens the fourth group. Its top two bits mark the variant, which leaves 8,
        // 9, A or B.
        EXPECT_NE(std::string("89AB").find(uuid[19]), std::string::npos) << text;
    }
}

// Decoding is strict about what it finds: a missing required key, an unknown mode or a wrong type
// throws instead of falling back to a default.
TEST(LiveDockConfigurationCoding, ReadsWhatIsStoredAndRefusesWhatIsNot) {
    const std::string id = "\"id\":\"1F4B2C3D-0000-4000-8000-000000000001\"";
    const auto decoded = decodeJsonText<LiveDockConfiguration>(
        "{" + id + ",\"mode\":\"Full Dock\",\"showRunningIndicators\":false,\"iconSpacing\":6}");
    EXPECT_EQ(decoded.mode, LiveDockMode::fullDock);
    EXPECT_FALSE(decoded.showRunningIndicators);
    EXPECT_EQ(decoded.iconSpacing, 6);
    // The text has no hiddenItems key, so this is the one key shown here that may be absent.
    EXPECT_TRUE(decoded.hiddenItems.empty());

    // In turn: no iconSpacing, a mode in the wrong letter case, text in place of a boolean, and a
    // hidden item without its type.
    for (const std::string& text : {
             "{" + id + ",\"mode\":\"Full Dock\",\"showRunningIndicators\":true}",
             "{" + id + ",\"mode\":\"full dock\",\"showRunningIndicators\":true,\"iconSpacing\":4}",
             "{" + id + ",\"mode\":\"Full Dock\",\"showRunningIndicators\":\"yes\",\"iconSpacing\":4}",
             "{" + id +
                 ",\"mode\":\"Full Dock\",\"showRunningIndicators\":true,\"iconSpacing\":4,"
                 "\"hiddenItems\":[{\"stableID\":\"x\",\"name\":\"X\"}]}",
         })
        EXPECT_THROW(decodeJsonText<LiveDockConfiguration>(text), DecodeError) << text;

    LiveDockConfiguration configuration;
    configuration.mode = LiveDockMode::fullDock;
    configuration.iconSpacing = 10;
    // One hidden item of each of two types, one with an empty name, so the round trip covers the
    // list as well as the plain fields.
    configuration.hiddenItems = {{"/apps/a.desktop", "A", LiveDockItemType::application},
                                 {"nativeDock.spacer.persistent-apps.7", "", LiveDockItemType::spacer}};
    const auto text = writeJson(Coder<LiveDockConfiguration>::encode(configuration));
    EXPECT_EQ(decodeJsonText<LiveDockConfiguration>(text), configuration);
    // Equal configurations must hash alike, or a hashed container would treat a reloaded one as a
    // different key.
    EXPECT_EQ(std::hash<LiveDockConfiguration>{}(decodeJsonText<LiveDockConfiguration>(text)),
              std::hash<LiveDockConfiguration>{}(configuration));
}

TEST(LiveDockConfigurationCoding, TheRegistryFallsBackToTheDefaultWithANewId) {
    WidgetRegistry registry;
    registry.registerWidget<LiveDockWidget>();
    const auto factory = registry.factory("com.wharfside.widget.livedock");
    ASSERT_TRUE(factory);
    const Uuid stored = Uuid::generate();
    // The missing iconSpacing makes the decoder throw. The mode and the indicator setting differ
    // from the defaults, so any value kept from this text would show up below.
    const std::string withoutSpacing =
        "{\"id\":\"" + stored.toString() + "\",\"mode\":\"Full Dock\",\"showRunningIndicators\":false}";
    const Uuid widgetID = Uuid::generate();
    const AnyDockWidget widget = (*factory)(widgetID, bytesFromString(withoutSpacing));
    // The cast throws if the widget holds a configuration of another type, which would fail the
    // test.
    const auto configuration = std::any_cast<LiveDockConfiguration>(widget.configuration());
    EXPECT_EQ(widget.id(), widgetID);
    // The whole stored configuration is given up, its id included, while the widget itself keeps
    // the id passed to the factory.
    EXPECT_NE(configuration.id, stored);
    EXPECT_EQ(configuration.mode, LiveDockMode::runningApps);
    EXPECT_TRUE(configuration.showRunningIndicators);
    EXPECT_EQ(configuration.iconSpacing, 4.0);
    // The template shows the same default mode, written as its stored text and not as a number.
    const Json templ = registry.automationTemplate("com.wharfside.widget.livedock");
    EXPECT_EQ(templ["mode"], "Running Apps");
    EXPECT_EQ(templ["hiddenItems"], Json::array());
    EXPECT_EQ(registry.metadata("com.wharfside.widget.livedock")->displayName, "Live Dock");
}

// Checks where a spacer's stable ID comes from. A GUID in the tile wins over its position, so a
// spacer with one keeps its identity when the tiles around it move.
TEST(LiveDockSpacers, TakeTheirIdentityFromTheTile) {
    struct Case {
        Json tile;
        const char* section;
        std::size_t index;
        std::optional<std::string> stableID;
        double width;
    };
    // The second tile sits at index 4 but ends in 12345, its GUID. A GUID may be a number or a
    // text; the boolean doesn't count as one, so that tile falls back to index-3. The small spacer
    // takes half an icon, the others a whole one.
    const std::vector<Case> cases = {
        {{{"tile-type", "spacer-tile"}},
         "persistent-others",
         0,
         "nativeDock.spacer.persistent-others.index-0",
         1.0},
        {{{"tile-type", "small-spacer-tile"}, {"GUID", 12345}},
         "persistent-apps",
         4,
         "nativeDock.spacer.persistent-apps.12345",
         0.5},
        {{{"tile-type", "flex-spacer-tile"}, {"GUID", "A-B"}},
         "persistent-apps",
         2,
         "nativeDock.spacer.persistent-apps.A-B",
         1.0},
        {{{"tile-type", "spacer-tile"}, {"GUID", true}},
         "persistent-apps",
         3,
         "nativeDock.spacer.persistent-apps.index-3",
         1.0},
        {{{"tile-type", "file-tile"}}, "persistent-apps", 0, std::nullopt, 0},
        {{{"tile-type", 7}}, "persistent-apps", 0, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const auto item = makeLiveDockSpacerItem(c.tile, c.section, c.index);
        ASSERT_EQ(item.has_value(), c.stableID.has_value()) << c.tile.dump();
        // Tiles of another kind, or with a type that isn't text, yield no item and are done here.
        if (!item) continue;
        EXPECT_EQ(item->stableID, *c.stableID);
        EXPECT_EQ(item->id, LiveDockItem::stableUUID(*c.stableID));
        EXPECT_EQ(item->spacerWidthMultiplier, c.width);
        EXPECT_TRUE(item->isPinned);
        EXPECT_EQ(item->type, LiveDockItemType::spacer);
    }
}

// Indexes are positions in the stored list. If tiles that give no item were left out of the count,
// the spacer's fallback ID would change from index-1 to index-0.
TEST(LiveDockSpacers, ATileThatYieldsNothingKeepsTheIndexesAfterIt) {
    DockFixture dock;
    dock.setTiles(
        "persistent-apps",
        Json::array({{{"tile-type", "recents-tile"}, {"tile-data", Json::object()}}, testing::spacerTile()}));
    const auto tiles = LiveDockLists::tiles(dock.sources(), "persistent-apps");
    // Both tiles come back, including the kind that makeTileItem turns down, so the caller can
    // pass on the true position.
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_FALSE(LiveDockLists::makeTileItem(dock.sources(), tiles[0], "persistent-apps", 0, {}, {}));
    EXPECT_EQ(LiveDockLists::makeTileItem(dock.sources(), tiles[1], "persistent-apps", 1, {}, {})->stableID,
              "nativeDock.spacer.persistent-apps.index-1");
}

// Equality covers what a viewer would notice. A new picture or bundle identifier leaves two items
// equal, while a different notification count or process doesn't.
TEST(LiveDockItemEquality, IgnoresThePictureButNotWhatIsShown) {
    LiveDockItem a = application("/apps/a.desktop", "a");
    LiveDockItem b = a;
    b.icon = std::make_shared<const QImage>(4, 4, QImage::Format_ARGB32);
    b.bundleID = "other";
    EXPECT_EQ(a, b);
    b.notificationCount = 3;
    EXPECT_NE(a, b);
    // Resets the copy, so that the process identifier is the sole difference in the last check.
    b = a;
    b.processIdentifier = 42;
    EXPECT_NE(a, b);
}

// An item is dropped when the user hid it or when the host dock already holds the same
// application. The order of the remaining items is kept.
TEST(LiveDockVisibility, DropsHiddenItemsAndWhatTheHostDockHolds) {
    DockFixture fixture;
    const std::string files = fixture.entry("files");
    const std::string editor = fixture.entry("editor");
    std::filesystem::create_symlink(files, fixture.root() / "link.desktop");
    const std::string link = (fixture.root() / "link.desktop").string();

    LiveDockItem folder;
    folder.stableID = folder.path = "/home/u/Documents";
    folder.name = "Documents";
    folder.type = LiveDockItemType::folder;
    // A bundle identifier of nothing but white space must count as none, so this item is compared
    // by its path.
    LiveDockItem blankID = application(editor, "  \n");
    const std::vector<LiveDockItem> items = {application(files, "files"), blankID, folder,
                                             spacer("nativeDock.spacer.persistent-apps.1")};

    struct Case {
        const char* name;
        std::set<std::string> hidden;
        std::vector<DockItem> dock;
        std::vector<std::string> shown;
    };
    // The host dock's path is trimmed and its link resolved before comparing, so the link with a
    // trailing space still matches files. In the blank identifier case the editor goes by its
    // path, and files stays because the blank identifier and empty path of F match nothing else. A
    // host folder with the same path as a live dock folder hides nothing.
    const std::vector<Case> cases = {
        {"nothing hidden", {}, {}, {"files", "editor", "Documents", "|"}},
        {"hidden by bundle identifier", {"files"}, {}, {"editor", "Documents", "|"}},
        {"hidden by the folder's path", {"/home/u/Documents"}, {}, {"files", "editor", "|"}},
        {"hidden spacer", {"nativeDock.spacer.persistent-apps.1"}, {}, {"files", "editor", "Documents"}},
        {"host dock holds it through a link",
         {},
         {DockItem("Files", link + " ", DockItemType::application)},
         {"editor", "Documents", "|"}},
        {"host dock names its identifier",
         {},
         {DockItem("E", "", DockItemType::application, std::string("files"))},
         {"editor", "Documents", "|"}},
        {"a blank identifier compares by path",
         {},
         {DockItem("E", editor, DockItemType::application),
          DockItem("F", "", DockItemType::application, "  \n")},
         {"files", "Documents", "|"}},
        {"host folders are no applications",
         {},
         {DockItem("D", "/home/u/Documents", DockItemType::folder)},
         {"files", "editor", "Documents", "|"}},
    };
    for (const auto& c : cases) {
        // The host dock's items are first reduced to match keys, against which each live dock item
        // is then compared.
        const auto shown = visibleLiveDockItems(items, c.hidden, dockItemMatchKeys(c.dock));
        EXPECT_EQ(testing::namesOf(shown), c.shown) << c.name;
    }
}

// Width is the icons, plus each spacer's share of an icon, plus one gap fewer than there are
// items. An empty list still takes one icon.
TEST(LiveDockWidth, IsTheItemsAndTheirGapsOrOneIcon) {
    const auto apps = [](int count) {
        std::vector<LiveDockItem> items;
        for (int i = 0; i < count; ++i)
            items.push_back(application("/apps/" + std::to_string(i) + ".desktop"));
        return items;
    };
    auto five = apps(5);
    five.push_back(spacer("s", 0.5));
    auto three = apps(3);
    three.push_back(spacer("s", 0.5));
    // Five icons of 48 make 240, the half spacer 24 and the five gaps of 4 make 20: 284 in all.
    // With three icons it is 144 + 24 + 12 = 180.
    EXPECT_EQ(liveDockWidth(five, 48, 4), 284);
    EXPECT_EQ(liveDockWidth(three, 48, 4), 180);
    EXPECT_EQ(liveDockWidth({}, 48, 4), 48);
    // Only spacers are narrower: another kind carrying a share still takes one icon.
    auto wide = apps(1);
    wide.front().spacerWidthMultiplier = 0.5;
    EXPECT_EQ(liveDockWidth(wide, 48, 4), 48);

    // The widget measures what its view stored, one icon before that.
    LiveDockDataSource source({});
    const LiveDockWidget widget{Uuid::generate(), {}};
    // Nothing has been stored for this id yet, so the size is a single icon.
    EXPECT_EQ(widget.renderSize(48, DockOrientation::vertical), 48);
    // The list is stored under the widget's id, and renderSize then measures these items: three
    // icons and a half spacer.
    source.setVisibleItems(widget.id, three);
    EXPECT_EQ(widget.renderSize(48, DockOrientation::horizontal), 180);
    // The result is the length along the dock, so the orientation doesn't change it.
    EXPECT_EQ(widget.renderSize(48, DockOrientation::vertical), 180);
}

// The three ways to match are tried in order over the whole candidate list, not candidate by
// candidate: a path match further down beats a process match at the top.
TEST(LiveDockMatching, PrefersPathThenProcessThenIdentifier) {
    DockFixture fixture;
    const std::string mail = fixture.entry("mail");
    std::filesystem::create_symlink(mail, fixture.root() / "mail-link.desktop");
    using Candidate = LiveDockRunningApplicationMatchCandidate;
    // All three share the identifier "mail", so the identifier alone leads to the first. The third
    // reaches the real file through a link, and the first has no path at all.
    const std::vector<Candidate> candidates = {{std::nullopt, "mail", 10},
                                               {fixture.entry("other"), "mail", 11},
                                               {(fixture.root() / "mail-link.desktop").string(), "mail", 12}};
    LiveDockItem byPath = application(mail, "mail");
    // Process 10 points to candidate 0, while the path points to candidate 2; the expected 2 shows
    // that the path wins.
    byPath.processIdentifier = 10;
    LiveDockItem byProcess = application("/gone/mail.desktop");
    byProcess.processIdentifier = 11;
    LiveDockItem byIdentifier = application("/gone/mail.desktop", "mail");
    LiveDockItem folder = byPath;
    // The copy keeps a path and a process that would both match, yet a folder is never taken for a
    // running application.
    folder.type = LiveDockItemType::folder;
    EXPECT_EQ(runningApplicationMatchIndex(byPath, candidates), 2u);
    EXPECT_EQ(runningApplicationMatchIndex(byProcess, candidates), 1u);
    EXPECT_EQ(runningApplicationMatchIndex(byIdentifier, candidates), 0u);
    EXPECT_EQ(runningApplicationMatchIndex(folder, candidates), std::nullopt);
    EXPECT_EQ(runningApplicationMatchIndex(application("/gone/x.desktop"), candidates), std::nullopt);
    EXPECT_EQ(runningApplicationMatchIndex(byPath, {}), std::nullopt);
}

// Spacers are no part of the order on screen, so they are put back by their pinned neighbours:
// before the next one if it is shown, otherwise after the previous one, otherwise near the front.
TEST(LiveDockSpacerPlacement, PutsEachSpacerBesideItsPinnedNeighbour) {
    const LiveDockItem a = application("/apps/A.desktop"), b = application("/apps/B.desktop"),
                       c = application("/apps/C.desktop");
    LiveDockItem files = application("/apps/files.desktop", "files");
    const LiveDockItem s1 = spacer("S1"), s2 = spacer("S2");
    struct Case {
        const char* name;
        std::vector<LiveDockItem> ordered, pinned;
        std::vector<std::string> expected;
    };
    // Spacers have no name here, so their stable ID stands in for it and the expected lists can
    // tell S1 from S2.
    const auto ids = [](const std::vector<LiveDockItem>& items) {
        std::vector<std::string> out;
        for (const auto& item : items)
            out.push_back(item.type == LiveDockItemType::spacer ? item.stableID : item.name);
        return out;
    };
    // In the third case the screen shows B before A, the reverse of the pinned order. S1 goes
    // before its next neighbour B and so lands at the front, although its previous neighbour A is
    // shown too. In the fourth, S1 and S2 have no pinned application to hold on to; they follow
    // the file manager and keep their own order.
    const std::vector<Case> cases = {
        {"next neighbour missing: after the previous", {c, a}, {a, s1, b}, {"C", "A", "S1"}},
        {"before the next neighbour", {c, a, b}, {s1, a, b}, {"C", "S1", "A", "B"}},
        {"next neighbour wins", {b, a}, {a, s1, b}, {"S1", "B", "A"}},
        {"no anchor: after a leading file manager, in order",
         {files, a},
         {s1, s2},
         {"files", "S1", "S2", "A"}},
        {"no anchor, empty list", {}, {s1}, {"S1"}},
    };
    // The last argument is the file manager's bundle identifier, which lets the function recognise
    // a leading file manager in the list.
    for (const auto& c : cases)
        EXPECT_EQ(ids(reinsertLiveDockSpacers(c.ordered, c.pinned, std::string("files"))), c.expected)
            << c.name;
}

}  // namespace
}  // namespace wharfside
