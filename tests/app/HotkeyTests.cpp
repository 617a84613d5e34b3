// The docks' global hot keys: which docks listen at launch and after an import or a change of the
// switch, and what a press does to its dock.
#include <gtest/gtest.h>

#include <QTimer>
#include <set>
#include <stdexcept>

#include "AppDelegateTestSupport.h"
#include "platform/Notification.h"
#include "ui/settings/OnboardingWindowController.h"

namespace wharfside::testing {
namespace {

using V5 = DockDataV5;

// Both record() and press() use this chord; a press with other modifiers would not match the
// recorded shortcut.
constexpr platform::ShortcutModifiers kControlOption{.control = true, .option = true};
// The same key that record() stores as code 40. Change both together, or press() no longer hits
// the recorded shortcut.
constexpr std::uint32_t kKeysymK = 0x6b;

// Builds a dock as it would lie in storage. Without hotkey settings it is not registered at
// launch. Each call draws a new id, so callers read the id back from the result.
V5::DockConfiguration storedDock(const std::string& name,
                                 std::optional<V5::DockBehavior::HotkeySettings> hotkey) {
    V5::DockConfiguration dock;
    dock.id = Uuid::generate();
    dock.metadata = {name, at("2024-01-01T00:00:00Z"), at("2024-01-01T00:00:00Z")};
    dock.appearance.color = {V5::DockAppearance::Color::Type::hex, "#00000000"};
    dock.behavior.mode = {"floating"};
    dock.behavior.hotkey = hotkey;
    // The tests count on a dock that starts shown: the first press hides it, the second shows it.
    dock.behavior.isVisible = true;
    dock.position.coordinates = {300, 200};
    return dock;
}

// Work listens to its hot key (and hides itself 3 s after the key showed it), Tools does not.
class HotkeyTest : public ::testing::Test {
  protected:
    // The docks and defaults must be stored before performStartup(), which builds the windows from
    // them.
    void SetUp() override {
        V5 data;
        data.docks = {storedDock("Work", V5::DockBehavior::HotkeySettings{true, 3}),
                      storedDock("Tools", std::nullopt)};
        work = data.docks[0].id;
        tools = data.docks[1].id;
        app.persistence.save(data);
        app.store.defaults.set(OnboardingWindowController::kSeenKey, true);
        app.store.defaults.set("showManagementWindowOnLaunch", false);
        delegate = &app.make();
        delegate->performStartup();
        // A fatal failure here keeps the test body from running, so the tests can rely on both
        // docks being there.
        ASSERT_EQ(delegate->docks().size(), 2u);
    }
    // Looks the window up anew on each call, and throws for an unknown id, which fails the test.
    CustomWindow& window(const Uuid& dock) {
        for (const auto& w : delegate->docks())
            if (w->dockState().id() == dock) return *w;
        throw std::runtime_error("no such dock");
    }
    // Launch has already registered the handlers by now, so a shortcut recorded later must still
    // reach them.
    void record(const Uuid& dock) {
        app.shortcuts.setShortcut(HotkeyManager::shortcutName(dock),
                                  platform::KeyboardShortcut{40, kControlOption});
    }
    // The press takes effect through the main queue; without the drain a check right after it
    // would see the old state.
    void press() {
        app.sim.keyGrabs->press(kKeysymK, kControlOption);
        drainMainQueue();
    }

    AppHarness app;
    // Borrowed from the harness, which owns it.
    AppDelegate* delegate = nullptr;
    Uuid work, tools;
};

TEST_F(HotkeyTest, LaunchRegistersTheDocksWithTheirHotKeyOnAndAgainLeavesOneHandler) {
    EXPECT_EQ(app.hotkeys.registeredDocks(), std::set<Uuid>{work});
    EXPECT_TRUE(app.traces.contains("Registered hotkeys for 1 docks", "AppDelegate"));
    EXPECT_TRUE(app.traces.contains("Registered hotkey for dock: " + work.toString(), "HotkeyManager"));
    // As after an imported configuration.
    delegate->registerHotkeysForAllDocks();
    // With two handlers one press would toggle twice, hiding Work and showing it again, and the
    // visibility check below would fail.
    EXPECT_EQ(app.shortcuts.handlerCount(HotkeyManager::shortcutName(work)), 1u);
    record(work);
    press();
    EXPECT_FALSE(window(work).isDockVisible) << "one press toggles once";
}

TEST_F(HotkeyTest, APressHidesTheDockTheNextShowsItForItsAutoHideDelay) {
    record(work);
    press();
    EXPECT_FALSE(window(work).isDockVisible);
    // Only a press that shows the dock starts the timer.
    EXPECT_FALSE(window(work).dockState().hotkeyAutoHideTimer());
    EXPECT_TRUE(window(tools).isDockVisible);
    EXPECT_TRUE(app.traces.contains("Hotkey triggered for dock: " + work.toString(), "AppDelegate"));

    press();
    EXPECT_TRUE(window(work).isDockVisible);
    const QTimer* autoHide = window(work).dockState().hotkeyAutoHideTimer();
    ASSERT_TRUE(autoHide);
    EXPECT_TRUE(autoHide->isActive());
    // The stored delay of 3 seconds, in the timer's milliseconds.
    EXPECT_EQ(autoHide->interval(), 3000);

    // Hiding it by the key before then ends the timer.
    press();
    EXPECT_FALSE(window(work).isDockVisible);
    EXPECT_FALSE(window(work).dockState().hotkeyAutoHideTimer());
}

TEST_F(HotkeyTest, SwitchingTheHotKeyOffAndOnLeavesOnePressOneToggle) {
    auto& state = window(work).dockState();
    state.setHotkeyEnabled(false);
    delegate->updateHotkeyRegistration(work);
    EXPECT_TRUE(app.hotkeys.registeredDocks().empty());
    EXPECT_TRUE(app.traces.contains(
        "Updated hotkey registration for dock: " + work.toString() + ", enabled: false", "AppDelegate"));
    // With a shortcut recorded, the silence of the next press can only come from the missing
    // registration.
    record(work);
    press();
    EXPECT_TRUE(window(work).isDockVisible) << "an unregistered dock does not hear its key";

    state.setHotkeyEnabled(true);
    delegate->updateHotkeyRegistration(work);
    // Repeated on purpose: a second handler would undo the first one's toggle and leave the dock
    // visible.
    delegate->updateHotkeyRegistration(work);
    press();
    EXPECT_FALSE(window(work).isDockVisible);

    const Uuid unknown = Uuid::generate();
    delegate->updateHotkeyRegistration(unknown);
    EXPECT_TRUE(
        app.traces.contains("Cannot update hotkey - dock not found: " + unknown.toString(), "AppDelegate"));
}

TEST_F(HotkeyTest, ANotificationWithoutADockIdOrForARemovedDockChangesNothing) {
    // No info, no id, text that is no id, and a number instead of text: each must end in the same
    // single message.
    const nlohmann::json infos[] = {
        nullptr, nlohmann::json::object(), {{"dockId", "not a uuid"}}, {{"dockId", 5}}};
    for (const auto& info : infos) {
        // A new capture each round, so the exact comparison sees this round's messages alone.
        platform::LogCapture log;
        platform::NotificationCenter::shared().post(DockNotifications::dockHotkeyTriggered, nullptr, info);
        drainMainQueue();
        EXPECT_EQ(log.messages("AppDelegate"),
                  std::vector<std::string>{"Hotkey triggered but no dock ID provided"})
            << info.dump();
    }
    record(work);
    delegate->removeDock(window(work));
    press();  // the handler outlives its dock: the press finds no window
    EXPECT_EQ(delegate->docks().size(), 1u);
    EXPECT_TRUE(window(tools).isDockVisible);
}

TEST_F(HotkeyTest, TheShortcutIsShownAsRecordedAndAbsentBeforeThat) {
    EXPECT_FALSE(app.hotkeys.shortcutName(window(work).dockState()));
    record(work);
    EXPECT_EQ(app.hotkeys.shortcutName(window(work).dockState()), "Ctrl+Alt+K");
    // The name comes from the dock's id, and the dock's own state must give the same one, or the
    // shortcut would be recorded under one name and looked up under another.
    EXPECT_EQ(HotkeyManager::shortcutName(work), "dock_" + work.toString());
    EXPECT_EQ(HotkeyManager::shortcutName(work), window(work).dockState().hotkeyShortcutName());
}

}  // namespace
}  // namespace wharfside::testing
