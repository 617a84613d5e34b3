/*
 * Checks how a window is kept off a reserved strip of the screen. The first tests call the frame
 * calculations directly with plain rectangles. The others give a controller a real window on the
 * primary screen, reserve the bottom 100 pixels through a callback, and move or resize the window
 * to see where it ends up. Global rectangles have their origin at the bottom left with y growing
 * upwards, while Qt's widget positions grow downwards, so the fixture converts between the two.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "SettingsWindowTestSupport.h"
#include "model/DisplayScreenResolving.h"
#include "platform/ScreenGeometry.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimScreens.h"
#include "ui/settings/ReservedSpaceAwareWindowController.h"

namespace wharfside {
namespace {

using Controller = ReservedSpaceAwareWindowController;

TEST(FittedFrame, KeepsTheWindowInsideTheAvailableFrameAtItsMinimumSize) {
    struct Case {
        const char* what;
        Rect frame, available;
        Size minimum;
        Rect fitted;
    };
    // In the second case the free area ends at 80 + 400 = 480. The height cannot go below 500, so
    // y becomes 480 - 500 = -20 and the excess hangs out at the bottom. In the sixth the right
    // edge is 100 + 600 = 700, which with the minimum width of 800 gives x = -100.
    const Case cases[] = {
        {"below the free area: raised onto its bottom",
         Rect(100, 50, 900, 600),
         Rect(0, 80, 1440, 820),
         {800, 500},
         Rect(100, 80, 900, 600)},
        {"taller than the free area: shrunk, never below the minimum, top lined up",
         Rect(100, 50, 900, 600),
         Rect(0, 80, 1440, 400),
         {800, 500},
         Rect(100, -20, 900, 500)},
        {"past the right edge: moved left",
         Rect(1000, 100, 900, 600),
         Rect(0, 80, 1440, 820),
         {800, 500},
         Rect(540, 100, 900, 600)},
        {"inside: unchanged",
         Rect(10, 90, 900, 600),
         Rect(0, 80, 1440, 820),
         {800, 500},
         Rect(10, 90, 900, 600)},
        {"wider than the free area: shrunk to its width",
         Rect(-50, 100, 1600, 600),
         Rect(0, 80, 1440, 820),
         {800, 500},
         Rect(0, 100, 1440, 600)},
        {"a minimum wider than the free area: right edges lined up",
         Rect(0, 100, 900, 600),
         Rect(100, 80, 600, 820),
         {800, 500},
         Rect(-100, 100, 800, 600)},
        {"no minimum: one point", Rect(5, 5, 0, 0), Rect(0, 0, 100, 100), {0, 0}, Rect(5, 5, 1, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Controller::fittedFrame(c.frame, c.available, c.minimum), c.fitted) << c.what;
}

TEST(FittedFrame, FramesWithinOnePointMatch) {
    const Rect base(100, 200, 900, 600);
    for (const auto& [delta, matches] :
         {std::pair{1.0, true}, std::pair{-1.0, true}, std::pair{1.01, false}}) {
        // Each of the four values is shifted alone, so that none can be left out of the
        // comparison. A difference of exactly one point still matches, 1.01 does not.
        EXPECT_EQ(Controller::framesMatch(base, Rect(100 + delta, 200, 900, 600)), matches) << delta;
        EXPECT_EQ(Controller::framesMatch(base, Rect(100, 200 + delta, 900, 600)), matches) << delta;
        EXPECT_EQ(Controller::framesMatch(base, Rect(100, 200, 900 + delta, 600)), matches) << delta;
        EXPECT_EQ(Controller::framesMatch(base, Rect(100, 200, 900, 600 + delta)), matches) << delta;
    }
}

// A window on the offscreen screen, with the bottom 100 pixels of that screen reserved (or not).
class ReservedSpaceWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        const QRect primary = QGuiApplication::primaryScreen()->geometry();
        // The simulated screen gets the same global frame as the real one, so the controller finds
        // the window on it. With y growing upwards, the free area starts 100 above the screen's
        // lower edge.
        screenFrame = platform::ScreenGeometry::current().toGlobal(primary);
        sims.setScreens({platform::simScreen(1, "Screen", screenFrame, true)});
        available = Rect(screenFrame.minX(), screenFrame.minY() + 100, screenFrame.width(),
                         screenFrame.height() - 100);
        auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
        window->setMinimumSize(300, 200);
        window->setGeometry(40, 40, 400, 300);
        controller = std::make_unique<Controller>(std::move(window));
    }
    // The callback returns the free area, or nothing if no space is reserved. It also counts its
    // calls, which lets a test see how many passes a move caused.
    void reserve(bool on) {
        controller->setReservedSpace(
            {&screens, [this, on](const platform::ScreenInfo&) -> std::optional<Rect> {
                 ++asked;
                 if (on) return available;
                 return std::nullopt;
             }});
    }
    QWidget& window() { return *controller->window(); }
    // Moves the window as the window system reports a user's move.
    void moveTo(QPoint topLeft) {
        window().move(topLeft);
        QCoreApplication::processEvents();
    }

    platform::SimScreens sims;
    platform::sim::ManualClock clock;
    DisplayScreenResolving screens{sims, clock};
    Rect screenFrame;
    Rect available;
    std::unique_ptr<Controller> controller;
    int asked = 0;
};

TEST_F(ReservedSpaceWindow, AMoveOverTheStripIsUndoneOnceAndTheCorrectionStartsNoSecondPass) {
    reserve(true);
    window().show();
    QCoreApplication::processEvents();
    // Showing the window may already have asked, so counting starts afresh with the move.
    asked = 0;
    // QRect::bottom() is the last row inside the rectangle; adding one gives the edge itself.
    const int bottomOfScreen = QGuiApplication::primaryScreen()->geometry().bottom() + 1;
    // The top goes 250 pixels above the screen's edge with a content height of 300, so the window
    // covers the whole strip and must be raised.
    moveTo(QPoint(60, bottomOfScreen - 250));
    // Raised so its bottom sits on the strip's top edge.
    EXPECT_EQ(window().frameGeometry().bottom() + 1, bottomOfScreen - 100);
    EXPECT_EQ(window().x(), 60);
    EXPECT_EQ(asked, 1) << "the window system's report of the correction is no move of the user's";

    // A move within the free area asks again and changes nothing.
    moveTo(QPoint(80, 50));
    EXPECT_EQ(window().pos(), QPoint(80, 50));
    EXPECT_EQ(asked, 2);
}

TEST_F(ReservedSpaceWindow, WithoutAReservationTheWindowMayCoverTheStripAndZoomKeepsTheProposedFrame) {
    reserve(false);
    window().show();
    const int bottomOfScreen = QGuiApplication::primaryScreen()->geometry().bottom() + 1;
    moveTo(QPoint(60, bottomOfScreen - 250));
    EXPECT_EQ(window().pos(), QPoint(60, bottomOfScreen - 250));
    const Rect proposed(0, 0, 500, 400);
    EXPECT_EQ(controller->zoomedFrame(proposed), proposed);

    // The same controller can be given a reservation later. The proposed frame then no longer
    // matters.
    reserve(true);
    EXPECT_EQ(controller->zoomedFrame(proposed), available) << "zooming fills exactly the free area";
}

TEST_F(ReservedSpaceWindow, AWindowTallerThanTheFreeAreaShrinksToItButNotBelowItsMinimum) {
    reserve(true);
    window().show();
    // The minimum is the screen's height less 50, but only the height less 100 is free. The window
    // cannot fit, so it keeps its size and overlaps the strip by 50 pixels.
    window().setMinimumSize(300, screenFrame.height() - 50);
    window().resize(400, int(screenFrame.height()) - 50);
    QCoreApplication::processEvents();
    // Kept at its minimum, lined up with the free area's top.
    EXPECT_EQ(window().frameGeometry().top(), QGuiApplication::primaryScreen()->geometry().top());
    EXPECT_EQ(window().height(), int(screenFrame.height()) - 50);

    // With a small minimum again, a window as high as the screen can shrink. The frame is measured
    // with its borders, since these must stay off the strip too.
    window().setMinimumSize(300, 200);
    window().resize(400, int(screenFrame.height()));
    QCoreApplication::processEvents();
    EXPECT_EQ(window().frameGeometry().height(), int(available.height()));
}

}  // namespace
}  // namespace wharfside
