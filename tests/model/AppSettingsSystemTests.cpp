// What the app's settings change outside themselves: the app's presentation, the system dock, login
// items, and the shared instances the program starts with.
#include <gtest/gtest.h>

#include <QThread>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppSettingsFixture.h"
#include "ModelTestSupport.h"
#include "SettingsTestSupport.h"
#include "model/AppSettings.h"
#include "model/NativeDockManager.h"
#include "platform/Log.h"
#include "platform/LoginItems.h"
#include "platform/linux/AutostartLoginItems.h"
#include "platform/sim/RecordingSystemDock.h"
#include "platform/sim/SimLoginItems.h"

namespace wharfside {
namespace {

using platform::LogCapture;
using platform::sim::RecordingSystemDock;
using testing::TempFolder;
using testing::appsettings::AppSettingsTest;

// Writes the calls to one list, so that the order between the activation policy and the status
// item is checked too.
class RecordingPresentation final : public AppPresentation {
  public:
    void setActivationPolicy(ActivationPolicy policy) {
        calls.push_back(policy == ActivationPolicy::regular ? "regular" : "accessory");
    }
    void showStatusItem() { calls.push_back("showStatusItem"); }
    void hideStatusItem() { calls.push_back("hideStatusItem"); }
    std::vector<std::string> calls;
};

// An assignment stores the text at once but queues its effect on the main queue. The last row has
// a text that no mode knows: it acts as menu bar only and is still stored as it came.
TEST_F(AppSettingsTest, AppModeIsAppliedLaterFromTheValueItHasThen) {
    struct Case {
        const char* mode;
        const char* line;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"dockAppOnly", "AppSettings: Changing to dock app only mode", {"regular", "hideStatusItem"}},
        {"withDockIcon",
         "AppSettings: Changing to menu bar with dock icon mode",
         {"regular", "showStatusItem"}},
        {"menuBarOnly", "AppSettings: Changing to menu bar only mode", {"accessory", "showStatusItem"}},
        {"kiosk",
         "AppSettings: Unknown app mode, defaulting to menu bar only",
         {"accessory", "showStatusItem"}},
    };
    auto settings = make();
    RecordingPresentation presentation;
    settings->setPresentation(&presentation);
    for (const auto& c : cases) {
        presentation.calls.clear();
        LogCapture log;
        // Two assignments queue two applications. If each carried its own value, the first would
        // log the dock app only line; since both look the mode up when they run, c.mode shows
        // twice.
        settings->setAppMode("dockAppOnly");
        settings->setAppMode(c.mode);
        EXPECT_TRUE(presentation.calls.empty()) << "applied from the main queue, not at once";
        testing::drainMainQueue();
        // Both queued applications read the mode they find when they run.
        EXPECT_EQ(log.messages("AppSettings"), (std::vector<std::string>{c.line, c.line}));
        // For menuBarOnly the expected list is accessory, showStatusItem, accessory,
        // showStatusItem.
        auto twice = c.calls;
        twice.insert(twice.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(presentation.calls, twice);
        EXPECT_EQ(defaults.string("appMode"), c.mode) << "the text is never corrected";
    }
}

TEST_F(AppSettingsTest, AppModeAppliedAfterTheSettingsAreGoneDoesNothing) {
    auto settings = make();
    LogCapture log;
    settings->setAppMode("dockAppOnly");
    // The application is still queued when its settings are destroyed; once it runs it must notice
    // that and touch nothing.
    settings.reset();
    testing::drainMainQueue();
    EXPECT_TRUE(log.messages("AppSettings").empty());
}

TEST_F(AppSettingsTest, HidingTheSystemDockRunsOffTheMainThreadThenRenormalisesNotchDocks) {
    // Gives the snapshot a known content: autohide false, and the two other values absent because
    // they were never set.
    dock.defaults().set("autohide", false);
    auto settings = make();
    std::vector<bool> renormalisedOnMain;
    settings->setNotchDockRenormalizer([&] {
        renormalisedOnMain.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
    });
    std::vector<bool> commandsOnMain;
    // Runs on the thread that issues the command, which is what is recorded here; nullopt leaves
    // the command to the recording dock.
    dock.setInterceptor([&](const RecordingSystemDock::Command&) -> std::optional<platform::CommandResult> {
        commandsOnMain.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        return std::nullopt;
    });

    LogCapture log;
    settings->setDisableNativeMacOSDock(true);
    EXPECT_EQ(defaults.boolValue("disableNativeMacOSDock"), true) << "stored before the commands run";
    // The second hiding finds the dock already as wanted: it logs that and sends no commands, yet
    // the renormaliser runs for it as well.
    settings->setDisableNativeMacOSDock(true);
    ASSERT_TRUE(testing::spinUntil([&] { return renormalisedOnMain.size() == 2; }));
    // The worker thread fills commandsOnMain, so the list is read only after the manager has gone
    // idle.
    nativeDock.waitUntilIdle();

    EXPECT_EQ(renormalisedOnMain, (std::vector<bool>{true, true}));
    // All four commands come from the first hiding, the last being the killall that restarts the
    // Dock.
    EXPECT_EQ(commandsOnMain, (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(dock.history().back(), (RecordingSystemDock::Command{"/usr/bin/killall", {"Dock"}}));
    EXPECT_EQ(log.messages("NativeDockManager"),
              std::vector<std::string>{"Native Dock settings already match target; skipping Dock restart"});
    EXPECT_TRUE(log.messages("AppSettings").empty());
    // By the second call the dock is already hidden; a snapshot taken then would replace the
    // user's own values with the hidden ones.
    EXPECT_EQ(nativeDock.savedSnapshot(), (NativeDockSettingsSnapshot{false, std::nullopt, std::nullopt}))
        << "the second hiding keeps the first snapshot";

    // Turning the setting off puts the snapshot back, absent values included, and then drops the
    // stored copy.
    settings->setDisableNativeMacOSDock(false);
    ASSERT_TRUE(testing::spinUntil([&] { return renormalisedOnMain.size() == 3; }));
    EXPECT_EQ(nativeDock.currentSettings(), (NativeDockSettingsSnapshot{false, std::nullopt, std::nullopt}));
    EXPECT_FALSE(defaults.contains(NativeDockManager::snapshotKey));
}

TEST_F(AppSettingsTest, WithoutRenormaliserHidingStillWorks) {
    auto settings = make();
    settings->setDisableNativeMacOSDock(true);
    nativeDock.waitUntilIdle();
    // Lets whatever the worker sent back to the main thread run, which must cope with no
    // renormaliser being set.
    testing::drainMainQueue();
    EXPECT_EQ(nativeDock.currentSettings(), NativeDockSettingsSnapshot::hidingTarget());
}

TEST_F(AppSettingsTest, ReapplyingHidesTheDockOnlyWhenTheSettingIsOn) {
    int renormalised = 0;
    {
        auto settings = make();
        settings->setNotchDockRenormalizer([&] { ++renormalised; });
        settings->reapplyNativeDockPreference();
        nativeDock.waitUntilIdle();
        EXPECT_TRUE(dock.history().empty());
    }
    // Written to the defaults directly, as an earlier run would have left it; the setter would
    // send the commands itself and hide what reapplying does.
    defaults.set("disableNativeMacOSDock", true);
    auto settings = make();
    settings->setNotchDockRenormalizer([&] { ++renormalised; });
    EXPECT_TRUE(dock.history().empty()) << "creation changes nothing";
    settings->reapplyNativeDockPreference();
    nativeDock.waitUntilIdle();
    // Drained before the counter is read, so that 0 means the renormaliser was not asked for and
    // not merely that its call was still waiting. Reapplying differs in this from the setter.
    testing::drainMainQueue();
    ASSERT_EQ(dock.history().size(), 4u);
    EXPECT_EQ(dock.history().back(), (RecordingSystemDock::Command{"/usr/bin/killall", {"Dock"}}));
    EXPECT_TRUE(defaults.data(NativeDockManager::snapshotKey).has_value());
    EXPECT_EQ(renormalised, 0);
}

TEST_F(AppSettingsTest, LaunchAtLoginRegistersOnlyWhatIsNotAlreadySo) {
    auto settings = make();
    {
        LogCapture log;
        settings->setLaunchAtLogin(true);
        // The second of two equal assignments finds the login item already so: no further call, no
        // further line in the log.
        settings->setLaunchAtLogin(true);
        EXPECT_EQ(log.messages("AppSettings"),
                  std::vector<std::string>{"✅ Successfully registered Wharfside as login item"});
    }
    {
        LogCapture log;
        settings->setLaunchAtLogin(false);
        settings->setLaunchAtLogin(false);
        EXPECT_EQ(log.messages("AppSettings"),
                  std::vector<std::string>{"✅ Successfully unregistered Wharfside as login item"});
    }
    EXPECT_EQ(loginItems.calls, (std::vector<std::string>{"register", "unregister"}));

    loginItems.failure = "The autostart folder is read-only";
    LogCapture log;
    settings->setLaunchAtLogin(true);
    // Set by hand because the failed registration left the item unregistered; disabling would
    // otherwise find nothing to undo and never reach the failure.
    loginItems.registered = true;
    settings->setLaunchAtLogin(false);
    EXPECT_EQ(
        log.messages("AppSettings"),
        (std::vector<std::string>{"❌ Failed to enable launch at login: The autostart folder is read-only",
                                  "❌ Failed to disable launch at login: The autostart folder is read-only"}));
    EXPECT_EQ(defaults.boolValue("launchAtLogin"), false) << "the setting keeps the assigned value";
}

TEST_F(AppSettingsTest, LaunchAtLoginWritesAnAutostartEntry) {
    platform::AutostartLoginItems autostart(temp / "autostart", "/usr/bin/wharfside");
    // The empty braces stand for the keychain query; the settings can be made without one.
    AppSettings settings({defaults, center, {}, nativeDock, autostart});
    settings.setLaunchAtLogin(true);
    EXPECT_EQ(autostart.status(), platform::LoginItems::Status::enabled);
    EXPECT_TRUE(std::filesystem::exists(temp / "autostart" / "wharfside.desktop"));
    settings.setLaunchAtLogin(false);
    EXPECT_FALSE(std::filesystem::exists(temp / "autostart" / "wharfside.desktop"));
}

// The shared settings and system dock manager are made with the services the program gave at start
// and hold on to them, so services given later are refused rather than left dangling.
TEST(SharedSettings, KeepTheServicesTheyWereMadeWith) {
    testing::ensureApplication();
    TempFolder temp;
    // Asking for both instances makes them if they do not exist yet, and from then on the two
    // setters throw. The instances belong to the whole process, so this test leaves them as they
    // are.
    auto& settings = AppSettings::shared();
    auto& manager = NativeDockManager::shared();
    EXPECT_THROW(AppSettings::setSharedLoginItems(std::make_shared<platform::SimLoginItems>()),
                 std::logic_error);
    const auto dock = std::make_shared<RecordingSystemDock>(temp / "com.apple.dock.json");
    EXPECT_THROW(NativeDockManager::setSharedSystemDock(dock, dock), std::logic_error);
    // The same addresses as before show that the refused services did not lead to new instances.
    EXPECT_EQ(&AppSettings::shared(), &settings);
    EXPECT_EQ(&NativeDockManager::shared(), &manager);
}

}  // namespace
}  // namespace wharfside
