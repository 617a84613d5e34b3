/*
 * Exercises the shelf storage on real folders: where entries lie, how files come in and go out,
 * and how the list is saved and loaded. An entry's kind and folder id lead to its file, and a
 * stored name that is not a plain file name leads nowhere. Loading drops entries without a file
 * and moves an unreadable list aside, so that a later save cannot destroy it. Failures show up as
 * return values, exceptions and log entries, and the tests check that files outside the shelf stay
 * as they were.
 */
#include <gtest/gtest.h>

#include "ShelfTestSupport.h"

namespace wharfside::testing {
namespace {

TEST(ShelfStorage, ScopesLieBelowTheSupportFolderAndEntriesWithoutAFolderInTheOldestLayout) {
    ShelfFolders folders;
    const auto cloud = folders.storage(ShelfKind::cloud);
    EXPECT_EQ(cloud.scopeDirectory(),
              folders.support / "shelves" / "cloud" / "00000000-0000-0000-0000-000000000002");
    EXPECT_EQ(cloud.filesDirectory(), cloud.scopeDirectory() / "files");
    ShelfItem item;
    item.storedFileName = "X_a.txt";
    // The kind is still missing, so the folder id alone does not lead to a shared shelf and the
    // file is looked for in the oldest layout.
    item.shelfWidgetID = sharedWidgetID(ShelfKind::personal);
    EXPECT_EQ(cloud.fileURL(item), folders.support / "shelf" / "files" / "X_a.txt");
    // Now the entry's own kind and id decide: the cloud service answers with a path in the
    // personal shelf.
    item.shelfKind = ShelfKind::personal;
    EXPECT_EQ(cloud.fileURL(item), folders.storage().filesDirectory() / "X_a.txt");
    // A list anyone of this user may write never leads out of its folder.
    for (const char* name : {"../../victim", "..", ".", "", "a/b"}) {
        item.storedFileName = name;
        EXPECT_EQ(cloud.fileURL(item), std::nullopt) << name;
        EXPECT_FALSE(cloud.removeFile(item)) << name;
    }
    // A file that does not exist has size 0 and is not an error.
    EXPECT_EQ(ShelfStorageService::fileSize(folders.root / "missing"), 0);
}

TEST(ShelfStorage, ALinkIsStoredAsTheContentItLeadsTo) {
    ShelfFolders folders;
    const auto storage = folders.storage();
    const auto original = folders.root / "report.txt";
    folders.write(original, "approved content");
    // Two links to one file, one to be copied and one to be moved.
    fs::create_symlink(original, folders.root / "link-to-report.txt");
    fs::create_symlink(original, folders.root / "moved-link.txt");
    storage.copyFileIntoStore(folders.root / "link-to-report.txt", "A_report.txt");
    storage.moveFileIntoStore(folders.root / "moved-link.txt", "B_report.txt");
    // The stored copies outlive the file the links led to; the moved link is gone, its target stays.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folders.root / "moved-link.txt")));
    EXPECT_EQ(ShelfFolders::read(original), "approved content");
    // If a link had been stored instead of the content, it would now point to nothing and the
    // reads below would fail.
    fs::remove(original);
    for (const char* stored : {"A_report.txt", "B_report.txt"}) {
        EXPECT_FALSE(fs::is_symlink(storage.filesDirectory() / stored)) << stored;
        EXPECT_EQ(ShelfFolders::read(storage.filesDirectory() / stored), "approved content") << stored;
    }
}

TEST(ShelfStorage, AFilesFolderReplacedByALinkTakesNothingInAndGivesNothingUp) {
    ShelfFolders folders;
    const auto storage = folders.storage();
    const auto elsewhere = folders.root / "elsewhere";
    folders.write(elsewhere / "X_a.txt", "not the shelf's");
    // Only the parent is made, because the name of the files folder must still be free for the
    // link.
    fs::create_directories(storage.filesDirectory().parent_path());
    fs::create_directory_symlink(elsewhere, storage.filesDirectory());
    folders.write(folders.root / "new.txt", "new");

    // The copy must fail before anything is written, so the folder behind the link may not contain
    // the new file.
    EXPECT_THROW(storage.copyFileIntoStore(folders.root / "new.txt", "Y_new.txt"),
                 platform::UnsafeFolderError);
    EXPECT_FALSE(fs::exists(elsewhere / "Y_new.txt"));
    ShelfItem item;
    // The name is a plain one and the file exists behind the link, so it is the linked folder that
    // must stop the removal, not the check of the name.
    item.storedFileName = "X_a.txt";
    item.shelfKind = ShelfKind::personal;
    item.shelfWidgetID = sharedWidgetID(ShelfKind::personal);
    ::testing::internal::CaptureStdout();
    // Unlike the copy, the removal reports the refusal by returning false and does not throw.
    EXPECT_FALSE(storage.removeFile(item));
    (void)::testing::internal::GetCapturedStdout();
    EXPECT_EQ(ShelfFolders::read(elsewhere / "X_a.txt"), "not the shelf's");
}

TEST(ShelfStorage, LoadingKeepsTheEntriesWhoseFilesExistAndSavingWritesOneCompactArray) {
    ShelfFolders folders;
    const auto storage = folders.storage();
    // A list that was never saved is empty, but it does not count as a successful load in the log.
    EXPECT_TRUE(storage.loadMetadata().empty());
    EXPECT_EQ(folders.count("metadata.load.success"), 0u);

    std::vector<ShelfItem> items = {storedItem(folders, "a.txt"), storedItem(folders, "gone.txt"),
                                    storedItem(folders, "b.txt")};
    // The file goes, the entry stays. Saving writes all three entries and only loading filters
    // them, hence items=3 and validItems=2 in the log.
    fs::remove(*storage.fileURL(items[1]));
    EXPECT_TRUE(storage.saveMetadata(items));
    const std::string text = ShelfFolders::read(storage.metadataFile());
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(text.find(R"("originalPath":"\/)"), std::string::npos) << text;
    EXPECT_EQ(storage.loadMetadata(), (std::vector<ShelfItem>{items[0], items[2]}));
    EXPECT_TRUE(folders.logged("metadata.save.success items=3"));
    EXPECT_TRUE(folders.logged("metadata.load.success items=3 validItems=2"));

    EXPECT_TRUE(storage.saveMetadata({}));
    // An empty shelf is saved as an empty array and the file is kept, so it can be told from a
    // shelf that never had a list.
    EXPECT_EQ(ShelfFolders::read(storage.metadataFile()), "[]");
}

TEST(ShelfStorage, AnUnreadableListIsSetAsideBeforeAnySaveCanWriteOverIt) {
    // Two entries with one field that cannot be decoded, a text that breaks off, and a valid array
    // whose element is no entry. All four must be treated alike.
    for (const std::string& contents :
         {"[" + entryWith("dateAdded", "\"2025-03-01T10:15:30.500Z\"") + "]",
          "[" + entryWith("fileType", "\"picture\"") + "]", std::string("{\"items\":"), std::string("[1]")}) {
        ShelfFolders folders;
        const auto storage = folders.storage();
        storage.ensureDirectories();
        folders.write(storage.metadataFile(), contents);
        EXPECT_TRUE(storage.loadMetadata().empty()) << contents;
        EXPECT_EQ(folders.count("metadata.load.error"), 1u) << contents;
        // The load above has to come first: it moves the bad list away, and this save then writes
        // a new one in its place.
        EXPECT_TRUE(storage.saveMetadata({}));
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(storage.scopeDirectory()))
            if (entry.path().filename().string().starts_with("metadata.json.unreadable-20250301-101530"))
                aside.push_back(entry.path());
        // Stops here if no file was found, since aside[0] below would otherwise read past the end.
        ASSERT_EQ(aside.size(), 1u) << contents;
        EXPECT_EQ(ShelfFolders::read(aside[0]), contents);
        EXPECT_TRUE(folders.logged("metadata.set_aside file=" + aside[0].filename().string()));
    }
}

TEST(ShelfStorage, AFailedSaveLeavesTheListAsItWasAndSaysSo) {
    ShelfFolders folders;
    const auto storage = folders.storage();
    storage.ensureDirectories();
    // A list that leads to a folder that is not there cannot be replaced.
    fs::create_symlink(folders.root / "nowhere" / "metadata.json", storage.metadataFile());
    // The same failure is reported in two ways: saveMetadata logs it and returns false, while
    // writeMetadata throws.
    EXPECT_FALSE(storage.saveMetadata({storedItem(folders, "a.txt")}));
    EXPECT_THROW(storage.writeMetadata({}), std::system_error);
    const auto entries = folders.entries();
    // Taking the front of an empty list is undefined, so the test must stop before that.
    ASSERT_FALSE(entries.empty());
    EXPECT_TRUE(entries.front().starts_with("metadata.save.error items=1 error=domain=")) << entries.front();
    // The link must not have been replaced by a regular file.
    EXPECT_TRUE(fs::is_symlink(storage.metadataFile()));
}

TEST(ShelfStorage, ADownloadedFileBecomesASyncedEntryOrStaysWhereItWas) {
    ShelfFolders folders;
    const auto storage = folders.storage(ShelfKind::cloud);
    storage.ensureDirectories();
    const auto download = folders.write("dl/tmp123", "twelve bytes");
    // The type comes from the ending whatever its case, so "Tool.DESKTOP" is an application. The
    // given cloud id cf1 becomes the end of originalPath.
    const auto item = storage.importCloudFile(download, "Tool.DESKTOP", "cf1", "u1", "test");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->fileType, ShelfItemType::application);
    EXPECT_EQ(item->originalPath, "brindle-services://storage/cf1");
    EXPECT_EQ(item->cloudSyncStatus, ShelfCloudSyncStatus::synced);
    EXPECT_EQ(item->shelfWidgetID, sharedWidgetID(ShelfKind::cloud));
    EXPECT_TRUE(item->storedFileName.ends_with("_Tool.DESKTOP"));
    EXPECT_EQ(ShelfFolders::read(*storage.fileURL(*item)), "twelve bytes");
    // The download is moved into the shelf, not copied.
    EXPECT_FALSE(fs::exists(download));
    // Taken before the failing import below, so the last entry is that of the successful one. Its
    // size is 12 because "twelve bytes" has twelve characters.
    const auto entries = folders.entries();
    EXPECT_TRUE(entries.back().ends_with(" size=12")) << entries.back();

    // A download that is missing gives no entry and one error in the log, without an exception.
    EXPECT_EQ(storage.importCloudFile(folders.drops / "missing", "x.txt", "cf2", "u1", "test"), std::nullopt);
    EXPECT_EQ(folders.count("local.import_cloud.error"), 1u);
    EXPECT_TRUE(storage.removeFile(*item));
    EXPECT_FALSE(storage.fileExists(*item));
}

}  // namespace
}  // namespace wharfside::testing
