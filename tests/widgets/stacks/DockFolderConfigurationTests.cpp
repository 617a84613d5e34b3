/*
 * Checks the stored form of a stack's configuration and the rules its values keep. Decoding
 * refuses missing required keys, unknown cases and most wrong types, but it repairs a bad grid
 * size and drops repeated or empty paths. The rule of one entry per path holds in decoding, in
 * encoding and in adding from disk, where the first entry wins. The tests that classify or look up
 * files work on real ones in a FixtureFolder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "StacksTestSupport.h"
#include "platform/JsonCoding.h"
#include "platform/JsonText.h"
#include "widgets/stacks/DockFolderConfiguration.h"
#include "widgets/stacks/FileTransfers.h"

namespace wharfside {
namespace {

using testing::FixtureFolder;
using Config = DockFolderConfiguration;

constexpr const char* kId = "\"id\": \"6F9619FF-8B86-D011-B42D-00CF4FC964FF\"";

// Supplies the three required keys and appends the given members, so a case spells out just what
// it is about. Without members no comma is added, because a trailing one is not valid JSON.
Config decodeConfig(const std::string& members) {
    return decodeJsonText<Config>("{" + std::string(kId) +
                                  ", \"name\": \"Tools\", \"colorHex\": \"#34C759\"" +
                                  (members.empty() ? "" : ", " + members) + "}");
}

// Both arguments go into the text unescaped, so they must not contain quotes or backslashes.
std::string entry(const char* id, const char* path) {
    return std::string("{\"id\": \"") + id + "\", \"name\": \"n\", \"path\": \"" + path +
           "\", \"kind\": \"file\", \"addedAt\": 700000000.5}";
}

TEST(DockFolderConfigurationJson, ReadsTheThreeRequiredKeysAndDefaultsTheRest) {
    const Config c = decodeConfig("");
    EXPECT_EQ(c.id.toString(), "6F9619FF-8B86-D011-B42D-00CF4FC964FF");
    EXPECT_EQ(c.name, "Tools");
    EXPECT_EQ(c.colorHex, "#34C759");
    EXPECT_TRUE(c.items.empty());
    EXPECT_EQ(c.gridDensity, DockFolderGridDensity::comfortable);
    EXPECT_EQ(c.gridSize, 4);
    EXPECT_TRUE(c.alwaysDisplayName);
    EXPECT_EQ(c.customIconId, std::nullopt);
    EXPECT_EQ(c.iconStyle, DockFolderIconStyle::iconView);
    // Nulls read as missing.
    EXPECT_EQ(
        decodeConfig(R"("items": null, "gridSize": null, "alwaysDisplayName": null, "customIconId": null,
                              "gridDensity": null, "iconStyle": null)"),
        c);
}

TEST(DockFolderConfigurationJson, GridSizeIsBroughtIntoRangeBothWays) {
    // Whole numbers are clamped to 3 to 8, so 12 gives 8 and -40 gives 3. Anything else, such as
    // null, text or 6.5, gives the default 4; it is neither rounded nor refused.
    const std::vector<std::pair<const char*, std::int64_t>> read = {
        {"12", 8}, {"1", 3}, {"null", 4}, {"\"6\"", 4}, {"5", 5}, {"6.5", 4}, {"-40", 3}};
    for (const auto& [stored, used] : read)
        EXPECT_EQ(decodeConfig(std::string("\"gridSize\": ") + stored).gridSize, used) << stored;
    Config c;
    // The field accepts any number in memory, so encoding has to clamp as well: 20 is written as 8
    // and 0 as 3.
    c.gridSize = 20;
    EXPECT_EQ(encodeJson(c)["gridSize"], 8);
    c.gridSize = 0;
    EXPECT_EQ(encodeJson(c)["gridSize"], 3);
}

TEST(DockFolderConfigurationJson, RefusesWhatNamesNoCaseOrMissesARequiredKey) {
    // In turn these lack the id, the name and the colour, give the colour as a number, and are no
    // object at all.
    const std::vector<std::string> refused = {
        R"({"name": "Tools", "colorHex": "#34C759"})",
        R"({"id": "6F9619FF-8B86-D011-B42D-00CF4FC964FF", "colorHex": "#34C759"})",
        R"({"id": "6F9619FF-8B86-D011-B42D-00CF4FC964FF", "name": "Tools"})",
        R"({"id": "6F9619FF-8B86-D011-B42D-00CF4FC964FF", "name": "Tools", "colorHex": 3})",
        "[]",
    };
    for (const auto& text : refused) EXPECT_THROW(decodeJsonText<Config>(text), DecodeError) << text;
    // A wrong type is an error for these members, unlike for gridSize, while null would still read
    // as missing.
    const std::vector<std::string> refusedMembers = {
        R"("gridDensity": "cozy")",
        R"("iconStyle": "stack")",
        R"("alwaysDisplayName": "yes")",
        R"("items": {})",
        R"("customIconId": "not a uuid")",
        // One bad entry spoils the whole configuration: an unknown kind, a missing date, a date as text.
        R"("items": [{"id": "6F9619FF-8B86-D011-B42D-00CF4FC964FF", "name": "a", "path": "/a", "kind": "app", "addedAt": 1}])",
        R"("items": [{"id": "6F9619FF-8B86-D011-B42D-00CF4FC964FF", "name": "a", "path": "/a", "kind": "file"}])",
        R"("items": [{"id": "6F9619FF-8B86-D011-B42D-00CF4FC964FF", "name": "a", "path": "/a", "kind": "file", "addedAt": "2024-05-01T10:00:00Z"}])",
    };
    for (const auto& members : refusedMembers) EXPECT_THROW(decodeConfig(members), DecodeError) << members;
}

TEST(DockFolderConfigurationJson, RepeatedAndEmptyPathsKeepTheFirstEntry) {
    // Entries A to D have the paths /a, empty, /b and /a. B goes because its path is empty and D
    // because it repeats A, which leaves A and C in their order.
    const Config c = decodeConfig("\"items\": [" + entry("00000000-0000-0000-0000-00000000000A", "/a") +
                                  ", " + entry("00000000-0000-0000-0000-00000000000B", "") + ", " +
                                  entry("00000000-0000-0000-0000-00000000000C", "/b") + ", " +
                                  entry("00000000-0000-0000-0000-00000000000D", "/a") + "]");
    ASSERT_EQ(c.items.size(), 2u);
    EXPECT_EQ(c.items[0].path, "/a");
    EXPECT_EQ(c.items[0].id.toString(), "00000000-0000-0000-0000-00000000000A");
    EXPECT_EQ(c.items[1].path, "/b");
    // A half is exact in binary floating point, so the fraction can be compared without a
    // tolerance.
    EXPECT_EQ(c.items[0].addedAt, Date{700000000.5});
    EXPECT_EQ(c.items[0].kind, DockFolderItemKind::file);
}

TEST(DockFolderConfigurationJson, WritesEveryKeyAndReadsItBack) {
    Config c;
    DockFolderItem item;
    item.name = "Notes";
    item.path = "/home/u/Notes";
    item.kind = DockFolderItemKind::folder;
    item.addedAt = Date{12.25};
    c.items = {item, item};  // the repeat is not written
    const Json fresh = encodeJson(Config{});
    // Without a custom icon the key is left out, not written as null.
    EXPECT_FALSE(fresh.contains("customIconId"));
    EXPECT_EQ(fresh["gridDensity"], "comfortable");
    EXPECT_EQ(fresh["iconStyle"], "iconView");
    EXPECT_EQ(fresh["alwaysDisplayName"], true);
    EXPECT_EQ(fresh["items"], Json::array());

    c.customIconId = Uuid::generate();
    c.gridDensity = DockFolderGridDensity::compact;
    c.iconStyle = DockFolderIconStyle::folderView;
    c.alwaysDisplayName = false;
    const Json written = encodeJson(c);
    ASSERT_EQ(written["items"].size(), 1u);
    EXPECT_EQ(written["items"][0]["addedAt"], 12.25);
    EXPECT_EQ(written["items"][0]["kind"], "folder");
    // The configuration in memory still holds the entry twice, so one copy is removed before
    // comparing it with what was read back.
    Config expected = c;
    expected.items.pop_back();
    EXPECT_EQ(decodeJsonText<Config>(writeJson(written)), expected);
}

TEST(DockFolderConfigurationValue, CanonicallyEqualPathsAreOneEntry) {
    // The first path has é as one code point, the second as e followed by a combining accent. The
    // bytes differ but Unicode treats them as equal, so comparing plain bytes would keep both. A
    // trailing slash does make a different path.
    DockFolderItem composed, decomposed, slashed;
    composed.path = "/home/u/Caf\xC3\xA9";
    decomposed.path = "/home/u/Cafe\xCC\x81";
    slashed.path = "/home/u/Caf\xC3\xA9/";
    const auto items = Config::deduplicatedItems({composed, decomposed, slashed});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, composed.id);
    EXPECT_EQ(items[1].id, slashed.id);
}

TEST(DockFolderConfigurationValue, TintIsOneOfTheSevenColoursAndNotAlwaysTheSame) {
    const auto& palette = Config::tintPalette();
    ASSERT_EQ(palette.size(), 7u);
    std::set<std::string> seen;
    // One given colour is missed by all 200 picks with a chance of (6/7)^200, about 4e-14; for
    // seven colours together that is about 3e-13.
    for (int i = 0; i < 200; ++i) {
        const std::string hex = Config::tintColorHex();
        EXPECT_NE(std::find(palette.begin(), palette.end(), hex), palette.end()) << hex;
        seen.insert(hex);
    }
    // 200 uniform picks miss a colour with a probability below 1e-12.
    EXPECT_EQ(seen.size(), 7u);
    const Config fresh;
    ASSERT_TRUE(fresh.tintColor());
    EXPECT_EQ(fresh.tintColor()->alpha, 1.0);
    EXPECT_EQ(fresh.name, "App stack");
}

TEST(DockFolderConfigurationAdding, ClassifiesWhatExistsAndSkipsTheRest) {
    FixtureFolder fixture;
    // Type=Application makes a desktop file an application, named by its Name key. The link below
    // has the same extension but stays a plain file under its file name.
    const auto app =
        fixture.file("Editor.desktop", "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=true\n");
    const auto link =
        fixture.file("Site.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.com\n");
    const auto folder = fixture.folder("Projects");
    // A suffix that looks like an application's does not change what a folder is.
    const auto upper = fixture.folder("Tools.APP");
    const auto file = fixture.file("notes.txt");
    const Date now{800000000};
    Config c;
    // Seven paths go in; the missing one and the second Projects are dropped, so five remain in
    // the order given. The result is returned as a new value and has to be assigned.
    c = c.addingItems({app, folder, fixture.root() / "missing", file, link, upper, folder}, now);
    struct Expected {
        std::string name;
        std::filesystem::path path;
        DockFolderItemKind kind;
    };
    const std::vector<Expected> expected = {{"Text Editor", app, DockFolderItemKind::application},
                                            {"Projects", folder, DockFolderItemKind::folder},
                                            {"notes.txt", file, DockFolderItemKind::file},
                                            {"Site.desktop", link, DockFolderItemKind::file},
                                            {"Tools.APP", upper, DockFolderItemKind::folder}};
    ASSERT_EQ(c.items.size(), expected.size());
    std::set<Uuid> ids;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(c.items[i].name, expected[i].name) << i;
        EXPECT_EQ(c.items[i].path, expected[i].path.string()) << i;
        EXPECT_EQ(c.items[i].kind, expected[i].kind) << i;
        EXPECT_EQ(c.items[i].addedAt, now) << i;
        // A set drops duplicates, so its size shows that each new entry got an id of its own.
        ids.insert(c.items[i].id);
    }
    EXPECT_EQ(ids.size(), expected.size());
    // Adding what is there already changes nothing.
    EXPECT_EQ(c.addingItems({file, folder}, Date{900000000}), c);
}

TEST(DockFolderConfigurationItem, ExistsAndIconFollowTheFile) {
    FixtureFolder fixture;
    DockFolderItem item;
    item.path = fixture.file("a.txt").string();
    EXPECT_TRUE(itemExists(item.path));
    EXPECT_FALSE(item.icon().isNull());
    std::filesystem::remove(item.path);
    EXPECT_FALSE(itemExists(item.path));
    EXPECT_FALSE(item.icon().isNull());  // the generic picture stands in
    // A link whose target is gone is still something at the path.
    std::filesystem::create_symlink(fixture.root() / "gone", item.path);
    // The check must look at the link itself; std::filesystem::exists() follows it and would
    // answer false here.
    EXPECT_TRUE(itemExists(item.path));
}

}  // namespace
}  // namespace wharfside
