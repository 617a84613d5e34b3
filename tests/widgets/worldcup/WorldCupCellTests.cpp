/*
 * Drives the world cup widget's panel, dock cell, settings page and licenses sheet as real widgets
 * and reads back the texts and pieces they show. Data enters in two ways: a test serves schedule
 * records to the store, or answers a poll that the live provider holds pending. Time is set by
 * hand too: moving the clock changes what "now" is, and a tick, from the scheduler or called
 * directly, makes a view look at it again. Views hold on to the fixture's services, so a fixture
 * is declared before the views built from it and is destroyed after them.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <QPointer>
#include <QPushButton>
#include "LiveServiceFixture.h"
#include "dock/views/Legibility.h"
#include "dock/views/WidgetView.h"
#include "model/DockState.h"
#include "platform/NotificationCenter.h"
#include "platform/sim/SimKeychain.h"
#include "widgets/core/GoalCelebrationView.h"
#include "widgets/core/KeychainService.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/worldcup/CountdownTimer.h"
#include "widgets/worldcup/FlagAssetManager.h"
#include "widgets/worldcup/WCAssetViews.h"
#include "widgets/worldcup/WCDrawing.h"
#include "widgets/worldcup/WCLiveScoreKey.h"
#include "widgets/worldcup/WorldCupCompactPieces.h"
#include "widgets/worldcup/WorldCupConfigView.h"
#include "widgets/worldcup/WorldCupExpandedPanel.h"
#include "widgets/worldcup/WorldCupHeroCard.h"
#include "widgets/worldcup/WorldCupPanelViews.h"
#include "widgets/worldcup/WorldCupWidgetView.h"

namespace wharfside {
namespace {

using testing::LiveServiceFixture;
using testing::scheduleOf;
using testing::scheduleRecord;

// The shared schedule and live fixture with panels and cells over it; the schedule is what each
// test serves.
struct WorldCupCellFixture {
    // Members are destroyed in reverse order, so the schedule, clock and live service declared
    // here outlive the notifications and the dock below them.
    LiveServiceFixture live;
    platform::NotificationCenter notifications;
    std::unique_ptr<DockState> dock;

    WorldCupCellFixture(double iconSize = 48, DockOrientation orientation = DockOrientation::horizontal) {
        dock = std::make_unique<DockState>(Uuid::generate(), orientation, Color{0.2, 0.2, 0.2, 1}, "Dock");
        dock->setIconSize(iconSize);
    }
    Date now() const { return live.schedule.clock.now(); }
    ScheduleStore& store() { return *live.schedule.store; }
    // Panels and cells of one fixture share its store, live service and clock, so one served
    // schedule or one answered poll reaches them all. The flag manager is the process-wide one and
    // is shared between tests as well.
    WorldCupPanelServices panelServices() {
        return {store(), *live.service, live.schedule.clock, FlagAssetManager::shared()};
    }
    // Replaces the schedule and waits until the store has taken it. A failed ASSERT here returns
    // from this helper alone: the test is marked as failed but goes on with its next line.
    void serve(const std::vector<std::string>& records) {
        live.schedule.serve(200, scheduleOf(records));
        ASSERT_TRUE(live.schedule.refreshAndSettle());
    }
    // The default id is evaluated anew at each call, so two cells made without an id have
    // different ones and can be addressed separately. The dock is passed by reference, so the cell
    // must go before the fixture does.
    std::unique_ptr<WorldCupWidgetView> cell(WorldCupConfiguration config = {}, Uuid id = Uuid::generate()) {
        WorldCupCellServices services{
            panelServices(), live.schedule.scheduler, notifications, {}, [] {
                // Stands for the dock's part of the menu: two titled entries with an empty one
                // between them as the separator. The menu test expects these three after the
                // cell's own entries.
                return std::vector<MenuEntry>{{"Widget Settings", "", {}}, {}, {"Remove Widget", "", {}}};
            }};
        return std::make_unique<WorldCupWidgetView>(WorldCupWidget{id, config}, *dock, std::move(services));
    }
    // Live scores as a poll of the service gives them.
    void showLive(const WCLiveMap& scores) {
        // Registering a widget is what makes the service poll, which leaves a request pending for
        // the answer below. The watcher is not taken out again, so the service still has a widget
        // to poll for after this returns.
        const Uuid watcher = Uuid::generate();
        live.service->setWidget(watcher, true);
        ASSERT_FALSE(live.provider->pending.empty());
        live.provider->answer(scores);
    }
};

// The widgets of a type under `root`; the world cup's views have no meta-object of their own.
template <class T>
std::vector<T*> viewsOf(const QWidget* root) {
    std::vector<T*> found;
    // The search goes through all descendants, not just direct children, and leaves out the root
    // itself. The cast then does the filtering that findChildren could do by type only for classes
    // with a meta-object.
    for (QWidget* child : root->findChildren<QWidget*>())
        if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
    return found;
}

// Keeps the rows' order on screen, so one comparison checks which matches are listed, how many,
// and in what sequence.
std::vector<std::string> rowIds(const WorldCupExpandedPanel::Section& section) {
    std::vector<std::string> ids;
    for (const auto* row : section.rows) ids.push_back(row->match().id);
    return ids;
}

TEST(WorldCupExpandedPanel, ListsAtMostEightUpcomingAndSixLatestResultsAndNothingInLimbo) {
    WorldCupCellFixture f;
    std::vector<std::string> records;
    // Ten played matches on ten days before now, twelve still to come, and one past kickoff by three
    // hours with no result: in play too long ago for the live window and with no live entry.
    for (int i = 0; i < 10; ++i)
        records.push_back(
            scheduleRecord(100 + i, f.now().addingSeconds(-86400.0 * (10 - i)), "Spain", "Japan", true));
    // Match 200 starts in one hour and 211 in twelve. With a limit of eight, 200 to 207 are listed
    // and 208 to 211 are left out.
    for (int i = 0; i < 12; ++i)
        records.push_back(
            scheduleRecord(200 + i, f.now().addingSeconds(3600.0 * (i + 1)), "Brazil", "Qatar"));
    records.push_back(scheduleRecord(300, f.now().addingSeconds(-3 * 3600), "Ghana", "Peru"));
    f.serve(records);
    WorldCupExpandedPanel panel(WorldCupConfiguration{}, f.panelServices());
    EXPECT_EQ(panel.scopeText(), "Whole tournament");
    EXPECT_FALSE(panel.scopeHasFlag());
    // Two sections mean that match 300 opened no "LIVE NOW" section; the id lists below show that
    // it is in neither of the others.
    ASSERT_EQ(panel.sections().size(), 2u);
    EXPECT_EQ(panel.sections()[0].title, "UPCOMING");
    EXPECT_EQ(rowIds(panel.sections()[0]),
              (std::vector<std::string>{"200", "201", "202", "203", "204", "205", "206", "207"}));
    EXPECT_EQ(panel.sections()[1].title, "RECENT RESULTS");
    // Latest first: match 109 was played one day ago and 100 ten days ago, so six rows run from
    // 109 down to 104 and the four oldest drop out.
    EXPECT_EQ(rowIds(panel.sections()[1]),
              (std::vector<std::string>{"109", "108", "107", "106", "105", "104"}));
    // The record was only marked as played, so 1–0 is the score the schedule helper gives such a
    // match. The separator is an en dash, not a hyphen.
    EXPECT_EQ(panel.sections()[1].rows.front()->middle().text(), QString::fromUtf8("1\u20130"));
    EXPECT_EQ(panel.emptyState(), nullptr);
    EXPECT_EQ(panel.width(), 420);
    EXPECT_EQ(panel.height(), 540);
    EXPECT_NE(panel.attribution().indexOf(QChar(0x00B7)), -1);
}

// Calls tick() by hand instead of waiting for a timer, and compares addresses to tell an updated
// card or row from one that was built again.
TEST(WorldCupExpandedPanel, TheHeroCountdownRunsWhileShownAndTheListStaysAsItWas) {
    WorldCupCellFixture f;
    f.serve({scheduleRecord(200, f.now().addingSeconds(2 * 3600 + 30), "Brazil", "Qatar"),
             scheduleRecord(201, f.now().addingSeconds(5 * 3600), "Spain", "Japan")});
    WorldCupExpandedPanel panel(WorldCupConfiguration{}, f.panelServices());
    panel.show();
    const QString before = panel.heroCard()->content().big;
    const QString counting = panel.heroCard()->content().status;
    ASSERT_FALSE(before.isEmpty());
    ASSERT_EQ(panel.sections().size(), 1u);
    // Kept for its address: if a tick rebuilt the list, the first row would be another object,
    // even with the same text.
    const auto* firstRow = panel.sections()[0].rows.front();
    const auto* hero = panel.heroCard();
    panel.tick();
    EXPECT_EQ(panel.heroCard(), hero) << "the same time shows the same card";

    // 61 seconds is more than a whole minute, so the big text has to change even if it shows no
    // seconds.
    f.live.schedule.clock.advance(61);
    panel.tick();
    EXPECT_NE(panel.heroCard()->content().big, before) << "a minute later the countdown moved";
    EXPECT_EQ(panel.sections()[0].rows.front(), firstRow) << "the rows are not built again";

    // Kickoff: the card counts down to the next match.
    ASSERT_TRUE(panel.heroCard()->content().match);
    EXPECT_EQ(panel.heroCard()->content().match->id, "200");
    // Together with the 61 seconds above, 7261 seconds have passed. Match 200 was at most 7230
    // seconds ahead and has kicked off, while 201 at 18000 seconds is still to come.
    f.live.schedule.clock.advance(2 * 3600);
    panel.tick();
    ASSERT_TRUE(panel.heroCard()->content().match);
    EXPECT_EQ(panel.heroCard()->content().match->id, "201");
    // The same status line as at the start shows that the card is counting down to the new match,
    // not showing a match in play.
    EXPECT_EQ(panel.heroCard()->content().status, counting);
}

TEST(WorldCupExpandedPanel, EveryRowShowsItsTrailingTextsWholeAndFitsBesideTheScrollBar) {
    WorldCupCellFixture f;
    std::vector<std::string> records;
    // Enough matches for the list to scroll; kickoffs late in the evening make the longest texts.
    for (int i = 0; i < 8; ++i)
        records.push_back(scheduleRecord(200 + i, f.now().addingSeconds(86400.0 * i + 13 * 3600 + 55 * 60),
                                         "Bosnia and Herzegovina", "Saudi Arabia"));
    for (int i = 0; i < 6; ++i)
        records.push_back(
            scheduleRecord(100 + i, f.now().addingSeconds(-86400.0 * (i + 1)), "Spain", "Japan", true));
    f.serve(records);
    // The two clock formats give texts of different lengths, so the widths are checked for both,
    // each with a panel of its own.
    for (const bool twentyFour : {false, true}) {
        SCOPED_TRACE(twentyFour ? "24-hour" : "12-hour");
        WorldCupConfiguration config;
        config.twentyFourHourClock = twentyFour;
        WorldCupExpandedPanel panel(config, f.panelServices());
        panel.show();
        // Lets the pending layout and resize events run; positions and widths read before that
        // would not be the final ones.
        QCoreApplication::processEvents();
        ASSERT_FALSE(panel.sections().empty());
        for (const auto& section : panel.sections())
            for (const auto* row : section.rows) {
                SCOPED_TRACE(row->trailingTitle().text().toStdString());
                // text() is what the row was given and shownText() what it draws, so the two
                // differ once a text is shortened to fit.
                EXPECT_EQ(row->trailingTitle().shownText(), row->trailingTitle().text()) << "not cut";
                if (const auto* subtitle = row->trailingSubtitle()) {
                    EXPECT_EQ(subtitle->shownText(), subtitle->text());
                }
                // The row sits inside the scrolling list, so its corner is mapped to the panel
                // before comparing. QRect::right() is the last column inside the rectangle, which
                // for a panel 420 wide may be 419 at most.
                const QRect inList(row->mapTo(row->window(), QPoint(0, 0)), row->size());
                EXPECT_LE(inList.right(), panel.width() - 1) << "inside the panel";
                EXPECT_LE(row->sizeHint().width(), row->width()) << "nothing squeezed";
            }
    }
}

// The list's scroll bar is drawn for the dark panel: a handle that stands out from the panel at 3:1,
// no light strips of the desktop's style for light windows.
TEST(WorldCupExpandedPanel, TheScrollBarIsDarkWithAHandleThatStandsOut) {
    WorldCupCellFixture f;
    std::vector<std::string> records;
    // Fills both lists to their limits. Records 0 to 5 are played, from six days ago up to
    // yesterday; record 6 starts in one hour and the rest on the days after, which makes six
    // results and eight upcoming matches, enough to scroll.
    for (int i = 0; i < 14; ++i)
        records.push_back(scheduleRecord(300 + i, f.now().addingSeconds(86400.0 * (i - 6) + 3600), "Spain",
                                         "Japan", i < 6));
    f.serve(records);
    WorldCupExpandedPanel panel(WorldCupConfiguration{}, f.panelServices());
    panel.show();
    QCoreApplication::processEvents();
    const auto* area = panel.findChild<QScrollArea*>();
    ASSERT_TRUE(area);
    const QScrollBar* bar = area->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible()) << "the list scrolls";
    // Cuts the bar's rectangle out of a picture of the whole panel, so anything showing through or
    // behind the bar is judged too. The conversion gives plain opaque pixels to measure.
    const QImage picture = panel.grab(QRect(bar->mapTo(&panel, QPoint(0, 0)), bar->size()))
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
    // Starts from black and keeps the brightest pixel of the bar. That one pixel serves both
    // checks: it must not be too light, as a pale strip would be, and it must stand out from the
    // panel's ground, as the handle has to.
    QColor brightest = Qt::black;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (relativeLuminance(picture.pixelColor(x, y)) > relativeLuminance(brightest))
                brightest = picture.pixelColor(x, y);
    const QColor ground = panel.palette().color(QPalette::Window);
    EXPECT_LT(relativeLuminance(brightest), 0.3) << brightest.name().toStdString();
    EXPECT_GE(contrastRatio(brightest, ground), 3.0) << brightest.name().toStdString();
}

// Walks one service through two kinds of failure, a recovery and a spent daily budget. After each
// step it compares three views: a panel, a cell, and a panel whose settings turn live scores off.
TEST(WorldCupExpandedPanel, AFailingLiveFeedSaysWhyInThePanelAndTheCellsTooltipUntilItWorks) {
    WorldCupCellFixture f;
    auto cell = f.cell();
    WorldCupExpandedPanel panel(WorldCupConfiguration{}, f.panelServices());
    WorldCupConfiguration quiet;
    quiet.liveUpdatesEnabled = false;
    WorldCupExpandedPanel off(quiet, f.panelServices());
    f.live.service->setWidget(Uuid::generate(), true);
    // section('\n', 1) is everything after the first line break, and is empty when the tooltip has
    // one line. The same check therefore covers recovery, where no second line may remain.
    const auto says = [&](const QString& expected) {
        EXPECT_EQ(panel.liveProblemText(), expected);
        EXPECT_EQ(cell->toolTip().section('\n', 1), expected) << "the cell's second line";
        EXPECT_TRUE(off.liveProblemText().isEmpty()) << "a panel without live scores says nothing";
    };
    const struct {
        LiveProviderError::Kind kind;
        const char* text;
    } failures[] = {
        {LiveProviderError::Kind::invalidAPIKey, "Live scores: Invalid API key"},
        {LiveProviderError::Kind::rateLimited, "Live scores: Rate limit reached"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.text);
        ASSERT_FALSE(f.live.provider->pending.empty());
        f.live.provider->answer(LiveProviderError{failure.kind});
        says(failure.text);
        // Moves far enough for the service to poll again after a failure. The next answer needs
        // that pending request, which is asserted before it is given.
        f.live.advance(180);
    }
    ASSERT_FALSE(f.live.provider->pending.empty());
    // An empty map is a successful answer with no match in play, so it clears the message just as
    // scores would.
    f.live.provider->answer(WCLiveMap{});
    says(QString());

    // The day's calls used up: no poll is made, and the reason shows.
    f.live.budget->recordCall(WCDailyCallBudget::kDailyLimit, WCDailyCallBudget::dayKey(f.now()));
    f.live.advance(180);
    EXPECT_TRUE(f.live.provider->pending.empty());
    says(QStringLiteral("Live scores: Today's %1 calls are used up").arg(WCDailyCallBudget::kDailyLimit));
}

TEST(WorldCupExpandedPanel, ShowsLiveRowsAndFollowsTheFavouriteTeam) {
    WorldCupCellFixture f;
    // The scores arrive before the panel is built, so this checks what a panel shows from the
    // start, not how it follows a change.
    f.showLive({{"1", WCLive{WCLiveStatus::secondHalf, 67, 2, 1}}});
    WorldCupConfiguration brazil;
    brazil.favoriteTeamISO = "br";
    WorldCupExpandedPanel panel(brazil, f.panelServices());
    EXPECT_EQ(panel.scopeText(), "Brazil");
    EXPECT_TRUE(panel.scopeHasFlag());
    // The favourite narrows the lists to Brazil's matches, and its one match here is in play:
    // neither of the other two sections appears.
    ASSERT_EQ(panel.sections().size(), 1u);
    EXPECT_EQ(panel.sections()[0].title, "LIVE NOW");
    ASSERT_EQ(panel.sections()[0].rows.size(), 1u);
    const auto* row = panel.sections()[0].rows.front();
    EXPECT_EQ(row->middle().text(), QString::fromUtf8("2\u20131"));
    EXPECT_EQ(row->trailingTitle().text(), "67'");
    EXPECT_NE(row->ball(), nullptr);
    EXPECT_EQ(panel.heroCard()->content().status, "LIVE 67'");

    // A code that no team has: the whole tournament's words, the lists still filtered by it.
    WorldCupConfiguration unknown;
    unknown.favoriteTeamISO = "zz";
    WorldCupExpandedPanel nobody(unknown, f.panelServices());
    EXPECT_EQ(nobody.scopeText(), "Whole tournament");
    EXPECT_TRUE(nobody.sections().empty());
    ASSERT_NE(nobody.emptyState(), nullptr);
    EXPECT_EQ(nobody.emptyState()->message().text(), "Loading schedule...");
}

TEST(WorldCupExpandedPanel, SaysLoadingOrTheStoresErrorWhenNothingIsListed) {
    WorldCupCellFixture f;
    // A second store that has been served nothing yet. The panel takes its schedule and clock from
    // here and just the live service from the main fixture.
    testing::ScheduleStoreFixture empty;
    WorldCupPanelServices services{*empty.store, *f.live.service, empty.clock, FlagAssetManager::shared()};
    WorldCupExpandedPanel loading(WorldCupConfiguration{}, services);
    ASSERT_NE(loading.emptyState(), nullptr);
    EXPECT_EQ(loading.emptyState()->message().text(), "Loading schedule...");
    EXPECT_TRUE(loading.updatedText().isEmpty());
    empty.serve(500, "no");
    ASSERT_TRUE(empty.refreshAndSettle());
    ASSERT_TRUE(empty.store->loadError().has_value());
    // The panel was built before the failure, so it has to react to the store. Its empty state is
    // asked for again instead of keeping the earlier pointer, which a rebuild would leave
    // dangling.
    ASSERT_NE(loading.emptyState(), nullptr);
    EXPECT_EQ(loading.emptyState()->message().text().toStdString(), *empty.store->loadError());

    // The fetch time is told relative to now once there is one.
    WorldCupExpandedPanel fetched(WorldCupConfiguration{}, f.panelServices());
    EXPECT_FALSE(fetched.updatedText().isEmpty());
    // The span is 7260 seconds, two hours and one minute. Only the digit is looked for, so the
    // words around it are not pinned down here.
    EXPECT_NE(wcRelativeShortText(f.now(), f.now().addingSeconds(2 * 3600 + 60)).indexOf('2'), -1);
    // The refresh button asks the store for the schedule.
    const std::size_t mark = f.live.schedule.snapshots.size();
    fetched.refreshButton()->click();
    EXPECT_TRUE(f.live.schedule.settle(mark));
}

TEST(WorldCupWidgetView, SizesItsRowFromTheIconSizeAndSaysWhatItShows) {
    WorldCupCellFixture f;
    f.showLive({{"1", WCLive{WCLiveStatus::secondHalf, 67, 2, 1}}});
    const auto cell = f.cell();
    // The sizes follow the icon size of 48: the row is 4.2 times as wide (201.6) and a badge 0.42
    // times (20.16). In the vertical dock below, the badge is 0.36 times (17.28).
    EXPECT_DOUBLE_EQ(cell->widget().renderSize(48, DockOrientation::horizontal), 201.6);
    EXPECT_DOUBLE_EQ(cell->badgeSize(), 20.16);
    EXPECT_DOUBLE_EQ(cell->rowSpacing(), 5);
    EXPECT_DOUBLE_EQ(cell->sidePadding(), 8);
    EXPECT_EQ(cell->summary(), QString::fromUtf8("Brazil 2\u20131 France \u00B7 67'"));
    EXPECT_EQ(cell->toolTip(), cell->summary());
    EXPECT_EQ(cell->accessibleName(), cell->summary());
    EXPECT_TRUE(cell->background().isLive());
    ASSERT_EQ(viewsOf<WorldCupCompactCenter>(cell->content()).size(), 1u);
    const auto* center = viewsOf<WorldCupCompactCenter>(cell->content()).front();
    EXPECT_EQ(center->status().text(), "LIVE 67'");
    EXPECT_NE(center->ball(), nullptr);
    EXPECT_EQ(viewsOf<WorldCupCompactTeamBadge>(cell->content()).size(), 2u);

    WorldCupCellFixture vertical(48, DockOrientation::vertical);
    vertical.showLive({{"1", WCLive{WCLiveStatus::secondHalf, 67, 2, 1}}});
    const auto square = vertical.cell();
    EXPECT_DOUBLE_EQ(square->badgeSize(), 17.28);
    // A vertical dock has a square cell with the two flags and no centre piece, so looking for the
    // centre tells the two layouts apart.
    EXPECT_TRUE(viewsOf<WorldCupCompactCenter>(square->content()).empty());
    EXPECT_EQ(viewsOf<FlagView>(square->content()).size(), 2u);

    // A countdown to the favourite's match and the title without one.
    WorldCupCellFixture countdown;
    // Kickoffs fall on whole minutes: 1:06:00 ahead, then 51 s later.
    countdown.serve({scheduleRecord(9, countdown.now().addingSeconds(3960), "Spain", "Japan")});
    countdown.live.schedule.clock.advance(51);
    WorldCupConfiguration spain;
    spain.favoriteTeamISO = "es";
    EXPECT_EQ(countdown.cell(spain)->summary(), QString::fromUtf8("Spain vs Japan \u00B7 in 1:05:09"));
    WorldCupConfiguration nobody;
    nobody.favoriteTeamISO = "zz";
    // No match fits the code, so there is nothing to count down to and the summary falls back to
    // the widget's title.
    EXPECT_EQ(countdown.cell(nobody)->summary(), "World Cup 2026");
}

TEST(WorldCupWidgetView, ATickOrAScoreRedrawsTheTextsInThePiecesItShows) {
    WorldCupCellFixture f;
    // Spain and Chile kick off in an hour: the countdown's text changes every second.
    const auto cell = f.cell();
    cell->show();
    // A QPointer turns null when its widget is destroyed. The test can thus ask whether the pieces
    // were kept or replaced without touching a deleted object.
    const QPointer<QWidget> content = cell->content();
    ASSERT_EQ(viewsOf<WorldCupCompactCenter>(content).size(), 1u);
    const QPointer<WorldCupCompactCenter> center = viewsOf<WorldCupCompactCenter>(content).front();
    // The number of descendants is compared after the ticks; a piece added or dropped on the way
    // would change it even if the centre stayed.
    const auto pieces = content->findChildren<QWidget*>().size();
    EXPECT_EQ(center->primary().text(), "1:00:00");
    for (int second = 1; second <= 3; ++second) {
        // The clock moves first, because the scheduler's tick makes the cell read it; the other
        // way round each text would lag one second. After three rounds 3597 seconds are left,
        // shown as 59:57 with the hour dropped.
        f.live.schedule.clock.advance(1);
        f.live.schedule.scheduler.advance(CountdownTimer::kTickSeconds);
    }
    ASSERT_TRUE(center) << "the same pieces show the new text";
    EXPECT_EQ(center->primary().text(), "59:57");
    EXPECT_EQ(cell->summary(), QString::fromUtf8("Spain vs Chile \u00B7 in 59:57"));
    EXPECT_EQ(cell->toolTip(), cell->summary());
    EXPECT_EQ(cell->content(), content.data());
    EXPECT_EQ(content->findChildren<QWidget*>().size(), pieces);

    // Brazil and France are live: another look (red, the ball), so other pieces.
    f.showLive({{"1", WCLive{WCLiveStatus::firstHalf, 10, 0, 0}}});
    // Null here means that the old centre has really been destroyed by the time the score is in,
    // not just hidden behind a new one.
    EXPECT_FALSE(center);
    const auto live = viewsOf<WorldCupCompactCenter>(cell->content());
    ASSERT_EQ(live.size(), 1u);
    const QPointer<WorldCupCompactCenter> liveCenter = live.front();
    EXPECT_EQ(liveCenter->primary().text(), QString::fromUtf8("0\u20130"));
    ASSERT_NE(liveCenter->ball(), nullptr);
    // A goal at the next poll: new texts in the same pieces, the ball turning on.
    f.live.advance(LiveMatchService::kPollSpacing + LiveMatchService::kTickSeconds);
    ASSERT_FALSE(f.live.provider->pending.empty());
    f.live.provider->answer(WCLiveMap{{"1", WCLive{WCLiveStatus::firstHalf, 14, 1, 0}}});
    ASSERT_TRUE(liveCenter);
    EXPECT_EQ(liveCenter->primary().text(), QString::fromUtf8("1\u20130"));
    EXPECT_EQ(liveCenter->status().text(), "LIVE 14'");

    // A vertical dock's square keeps its countdown line the same way.
    WorldCupCellFixture vertical(48, DockOrientation::vertical);
    const auto square = vertical.cell();
    square->show();
    // The square has a single text line, the countdown, so the type alone is enough to find it.
    const auto lines = viewsOf<WCTextLine>(square->content());
    ASSERT_EQ(lines.size(), 1u);
    const QPointer<WCTextLine> line = lines.front();
    vertical.live.schedule.clock.advance(1);
    vertical.live.schedule.scheduler.advance(CountdownTimer::kTickSeconds);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "59:59");
}

TEST(WorldCupWidgetView, OpensItsPanelOnARequestForItsOwnId) {
    WorldCupCellFixture f;
    const auto mine = f.cell();
    const auto other = f.cell();
    mine->show();
    other->show();
    // The id travels as text in the payload, and both cells receive every request: each has to
    // compare it with its own id.
    const auto request = [&](const std::string& id) {
        f.notifications.post(kWorldCupShowPanelRequested, nullptr, nlohmann::json{{"widgetID", id}});
    };
    request(mine->widget().id.toString());
    ASSERT_TRUE(mine->isPanelShown());
    EXPECT_FALSE(other->isPanelShown());
    EXPECT_EQ(mine->popup()->panel().width(), 420);
    // Asking again leaves the panel open. A request shows the panel, while a tap further down
    // toggles it.
    request(mine->widget().id.toString());
    EXPECT_TRUE(mine->isPanelShown());
    // A request without a payload, and then one with an id that no cell has, must both pass
    // without opening the other cell's panel.
    f.notifications.post(kWorldCupShowPanelRequested);
    request(Uuid::generate().toString());
    EXPECT_FALSE(other->isPanelShown());
    // The dock's tap reaches the cell on screen and closes what is open, a second opens it again.
    const AnyDockWidget widget(mine->widget());
    EXPECT_EQ(WorldCupWidgetView::shown(mine->widget().id), mine.get());
    widget.handleAction(WidgetAction::tap());
    EXPECT_FALSE(mine->isPanelShown());
    widget.handleAction(WidgetAction::tap());
    EXPECT_TRUE(mine->isPanelShown());
    // Hiding takes the cell out of that lookup, so a tap cannot reach a view that is no longer on
    // screen.
    mine->hide();
    EXPECT_EQ(WorldCupWidgetView::shown(mine->widget().id), nullptr);
}

TEST(WorldCupWidgetView, CelebratesOnlyTheGoalsItsSettingsFollow) {
    struct Case {
        const char* name;
        bool celebrate;
        std::optional<std::string> favourite;
        std::string match;
        int trigger;
    };
    // Match 1 is Brazil against France: it counts for the favourite "br" and not for "es". Match
    // 999 is not in the schedule, so with a favourite set there is no team to compare and nothing
    // is celebrated.
    const std::vector<Case> cases{
        {"every goal", true, std::nullopt, "1", 1}, {"confetti off", false, std::nullopt, "1", 0},
        {"favourite plays", true, "br", "1", 1},    {"favourite does not", true, "es", "1", 0},
        {"unknown match", true, "br", "999", 0},
    };
    WorldCupCellFixture f;
    for (const Case& c : cases) {
        WorldCupConfiguration config;
        config.celebrateGoals = c.celebrate;
        config.favoriteTeamISO = c.favourite;
        // The cell lives for one pass of the loop, so each case starts with a trigger of 0 and no
        // earlier cell is left to hear the next goal.
        const auto cell = f.cell(config);
        cell->show();
        // Sends the service's signal directly, without a poll, so the outcome depends on the
        // cell's settings and the schedule alone.
        emit f.live.service->goalScored({c.match, 3, f.now()});
        EXPECT_EQ(cell->goalTrigger(), c.trigger) << c.name;
        // The cell's own counter and the one its confetti last acted on must agree, or a goal
        // would be counted without a burst.
        EXPECT_EQ(cell->celebration().celebration().lastTrigger(), c.trigger) << c.name;
    }
}

TEST(WorldCupWidgetView, TwoCellsStartTheScheduleOnceEachWithItsOwnCountdown) {
    WorldCupCellFixture f;
    const auto first = f.cell();
    const auto second = f.cell();
    // Building a cell starts nothing; showing it starts its countdown, and hiding it stops that
    // countdown without touching the other cell's.
    EXPECT_FALSE(first->countdown().isRunning());
    first->show();
    second->show();
    EXPECT_TRUE(f.store().didStart());
    EXPECT_NE(&first->countdown(), &second->countdown());
    EXPECT_TRUE(first->countdown().isRunning());
    EXPECT_TRUE(second->countdown().isRunning());
    second->hide();
    EXPECT_FALSE(second->countdown().isRunning());
    EXPECT_TRUE(first->countdown().isRunning());

    // Its menu: its own entries, then the dock's.
    std::vector<std::string> titles;
    // Separators are entries with an empty title, so they appear in the list as empty strings: two
    // own entries, a separator, then the dock's three.
    for (const auto& entry : first->menuEntries()) titles.push_back(entry.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Configure World Cup\u2026", "Refresh Schedule", "",
                                                "Widget Settings", "", "Remove Widget"}));
}

TEST(WorldCupWidgetView, TheDockShowsTheCellThroughTheWidgetsViewMaker) {
    // Has to come before the host is built: the host holds the widget type-erased and gets the
    // matching view through this registration.
    registerWidgetView<WorldCupWidget>();
    auto dock = std::make_unique<DockState>(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
    const Uuid id = Uuid::generate();
    WidgetView host(AnyDockWidget(WorldCupWidget{id, WorldCupConfiguration{}}), *dock);
    auto* cell = dynamic_cast<WorldCupWidgetView*>(host.content());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->widget().id, id);
    // Not shown: taps find no cell (and the process's schedule is not started).
    EXPECT_EQ(WorldCupWidgetView::shown(id), nullptr);
}

// The settings page over a keyring in memory.
struct WorldCupPageFixture {
    platform::SimKeychain keyring;
    // Built on the keyring, which must be declared before it because members are initialised in
    // order. Tests set a failure on the keyring to see how the page reports it.
    KeychainService keychain{keyring};
    WorldCupConfiguration stored;
    std::vector<WorldCupConfiguration> changes;
    // Counts the calls of the page's callback after the saved key has changed; a refused save or a
    // failed removal must not raise it.
    int supervised = 0;
    bool bundled = false;

    // The callbacks capture this fixture, so it has to outlive the page. The bundled flag is read
    // when page() is called and must be set before that.
    std::unique_ptr<WorldCupConfigView> page(QString licenses = kWorldCupLicensesResource) {
        WorldCupConfigServices services{
            keychain, FlagAssetManager::shared(), [this] { ++supervised; }, bundled,
            licenses, "https://sign-up.test"};
        // The binding reads and writes the stored settings, while the last callback just records
        // each reported change. Tests can thus check the two paths against each other.
        return std::make_unique<WorldCupConfigView>(
            ConfigurationBinding<WorldCupConfiguration>{
                [this] { return stored; }, [this](const WorldCupConfiguration& c) { stored = c; }},
            [this](const WorldCupConfiguration& c) { changes.push_back(c); }, std::move(services));
    }
};

TEST(WorldCupConfigView, SortsTeamsByNameAndFindsThemByTheirNamesOnly) {
    // The lower-case "curaçao" checks that case is ignored: ordered by character code it would
    // come after "Zambia", not between "Cape Verde" and "Czech Republic".
    const auto sorted = WorldCupConfigView::sortedTeams({{"Zambia", "zm"},
                                                         {"curaçao", "cw"},
                                                         {"Cape Verde", "cv"},
                                                         {"Austria", "at"},
                                                         {"Czech Republic", "cz"}});
    std::vector<QString> names;
    for (const auto& team : sorted) names.push_back(team.name);
    EXPECT_EQ(names, (std::vector<QString>{"Austria", "Cape Verde", QString::fromUtf8("curaçao"),
                                           "Czech Republic", "Zambia"}));
    struct Case {
        const char* name;
        const char* search;
        bool found;
    };
    // Search ignores case but not accents, so "curac" misses "Curaçao". It looks at the name and
    // not the code, and a leading space counts: " Ko" is in "South Korea" but not in "Korea". An
    // empty search matches every team.
    for (const Case& c :
         {Case{"Scotland", "SCOT", true}, Case{"Scotland", "gb", false}, Case{"Curaçao", "curaç", true},
          Case{"Curaçao", "curac", false}, Case{"South Korea", " Ko", true}, Case{"Korea", " Ko", false},
          Case{"Japan", "", true}})
        EXPECT_EQ(WorldCupConfigView::nameMatches(QString::fromUtf8(c.name), QString::fromUtf8(c.search)),
                  c.found)
            << c.name << " / " << c.search;

    WorldCupPageFixture f;
    const auto page = f.page();
    EXPECT_EQ(page->shownTeamRows().size(), page->teams().size());
    page->setSearch("no such team");
    EXPECT_TRUE(page->shownTeamRows().empty());
    page->setSearch("GERM");
    // Rows are identified by the team's code although the search went by its name.
    EXPECT_EQ(page->shownTeamRows(), std::vector<QString>{"de"});
}

TEST(WorldCupConfigView, WritesEachChoiceThroughTheBindingThenReportsIt) {
    WorldCupPageFixture f;
    const Uuid id = f.stored.id;
    const auto page = f.page();
    EXPECT_EQ(page->selectedTeamRow(), QString());
    page->chooseTeam("de");
    page->chooseTeam(std::nullopt);
    ASSERT_EQ(f.changes.size(), 2u);
    EXPECT_EQ(f.changes[0].favoriteTeamISO, "de");
    EXPECT_EQ(f.changes[1].favoriteTeamISO, std::nullopt);
    page->chooseMode(WCCompactMode::nextMatch);
    EXPECT_EQ(f.stored.compactMode, WCCompactMode::nextMatch);
    // The last reported settings equal the stored ones, so the report carries the whole
    // configuration with the new choice in it, not just the changed field.
    EXPECT_EQ(f.changes.back(), f.stored);
    // Goes through every mode, to see that choosing one also deselects the others.
    for (const auto& [mode, raw] : EnumTraits<WCCompactMode>::cases)
        EXPECT_EQ(page->modeRow(mode)->isSelected(), mode == WCCompactMode::nextMatch) << raw;
    page->setCelebrateGoals(false);
    page->setTwentyFourHour(true);
    EXPECT_FALSE(f.stored.celebrateGoals);
    EXPECT_TRUE(f.stored.twentyFourHourClock);
    page->setLiveUpdates(false);
    EXPECT_FALSE(page->keyBoxShown());
    EXPECT_FALSE(f.stored.liveUpdatesEnabled);
    // One report per choice: two for the team, then mode, celebration, clock format and live
    // updates.
    EXPECT_EQ(f.changes.size(), 6u);
    EXPECT_EQ(f.stored.id, id);
}

TEST(WorldCupConfigView, SavesATrimmedKeyRefusesOneWithABreakAndSaysWhenRemovalFails) {
    WorldCupPageFixture f;
    const auto page = f.page();
    EXPECT_EQ(page->notice(), "howTo");
    EXPECT_EQ(page->keyTitle(), "API-Football key");
    EXPECT_EQ(page->liveToggleDetail(), "Requires a free key (below). Updates only while a match is live.");
    // Input of nothing but white space still enables the button, but trimming leaves no key, so
    // saving ends without a message.
    page->setKeyInput("\n");
    EXPECT_TRUE(page->saveEnabled());
    page->saveKey();
    EXPECT_FALSE(page->keyStatus().has_value());
    // Any control character inside, not only a break: each would be sent with the key or end polling.
    for (const char* pasted :
         {"k3\ny", "k3\ty", "k3\x01y", "k3\x1b[0my", "k3\x7fy", "k3\xc2\x85y", "k3\xe2\x80\x8by"}) {
        // In these literals the "y" after a hex escape also ends it, as it is no hex digit; a
        // letter from a to f there would be read as part of the escape. The last two hold a
        // non-ASCII character as UTF-8 bytes, hence fromUtf8.
        page->setKeyInput(QString::fromUtf8(pasted));
        page->saveKey();
        EXPECT_EQ(
            page->keyStatus(),
            "Could not save key: The key holds a control character (such as a line break or a tab). Copy "
            "the key again and paste only the key.")
            << pasted;
        EXPECT_FALSE(f.keychain.exists(kLiveScoreKeyAccount)) << pasted;
    }

    page->setKeyInput("  k3y \n");
    // White space around the key is cut off, so "k3y" is stored, and the field is emptied; a
    // placeholder then shows that a key exists without showing it.
    page->saveKey();
    EXPECT_EQ(f.keychain.loadString(kLiveScoreKeyAccount), "k3y");
    EXPECT_EQ(page->keyStatus(), "Key saved to the keyring.");
    EXPECT_EQ(page->keyPlaceholder(), QString::fromUtf8("\u2022\u2022\u2022\u2022\u2022\u2022 (saved)"));
    EXPECT_EQ(page->keyTitle(), "Your API-Football key");
    EXPECT_TRUE(page->keyInput().isEmpty());
    EXPECT_TRUE(page->removeShown());
    EXPECT_EQ(page->notice(), "");
    // One call for the one successful save: the blank input and the refused keys before it did not
    // trigger any.
    EXPECT_EQ(f.supervised, 1);

    // Makes the keyring refuse the removal. The page must go on treating the key as saved, since
    // it still is.
    f.keyring.failure = 5;
    page->removeKey();
    EXPECT_TRUE(page->hasSavedKey());
    EXPECT_TRUE(page->keyStatus()->startsWith("Could not remove key: "));
    f.keyring.failure.reset();
    page->setKeyInput("typed");
    page->removeKey();
    EXPECT_FALSE(page->hasSavedKey());
    EXPECT_EQ(page->keyStatus(), "Key removed.");
    // Removing the saved key leaves alone what the user has typed but not yet saved.
    EXPECT_EQ(page->keyInput(), "typed");
    EXPECT_EQ(page->notice(), "howTo");
    EXPECT_EQ(f.supervised, 2);

    WorldCupPageFixture builtIn;
    builtIn.bundled = true;
    EXPECT_EQ(builtIn.page()->notice(), "builtIn");
}

TEST(LicensesSheet, ShowsTheFileAsItStandsOrSaysItIsMissing) {
    const QString text = LicensesSheet::licenseText(kWorldCupLicensesResource);
    EXPECT_TRUE(text.startsWith("# World Cup widget")) << text.left(40).toStdString();
    EXPECT_NE(text.indexOf("CC0"), -1);
    EXPECT_NE(text.indexOf("MIT License"), -1);
    WorldCupPageFixture f;
    // A path with no resource behind it, so the sheet has to show its fallback text instead of
    // staying blank.
    const auto page = f.page(":/worldcup/no-such-file.md");
    page->showLicenses();
    ASSERT_NE(page->licensesSheet(), nullptr);
    EXPECT_EQ(page->licensesSheet()->shownText(), "License file not found.");
    EXPECT_EQ(page->licensesSheet()->size(), QSize(560, 520));
    page->licensesSheet()->doneButton()->click();
    // Done may either destroy the sheet or just hide it; both satisfy this check.
    EXPECT_FALSE(page->licensesSheet() && page->licensesSheet()->isVisible());
}

}  // namespace
}  // namespace wharfside
