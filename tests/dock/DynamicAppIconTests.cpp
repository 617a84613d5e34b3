/*
 * Tests the live clock and calendar faces that two applications get in place of their icons: the
 * rule that picks a face, the snapshot of angles and texts, its drawing, and the scheduler that
 * keeps visible faces current. FaceFixture puts real views into a shown window but runs them on a
 * manual clock and manual timers. Those two move separately, so a test advances both for normal
 * time, or only one to imitate lag or time spent asleep. Visibility follows real window events, so
 * some steps wait on the event loop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWindow>

#include "DockViewTestSupport.h"
#include "dock/views/DynamicAppIcon.h"
#include "dock/views/IconView.h"
#include "model/DockState.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimPowerEvents.h"
#include "platform/sim/SimTimeEvents.h"

namespace wharfside {
namespace {

// The second is added outside QTime so that it can carry a fraction: 30.25 means a quarter of a
// second past second 30.
Date utc(int year, int month, int day, int hour, int minute, double second) {
    const QDateTime time(QDate(year, month, day), QTime(hour, minute, 0), QTimeZone::utc());
    return Date::fromUnixSeconds(double(time.toSecsSinceEpoch()) + second);
}

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

TEST(DynamicAppIconKind, OnlyTheTwoApplicationsWithoutACustomIconGetAFace) {
    using K = DynamicAppIconKind;
    struct Case {
        std::optional<std::string> id;
        bool custom;
        std::optional<K> expected;
    };
    // Ids are compared with case, and the two differ in it: clocks is written small, Calendar with
    // a capital. The swapped spellings get no face.
    const std::vector<Case> cases{
        {"org.gnome.clocks", false, K::clock},       {"org.gnome.Calendar", false, K::calendar},
        {"org.gnome.calendar", false, std::nullopt}, {"org.gnome.Clocks", false, std::nullopt},
        {"org.gnome.clocks", true, std::nullopt},    {"org.gnome.Calendar", true, std::nullopt},
        {std::nullopt, false, std::nullopt},         {"org.example.Editor", false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DynamicAppIconKinds::forApplication(c.id, c.custom), c.expected) << c.id.value_or("(none)");
    EXPECT_EQ(DynamicAppIconKinds::toRaw(K::calendar), "calendar");
    EXPECT_EQ(DynamicAppIconKinds::fromRaw("clock"), K::clock);
    EXPECT_EQ(DynamicAppIconKinds::fromRaw("Clock"), std::nullopt);
}

TEST(DynamicAppIconSnapshot, HandsTurnClockwiseFromTwelve) {
    struct Case {
        int hour, minute, second;
        double hourDegrees, minuteDegrees, secondDegrees;
    };
    // For 9:30:30 the hour hand is at 9 * 30 + 30 * 0.5 + 30 / 120 = 285.25, the minute hand at 30
    // * 6 + 30 * 0.1 = 183 and the second hand at 30 * 6 = 180.
    const std::vector<Case> cases{
        {9, 30, 30, 285.25, 183, 180}, {3, 0, 0, 90, 0, 0},
        {15, 0, 0, 90, 0, 0},          {0, 0, 0, 0, 0, 0},
        {12, 0, 0, 0, 0, 0},           {23, 59, 59, 359.991666, 359.9, 354},
        {6, 15, 0, 187.5, 90, 0},
    };
    for (const auto& c : cases) {
        // The extra 0.75 must not show in any hand, because the time is cut to the whole second.
        // At 23:59:59.75 rounding up would already give midnight.
        const auto s = DynamicAppIconSnapshot::at(utc(2026, 3, 7, c.hour, c.minute, c.second + 0.75),
                                                  QTimeZone::utc(), kEnglish);
        // The wider tolerance makes room for 359.991666, which is 330 + 29.5 + 59 / 120 with its
        // digits cut off.
        EXPECT_NEAR(s.hourDegrees, c.hourDegrees, 1e-5) << c.hour << ":" << c.minute << ":" << c.second;
        EXPECT_NEAR(s.minuteDegrees, c.minuteDegrees, 1e-9) << c.hour << ":" << c.minute;
        EXPECT_DOUBLE_EQ(s.secondDegrees, c.secondDegrees) << "the second hand jumps once a second";
    }
    // The time zone decides the hour.
    const auto tokyo =
        DynamicAppIconSnapshot::at(utc(2026, 3, 7, 0, 0, 0), QTimeZone("Asia/Tokyo"), kEnglish);
    // Midnight in UTC is 9:00 in Tokyo, and 9 * 30 = 270.
    EXPECT_DOUBLE_EQ(tokyo.hourDegrees, 270);
}

TEST(DynamicAppIconSnapshot, CalendarShowsTheLocalesMonthAndDay) {
    const auto s = DynamicAppIconSnapshot::at(utc(2026, 3, 7, 12, 0, 0), QTimeZone::utc(), kEnglish);
    EXPECT_EQ(s.calendarHeading, "MAR");
    EXPECT_EQ(s.calendarDay, "7");
    // Late on the 7th in UTC is already the 8th further east.
    const auto east =
        DynamicAppIconSnapshot::at(utc(2026, 3, 7, 23, 0, 0), QTimeZone("Asia/Tokyo"), kEnglish);
    EXPECT_EQ(east.calendarDay, "8");
    const auto german = DynamicAppIconSnapshot::at(utc(2026, 3, 7, 12, 0, 0), QTimeZone::utc(),
                                                   QLocale(QLocale::German, QLocale::Germany));
    // Only the beginning is compared, since locale data differ in how they shorten the German
    // month name.
    EXPECT_TRUE(german.calendarHeading.startsWith(QStringLiteral("MÄR")))
        << german.calendarHeading.toStdString();
}

// Counts pixels that are not fully transparent. Both loops include their end, because QRect's
// bottom and right are the last row and column inside it.
int lit(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) ++count;
    return count;
}

TEST(DynamicAppIconView, FacesAreDrawnInTheCentredSquareOnly) {
    const auto snapshot = DynamicAppIconSnapshot::at(utc(2026, 3, 7, 9, 30, 30), QTimeZone::utc(), kEnglish);
    // The canvas is the largest centred square: the side is min(128, 64) = 64 and the left edge
    // (128 - 64) / 2 = 32. An empty rectangle has no canvas.
    EXPECT_EQ(dynamicAppIconCanvas(QRectF(0, 0, 128, 64)), QRectF(32, 0, 64, 64));
    EXPECT_EQ(dynamicAppIconCanvas(QRectF(0, 0, 0, 0)), std::nullopt);
    for (auto kind : {DynamicAppIconKind::clock, DynamicAppIconKind::calendar}) {
        QImage image(128, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawDynamicAppIcon(painter, QRectF(0, 0, 128, 64), kind, snapshot);
        drawDynamicAppIcon(painter, QRectF(0, 0, 0, 0), kind, snapshot);  // draws nothing, fails nothing
        painter.end();
        // The area ends at column 35, while the plate begins at 32 + 5 = 37. On the other side it
        // ends at 91, just before the area that starts at 92.
        EXPECT_EQ(lit(image, QRect(0, 0, 36, 64)), 0) << "left of the square (its plate starts at 5 of 64)";
        EXPECT_EQ(lit(image, QRect(92, 0, 36, 64)), 0) << "right of it";
        EXPECT_GT(lit(image, QRect(40, 8, 48, 48)), 48 * 48 / 2);
    }
    // The second hand points down at 30 seconds: red below the hub, none above it.
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawDynamicAppIcon(painter, QRectF(0, 0, 256, 256), DynamicAppIconKind::clock, snapshot);
    painter.end();
    // The hub is at (128, 128) and image rows grow downwards, so these points lie 72 below and 72
    // above it. Above the hub red is compared with green, since a light plate has a high red value
    // of its own.
    const QColor below = image.pixelColor(128, 200), above = image.pixelColor(128, 56);
    EXPECT_GT(below.red(), 150);
    EXPECT_LT(below.green(), 120);
    EXPECT_LT(above.red() - above.green(), 40) << "no red above the hub";
}

// Faces in a shown window, on a manual clock and scheduler, in UTC and English.
struct FaceFixture {
    // The zone is passed as a function that reads the member on each call, so a test can change
    // zone after the scheduler has been built.
    FaceFixture()
        : clock(utc(2026, 3, 7, 9, 30, 30.25)),
          faces(scheduler, clock, {[this] { return zone; }, [] { return kEnglish; }}),
          state(testing::makeViewDockState()) {
        faces.setEventSources(&power, &time);
        window.resize(200, 100);
        window.show();
        // Exposure arrives with a later window event. Without the wait, a face added right away
        // might not count as visible yet.
        waitFor([this] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    }
    DynamicAppIconView* add(DynamicAppIconKind kind, int x = 0) {
        // The window owns the view as its Qt parent; a test may still delete the view earlier.
        auto* view = new DynamicAppIconView(faces, &window);
        view->setGeometry(x, 0, 64, 64);
        view->setKind(kind);
        view->setDockState(state.get());
        view->show();
        return view;
    }
    // Time passes on both the clock and the timers.
    void pass(double seconds) {
        // The clock goes first, so that a timer fired by the scheduler already reads the new time.
        clock.advance(seconds);
        scheduler.advance(seconds);
    }
    // Runs real events for up to five seconds. A failed ASSERT_TRUE leaves only this helper, not
    // the test that called it.
    static void waitFor(const std::function<bool()>& condition) {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(condition());
    }

    platform::sim::ManualScheduler scheduler;
    platform::sim::ManualClock clock;
    QTimeZone zone = QTimeZone::utc();
    DynamicAppIconScheduler faces;
    platform::SimPowerEvents power;
    platform::SimTimeEvents time;
    std::unique_ptr<DockState> state;
    // Declared last and so destroyed first: its child views unregister while the scheduler, the
    // event sources and the state still exist.
    QWidget window;
};

TEST(DynamicAppIconScheduler, TwoClockFacesShareOneTimerEachSecondAndOneSnapshot) {
    FaceFixture f;
    auto* first = f.add(DynamicAppIconKind::clock);
    auto* second = f.add(DynamicAppIconKind::clock, 64);
    ASSERT_TRUE(first->isActivelyVisible());
    EXPECT_DOUBLE_EQ(first->snapshot().secondDegrees, 180);
    const Date nextSecond{std::floor(f.clock.now().secondsSinceReferenceDate) + 1};
    EXPECT_EQ(f.faces.timerFireDate(), nextSecond);
    EXPECT_EQ(f.scheduler.pendingCount(), 1u);

    // Read after both faces were added, since adding them may make timers too. Three ticks must
    // then add exactly three.
    const int timers = f.faces.timersMade();
    for (int i = 1; i <= 3; ++i) {
        // The first step covers the 0.75 left between 30.25 and 31, and the others a whole second,
        // so each ends right on a tick: 186, 192 and 198 degrees.
        f.pass(i == 1 ? 0.75 : 1.0);
        EXPECT_DOUBLE_EQ(first->snapshot().secondDegrees, 180 + 6 * i);
        EXPECT_EQ(first->snapshot(), second->snapshot());
        EXPECT_EQ(f.scheduler.pendingCount(), 1u) << "one timer for both faces";
    }
    EXPECT_EQ(f.faces.timersMade(), timers + 3) << "one timer a second";

    // Window updates in between find nothing due and keep the timer.
    f.faces.refresh(false);
    EXPECT_EQ(f.faces.timersMade(), timers + 3);
}

TEST(DynamicAppIconScheduler, ATickAMomentEarlyShowsTheComingSecondWithoutWakingAgain) {
    FaceFixture f;
    auto* face = f.add(DynamicAppIconKind::clock);
    const double second = std::floor(f.clock.now().secondsSinceReferenceDate) + 1;
    const int timers = f.faces.timersMade();
    // The wall clock lags the timer: the tick comes 0.6 ms before the whole second.
    f.clock.advance(second - f.clock.now().secondsSinceReferenceDate - 0.0006);
    // The timer reaches its tick while the clock is still just short of second 31. Showing 30
    // would call for another wake 0.6 ms later; the face shows 31 instead, 31 * 6 = 186. The next
    // timer is due about a second after the tick, beyond this step.
    f.scheduler.advance(1);
    EXPECT_DOUBLE_EQ(face->snapshot().secondDegrees, 186) << "the second that is about to begin";
    EXPECT_EQ(f.faces.timerFireDate(), Date{second + 1}) << "the next wake is a second on";
    EXPECT_EQ(f.faces.timersMade(), timers + 1);
}

TEST(DynamicAppIconScheduler, CalendarFacesAloneWaitForMidnight) {
    FaceFixture f;
    auto* calendar = f.add(DynamicAppIconKind::calendar);
    EXPECT_EQ(calendar->snapshot().calendarDay, "7");
    // Without a clock face nothing visible changes before the date does, so the one timer waits
    // for the next midnight in the fixture's zone.
    EXPECT_EQ(f.faces.timerFireDate(), utc(2026, 3, 8, 0, 0, 0));
    f.pass(utc(2026, 3, 8, 0, 0, 0).secondsSinceReferenceDate - f.clock.now().secondsSinceReferenceDate);
    EXPECT_EQ(calendar->snapshot().calendarDay, "8");
    EXPECT_EQ(f.faces.timerFireDate(), utc(2026, 3, 9, 0, 0, 0));
}

TEST(DynamicAppIconScheduler, ACollapsedOrSleepingDockRunsNoTimerAndShowsTheTimeAtOnceWhenBack) {
    FaceFixture f;
    auto* face = f.add(DynamicAppIconKind::clock);
    ASSERT_TRUE(f.faces.timerFireDate());

    f.state->setIsCollapsed(true);
    // The collapse reaches the views through the event loop, so the timer goes away only after
    // some turns.
    FaceFixture::waitFor([&] { return !f.faces.timerFireDate(); });
    EXPECT_FALSE(face->isActivelyVisible());
    EXPECT_EQ(f.scheduler.pendingCount(), 0u);
    f.clock.advance(5);  // time passes while nothing is shown
    f.state->setIsCollapsed(false);
    FaceFixture::waitFor([&] { return f.faces.timerFireDate().has_value(); });
    // 30.25 + 5 is 35.25, cut to 35. Only the clock was moved, so the new angle comes from showing
    // the dock again and not from a tick.
    EXPECT_DOUBLE_EQ(face->snapshot().secondDegrees, 35 * 6) << "current at once";

    // Expanded by hovering, a collapsed dock keeps its faces current.
    f.state->isHoverExpanded = true;
    // The hover flag is set before the collapse, so the collapse is never seen without it.
    f.state->setIsCollapsed(true);
    QCoreApplication::processEvents();
    f.faces.refresh(false);
    EXPECT_TRUE(f.faces.timerFireDate().has_value());
    f.state->isHoverExpanded = false;
    f.state->setIsCollapsed(false);

    f.power.sleep();
    EXPECT_TRUE(f.faces.isSleeping());
    EXPECT_FALSE(f.faces.timerFireDate());
    f.clock.advance(60);
    f.power.wake();
    // One minute after 9:30:35 it is 9:31:35, so the minute hand stands at 31 * 6 + 3.5 = 189.5
    // degrees.
    EXPECT_DOUBLE_EQ(face->snapshot().minuteDegrees, (31 + 35.0 / 60) * 6);
    EXPECT_TRUE(f.faces.timerFireDate());

    face->hide();
    // Makes the scheduler look again at which faces are visible; with none left it drops its
    // timer.
    f.faces.refresh(false);
    EXPECT_FALSE(f.faces.timerFireDate()) << "a hidden face costs nothing";
}

TEST(DynamicAppIconScheduler, TimeChangesRedrawEveryFaceAtOnce) {
    FaceFixture f;
    auto* calendar = f.add(DynamicAppIconKind::calendar);
    EXPECT_EQ(calendar->snapshot().calendarDay, "7");
    // It is the 8th already in Tokyo; nothing is due before midnight, yet the change shows at once.
    f.clock.set(utc(2026, 3, 7, 20, 0, 0));
    f.zone = QTimeZone("Asia/Tokyo");
    // An unforced refresh redraws only what is due. The next change was planned for midnight in
    // UTC, so the old day stays although clock and zone have moved.
    f.faces.refresh(false);
    EXPECT_EQ(calendar->snapshot().calendarDay, "7");
    f.time.changeTimeZone();
    EXPECT_EQ(calendar->snapshot().calendarDay, "8");
    // A snapshot holds the clock angles for a calendar face too, so the hour can be checked here:
    // 20:00 in UTC is 5:00 in Tokyo, and an hour later 6:00.
    EXPECT_DOUBLE_EQ(calendar->snapshot().hourDegrees, 5 * 30);
    f.clock.set(utc(2026, 3, 7, 21, 0, 0));
    f.time.setClock();
    EXPECT_DOUBLE_EQ(calendar->snapshot().hourDegrees, 6 * 30);
}

TEST(DynamicAppIconScheduler, ObserversLiveExactlyWhileAFaceIsRegistered) {
    FaceFixture f;
    EXPECT_EQ(f.faces.observerCount(), 0u);
    auto* face = f.add(DynamicAppIconKind::clock);
    EXPECT_TRUE(face->isRegistered());
    // The same count comes back below after the last face has gone and a new one is added, so
    // observers neither pile up nor stay away.
    EXPECT_EQ(f.faces.observerCount(), 6u);
    delete face;
    EXPECT_EQ(f.faces.viewCount(), 0u);
    EXPECT_EQ(f.faces.observerCount(), 0u);
    EXPECT_FALSE(f.faces.timerFireDate());
    // With no face registered the event has no listener, so the scheduler does not take itself for
    // asleep when the next face arrives.
    f.power.sleep();  // heard by no one
    EXPECT_FALSE(f.faces.isSleeping());
    f.add(DynamicAppIconKind::calendar);
    EXPECT_EQ(f.faces.observerCount(), 6u);
}

TEST(DynamicAppIconView, TheClockItemShowsALiveFaceUnlessItHasACustomIcon) {
    testing::ServicesFixture services;
    platform::sim::ManualScheduler scheduler;
    platform::sim::ManualClock clock(utc(2026, 3, 7, 9, 30, 30));
    // Built without functions for zone and locale, since this test looks only at which face is
    // made, not at the time it shows.
    DynamicAppIconScheduler faces(scheduler, clock);
    // Set before the first IconView is built, because the views reach the scheduler through
    // services.context.
    services.services.dynamicIcons = &faces;
    auto state = testing::makeViewDockState();

    IconView clockItem(
        testing::application("org.gnome.clocks", "org.gnome.clocks"), *state, [] {}, services.context);
    ASSERT_TRUE(clockItem.dynamicIcon());
    EXPECT_EQ(clockItem.dynamicIcon()->kind(), DynamicAppIconKind::clock);
    // With this attribute Qt passes mouse events to the widget beneath, so clicks on the face
    // still reach the item.
    EXPECT_TRUE(clockItem.dynamicIcon()->testAttribute(Qt::WA_TransparentForMouseEvents));
    IconView calendar(
        testing::application("org.gnome.Calendar", "org.gnome.Calendar"), *state, [] {}, services.context);
    ASSERT_TRUE(calendar.dynamicIcon());
    EXPECT_EQ(calendar.dynamicIcon()->kind(), DynamicAppIconKind::calendar);

    DockItem custom = testing::application("org.gnome.clocks", "org.gnome.clocks");
    custom.customIconId = Uuid::generate();
    IconView customised(
        custom, *state, [] {}, services.context);
    EXPECT_FALSE(customised.dynamicIcon());
    // Taking the custom icon away brings the face.
    custom.customIconId.reset();
    // Setting the item decides anew whether a face applies, so an existing view gains one without
    // being rebuilt.
    customised.setItem(custom);
    EXPECT_TRUE(customised.dynamicIcon());
    IconView other(
        testing::application("org.example.Editor", "org.example.Editor"), *state, [] {}, services.context);
    EXPECT_FALSE(other.dynamicIcon());
}

}  // namespace
}  // namespace wharfside
