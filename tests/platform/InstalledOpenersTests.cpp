/*
 * Checks which application a folder-opening setting may start, against a simulated computer with
 * one installed application. settingOpener() has three outcomes, and the table spells each as a
 * text: an ID, an empty string when no opener is returned, and "refused" when it throws a
 * LaunchError.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/InstalledOpeners.h"
#include "platform/sim/SimApplications.h"

namespace wharfside::platform {
namespace {

constexpr const char* kEntry = "/usr/share/applications/org.example.Files.desktop";

TEST(InstalledOpeners, ASettingStartsOnlyTheEntryOfAnInstalledApplication) {
    SimApplications applications;
    applications.setInstalled(
        {{"org.example.Files.desktop", "Files", "folder", "files %U", {}, {}, kEntry, false, false}});
    struct Case {
        std::string named;
        // What is known about the path when the setting is read. It decides between refusal and
        // default: a path that is missing gives no opener, while one that is a file, unknown or
        // not answering is refused unless it is the installed entry.
        PathState state;
        // The ID started; empty: the desktop's default opens instead; "refused": nothing runs.
        std::string outcome;
    };
    // The entry can be named by its ID, with or without the ending, or by its path, where ".." is
    // resolved before comparing.
    const Case cases[] = {
        {"org.example.Files.desktop", PathState::unknown, "org.example.Files.desktop"},
        {"org.example.Files", PathState::unknown, "org.example.Files.desktop"},
        {kEntry, PathState::file, "org.example.Files.desktop"},
        {"/usr/share/applications/../applications/org.example.Files.desktop", PathState::file,
         "org.example.Files.desktop"},
        // An entry file anywhere else, whatever it holds or whether the disk was asked yet.
        {"/home/me/Downloads/org.example.Files.desktop", PathState::file, "refused"},
        {"/home/me/Downloads/org.example.Files.desktop", PathState::unknown, "refused"},
        {"/home/me/Downloads/org.example.Files.desktop", PathState::notAnswering, "refused"},
        {"/usr/bin/sh", PathState::file, "refused"},
        {"applications/org.example.Files.desktop", PathState::unknown, "refused"},
        // What has gone leaves the folder to the desktop's default.
        {"/usr/share/applications/removed.desktop", PathState::missing, ""},
        {"org.example.Removed", PathState::unknown, ""},
        {"", PathState::unknown, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        try {
            const auto opener = settingOpener(applications, "stack\u2019s opener", c.named, c.state);
            // No ID reads "refused", so a case that should have thrown fails here if the call
            // returns.
            EXPECT_EQ(opener ? opener->id : std::string(), c.outcome);
        } catch (const LaunchError& refused) {
            EXPECT_EQ(c.outcome, "refused");
            EXPECT_EQ(refused.code(), LaunchError::Code::unknownApplication);
            EXPECT_EQ(std::string(refused.what()),
                      "The stack\u2019s opener \"" + c.named +
                          "\" is not an application installed on this computer, so it was not started.");
        }
    }
}

}  // namespace
}  // namespace wharfside::platform
