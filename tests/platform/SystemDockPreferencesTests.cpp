/*
 * Checks how the `defaults` and `killall` command lines for the Dock are carried out on a JSON
 * file instead of by real programs. Tests that run commands keep that file in a temporary folder
 * of their own. A command goes in through `run`, its exit status comes back, and the file is then
 * read again to see what it did. The recording dock adds a history of commands and an interceptor
 * that can answer before the file is touched.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/UserDefaults.h"
#include "platform/linux/SystemDockPreferencesFile.h"
#include "platform/sim/RecordingSystemDock.h"

namespace wharfside::platform {
namespace {

using namespace std::chrono_literals;
using wharfside::testing::TempFolder;
using Outcome = CommandResult::Outcome;
using sim::RecordingSystemDock;
using Command = RecordingSystemDock::Command;

TEST(SystemDockPreferencesFile, CarriesOutTheDockCommandsOnItsFile) {
    TempFolder temp;
    RecordingSystemDock dock(temp / "com.apple.dock.json");
    UserDefaults reader(temp / "com.apple.dock.json");
    struct Case {
        Command command;
        int exitStatus;
        // What the file holds after the command, with nullopt for a key that is absent.
        std::optional<Json> autohide, delay;
    };
    // The cases share one file, so their order matters: each starts from what the one before left.
    // The first delete removes the delay of 0.5 and exits with 0; the same delete again finds no
    // key and exits with 1. A refused command must leave both values as they were, so its row
    // repeats those above it.
    const Case cases[] = {
        {{"/usr/bin/defaults", {"write", "com.apple.dock", "autohide", "-bool", "true"}},
         0,
         true,
         std::nullopt},
        {{"/usr/bin/defaults", {"write", "com.apple.dock", "autohide-delay", "-float", "1000.0"}},
         0,
         true,
         1000.0},
        {{"/usr/bin/defaults", {"write", "com.apple.dock", "autohide-delay", "-float", "0.5"}}, 0, true, 0.5},
        {{"/usr/bin/defaults", {"write", "com.apple.dock", "autohide", "-bool", "false"}}, 0, false, 0.5},
        {{"/usr/bin/defaults", {"write", "com.apple.dock", "autohide", "-bool", "maybe"}}, 1, false, 0.5},
        {{"/usr/bin/defaults", {"write", "com.apple.dock", "autohide-delay", "-float", "soon"}},
         1,
         false,
         0.5},
        {{"/usr/bin/defaults", {"write", "com.apple.dock", "autohide-delay", "-float", "nan"}},
         1,
         false,
         0.5},
        {{"/usr/bin/defaults", {"write", "com.example.other", "autohide", "-bool", "true"}}, 1, false, 0.5},
        {{"/usr/bin/defaults", {"write", "com.apple.dock", "autohide"}}, 1, false, 0.5},
        {{"/usr/bin/defaults", {"delete", "com.apple.dock", "autohide-delay"}}, 0, false, std::nullopt},
        {{"/usr/bin/defaults", {"delete", "com.apple.dock", "autohide-delay"}}, 1, false, std::nullopt},
        {{"/usr/bin/killall", {"Dock"}}, 0, false, std::nullopt},
        {{"/usr/bin/killall", {"Finder"}}, 1, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result = dock.run(c.command.program, c.command.arguments, 1s);
        const std::string trace = commandLineText(c.command.program, c.command.arguments);
        // A refused command still counts as exited; the refusal shows in its status of 1.
        EXPECT_EQ(result.outcome, Outcome::exited) << trace;
        EXPECT_EQ(result.exitStatus, c.exitStatus) << trace;
        // The reader is a second object on the same file, so it has to synchronize before it can
        // show what the dock wrote.
        reader.synchronize();
        EXPECT_EQ(reader.object("autohide"), c.autohide) << trace;
        EXPECT_EQ(reader.object("autohide-delay"), c.delay) << trace;
        ASSERT_TRUE(dock.synchronize());
        EXPECT_EQ(dock.value("autohide"), c.autohide) << trace;
    }
    std::vector<Command> expected;
    for (const auto& c : cases) expected.push_back(c.command);
    // Refused commands belong to the history too, in the order they were run.
    EXPECT_EQ(dock.history(), expected);
}

TEST(SystemDockPreferencesFile, RunsNoOtherProgram) {
    TempFolder temp;
    SystemDockPreferencesFile dock(temp / "com.apple.dock.json");
    const auto result = dock.run("/bin/touch", {(temp / "made").string()}, 1s);
    EXPECT_EQ(result.outcome, Outcome::failedToStart);
    EXPECT_EQ(result.error, "No such file or directory");
    // Had touch really run, this file would exist.
    EXPECT_FALSE(std::filesystem::exists(temp / "made"));
}

TEST(RecordingSystemDock, AnInterceptorDecidesBeforeTheFileChanges) {
    TempFolder temp;
    RecordingSystemDock dock(temp / "com.apple.dock.json");
    // A returned result stands as the command's answer, while nullopt lets the command go on to
    // the file. `at(0)` throws on an empty list, so commands run here need an argument.
    dock.setInterceptor([](const Command& c) -> std::optional<CommandResult> {
        if (c.arguments.at(0) == "write") return CommandResult::exited(4);
        return std::nullopt;
    });
    EXPECT_EQ(dock.run("/usr/bin/defaults", {"write", "com.apple.dock", "autohide", "-bool", "true"}, 1s)
                  .exitStatus,
              4);
    EXPECT_FALSE(dock.value("autohide"));
    EXPECT_TRUE(dock.run("/usr/bin/killall", {"Dock"}, 1s).succeeded());
    // The intercepted write is counted as well as the killall.
    EXPECT_EQ(dock.history().size(), 2u);
    dock.clearHistory();
    EXPECT_TRUE(dock.history().empty());
}

TEST(SystemDockPreferencesFile, TheDefaultFileIsTheDockDomainBesideOurSettings) {
    SystemDockPreferencesFile dock;
    EXPECT_EQ(dock.defaults().file(), UserDefaults::domainFile("com.apple.dock"));
}

}  // namespace
}  // namespace wharfside::platform
