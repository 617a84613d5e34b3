// The settings window on Xvfb, reached as a person would: the management window's "Settings" button,
// then the sidebar and a switch, with the pointer.
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>

#include "../desktop/XSession.h"
#include "DesktopDelegate.h"
#include "WindowsOnX.h"
#include "ui/management/DockListView.h"
#include "ui/management/ManagementWindowController.h"
#include "ui/settings/BehaviorSettingsView.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/PermissionPromptView.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SettingsWindowController.h"
#include "ui/settings/SidebarButton.h"

namespace wharfside::testing {
namespace {

// Each test gets a fresh store, alert presenter and delegate, and works its windows with real
// pointer clicks, so it needs the X session that SetUp() checks for.
class SettingsOnX : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both macros return from SetUp(), so world_ stays null and the test body does not run: a
        // failure where the session is required, a skip elsewhere.
        if (!XSession::shared().isRunning()) {
            if (XSession::isRequired()) GTEST_FAIL() << "Xvfb with openbox could not start, and CI is set";
            GTEST_SKIP() << "Xvfb with openbox could not start";
        }
        world_ = std::make_unique<DesktopDelegate>(store_, alerts_);
    }

    // Declared before world_, which is built from references to these two: members are destroyed
    // in reverse order, so the delegate goes first.
    AppHarness store_;
    QtDockAlertPresenter alerts_;
    std::unique_ptr<DesktopDelegate> world_;
};

TEST_F(SettingsOnX, TheManagersSettingsButtonOpensGeneralAndReservingDockSpaceIsStored) {
    AppDelegate& delegate = *world_->delegate;
    delegate.showManagementWindow();
    ASSERT_TRUE(waitForWindows("Wharfside Manager", 1));
    QWidget* manager = delegate.managementWindowController()->window();
    ASSERT_TRUE(spinUntil([&] { return manager->isActiveWindow(); }));
    QPushButton* settingsButton = nullptr;
    // No break, so the last button with this text wins; none leaves the pointer null for the check
    // below.
    for (auto* button : manager->findChildren<QPushButton*>())
        if (button->text() == "Settings") settingsButton = button;
    ASSERT_TRUE(settingsButton);
    xdotoolClick(settingsButton);

    ASSERT_TRUE(waitForWindows("Wharfside Settings", 1));
    auto* controller = delegate.settingsWindowController();
    ASSERT_TRUE(controller);
    QWidget* window = controller->window();
    ASSERT_TRUE(spinUntil([&] { return window->isActiveWindow(); }));
    // The condition never holds, so this spends the full 300 ms letting the new window settle
    // before the pointer aims at it.
    spinUntil([] { return false; }, 300);
    SettingsView* view = controller->view();
    EXPECT_TRUE(qobject_cast<GeneralSettingsView*>(view->page()));

    xdotoolClick(view->sidebarButtons()[1]);
    // The page is asked for afresh on each turn, since the click swaps it.
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<BehaviorSettingsView*>(view->page()) != nullptr; }));
    auto* behavior = qobject_cast<BehaviorSettingsView*>(view->page());
    ASSERT_TRUE(spinUntil([&] { return behavior->reserveSwitch()->isVisible(); }));
    // Off while dock space is not reserved; the same switch turning on below shows that the click
    // took effect.
    EXPECT_FALSE(behavior->activeOnDragSwitch()->isEnabled());
    // The window manager publishes its window list: the trust an X client has.
    EXPECT_TRUE(behavior->isAccessibilityEnabled());

    // Scrolled to, as a person would, since the section lies below the window's fold.
    behavior->ensureWidgetVisible(behavior->reserveSwitch());
    // The click goes to a place on the screen, so the scrolling has to come to rest first.
    spinUntil([] { return false; }, 300);
    xdotoolClick(behavior->reserveSwitch());
    ASSERT_TRUE(spinUntil([&] { return behavior->activeOnDragSwitch()->isEnabled(); }));
    EXPECT_FALSE(behavior->dockSpacePrompt()->isVisible());
    // Writes out pending settings, so that the file read next holds the change.
    store_.store.defaults.flush();
    const std::string stored = readText(store_.store.defaults.file());
    // The pattern wants a space on both sides of the colon: "respectDockSpace":true would not
    // match.
    EXPECT_TRUE(std::regex_search(stored, std::regex(R"("respectDockSpace" : true)"))) << stored;
}

}  // namespace
}  // namespace wharfside::testing
