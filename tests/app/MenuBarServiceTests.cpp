// The status-area icon's menu: its entries for the docks of the moment, the docks' quick menus, and
// what its commands do.
#include <gtest/gtest.h>

#include <QMenu>
#include <QSystemTrayIcon>

#include "../support/OutsideNames.h"
#include "AppDelegateTestSupport.h"
#include "app/MenuBarService.h"
#include "dock/screens/DockScreenAssignments.h"
#include "platform/Notification.h"
#include "ui/management/ManagementWindowController.h"

namespace wharfside::testing {
namespace {

// The entries as text: "-" for a separator, a dock as "[title]".
std::vector<std::string> outline(const std::vector<StatusMenuEntry>& entries) {
    std::vector<std::string> lines;
    for (const auto& entry : entries) {
        switch (entry.kind) {
            case StatusMenuEntry::Kind::separator:
                lines.push_back("-");
                break;
            case StatusMenuEntry::Kind::dock:
                lines.push_back("[" + entry.title + "]");
                break;
            case StatusMenuEntry::Kind::command:
                lines.push_back(entry.title + (entry.keys.empty() ? "" : " " + entry.keys));
                break;
        }
    }
    return lines;
}

std::vector<std::string> titles(const std::vector<DockQuickMenuNode>& nodes) {
    std::vector<std::string> result;
    for (const auto& node : nodes) result.push_back(node.title());
    return result;
}

// The menu as Qt shows it: "-" for a separator, a submenu as "title >".
std::vector<std::string> outline(const QMenu& menu) {
    std::vector<std::string> lines;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines.push_back("-");
            continue;
        }
        std::string line = action->text().toStdString();
        if (action->menu()) line += " >";
        if (!action->shortcut().isEmpty()) line += " " + action->shortcut().toString().toStdString();
        lines.push_back(line);
    }
    return lines;
}

QAction* actionNamed(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) return action;
    return nullptr;
}

// A registry of known screens that tells when it was asked to register the connected ones.
class RegisteringScreens final : public KnownScreenRegistry {
  public:
    std::vector<KnownScreen> knownScreens() const override { return {}; }
    std::optional<std::string> label(const std::string&) const override { return std::nullopt; }
    void forgetScreen(const std::string&) override {}
    void addUserConfirmedAlias(const std::string&, const platform::ScreenInfo&, const std::string&) override {
    }
    void autoRegisterConnectedScreens() override {
        if (onRegister) onRegister();
    }
    std::function<void()> onRegister;
};

class StatusMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        delegate = &app.make();
        for (const char* name : {"Work", "", "Media"}) {
            delegate->makeNewDock(false);
            delegate->docks().back()->dockState().setCustomName(name);
        }
    }
    CustomWindow& dock(std::size_t index) { return *delegate->docks()[index]; }

    AppHarness app;
    AppDelegate* delegate = nullptr;
    int updateChecks = 0;
    bool feedConfigured = true;
    int quits = 0;
    RegisteringScreens registry;
    MenuBarService service{{app.dock, app.sim.applications, [this] { ++updateChecks; },
                            [this] { return feedConfigured; }, [this] { ++quits; }, &registry}};
};

TEST_F(StatusMenuTest, ListsTheDocksInTheirOrderBetweenTheApplicationCommands) {
    EXPECT_EQ(outline(makeStatusMenuEntries(delegate->docks())),
              (std::vector<std::string>{"Show App Ctrl+Shift+M", "-", "[Work]", "[Dock 2]", "[Media]", "-",
                                        "Reposition Docks", "Recover All Docks", "-", "Check for Updates",
                                        "Quit Wharfside Ctrl+Q"}));
    // Read afresh at each build: a renamed dock, a name of blanks, a new dock.
    dock(0).dockState().setCustomName("  ");
    dock(2).dockState().setCustomName("");
    delegate->makeNewDock(false);
    EXPECT_EQ(outline(makeStatusMenuEntries(delegate->docks())),
              (std::vector<std::string>{"Show App Ctrl+Shift+M", "-", "[  ]", "[Dock 2]", "[Dock 3]",
                                        "[Dock 4]", "-", "Reposition Docks", "Recover All Docks", "-",
                                        "Check for Updates", "Quit Wharfside Ctrl+Q"}));
    // With no docks the two separators meet.
    EXPECT_EQ(
        outline(makeStatusMenuEntries({})),
        (std::vector<std::string>{"Show App Ctrl+Shift+M", "-", "-", "Reposition Docks", "Recover All Docks",
                                  "-", "Check for Updates", "Quit Wharfside Ctrl+Q"}));
}

// "Hide Dock" or "Show Dock" as the dock shows, then the rest of its quick menu.
std::string showOrHide(const CustomWindow& window) {
    return DockQuickMenuContext::of(window).isVisible ? "Hide Dock" : "Show Dock";
}

TEST_F(StatusMenuTest, ADocksSubmenuIsItsQuickMenuWithoutTheClipboardEntries) {
    dock(1).dockState().setMode(DockMode::fixed);
    dock(1).dockState().setPinnedEdge(DockEdge::bottom);
    const auto entries = makeStatusMenuEntries(delegate->docks());
    const auto& floating = entries[2];
    const auto& fixed = entries[3];
    EXPECT_EQ(floating.dock, dock(0).dockState().id());
    EXPECT_EQ(titles(floating.quickMenu),
              (std::vector<std::string>{showOrHide(dock(0)), "Position Mode", "Lock Position", "Size",
                                        "Open Dock Settings"}));
    EXPECT_EQ(titles(fixed.quickMenu),
              (std::vector<std::string>{showOrHide(dock(1)), "Position Mode", "Size", "Open Dock Settings"}));
    EXPECT_EQ(fixed.quickMenu, makeDockQuickMenuNodes(DockQuickMenuContext::of(dock(1)), false));
}

TEST_F(StatusMenuTest, TheRealMenuCarriesTheEntriesAndItsItemsAct) {
    const auto menu = service.makeStatusMenu();
    EXPECT_EQ(outline(*menu),
              (std::vector<std::string>{"Show App Ctrl+Shift+M", "-", "Work >", "Dock 2 >", "Media >", "-",
                                        "Reposition Docks", "Recover All Docks", "-", "Check for Updates",
                                        "Quit Wharfside Ctrl+Q"}));
    QMenu* work = actionNamed(*menu, "Work")->menu();
    ASSERT_TRUE(work);
    EXPECT_EQ(outline(*work), (std::vector<std::string>{showOrHide(dock(0)), "Position Mode >",
                                                        "Lock Position", "Size >", "Open Dock Settings"}));
    // A quick-menu entry acts on its own dock.
    actionNamed(*work, "Lock Position")->trigger();
    drainMainQueue();
    EXPECT_TRUE(dock(0).dockState().isPositionLocked());
    EXPECT_FALSE(dock(1).dockState().isPositionLocked());

    actionNamed(*menu, "Check for Updates")->trigger();
    EXPECT_EQ(updateChecks, 1);
    actionNamed(*menu, "Quit Wharfside")->trigger();
    EXPECT_EQ(quits, 1);
    actionNamed(*menu, "Show App")->trigger();
    drainMainQueue();
    ASSERT_TRUE(delegate->managementWindowController());
}

TEST_F(StatusMenuTest, ADocksNameFromOutsideShowsOnOneLineAsWritten) {
    for (const auto& outside : kOutsideNames) {
        SCOPED_TRACE(outside.shown);
        dock(0).dockState().setCustomName(outside.name);
        EXPECT_EQ(outline(*service.makeStatusMenu())[2], std::string(outside.shown) + " >");
    }
    // An "&" marks no shortcut.
    dock(0).dockState().setCustomName("R&D");
    const auto menu = service.makeStatusMenu();
    EXPECT_EQ(outline(*menu)[2], "R&&D >");
}

TEST_F(StatusMenuTest, CheckForUpdatesIsDisabledWhileNoCheckCanRun) {
    feedConfigured = false;
    const auto menu = service.makeStatusMenu();
    QAction* check = actionNamed(*menu, "Check for Updates");
    EXPECT_FALSE(check->isEnabled());
    check->trigger();
    EXPECT_EQ(updateChecks, 0);
    // The menu is built anew at each click: a feed found later enables the entry.
    feedConfigured = true;
    EXPECT_TRUE(actionNamed(*service.makeStatusMenu(), "Check for Updates")->isEnabled());
}

TEST_F(StatusMenuTest, WithoutAnUpdaterTheEntryIsDisabled) {
    MenuBarService plain{{app.dock, app.sim.applications}};
    EXPECT_FALSE(actionNamed(*plain.makeStatusMenu(), "Check for Updates")->isEnabled());
}

TEST_F(StatusMenuTest, RepositionRegistersTheScreensThenReconcilesThenForcesAGeometryPassThenSaves) {
    auto& validation = app.dock.validation();
    std::vector<std::string> steps;
    const auto passes = [&] { return validation.pendingGeometryPassCount() > 0 ? " after the pass" : ""; };
    registry.onRegister = [&] { steps.push_back("register"); };
    // The reconciliation writes a heading per dock.
    const auto reconciled = platform::Log::addObserver([&](const platform::LogRecord& record) {
        if (record.message.starts_with("=== Dock ") && steps.size() == 1)
            steps.push_back("reconcile" + std::string(passes()));
    });
    platform::ObserverRegistration saved(
        platform::NotificationCenter::shared(),
        platform::NotificationCenter::shared().addObserver(
            DockNotifications::dockConfigurationChanged,
            [&](const platform::Notification&) { steps.push_back(std::string("save") + passes()); }));
    service.perform(StatusMenuCommand::repositionDocks);
    // (The pass itself may announce docks it moved.)
    ASSERT_GE(steps.size(), 3u);
    platform::Log::removeObserver(reconciled);
    EXPECT_EQ(steps[0], "register");
    EXPECT_EQ(steps[1], "reconcile");
    EXPECT_EQ(steps.back(), "save after the pass");
    app.scheduler.advance(5);
    EXPECT_EQ(app.persistence.loadDockData().docks.size(), 3u) << "the armed save ran";
}

TEST_F(StatusMenuTest, TheIconIsMadeOnceAndShownAndHiddenByTheApplicationMode) {
    EXPECT_FALSE(service.statusItem());
    service.showStatusItem();  // nothing to show yet
    service.setupStatusItem();
    QSystemTrayIcon* icon = service.statusItem();
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->icon().isNull());
    EXPECT_TRUE(icon->isVisible());
    app.settings().setPresentation(&service);
    app.settings().setAppMode("dockAppOnly");
    drainMainQueue();
    EXPECT_FALSE(icon->isVisible());
    app.settings().setAppMode("menuBarOnly");
    drainMainQueue();
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(service.statusItem(), icon) << "the same item throughout";
    app.settings().setPresentation(nullptr);
}

TEST_F(StatusMenuTest, AnotherApplicationIsAskedToQuitByItsProcessWithoutWaiting) {
    platform::RunningApplication quoted;
    quoted.pid = 41;
    quoted.name = R"(Say "Hi")";
    app.sim.applications->startRunning(quoted);
    service.quitApplication(quoted);
    EXPECT_EQ(app.sim.applications->quitRequests(), std::vector<int>{41});
    EXPECT_TRUE(app.sim.applications->terminations().empty()) << "its windows were asked to close";
    // One without windows to close is asked to end.
    platform::RunningApplication daemon;
    daemon.pid = 42;
    daemon.name = "Daemon";
    service.quitApplication(daemon);
    EXPECT_EQ(app.sim.applications->terminations(), (std::vector<std::pair<int, bool>>{{42, false}}));
}

}  // namespace
}  // namespace wharfside::testing
