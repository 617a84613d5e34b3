/*
 * Drives the Behavior settings page with clicks and checks three things together: what the page
 * shows, what reaches the stored defaults, and when the two permission prompts come and go. A test
 * calls make() first, because it builds and shows the page that the prompt helpers then read.
 * Trust comes from the world's accessibility object and time from its scheduler, both moved by
 * hand, so a test can change the trust and watch at which moment the page takes notice.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "SettingsWindowTestSupport.h"
#include "ui/settings/BehaviorSettingsView.h"
#include "ui/settings/PermissionPromptView.h"
#include "ui/settings/SettingsSwitch.h"

namespace wharfside {
namespace {

using testing::click;
using testing::shownIn;

class BehaviorPage : public ::testing::Test {
  protected:
    // The trust is read here, as a constructor argument, so a test that wants a trusted page must
    // set it before this call. A second call replaces the page and leaves references from the
    // first one dangling.
    BehaviorSettingsView& make(std::vector<LeftClickBehavior> behaviors = {
                                   LeftClickBehavior::normal, LeftClickBehavior::toggleMinimize}) {
        page = std::make_unique<BehaviorSettingsView>(world.make(), world.accessibility, world.scheduler,
                                                      world.accessibility.isTrusted(), std::move(behaviors));
        page->resize(700, 1200);
        page->show();
        return *page;
    }
    // Both helpers dereference the page, so they may be called neither before make() nor after
    // page.reset().
    bool clickPromptShown() const { return shownIn(page->clickPrompt(), *page); }
    bool spacePromptShown() const { return shownIn(page->dockSpacePrompt(), *page); }

    // Declared before the page and so destroyed after it: the page works with the world's
    // accessibility and scheduler.
    testing::SettingsWorld world;
    std::unique_ptr<BehaviorSettingsView> page;
};

TEST_F(BehaviorPage, EmptyDefaultsShowOpenTheFileManagerAndEverythingOff) {
    auto& p = make();
    EXPECT_TRUE(p.leftClickSegment(LeftClickBehavior::normal)->isChecked());
    EXPECT_EQ(p.leftClickSegment(LeftClickBehavior::normal)->text(), "Open");
    EXPECT_FALSE(p.leftClickSegment(LeftClickBehavior::toggleMinimize)->isChecked());
    EXPECT_EQ(p.leftClickSegment(LeftClickBehavior::toggleMinimize)->text(), "Minimize");
    EXPECT_EQ(p.folderOpenerName()->text(), "File Manager") << "where the desktop names no file manager";
    EXPECT_EQ(p.folderOpenerCaption()->text(), "Default");
    EXPECT_FALSE(p.snappingSwitch()->isChecked());
    EXPECT_FALSE(p.reserveSwitch()->isChecked());
    // This switch depends on the Dock Space reservation, which is off by default, so it is
    // disabled as well as unchecked.
    EXPECT_FALSE(p.activeOnDragSwitch()->isChecked());
    EXPECT_FALSE(p.activeOnDragSwitch()->isEnabled());
    EXPECT_FALSE(clickPromptShown());
    EXPECT_FALSE(spacePromptShown());
}

TEST_F(BehaviorPage, MinimizeWithoutTrustPromptsAtOnceAndAGrantShowsOnlyOnCheckAgain) {
    auto& p = make();
    click(*p.leftClickSegment(LeftClickBehavior::toggleMinimize));
    EXPECT_EQ(world.defaults.string("leftClickBehavior"), "toggleMinimize");
    ASSERT_TRUE(clickPromptShown());
    const auto* prompt = p.clickPrompt();
    EXPECT_EQ(prompt->primaryButton()->text(), "Check Window Access");
    EXPECT_FALSE(prompt->secondaryButton());
    ASSERT_TRUE(prompt->checkAgainButton());

    // Granted outside the page: nothing polls.
    world.accessibility.trusted = true;
    // A minute on the scheduler would set off a timed re-read if there were one within that time.
    world.scheduler.advance(60);
    EXPECT_TRUE(clickPromptShown());
    click(*prompt->checkAgainButton());
    EXPECT_FALSE(clickPromptShown());
    // Check Again only reads the trust. Asking for it is the job of a prompt's primary button, so
    // the count is still 0.
    EXPECT_EQ(world.accessibility.requests, 0);

    // Choosing Open again removes it whatever the trust.
    world.accessibility.trusted = false;
    click(*p.leftClickSegment(LeftClickBehavior::normal));
    EXPECT_FALSE(clickPromptShown());
}

TEST_F(BehaviorPage, AGrantRequestAsksOnceAndReadsTheTrustAgainAfterEightTenthsOfASecond) {
    auto& p = make();
    click(*p.reserveSwitch());
    ASSERT_TRUE(spacePromptShown());
    click(*p.dockSpacePrompt()->primaryButton());
    EXPECT_EQ(world.accessibility.requests, 1);
    world.accessibility.trusted = true;
    // The steps of 0.79 and 0.01 close in on the delay: the prompt still stands after the first
    // and is gone after the second, at 0.8 seconds.
    world.scheduler.advance(0.79);
    EXPECT_TRUE(spacePromptShown());
    world.scheduler.advance(0.01);
    EXPECT_FALSE(spacePromptShown());
    EXPECT_TRUE(p.isAccessibilityEnabled());

    // A page gone before the re-read is left alone.
    click(*p.dockSpacePrompt()->primaryButton());
    // No expectation follows. This part passes when the scheduler runs past the delay with the
    // page destroyed and nothing touches it.
    page.reset();
    world.scheduler.advance(1);
}

TEST_F(BehaviorPage, BothPromptsShowTogetherAndOneRefreshClearsBoth) {
    auto& p = make();
    click(*p.leftClickSegment(LeftClickBehavior::toggleMinimize));
    click(*p.reserveSwitch());
    EXPECT_TRUE(clickPromptShown());
    EXPECT_TRUE(spacePromptShown());
    // The Dock Space prompt sits below "Active on Drag".
    EXPECT_GT(p.dockSpacePrompt()->mapTo(&p, QPoint()).y(), p.activeOnDragSwitch()->mapTo(&p, QPoint()).y());
    world.accessibility.trusted = true;
    // The button belongs to the click prompt, yet the Dock Space prompt goes with it, since both
    // hang on the same trust.
    click(*p.clickPrompt()->checkAgainButton());
    EXPECT_FALSE(clickPromptShown());
    EXPECT_FALSE(spacePromptShown());
}

TEST_F(BehaviorPage, ReservingDockSpaceEnablesActiveOnDragWhichKeepsItsValueWhenReservationIsOff) {
    auto& p = make();
    click(*p.reserveSwitch());
    EXPECT_EQ(world.defaults.boolValue("respectDockSpace"), true);
    ASSERT_TRUE(p.activeOnDragSwitch()->isEnabled());
    click(*p.activeOnDragSwitch());
    EXPECT_EQ(world.defaults.boolValue("respectDockSpaceActiveOnDrag"), true);
    // Active on Drag was switched on while it was enabled; taking the reservation away now must
    // disable it without touching its check mark or its stored value.
    click(*p.reserveSwitch());
    EXPECT_FALSE(p.activeOnDragSwitch()->isEnabled());
    EXPECT_TRUE(p.activeOnDragSwitch()->isChecked());
    EXPECT_EQ(world.defaults.boolValue("respectDockSpaceActiveOnDrag"), true);

    // The stored key is negative: one click from the default of off stores true, which means
    // snapping is disabled.
    click(*p.snappingSwitch());
    EXPECT_EQ(world.defaults.boolValue("disableMagneticSnapping"), true);
}

TEST_F(BehaviorPage, ATrustedPageShowsNoPromptAndAPageOfferingOnlyOpenHasOneSegment) {
    world.accessibility.trusted = true;
    world.settings = nullptr;
    // Both settings that call for a prompt are put in place before the page is built, along with
    // the trust that makes the prompts needless.
    world.make().setLeftClickBehavior(LeftClickBehavior::toggleMinimize);
    world.settings->setRespectDockSpace(true);
    auto& p = make({LeftClickBehavior::normal});
    EXPECT_FALSE(clickPromptShown());
    EXPECT_FALSE(spacePromptShown());
    EXPECT_TRUE(p.leftClickSegment(LeftClickBehavior::normal));
    // A behavior that was not offered has no segment and the lookup gives null, so a caller must
    // check the pointer before using it.
    EXPECT_FALSE(p.leftClickSegment(LeftClickBehavior::toggleMinimize));
    // The segments share an object name prefix, so this count would also catch a segment that was
    // built but that the lookup does not return.
    EXPECT_EQ(p.findChildren<QPushButton*>(QRegularExpression("^settings\\.leftClick\\.")).size(), 1);
}

}  // namespace
}  // namespace wharfside
