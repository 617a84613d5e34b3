/*
 * Checks how NativeDockManager hides and restores the system Dock by reading its preferences,
 * running commands and keeping a snapshot to restore from. The fixture joins a manager to a
 * recording dock whose preferences live in a temporary file, so a test can compare both the exact
 * command list and the settings left behind. A typical test seeds the preferences with setDock,
 * calls setNativeDockHidden, then looks at the history, the current settings and the stored
 * snapshot text. Plain tests cover the snapshot's JSON form, its tolerant comparison and the
 * number text used in commands. The last two cover queued requests: their order and threads, and
 * their completion when the program quits.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ModelTestSupport.h"
#include "SettingsTestSupport.h"
#include "model/NativeDockManager.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/SystemDockPreferences.h"
#include "platform/UserDefaults.h"
#include "platform/sim/RecordingSystemDock.h"

namespace wharfside {
namespace {

using platform::CommandResult;
using platform::LogCapture;
using platform::UserDefaults;
using platform::sim::RecordingSystemDock;
using testing::TempFolder;
using Command = RecordingSystemDock::Command;
using Snapshot = NativeDockSettingsSnapshot;

using testing::kNaN;
// Compared as a whole line, so a change to the manager's wording has to be repeated here.
const std::string kSkipLine = "Native Dock settings already match target; skipping Dock restart";

// Builds the expected form of a preference command. Arguments are compared one by one and in
// order, so the value's text matters too: "1000.0" and "1000" are different commands.
Command defaults(std::vector<std::string> arguments) {
    return {"/usr/bin/defaults", std::move(arguments)};
}
const Command kRestartDock{"/usr/bin/killall", {"Dock"}};

// The members depend on their order: temp comes first because the two stores are built on paths
// inside it, and manager comes last because it is built from both. Destruction runs the other way,
// so the manager goes before what it was given.
class NativeDockManagerTest : public ::testing::Test {
  protected:
    TempFolder temp;
    UserDefaults appDefaults{temp / "defaults.json"};
    RecordingSystemDock dock{temp / "com.apple.dock.json"};
    NativeDockManager manager{appDefaults, dock, dock};

    // Puts all three preferences into a known state. An absent value removes its key, so nothing
    // from an earlier table row leaks into the next one. The history is cleared last, so that it
    // holds just the commands of the call under test.
    void setDock(std::optional<Json> autohide, std::optional<Json> delay, std::optional<Json> noBouncing) {
        auto put = [&](const char* key, const std::optional<Json>& value) {
            if (value)
                dock.defaults().setObject(key, *value);
            else
                dock.defaults().remove(key);
        };
        put("autohide", autohide);
        put("autohide-delay", delay);
        put("no-bouncing", noBouncing);
        dock.clearHistory();
    }
    // Returns the stored bytes undecoded, so tests can check the exact JSON and also text that
    // isn't JSON at all.
    std::optional<std::string> storedSnapshotText() const {
        auto data = appDefaults.data(NativeDockManager::snapshotKey);
        if (!data) return std::nullopt;
        return stringFromBytes(*data);
    }
};

TEST(NativeDockSettingsSnapshot, JsonFormLeavesOutAbsentFieldsAndRefusesWrongTypes) {
    struct Case {
        Snapshot value;
        const char* text;
    };
    // An absent field leaves its key out, while a false one is written. That difference decides
    // later whether restoring deletes a preference or writes it.
    const Case cases[] = {
        {{}, "{}"},
        {{true, 1000.0, true}, R"({"autohide":true,"autohideDelay":1000,"noBouncing":true})"},
        {{false, 0.5, std::nullopt}, R"({"autohide":false,"autohideDelay":0.5})"},
        {{std::nullopt, std::nullopt, false}, R"({"noBouncing":false})"},
    };
    for (const auto& c : cases) {
        // In JSON the delay 1000.0 is written as 1000, unlike the "1000.0" used in the command
        // arguments.
        EXPECT_EQ(writeJson(encodeJson(c.value)), c.text);
        EXPECT_EQ(decodeJsonText<Snapshot>(c.text), c.value) << c.text;
    }
    // The decoder doesn't convert between kinds: 1 is no boolean and "0.5" no number here,
    // although the same values are accepted when read from the Dock's own preferences.
    for (const char* bad :
         {R"({"autohide":1})", R"({"autohideDelay":"0.5"})", R"({"noBouncing":"yes"})", "[]", "7"})
        EXPECT_THROW(decodeJsonText<Snapshot>(bad), DecodeError) << bad;
}

TEST(NativeDockSettingsSnapshot, DiffersToleratesOnlyTinyDelayDifferences) {
    struct Case {
        Snapshot a, b;
        bool differs, equal;
    };
    // A delay gap of 0.00005 is tolerated and one of 0.0002 is not, while == stays exact. An
    // absent field differs from 0.0 and from false, and NaN differs even from itself, so such a
    // delay never counts as matching.
    const Case cases[] = {
        {{true, 1000.0, true}, {true, 1000.00005, true}, false, false},
        {{true, 1000.0, true}, {true, 1000.0002, true}, true, false},
        {{true, 1000.0, true}, {true, 1000.0, true}, false, true},
        {{true, std::nullopt, true}, {true, 0.0, true}, true, false},
        {{std::nullopt, 0.0, true}, {false, 0.0, true}, true, false},
        {{true, 0.0, std::nullopt}, {true, 0.0, false}, true, false},
        {{true, kNaN, true}, {true, kNaN, true}, true, false},
        {{}, {}, false, true},
    };
    // Both directions are tried because differs has to be symmetric.
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.differs(c.b), c.differs);
        EXPECT_EQ(c.b.differs(c.a), c.differs);
        EXPECT_EQ(c.a == c.b, c.equal);
    }
}

TEST(NativeDockManagerText, NumbersAreWrittenInTheirShortestRoundTripForm) {
    // The text keeps a ".0" on whole numbers and at least two exponent digits. For -0.0 the text
    // check is the one that covers the sign, since -0.0 == 0.0 holds when the number is read back.
    const std::pair<double, const char*> cases[] = {
        {1000.0, "1000.0"}, {0.0, "0.0"},    {0.5, "0.5"},
        {-0.0, "-0.0"},     {0.1, "0.1"},    {2.25, "2.25"},
        {1e-5, "1e-05"},    {1e16, "1e+16"}, {123456.789, "123456.789"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(shortestDoubleText(value), text);
        EXPECT_EQ(readNumber(text), value) << text;
    }
}

TEST_F(NativeDockManagerTest, CurrentSettingsReadEachKindOfStoredValue) {
    struct Case {
        std::optional<Json> autohide, delay, noBouncing;
        Snapshot expected;
    };
    // Booleans accept 1 and 0 but not 2 or "true". Delays accept numbers and text that is a number
    // from start to end, so "1e3" gives 1000.0 while a space on either side, a comma or a boolean
    // gives none. A value of the wrong kind reads as absent instead of failing the whole read.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, {}},
        {true, 1000.0, false, {true, 1000.0, false}},
        {1, 2, 0, {true, 2.0, false}},
        {"true", "0.5", 2, {std::nullopt, 0.5, std::nullopt}},
        {Json::array(), "1e3", Json::object(), {std::nullopt, 1000.0, std::nullopt}},
        {std::nullopt, " 0.5", std::nullopt, {}},
        {std::nullopt, "0.5 ", std::nullopt, {}},
        {std::nullopt, "0,5", std::nullopt, {}},
        {std::nullopt, "", std::nullopt, {}},
        {std::nullopt, "fast", std::nullopt, {}},
        {std::nullopt, true, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        setDock(c.autohide, c.delay, c.noBouncing);
        EXPECT_EQ(manager.currentSettings(), c.expected) << (c.delay ? c.delay->dump() : "-");
    }
}

TEST_F(NativeDockManagerTest, CurrentSettingsSeeWritesOfOtherProcesses) {
    // Reading once before the outside write shows that the manager doesn't go on using what it
    // read first.
    EXPECT_EQ(manager.currentSettings(), Snapshot{});
    UserDefaults otherProcess(temp / "com.apple.dock.json");
    otherProcess.set("autohide", true);
    EXPECT_EQ(manager.currentSettings(), (Snapshot{true, std::nullopt, std::nullopt}));
}

TEST_F(NativeDockManagerTest, HidingWritesTheTargetThenRestartsTheDock) {
    // All three preferences differ from the hiding target here, so each gets its own write, and
    // the restart follows them.
    setDock(false, 0.5, std::nullopt);
    LogCapture log;
    EXPECT_TRUE(manager.setNativeDockHidden(true));
    EXPECT_TRUE(log.messages("NativeDockManager").empty());
    EXPECT_EQ(dock.history(), (std::vector<Command>{
                                  defaults({"write", "com.apple.dock", "autohide", "-bool", "true"}),
                                  defaults({"write", "com.apple.dock", "autohide-delay", "-float", "1000.0"}),
                                  defaults({"write", "com.apple.dock", "no-bouncing", "-bool", "true"}),
                                  kRestartDock,
                              }));
    EXPECT_EQ(manager.currentSettings(), Snapshot::hidingTarget());
    // no-bouncing was absent before hiding, so the snapshot has no key for it.
    EXPECT_EQ(storedSnapshotText(), R"({"autohide":false,"autohideDelay":0.5})");
}

TEST_F(NativeDockManagerTest, HidingWhenAlreadyHiddenRunsNothingButStillTakesTheSnapshot) {
    // The delay is 0.00005 off the target of 1000.0, which is within the tolerance, so nothing
    // needs writing. The snapshot still records the delay as found, not the target's.
    setDock(true, 1000.00005, true);
    LogCapture log;
    EXPECT_FALSE(manager.setNativeDockHidden(true));
    EXPECT_EQ(log.messages("NativeDockManager"), std::vector<std::string>{kSkipLine});
    EXPECT_TRUE(dock.history().empty());
    EXPECT_EQ(storedSnapshotText(), R"({"autohide":true,"autohideDelay":1000.00005,"noBouncing":true})");
}

TEST_F(NativeDockManagerTest, OnlyTheKeysThatDifferAreWritten) {
    // The text "1000" reads as 1000.0 and so already matches, which leaves the absent no-bouncing
    // as the one difference.
    setDock(true, "1000", std::nullopt);
    EXPECT_TRUE(manager.setNativeDockHidden(true));
    EXPECT_EQ(dock.history(), (std::vector<Command>{
                                  defaults({"write", "com.apple.dock", "no-bouncing", "-bool", "true"}),
                                  kRestartDock,
                              }));
}

TEST_F(NativeDockManagerTest, TheFirstSnapshotSurvivesLaterHiding) {
    setDock(false, 0.5, std::nullopt);
    manager.setNativeDockHidden(true);
    // Changes the Dock between two hidings. Were the snapshot taken again, restoring would bring
    // back 3.0 instead of the user's 0.5.
    setDock(true, 3.0, false);
    manager.setNativeDockHidden(true);
    EXPECT_EQ(manager.savedSnapshot(), (Snapshot{false, 0.5, std::nullopt}));

    dock.clearHistory();
    EXPECT_TRUE(manager.setNativeDockHidden(false));
    // no-bouncing was absent in the snapshot, so it is deleted instead of being written as false.
    EXPECT_EQ(dock.history(), (std::vector<Command>{
                                  defaults({"write", "com.apple.dock", "autohide", "-bool", "false"}),
                                  defaults({"write", "com.apple.dock", "autohide-delay", "-float", "0.5"}),
                                  defaults({"delete", "com.apple.dock", "no-bouncing"}),
                                  kRestartDock,
                              }));
    EXPECT_EQ(manager.currentSettings(), (Snapshot{false, 0.5, std::nullopt}));
    EXPECT_FALSE(appDefaults.contains(NativeDockManager::snapshotKey)) << "restored, so the snapshot goes";
}

TEST_F(NativeDockManagerTest, RestoringWithoutSnapshotAimsAtTheFallback) {
    setDock(true, 1000.0, true);
    EXPECT_TRUE(manager.setNativeDockHidden(false));
    // The fallback turns autohide off, sets the delay to 0.0 and has no value for no-bouncing,
    // hence two writes and one delete.
    EXPECT_EQ(dock.history(), (std::vector<Command>{
                                  defaults({"write", "com.apple.dock", "autohide", "-bool", "false"}),
                                  defaults({"write", "com.apple.dock", "autohide-delay", "-float", "0.0"}),
                                  defaults({"delete", "com.apple.dock", "no-bouncing"}),
                                  kRestartDock,
                              }));
    EXPECT_EQ(manager.currentSettings(), Snapshot::fallbackRestoreTarget());
}

TEST_F(NativeDockManagerTest, RestoringAnEmptySnapshotRemovesEveryPreference) {
    // An empty object is a valid snapshot of a Dock with no preferences set. It leads to three
    // deletes, where a missing snapshot would lead to the fallback's writes.
    appDefaults.setData(NativeDockManager::snapshotKey, bytesFromString("{}"));
    setDock(true, 1000.0, true);
    EXPECT_TRUE(manager.setNativeDockHidden(false));
    EXPECT_EQ(dock.history(), (std::vector<Command>{
                                  defaults({"delete", "com.apple.dock", "autohide"}),
                                  defaults({"delete", "com.apple.dock", "autohide-delay"}),
                                  defaults({"delete", "com.apple.dock", "no-bouncing"}),
                                  kRestartDock,
                              }));
    EXPECT_EQ(manager.currentSettings(), Snapshot{});
    EXPECT_FALSE(appDefaults.contains(NativeDockManager::snapshotKey));
}

TEST_F(NativeDockManagerTest, AnUnreadableSnapshotIsKeptUntilTheDockMatchesTheFallback) {
    appDefaults.setData(NativeDockManager::snapshotKey, bytesFromString("not json"));
    setDock(false, 0.5, std::nullopt);
    manager.setNativeDockHidden(true);
    EXPECT_EQ(storedSnapshotText(), "not json") << "hiding never replaces a stored snapshot";
    // Text that can't be decoded yields the fallback as the restore target, while the stored bytes
    // stay as they are.
    EXPECT_EQ(manager.savedSnapshot(), Snapshot::fallbackRestoreTarget());

    manager.setNativeDockHidden(false);
    EXPECT_EQ(manager.currentSettings(), Snapshot::fallbackRestoreTarget());
    EXPECT_FALSE(appDefaults.contains(NativeDockManager::snapshotKey));
}

TEST_F(NativeDockManagerTest, ASnapshotStoredAsAnotherKindIsReplacedWhenHiding) {
    // A string under the key doesn't count as a stored snapshot, unlike unreadable data, so hiding
    // writes a new one over it.
    appDefaults.set(NativeDockManager::snapshotKey, "text");
    setDock(false, std::nullopt, std::nullopt);
    manager.setNativeDockHidden(true);
    EXPECT_EQ(storedSnapshotText(), R"({"autohide":false})");
}

TEST_F(NativeDockManagerTest, FailingCommandsChangeNothingAndKeepTheSnapshot) {
    struct Case {
        const char* name;
        CommandResult result;
        // The lines expected for the first command, autohide. Each of the three commands logs
        // equally many, so the total is three times this; a plain nonzero exit logs none.
        std::vector<std::string> linesPerCommand;
    };
    const Case cases[] = {
        {"cannot start",
         CommandResult::notStarted("No such file or directory"),
         {"Command failed: /usr/bin/defaults write com.apple.dock autohide -bool false",
          "Error: No such file or directory"}},
        {"exit status", CommandResult::exited(1), {}},
        {"timed out",
         {CommandResult::Outcome::timedOut, -1, {}},
         {"Command timed out: /usr/bin/defaults write com.apple.dock autohide -bool "
          "false"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        appDefaults.setData(NativeDockManager::snapshotKey, bytesFromString(R"({"autohide":false})"));
        setDock(true, 1000.0, true);
        // A returned result replaces running the command, and none lets the simulated Dock carry
        // it out. Only the preference commands fail here, so a restart would still show up in the
        // history.
        dock.setInterceptor([&](const Command& command) -> std::optional<CommandResult> {
            if (command.program == "/usr/bin/defaults") return c.result;
            return std::nullopt;
        });
        LogCapture log;
        EXPECT_FALSE(manager.setNativeDockHidden(false));
        const auto lines = log.messages("NativeDockManager");
        // Stops the test on a mismatch, because the next check indexes into the history.
        ASSERT_EQ(dock.history().size(), 3u) << "every preference is still tried, and the Dock not restarted";
        EXPECT_EQ(dock.history()[0], defaults({"write", "com.apple.dock", "autohide", "-bool", "false"}));
        EXPECT_EQ(lines.size(), 3 * c.linesPerCommand.size());
        for (std::size_t i = 0; i < c.linesPerCommand.size(); ++i)
            EXPECT_EQ(lines.at(i), c.linesPerCommand[i]);
        EXPECT_EQ(storedSnapshotText(), R"({"autohide":false})");
        EXPECT_EQ(manager.currentSettings(), Snapshot::hidingTarget());
        // The interceptor refers to this iteration's case, so it is removed before that goes out
        // of scope.
        dock.setInterceptor(nullptr);
    }
}

TEST_F(NativeDockManagerTest, OneSucceedingCommandIsEnoughToRestart) {
    setDock(false, 0.0, false);
    dock.setInterceptor([](const Command& command) -> std::optional<CommandResult> {
        // The size check is needed because killall has a single argument. The match is exact, so
        // autohide-delay and no-bouncing still succeed.
        if (command.arguments.size() > 2 && command.arguments[2] == "autohide")
            return CommandResult::exited(1);
        return std::nullopt;
    });
    EXPECT_TRUE(manager.setNativeDockHidden(true));
    EXPECT_EQ(dock.history().back(), kRestartDock);
}

TEST_F(NativeDockManagerTest, BackgroundRequestsRunInOrderOffTheMainThreadAndReportOnIt) {
    // The application object has to exist first, since the interceptor and the report compare
    // against its thread.
    testing::ensureApplication();
    setDock(false, 0.5, std::nullopt);
    std::vector<bool> threadsWereMain;
    dock.setInterceptor([&](const Command&) -> std::optional<CommandResult> {
        threadsWereMain.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        return std::nullopt;
    });
    std::vector<std::pair<bool, bool>> reports;  // result, reported on the main thread
    auto report = [&](bool changed) {
        reports.emplace_back(changed, QThread::currentThread() == QCoreApplication::instance()->thread());
    };
    // The first request hides with three writes and a restart. The second finds the target already
    // met, so it runs nothing and reports false. The third restores the snapshot with another
    // three commands and a restart, which makes eight in all, with the restore starting at index
    // 4.
    manager.setNativeDockHiddenInBackground(true, report);
    manager.setNativeDockHiddenInBackground(true, report);
    manager.setNativeDockHiddenInBackground(false, report);
    // Waits for the work, not for the reports: those arrive once spinUntil lets the main thread's
    // events run. It also means the interceptor is done with threadsWereMain before that is read.
    manager.waitUntilIdle();
    EXPECT_TRUE(reports.empty()) << "results come back through the main queue";
    ASSERT_TRUE(testing::spinUntil([&] { return reports.size() == 3; }));
    EXPECT_EQ(reports, (std::vector<std::pair<bool, bool>>{{true, true}, {false, true}, {true, true}}));
    EXPECT_EQ(std::count(threadsWereMain.begin(), threadsWereMain.end(), true), 0);
    const auto history = dock.history();
    ASSERT_EQ(history.size(), 8u);
    EXPECT_EQ(history[3], kRestartDock);
    EXPECT_EQ(history[4], defaults({"write", "com.apple.dock", "autohide", "-bool", "false"}));
    EXPECT_EQ(manager.currentSettings(), (Snapshot{false, 0.5, std::nullopt}));
}

// A program that quits with requests still queued: the application object goes away, then it exits.
// Exits with 0 when the last request, to hide the system dock, was carried out by then.
[[noreturn]] void quitWithQueuedRequests() {
    // QCoreApplication keeps referring to argc and argv, so both have to outlive it.
    int argc = 1;
    char name[] = "model_tests";
    char* argv[] = {name, nullptr};
    auto application = std::make_unique<QCoreApplication>(argc, argv);
    auto& manager = NativeDockManager::shared();
    // Odd values of i hide, so the last request, i = 39, hides. Alternating makes each request
    // undo the one before, so the outcome depends on the final one having run.
    for (int i = 0; i < 40; ++i) manager.setNativeDockHiddenInBackground(i % 2 == 1);
    application.reset();
    // Reads the preferences through a store of its own, so the check rests on what reached the
    // file and not on the manager's view.
    const UserDefaults dock(UserDefaults::domainFile(platform::SystemDockPreferences::kDomain));
    const bool hidden = dock.boolValue("autohide") == true && dock.doubleValue("autohide-delay") == 1000.0;
    // Static objects are destroyed inside std::exit, so a crash during that teardown also keeps
    // the process from ending with 0.
    std::exit(hidden ? 0 : 1);
}

// At exit the statics a request uses (the JSON parser's among them) are destroyed before the
// shared manager, so a request still running then would use destroyed objects. The program runs in
// a process of its own.
TEST(SharedNativeDockManager, RequestsStillQueuedAtQuitFinishBeforeTheProgramTearsDown) {
    // In this style the child starts the test binary afresh instead of continuing from a fork, so
    // it doesn't inherit the threads or the shared manager of tests that ran earlier.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(quitWithQueuedRequests(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace wharfside
