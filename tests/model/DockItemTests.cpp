/*
 * Checks a dock item's defaults, its equality and the values it derives from its fields: the label
 * to show, whether it counts as an application, and where its icon comes from. The derived values
 * are linked, since an item that counts as an application keeps its full name even when extensions
 * are hidden. Tables set up one situation per row and compare the result of one call. The item
 * type alone does not decide what an application is, which several rows rely on.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "model/DockItem.h"
#include "platform/JsonCoding.h"

namespace wharfside {
namespace {

using testing::decodeErrorOf;
using testing::uuid;
using Mode = FolderDisplayNameMode;

TEST(DockItemEnumerations, RawTextsAndStrictReading) {
    EXPECT_EQ(allCases<DockItemType>(), (std::vector{DockItemType::application, DockItemType::folder}));
    EXPECT_EQ(toRaw(DockItemType::application), "application");
    EXPECT_EQ(toRaw(DockItemType::folder), "folder");
    EXPECT_EQ(allCases<Mode>(), (std::vector{Mode::name, Mode::fullPath, Mode::custom}));
    EXPECT_EQ(toRaw(Mode::fullPath), "fullPath");
    EXPECT_EQ(decodeJson<Mode>(Json("custom")), Mode::custom);
    EXPECT_EQ(encodeJson(DockItemType::folder), Json("folder"));

    // There is no file or URL kind at run time, and texts are matched exactly.
    for (const char* raw : {"file", "url", "Folder", ""}) {
        // Both ways in must refuse the text: the raw lookup gives no value, and JSON decoding
        // throws. There is no fallback kind for an unknown text.
        EXPECT_EQ(fromRaw<DockItemType>(raw), std::nullopt) << raw;
        EXPECT_TRUE(decodeErrorOf([&] { decodeJson<DockItemType>(Json(raw)); }).has_value()) << raw;
    }
    for (const char* raw : {"Name", "fullpath", "full_path"}) {
        EXPECT_EQ(fromRaw<Mode>(raw), std::nullopt) << raw;
        EXPECT_TRUE(decodeErrorOf([&] { decodeJson<Mode>(Json(raw)); }).has_value()) << raw;
    }
}

TEST(DockItemValue, NewItemDefaults) {
    const DockItem a("Notes", "/Applications/Notes.app", DockItemType::application, "com.apple.Notes");
    const DockItem b("Notes", "/Applications/Notes.app", DockItemType::application, "com.apple.Notes");
    // Built from identical arguments, yet the ids differ, because an item constructed without an
    // id gets a new one each time. Passing an id, as the next test does, is what makes two items
    // the same.
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(a.id.isNil());
    EXPECT_FALSE(a.icon.has_value());
    EXPECT_EQ(a.notificationCount, 0);
    EXPECT_FALSE(a.isRunning);
    EXPECT_EQ(a.customDisplayName, std::nullopt);
    EXPECT_EQ(a.displayNameMode, Mode::name);
    EXPECT_EQ(a.customVisibleName, std::nullopt);
    EXPECT_EQ(a.iconTintColor, std::nullopt);
    EXPECT_FALSE(a.alwaysDisplayName);
    EXPECT_EQ(a.customIconId, std::nullopt);
    EXPECT_EQ(a.networkURL, std::nullopt);
    EXPECT_FALSE(a.hideFileExtension);
    EXPECT_EQ(a.folderBrowser, FolderBrowserSettings{});
    EXPECT_EQ(a.folderOpenWithAppBundleID, std::nullopt);
}

TEST(DockItemValue, ItemsAreEqualExactlyWhenTheirIdsAre) {
    const Uuid id = uuid("A1B2C3D4-0000-4000-8000-000000000001");
    // Name, path, type and badge all differ and only the id is shared, yet the items are equal.
    // The third item is the reverse: same contents, new id, not equal. Comparing items therefore
    // cannot reveal an edit to one of them.
    DockItem a("Notes", "/Applications/Notes.app", DockItemType::application, "com.apple.Notes", id);
    DockItem b("Projects", "/Users/me/Projects", DockItemType::folder, std::nullopt, id);
    b.notificationCount = 4;
    b.displayNameMode = Mode::custom;
    EXPECT_EQ(a, b);

    const DockItem c("Notes", "/Applications/Notes.app", DockItemType::application, "com.apple.Notes");
    EXPECT_NE(a, c);
}

TEST(DockItemDisplayLabel, Table) {
    struct Case {
        const char* what;
        DockItem item;
        std::function<void(DockItem&)> setUp;
        std::string expected;
    };
    // Despite its name this builds an application item, but without a bundle identifier. Whether
    // such an item counts as an application then rests on its path alone, so "/tmp/Notes.txt" may
    // lose its extension in the label.
    auto file = [](const char* name, const char* path) {
        return DockItem(name, path, DockItemType::application);
    };
    auto folder = [](const char* name, const char* path) {
        return DockItem(name, path, DockItemType::folder);
    };
    // The mode is decided first. Custom mode gives the custom name, or the item's name if none is
    // set; full path mode gives the path for folders only; everything else gives the name. Hiding
    // the extension cuts from the last dot, so "archive.tar.gz" becomes "archive.tar". A dot at
    // the very start does not count, so ".profile" stays whole while ".config.json" becomes
    // ".config".
    const std::vector<Case> cases = {
        // custom
        {"custom name", file("Notes.txt", "/tmp/Notes.txt"),
         [](DockItem& i) {
             i.displayNameMode = Mode::custom;
             i.customDisplayName = "Shopping";
         },
         "Shopping"},
        {"empty custom name", file("Notes.txt", "/tmp/Notes.txt"),
         [](DockItem& i) {
             i.displayNameMode = Mode::custom;
             // An empty custom name is still a set value, so the label is empty and does not fall
             // back to the item's name.
             i.customDisplayName = "";
         },
         ""},
        {"custom without a custom name", file("Notes.txt", "/tmp/Notes.txt"),
         [](DockItem& i) { i.displayNameMode = Mode::custom; }, "Notes.txt"},
        {"custom name keeps its extension", file("Notes.txt", "/tmp/Notes.txt"),
         [](DockItem& i) {
             i.displayNameMode = Mode::custom;
             i.customDisplayName = "List.md";
             // Hiding extensions has no effect on a custom name, which is shown exactly as
             // entered.
             i.hideFileExtension = true;
         },
         "List.md"},
        {"custom mode ignores the custom visible name", folder("Docs", "/home/me/Docs"),
         [](DockItem& i) {
             i.displayNameMode = Mode::custom;
             // No custom display name is set here, so the label falls back to "Docs". The visible
             // name is a separate field and must not step in.
             i.customVisibleName = "D";
         },
         "Docs"},
        // fullPath
        {"full path of a folder", folder("Docs", "/home/me/Docs"),
         [](DockItem& i) { i.displayNameMode = Mode::fullPath; }, "/home/me/Docs"},
        {"full path of an application", file("Notes", "/Applications/Notes.app"),
         [](DockItem& i) { i.displayNameMode = Mode::fullPath; }, "Notes"},
        {"full path of a folder with extensions hidden", folder("Photos.library", "/home/me/Photos.library"),
         [](DockItem& i) {
             i.displayNameMode = Mode::fullPath;
             // The path is shown whole, so ".library" stays even though the same folder in name
             // mode becomes "Photos".
             i.hideFileExtension = true;
         },
         "/home/me/Photos.library"},
        // name
        {"name", file("Notes.txt", "/tmp/Notes.txt"), [](DockItem&) {}, "Notes.txt"},
        {"hidden extension", file("Notes.txt", "/tmp/Notes.txt"),
         [](DockItem& i) { i.hideFileExtension = true; }, "Notes"},
        {"last extension only", file("archive.tar.gz", "/tmp/archive.tar.gz"),
         [](DockItem& i) { i.hideFileExtension = true; }, "archive.tar"},
        {"pdf", file("Report.pdf", "/tmp/Report.pdf"), [](DockItem& i) { i.hideFileExtension = true; },
         "Report"},
        {"no extension", file("README", "/tmp/README"), [](DockItem& i) { i.hideFileExtension = true; },
         "README"},
        {"leading dot is no extension", file(".profile", "/home/me/.profile"),
         [](DockItem& i) { i.hideFileExtension = true; }, ".profile"},
        {"hidden file with an extension", file(".config.json", "/home/me/.config.json"),
         [](DockItem& i) { i.hideFileExtension = true; }, ".config"},
        {"name with spaces", file("My Report.final.docx", "/tmp/My Report.final.docx"),
         [](DockItem& i) { i.hideFileExtension = true; }, "My Report.final"},
        {"folder with hidden extension", folder("Photos.library", "/home/me/Photos.library"),
         [](DockItem& i) { i.hideFileExtension = true; }, "Photos"},
        {"application bundle path keeps the name", file("Notes.v2", "/Applications/Notes.v2.app"),
         [](DockItem& i) { i.hideFileExtension = true; }, "Notes.v2"},
        {"bundle identifier keeps the name", file("tool.sh", "/usr/local/bin/tool.sh"),
         [](DockItem& i) {
             i.hideFileExtension = true;
             // The path does not end in ".app", so the bundle identifier alone makes this an
             // application, and "tool.sh" keeps its extension.
             i.bundleID = "org.example.tool";
         },
         "tool.sh"},
        {"capital App is not a bundle path", file("Tool.App", "/opt/Tool.App"),
         [](DockItem& i) { i.hideFileExtension = true; }, "Tool"},
    };
    for (const auto& c : cases) {
        // The table is constant, so each row's setup works on a copy.
        DockItem item = c.item;
        c.setUp(item);
        EXPECT_EQ(item.displayLabel(), c.expected) << c.what;
    }
}

TEST(DockItemDerivedValues, IsApplication) {
    struct Case {
        const char* path;
        std::optional<std::string> bundleID;
        DockItemType type;
        bool expected;
    };
    // Either a bundle identifier or a path ending in exactly ".app" or ".desktop" is enough. The
    // identifier only has to be present, so even an empty one makes a folder an application. The
    // ending is case sensitive and must come last: "Notes.App" and "Notes.app/" both fail. The dot
    // is part of it, so "app" fails while ".app" passes.
    const std::vector<Case> cases = {
        {"/Applications/Notes.app", std::nullopt, DockItemType::application, true},
        {"/Applications/Notes.App", std::nullopt, DockItemType::application, false},
        {"/Applications/Notes.APP", std::nullopt, DockItemType::application, false},
        {"/Applications/Notes.app/", std::nullopt, DockItemType::application, false},
        {"/usr/bin/tool", "org.example.tool", DockItemType::application, true},
        {"/usr/bin/tool", std::nullopt, DockItemType::application, false},
        // The item type is not consulted.
        {"/home/me/Bundles/Odd.app", std::nullopt, DockItemType::folder, true},
        {"/home/me/Docs", std::nullopt, DockItemType::folder, false},
        {"/home/me/Docs", "", DockItemType::folder, true},
        {"app", std::nullopt, DockItemType::application, false},
        {".app", std::nullopt, DockItemType::application, true},
        {"/usr/share/applications/xterm.desktop", std::nullopt, DockItemType::application, true},
        {"/usr/share/applications/xterm.Desktop", std::nullopt, DockItemType::application, false},
    };
    for (const auto& c : cases) {
        const DockItem item("x", c.path, c.type, c.bundleID);
        // Prints a placeholder for an absent identifier, so a failure message can tell it from an
        // empty one.
        EXPECT_EQ(item.isApplication(), c.expected) << c.path << " bundle " << c.bundleID.value_or("(none)");
    }
}

TEST(DockItemDerivedValues, UsesWorkspaceIcon) {
    DockItem app("Notes", "/Applications/Notes.app", DockItemType::application);
    EXPECT_TRUE(app.usesWorkspaceIcon());
    // An image already held by the item does not change the answer. Only the custom icon id set
    // below turns the workspace icon off.
    app.icon = QImage(4, 4, QImage::Format_ARGB32);
    EXPECT_TRUE(app.usesWorkspaceIcon());
    app.customIconId = Uuid::generate();
    EXPECT_FALSE(app.usesWorkspaceIcon());

    DockItem folder("Docs", "/home/me/Docs", DockItemType::folder);
    EXPECT_FALSE(folder.usesWorkspaceIcon());
    // A tint does not matter either: the folder gives false both before and after it is set.
    folder.iconTintColor = "#FF0000FF";
    EXPECT_FALSE(folder.usesWorkspaceIcon());

    // A plain file is an application item at run time, so its icon comes from the workspace too.
    const DockItem file("Notes.txt", "/tmp/Notes.txt", DockItemType::application);
    EXPECT_TRUE(file.usesWorkspaceIcon());
}

}  // namespace
}  // namespace wharfside
