#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "FoldersTestSupport.h"
#include "widgets/folders/DockFolderListing.h"

namespace wharfside {
namespace {

using testing::FolderFixture;
namespace fs = std::filesystem;

std::vector<std::string> names(const DockFolderListing& listing) {
    std::vector<std::string> result;
    for (const auto& item : listing.items) result.push_back(item.name);
    return result;
}

class DockFolderListingTest : public ::testing::Test {
  protected:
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
             s.foldersFirst = false;
             s.descending = true;
         },
         {"Item 10", "Item 9", "b.txt", "A"}},
        // Reached from an app stack: folders first, names ascending, hidden files never.
        {"not pinned ignores the settings",
         false,
         [](FolderBrowserSettings& s) {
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
    fs::create_symlink(fixture.root() / "gone", fixture.root() / "dangling");
    fixture.file("editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n");
    fixture.file("notes.desktop", "not an entry");
    FolderBrowserSettings settings;
    settings.sort = FolderBrowserSettings::Sort::kind;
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
    EXPECT_EQ(*missing.error, "No such file or directory");
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    const auto locked = fixture.folder("locked");
    fs::permissions(locked, fs::perms::none);
    const auto refused = listDockFolder(locked, true, {}, Date{});
    fs::permissions(locked, fs::perms::owner_all);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(*refused.error, "Permission denied");
}

}  // namespace
}  // namespace wharfside
