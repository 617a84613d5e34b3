/*
 * Checks how stored tiles, running applications and the file manager are merged into dock lists,
 * and how the order on screen is read from a dock's element tree. The list tests write tiles
 * through DockFixture, add running applications and compare the resulting names, where a
 * "(pinned)" suffix shows that the name came from a tile. The order tests replace the dock process
 * with FakeDockTree, an in-memory map of elements. The two halves meet in DockOrderedApplication:
 * the reader produces such a list, and fullDockItems takes one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "../../support/FixturePaths.h"
#include "LiveDockFixtures.h"
#include "widgets/livedock/LiveDockDockOrder.h"

namespace wharfside {
namespace {

using testing::applicationTile;
using testing::DockFixture;
using testing::namesOf;
using testing::spacerTile;

// The label and the identifier both differ from what running() gives for the same name, while the
// path is the same. An expected name thus tells which side supplied it.
Json tileOf(const DockFixture& dock, const std::string& name) {
    return applicationTile(dock.entry(name), name + " (pinned)", name + ".desktop");
}

// Without a label the key is left out altogether, so the item's name has to come from the path.
Json folderTile(const std::string& path, std::optional<std::string> label = {}) {
    Json data = {{"file-data", {{"_CFURLString", testing::fileUrl(path)}}}};
    if (label) data["file-label"] = *label;
    return {{"tile-type", "directory-tile"}, {"tile-data", data}};
}

TEST(LiveDockRunningApps, PinnedApplicationsLeadInTheDocksOrder) {
    DockFixture dock;
    // The running applications are listed out of order on purpose: the tiles put P before Q, and
    // the spacer between them adds no item to this list.
    dock.setTiles("persistent-apps", Json::array({tileOf(dock, "P"), spacerTile(), tileOf(dock, "Q")}));
    auto helper = dock.running("helper", 9);
    // An application that isn't regular is left out, so helper is missing from the expected names.
    helper.isRegular = false;
    auto sources = dock.sources(
        {dock.running("T", 1), dock.running("Q", 2), dock.running("P", 3), dock.running("n", 4), helper});
    const auto items = LiveDockLists::runningApplicationItems(sources);
    // P and Q carry their running names, not the tile labels. The rest sort without regard to
    // case: n comes before T, although byte order would put the capital first.
    EXPECT_EQ(namesOf(items), (std::vector<std::string>{"P", "Q", "n", "T"}));
    for (const auto& item : items) {
        EXPECT_EQ(item.isPinned, item.name == "P" || item.name == "Q") << item.name;
        EXPECT_TRUE(item.isRunning);
        EXPECT_TRUE(item.processIdentifier);
    }
    // Without a readable domain nothing is pinned and names decide.
    sources.preferences = nullptr;
    EXPECT_EQ(namesOf(LiveDockLists::runningApplicationItems(sources)),
              (std::vector<std::string>{"n", "P", "Q", "T"}));
}

// Builds the list from preferences alone, with no order from the screen. Sections follow one
// another: file manager, pinned tiles, running applications without a tile, then the other tiles.
TEST(LiveDockFullDockFromPreferences, FileManagerFirstThenPinnedThenRunningOldestFirst) {
    DockFixture dock;
    const std::string files = dock.entry("files");
    // Two tiles here must not give a second item: the file manager's own tile, since the file
    // manager already leads the list, and the repeated A.
    dock.setTiles("persistent-apps",
                  Json::array({tileOf(dock, "A"), applicationTile(files, "Files tile", "files.desktop"),
                               tileOf(dock, "A"), spacerTile("small-spacer-tile"), tileOf(dock, "B")}));
    dock.setTiles("persistent-others", Json::array({folderTile("/home/u/Documents.d"), spacerTile(),
                                                    folderTile("/home/u/Work", "Work")}));
    // B has a tile and so stays in the pinned part. The others sort by launch time, 100 before
    // 300, and the one with no known time goes ahead of both.
    auto sources = dock.sources({dock.running("late", 5, 300.0), dock.running("B", 6, 10.0),
                                 dock.running("early", 7, 100.0), dock.running("unknown", 8)});
    sources.fileManager = LiveDockFileManager{files, "files", "Files"};
    const auto items = LiveDockLists::fullDockItemsFromPreferences(sources);
    EXPECT_EQ(namesOf(items), (std::vector<std::string>{"Files", "A (pinned)", "|", "B (pinned)", "unknown",
                                                        "early", "late", "Documents.d", "|", "Work"}));
    EXPECT_TRUE(items[0].isPinned);
    EXPECT_FALSE(items[0].isRunning);
    EXPECT_FALSE(items[0].processIdentifier);
    // A pinned application that runs is marked as running but carries no process identifier in
    // this list, unlike early below, which comes from the running applications and has 7.
    EXPECT_TRUE(items[3].isRunning);
    EXPECT_FALSE(items[3].processIdentifier);
    EXPECT_FALSE(items[5].isPinned);
    EXPECT_EQ(items[5].processIdentifier, 7);
    // The index counts within the tile's own section: the spacer is item 8 of the whole list but
    // position 1 of persistent-others.
    EXPECT_EQ(items[8].stableID, "nativeDock.spacer.persistent-others.index-1");

    // A missing file manager is left out; a missing domain gives nothing.
    sources.fileManager = LiveDockFileManager{(dock.root() / "gone.desktop").string(), "gone", "Gone"};
    // The path names no existing file, so the list begins with the first pinned tile.
    EXPECT_EQ(namesOf(LiveDockLists::fullDockItemsFromPreferences(sources)).front(), "A (pinned)");
    sources.preferences = nullptr;
    EXPECT_TRUE(LiveDockLists::fullDockItemsFromPreferences(sources).empty());
}

// Merges the order on screen with the stored tiles and the running applications. The order decides
// the places, while tiles and processes decide which of its entries stay.
TEST(LiveDockFullDockInOrder, FollowsTheScreenAndKeepsWhatIsPinnedOrRunning) {
    DockFixture dock;
    const std::string files = dock.entry("files");
    dock.setTiles("persistent-apps",
                  Json::array({tileOf(dock, "A"), spacerTile(), tileOf(dock, "B"), tileOf(dock, "Removed")}));
    dock.setTiles("persistent-others", Json::array({folderTile("/home/u/Work", "Work")}));
    auto sources = dock.sources({dock.running("B", 2), dock.running("R", 3), dock.running("files", 4)});
    sources.fileManager = LiveDockFileManager{files, "files", "Files"};
    // Entries carry a path and no identifier, so they have to be matched by path. entry() also
    // creates the file, so recent-only isn't dropped for want of one.
    const auto at = [&](const std::string& name) {
        return DockOrderedApplication{dock.entry(name), std::nullopt};
    };
    // B is listed twice and kept at its first place. Removed has a tile but isn't listed here, so
    // it gets no item.
    const std::vector<DockOrderedApplication> order = {at("files"), at("B"), at("A"),
                                                       at("R"),     at("B"), at("recent-only")};
    const auto items = LiveDockLists::fullDockItems(sources, order);
    // The spacer goes back before its next pinned neighbour as the screen shows it; the removed
    // application and the one the dock shows only as recent are left out.
    EXPECT_EQ(namesOf(items), (std::vector<std::string>{"files", "|", "B", "A (pinned)", "R", "Work"}));
    // The running file manager is the running application, not pinned without a tile of its own.
    EXPECT_EQ(items[0].processIdentifier, 4);
    // B is both pinned and running: it takes the running name yet stays marked as pinned.
    EXPECT_FALSE(items[0].isPinned);
    EXPECT_TRUE(items[2].isPinned);
    EXPECT_FALSE(items[3].isRunning);
    EXPECT_FALSE(items[4].isPinned);

    // Not running, the file manager is the desktop's own entry: pinned, without a process.
    sources.running = {dock.running("R", 3)};
    // Neither A nor B is in this order, so the spacer has no neighbour left to stand beside and
    // goes right after the leading file manager.
    const auto quiet = LiveDockLists::fullDockItems(sources, {at("files"), at("R")});
    // Stops the test on a mismatch, because the checks below index into the list.
    ASSERT_EQ(namesOf(quiet), (std::vector<std::string>{"Files", "|", "R", "Work"}));
    EXPECT_TRUE(quiet[0].isPinned);
    EXPECT_FALSE(quiet[0].processIdentifier);
}

// Runs one tile of each kind through makeTileItem. A case without a type expects no item at all,
// and its remaining texts are not compared.
TEST(LiveDockTiles, ReadEachKindOfTile) {
    DockFixture dock;
    const std::string app = dock.entry("viewer");
    struct Case {
        const char* name;
        Json tile;
        std::optional<LiveDockItemType> type;
        std::string itemName, path, stableID;
    };
    // Names follow the kind: a document loses its extension and a folder keeps it, so Photos.old
    // stays whole. File URLs are percent-decoded, turning My%20Notes.txt into the path ending in
    // "My Notes.txt", while a web address is kept as written.
    const std::vector<Case> cases = {
        {"application with a trailing slash",
         {{"tile-type", "file-tile"},
          {"tile-data", {{"file-data", {{"_CFURLString", testing::fileUrl(app) + "/"}}}}}},
         LiveDockItemType::application,
         "viewer",
         app,
         liveDockNormalizedPath(app)},
        {"document",
         {{"tile-type", "file-tile"},
          {"tile-data", {{"file-data", {{"_CFURLString", "file:///home/u/My%20Notes.txt"}}}}}},
         LiveDockItemType::file,
         "My Notes",
         "/home/u/My Notes.txt",
         "/home/u/My Notes.txt"},
        {"folder keeps its extension", folderTile("/home/u/Photos.old"), LiveDockItemType::folder,
         "Photos.old", "/home/u/Photos.old", "/home/u/Photos.old"},
        {"address without a label",
         {{"tile-type", "url-tile"},
          {"tile-data", {{"url", {{"_CFURLString", "https://example.org/a?b=c"}}}}}},
         LiveDockItemType::url,
         "URL",
         "https://example.org/a?b=c",
         "https://example.org/a?b=c"},
        {"no tile data", {{"tile-type", "file-tile"}}, std::nullopt, "", "", ""},
        {"URL of another type",
         {{"tile-type", "file-tile"}, {"tile-data", {{"file-data", {{"_CFURLString", 5}}}}}},
         std::nullopt,
         "",
         "",
         ""},
        {"unknown kind",
         {{"tile-type", "recents-tile"}, {"tile-data", Json::object()}},
         std::nullopt,
         "",
         "",
         ""},
    };
    for (const auto& c : cases) {
        const auto item = LiveDockLists::makeTileItem(dock.sources(), c.tile, "persistent-others", 0, {}, {});
        // Has to stop the test here, since the lines below read both optionals without a check.
        ASSERT_EQ(item.has_value(), c.type.has_value()) << c.name;
        if (!item) continue;
        EXPECT_EQ(item->type, *c.type) << c.name;
        EXPECT_EQ(item->name, c.itemName) << c.name;
        EXPECT_EQ(item->path, c.path) << c.name;
        EXPECT_EQ(item->stableID, c.stableID) << c.name;
        // The id must follow from the stable ID alone, which keeps it the same each time the list
        // is rebuilt.
        EXPECT_EQ(item->id, LiveDockItem::stableUUID(c.stableID)) << c.name;
    }
    // A domain whose list holds something other than tiles counts as empty.
    dock.setTiles("persistent-apps", Json::array({tileOf(dock, "A"), "not a tile"}));
    EXPECT_TRUE(LiveDockLists::tiles(dock.sources(), "persistent-apps").empty());
}

// A dock process's element tree, held in memory.
class FakeDockTree final : public DockElementTree {
  public:
    // One element of the tree. Texts left empty mean that the element doesn't offer that
    // attribute.
    struct Node {
        std::optional<std::string> role, url, title;
        std::vector<Element> children;
        // Makes reading the children fail, which is distinct from an element that has none.
        bool childrenFail = false;
    };
    bool trusted = true;
    bool dockRuns = true;
    // Looking up an element that was never set adds an empty node, so a test fills in just the
    // attributes it needs. Element 0 is the dock itself.
    std::map<Element, Node> nodes;

    bool isTrusted() const override { return trusted; }
    std::optional<Element> dockApplication() override {
        return dockRuns ? std::optional<Element>(0) : std::nullopt;
    }
    std::optional<std::vector<Element>> children(Element e) override {
        if (nodes[e].childrenFail) return std::nullopt;
        return nodes[e].children;
    }
    std::optional<std::string> role(Element e) override { return nodes[e].role; }
    std::optional<std::string> urlPath(Element e) override { return nodes[e].url; }
    std::optional<std::string> title(Element e) override { return nodes[e].title; }
    std::optional<std::string> bundleIdentifierAt(const std::string& path) override {
        // The identifier is the file name without its extension, so mail-app.desktop gives
        // mail-app and a link's own name would give mail-link.
        return std::filesystem::path(path).stem().string();
    }
};

TEST(LiveDockOnScreenOrder, ReadsTheDocksListElement) {
    DockFixture dock;
    const std::string mail = dock.entry("mail-app");
    std::filesystem::create_symlink(mail, dock.root() / "mail-link.desktop");
    auto running = dock.running("mail-app", 5);
    // The localized name now differs from the identifier, so the element titled "Mail" can be
    // found by the localized name but not by mail-app.
    running.localizedName = "Mail";
    const std::vector<LiveDockRunningApplication> apps = {dock.running("files", 4), running};

    FakeDockTree tree;
    // The group comes first and the list second, so the list has to be found by its role and not
    // by its place.
    tree.nodes[0].children = {1, 2};
    tree.nodes[1] = {"AXGroup", {}, {}, {}};
    tree.nodes[2] = {"AXList", {}, {}, {10, 11, 12, 13, 14}};
    tree.nodes[10] = {{}, (dock.root() / "mail-link.desktop").string(), {}, {}};
    tree.nodes[11] = {{}, "/home/u/Documents", "Documents", {}};
    tree.nodes[12] = {{}, {}, "Mail", {}};
    tree.nodes[13] = {{}, {}, "files", {}};
    tree.nodes[14] = {{}, {}, "Nobody", {}};
    TreeLiveDockOrder order(tree);
    const auto ordered = order.orderedApplications(apps);
    ASSERT_TRUE(ordered);
    // Element 10 is resolved through the link to the real entry file, and 12 and 13 are matched to
    // running applications by title. The folder and the unknown title give nothing. Mail stays in
    // twice: duplicates are dropped later, when fullDockItems builds its list.
    EXPECT_EQ(*ordered, (std::vector<DockOrderedApplication>{{liveDockNormalizedPath(mail), "mail-app"},
                                                             {mail, "mail-app"},
                                                             {dock.entry("files"), "files"}}));

    // Without a list role the first child stands for the list.
    FakeDockTree plain;
    // A chain without roles: the dock holds 1, which is taken as the list, and 1 holds the single
    // application element 2.
    plain.nodes[0].children = {1};
    plain.nodes[1].children = {2};
    plain.nodes[2].url = mail;
    EXPECT_EQ(TreeLiveDockOrder(plain).orderedApplications(apps)->size(), 1u);

    struct Case {
        const char* name;
        std::function<void(FakeDockTree&)> change;
    };
    // Each change is applied to a fresh copy of the plain tree, which does yield an order, so the
    // change alone causes the failure. An empty result is reported as no order, not as an empty
    // list.
    const std::vector<Case> none = {
        {"not trusted", [](FakeDockTree& t) { t.trusted = false; }},
        {"no dock", [](FakeDockTree& t) { t.dockRuns = false; }},
        {"unreadable children", [](FakeDockTree& t) { t.nodes[0].childrenFail = true; }},
        {"unreadable list", [](FakeDockTree& t) { t.nodes[1].childrenFail = true; }},
        {"empty list", [](FakeDockTree& t) { t.nodes[1].children.clear(); }},
        {"nothing that is an application",
         [](FakeDockTree& t) {
             // The path isn't an application and no running application bears the title, so both
             // ways to identify the element fail.
             t.nodes[2] = {{}, "/home/u/x.txt", "Nobody", {}};
         }},
    };
    for (const auto& c : none) {
        FakeDockTree broken = plain;
        c.change(broken);
        EXPECT_EQ(TreeLiveDockOrder(broken).orderedApplications(apps), std::nullopt) << c.name;
    }
    EXPECT_EQ(NoLiveDockOrder().orderedApplications(apps), std::nullopt);
}

}  // namespace
}  // namespace wharfside
