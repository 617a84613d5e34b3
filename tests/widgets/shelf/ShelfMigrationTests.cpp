/*
 * Builds old shelf layouts on disk, runs migrateLegacyShelves over them and reads the shared shelf
 * back through the storage service. There are two sources: the oldest single folder, which is
 * copied into the personal shelf, and a folder per widget, which is merged into the shared shelf
 * of its kind. The docks passed in decide whether a source is looked at. A finished run leaves a
 * marker file and is not repeated, so tests run the migration again or count log entries. The old
 * files must still be there afterwards.
 */
#include <gtest/gtest.h>

#include "ShelfTestSupport.h"
#include "widgets/shelf/ShelfLegacyMigration.h"

namespace wharfside::testing {
namespace {

using Docks = std::vector<DockDataV5::DockConfiguration>;

// Puts all widgets into one dock. An empty list still gives one dock, just without elements, so
// the caller never passes an empty vector of docks.
Docks docksWith(const std::vector<std::pair<std::string, Uuid>>& widgets) {
    DockDataV5::DockConfiguration dock;
    for (const auto& [identifier, id] : widgets)
        dock.elements.push_back({DockDataV5::WidgetData{id, identifier, {}}});
    return {dock};
}

const char* const kPersonal = "com.wharfside.widget.shelf";
const char* const kCloud = "com.wharfside.widget.shelf.cloud";

// The oldest layout: "shelf" with three entries, the second of which lost its file.
struct OldestShelf {
    // Each file is stored under storedFileName and holds its original name as text: OLD_a.txt
    // contains "a.txt". The items stay in memory so that a test can compare the generated ids with
    // the copied ones.
    explicit OldestShelf(const ShelfFolders& folders) {
        const fs::path files = folders.support / "shelf" / "files";
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            ShelfItem item;
            item.id = Uuid::generate();
            item.originalPath = "/home/u/" + std::string(name);
            item.originalName = name;
            item.storedFileName = "OLD_" + std::string(name);
            item.dateAdded = folders.clock.now();
            // Gives the copy something to drop: the copied entry must come out without a cloud id.
            item.cloudFileID = "ignored";
            // The name is a char pointer, so it is wrapped in a string to compare the text and not
            // the address.
            if (std::string(name) != "b.txt") folders.write(files / item.storedFileName, name);
            items.push_back(item);
        }
        list = folders.support / "shelf" / "metadata.json";
        folders.write(list, writeJson(encodeJson(items)));
    }
    std::vector<ShelfItem> items;
    fs::path list;
};

// Keeps the list order, so a comparison with the result also checks the order of the entries.
std::vector<std::string> namesOf(const std::vector<ShelfItem>& items) {
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.originalName);
    return names;
}

TEST(ShelfMigration, TheOldestLayoutIsCopiedOnceIntoThePersonalShelfAndStaysAsItWas) {
    ShelfFolders folders;
    const OldestShelf oldest(folders);
    // Read before the migration runs, so that the comparison further down shows the old list
    // unchanged byte for byte.
    const std::string oldList = ShelfFolders::read(oldest.list);
    const ShelfLegacyMigration migration(folders.files);
    // The widgets have random ids, yet the copied entries must carry the shared id of the personal
    // shelf.
    const auto docks = docksWith({{kPersonal, Uuid::generate()}, {kCloud, Uuid::generate()}});
    migration.migrateLegacyShelves(docks);

    const auto storage = folders.storage();
    const auto copied = storage.loadMetadata();
    // Three entries are listed, but b.txt has no file and is left out, which is why the log line
    // below says items=2.
    EXPECT_EQ(namesOf(copied), (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_EQ(copied[0].id, oldest.items[0].id);
    EXPECT_EQ(copied[0].cloudFileID, std::nullopt);
    EXPECT_EQ(copied[0].shelfWidgetID, sharedWidgetID(ShelfKind::personal));
    EXPECT_EQ(ShelfFolders::read(*storage.fileURL(copied[1])), "c.txt");
    EXPECT_EQ(ShelfFolders::read(storage.scopeDirectory() / ShelfLegacyMigration::kCopyMarker), "copied\n");
    // The folder named by kCopyFolder must not be left behind once the copy has succeeded.
    EXPECT_FALSE(fs::exists(storage.scopeDirectory() / ShelfLegacyMigration::kCopyFolder));
    EXPECT_TRUE(folders.logged("legacy.copy.success widgetID=00000000-0000-0000-0000-000000000001 items=2"));
    EXPECT_EQ(ShelfFolders::read(oldest.list), oldList);
    EXPECT_EQ(ShelfFolders::read(folders.support / "shelf" / "files" / "OLD_a.txt"), "a.txt");

    // The second run gets the same docks. Neither the count of success entries nor the text of the
    // list may change, so a repeated copy would show in both.
    const std::string shared = ShelfFolders::read(storage.metadataFile());
    migration.migrateLegacyShelves(docks);
    EXPECT_EQ(folders.count("legacy.copy.success"), 1u);
    EXPECT_EQ(ShelfFolders::read(storage.metadataFile()), shared);
}

TEST(ShelfMigration, TheOldestLayoutIsLookedAtOnlyForAPersonalShelfWithoutAListOfItsOwn) {
    // Without a personal shelf in the docks nothing may happen, even when a cloud shelf is there.
    // The last case uses the shared id as the widget's own id, which must not keep the copy from
    // running.
    for (const auto& [docks, copies] : std::vector<std::pair<Docks, bool>>{
             {docksWith({}), false},
             {docksWith({{"com.wharfside.widget.trash", Uuid::generate()}}), false},
             {docksWith({{kCloud, Uuid::generate()}}), false},
             {docksWith({{kPersonal, sharedWidgetID(ShelfKind::personal)}}), true},
         }) {
        // Each case gets new folders, so a marker or list left by one case cannot decide the next.
        ShelfFolders folders;
        const OldestShelf oldest(folders);
        ShelfLegacyMigration(folders.files).migrateLegacyShelves(docks);
        // Checked before the storage is used, so that only the migration can have made the folder.
        EXPECT_EQ(fs::exists(folders.support / "shelves"), copies);
        EXPECT_EQ(folders.storage().loadMetadata().size(), copies ? 2u : 0u);
    }
    // A personal shelf that has its own list is only marked.
    ShelfFolders folders;
    const OldestShelf oldest(folders);
    const auto storage = folders.storage();
    storage.ensureDirectories();
    // A saved empty list still counts as a list of its own. The two entries that could be copied
    // must therefore stay out, and the marker is set all the same.
    storage.saveMetadata({});
    ShelfLegacyMigration(folders.files).migrateLegacyShelves(docksWith({{kPersonal, Uuid::generate()}}));
    EXPECT_TRUE(storage.loadMetadata().empty());
    EXPECT_TRUE(fs::exists(storage.scopeDirectory() / ShelfLegacyMigration::kCopyMarker));
}

TEST(ShelfMigration, ACopyWhoseListCannotBeSavedIsNotMarkedAndIsDoneAgainNextTime) {
    ShelfFolders folders;
    const OldestShelf oldest(folders);
    const auto storage = folders.storage();
    storage.ensureDirectories();
    // A list that leads nowhere cannot be written, though nothing is there yet.
    fs::create_symlink(folders.root / "nowhere" / "metadata.json", storage.metadataFile());
    const ShelfLegacyMigration migration(folders.files);
    const auto docks = docksWith({{kPersonal, Uuid::generate()}});
    // The failure must be logged and not thrown: an exception leaving this call would fail the
    // test.
    migration.migrateLegacyShelves(docks);
    EXPECT_FALSE(fs::exists(storage.scopeDirectory() / ShelfLegacyMigration::kCopyMarker));
    EXPECT_TRUE(
        folders.logged("legacy.copy.error widgetID=00000000-0000-0000-0000-000000000001 "
                       "error=metadata_not_saved"));

    // Removes the link itself, not what it points to. The list can now be written, and because no
    // marker was set the second run does the whole copy.
    fs::remove(storage.metadataFile());
    migration.migrateLegacyShelves(docks);
    EXPECT_EQ(namesOf(storage.loadMetadata()), (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_TRUE(fs::exists(storage.scopeDirectory() / ShelfLegacyMigration::kCopyMarker));
}

TEST(ShelfMigration, APerWidgetShelfIsMergedAfterTheSharedEntriesOnceWithoutItsCloudIdentity) {
    ShelfFolders folders;
    const auto storage = folders.storage(ShelfKind::cloud);
    const ShelfItem shared = storedItem(folders, "mine.txt", ShelfKind::cloud);
    storage.saveMetadata({shared});

    const Uuid widget = Uuid::generate();
    // The old folder of a widget lies in the same scope as the shared one, but under the widget's
    // own id.
    const fs::path folder = storage.scopeDirectory(ShelfKind::cloud, widget);
    std::vector<ShelfItem> entries;
    // Three situations: a stored name the shared shelf already has, a new file, and an entry whose
    // file is missing. Only the second may be added.
    for (const auto& [name, stored, present] :
         std::vector<std::tuple<std::string, std::string, bool>>{{"mine.txt", shared.storedFileName, true},
                                                                 {"new.txt", "W_new.txt", true},
                                                                 {"lost.txt", "W_lost.txt", false}}) {
        ShelfItem entry;
        entry.id = Uuid::generate();
        entry.originalName = name;
        entry.storedFileName = stored;
        entry.cloudFileID = "r-" + name;
        entry.cloudSyncStatus = ShelfCloudSyncStatus::synced;
        entry.shelfKind = ShelfKind::cloud;
        entry.shelfWidgetID = widget;
        // The text differs from that of the shared file, so an overwritten mine.txt would read
        // "widget mine.txt" below.
        if (present) folders.write(folder / "files" / stored, "widget " + name);
        entries.push_back(entry);
    }
    folders.write(folder / "metadata.json", writeJson(encodeJson(entries)));

    const ShelfLegacyMigration migration(folders.files);
    // The same widget is listed twice, yet its folder must be merged once. The save count below
    // would be higher if the second mention wrote the list again.
    migration.migrateLegacyShelves(docksWith({{kCloud, widget}, {kCloud, widget}}));
    const auto merged = storage.loadMetadata();
    EXPECT_EQ(namesOf(merged), (std::vector<std::string>{"mine.txt", "new.txt"}));
    EXPECT_EQ(ShelfFolders::read(*storage.fileURL(merged[0])), "mine.txt");
    // The entry keeps its id through the merge, while its cloud id is dropped, its status falls
    // back to localOnly and its folder id becomes the shared one.
    EXPECT_EQ(merged[1].id, entries[1].id);
    EXPECT_EQ(merged[1].cloudFileID, std::nullopt);
    EXPECT_EQ(merged[1].cloudSyncStatus, ShelfCloudSyncStatus::localOnly);
    EXPECT_EQ(merged[1].shelfWidgetID, sharedWidgetID(ShelfKind::cloud));
    EXPECT_EQ(ShelfFolders::read(folder / ShelfLegacyMigration::kMergeMarker), "merged\n");
    EXPECT_EQ(folders.count("metadata.save.success"), 2u);  // the shared list's own, then the merge's
    EXPECT_TRUE(fs::exists(folder / "files" / "W_new.txt"));
}

}  // namespace
}  // namespace wharfside::testing
