/*
 * Drives TooltipManager on a hand-turned clock with a fake panel that records what it is told, so
 * delays, hides and placement are checked without waiting or drawing. A request goes from
 * showTooltip through the scheduler to the panel, and the tests read the outcome from the shared
 * log. Because showing and hiding are scheduled, a test has to advance the clock, even by zero,
 * before it looks. Later tests reach the same manager from its callers, the item hover and
 * DockToolTips, which get Qt events sent by hand. The last two tests measure TooltipLayout and
 * TooltipPanel directly, with no manager.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>

#include "DockWorld.h"
#include "dock/views/DockToolTips.h"
#include "dock/views/ItemHover.h"
#include "dock/views/TooltipManager.h"
#include "dock/views/WidgetView.h"
#include "dock/window/DockCanvasController.h"
#include "platform/JsonCoding.h"
#include "platform/ScreenGeometry.h"
#include "platform/sim/SimPointer.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside {
namespace {

using testing::DockWorld;

// The panel as the manager drives it, with what it was asked to do.
class RecordingPanel final : public TooltipPanelling {
  public:
    // Kept outside the panel because the manager owns the panel and makes it only when needed: a
    // test can then read the log before a panel exists. Contents and origins only grow, so their
    // sizes count the calls, while showing holds just the latest state.
    struct Log {
        int made = 0;
        std::vector<TooltipView> contents;
        std::vector<Point> origins;
        bool showing = false;
    };
    // The content given at creation goes through update, so the first text and every refill land
    // in the same list; one tooltip on a new panel gives made 1 and one entry in contents.
    RecordingPanel(Log& log, const TooltipView& content) : log_(log) {
        ++log_.made;
        update(content);
    }
    void update(const TooltipView& content) override { log_.contents.push_back(content); }
    // A fixed size keeps the expected origins independent of fonts: half the width is the 40 and
    // the full height the 20 in the sums below.
    Size size() const override { return {80, 20}; }
    void show(Point origin) override {
        log_.origins.push_back(origin);
        log_.showing = true;
    }
    void orderOut() override { log_.showing = false; }

  private:
    Log& log_;
};

// Two horizontal docks on one simulated world, both served by one manager. The order of the
// members matters: the manager is built after the log and destroyed before it, and its panel holds
// a reference to that log.
class Tooltips : public ::testing::Test {
  protected:
    Tooltips() {
        // Code that knows only the environment, such as beginItemHover, finds the manager through
        // this pointer.
        world.context.environment.tooltips = &manager;
        dock = &world.addDock({}, {}, Rect(100, 25, 400, 60));
        other = &world.addDock({}, {}, Rect(700, 25, 200, 60));
    }
    static TooltipRequest request(const std::string& text, double delay = 0.3) {
        TooltipRequest r;
        r.text = text;
        r.iconFrame = Rect(200, 30, 48, 48);
        r.delay = delay;
        return r;
    }
    void advance(double seconds) { world.scheduler.manual.advance(seconds); }
    // Reading the last entry is valid whenever showing is true, since a panel records its first
    // content on being made, before it can be shown.
    std::string shownText() const { return log.showing ? log.contents.back().text : std::string("(none)"); }

    DockWorld world;
    RecordingPanel::Log log;
    TooltipManager manager{{world.scheduler.manual, [this](const TooltipView& view) {
                                return std::make_unique<RecordingPanel>(log, view);
                            }}};
    testing::TestDock* dock = nullptr;
    testing::TestDock* other = nullptr;
};

TEST_F(Tooltips, ASecondRequestWithinTheDelayShowsOnlyItself) {
    manager.showTooltip(request("Documents"), *dock->window);
    advance(0.2);
    manager.showTooltip(request("Downloads"), *dock->window);
    // By now 0.49 seconds have passed since the first request, well over its 0.3, but only 0.29
    // since the second. Nothing showing proves that the second request cancelled the first one's
    // timer and started its own.
    advance(0.29);
    EXPECT_EQ(shownText(), "(none)");
    advance(0.02);
    EXPECT_EQ(shownText(), "Downloads");
    EXPECT_EQ(log.contents.size(), 1u) << "the first never reached the panel";

    // The panel is made once and refilled.
    manager.showTooltip(request("Music"), *dock->window);
    // The request has only scheduled the hide of the old tooltip. The zero advance runs it, and
    // the new text still has to wait its own 0.3 seconds.
    EXPECT_EQ(shownText(), "Downloads") << "the old one stays until the hide is run";
    advance(0);
    EXPECT_EQ(shownText(), "(none)");
    advance(0.31);
    EXPECT_EQ(shownText(), "Music");
    EXPECT_EQ(log.made, 1);
}

TEST_F(Tooltips, AConfirmationWithoutDelayShowsAtOnceAndGoesByItself) {
    auto copied = request("Copied", 0);
    copied.iconSystemName = "checkmark.circle.fill";
    copied.iconColor = {0.2, 0.78, 0.35, 1};
    copied.hideAfter = 1.5;
    manager.showTooltip(copied, *dock->window);
    // Even a delay of 0 goes through the scheduler, so the tooltip needs this turn of the clock to
    // appear.
    advance(0);
    ASSERT_EQ(shownText(), "Copied");
    EXPECT_EQ(log.contents.back().iconSystemName, std::optional<std::string>("checkmark.circle.fill"));
    EXPECT_EQ(log.contents.back().iconColor, copied.iconColor);
    // The 1.5 seconds count from the showing: still there at 1.49, gone at 1.51.
    advance(1.49);
    EXPECT_EQ(shownText(), "Copied");
    advance(0.02);
    EXPECT_EQ(shownText(), "(none)");
}

TEST_F(Tooltips, NothingForAFoldedFoldingOrFadedDockAndWhatShowsStays) {
    manager.showTooltip(request("Documents"), *dock->window);
    advance(0.31);
    ASSERT_EQ(shownText(), "Documents");

    struct Case {
        const char* name;
        std::function<void(bool)> set;
    };
    // Each case switches one state of the second dock on and off again, so that the cases don't
    // add up. The full second of waiting is far beyond the 0.3 delay, so a request merely held
    // back would have shown by then.
    const Case cases[] = {
        {"collapsed", [&](bool on) { other->state->setIsCollapsed(on); }},
        {"collapsing", [&](bool on) { other->state->setIsAnimatingCollapse(on); }},
    };
    for (const auto& c : cases) {
        c.set(true);
        manager.showTooltip(request("Other"), *other->window);
        advance(1);
        // A refused request leaves everything as it was: it neither hides the other dock's tooltip
        // nor takes over as the current dock window.
        EXPECT_EQ(shownText(), "Documents") << c.name;
        EXPECT_EQ(manager.currentDockWindow(), dock->window) << c.name;
        c.set(false);
    }

    // A dock covered by another application's window: neither a new request nor one already waiting
    // shows.
    bool suppressed = false;
    // Holds a reference to the test's flag, not a copy, so that the test can cover and uncover the
    // dock after the window has its controller.
    struct Overlap final : DockWindowOverlapControlling {
        explicit Overlap(bool& s) : suppressed(s) {}
        bool isSuppressed() const override { return suppressed; }
        void stop() override {}
        void revealForHotkey() override {}
        bool& suppressed;
    };
    world.context.environment.makeOverlapController = [&](CustomWindow&) {
        return std::make_unique<Overlap>(suppressed);
    };
    // The setting and the factory above are both in place before the window is told to configure
    // its controller, so that it has the stub to ask.
    other->state->setHideOnWindowHover(true);
    other->window->configureOverlapController();
    // The dock is still uncovered here, so the request is accepted and hides the old tooltip. It
    // is covered at 0.1 seconds, before the show falls due at 0.3, which only a second check at
    // the moment of showing can catch.
    manager.showTooltip(request("Other"), *other->window);
    advance(0.1);
    suppressed = true;
    advance(1);
    EXPECT_EQ(shownText(), "(none)") << "the request hid the old one, and its own never came";
    manager.showTooltip(request("Other again"), *other->window);
    advance(1);
    // The last content ever recorded is still the first dock's, so neither request got as far as
    // filling the panel, let alone showing it.
    EXPECT_EQ(log.contents.back().text, "Documents");
}

TEST_F(Tooltips, AHideForAWindowHidesOnlyTheTooltipOfThatDock) {
    platform::SimPointer pointer;
    dock->window->show();
    auto canvas = DockCanvasController::create(dock->window, *dock->model, world.factory, pointer);
    dock->window->setCanvasController(canvas);
    // The canvas is a separate native window in which the dock is drawn, so a view in it has this
    // widget, not the dock window's own, as its top level.
    QWidget* canvasWidget = canvas->canvas().window().widget();
    ASSERT_NE(canvasWidget, nullptr);

    manager.showTooltip(request("Documents"), *dock->window);
    advance(0.31);
    ASSERT_EQ(shownText(), "Documents");
    // Both forms of the call, by dock window and by widget, are tried with the wrong dock first: a
    // hide coming late from one dock must not remove the tooltip another has since shown.
    manager.hideTooltipFor(*other->window);
    manager.hideTooltipFor(*other->window->platformWindow().widget());
    advance(0.1);
    EXPECT_EQ(shownText(), "Documents");

    manager.hideTooltipFor(*canvasWidget);
    advance(0);
    EXPECT_EQ(shownText(), "(none)") << "the canvas stands for its dock window";

    for (const auto& hide : std::vector<std::function<void()>>{
             [&] { manager.hideTooltipFor(*dock->window); },
             [&] { manager.hideTooltipFor(*dock->window->platformWindow().widget()); }}) {
        manager.showTooltip(request("Documents"), *dock->window);
        advance(0.31);
        ASSERT_EQ(shownText(), "Documents");
        hide();
        advance(0);
        EXPECT_EQ(shownText(), "(none)");
    }
    // A pending show goes with it.
    manager.showTooltip(request("Downloads"), *dock->window);
    // Called during the 0.3 second wait, with nothing on screen yet. The full second that follows
    // would reveal a timer left running.
    manager.hideTooltipFor(*dock->window);
    advance(1);
    EXPECT_EQ(shownText(), "(none)");
    canvas.reset();
}

TEST_F(Tooltips, AnEmptyIconFrameShowsNothing) {
    auto r = request("Documents");
    // Zero width alone makes the frame empty, though the height is 48. No panel is even made, so
    // the request is dropped before any content is built.
    r.iconFrame = Rect(200, 30, 0, 48);
    manager.showTooltip(r, *dock->window);
    advance(1);
    EXPECT_EQ(log.made, 0);
}

TEST_F(Tooltips, ATooltipOfAMovingIconStandsOverItAsDrawnWhenItShowsAndAfterEachMove) {
    // The dock is horizontal at the bottom: the tooltip's middle is the icon's middle.
    std::optional<Rect> drawn = Rect(260, 30, 96, 96);
    auto moving = request("Documents");
    // Returns the frame of the moment each time it is called and takes precedence over the
    // request's fixed iconFrame, which would have put the tooltip at x 184.
    moving.drawnFrame = [&] { return drawn; };
    manager.showTooltip(moving, *dock->window);
    // The icon moved on after the pointer came to it, while the tooltip waited.
    drawn = Rect(280, 30, 96, 96);
    advance(0.31);
    ASSERT_EQ(shownText(), "Documents");
    // The icon's middle is 280 + 48 = 328, less half the tooltip's width of 40 gives 288. Its top
    // is 30 + 96 = 126, and the gap of 8 gives 134: y grows upwards here.
    EXPECT_EQ(log.origins.back(), Point(280 + 48 - 40, 126 + 8));
    const struct {
        const char* name;
        std::optional<Rect> frame;
        Point expected;
    } moves[] = {
        {"moved along the dock", Rect(300, 30, 96, 96), {300 + 48 - 40, 126 + 8}},
        {"shrunk", Rect(310, 30, 72, 72), {310 + 36 - 40, 102 + 8}},
        {"not drawn for now: stays where it was", std::nullopt, {310 + 36 - 40, 102 + 8}},
        {"an empty frame: stays where it was", Rect(320, 30, 0, 0), {310 + 36 - 40, 102 + 8}},
        {"drawn again", Rect(330, 30, 96, 96), {330 + 48 - 40, 126 + 8}},
    };
    for (const auto& move : moves) {
        drawn = move.frame;
        // The move takes effect within the call, with no turn of the clock, so the tooltip keeps
        // up with the icon during an animation.
        manager.iconMoved();
        EXPECT_EQ(log.origins.back(), move.expected) << move.name;
        EXPECT_TRUE(log.showing) << move.name;
    }

    // Hidden, the tooltip does not come back with a move.
    manager.hideTooltip();
    advance(0);
    drawn = Rect(400, 30, 96, 96);
    // Counted after the hide has run, so that any later call to show, even one undone at once,
    // would be noticed.
    const auto shows = log.origins.size();
    manager.iconMoved();
    EXPECT_FALSE(log.showing);
    EXPECT_EQ(log.origins.size(), shows);
}

TEST_F(Tooltips, ATooltipWithoutADrawnFrameStaysWhereItShowedOnAMove) {
    manager.showTooltip(request("Documents"), *dock->window);
    advance(0.31);
    ASSERT_EQ(log.origins.size(), 1u);
    manager.iconMoved();
    EXPECT_EQ(log.origins.size(), 1u);
    EXPECT_TRUE(log.showing);
}

TEST_F(Tooltips, TheTooltipSitsBesideTheIconAwayFromTheScreenEdge) {
    // Screen 1440 x 900, visible from y 25 to 900; tooltip 80 x 20; icon 48 x 48.
    const Rect visible(0, 25, 1440, 875);
    // The window decides the side and the icon the exact place. A vertical dock is judged by its
    // left or right half of the screen, a horizontal one by its bottom or top; a missing visible
    // frame stands for a dock with no screen.
    struct Case {
        const char* name;
        Rect icon;
        DockOrientation orientation;
        Rect window;
        std::optional<Rect> visible;
        Point expected;
    };
    const auto vertical = DockOrientation::vertical, horizontal = DockOrientation::horizontal;
    // Two cases reach the 10 point margin. In the corner the middle would give x = 24 - 40 = -16,
    // which becomes 10. On the vertical dock y would be 904 - 10 = 894, but 900 - 20 - 10 = 870 is
    // the highest allowed. With no screen the -16 stays, and the tooltip goes above the icon at
    // 852 + 48 + 8 = 908.
    const Case cases[] = {
        {"vertical, left half: right of the icon",
         Rect(10, 400, 48, 48),
         vertical,
         Rect(0, 300, 70, 300),
         visible,
         {10 + 48 + 12, 424 - 10}},
        {"vertical, right half: left of the icon",
         Rect(1380, 400, 48, 48),
         vertical,
         Rect(1370, 300, 70, 300),
         visible,
         {1380 - 80 - 12, 414}},
        {"horizontal, bottom: above the icon",
         Rect(600, 30, 48, 48),
         horizontal,
         Rect(500, 25, 400, 60),
         visible,
         {624 - 40, 78 + 8}},
        {"horizontal, top: below the icon",
         Rect(600, 840, 48, 48),
         horizontal,
         Rect(500, 835, 400, 60),
         visible,
         {584, 840 - 20 - 8}},
        {"near a corner: 10 inside the visible frame",
         Rect(0, 852, 48, 48),
         horizontal,
         Rect(0, 840, 400, 60),
         visible,
         {10, 852 - 28}},
        {"near the top right on a vertical dock",
         Rect(1392, 880, 48, 48),
         vertical,
         Rect(1380, 500, 60, 400),
         visible,
         {1300, 900 - 20 - 10}},
        {"without a screen: not clamped",
         Rect(0, 852, 48, 48),
         horizontal,
         Rect(0, 840, 400, 60),
         std::nullopt,
         {-16, 908}},
    };
    for (const auto& c : cases) {
        const Point origin = tooltipOrigin(c.icon, {80, 20}, c.orientation, c.window, c.visible);
        EXPECT_DOUBLE_EQ(origin.x, c.expected.x) << c.name;
        EXPECT_DOUBLE_EQ(origin.y, c.expected.y) << c.name;
    }

    // The manager places it by the requesting dock's window and screen.
    manager.showTooltip(request("Documents"), *dock->window);
    advance(0.31);
    ASSERT_EQ(log.origins.size(), 1u);
    // The request's icon spans 200 to 248, so its middle is 224, and its top is 30 + 48 = 78.
    EXPECT_DOUBLE_EQ(log.origins[0].x, 224 - 40);
    EXPECT_DOUBLE_EQ(log.origins[0].y, 78 + 8);
}

TEST_F(Tooltips, AFolderItemShowsItsNameAfterThePointerRestedOnIt) {
    ItemHoverRequest hover(DockItem("Documents", "/home/user/Documents", DockItemType::folder));
    hover.frame = Rect(200, 30, 48, 48);
    // The hover carries the window because the manager needs it to tell which dock is asking,
    // whether that dock may show a tooltip and where it stands.
    hover.window = dock->window.get();
    beginItemHover(hover, world.context.environment, world.scheduler.manual);
    advance(0.29);
    EXPECT_EQ(shownText(), "(none)");
    advance(0.02);
    EXPECT_EQ(shownText(), "Documents");

    // The hover is ended by the item's id, so it has to be the id it was begun with.
    endItemHover(hover.item.id, world.context.environment);
    advance(0);
    EXPECT_EQ(shownText(), "(none)");
}

TEST_F(Tooltips, AnOpenPanelOfADockIsNotCoveredByTheTooltip) {
    const TooltipRequest asked = request("Documents", 0);
    // Works out where the tooltip would go with the same function and the same inputs the manager
    // uses, so the panel below is sure to lie over that place whatever the screen.
    const Point origin = tooltipOrigin(
        asked.iconFrame, Size{80, 20}, asked.orientation, dock->window->frame(),
        dock->window->screen() ? std::optional(dock->window->screen()->visibleFrame) : std::nullopt);
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    markDockPanel(panel);
    // toQRect turns the dock's upward y into Qt's downward one. The panel reaches 20 beyond the
    // tooltip on the left and right and 5 above and below, so the tooltip would be covering it
    // entirely.
    panel.setGeometry(
        platform::ScreenGeometry::current().toQRect(Rect(origin, Size{80, 20})).adjusted(-20, -5, 20, 5));
    panel.show();
    manager.showTooltip(asked, *dock->window);
    advance(0);
    advance(0);
    EXPECT_EQ(shownText(), "(none)") << "the panel's status line stays readable";

    panel.hide();
    // The same request, with only the panel gone, now shows: the overlap was what held it back,
    // and a hidden panel no longer counts.
    manager.showTooltip(asked, *dock->window);
    advance(0);
    advance(0);
    EXPECT_EQ(shownText(), "Documents");
}

TEST_F(Tooltips, AViewInsideADockHasItsTooltipDrawnByTheDockWithItsLineBreaksAndOthersKeepTheToolkits) {
    // The router is handed neither the view nor the manager. It has to pick up the events sent to
    // views and find out for itself which dock, if any, a view belongs to.
    DockToolTips router;
    WidgetView host(AnyDockWidget(SpacerWidget{Uuid::generate(), SpacerConfiguration{}}), *dock->state);
    QWidget* gauge = host.content();
    gauge->setToolTip("Memory 61%\nUsed 9.8 of 16 GB");
    QWidget outside;
    outside.setToolTip("Elsewhere");
    // Returns whether the event was taken. For a dock's view it must be true, or Qt would go on to
    // show its own tooltip as well.
    const auto ask = [](QWidget& view) {
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), view.mapToGlobal(QPoint(2, 2)));
        return QCoreApplication::sendEvent(&view, &help);
    };
    const auto send = [](QWidget& view, QEvent::Type type) {
        if (type == QEvent::MouseButtonPress) {
            QMouseEvent press(type, QPointF(2, 2), view.mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &press);
        } else {
            QEvent event(type);
            QCoreApplication::sendEvent(&view, &event);
        }
    };

    ask(outside);
    // Takes down the toolkit's own tooltip that the question above may have raised, so that it
    // can't linger into the steps that follow.
    QToolTip::hideText();
    advance(0);
    EXPECT_EQ(shownText(), "(none)") << "a view of no dock keeps the toolkit's tooltip";
    EXPECT_EQ(router.shownFor(), nullptr);

    EXPECT_TRUE(ask(*gauge)) << "taken from the toolkit";
    advance(0);
    EXPECT_EQ(shownText(), "Memory 61%\nUsed 9.8 of 16 GB") << "at once: the toolkit waited already";
    EXPECT_EQ(router.shownFor(), gauge);
    // Changing a widget's tooltip text makes Qt send it a ToolTipChange event, which is how a
    // shown tooltip can follow a reading without the pointer moving.
    gauge->setToolTip("Memory 62%\nUsed 9.9 of 16 GB");
    advance(0);
    EXPECT_EQ(shownText(), "Memory 62%\nUsed 9.9 of 16 GB") << "a live reading follows";

    // Each round asks again first, so the second also shows that a tooltip sent away by a leave
    // can be brought back by a new request.
    for (const QEvent::Type away : {QEvent::Leave, QEvent::MouseButtonPress}) {
        ASSERT_TRUE(ask(*gauge));
        advance(0);
        ASSERT_EQ(shownText(), "Memory 62%\nUsed 9.9 of 16 GB");
        send(*gauge, away);
        advance(0);
        EXPECT_EQ(shownText(), "(none)") << "gone with the pointer or a press";
        EXPECT_EQ(router.shownFor(), nullptr);
    }
    gauge->setToolTip("Memory 63%");
    advance(0);
    EXPECT_EQ(shownText(), "(none)") << "a new reading does not bring a hidden tooltip back";
}

TEST_F(Tooltips, AViewThatComesUnderAStillPointerShowsItsTooltipOnceThePointerRestedThere) {
    // A dock shown or laid out beneath the pointer: its view hears that the pointer entered, and
    // no move follows for the toolkit to start its wait from.
    DockToolTips router(world.scheduler.manual);
    WidgetView host(AnyDockWidget(SpacerWidget{Uuid::generate(), SpacerConfiguration{}}), *dock->state);
    host.resize(48, 48);
    host.show();
    QWidget* gauge = host.content();
    gauge->setToolTip("Memory 61%\nUsed 9.8 of 16 GB");
    // The style gives the toolkit's own delay in milliseconds and the clock counts seconds: 700
    // becomes 0.7. Asking the style keeps the test right under any style.
    const double wait = gauge->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, gauge) / 1000.0;
    const auto send = [](QWidget& view, QEvent::Type type) {
        const QPointF at(2, 2);
        if (type == QEvent::Enter) {
            QEnterEvent enter(at, at, view.mapToGlobal(at));
            QCoreApplication::sendEvent(&view, &enter);
        } else if (type == QEvent::Leave) {
            QEvent leave(type);
            QCoreApplication::sendEvent(&view, &leave);
        } else {
            QMouseEvent mouse(type, at, view.mapToGlobal(at),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &mouse);
        }
    };
    struct Case {
        const char* name;
        std::optional<QEvent::Type> before;  // what happens while the pointer rests
        std::string shown;
    };
    for (const Case& c : {Case{"rested", std::nullopt, "Memory 61%\nUsed 9.8 of 16 GB"},
                          Case{"left before the wait ended", QEvent::Leave, "(none)"},
                          Case{"pressed", QEvent::MouseButtonPress, "(none)"},
                          Case{"moved: the toolkit waits from there", QEvent::MouseMove, "(none)"}}) {
        SCOPED_TRACE(c.name);
        // Enter goes to the outer view and then to the inner one, the order in which Qt reports a
        // pointer arriving in nested widgets.
        send(host, QEvent::Enter);
        send(*gauge, QEvent::Enter);
        advance(wait / 2);
        EXPECT_EQ(shownText(), "(none)") << "not before the pointer rested";
        if (c.before) send(*gauge, *c.before);
        // Together with the half before, this makes one and a half waits since the pointer
        // entered, so a timer that the leave, press or move failed to stop would have fired.
        advance(wait);
        advance(0);
        EXPECT_EQ(shownText(), c.shown);
        // Ends the hover in every case, so that a tooltip still showing or a wait still running
        // can't leak into the next one.
        send(*gauge, QEvent::Leave);
        advance(0);
    }

    QWidget outside;
    outside.setToolTip("Elsewhere");
    outside.show();
    send(outside, QEvent::Enter);
    advance(wait);
    advance(0);
    EXPECT_EQ(shownText(), "(none)") << "a view of no dock is left to the toolkit";
    EXPECT_EQ(router.shownFor(), nullptr);
}

TEST(TooltipLayout, TheSymbolSitsSixPointsBeforeTheTextAndThePanelFitsItsContent) {
    // The margins are 8 on the left and right, and 8 in all for top and bottom together.
    const auto plain = TooltipLayout::of({"Downloads", std::nullopt, {1, 1, 1, 1}});
    EXPECT_FALSE(plain.symbol);
    EXPECT_DOUBLE_EQ(plain.text.left(), 8);
    EXPECT_DOUBLE_EQ(plain.size.width(), plain.text.right() + 8);
    EXPECT_DOUBLE_EQ(plain.size.height(), plain.text.height() + 8);

    const auto withSymbol = TooltipLayout::of({"Downloads", "checkmark.circle.fill", {0, 1, 0, 1}});
    ASSERT_TRUE(withSymbol.symbol);
    EXPECT_DOUBLE_EQ(withSymbol.symbol->left(), 8);
    EXPECT_DOUBLE_EQ(withSymbol.text.left() - withSymbol.symbol->right(), 6);
    // The symbol is 13 wide with a gap of 6, so the text starts at 8 + 13 + 6 = 27 instead of 8
    // and the whole grows by 19.
    EXPECT_DOUBLE_EQ(withSymbol.size.width(), plain.size.width() + 13 + 6);

    TooltipPanel panel({"Docs", std::nullopt, {1, 1, 1, 1}});
    const Size small = panel.size();
    panel.update({"Documents and Downloads", std::nullopt, {1, 1, 1, 1}});
    EXPECT_GT(panel.size().width, small.width);
    EXPECT_DOUBLE_EQ(panel.size().height, small.height);
    // Going back to the short text must give exactly the first size: the panel is reused, so it
    // has to shrink as well as grow.
    panel.update({"Docs", std::nullopt, {1, 1, 1, 1}});
    EXPECT_EQ(panel.size(), small);
    // A tooltip that could become the key or main window would take the keyboard away from the
    // window the user is working in.
    EXPECT_FALSE(panel.canBecomeKeyWindow());
    EXPECT_FALSE(panel.canBecomeMainWindow());
}

TEST(TooltipLayout, ATextOfSeveralLinesKeepsItsBreaksAndIsAsWideAsItsWidestLine) {
    const auto one = [](const std::string& text) {
        return TooltipLayout::of({text, std::nullopt, {1, 1, 1, 1}});
    };
    // The expected widths come from laying out single lines with the same function, so they hold
    // for whatever font is installed.
    const auto keyboard = one("Keyboard");
    const auto level = one("Battery 88% \u00b7 Connected");
    const struct {
        const char* name;
        std::string text;
        double width;
        int lines;
    } cases[] = {
        {"two lines, the second wider", "Keyboard\nBattery 88% \u00b7 Connected", level.size.width(), 2},
        {"two lines, the first wider", "Battery 88% \u00b7 Connected\nKeyboard", level.size.width(), 2},
        {"three lines", "Keyboard\nKeyboard\nKeyboard", keyboard.size.width(), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = one(c.text);
        EXPECT_DOUBLE_EQ(layout.size.width(), c.width) << "no line is cut, none joined to another";
        // The text must be at least as high as its lines, less 1 for rounding, and lower than one
        // line more. With a line height of 16, two lines have to measure from 31 to just under 48.
        EXPECT_GE(layout.text.height(), c.lines * QFontMetricsF(TooltipLayout::textFont()).height() - 1);
        EXPECT_LT(layout.text.height(), (c.lines + 1) * QFontMetricsF(TooltipLayout::textFont()).height());
        // The radius stays half the height of a single line. Were it half the panel's own height,
        // it would grow with each line and round the corners into the text.
        EXPECT_DOUBLE_EQ(layout.cornerRadius, keyboard.cornerRadius) << "the ends of a one-line capsule";
    }
    EXPECT_DOUBLE_EQ(keyboard.cornerRadius, keyboard.size.height() / 2) << "one line is a capsule";
}

}  // namespace
}  // namespace wharfside
