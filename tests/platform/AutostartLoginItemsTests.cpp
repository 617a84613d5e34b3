/*
 * Checks how a program is entered in and removed from the desktop's autostart folder, by way of a
 * wharfside.desktop file. Most tests point AutostartLoginItems at a temporary folder, so the
 * session's own entries are not touched. The written entry is checked against its exact text,
 * through the project's own entry reader and, where installed, with desktop-file-validate. Status
 * is read from the file itself, so an entry edited from outside changes the answer.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/DesktopEntries.h"
#include "platform/Paths.h"
#include "platform/linux/AutostartLoginItems.h"
#include "platform/linux/ProcessCommandRunner.h"

namespace wharfside::platform {
namespace {

using namespace std::chrono_literals;
using wharfside::testing::readText;
using wharfside::testing::TempFolder;
using wharfside::testing::writeText;
using Status = LoginItems::Status;

// Program paths that need every kind of quoting the Exec key knows.
const std::vector<std::string> kAwkwardPrograms = {
    "/usr/bin/wharfside",        "/opt/Wharf Side/bin/wharfside",   "/opt/it's \"quoted\"/wharfside",
    "/opt/$HOME/`id`/wharfside", "/opt/back\\slash/100%/wharfside", "/opt/a;b|c&d>e<f~g*h?i#j(k)l/wharfside",
};

bool desktopFileValidateAvailable() {
    return std::filesystem::exists("/usr/bin/desktop-file-validate");
}

TEST(AutostartLoginItems, RegisteringWritesTheEntryAndUnregisteringRemovesIt) {
    TempFolder temp;
    AutostartLoginItems items(temp / "config" / "autostart", "/usr/bin/wharfside");
    EXPECT_EQ(items.entryFile(), temp / "config" / "autostart" / "wharfside.desktop");
    // Neither "config" nor "autostart" exists yet. Asking for the status must cope with that, and
    // registering has to create both.
    EXPECT_EQ(items.status(), Status::notRegistered);

    items.registerApplication();
    EXPECT_EQ(items.status(), Status::enabled);
    EXPECT_EQ(readText(items.entryFile()),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Wharfside\n"
              "Comment=Extra docks for the desktop\n"
              "Exec=/usr/bin/wharfside\n"
              "Terminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");
    EXPECT_EQ(wharfside::testing::permissionBits(items.entryFile()), 0644u);

    // Registering again replaces the entry and does not add a second one, so it can be repeated
    // freely.
    items.registerApplication();
    EXPECT_EQ(wharfside::testing::entryNames(temp / "config" / "autostart"),
              std::vector<std::string>{"wharfside.desktop"});

    items.unregisterApplication();
    EXPECT_EQ(items.status(), Status::notRegistered);
    EXPECT_FALSE(std::filesystem::exists(items.entryFile()));
    // Unregistering what is not registered does nothing, so callers need not ask for the status
    // first.
    EXPECT_NO_THROW(items.unregisterApplication());
}

TEST(AutostartLoginItems, EntriesThatSwitchThemselvesOffCountAsNotRegistered) {
    TempFolder temp;
    AutostartLoginItems items(temp.path(), "/usr/bin/wharfside");
    // A file that exists is not enough to count as enabled: Hidden=true,
    // X-GNOME-Autostart-enabled=false and text without an entry group each make it notRegistered.
    const std::pair<const char*, Status> cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=wharfside\n", Status::enabled},
        {"[Desktop Entry]\nType=Application\nExec=wharfside\nHidden=true\n", Status::notRegistered},
        {"[Desktop Entry]\nType=Application\nExec=wharfside\nX-GNOME-Autostart-enabled=false\n",
         Status::notRegistered},
        {"not an entry\n", Status::notRegistered},
    };
    for (const auto& [text, status] : cases) {
        writeText(items.entryFile(), text);
        EXPECT_EQ(items.status(), status) << text;
    }
}

TEST(AutostartLoginItems, TheExecLineStartsExactlyTheProgram) {
    for (const auto& program : kAwkwardPrograms) {
        TempFolder temp;
        AutostartLoginItems items(temp.path(), program);
        items.registerApplication();
        const auto entry = readDesktopEntryFile(items.entryFile());
        ASSERT_TRUE(entry) << program;
        // Read back the way a session starts it: the program alone, no further argument.
        const auto arguments = launchArguments(*entry, "/dev/null");
        ASSERT_TRUE(arguments) << entry->value("Exec");
        // The path must survive both quoting and reading back. In "100%" the percent sign has to
        // be written as "%%", because a single one begins a field code in an Exec line.
        EXPECT_EQ(arguments->front(), program) << entry->value("Exec");
        // The Exec line has no field code for a file, so the reader appends "/dev/null" after the
        // program. Two arguments therefore mean that the path was not split, for instance at the
        // space in "Wharf Side".
        EXPECT_EQ(arguments->size(), 2u) << "only the appended file";
    }
}

TEST(AutostartLoginItems, WrittenEntriesAreValid) {
    if (!desktopFileValidateAvailable()) GTEST_SKIP() << "desktop-file-validate is not installed";
    ProcessCommandRunner runner;
    for (const auto& program : kAwkwardPrograms) {
        TempFolder temp;
        AutostartLoginItems items(temp.path(), program);
        items.registerApplication();
        ::testing::internal::CaptureStdout();
        // The validator shares the standard output of the tests, so its messages land in the
        // capture begun just before.
        const auto result = runner.run("/usr/bin/desktop-file-validate", {items.entryFile().string()}, 30s);
        const auto complaints = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(result.succeeded()) << program << "\n" << complaints;
        // Output is checked besides the exit status, so a mere warning fails the test too.
        EXPECT_EQ(complaints, "") << program;
    }
}

TEST(AutostartLoginItems, ProgramsNoEntryCanHoldAreRefused) {
    TempFolder temp;
    // The first two paths are relative. In the third, the line break would end the Exec line and
    // start another with a command of its own. The last holds a tab.
    for (const char* program :
         {"wharfside", "bin/wharfside", "/opt/evil\nExec=/bin/rm -rf ~\n/x", "/opt/tab\there"}) {
        AutostartLoginItems items(temp.path(), program);
        EXPECT_THROW(items.registerApplication(), LoginItemError) << program;
        // The refusal has to come before anything is written, so that no half-made entry is left
        // for the session to start.
        EXPECT_FALSE(std::filesystem::exists(items.entryFile())) << program;
    }
}

TEST(AutostartLoginItems, FailuresAreReportedAsLoginItemErrors) {
    TempFolder temp;
    // A plain file in place of the folder makes the write fail. Registering reports that as
    // LoginItemError, while status answers notRegistered without throwing.
    writeText(temp / "autostart", "a file where the folder should be");
    AutostartLoginItems items(temp / "autostart", "/usr/bin/wharfside");
    EXPECT_THROW(items.registerApplication(), LoginItemError);
    EXPECT_EQ(items.status(), Status::notRegistered);
}

TEST(AutostartLoginItems, ThisProgramsEntryLivesUnderTheConfigHome) {
    // Only the path is compared and nothing is registered, since this object points at the real
    // configuration folder.
    const auto items = AutostartLoginItems::forThisProgram();
    EXPECT_EQ(items.entryFile(), Paths::configHome() / "autostart" / "wharfside.desktop");
}

}  // namespace
}  // namespace wharfside::platform
