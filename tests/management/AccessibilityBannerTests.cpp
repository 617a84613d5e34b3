#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "../settings/SettingsWindowTestSupport.h"
#include "ManagementTestSupport.h"
#include "platform/sim/SimAccessibilityManager.h"
#include "ui/management/AccessibilityPermissionBanner.h"
#include "ui/management/DockListView.h"
#include "ui/settings/AboutView.h"

namespace wharfside::testing {
namespace {

// The management harness with the reminder's collaborators: its settings and an Accessibility stand-in
// that starts untrusted.
class Reminder : public ::testing::Test {
  protected:
    // The context has to be filled before a view is made, since the view receives it in its
    // constructor.
    Reminder() {
        h.context.settings = &h.app.settings();
        h.context.accessibility = h.app.sim.accessibility;
    }
    // The view is returned already shown, because it reads the permission on appearing and polls
    // only while visible. The caller owns it, so a view used as a temporary is gone at the end of
    // its statement.
    std::unique_ptr<DockListView> view() {
        auto made = std::make_unique<DockListView>(h.context);
        made->resize(1000, 700);
        made->show();
        return made;
    }
    platform::SimAccessibilityManager& accessibility() { return *h.app.sim.accessibility; }
    AppSettings& settings() { return h.app.settings(); }

    ManagementHarness h;
};

TEST_F(Reminder, IsShownOnlyWhileUntrustedNotClosedAndNotSuppressed) {
    // The columns are trusted, suppressed and shown. Only the row with both false shows the
    // reminder, and each row makes a new view so that no earlier state carries over.
    for (const auto& [trusted, suppressed, shown] : std::vector<std::tuple<bool, bool, bool>>{
             {false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}}) {
        accessibility().trusted = trusted;
        settings().setAccessibilityPermissionBannerSuppressed(suppressed);
        auto list = view();
        EXPECT_EQ(list->accessibilityBanner() != nullptr, shown) << trusted << suppressed;
        EXPECT_EQ(list->shouldShowAccessibilityBanner(), shown);
    }
    // Without the trust query the view has nothing to remind of.
    settings().setAccessibilityPermissionBannerSuppressed(false);
    accessibility().trusted = false;
    // The setting and the flag would both allow the reminder here, so the missing query alone must
    // keep it away.
    h.context.accessibility = nullptr;
    EXPECT_FALSE(view()->accessibilityBanner());
}

TEST_F(Reminder, PopoverCloseCallsBackOnceAfterThePopoverClosed) {
    for (const bool permanently : {false, true}) {
        std::vector<std::pair<bool, bool>> calls;  // argument, popover shown at the call
        // Declared before the banner is made because the callback captures this variable by
        // reference. The callback runs on a click, when the pointer has long been set.
        AccessibilityPermissionBanner* banner = nullptr;
        banner = new AccessibilityPermissionBanner(
            {}, [&](bool forGood) { calls.emplace_back(forGood, banner->dismissPopover()->isVisible()); });
        banner->show();
        click(*banner->closeButton());
        EXPECT_TRUE(banner->showDismissOptions());
        EXPECT_TRUE(calls.empty()) << "the close button only opens the popover";
        click(permanently ? *banner->popoverDontShowAgainButton() : *banner->popoverCloseButton());
        // Exactly one call, with the argument of the chosen button and the popover already hidden
        // at that moment. For the close button that is {false, false}, for the other {true,
        // false}.
        EXPECT_EQ(calls, (std::vector<std::pair<bool, bool>>{{permanently, false}}));
        EXPECT_FALSE(banner->showDismissOptions());
        delete banner;
    }
}

TEST_F(Reminder, ClickingOutsideThePopoverOnlyClosesIt) {
    int grants = 0, closes = 0;
    // Separate counters show that neither action sets off the other's callback.
    AccessibilityPermissionBanner banner([&] { ++grants; }, [&](bool) { ++closes; });
    banner.show();
    click(*banner.closeButton());
    banner.dismissPopover()->close();  // what a click elsewhere does to a popup
    EXPECT_FALSE(banner.showDismissOptions());
    EXPECT_EQ(closes, 0);
    // The grant button calls back each time and never closes the banner itself.
    click(*banner.grantButton());
    click(*banner.grantButton());
    EXPECT_EQ(grants, 2);
    EXPECT_TRUE(banner.isVisible());
}

TEST_F(Reminder, MoreInformationNamesTheNextAction) {
    AccessibilityPermissionBanner banner({}, {});
    banner.show();
    // Three clicks open, close and open the block again, so the toggle works more than once. The
    // button's text is compared from its end, which leaves its beginning open.
    for (const bool open : {true, false, true}) {
        click(*banner.moreInformationButton());
        EXPECT_EQ(banner.showMoreInformation(), open);
        EXPECT_EQ(banner.informationBlock()->isVisible(), open);
        EXPECT_TRUE(banner.moreInformationButton()->text().endsWith(open ? "Hide information"
                                                                         : "Click for more information"));
    }
}

TEST_F(Reminder, ClosingHidesItForTheViewAndDontShowAgainForLaterViews) {
    auto list = view();
    // The first click only opens the popover; the choice inside it closes the reminder.
    click(*list->accessibilityBanner()->closeButton());
    click(*list->accessibilityBanner()->popoverCloseButton());
    EXPECT_FALSE(list->accessibilityBanner());
    EXPECT_FALSE(settings().accessibilityPermissionBannerSuppressed());
    EXPECT_TRUE(view()->accessibilityBanner()) << "a close for now lasts as long as its view";

    // This view is kept alive on purpose: its reminder was closed in the view itself, which
    // matters after the click in the About window.
    auto other = view();
    click(*other->accessibilityBanner()->closeButton());
    click(*other->accessibilityBanner()->popoverDontShowAgainButton());
    EXPECT_FALSE(other->accessibilityBanner());
    // Read from the store under its key, which shows that the choice was really written and is not
    // just remembered by the settings object.
    EXPECT_EQ(h.app.store.defaults.boolValue("accessibilityPermissionBannerSuppressed"), true);
    auto later = view();
    EXPECT_FALSE(later->accessibilityBanner());

    // The About window's way back: at once in a view whose reminder was never closed, not in one
    // where it was.
    AboutView about({settings(), accessibility(), h.app.scheduler, std::nullopt, {}});
    about.show();
    // Found by its object name. The assertion also requires it to be visible, since it is offered
    // for the suppressed reminder.
    auto* again = about.findChild<QPushButton*>("about.showReminderAgain");
    ASSERT_TRUE(again && again->isVisible());
    // The click lifts the stored suppression. That was the only thing hiding the reminder in
    // later, so it appears there at once; other was closed by hand and stays closed.
    click(*again);
    EXPECT_TRUE(later->accessibilityBanner());
    EXPECT_FALSE(other->accessibilityBanner());
    EXPECT_TRUE(view()->accessibilityBanner());
}

TEST_F(Reminder, TrustGoesAwayWithinOnePollAndGrantReadsAgainAfterAMoment) {
    auto list = view();
    ASSERT_TRUE(list->accessibilityBanner());
    // Changing the flag notifies nobody, so the view learns of it at its next reading.
    accessibility().trusted = true;
    // Stops 0.01 s before the tick, and the step of 0.02 s then passes it. The reminder must last
    // until the first check and be gone at the second.
    h.app.scheduler.advance(DockListView::kAccessibilityPollInterval - 0.01);
    EXPECT_TRUE(list->accessibilityBanner());
    h.app.scheduler.advance(0.02);
    EXPECT_FALSE(list->accessibilityBanner());
    // The poll goes on: a withdrawn permission brings it back at the next tick.
    accessibility().trusted = false;
    // The clock stands 0.01 s after the first tick, so one full interval takes it past the next
    // one.
    h.app.scheduler.advance(DockListView::kAccessibilityPollInterval);
    ASSERT_TRUE(list->accessibilityBanner());

    // A hidden view does not poll.
    list->hide();
    accessibility().trusted = true;
    h.app.scheduler.advance(10);
    // The view still holds its last reading, false, although the flag has been true for ten
    // simulated seconds.
    EXPECT_FALSE(list->hasAccessibilityPermission());

    list->show();
    EXPECT_TRUE(list->hasAccessibilityPermission()) << "read again on appearing";
    accessibility().trusted = false;
    // Reads at once without advancing the clock, so that the reminder is back for the click.
    list->refreshAccessibilityPermission();
    // Compared as a difference, so requests counted earlier do not matter.
    const int before = accessibility().requests;
    click(*list->accessibilityBanner()->grantButton());
    EXPECT_EQ(accessibility().requests, before + 1);
    accessibility().trusted = true;
    // The reminder still standing just before the delay ends shows that no regular poll has read
    // the flag in between. Its disappearance is thus due to the extra reading after the grant.
    h.app.scheduler.advance(DockListView::kAccessibilityRecheckDelay - 0.01);
    EXPECT_TRUE(list->accessibilityBanner());
    h.app.scheduler.advance(0.02);
    EXPECT_FALSE(list->accessibilityBanner());
}

TEST(ManagementPanes, WelcomeWithoutDocksAndNoSelectionWithoutAChosenDock) {
    ManagementHarness h;
    DockListView view(h.context);
    view.resize(1000, 700);
    view.show();
    const auto texts = [](const QWidget* pane) {
        QStringList all;
        // Searches nested widgets too, so the labels' place within the pane does not matter.
        for (const auto* label : pane->findChildren<QLabel*>()) all << label->text();
        return all;
    };
    auto* welcome = view.findChild<QWidget*>("management.welcome");
    auto* noSelection = view.findChild<QWidget*>("management.noSelection");
    // Both panes are used as pointers from here on, so a renamed object name ends the test here
    // instead of crashing it.
    ASSERT_TRUE(welcome && noSelection);
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_FALSE(view.list()->isVisible());
    for (const char* text :
         {"Welcome to Wharfside", "Create custom docks for your favorite apps", "Getting Started",
          "Create Your First Dock", "Click the 'Add Dock' button below", "Configure Position & Screen",
          "Set where your dock appears on screen", "Add Your Apps", "Drag and drop apps into your new dock"})
        EXPECT_TRUE(texts(welcome).contains(text)) << text;
    EXPECT_TRUE(noSelection->isVisible());
    EXPECT_TRUE(texts(noSelection).contains("No Dock Selected"));
    EXPECT_TRUE(texts(noSelection).contains("Choose a dock from the sidebar to view and edit its settings"));

    // The dock is added while the view is open, so the view has to follow the change by itself;
    // settle gives it the time to do so.
    const Uuid dock = h.addDock("A").dockState().id();
    h.settle(1);
    EXPECT_FALSE(welcome->isVisible());
    EXPECT_TRUE(view.list()->isVisible());
    EXPECT_TRUE(noSelection->isVisible()) << "docks, but none selected";
    view.select(dock);
    EXPECT_FALSE(noSelection->isVisible());
    // A newly generated id belongs to no dock. The view must fall back to the empty pane and not
    // keep showing the dock selected before.
    view.select(Uuid::generate());
    EXPECT_TRUE(noSelection->isVisible()) << "a selected dock that is not listed";
}

}  // namespace
}  // namespace wharfside::testing
