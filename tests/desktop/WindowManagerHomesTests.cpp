#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "../support/Locales.h"
#include "DesktopTestSupport.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A user's own configuration of every manager, in the folders each would read it from: two
// desktops and a wallpaper.
void writeUsersConfiguration(const fs::path& home, const fs::path& wallpaper) {
    const std::string openbox = R"(<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc"><desktops><number>2</number></desktops></openbox_config>
)";
    writeFile(home / ".config/openbox/rc.xml", openbox);
    writeFile(home / "xdg/openbox/rc.xml", openbox);
    writeFile(home / ".fluxbox/init",
              "session.configVersion: 13\nsession.screen0.workspaces: 2\n"
              "session.styleFile: ~/.fluxbox/styles/Wallpaper\n");
    writeFile(home / ".fluxbox/styles/Wallpaper",
              "background: fullscreen\nbackground.pixmap: " + wallpaper.string() + "\n");
    writeFile(home / ".fluxbox/overlay",
              "background: fullscreen\nbackground.pixmap: " + wallpaper.string() + "\n");
    const std::string icewm =
        "WorkspaceNames=\"a\", \"b\"\nDesktopBackgroundImage=\"" + wallpaper.string() + "\"\n";
    writeFile(home / ".icewm/preferences", icewm);
    writeFile(home / ".config/icewm/preferences", icewm);
}

std::uint32_t numberOfDesktops() {
    auto* x = platform::XConnection::qt();
    const auto number = x->property32(x->root(), x->atom("_NET_NUMBER_OF_DESKTOPS"), XCB_ATOM_CARDINAL);
    return number.empty() ? 0 : number.front();
}

// The files below the folders the setup writes into, by their path inside the home.
std::set<std::string> filesBelowSetupFolders(const fs::path& home, const WindowManagerHome& setup) {
    std::set<fs::path> folders;
    for (const auto& [path, text] : setup.files) folders.insert(*fs::path(path).begin());
    std::set<std::string> found;
    for (const auto& folder : folders)
        for (const auto& entry : fs::recursive_directory_iterator(home / folder))
            if (entry.is_regular_file()) found.insert(fs::relative(entry.path(), home).string());
    return found;
}

class WindowManagerHomeTest : public XServerTest {
  protected:
    void TearDown() override {
        if (XSession::shared().isRunning() && XSession::shared().windowManager() != "openbox") {
            EXPECT_TRUE(XSession::shared().useWindowManager("openbox"));
        }
    }
};

// Whatever the folders this process names for a user's configuration hold, every manager starts
// from the home written for it: with its four desktops, and with nothing copied into that home from
// the machine's defaults on its first start (such a copy brings the machine's style along).
TEST_F(WindowManagerHomeTest, EveryManagerReadsOnlyTheHomeWrittenForIt) {
    QTemporaryDir user;
    ASSERT_TRUE(user.isValid());
    const fs::path home = user.path().toStdString();
    QImage wallpaper(64, 64, QImage::Format_RGB32);
    wallpaper.fill(Qt::magenta);
    ASSERT_TRUE(wallpaper.save(QString::fromStdString((home / "wallpaper.png").string())));
    writeUsersConfiguration(home, home / "wallpaper.png");
    const ScopedVariable homeVariable("HOME", home.c_str());
    const ScopedVariable config("XDG_CONFIG_HOME", (home / ".config").c_str());
    const ScopedVariable configDirs("XDG_CONFIG_DIRS", (home / "xdg").c_str());
    const ScopedVariable icewm("ICEWM_PRIVCFG", (home / ".icewm").c_str());

    for (const auto& setup : windowManagerHomes()) {
        SCOPED_TRACE(setup.name);
        ASSERT_TRUE(XSession::shared().useWindowManager(setup.name));
        EXPECT_EQ(numberOfDesktops(), 4u);
        std::set<std::string> written;
        for (const auto& [path, text] : setup.files) written.insert(path);
        EXPECT_EQ(filesBelowSetupFolders(XSession::shared().windowManagerHome(), setup), written);
    }
}

// A test names no manager the session has no home for: it would start in an empty one.
TEST_F(WindowManagerHomeTest, AManagerWithoutAHomeIsNotStarted) {
    EXPECT_FALSE(XSession::shared().useWindowManager("twm"));
    EXPECT_EQ(XSession::shared().windowManagerProcess(), -1);
}

}  // namespace
}  // namespace wharfside::testing
