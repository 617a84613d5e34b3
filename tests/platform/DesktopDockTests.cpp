#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>

#include "../support/FixturePaths.h"
#include "../support/Locales.h"
#include "../support/Spin.h"
#include "TestSupport.h"
#include "platform/DesktopDock.h"
#include "platform/linux/GnomeFavoriteApps.h"
#include "platform/linux/PlankLaunchers.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::ScopedVariable;

using wharfside::testing::TempFolder;
using wharfside::testing::writeText;
const auto writeEntry = wharfside::testing::writeDesktopEntry;

// The stand-in of a dock that was found: its name says which.
class NamedDock final : public DesktopDock {
  public:
    explicit NamedDock(std::string name) : name_(std::move(name)) {}
    bool synchronize() override { return true; }
    std::optional<Json> value(const std::string&) const override { return std::nullopt; }
    std::string description() const override { return name_; }
    std::shared_ptr<void> watch(std::function<void()>) override { return nullptr; }

  private:
    std::string name_;
};

// The flag that starts each search tells whether the desktop is GNOME, and it decides only who is
// asked first. With true it is GNOME, then Plank; with false the other way round. A source that
// finds nothing gives way to the other, so {true, none, plank} ends at Plank and {false, gnome,
// none} at GNOME.
TEST(DesktopDockSearch, TheDesktopsOwnDockFirstThenAnotherDocksLaunchersThenGnomesFavorites) {
    const auto gnome = [] { return std::make_shared<NamedDock>("gnome"); };
    const auto plank = [] { return std::make_shared<NamedDock>("plank"); };
    const std::function<std::shared_ptr<DesktopDock>()> none = [] { return nullptr; };
    struct Case {
        const char* what;
        DesktopDockSearch search;
        std::string found;  // empty: none
    };
    const Case cases[] = {
        {"GNOME with Plank's launchers too", {true, gnome, plank}, "gnome"},
        {"another desktop with Plank's launchers and GNOME installed", {false, gnome, plank}, "plank"},
        {"another desktop with GNOME installed only", {false, gnome, none}, "gnome"},
        {"GNOME whose favourites cannot be read, with Plank's launchers", {true, none, plank}, "plank"},
        {"neither", {false, none, none}, ""},
        {"nothing to ask", {true, {}, {}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = findDesktopDock(c.search);
        EXPECT_EQ(found ? found->description() : "", c.found);
    }
    // The list is split at its colons and each name is compared whole and without regard to case:
    // "ubuntu:GNOME" matches by its second name, while "GNOME-Flashback-X" is one longer name and
    // does not.
    EXPECT_TRUE(desktopListNames("ubuntu:GNOME", "GNOME"));
    EXPECT_TRUE(desktopListNames("gnome", "GNOME"));
    EXPECT_FALSE(desktopListNames("GNOME-Flashback-X", "GNOME"));
    EXPECT_FALSE(desktopListNames("", "GNOME"));
}

// An ID names the entry of the first folder that has it, also in a subfolder for a "-", and a
// hidden or foreign file there hides later folders' entries.
TEST(DesktopDockEntries, AnIdFindsItsEntryByTheFoldersPrecedence) {
    TempFolder home, system;
    const auto homeApps = home / "applications", systemApps = system / "applications";
    writeEntry(systemApps / "org.example.Files.desktop", "Type=Application\nName=Files\nExec=files\n");
    writeEntry(homeApps / "org.example.Files.desktop", "Type=Application\nName=My Files\nExec=files\n");
    writeEntry(systemApps / "kde" / "viewer.desktop", "Type=Application\nName=Viewer\nExec=viewer\n");
    writeEntry(homeApps / "removed.desktop", "Type=Application\nName=Removed\nHidden=true\n");
    writeEntry(systemApps / "removed.desktop", "Type=Application\nName=Removed\nExec=removed\n");
    writeEntry(systemApps / "site.desktop", "Type=Link\nName=Site\nURL=https://example.org\n");
    const std::vector<std::filesystem::path> folders{homeApps, systemApps};
    struct Case {
        const char* id;
        std::optional<std::filesystem::path> file;
    };
    // The ".desktop" ending may be left out of an ID. For "kde-viewer.desktop" the dash stands for
    // a folder, giving kde/viewer.desktop. The last ID would reach an existing file if it were
    // simply joined to a folder, yet it must find nothing: an ID is a name, not a path.
    const Case cases[] = {
        {"org.example.Files.desktop", homeApps / "org.example.Files.desktop"},
        {"org.example.Files", homeApps / "org.example.Files.desktop"},
        {"kde-viewer.desktop", systemApps / "kde" / "viewer.desktop"},
        {"removed.desktop", std::nullopt},
        {"site.desktop", std::nullopt},
        {"missing.desktop", std::nullopt},
        {"../applications/org.example.Files.desktop", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto entry = installedEntry(c.id, folders);
        EXPECT_EQ(entry ? std::optional(entry->file) : std::nullopt, c.file);
    }
}

// Each change is appended to the prefix, and the result must be the key itself or a folder above
// it, ending in a slash. "/org/gnome/" with "shell/" gives "/org/gnome/shell/", which contains the
// key. With no changes listed the prefix counts alone, so "/" reaches every key. One matching
// change among several is enough.
TEST(GnomeFavoriteAppsChanges, ANotifyReachesTheKeyByItsPathOrAFolderAboveIt) {
    const std::string key = "/org/gnome/shell/favorite-apps";
    struct Case {
        const char* what;
        std::string prefix;
        std::vector<std::string> changes;
        bool reaches;
    };
    const Case cases[] = {
        {"the key itself", key, {""}, true},
        {"the key alone, no changes listed", key, {}, true},
        {"keys under their folder", "/org/gnome/shell/", {"enabled-extensions", "favorite-apps"}, true},
        {"the folder reset", "/org/gnome/", {"shell/"}, true},
        {"everything reset", "/", {}, true},
        {"another key of the folder", "/org/gnome/shell/", {"enabled-extensions"}, false},
        {"a key that only begins alike", "/org/gnome/shell/favorite-apps-", {""}, false},
        {"another folder", "/org/gnome/desktop/", {"interface/"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GnomeFavoriteApps::reaches(c.prefix, c.changes, key), c.reaches);
    }
}

class PlankDock : public ::testing::Test {
  protected:
    TempFolder config, apps;
    // Built from config, so it has to be declared after it: members are initialized in the order
    // of their declaration.
    std::filesystem::path dock = config / "plank" / "dock1";

    void launcher(const std::string& name, const std::string& target) {
        writeText(dock / "launchers" / (name + ".dockitem"),
                  "[PlankDockItemPreferences]\nLauncher=" + testing::fileUrl(target) + "\n");
    }
    // A tile without a label is named by its URL, so an unexpected one shows up in a failed
    // comparison.
    static std::vector<std::string> labels(const Json& tiles) {
        std::vector<std::string> names;
        for (const auto& tile : tiles)
            names.push_back(
                tile["tile-data"].value("file-label", tile["tile-data"]["file-data"]["_CFURLString"]));
        return names;
    }
};

// Applications in the dock's own order, then those it does not name by file name; folders and files
// after the divider; docklets and launchers of nothing left out.
TEST_F(PlankDock, ItsLaunchersAreTheDocksTilesInItsOrder) {
    // Names in the language of a session without one of its own: "Files", not "Dateien".
    const ScopedVariable messages("LC_ALL", "C");
    writeEntry(apps / "files.desktop", "Type=Application\nName=Files\nName[de]=Dateien\nExec=files\n");
    writeEntry(apps / "term.desktop", "Type=Application\nName=Terminal\nExec=term\n");
    writeEntry(apps / "editor.desktop", "Type=Application\nName=Editor\nExec=editor\n");
    std::filesystem::create_directories(config / "Downloads");
    launcher("files", (apps / "files.desktop").string());
    launcher("term", (apps / "term.desktop").string());
    launcher("editor", (apps / "editor.desktop").string());
    launcher("downloads", (config / "Downloads").string());
    launcher("gone", (apps / "gone.desktop").string());
    writeText(dock / "launchers" / "trash.dockitem",
              "[PlankDockItemPreferences]\nLauncher=docklet://trash\n");
    // Double semicolons separate the items. Terminal and Files take their places from this line,
    // the trash docklet between them gives no tile, and Editor, which the line does not name,
    // follows them: Terminal, Files, Editor.
    writeText(dock / "settings",
              "[PlankDockPreferences]\nDockItems=term.dockitem;;trash.dockitem;;files.dockitem\n");

    const auto found = PlankLaunchers::find(config.path());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->description(), "the launchers of Plank's dock1");
    ASSERT_TRUE(found->synchronize());
    // The value is taken out of the temporary optional into a variable of its own, because several
    // checks below read it after that temporary is gone.
    const Json applications = *found->value(SystemDockPreferences::kPersistentApps);
    EXPECT_EQ(labels(applications), (std::vector<std::string>{"Terminal", "Files", "Editor"}));
    EXPECT_EQ(applications[0]["tile-data"]["bundle-identifier"], "term.desktop");
    const Json others = *found->value(SystemDockPreferences::kPersistentOthers);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0]["tile-type"], "directory-tile");
    EXPECT_FALSE(found->value("tilesize"));
    EXPECT_FALSE(PlankLaunchers::find(apps.path()));
}

TEST_F(PlankDock, ANewLauncherIsHeardAndRead) {
    writeEntry(apps / "files.desktop", "Type=Application\nName=Files\nExec=files\n");
    launcher("files", (apps / "files.desktop").string());
    auto found = PlankLaunchers::find(config.path());
    ASSERT_TRUE(found);
    // Declared before the watch, whose callback refers to it, so that it is destroyed after the
    // handle.
    int changes = 0;
    const auto watch = found->watch([&] { ++changes; });
    // The entry is written before the launcher that points to it, so the launcher already has a
    // target when its change is heard. The wait accepts more than one notice, since writing a file
    // can cause several.
    writeEntry(apps / "term.desktop", "Type=Application\nName=Terminal\nExec=term\n");
    launcher("term", (apps / "term.desktop").string());
    ASSERT_TRUE(wharfside::testing::spinUntil([&] { return changes > 0; }, 5000));
    found->synchronize();
    EXPECT_EQ(labels(*found->value(SystemDockPreferences::kPersistentApps)),
              (std::vector<std::string>{"Files", "Terminal"}));
}

}  // namespace
}  // namespace wharfside::platform
