// When the hover preview opens and goes, which request reaches the screen, and what its cards' clicks do.
#include <gtest/gtest.h>

#include <thread>

#include "DockWorld.h"
#include "WindowServiceTestSupport.h"
#include "dock/previews/DockHoverPreviewManager.h"
#include "model/AppSettings.h"
#include "model/DockNotifications.h"
#include "model/DockState.h"

namespace wharfside {
namespace {

using namespace window_service_testing;

// A panel that records what it is asked to do.
class RecordingPanel final : public DockHoverPreviewPanelling {
  public:
    void updateContent(std::unique_ptr<DockHoverPreviewContentView> c) override { content = std::move(c); }
    // Needs content to be set first, which makePanel sees to before it hands the panel over. The
    // size follows the cards, so the centring test reads the width from here instead of assuming
    // one.
    Size size() const override {
        const QSize s = content->fittingSize();
        return {double(s.width()), double(s.height())};
    }
    // Adds an entry at every call, also when the panel is already shown. A hover whose two passes
    // both arrive therefore leaves two entries, and a test can tell a second show from none.
    void show(Point origin) override {
        shown = true;
        origins.push_back(origin);
        presented.push_back(content->content().appName);
        presentedCounts.push_back(content->content().windows.size());
    }
    void hide(double fade) override {
        shown = false;
        fades.push_back(fade);
    }
    bool isShown() const override { return shown; }

    std::unique_ptr<DockHoverPreviewContentView> content;
    bool shown = false;
    std::vector<Point> origins;
    std::vector<std::string> presented;
    std::vector<std::size_t> presentedCounts;
    std::vector<double> fades;
};

constexpr int kPreviewedOtherPid = 4200;

class HoverPreviewManagerTest : public WindowServiceTest {
  protected:
    // The tests' time steps rest on these values: 0.15 s falls short of the hover delay and of the
    // inactivity time, 0.2 s reaches them. The fade-out of 0.4 s differs from both, so a recorded
    // fade shows which way the panel was closed.
    HoverPreviewManagerTest() {
        AppSettings& settings = AppSettings::shared();
        settings.setEnableDockHoverWindowPreviews(true);
        settings.setPreviewHoverDelay(0.2);
        settings.setInactivityTimeout(0.2);
        settings.setFadeOutDuration(0.4);
        other.pid = kPreviewedOtherPid;
        other.name = "Editor";
        applications.startRunning(other);
        windows.windowsByHandle[11] = window(kPid, Rect(100, 100, 800, 600), "Shell");
        windows.windowsByHandle[21] = window(kPreviewedOtherPid, Rect(200, 100, 800, 600), "Draft");
        dock = &world.addDock({}, {}, Rect(600, 0, 300, 64));
    }
    // The settings are shared by the whole process, so previews are turned off again and do not
    // stay on for the tests that follow.
    ~HoverPreviewManagerTest() override { AppSettings::shared().setEnableDockHoverWindowPreviews(false); }

    // Built on first use, so a test can still change the windows or the hooks beforehand. The two
    // queues merely collect: runWork decides when the lists are made and runMain when queued
    // results are handled. onMainAndWait runs its work at once on the calling thread, after the
    // hop is counted and beforeHop has had its chance to change the world.
    DockHoverPreviewManager& manager() {
        if (!manager_) {
            DockHoverPreviewManager::Collaborators c{
                service(), applications, world.scheduler.manual, platform::NotificationCenter::shared(), {}};
            c.accessibility = &accessibility;
            c.makePanel = [this](std::unique_ptr<DockHoverPreviewContentView> content) {
                auto made = std::make_unique<RecordingPanel>();
                made->updateContent(std::move(content));
                // The manager owns the panel. This pointer stays null until a panel is made, which
                // is how a test sees that nothing opened.
                panel = made.get();
                return made;
            };
            c.previewQueue = [this](std::function<void()> work) { work_.push_back(std::move(work)); };
            c.mainQueue = [this](std::function<void()> work) { main_.push_back(std::move(work)); };
            c.onMainAndWait = [this](std::function<void()> work) {
                ++hops;
                if (beforeHop) beforeHop(hops);
                work();
            };
            manager_ = std::make_unique<DockHoverPreviewManager>(std::move(c));
        }
        return *manager_;
    }
    void hover(const Uuid& item, int pid) {
        manager().beginHover(
            {item, pid, dock->window.get(), Rect(700, 8, 48, 48), DockOrientation::horizontal});
    }
    void advance(double seconds) { world.scheduler.manual.advance(seconds); }
    // Runs the queued list work on a thread of its own, as the pool would, then what it handed back.
    void runWork() {
        // Taken out first, so that work queued while these items run waits for the next call
        // instead of changing the vector under the loop.
        auto work = std::move(work_);
        work_.clear();
        // Joined before the next one starts: hops and beforeHop are used from that thread without
        // a lock.
        for (auto& item : work) std::thread(item).join();
    }
    void runMain() {
        auto main = std::move(main_);
        main_.clear();
        for (auto& item : main) item();
    }

    platform::RunningApplication other;
    testing::DockWorld world;
    testing::TestDock* dock = nullptr;
    RecordingPanel* panel = nullptr;
    // Counts the onMainAndWait calls of the whole test; beforeHop receives the new number,
    // starting at 1.
    int hops = 0;
    std::function<void(int)> beforeHop;
    const Uuid itemA = Uuid::generate(), itemB = Uuid::generate();

  private:
    std::vector<std::function<void()>> work_, main_;
    // Declared last and so destroyed first, while the world, the queues and the fixture its
    // callbacks point to still exist.
    std::unique_ptr<DockHoverPreviewManager> manager_;
};

TEST_F(HoverPreviewManagerTest, OnlyTheNewestHoversListsReachTheScreen) {
    // The delay of A runs out here, but the queued work is not run until B's delay has passed too.
    // Work of both hovers then runs together, and A's must be dropped as out of date.
    hover(itemA, kPid);
    advance(0.2);
    // B before A's lists arrive.
    hover(itemB, kPreviewedOtherPid);
    advance(0.2);
    runWork();
    runMain();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->presented, std::vector<std::string>(2, "Editor")) << "both passes of B, none of A";
    EXPECT_TRUE(panel->shown);
    // Centred 12 points above the icon.
    EXPECT_DOUBLE_EQ(panel->origins.back().y, 8 + 48 + 12);
    // The icon spans x 700 to 748, so its middle is 724.
    EXPECT_DOUBLE_EQ(panel->origins.back().x + panel->size().width / 2, 724);
}

TEST_F(HoverPreviewManagerTest, TheHoverDelayAndAClickThatComesFirst) {
    hover(itemA, kPid);
    advance(0.15);
    EXPECT_TRUE(manager().isShowPending());
    // The icon is clicked while the show timer runs: nothing opens.
    manager().hidePreviewImmediately();
    // Five times the hover delay, then both queues are drained, so a show that was put off rather
    // than cancelled would turn up.
    advance(1);
    runWork();
    runMain();
    EXPECT_FALSE(panel);

    // Previews turned off: hovers are ignored.
    AppSettings::shared().setEnableDockHoverWindowPreviews(false);
    hover(itemA, kPid);
    EXPECT_FALSE(manager().isShowPending());
}

TEST_F(HoverPreviewManagerTest, ThePointerMayCrossToThePanelWithinTheInactivityTime) {
    hover(itemA, kPid);
    advance(0.2);
    runWork();
    runMain();
    ASSERT_TRUE(panel && panel->shown);

    // An end of hover for another item changes nothing.
    manager().hoverEnded(itemB);
    EXPECT_TRUE(manager().isHoveringIcon());
    EXPECT_FALSE(manager().isHidePending());

    manager().hoverEnded(itemA);
    advance(0.15);
    manager().setPreviewHovering(true);
    // Well past the 0.2 s: entering the panel has to cancel the pending hide, not just delay it.
    advance(1);
    EXPECT_TRUE(panel->shown) << "the crossing took less than the inactivity time";
    EXPECT_TRUE(panel->fades.empty());

    manager().setPreviewHovering(false);
    // Leaving the panel starts the full inactivity time anew: still shown at 0.19 s, gone at 0.21
    // s.
    advance(0.19);
    EXPECT_TRUE(panel->shown);
    advance(0.02);
    EXPECT_FALSE(panel->shown);
    EXPECT_EQ(panel->fades, std::vector<double>{0.4}) << "faded over the fade-out duration";
}

TEST_F(HoverPreviewManagerTest, AnEmptySecondPassLeavesTheFirstOnScreen) {
    // The descriptors are kept; the window goes between the passes.
    service().refreshPreviewDescriptors(application);
    onMain = false;
    // The first hop still finds window 11; before the second it is erased, so the second pass
    // comes up empty.
    beforeHop = [this](int hop) {
        if (hop == 2) {
            windows.windowsByHandle.erase(11);
            clock.advance(1);
        }
    };
    hover(itemA, kPid);
    advance(0.2);
    runWork();
    runMain();
    ASSERT_TRUE(panel);
    // One show with one card: the empty list neither replaced the content nor hid the panel.
    EXPECT_EQ(panel->presentedCounts, std::vector<std::size_t>{1});
    EXPECT_TRUE(panel->shown);
    EXPECT_TRUE(panel->fades.empty());
}

TEST_F(HoverPreviewManagerTest, MinimisingFromACardReloadsWithoutTheHoverDelayOrClosesWhenThePointerLeft) {
    hover(itemA, kPid);
    advance(0.2);
    runWork();
    runMain();
    ASSERT_TRUE(panel && panel->shown);
    ASSERT_FALSE(panel->content->visibleWindows().empty());
    // A copy, since the reload replaces the content view that the cards come from.
    const DockHoverPreviewWindow card = panel->content->visibleWindows().front();

    panel->content->content().onWindowAction(card, DockHoverPreviewAction::minimize);
    EXPECT_EQ(actions.minimized, std::vector<platform::WindowHandle>{11});
    advance(0.11);
    runWork();
    EXPECT_EQ(panel->presented.size(), 2u) << "not before 0.12 s";
    // 0.11 + 0.01 reaches the 0.12 s of the reload, still less than the hover delay of 0.2 s. Two
    // more passes make four entries.
    advance(0.01);
    runWork();
    runMain();
    EXPECT_EQ(panel->presented.size(), 4u) << "both passes again, without the hover delay";

    // The pointer has left by the time the reload is due: the panel goes.
    manager().hoverEnded(itemA);
    panel->content->content().onWindowAction(card, DockHoverPreviewAction::minimize);
    // Shorter than the inactivity time of 0.2 s, so it is the due reload that closes the panel and
    // not the end of the hover; the fade of 0 instead of 0.4 tells the same.
    advance(0.12);
    EXPECT_FALSE(panel->shown);
    EXPECT_EQ(panel->fades.back(), 0);
}

TEST_F(HoverPreviewManagerTest, ActivatingACardFocusesItsWindowAndClosesThePreview) {
    hover(itemA, kPid);
    advance(0.2);
    runWork();
    runMain();
    ASSERT_TRUE(panel && panel->shown);
    ASSERT_FALSE(panel->content->visibleWindows().empty());
    const DockHoverPreviewWindow card = panel->content->visibleWindows().front();
    panel->content->content().onWindowAction(card, DockHoverPreviewAction::activate);
    EXPECT_EQ(actions.activated.back(), 11u);
    EXPECT_FALSE(panel->shown);
    // Closing also ends the hover itself, although no hoverEnded came from the icon.
    EXPECT_FALSE(manager().isHoveringIcon());
}

TEST_F(HoverPreviewManagerTest, SettingsDocksAndTerminationsCloseThePreview) {
    // Opens the preview afresh for each case, since the case before has usually closed it. A
    // failed ASSERT in here leaves the lambda, not the test.
    const auto shownFor = [this](int pid) {
        hover(itemA, pid);
        advance(0.2);
        runWork();
        runMain();
        ASSERT_TRUE(panel && panel->shown);
    };
    shownFor(kPid);
    auto& center = platform::NotificationCenter::shared();
    // Turning previews on leaves a visible panel alone.
    center.post(DockNotifications::dockHoverPreviewsSettingChanged);
    EXPECT_TRUE(panel->shown);
    // The setter alone has to close the panel; the test posts nothing itself. Previews are then
    // turned on again, or the hovers below would be ignored.
    AppSettings::shared().setEnableDockHoverWindowPreviews(false);
    EXPECT_FALSE(panel->shown);
    AppSettings::shared().setEnableDockHoverWindowPreviews(true);

    for (const char* name : {DockNotifications::dockConfigurationChanged, DockNotifications::dockRemoved}) {
        shownFor(kPid);
        center.post(name);
        EXPECT_FALSE(panel->shown) << name;
    }

    // The shown application quits: its pictures go, and the panel unless it is to stay.
    shownFor(kPid);
    // Gives the application a stored picture, so that the empty list after it quits proves
    // something was dropped. With the keep setting on, the picture goes while the panel stays.
    manager().windowList().storeCachedPreviewImage(QImage(10, 10, QImage::Format_ARGB32), 11, kPid);
    AppSettings::shared().setPreviewKeepOnAppTerminate(true);
    applications.stopRunning(kPid);
    EXPECT_TRUE(manager().windowList().cachedPreviewWindowIDs(kPid).empty());
    EXPECT_TRUE(panel->shown);
    AppSettings::shared().setPreviewKeepOnAppTerminate(false);
    // The first application has stopped by now, so the closing case uses the other one and its
    // window 21.
    shownFor(kPreviewedOtherPid);
    applications.stopRunning(kPreviewedOtherPid);
    EXPECT_FALSE(panel->shown);
}

}  // namespace
}  // namespace wharfside
