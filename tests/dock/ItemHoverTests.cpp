/*
 * Checks what hovering a dock icon leads to: a window preview at once, a tooltip after a short
 * delay, or nothing. The fixture plugs two recording fakes into the world's environment, where the
 * hover code finds them. A test builds a request, passes it to `hover`, moves the manual clock
 * with `advance`, then reads what the fakes recorded. A tooltip is a scheduled task, so it can
 * show up only once the clock has been moved past its delay.
 */
#include <gtest/gtest.h>

#include "DockWorld.h"
#include "dock/views/ItemHover.h"

namespace wharfside {
namespace {

using testing::DockWorld;

// A tooltip presenter that keeps the pending show as the real one does and records what shows.
class FakeTooltips final : public TooltipHiding {
  public:
    void cancelPendingShow() override {
        // Cancelled before the handle is dropped, so the earlier item's tooltip cannot fire later.
        pending.cancel();
        pending = {};
    }
    // Shares one counter with `hideTooltipFor`, so `hides` tells how often a hide was asked for,
    // not which kind.
    void hideTooltip() override { ++hides; }
    void hideTooltipFor(const CustomWindow&) override { ++hides; }
    void iconMoved() override {}
    void showTooltip(const TooltipRequest& request, CustomWindow& window) override {
        shown.push_back(request.text);
        shownFrame = request.iconFrame;
        shownWindow = &window;
        shownDelay = request.delay;
    }
    // Holding the task here is what gives `cancelPendingShow` something to cancel.
    void setPendingShow(CustomWindow*, platform::Scheduler::Task show) override { pending = std::move(show); }

    platform::Scheduler::Task pending;
    std::vector<std::string> shown;
    Rect shownFrame;
    CustomWindow* shownWindow = nullptr;
    // Starts at -1 so that an expected delay of 0 proves `showTooltip` ran.
    double shownDelay = -1;
    int hides = 0;
};

class FakePreviews final : public HoverPreviewPresenting {
  public:
    // Repeats are kept, so tests can count warm-ups as well as see their pids.
    void warmUpOnDemand(int pid) override { warmed.push_back(pid); }
    void beginHover(const Hover& hover) override { hovers.push_back(hover); }
    void hoverEnded(const Uuid& itemID) override { ended.push_back(itemID); }
    void hidePreviewImmediately() override {}
    std::vector<int> warmed;
    std::vector<Hover> hovers;
    std::vector<Uuid> ended;
};

// Holds the dock hidden, as covering windows would.
class SuppressingOverlap final : public DockWindowOverlapControlling {
  public:
    bool isSuppressed() const override { return true; }
    void stop() override {}
    void revealForHotkey() override {}
};

class ItemHover : public ::testing::Test {
  protected:
    ItemHover() {
        world.context.environment.tooltips = &tooltips;
        world.context.environment.hoverPreviews = &previews;
        dock = &world.addDock();
    }
    // Defaults describe an item free to react: expanded, with a non-empty frame and previews on.
    // Each test then changes just the field it is about. Leaving out `pid` means the item is not
    // running.
    ItemHoverRequest request(const std::string& name, DockItemType type,
                             std::optional<int> pid = std::nullopt) {
        ItemHoverRequest r(DockItem(name, "/usr/share/applications/" + name + ".desktop", type));
        r.runningPid = pid;
        r.frame = Rect(100, 10, 48, 48);
        r.window = dock->window.get();
        r.previewsEnabled = true;
        return r;
    }
    void hover(const ItemHoverRequest& r) {
        // Uses the same manual scheduler that `advance` moves, so no real time is involved.
        beginItemHover(r, world.context.environment, world.scheduler.manual);
    }
    void advance(double seconds) { world.scheduler.manual.advance(seconds); }

    DockWorld world;
    FakeTooltips tooltips;
    FakePreviews previews;
    testing::TestDock* dock = nullptr;
};

TEST_F(ItemHover, ARunningApplicationWithPreviewsGetsThePreviewsAndNoTooltip) {
    const auto r = request("xterm", DockItemType::application, 501);
    hover(r);
    ASSERT_EQ(previews.hovers.size(), 1u);
    const auto& h = previews.hovers.front();
    EXPECT_EQ(h.itemID, r.item.id);
    EXPECT_EQ(h.pid, 501);
    EXPECT_EQ(h.dockWindow, dock->window.get());
    EXPECT_EQ(h.iconFrame, r.frame);
    EXPECT_EQ(previews.warmed, std::vector<int>{501});
    // A full second is far past the tooltip delay, so an empty list means none was scheduled, not
    // that it is still due.
    advance(1);
    EXPECT_TRUE(tooltips.shown.empty());
    EXPECT_EQ(tooltips.hides, 1);
}

TEST_F(ItemHover, EverythingElseAsksForItsTooltipAfterTheDelay) {
    struct Case {
        const char* name;
        ItemHoverRequest request;
    };
    auto notRunning = request("gimp", DockItemType::application);
    auto previewsOff = request("xterm", DockItemType::application, 501);
    // The pid stays set, leaving this flag as the only difference from a request that gets
    // previews.
    previewsOff.previewsEnabled = false;
    const Case cases[] = {
        {"not running", notRunning},
        {"previews off", previewsOff},
        {"a folder", request("Documents", DockItemType::folder)},
    };
    for (const auto& c : cases) {
        tooltips.shown.clear();
        hover(c.request);
        // The two steps bracket the delay: nothing at 0.29 s, the tooltip by 0.31 s.
        advance(0.29);
        EXPECT_TRUE(tooltips.shown.empty()) << c.name;
        advance(0.02);
        EXPECT_EQ(tooltips.shown, std::vector<std::string>{c.request.item.displayLabel()}) << c.name;
        EXPECT_EQ(tooltips.shownFrame, c.request.frame);
        EXPECT_EQ(tooltips.shownWindow, dock->window.get());
        EXPECT_EQ(tooltips.shownDelay, 0) << "the rest on the item was the wait";
    }
    EXPECT_TRUE(previews.hovers.empty());
    // `warmed` is not cleared between cases, so the single 501 comes from `previewsOff`; the other
    // two have no pid.
    EXPECT_EQ(previews.warmed, std::vector<int>{501})
        << "a running application is warmed even without previews";
}

TEST_F(ItemHover, TheNextItemWithinTheDelayGivesOnlyItsTooltip) {
    hover(request("Documents", DockItemType::folder));
    // The first tooltip would be due near 0.3 s and the second near 0.5 s. The clock ends at 0.7
    // s, so both would have shown had the second hover not cancelled the first.
    advance(0.2);
    hover(request("Downloads", DockItemType::folder));
    advance(0.5);
    EXPECT_EQ(tooltips.shown, std::vector<std::string>{"Downloads"});
    // A fresh id matches neither hovered item, yet the end of the hover is still passed on to the
    // previews.
    endItemHover(Uuid::generate(), world.context.environment);
    EXPECT_EQ(previews.ended.size(), 1u);
}

TEST_F(ItemHover, NothingWhileTheDockFoldsOrIsHeldHiddenOrBeforeTheIconHasAFrame) {
    auto folding = request("xterm", DockItemType::application, 501);
    folding.isAnimatingCollapse = true;
    auto collapsed = request("Documents", DockItemType::folder);
    collapsed.isCollapsed = true;
    auto collapsedPreview = request("xterm", DockItemType::application, 501);
    collapsedPreview.isCollapsed = true;
    auto noFrame = request("Documents", DockItemType::folder);
    // Zero width alone is enough to count as no frame, though the height is 48.
    noFrame.frame = Rect(100, 10, 0, 48);
    for (const auto& r : {folding, collapsed, collapsedPreview, noFrame}) hover(r);
    advance(1);
    EXPECT_TRUE(tooltips.shown.empty());

    // The factory has to be in place before `configureOverlapController` is called below, or the
    // window would not get the suppressing controller.
    world.context.environment.makeOverlapController = [](CustomWindow&) {
        return std::make_unique<SuppressingOverlap>();
    };
    dock->state->setHideOnWindowHover(true);
    dock->window->configureOverlapController();
    // Stops the test here if suppression did not take hold, since the checks below would then
    // prove nothing about it.
    ASSERT_TRUE(dock->window->isOverlapSuppressed());
    hover(request("Documents", DockItemType::folder));
    advance(1);
    EXPECT_TRUE(tooltips.shown.empty());
    EXPECT_TRUE(previews.hovers.empty());
    // One entry each from `folding` and `collapsedPreview`, the two requests with a pid.
    EXPECT_EQ(previews.warmed, (std::vector<int>{501, 501})) << "still warmed";
}

}  // namespace
}  // namespace wharfside
