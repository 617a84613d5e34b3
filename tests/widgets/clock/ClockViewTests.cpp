/*
 * Exercises the clock widget from formatted texts through line layout to painted pixels, and the
 * menu entries offered for it. The formatter, the layout, the blur and the menu are called
 * directly on tables or small inputs, while the fixture's tests run a real view on simulated time
 * that stands still until a test advances the scheduler. SchedulerClock takes its instant from the
 * same scheduler that the view waits on, so the time shown and the moment of each tick cannot
 * drift apart. Event filters on the view count its paints, after those already due have been let
 * through.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "../../support/FramePaints.h"
#include "../../support/Spin.h"
#include "ClockTestInput.h"
#include "platform/Clock.h"
#include "platform/JsonCoding.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimTimeEvents.h"
#include "widgets/clock/ClockFace.h"
#include "widgets/clock/ClockFormatter.h"
#include "widgets/clock/ClockMenu.h"
#include "widgets/clock/ClockRenderSize.h"
#include "widgets/clock/ClockView.h"

namespace wharfside {
namespace {

// Handed to the formatter as the system's zone, so the expected texts do not hang on the zone of
// the machine that runs the tests.
constexpr const char* kSystemZone = "America/New_York";

// An unreadable instant is reported as a failure, yet 0 is returned and the caller goes on: the
// fatal ASSERT macros return without a value and so cannot be used in this function. Date counts
// in seconds while the formatter takes milliseconds, hence the factor of 1000.
double unixMilliseconds(const char* iso) {
    const auto date = Date::parseIso8601(iso);
    EXPECT_TRUE(date) << iso;
    return date ? date->unixSeconds() * 1000 : 0;
}

// A row that passes {} asks for the seconds alone. The flags decide what a custom preset shows; a
// minimal row passes the same {} and still expects 17:05 without seconds.
struct Shown {
    bool seconds = true, weekday = false, date = false, zone = false, offset = false;
};

ClockConfiguration configured(ClockLayoutPreset preset, ClockTimeFormat format, const char* zone,
                              DateFormatStyle dateFormat, Shown shown) {
    ClockConfiguration c;
    c.timeFormat = format;
    c.timezone.identifier = zone;
    c.showSeconds = shown.seconds;
    c.showWeekday = shown.weekday;
    c.showDate = shown.date;
    c.showTimezone = shown.zone;
    c.showTimezoneOffset = shown.offset;
    c.dateFormat = dateFormat;
    // Applied after the flags, so a named preset has the last word: full rows pass the default
    // flags and still expect a date and a zone line.
    c.setLayoutPreset(preset);
    return c;
}

// Each row's texts are what the clock showed for that instant when a browser drew it (the script's
// en-US date formatter with the clock's options, and its offset rule: whole hours from the system's
// zone, halves upwards), with the system's zone in New York.
TEST(ClockTexts, AreWhatTheBrowserDrawnClockShowedForTheSameInstant) {
    using P = ClockLayoutPreset;
    using F = ClockTimeFormat;
    using D = DateFormatStyle;
    const auto H = DockOrientation::horizontal;
    const auto V = DockOrientation::vertical;
    // New York is on daylight time here, four hours behind UTC, and reads 05:05:03 PM. Kathmandu,
    // 5:45 ahead, is already in the next day: 21:05 + 5:45 gives 02:50 on October 24.
    constexpr const char* autumn = "2025-10-23T21:05:03Z";
    // Still 7 PM on December 31 in New York, but 05:30 AM on January 1 in Kolkata, so the date
    // line has to follow the zone shown and not UTC.
    constexpr const char* newYear = "2026-01-01T00:00:07Z";
    // Summer time puts London at UTC+1 and Los Angeles at UTC-7, so this one instant reads
    // 01:30:59 PM and 05:30.
    constexpr const char* summer = "2025-07-04T12:30:59Z";
    // Etc zone names carry an inverted sign: Etc/GMT+1 lies one hour behind UTC. Midnight there is
    // 11:00:07 PM of the day before, its label is GMT-1, and New York, five hours behind UTC, is
    // four hours away from it.
    const struct {
        const char* at;
        P preset;
        F format;
        const char* zone;
        D dateFormat;
        Shown shown;
        DockOrientation orientation;
        // Vertically: hours, minutes and period, one row each, joined with "|".
        const char* time;
        const char* date;
        // The hours in brackets are the distance from New York, with halves going up: Kathmandu is
        // 5:45 + 4:00 = 9.75, shown as +10; St. John's is -3:30 + 5:00 = 1.5, shown as +2; the
        // Marquesas are -9:30 + 5:00 = -4.5, shown as -4 and not -5. A distance of zero adds no
        // brackets, as the America/New_York row shows.
        const char* zoneLine;
    } rows[] = {
        {autumn, P::standard, F::twelve, "", D::short_, {}, H, "05:05:03 PM", "", ""},
        {autumn, P::minimal, F::twentyFour, "", D::short_, {}, H, "17:05", "", ""},
        {autumn, P::detailed, F::twelve, "Asia/Kathmandu", D::short_, {}, H, "02:50:03 AM", "Oct 24", ""},
        {autumn,
         P::full,
         F::twentyFour,
         "Asia/Kathmandu",
         D::short_,
         {},
         H,
         "02:50:03",
         "Fri, October 24, 2025",
         "GMT+5:45 (+10h)"},
        {newYear,
         P::full,
         F::twelve,
         "Etc/GMT+1",
         D::short_,
         {},
         H,
         "11:00:07 PM",
         "Wed, December 31, 2025",
         "GMT-1 (+4h)"},
        {newYear, P::full, F::twelve, "", D::short_, {}, H, "07:00:07 PM", "Wed, December 31, 2025", "EST"},
        {autumn,
         P::custom,
         F::twentyFour,
         "Europe/Berlin",
         D::short_,
         {.weekday = true},
         H,
         "23:05:03",
         "Thu",
         ""},
        {autumn,
         P::custom,
         F::twelve,
         "America/New_York",
         D::short_,
         {.zone = true, .offset = true},
         H,
         "05:05:03 PM",
         "",
         "EDT"},
        {newYear,
         P::custom,
         F::twelve,
         "Asia/Kolkata",
         D::long_,
         {.seconds = false, .date = true, .zone = true, .offset = true},
         H,
         "05:30 AM",
         "January 1, 2026",
         "GMT+5:30 (+11h)"},
        {newYear,
         P::custom,
         F::twelve,
         "America/St_Johns",
         D::short_,
         {.zone = true, .offset = true},
         H,
         "08:30:07 PM",
         "",
         "GMT-3:30 (+2h)"},
        {newYear,
         P::custom,
         F::twelve,
         "Pacific/Marquesas",
         D::short_,
         {.zone = true, .offset = true},
         H,
         "02:30:07 PM",
         "",
         "GMT-9:30 (-4h)"},
        // A zone the database does not know: the system's, without an offset.
        {autumn,
         P::full,
         F::twelve,
         "Mars/Olympus",
         D::short_,
         {},
         H,
         "05:05:03 PM",
         "Thu, October 23, 2025",
         "EDT"},
        // A zone name is only ever a name.
        {autumn,
         P::full,
         F::twelve,
         "</script><script>alert(1)</script>\u2028",
         D::short_,
         {},
         H,
         "05:05:03 PM",
         "Thu, October 23, 2025",
         "EDT"},
        {newYear,
         P::custom,
         F::twelve,
         "UTC",
         D::short_,
         {.zone = true, .offset = true},
         H,
         "12:00:07 AM",
         "",
         "UTC (+5h)"},
        {newYear,
         P::custom,
         F::twentyFour,
         "UTC",
         D::short_,
         {.zone = true, .offset = true},
         H,
         "00:00:07",
         "",
         "UTC (+5h)"},
        // A custom date format shows as the short one.
        {summer,
         P::custom,
         F::twelve,
         "Europe/London",
         D::custom,
         {.date = true, .zone = true},
         H,
         "01:30:59 PM",
         "Jul 4",
         "GMT+1"},
        // Vertical clocks stack hours, minutes and period and show nothing else.
        {autumn, P::full, F::twelve, "", D::short_, {}, V, "05|05|PM", "", ""},
        {summer,
         P::custom,
         F::twentyFour,
         "America/Los_Angeles",
         D::short_,
         {.zone = true, .offset = true},
         V,
         "05|30|",
         "",
         ""},
    };
    for (const auto& row : rows) {
        const ClockConfiguration c = configured(row.preset, row.format, row.zone, row.dateFormat, row.shown);
        // The checks below do not stop the loop, so a failure needs this to tell which row it came
        // from.
        SCOPED_TRACE(std::string(row.at) + " " + row.zone + " " + row.time);
        const ClockTexts texts =
            ClockFormatter(c, kSystemZone).texts(unixMilliseconds(row.at), row.orientation);
        // Both bars stay even when a part is empty, so a 24-hour vertical clock must give
        // "05|30|"; a period that slipped in would break the match.
        const std::string time =
            row.orientation == V ? texts.hours + "|" + texts.minutes + "|" + texts.period : texts.timeLine();
        EXPECT_EQ(time, row.time);
        EXPECT_EQ(texts.dateLine, row.date);
        EXPECT_EQ(texts.zoneLine(), row.zoneLine);
    }
}

// Time that the scheduler moves: the clock reads the instant the scheduler is at.
class SchedulerClock final : public platform::Clock {
  public:
    // Keeps a reference, so the scheduler must outlive this clock.
    SchedulerClock(const platform::sim::ManualScheduler& scheduler, double startUnixSeconds)
        : scheduler_(scheduler), start_(Date::fromUnixSeconds(startUnixSeconds)) {}
    // Worked out anew on each call, with no time of its own to keep in step: from a start at 0.4
    // s, an advance of 0.7 reads 1.1 s.
    Date now() const override { return start_.addingSeconds(scheduler_.now()); }

  private:
    const platform::sim::ManualScheduler& scheduler_;
    Date start_;
};

class PaintCounter final : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // False lets the event go on to the view, which still paints.
        return false;
    }
};

// Time starts 0.4 s into a second, so the first boundary is 0.6 s away, and advancing by whole
// seconds does not land on one, where rounding could tip a count either way.
class ClockViewTest : public ::testing::Test {
  protected:
    // 10:00:00.400 UTC.
    static constexpr double kStart = 1767261600.4;

    // Leaves the new view hidden; a test shows it when it needs ticks. A second call in the same
    // test replaces the view but not the scheduler, so time carries on from where it stood.
    void make(const ClockConfiguration& configuration,
              DockOrientation orientation = DockOrientation::horizontal) {
        view = std::make_unique<ClockView>(
            configuration, 45, orientation, [this] { ++taps; }, nullptr, clock, scheduler);
        // The expected hours are in UTC, whatever zone the machine itself is in.
        view->setSystemZone("UTC");
        // Away from the pointer, which would dim it.
        view->setGeometry(400, 400, 135, 45);
        view->installEventFilter(&counter);
    }
    // Paints what is due, then counts the paints while time moves on in small steps.
    int paintsAfter(double seconds) {
        // Paints still owed to a show or an update happen here, before the count is set to zero,
        // so that only those caused by passing time are counted.
        testing::spinFor(20);
        counter.paints = 0;
        // Adding 0.05 over and over gathers rounding errors; the tiny margin keeps them from
        // causing one extra step at the end.
        for (double passed = 0; passed < seconds - 1e-9; passed += kStep) {
            // Qt merges repaints requested before events are processed, so one long advance could
            // turn ten ticks into a single paint. A step of at most 0.05 s crosses at most one
            // second, and its paint is let through before the next step.
            scheduler.advance(std::min(kStep, seconds - passed));
            QApplication::processEvents();
        }
        return counter.paints;
    }
    static constexpr double kStep = 0.05;

    // Members are destroyed in reverse order: the view goes before the counter, clock and
    // scheduler it was given, and the clock before the scheduler it refers to. Keep them declared
    // in this order.
    platform::sim::ManualScheduler scheduler;
    SchedulerClock clock{scheduler, kStart};
    PaintCounter counter;
    std::unique_ptr<ClockView> view;
    int taps = 0;
};

TEST_F(ClockViewTest, WithSecondsItRepaintsOnEachNewSecondAndOnlyThen) {
    make(ClockConfiguration{});
    view->show();
    EXPECT_EQ(view->shownTexts().timeLine(), "10:00:00 AM");
    // Not yet at the next second.
    EXPECT_EQ(paintsAfter(0.5), 0);
    EXPECT_EQ(view->shownTexts().timeLine(), "10:00:00 AM");
    // The clock stood at 0.4 + 0.5 = 0.9 s; 0.2 more takes it to 1.1 s, over one boundary.
    EXPECT_EQ(paintsAfter(0.2), 1);
    EXPECT_EQ(view->shownTexts().timeLine(), "10:00:01 AM");
    // From 1.1 to 11.1 s there are ten boundaries, with one paint for each.
    EXPECT_EQ(paintsAfter(10), 10);
    EXPECT_EQ(view->shownTexts().timeLine(), "10:00:11 AM");
    // One look per second, just after it begins: nothing else waits meanwhile.
    EXPECT_EQ(scheduler.pendingCount(), 1u);
}

// The areas the clock paints.
class PaintAreas final : public QObject {
  public:
    // Each entry is the bounding rectangle of what one paint event asked for, in the view's own
    // coordinates.
    std::vector<QRect> areas;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) areas.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

TEST_F(ClockViewTest, ANewSecondRepaintsOnlyTheDigitsThatChange) {
    make(ClockConfiguration{});
    PaintAreas painted;
    // Added beside the fixture's counter; both let events pass. This one is destroyed before the
    // view, and Qt drops a destroyed filter by itself.
    view->installEventFilter(&painted);
    view->show();
    testing::spinFor(20);
    const QRect whole = view->rect();
    // Gives the bounds of everything painted while the given time passes. The view must have no
    // older paint pending, since paintsAfter would let it through after the list was cleared; the
    // spin above sees to that.
    const auto paintedOver = [&](double seconds) {
        painted.areas.clear();
        paintsAfter(seconds);
        QRect area;
        // A null rectangle adds nothing to a union, so no paints at all leave the area empty,
        // which the check for emptiness below would catch.
        for (const QRect& r : painted.areas) area |= r;
        return area;
    };
    // 10:00:00 to 10:00:01: the last digit, right of the middle, a small part of the clock.
    const QRect one = paintedOver(0.7);
    EXPECT_EQ(view->shownTexts().timeLine(), "10:00:01 AM");
    EXPECT_FALSE(one.isEmpty());
    EXPECT_LT(one.width(), whole.width() / 4);
    EXPECT_GT(one.left(), whole.width() / 3);
    // 10:00:09 to 10:00:10: both digits of the seconds, no more.
    paintsAfter(8);
    // The clock has gone from 1.1 to 9.1 s, so this second takes it to 10.1 s and changes both
    // digits of the seconds.
    const QRect two = paintedOver(1);
    EXPECT_EQ(view->shownTexts().timeLine(), "10:00:10 AM");
    EXPECT_GT(two.width(), one.width());
    EXPECT_LT(two.width(), whole.width() / 2);
    EXPECT_GT(two.left(), whole.width() / 4);
}

// A stored glow far past its slider costs what the slider's largest does, and a tick blurs only the
// line it changed: the date's glow stays from second to second.
TEST_F(ClockViewTest, AStoredGlowIsHeldToItsSliderAndEachTickBlursOnlyTheLineItChanged) {
    // Time is not reset between the passes: the first ends at 0.4 + 0.1 + 10 = 10.5 s, and the
    // second counts from 10.6 to 20.6 s, again ten boundaries.
    for (const double stored : {2000.0, 1e6}) {
        SCOPED_TRACE(stored);
        ClockConfiguration custom;
        custom.themePreset.reset();
        // The time with its seconds, and the date under it.
        custom.setLayoutPreset(ClockLayoutPreset::detailed);
        Json json = encodeJson(custom);
        // The value goes in through JSON because decoding is what holds it to the range: both
        // inputs come back as the range's maximum.
        json["shadowIntensity"] = stored;
        const auto read = decodeJson<ClockConfiguration>(json);
        EXPECT_EQ(read.shadowIntensity, ClockConfiguration::kShadowIntensityRange.maximum);
        make(read);
        view->show();
        paintsAfter(0.1);
        ASSERT_EQ(view->face().lines.size(), 2u) << "the time and the date";
        const int first = view->glowBuilds();
        // One glow for each of the two lines.
        EXPECT_EQ(first, 2);
        EXPECT_EQ(paintsAfter(10), 10);
        // One new glow for each of the ten ticks. Blurring the date again as well would add 20.
        EXPECT_EQ(view->glowBuilds(), first + 10);
    }
}

TEST_F(ClockViewTest, InADockEachNewSecondOnAPlatePaintsAsAFrameThatKeepsTheOutline) {
    MagnificationStage stage;
    stage.setGeometry(0, 0, 600, 600);
    ClockConfiguration plated;
    plated.themePreset = ClockThemePreset::monochrome;
    make(plated);
    view->setParent(&stage);
    // Giving a widget a new parent moves it to that parent's origin, so its place is set again.
    view->setGeometry(400, 400, 135, 45);
    testing::FramePaints frames(stage);
    view->installEventFilter(&frames);
    stage.show();
    testing::spinFor(20);
    frames.reset();
    EXPECT_EQ(paintsAfter(3), 3);
    EXPECT_EQ(frames.asFrames, 3);
    EXPECT_EQ(view->shownTexts().timeLine(), "10:00:03 AM");
    // A new look is more than a frame: the outline may change with it.
    frames.reset();
    // The scheduler stands still during the spin that follows, so the paints counted come from the
    // new size and not from a tick.
    view->updateIconSize(60);
    testing::spinFor(20);
    EXPECT_GE(frames.paints, 1);
    EXPECT_EQ(frames.asFrames, 0);

    // Without a plate (the classic look) the time itself may be the outline of a see-through dock:
    // each second is painted as any change.
    view->updateConfiguration(ClockConfiguration{});
    testing::spinFor(20);
    frames.reset();
    EXPECT_EQ(paintsAfter(2), 2);
    EXPECT_EQ(frames.asFrames, 0);
    // The stage deletes its children when it goes out of scope, and the fixture's pointer would
    // then delete the view a second time. Deleting it here first also takes it off the stage.
    view.reset();
}

TEST_F(ClockViewTest, WithoutSecondsItLooksOncePerMinuteAndVerticalClocksShowNone) {
    ClockConfiguration minimal;
    minimal.setLayoutPreset(ClockLayoutPreset::minimal);
    make(minimal);
    view->show();
    // From 0.4 to 59.4 s no minute begins; one second more reaches 60.4 s and crosses into 10:01.
    EXPECT_EQ(paintsAfter(59), 0);
    EXPECT_EQ(paintsAfter(1), 1);
    EXPECT_EQ(view->shownTexts().timeLine(), "10:01 AM");

    // A vertical clock hides its seconds, so it waits for the minute too; turned horizontal it shows them.
    make(ClockConfiguration{}, DockOrientation::vertical);
    view->show();
    // Time runs on from 60.4 to 90.4 s, inside the same minute; that is where the ":30" after the
    // turn comes from.
    EXPECT_EQ(paintsAfter(30), 0);
    view->updateOrientation(DockOrientation::horizontal);
    EXPECT_EQ(view->shownTexts().seconds, ":30");
    // The repaint for the turn itself is let through before counting starts, so the three are
    // ticks alone, which shows that the wait for the minute was replaced by one for the second.
    EXPECT_EQ(paintsAfter(3), 3);
}

// Time that the test sets, as the system's clock is set.
class SetClock final : public platform::Clock {
  public:
    Date now() const override { return now_; }
    Date now_ = Date::fromUnixSeconds(1767261600.4);
};

// The system's zone changes, its clock is set, a day begins: the clock shows it at once, without
// waiting for its next tick; one it does not follow keeps its zone.
TEST(ClockViewTimeEvents, ANewZoneOrClockShowsAtOnce) {
    platform::sim::ManualScheduler scheduler;
    SetClock clock;
    platform::SimTimeEvents time;
    // Set before the views are made, so that the one given these events starts out in UTC.
    time.changeTimeZone("UTC");
    ClockConfiguration minutes;
    minutes.setLayoutPreset(ClockLayoutPreset::minimal);
    ClockView view(minutes, 45, DockOrientation::horizontal, {}, nullptr, clock, scheduler, &time);
    // Given no time events, so its zone is whatever setSystemZone below puts there.
    ClockView unfollowed(minutes, 45, DockOrientation::horizontal, {}, nullptr, clock, scheduler, nullptr);
    unfollowed.setSystemZone("UTC");
    view.show();
    EXPECT_EQ(view.shownTexts().timeLine(), "10:00 AM");

    time.changeTimeZone("Asia/Kolkata");
    EXPECT_EQ(view.shownTexts().timeLine(), "03:30 PM");
    EXPECT_EQ(unfollowed.shownTexts().timeLine(), "10:00 AM");

    // Half past three in Kolkata less three hours is 12:30 PM; the twelve hours added further down
    // cross midnight to 12:30 AM.
    clock.now_ = clock.now_.addingSeconds(-3 * 3600);
    time.setClock();
    EXPECT_EQ(view.shownTexts().timeLine(), "12:30 PM") << "a clock set back three hours";
    clock.now_ = clock.now_.addingSeconds(12 * 3600);
    time.beginDay();
    EXPECT_EQ(view.shownTexts().timeLine(), "12:30 AM");
    EXPECT_EQ(scheduler.pendingCount(), 1u) << "one look at the next minute, from the new time";
}

TEST_F(ClockViewTest, HiddenItWaitsForNothingAndShownAgainItIsCurrent) {
    make(ClockConfiguration{});
    view->show();
    ASSERT_TRUE(view->isTicking());
    view->hide();
    EXPECT_FALSE(view->isTicking());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // Nothing is waiting, so this moves time without waking the view; showing it again has to read
    // the clock afresh, at 0.4 + 90 = 90.4 s.
    scheduler.advance(90);
    view->show();
    EXPECT_EQ(view->shownTexts().timeLine(), "10:01:30 AM");
    EXPECT_TRUE(view->isTicking());
}

TEST_F(ClockViewTest, AClickTapsOnceOnALaterTurnAndWithoutAnActionTheDockTakesThePress) {
    make(ClockConfiguration{});
    view->show();
    testing::leftClickAt(*view, QPoint(10, 10));
    EXPECT_EQ(taps, 0) << "not inside the click's own handling";
    // The tap waits for the event loop to turn, so it runs only now, and a single click must give
    // exactly one.
    QApplication::processEvents();
    EXPECT_EQ(taps, 1);

    view->setOnTap({});
    // A mouse event starts out accepted, so finding it unaccepted afterwards means the view turned
    // it down, and Qt then offers it to the parent widget.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &press);
    EXPECT_FALSE(press.isAccepted()) << "a press the clock leaves to its dock, which drags it";
}

TEST_F(ClockViewTest, UnderThePointerTheTextDimsOverTheTransitionTime) {
    ClockConfiguration c;
    c.transitionSpeed = 0.1;
    make(c);
    view->show();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(view.get(), &enter);
    EXPECT_EQ(view->textOpacity(), 1) << "not at once";
    // The scheduler is not advanced here, so the fade has to run on real time. The exact
    // comparison holds only if the opacity settles on 0.8 itself and not merely near it.
    EXPECT_TRUE(testing::spinUntil([&] { return view->textOpacity() == 0.8; }, 2000));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &leave);
    EXPECT_TRUE(testing::spinUntil([&] { return view->textOpacity() == 1; }, 2000));

    c.transitionSpeed = -1;
    view->updateConfiguration(c);
    // The leave above brought the opacity back to 1, so this entry has a change to make, and it
    // must be complete as soon as the event has been handled.
    QApplication::sendEvent(view.get(), &enter);
    EXPECT_EQ(view->textOpacity(), 0.8) << "no transition time: at once";
}

TEST_F(ClockViewTest, TheMeasuredSizeHoldsAllItShowsBeyondTheFrame) {
    ClockConfiguration full;
    full.setLayoutPreset(ClockLayoutPreset::full);
    make(full);
    // Too narrow for the long date, so the measured size has to grow past the frame. The view is
    // not shown: its face is laid out without that.
    view->resize(60, 30);
    ASSERT_EQ(view->face().lines.size(), 3u);
    const QFontMetricsF dateFont(view->face().lines[1].font);
    EXPECT_EQ(view->face().lines[1].text, "Thu, January 1, 2026");
    EXPECT_GE(view->measuredSize().width(), dateFont.horizontalAdvance("Thu, January 1, 2026"))
        << "the long date line is wider than the clock";
    EXPECT_GT(view->measuredSize().height(), 30);
    view->resize(300, 60);
    // Once everything fits, the frame itself is the measure, with nothing added or trimmed.
    EXPECT_EQ(view->measuredSize(), QSizeF(300, 60));
}

// The face of a clock 45 points high, for each icon size class and orientation.
TEST(ClockFace, LinesStackCentredInTheFrameAndSmallClocksShowTheTimeAlone) {
    // The pieces bring their own separators, a colon before the seconds and a space before the
    // period and the offset. Joining them adds only the colon between hours and minutes.
    ClockTexts texts{"10", "42", ":07", " AM", "Thu, October 23, 2025", "EDT", " (+6h)"};
    const ClockTheme& theme = ClockTheme::theme(ClockThemePreset::classic);
    // The sizes sit on either side of two steps. From 39 to 40 the date and zone lines appear and
    // the time drops from 16 to 14 pixels; from 79 to 80 it drops from 28 to 24, though the clock
    // grows.
    const struct {
        double iconSize;
        int timePixels;
        std::size_t lines;
    } sizes[] = {{39, 16, 1}, {40, 14, 3}, {79, 28, 3}, {80, 24, 3}};
    for (const auto& row : sizes) {
        SCOPED_TRACE(row.iconSize);
        const QSizeF frame(3 * row.iconSize, row.iconSize);
        const ClockFace face =
            ClockFace::layout(texts, theme, DockOrientation::horizontal, row.iconSize, frame);
        ASSERT_EQ(face.lines.size(), row.lines);
        EXPECT_EQ(face.lines[0].text, "10:42:07 AM");
        EXPECT_EQ(face.lines[0].font.pixelSize(), row.timePixels);
        // Starts two points above the first line, so the spacing check passes for that line by
        // construction and has force from the second line on.
        double bottom = face.lines[0].box.top() - 2;
        for (const ClockFaceLine& line : face.lines) {
            EXPECT_NEAR(line.box.center().x(), frame.width() / 2, 0.01);
            EXPECT_NEAR(line.box.top(), bottom + 2, 0.01) << "two points between lines";
            bottom = line.box.bottom();
        }
        // The stack as a whole is centred, from the top of its first line to the bottom of its
        // last, and not the time line by itself.
        EXPECT_NEAR((face.lines.front().box.top() + face.lines.back().box.bottom()) / 2, frame.height() / 2,
                    0.01);
        if (row.lines == 3) {
            EXPECT_EQ(face.lines[1].text, "Thu, October 23, 2025");
            EXPECT_EQ(face.lines[2].text, "EDT (+6h)");
            EXPECT_EQ(face.lines[1].color, paintColor(theme.secondaryTextColor));
            EXPECT_EQ(face.lines[1].glow, theme.shadowIntensity / 2);
        }
    }

    // A vertical row holds the period alone, so it comes without the leading space. The seconds
    // are still set in these texts, yet no line shows them.
    texts.period = "AM";
    const ClockFace vertical =
        ClockFace::layout(texts, theme, DockOrientation::vertical, 45, QSizeF(45, 65.425));
    ASSERT_EQ(vertical.lines.size(), 3u);
    EXPECT_EQ(vertical.lines[0].text, "10");
    EXPECT_EQ(vertical.lines[1].text, "42");
    EXPECT_EQ(vertical.lines[2].text, "AM");
    EXPECT_EQ(vertical.lines[2].opacity, 0.8);
    EXPECT_LT(vertical.lines[2].font.pixelSize(), vertical.lines[1].font.pixelSize());
    EXPECT_LT(vertical.lines[2].box.top(), vertical.lines[1].box.bottom())
        << "the period sits up under the minutes";

    // A bold time wider than its horizontal clock is set smaller, whole, inside it.
    ClockTheme bold = theme;
    bold.timeFontWeight = FontWeight::bold;
    const ClockFace tight = ClockFace::layout(texts, bold, DockOrientation::horizontal, 45, QSizeF(60, 45));
    EXPECT_LT(tight.lines[0].font.pixelSize(), 16);
    for (const ClockFaceLine& line : tight.lines) {
        EXPECT_GE(line.box.left(), 0) << line.text.toStdString();
        EXPECT_LE(line.box.right(), 60) << line.text.toStdString();
    }
    // The content size keeps the width from before the shrinking, so a caller can tell that the
    // frame was too narrow.
    EXPECT_GT(tight.contentSize.width(), 60) << "what it would take unshrunk";

    // A row wider than a vertical clock ends in an ellipsis inside it.
    texts.hours = "WWWWWWWW";
    const ClockFace narrow = ClockFace::layout(texts, theme, DockOrientation::vertical, 45, QSizeF(45, 65));
    EXPECT_TRUE(narrow.lines[0].text.endsWith(QChar(0x2026))) << narrow.lines[0].text.toStdString();
    EXPECT_LE(narrow.lines[0].box.width(), 45);
}

// Built with fromRgba because constructing a QColor straight from the pixel value would drop its
// alpha.
QColor pixel(const QImage& image, int x, int y) {
    return QColor::fromRgba(image.pixel(x, y));
}

// Sum of the three channel differences, from 0 for equal colours to 765 for black against white.
// Alpha is left out.
int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// What a clock paints on a clear surface, as the dock's drawing and a window shaped to it take it.
QImage painted(ClockView& view) {
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Drawn without the window background flag, since that would fill the image and hide where the
    // clock is clear.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(ClockViewPainting, EveryThemeShowsItsPlateWithRoundCornersAndLegibleTime) {
    for (const ClockThemePreset preset : allCases<ClockThemePreset>()) {
        const ClockTheme& theme = ClockTheme::theme(preset);
        SCOPED_TRACE(std::string(toRaw(preset)));
        ClockConfiguration c;
        c.themePreset = preset;
        ClockView view(c, 45, DockOrientation::horizontal, {});
        view.resize(120, 45);
        const QImage image = painted(view);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "corners are rounded";
        EXPECT_EQ(qAlpha(image.pixel(119, 44)), 0);
        // Halfway along and near the top edge, clear of the rounded corners.
        const QColor edge = pixel(image, 60, 2);
        if (!theme.backgroundColor) {
            EXPECT_EQ(edge.alpha(), 0) << "no plate";
        } else if (theme.backgroundColor->alpha >= 1) {
            EXPECT_EQ(edge.alpha(), 255);
            EXPECT_LT(distance(edge, paintColor(*theme.backgroundColor)), 40);
        } else {
            EXPECT_GE(edge.alpha(), 30) << "a faint plate still shows";
        }
        // Over the dock's bar, the time stands out from what lies under it, also in the thinnest weight.
        const QColor bar(74, 74, 74);
        QImage under(view.size(), QImage::Format_ARGB32);
        under.fill(bar);
        // Copied before the plate is painted: this one gets the whole clock, the other the plate
        // alone. Their difference is then just what the view draws over its plate.
        QImage over = under;
        {
            QPainter painter(&under);
            // Must use the same rectangle, material and corner radius as the view, or differences
            // in the plate itself would be counted as ink.
            paintClockPlate(painter, QRectF(view.rect()), theme, preset == ClockThemePreset::liquidGlass,
                            cornerRadius(c.cornerRadiusPreset));
        }
        view.render(&over, QPoint(), QRegion(), QWidget::DrawChildren);
        int ink = 0;
        for (int y = 0; y < over.height(); ++y)
            for (int x = 0; x < over.width(); ++x)
                if (distance(pixel(over, x, y), pixel(under, x, y)) > 90) ++ink;
        EXPECT_GT(ink, 60);
    }

    // A pill is as round as the clock is high.
    ClockConfiguration pill;
    pill.themePreset = ClockThemePreset::neon;
    pill.cornerRadiusPreset = ClockCornerRadiusPreset::pill;
    ClockView view(pill, 45, DockOrientation::horizontal, {});
    view.resize(120, 45);
    const QImage image = painted(view);
    EXPECT_EQ(qAlpha(image.pixel(4, 4)), 0);
    // The radius is 45 / 2 = 22.5, so the arc reaches the top edge at x = 22.5 and this pixel is
    // covered. At (4, 4) the distance to the arc's centre is about 25.5, outside it. A corner
    // stretched along the width would still be clear here.
    EXPECT_EQ(qAlpha(image.pixel(22, 1)), 255)
        << "the corner's arc is the height's half, not a wider ellipse";
    EXPECT_EQ(qAlpha(image.pixel(60, 1)), 255);
}

TEST(ClockViewPainting, TheGlowIsASymmetricBlurThatKeepsItsInk) {
    QImage image(41, 41, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setPixel(20, 20, qRgba(255, 255, 255, 255));
    // Adds the four diagonal neighbours, at 19 and 21 on both axes. Spread by a Gaussian of
    // deviation 3, one opaque pixel leaves an alpha of only about 0.6 two deviations away, which
    // may round to nothing; five together leave about 3.
    for (int i = 0; i < 4; ++i) image.setPixel(19 + (i % 2) * 2, 19 + (i / 2) * 2, qRgba(255, 255, 255, 255));
    const auto ink = [](const QImage& i) {
        long total = 0;
        for (int y = 0; y < i.height(); ++y)
            for (int x = 0; x < i.width(); ++x) total += qAlpha(i.pixel(x, y));
        return total;
    };
    const long before = ink(image);
    blurImage(image, 3);
    // Five opaque pixels make 5 * 255 = 1275, and the 5 percent leaves about 64 for rounding in
    // 8-bit channels.
    EXPECT_NEAR(double(ink(image)), double(before), before * 0.05);
    EXPECT_LT(qAlpha(image.pixel(20, 20)), 255) << "spread out";
    EXPECT_GT(qAlpha(image.pixel(20, 26)), 0) << "two deviations away still glows";
    EXPECT_EQ(qAlpha(image.pixel(20, 14)), qAlpha(image.pixel(20, 26)));
    EXPECT_EQ(qAlpha(image.pixel(14, 20)), qAlpha(image.pixel(26, 20)));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

// One entry per action: the clock's own settings entry first, then the dock's entries but the one
// that opens the same settings window, without a divider at either end or two in a row.
TEST(ClockMenu, TheSettingsComeFirstThenTheDocksOtherEntries) {
    int opened = 0;
    const std::function<void()> openSettings = [&opened] { ++opened; };
    // An entry made with {} is a divider, listed below as an empty title. This menu begins with
    // one, which must merge with the divider put after the settings entry, or vanish when there is
    // no such entry.
    const std::vector<MenuEntry> dock = {{}, {"Remove Clock", "trash", [] {}}, {}, {"Lock Dock", "", [] {}}};
    MenuEntry widgetSettings{"Widget Settings", "", [] {}};
    // The mark, not the title, is what identifies the entry as a duplicate.
    widgetSettings.opensWidgetSettings = true;
    const std::vector<MenuEntry> widgetMenu = {widgetSettings,
                                               {"Open Date & Time Settings", "", [] {}},
                                               {},
                                               {"Remove Widget", "trash", [] {}, true}};
    // The marked entry is dropped only when the clock has a settings action of its own; without
    // one, "Widget Settings" stays as the way to that window.
    const struct {
        bool settings;
        std::vector<MenuEntry> dock;
        std::vector<std::string> titles;
    } rows[] = {
        {true, dock, {kOpenClockSettingsTitle, "", "Remove Clock", "", "Lock Dock"}},
        {true, {}, {kOpenClockSettingsTitle}},
        {true, {{}}, {kOpenClockSettingsTitle}},
        {false, dock, {"Remove Clock", "", "Lock Dock"}},
        {false, {}, {}},
        {true, widgetMenu, {kOpenClockSettingsTitle, "", "Open Date & Time Settings", "", "Remove Widget"}},
        {true,
         {widgetSettings, {}, {"Remove Widget", "", [] {}}},
         {kOpenClockSettingsTitle, "", "Remove Widget"}},
        {true, {widgetSettings}, {kOpenClockSettingsTitle}},
        {false, widgetMenu, {"Widget Settings", "Open Date & Time Settings", "", "Remove Widget"}},
    };
    for (const auto& row : rows) {
        const auto entries =
            clockMenuEntries(row.settings ? openSettings : std::function<void()>{}, row.dock);
        EXPECT_EQ(menuTitles(entries), row.titles);
    }
    // Matching titles do not prove that the first entry does anything, so its action is run and
    // must reach the function passed in.
    clockMenuEntries(openSettings, dock).front().action();
    EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace wharfside
