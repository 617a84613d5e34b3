/*
 * Runs the clock page in a live web engine and checks how its host treats scripts, messages,
 * tear-down and a renderer process that dies, then checks how a context menu is rearranged. The
 * host tests act on the host or inside the page and then wait with spinUntil, because the engine
 * answers through the event loop. A page begun with start is still loading when the call returns,
 * while open comes back after the load. The menu test needs no page and works on plain QMenu
 * objects.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QAction>
#include <QMenu>

#include "ClockPageFixture.h"
#include "widgets/clock/ClockMenu.h"

namespace wharfside {
namespace {

using testing::ClockPageFixture;
using testing::spinFor;
using testing::spinUntil;

class ClockPageHostTest : public ClockPageFixture {};

TEST_F(ClockPageHostTest, OnlyTheNewestUpdateBeforeTheLoadRunsAndItRunsOnce) {
    // Uses start and not open, because both updates have to arrive while the load is still under
    // way.
    start(ClockPage::buildPage(ClockConfiguration{}, DockOrientation::horizontal, 45));
    ASSERT_FALSE(host->hasFinishedInitialLoad());
    host->runOrQueueScript("window.runs = (window.runs || 0) + 1; window.last = 'first';");
    // The counter tells replacement from replay: if both updates ran, last would still read
    // 'second' but runs would be 2.
    host->runOrQueueScript("window.runs = (window.runs || 0) + 1; window.last = 'second';");
    ASSERT_TRUE(spinUntil([&] { return host->hasFinishedInitialLoad(); }, 30000));
    ASSERT_TRUE(spinUntil([&] { return evaluate("window.last").toString() == "second"; }));
    EXPECT_EQ(evaluate("window.runs").toInt(), 1);
    // Loaded: an update runs at once.
    host->runOrQueueScript(ClockPage::buildUpdateScript(ClockConfiguration{}, DockOrientation::vertical, 90));
    EXPECT_TRUE(spinUntil([&] {
        return evaluate("document.getElementById('clock-container').className").toString() ==
               "layout-standard orientation-vertical size-large";
    }));
}

TEST_F(ClockPageHostTest, NothingRunsAfterTearDownAndThePageStopsItsTimer) {
    open(ClockConfiguration{}, DockOrientation::horizontal, 45);
    // The timer must be running first, or finding timerId null after the tear-down would prove
    // nothing.
    ASSERT_FALSE(evaluate("timerId === null").toBool());
    host->tearDown();
    host->runOrQueueScript("window.afterTearDown = 1;");
    EXPECT_TRUE(spinUntil([&] { return evaluate("timerId === null").toBool(); }));
    // The page still answers evaluate here, so "undefined" means the script was dropped; an
    // evaluation without an answer would give an empty string instead.
    EXPECT_EQ(evaluate("typeof window.afterTearDown").toString(), "undefined");
    EXPECT_TRUE(host->isDismantled());
}

TEST_F(ClockPageHostTest, AClickTapsOnceAndOtherActionsNothing) {
    open(ClockConfiguration{}, DockOrientation::horizontal, 45);
    evaluate("document.body.click()");
    ASSERT_TRUE(spinUntil([&] { return taps == 1; }));
    // Messages arrive in order: once the size marker is in, the earlier ones were handled.
    evaluate(
        "postClockMessage('clockAction', {action: 'x'}); postClockMessage('clockAction', {}); "
        "postClockMessage('clockAction', 'tap'); postClockMessage('clockSize', {width: 1}); "
        "postClockMessage('clockSize', {width: 7, height: 9});");
    ASSERT_TRUE(spinUntil([&] { return host->reportedSize() == QSizeF(7, 9); }));
    // A little more event processing gives a wrongly accepted tap time to show up before the count
    // is compared.
    spinFor(50);
    EXPECT_EQ(taps, 1);
    // The page also reports its own measure after each redraw.
    EXPECT_TRUE(spinUntil([&] { return host->reportedSize() && host->reportedSize()->width() > 7; }));
}

TEST_F(ClockPageHostTest, ARendererThatKeepsEndingIsReloadedThreeTimesThenLeft) {
    open(ClockConfiguration{}, DockOrientation::horizontal, 45);
    int gaveUp = 0;
    QObject::connect(host.get(), &ClockPageHost::gaveUp, [&gaveUp] { ++gaveUp; });
    for (int reload = 1; reload <= ClockPageHost::kMaximumReloads; ++reload) {
        const qint64 pid = host->rendererPid();
        // To kill, process id 0 means the caller's whole process group, so a missing renderer must
        // stop the test before the signal is sent.
        ASSERT_GT(pid, 0);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        ASSERT_TRUE(spinUntil([&] { return host->reloadsInARow() == reload; }, 30000)) << reload;
        ASSERT_TRUE(spinUntil(
            [&] {
                // A changed process id shows that a new renderer is up, so the next round does not
                // signal the old one.
                return host->hasFinishedInitialLoad() && host->rendererPid() > 0 &&
                       host->rendererPid() != pid;
            },
            30000));
        // The page as first built, running again.
        EXPECT_EQ(evaluate("currentConfig.format").toString(), "12h");
    }
    ::kill(static_cast<pid_t>(host->rendererPid()), SIGKILL);
    // This kill is one more than the limit: no reload follows, the signal fires once and the count
    // stays at the maximum.
    ASSERT_TRUE(spinUntil([&] { return gaveUp == 1; }, 30000));
    EXPECT_FALSE(host->hasFinishedInitialLoad());
    EXPECT_EQ(host->reloadsInARow(), ClockPageHost::kMaximumReloads);
}

// Separators become empty strings, so a single vector comparison covers texts, order and
// separators.
std::vector<std::string> titles(const QMenu& menu) {
    std::vector<std::string> out;
    for (const QAction* action : menu.actions())
        out.push_back(action->isSeparator() ? "" : action->text().toStdString());
    return out;
}

TEST(ClockMenu, SettingsComeFirstOnceAndReloadsNever) {
    int opened = 0;
    const std::function<void()> openSettings = [&opened] { ++opened; };
    QMenu menu;
    menu.addSeparator();
    menu.addAction("Back");
    // This entry is handed over by pointer, while the next two must be recognised by their text
    // despite padding and capitals.
    QAction* reload = menu.addAction("&Refresh");
    menu.addAction("  Reload Page\n");
    menu.addAction("RELOAD this page");
    menu.addAction("View page source");
    arrangeClockMenu(menu, {reload}, openSettings);
    const std::vector<std::string> expected = {kOpenClockSettingsTitle, "", "Back", "View page source"};
    EXPECT_EQ(titles(menu), expected);
    // Opened again: still one entry.
    arrangeClockMenu(menu, {reload}, openSettings);
    EXPECT_EQ(titles(menu),
              (std::vector<std::string>{kOpenClockSettingsTitle, "", "Back", "View page source"}));
    // A single call after two arrangements shows that the second one did not connect the handler
    // again.
    menu.actions().first()->trigger();
    EXPECT_EQ(opened, 1);

    QMenu onlyReload;
    onlyReload.addAction("Reload");
    arrangeClockMenu(onlyReload, {}, openSettings);
    // With nothing left below the settings entry there is no separator either.
    EXPECT_EQ(titles(onlyReload), (std::vector<std::string>{kOpenClockSettingsTitle}));

    QMenu noHandler;
    noHandler.addAction("Back");
    noHandler.addAction("Reload");
    // Without a handler no settings entry is added, but the reload entry still goes.
    arrangeClockMenu(noHandler, {}, {});
    EXPECT_EQ(titles(noHandler), (std::vector<std::string>{"Back"}));
}

}  // namespace
}  // namespace wharfside
