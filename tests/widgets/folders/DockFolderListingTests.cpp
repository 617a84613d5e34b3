/*
 * Checks how a folder on disk becomes an ordered list of items, and how later changes are merged
 * into that list. Each test builds a small folder with FolderFixture, calls listDockFolder with
 * some settings, and compares names, kinds or errors. The last test takes the second route:
 * readDockFolderNames looks only at the changed names and mergeDockFolderChanges works them into
 * the old list. A complete new listing of the same folder is the yardstick there, so the two
 * routes must agree on order and on what is left out.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>

#include "../../support/Locales.h"
#include "FoldersTestSupport.h"
#include "widgets/folders/DockFolderListing.h"

namespace wharfside {
namespace {

using wharfside::testing::systemText;

using testing::FolderFixture;
namespace fs = std::filesystem;

// Keeps the order of the listing, so comparing the result checks sorting as well as which entries
// are present.
std::vector<std::string> names(const DockFolderListing& listing) {
    std::vector<std::string> result;
    for (const auto& item : listing.items) result.push_back(item.name);
    return result;
}

class DockFolderListingTest : public ::testing::Test {
  protected:
    // "Item 10" and "Item 9" tell numeric order from plain character order, which would put "Item
    // 10" first because '1' comes before '9'.
    void SetUp() override {
        fixture.folder("A");
        fixture.folder("Item 10");
        fixture.folder("Item 9");
        fixture.file("b.txt");
        fixture.file(".hidden");
    }
    FolderFixture fixture;
};

TEST_F(DockFolderListingTest, OrdersByTheSettingsAndHidesDotNames) {
    struct Case {
        const char* name;
        bool pinned;
        std::function<void(FolderBrowserSettings&)> edit;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"defaults", true, [](FolderBrowserSettings&) {}, {"A", "Item 9", "Item 10", "b.txt"}},
        {"hidden files shown",
         true,
         [](FolderBrowserSettings& s) { s.showHiddenFiles = true; },
         {"A", "Item 9", "Item 10", ".hidden", "b.txt"}},
        {"descending keeps folders first",
         true,
         [](FolderBrowserSettings& s) { s.descending = true; },
         {"Item 10", "Item 9", "A", "b.txt"}},
        {"folders mixed in",
         true,
         [](FolderBrowserSettings& s) {
             // With folders mixed in, b.txt has to land between the "Item" folders and "A". That
             // holds only if case is ignored: by bytes a lower-case 'b' sorts after 'I', and
             // descending order would then start with b.txt.
             s.foldersFirst = false;
             s.descending = true;
         },
         {"Item 10", "Item 9", "b.txt", "A"}},
        // Reached from an app stack: folders first, names ascending, hidden files never.
        {"not pinned ignores the settings",
         false,
         [](FolderBrowserSettings& s) {
             // Each of these three settings would change the result if it were honoured: .hidden
             // would appear, "Item 10" would lead, or b.txt would move up behind "A". The expected
             // list therefore proves that all three are ignored.
             s.showHiddenFiles = true;
             s.descending = true;
             s.foldersFirst = false;
         },
         {"A", "Item 9", "Item 10", "b.txt"}},
    };
    for (const auto& c : cases) {
        FolderBrowserSettings settings;
        c.edit(settings);
        const auto listing = listDockFolder(fixture.root(), c.pinned, settings, Date{});
        EXPECT_FALSE(listing.error) << c.name;
        EXPECT_EQ(names(listing), c.expected) << c.name;
    }
}

TEST_F(DockFolderListingTest, KindsAndLeftOutEntries) {
    // The target is not created, so the link dangles and must be missing from the listing.
    fs::create_symlink(fixture.root() / "gone", fixture.root() / "dangling");
    // A readable desktop entry is listed under its Name, so it is looked up below as "Editor" and
    // not as "editor.desktop". The unreadable one keeps its file name and counts as a plain file.
    fixture.file("editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n");
    fixture.file("notes.desktop", "not an entry");
    FolderBrowserSettings settings;
    settings.sort = FolderBrowserSettings::Sort::kind;
    // The date passed in is stamped on each item as addedAt; 42 merely makes it differ from a
    // default Date.
    const auto listing = listDockFolder(fixture.root(), true, settings, Date{42});
    std::map<std::string, DockFolderItemKind> kinds;
    for (const auto& item : listing.items) {
        kinds[item.name] = item.kind;
        EXPECT_EQ(item.addedAt, Date{42});
        EXPECT_EQ(fs::path(item.path).parent_path(), fixture.root());
    }
    EXPECT_FALSE(kinds.contains("dangling"));
    EXPECT_EQ(kinds.at("A"), DockFolderItemKind::folder);
    EXPECT_EQ(kinds.at("Editor"), DockFolderItemKind::application);
    EXPECT_EQ(kinds.at("notes.desktop"), DockFolderItemKind::file);
    EXPECT_EQ(kinds.at("b.txt"), DockFolderItemKind::file);
}

TEST(DockFolderListing, ModifiedOrderPutsOlderFirst) {
    FolderFixture fixture;
    const auto old = fixture.file("z-old");
    const auto recent = fixture.file("a-new");
    // The names run against the ages, so an order by name would give a-new first. Two days of
    // difference keep the result independent of how finely the file system stores times.
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(48));
    FolderBrowserSettings settings;
    settings.sort = FolderBrowserSettings::Sort::modified;
    EXPECT_EQ(names(listDockFolder(fixture.root(), true, settings, Date{})),
              (std::vector<std::string>{"z-old", "a-new"}));
}

TEST(DockFolderListing, UnreadableFolderGivesTheReason) {
    FolderFixture fixture;
    const auto missing = listDockFolder(fixture.root() / "missing", true, {}, Date{});
    EXPECT_TRUE(missing.items.empty());
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(*missing.error, systemText(ENOENT));
    // Root is not held back by permission bits, so the locked folder would be readable. The check
    // of the missing folder has already run by then.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    const auto locked = fixture.folder("locked");
    fs::permissions(locked, fs::perms::none);
    const auto refused = listDockFolder(locked, true, {}, Date{});
    // Access is given back before the assertion, because a failing ASSERT_TRUE returns at once and
    // would leave a folder that cannot be cleaned up normally.
    fs::permissions(locked, fs::perms::owner_all);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(*refused.error, systemText(EACCES));
}

std::vector<std::string> paths(const std::vector<DockFolderItem>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) result.push_back(item.path);
    return result;
}

// Changes put in place land where a new listing of the folder puts them, under every order, and the
// entries that stay (also renamed ones) keep their identity.
TEST(DockFolderChanges, PutInPlaceTheyOrderAsANewListingDoes) {
    struct Case {
        const char* name;
        std::function<void(FolderBrowserSettings&)> edit;
        // Only the app stack case sets this to false.
        bool pinned = true;
    };
    const Case cases[] = {
        {"by name", [](FolderBrowserSettings&) {}},
        {"by name, descending", [](FolderBrowserSettings& s) { s.descending = true; }},
        {"by kind, folders mixed in",
         [](FolderBrowserSettings& s) {
             s.sort = FolderBrowserSettings::Sort::kind;
             s.foldersFirst = false;
         }},
        {"by date", [](FolderBrowserSettings& s) { s.sort = FolderBrowserSettings::Sort::modified; }},
        {"hidden files shown", [](FolderBrowserSettings& s) { s.showHiddenFiles = true; }},
        {"reached from an app stack", [](FolderBrowserSettings&) {}, false},
    };
    for (const Case& c : cases) {
        // Every case changes the folder, so each one starts with its own.
        FolderFixture fixture;
        const auto age = [&](const std::string& name, int hours) {
            fs::last_write_time(fixture.root() / name,
                                fs::file_time_type::clock::now() - std::chrono::hours(hours));
        };
        // Numbers divisible by three become .png and the rest .txt, so files 4, 5 and 7, changed
        // further down, are all .txt. Ages run from 0 to 6 hours and repeat, which makes the date
        // order differ from the name order.
        for (int i = 0; i < 40; ++i) {
            fixture.file("file " + std::to_string(i) + (i % 3 ? ".txt" : ".png"));
            age("file " + std::to_string(i) + (i % 3 ? ".txt" : ".png"), i % 7);
        }
        fixture.folder("Folder B");
        fixture.folder("folder a");
        fixture.file(".hidden");
        FolderBrowserSettings settings;
        c.edit(settings);
        auto listing = listDockFolder(fixture.root(), c.pinned, settings, Date{});
        // Looks an entry up by the file name in its path and gives a default Uuid when there is
        // none, which the last check of the loop relies on.
        const auto idOf = [&](const std::vector<DockFolderItem>& items, const std::string& name) {
            for (const auto& item : items)
                if (fs::path(item.path).filename() == name) return item.id;
            return Uuid{};
        };
        // Taken before the merge, since that edits listing.items in place.
        const Uuid written = idOf(listing.items, "file 4.txt"), renamed = idOf(listing.items, "file 5.txt");

        // Created, removed, renamed, written (newer now), a folder made, a hidden file and a dangling link.
        fixture.file("file 40.txt");
        fixture.file("aaa first.png");
        fs::remove(fixture.root() / "file 7.txt");
        fs::rename(fixture.root() / "file 5.txt", fixture.root() / "zz renamed.txt");
        // The rewrite moves this file from four hours old to now, so by date it must change place
        // and still keep its id.
        fixture.file("file 4.txt", "longer text");
        fixture.folder("Folder C");
        fixture.file(".another");
        fs::create_symlink(fixture.root() / "nowhere", fixture.root() / "dangling");
        // Names that are gone belong here too: the deleted file and the old half of the rename.
        // This set hides the helper function names() for the rest of the loop.
        const std::set<std::string> names{"file 40.txt", "aaa first.png",  "file 7.txt",
                                          "file 5.txt",  "zz renamed.txt", "file 4.txt",
                                          "Folder C",    ".another",       "dangling"};
        auto reading = readDockFolderNames(fixture.root(), names, c.pinned, settings, Date{});
        // The map leads from the old full path to the new one. It ties "zz renamed.txt" to the
        // entry that was "file 5.txt", whose id it must keep.
        mergeDockFolderChanges(
            listing.items, listing.modified, std::move(reading),
            {{(fixture.root() / "file 5.txt").string(), (fixture.root() / "zz renamed.txt").string()}},
            c.pinned, settings);

        // The reference for the merge: same folder, same settings, read from nothing. The modified
        // data must match as well, not just the order of the items.
        const auto fresh = listDockFolder(fixture.root(), c.pinned, settings, Date{});
        EXPECT_EQ(paths(listing.items), paths(fresh.items)) << c.name;
        EXPECT_EQ(listing.modified, fresh.modified) << c.name;
        EXPECT_EQ(idOf(listing.items, "file 4.txt"), written) << c.name;
        EXPECT_EQ(idOf(listing.items, "zz renamed.txt"), renamed) << c.name;
        EXPECT_NE(idOf(listing.items, "file 40.txt"), Uuid{}) << c.name;
    }
}

}  // namespace
}  // namespace wharfside
