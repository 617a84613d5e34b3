/*
 * Drives the delayed hiding, revealing, expanding and collapsing of DockState on a real event
 * loop, with delays from 10 to 300 ms. Scheduling stores a timer, and when it fires the conditions
 * are checked again before anything changes. Changes to auto-hide, full-screen hiding and collapse
 * are posted on the fixture's own notification centre, where a recorder collects them; the hotkey
 * path calls the dock settings service instead. Tests that expect no effect first spin until the
 * timer is inactive, then wait a little longer, because a fired timer leaves its work on the main
 * queue.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <string>
#include <vector>

#include "DockStateTestSupport.h"
#include "SettingsTestSupport.h"
#include "platform/Log.h"
#include "platform/Notification.h"
#include "platform/NotificationCenter.h"

namespace wharfside {
namespace {

using platform::LogCapture;
using testing::CenterNotificationRecorder;

// The recorder listens for these three names. The tests compare against literal strings instead,
// so changing the text behind a constant makes them fail.
const std::vector<std::string> kNames = {DockState::kAutohideStateChanged,
                                         DockState::kFullscreenHideStateChanged,
                                         DockState::kCollapsedStateChanged};

// Stands in for the service that shows and hides docks. It only notes the arguments in call order,
// so the state itself is not affected by a hotkey hide.
class RecordingDockSettings final : public DockVisibilitySetting {
  public:
    void setVisibility(bool visible, const Uuid& dock) override { calls.push_back({visible, dock}); }
    std::vector<std::pair<bool, Uuid>> calls;
};

// Each test posts on its own centre, so tests running side by side never see each other.
class DockStateTimers : public ::testing::Test {
  protected:
    void SetUp() override {
        // The application object comes first because timers need an event loop, and the state
        // comes last because it is built from the filled-in services.
        testing::ensureApplication();
        services.notifications = &center;
        services.dockSettings = &dockSettings;
        state = testing::makeDockState(services);
    }
    // Runs the loop for a while, so that a timer that should not fire has had its chance.
    static void wait(int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        // The condition ends the spin once the time is up; the extra 1000 ms only keeps the limit
        // given to spinUntil beyond the wait itself. The drain afterwards runs work that a timer
        // queued in the last turn.
        testing::spinUntil([&] { return clock.hasExpired(milliseconds); }, milliseconds + 1000);
        testing::drainMainQueue();
    }

    platform::NotificationCenter center;
    RecordingDockSettings dockSettings;
    DockStateServices services;
    // Initialised from center, so it must stay declared after it.
    CenterNotificationRecorder recorder{center, kNames};
    // Declared last and therefore destroyed first, while the centre and the settings that its
    // services point at still exist.
    std::unique_ptr<DockState> state;
};

TEST_F(DockStateTimers, AutohideFiresAfterItsDelayAndPostsWithTheState) {
    state->setAutohideEnabled(true);
    // Delays are in seconds, so this is 20 ms.
    state->setAutohideDelay(0.02);
    state->scheduleAutohide();
    ASSERT_NE(state->autohideTimer(), nullptr);
    ASSERT_TRUE(testing::spinUntil([&] { return state->isAutoHidden(); }));
    ASSERT_EQ(recorder.names(), std::vector<std::string>{"DockAutohideStateChanged"});
    EXPECT_EQ(recorder.posted()[0].object, state.get());
    EXPECT_TRUE(recorder.posted()[0].userInfo().is_null());
    EXPECT_NE(state->autohideTimer(), nullptr);  // a fired timer stays stored

    // Revealing clears the flag, drops the stored timer and posts once more, which brings the
    // count from one to two.
    state->revealFromAutohide();
    EXPECT_FALSE(state->isAutoHidden());
    EXPECT_EQ(state->autohideTimer(), nullptr);
    EXPECT_EQ(recorder.posted().size(), 2u);
    state->revealFromAutohide();  // not hidden: ignored
    EXPECT_EQ(recorder.posted().size(), 2u);
}

TEST_F(DockStateTimers, AutohideFireRechecksItsConditions) {
    struct Case {
        const char* name;
        bool enabledAtFire;
        bool dragging;
        bool mouseNear;
        std::vector<std::string> printed;
    };
    // Each case breaks one condition between scheduling and firing. Only dragging leaves a log
    // line; the other two give up silently.
    const std::vector<Case> cases = {
        {"turned off meanwhile", false, false, false, {}},
        {"dragged", true, true, false, {"Skipping - dock is being dragged"}},
        {"pointer near", true, false, true, {}},
    };
    for (const auto& c : cases) {
        recorder.clear();
        state = testing::makeDockState(services);
        state->setAutohideEnabled(true);
        state->setAutohideDelay(0.01);
        state->scheduleAutohide();
        // The event loop does not run between scheduling and these writes, so the timer cannot
        // fire before they are in place. Turning auto-hide off leaves the timer stored, which the
        // dereference in the spin below relies on.
        state->setAutohideEnabled(c.enabledAtFire);
        state->setIsDraggingWindow(c.dragging);
        state->isMouseNearDock = c.mouseNear;
        LogCapture log;
        ASSERT_TRUE(testing::spinUntil([&] { return !state->autohideTimer()->isActive(); }));
        // An inactive timer only means that it fired. Its queued work may still be pending, and
        // the checks below would pass too early without this pause.
        wait(20);
        EXPECT_EQ(log.messages("Autohide"), c.printed) << c.name;
        EXPECT_FALSE(state->isAutoHidden()) << c.name;
        EXPECT_TRUE(recorder.posted().empty()) << c.name;
        EXPECT_FALSE(state->autohideTimer()->isActive()) << c.name;  // not rescheduled
    }
}

TEST_F(DockStateTimers, AutohideIsNotScheduledWhileOff) {
    state->setAutohideDelay(0.01);
    // Auto-hide is off in a new state, so a delay alone creates no timer.
    state->scheduleAutohide();
    EXPECT_EQ(state->autohideTimer(), nullptr);
}

TEST_F(DockStateTimers, RevealWaitsWhileTheWindowSuppressesTheDock) {
    auto window = std::make_shared<testing::RecordingWindow>();
    window->suppressed = true;
    state->window = window;
    // The setter changes the flag without posting, as the empty recorder below confirms.
    // Notifications come from the methods that apply or undo a hide.
    state->setIsAutoHidden(true);
    state->revealFromAutohide();
    EXPECT_TRUE(state->isAutoHidden());
    EXPECT_TRUE(recorder.posted().empty());
}

TEST_F(DockStateTimers, FullScreenHidePostsOnlyOnChange) {
    state->setHideOnFullscreen(false);
    // With the setting off nothing is hidden, and the clear that follows finds nothing to undo, so
    // neither call posts.
    state->applyFullscreenHide();
    EXPECT_FALSE(state->isHiddenForFullscreen());
    state->clearFullscreenHide();
    EXPECT_TRUE(recorder.posted().empty());

    state->setHideOnFullscreen(true);
    state->applyFullscreenHide();
    state->applyFullscreenHide();
    EXPECT_TRUE(state->isHiddenForFullscreen());
    state->setHideOnFullscreen(false);  // clearing does not look at the setting
    state->clearFullscreenHide();
    state->clearFullscreenHide();
    EXPECT_FALSE(state->isHiddenForFullscreen());
    // Two applies and two clears give two posts, one for each real change of the flag.
    EXPECT_EQ(recorder.names(),
              (std::vector<std::string>{"DockFullscreenHideStateChanged", "DockFullscreenHideStateChanged"}));
}

TEST_F(DockStateTimers, HoverExpandScheduledTwiceExpandsOnceOneDelayAfterTheSecondCall) {
    state->setHoverToExpand(true);
    state->setIsCollapsed(true);
    state->isMouseOverCollapsed = true;
    state->setHoverExpandDelay(0.3);
    state->scheduleHoverExpand();
    // Long enough to separate the two calls, yet well inside the 300 ms delay, so the first timer
    // is still running when the second call arrives.
    wait(80);
    ASSERT_TRUE(state->isCollapsed());
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    state->scheduleHoverExpand();
    ASSERT_TRUE(testing::spinUntil([&] { return !state->isCollapsed(); }));
    // If the first timer survived, the dock would expand about 220 ms after the second call and
    // fail here. The bound sits 10 ms under the delay to tolerate timer rounding.
    EXPECT_GE(sinceSecond.elapsed(), 290);
    // Gives a leftover timer time to fire; a second expansion would show up as a second
    // notification.
    wait(200);
    EXPECT_TRUE(state->isHoverExpanded);
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"DockCollapsedStateChanged"});
}

TEST_F(DockStateTimers, HoverExpandIsNotScheduledWhenItCannotApply) {
    struct Case {
        const char* name;
        bool hoverToExpand, collapsed, hoverExpanded, repositioning, suppressed;
    };
    // The combination that would schedule is on, collapsed, not expanded, not moving and not
    // suppressed. Each row departs from it in one place, so a failure points at a single
    // condition.
    const std::vector<Case> cases = {{"feature off", false, true, false, false, false},
                                     {"not collapsed", true, false, false, false, false},
                                     {"already expanded", true, true, true, false, false},
                                     {"notch moving", true, true, false, true, false},
                                     {"window suppresses", true, true, false, false, true}};
    for (const auto& c : cases) {
        auto s = testing::makeDockState(services);
        // The state does not own its window, so this local keeps it alive until the schedule call
        // has looked at it.
        auto window = std::make_shared<testing::RecordingWindow>();
        window->suppressed = c.suppressed;
        s->window = window;
        s->setHoverToExpand(c.hoverToExpand);
        s->setIsCollapsed(c.collapsed);
        s->isHoverExpanded = c.hoverExpanded;
        s->isRepositioningNotch = c.repositioning;
        s->scheduleHoverExpand();
        // A null timer shows that the refusal happens when scheduling, not later when firing.
        EXPECT_EQ(s->hoverExpandTimer(), nullptr) << c.name;
    }
}

TEST_F(DockStateTimers, HoverTimersFollowThePointerAtFireTime) {
    state->setHoverToExpand(true);
    state->setIsCollapsed(true);
    state->setHoverExpandDelay(0.01);
    state->isMouseOverCollapsed = false;  // the pointer has already left
    // A timer is created even though the pointer is away: its position counts at firing time and
    // not here.
    state->scheduleHoverExpand();
    ASSERT_TRUE(testing::spinUntil([&] { return !state->hoverExpandTimer()->isActive(); }));
    wait(20);
    EXPECT_TRUE(state->isCollapsed());
    EXPECT_FALSE(state->isHoverExpanded);

    state->isMouseOverCollapsed = true;
    state->scheduleHoverExpand();
    ASSERT_TRUE(testing::spinUntil([&] { return state->isHoverExpanded; }));

    state->setHoverCollapseDelay(0.01);
    state->scheduleHoverCollapse();  // the pointer is back over the dock when it fires
    ASSERT_TRUE(testing::spinUntil([&] { return !state->hoverCollapseTimer()->isActive(); }));
    wait(20);
    EXPECT_FALSE(state->isCollapsed());

    state->isMouseOverCollapsed = false;
    state->scheduleHoverCollapse();
    ASSERT_TRUE(testing::spinUntil([&] { return state->isCollapsed(); }));
    EXPECT_FALSE(state->isHoverExpanded);
    // One post for the expansion and one for the final collapse. The two firings that the pointer
    // overruled add nothing.
    EXPECT_EQ(recorder.names(),
              (std::vector<std::string>{"DockCollapsedStateChanged", "DockCollapsedStateChanged"}));
}

TEST_F(DockStateTimers, HotkeyAutoHide) {
    state->scheduleHotkeyAutoHide();
    EXPECT_EQ(state->hotkeyAutoHideTimer(), nullptr);  // a delay of 0 never hides

    state->setHotkeyAutoHideDelay(0.01);
    state->isMouseNearDock = true;
    state->scheduleHotkeyAutoHide();
    ASSERT_TRUE(testing::spinUntil([&] { return !state->hotkeyAutoHideTimer()->isActive(); }));
    wait(20);
    EXPECT_TRUE(dockSettings.calls.empty());
    EXPECT_FALSE(state->hotkeyAutoHideTimer()->isActive());  // no new timer

    // Moving the pointer away does not revive the earlier timer, so the hide has to be scheduled
    // again.
    state->isMouseNearDock = false;
    state->scheduleHotkeyAutoHide();
    ASSERT_TRUE(testing::spinUntil([&] { return !dockSettings.calls.empty(); }));
    // The request carries false for visible and the state's own id.
    EXPECT_EQ(dockSettings.calls, (std::vector<std::pair<bool, Uuid>>{{false, testing::fixedDockId()}}));
}

TEST_F(DockStateTimers, ReleasingAStateRunsNoneOfItsTimers) {
    // Released before the timers fire, and after they fired but before their work left the main queue.
    for (const bool firedBeforeRelease : {false, true}) {
        recorder.clear();
        dockSettings.calls.clear();
        auto s = testing::makeDockState(services);
        s->setAutohideEnabled(true);
        s->setAutohideDelay(0.01);
        s->setHotkeyAutoHideDelay(0.01);
        s->setHoverToExpand(true);
        s->setIsCollapsed(true);
        s->isMouseOverCollapsed = true;
        s->setHoverExpandDelay(0.01);
        s->scheduleHoverExpand();
        // Raised only once the expand timer exists, because scheduleHoverExpand refuses while this
        // flag is set. It is lowered again after the collapse is scheduled, so that an expansion
        // could go ahead if its work ever ran.
        s->isHoverExpanded = true;
        s->setHoverCollapseDelay(0.01);
        s->scheduleHoverCollapse();
        s->isHoverExpanded = false;
        s->scheduleAutohide();
        s->scheduleHotkeyAutoHide();
        // Plain pointers for looking at the timers while the state lives; they are not used after
        // the reset.
        const std::vector<const QTimer*> timers = {s->autohideTimer(), s->hotkeyAutoHideTimer(),
                                                   s->hoverExpandTimer(), s->hoverCollapseTimer()};
        for (const auto* timer : timers) {
            ASSERT_NE(timer, nullptr);
            EXPECT_TRUE(timer->isActive());
            if (firedBeforeRelease) {
                // The timeout signal is private to QTimer, so it is raised by name through the
                // meta-object. Its handlers run at once, but the work they queue is still waiting
                // when the state is released.
                EXPECT_TRUE(QMetaObject::invokeMethod(const_cast<QTimer*>(timer), "timeout"));
            }
        }
        s.reset();
        // Four times the 10 ms delays, so a timer that outlived its state would have fired by now.
        wait(40);
        EXPECT_TRUE(recorder.posted().empty()) << firedBeforeRelease;
        EXPECT_TRUE(dockSettings.calls.empty()) << firedBeforeRelease;
    }
}

TEST_F(DockStateTimers, EffectivelyHidden) {
    struct Case {
        bool autoHidden, fullscreen, lostScreen, expected;
    };
    // Each of the last three rows sets a single cause, so any one of them is enough to hide the
    // dock.
    const std::vector<Case> cases = {{false, false, false, false},
                                     {true, false, false, true},
                                     {false, true, false, true},
                                     {false, false, true, true}};
    for (const auto& c : cases) {
        auto s = testing::makeDockState(services);
        s->setIsAutoHidden(c.autoHidden);
        s->setIsHiddenForFullscreen(c.fullscreen);
        // Without screens, an assignment is always lost.
        if (c.lostScreen) s->setScreenAssignments({{"edid-v1:X", {}, {}, {}, {}}});
        EXPECT_EQ(s->isEffectivelyHidden(), c.expected);
    }
}

}  // namespace
}  // namespace wharfside
