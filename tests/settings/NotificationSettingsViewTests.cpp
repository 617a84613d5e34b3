/*
 * Exercises the notification settings page and its badge explanation window against simulated
 * applications, a simulated accessibility permission and a hand-moved scheduler. Badges become
 * active in three steps: the user opts in, the permission is granted, and the global switch goes
 * on, either by a click or by a delayed check that finishes the user's request. The tests set the
 * model or the permission, click the page's widgets and read back the visible blocks, the stored
 * values and the number of alerts. Separate tests cover how running applications are filtered and
 * sorted and whether the explanation's texts are legible.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "SettingsWindowTestSupport.h"
#include "dock/views/Legibility.h"
#include "model/NotificationSettings.h"
#include "model/PerformanceDiagnostics.h"
#include "platform/Log.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimWindowList.h"
#include "ui/settings/BadgeExplanationModal.h"
#include "ui/settings/InfoCard.h"
#include "ui/settings/NotificationSettingsView.h"
#include "ui/settings/PermissionPromptView.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SettingsSwitch.h"

namespace wharfside {
namespace {

using testing::listed;

using testing::click;
using testing::shownIn;
using Status = SettingsStatusPill::Status;

platform::RunningApplication running(int pid, std::optional<std::string> id, std::string name) {
    platform::RunningApplication application;
    application.pid = pid;
    application.desktopId = std::move(id);
    application.name = std::move(name);
    return application;
}

// Keeps only the messages of one category, in the order they were logged, so that lines from other
// parts cannot disturb an exact comparison.
std::vector<std::string> badgeFlowLines(const platform::LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& record : log.records())
        if (record.category == "BadgeFlow") lines.push_back(record.message);
    return lines;
}

class NotificationsPage : public ::testing::Test {
  protected:
    // Called by the test and not by the constructor, so that opt-in, permission and running
    // applications can be set before the page first reads them. It passes no window list, in which
    // case applications count as regular without having a window.
    NotificationSettingsView& make() {
        page = std::make_unique<NotificationSettingsView>(NotificationSettingsView::Collaborators{
            badges, world.accessibility, world.scheduler, &applications, nullptr, [this] {
                // Stands in for the alert about the missing permission. It counts the calls and
                // answers with alertGrants, which stays false in these tests, as if the user had
                // cancelled.
                ++alerts;
                return alertGrants;
            }});
        page->resize(800, 1600);
        page->show();
        return *page;
    }
    bool shown(const QWidget* widget) const { return shownIn(widget, *page); }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& app : page->runningApps()) result.push_back(app.name);
        return result;
    }

    // The page is declared last and so destroyed first, while the settings, the applications and
    // the scheduler it was given still exist.
    testing::SettingsWorld world;
    NotificationSettings badges{world.defaults, world.notifications};
    platform::SimApplications applications;
    int alerts = 0;
    bool alertGrants = false;
    std::unique_ptr<NotificationSettingsView> page;
};

TEST_F(NotificationsPage, RunningAppsAreOnePerIdRegularOnlyAndSortedWithoutCase) {
    const std::vector<platform::RunningApplication> list = {
        running(1, "org.example.zed.desktop", "zed"),       running(2, "org.example.Files.desktop", "Files"),
        running(3, "org.example.zed.desktop", "Zed again"), running(4, std::nullopt, "No Id"),
        running(5, "org.example.panel.desktop", "Panel"),   running(6, "org.example.apple.desktop", "apple"),
        running(7, "org.example.nameless.desktop", ""),
    };
    // The predicate drops pid 5. Of the two entries with the zed id the first wins, the one
    // without an id is left out, and an empty name is replaced by the id. Ignoring case puts
    // "apple" before "Files"; a plain comparison would put the capital F first.
    const auto apps = NotificationSettingsView::runningApps(list, [](int pid) { return pid != 5; });
    std::vector<std::string> got;
    for (const auto& app : apps) got.push_back(app.name + "|" + app.bundleId);
    EXPECT_EQ(got,
              (std::vector<std::string>{"apple|org.example.apple.desktop", "Files|org.example.Files.desktop",
                                        "org.example.nameless.desktop|org.example.nameless.desktop",
                                        "zed|org.example.zed.desktop"}));

    // On the page, regular means an ordinary window on screen.
    platform::SimWindowList windows;
    // Pid 1 has an ordinary window, while pid 5 has only one of type dock and the others have
    // none, so a single name is left.
    windows.windows = {listed(1, 1), listed(5, 5, platform::WindowType::dock)};
    for (const auto& application : list) applications.startRunning(application);
    page = std::make_unique<NotificationSettingsView>(NotificationSettingsView::Collaborators{
        badges, world.accessibility, world.scheduler, &applications, &windows});
    page->show();
    EXPECT_EQ(names(), (std::vector<std::string>{"zed"}));
}

TEST_F(NotificationsPage, CheckingThePermissionLogsEvenWithDiagnosticsOff) {
    ASSERT_FALSE(PerformanceDiagnostics::isEnabled());
    badges.setUserHasOptedIn(true);
    world.accessibility.trusted = true;
    auto& p = make();
    // Capturing begins after the page is built, so the one expected line comes from the explicit
    // check. It reads enabled=false: opt-in and permission together do not switch the badges on.
    platform::LogCapture log;
    p.checkPermissionStatus();
    EXPECT_EQ(badgeFlowLines(log),
              (std::vector<std::string>{"[BadgeFlow] NotificationSettingsView.checkPermissionStatus "
                                        "enabled=false optedIn=true permission=granted"}));
}

TEST_F(NotificationsPage, StatusAndSectionFollowOptInPermissionAndSwitch) {
    auto& p = make();
    EXPECT_EQ(p.badgeStatus(), Status::off);
    EXPECT_TRUE(shown(p.enableButton()));
    EXPECT_FALSE(shown(p.permissionPrompt()));
    EXPECT_FALSE(shown(p.badgesSwitch()));
    EXPECT_FALSE(shown(p.perAppBlock()));

    // The setting is changed directly, not through the page, and the page must follow without
    // being asked.
    badges.setUserHasOptedIn(true);
    EXPECT_EQ(p.statusPill()->status(), Status::needsPermission);
    EXPECT_TRUE(shown(p.permissionPrompt()));
    EXPECT_FALSE(shown(p.enableButton()));

    // The permission changes outside the page, and "check again" makes the page read it. The
    // status goes back to off and not to active, because the global switch has not been turned on
    // yet.
    world.accessibility.trusted = true;
    click(*p.permissionPrompt()->checkAgainButton());
    EXPECT_TRUE(shown(p.badgesSwitch()));
    EXPECT_EQ(p.statusPill()->status(), Status::off);
    EXPECT_FALSE(p.fullNumberSwitch()->isEnabled());
    click(*p.badgesSwitch());
    EXPECT_TRUE(badges.globalBadgesEnabled());
    EXPECT_EQ(p.statusPill()->status(), Status::active);
    EXPECT_TRUE(shown(p.perAppBlock()));
    // No application was started in this test, so the per-application block shows its card for an
    // empty list.
    EXPECT_TRUE(shown(p.noRunningAppsCard()));
}

TEST_F(NotificationsPage, PerAppSwitchesStoreAtOnceAndFollowLaunches) {
    badges.setUserHasOptedIn(true);
    badges.setGlobalBadgesEnabled(true);
    world.accessibility.trusted = true;
    applications.startRunning(running(10, "org.example.Mail.desktop", "Mail"));
    auto& p = make();
    ASSERT_EQ(p.appSwitches().size(), 1u);
    // An application without a stored choice starts switched on. The first click therefore stores
    // false under its id.
    EXPECT_TRUE(p.appSwitches()[0]->isChecked());
    click(*p.appSwitches()[0]);
    EXPECT_EQ(badges.perAppSettings().at("org.example.Mail.desktop"), false);
    EXPECT_TRUE(world.defaults.contains(NotificationSettings::kPerAppKey));

    applications.startRunning(running(11, "org.example.Chat.desktop", "Chat"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Chat", "Mail"}));
    // Mail comes back with pid 12 instead of 10. The choice belongs to the id, so its switch is
    // still off; it has index 1 because Chat sorts before Mail.
    applications.stopRunning(10);
    applications.startRunning(running(12, "org.example.Mail.desktop", "Mail"));
    ASSERT_EQ(p.appSwitches().size(), 2u);
    EXPECT_FALSE(p.appSwitches()[1]->isChecked());
}

TEST_F(NotificationsPage, BadgesTurnOnByThemselvesOnlyToFinishTheUsersRequest) {
    auto& p = make();
    // The permission is already there before the request, so the delayed check can finish it
    // without an alert.
    world.accessibility.trusted = true;
    QWidget* window = p.showBadgeExplanation();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Enable Notification Badges");
    EXPECT_EQ(window->size(), QSize(480, 600));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    click(*window->findChild<BadgeExplanationModal*>()->enableButton());
    // The window is read right after its own button closed it, so closing must not delete it
    // within the click.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(badges.userHasOptedIn());
    EXPECT_TRUE(world.defaults.boolValue(NotificationSettings::kUserOptedInKey).value_or(false));
    EXPECT_EQ(world.accessibility.requests, 1);
    // Brackets the delay of about one second: at 0.95 the badges are still off, at 1.05 they are
    // on.
    world.scheduler.advance(0.95);
    EXPECT_FALSE(badges.globalBadgesEnabled());
    world.scheduler.advance(0.1);
    EXPECT_TRUE(badges.globalBadgesEnabled());
    EXPECT_EQ(alerts, 0);

    // The user's own "off" stays off at the next check.
    click(*p.badgesSwitch());
    EXPECT_FALSE(badges.globalBadgesEnabled());
    // Opt-in and permission are the same as before, but the request has been fulfilled. A check
    // must not take these two alone as a reason to switch the badges on again.
    p.checkPermissionStatus();
    world.scheduler.advance(1);
    EXPECT_FALSE(badges.globalBadgesEnabled());
}

TEST_F(NotificationsPage, AnUntrustedEnableBringsTheAlertAndALaterCheckFinishesIt) {
    auto& p = make();
    QWidget* window = p.showBadgeExplanation();
    click(*window->findChild<BadgeExplanationModal*>()->enableButton());
    // The permission is still missing when the delayed check runs, so it shows the alert and
    // leaves the request open.
    world.scheduler.advance(1.0);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(world.accessibility.requests, 1);  // "Cancel" in the alert asks nothing more
    EXPECT_TRUE(badges.userHasOptedIn());
    EXPECT_TRUE(shown(p.permissionPrompt()));
    EXPECT_EQ(BadgeExplanationModal::permissionRequiredText().split('\n').size(), 7);

    // The request from the first click is still waiting, so one successful check turns the badges
    // on, with no click on the switch itself.
    world.accessibility.trusted = true;
    click(*p.permissionPrompt()->checkAgainButton());
    world.scheduler.runPending();
    EXPECT_TRUE(badges.globalBadgesEnabled());
}

TEST_F(NotificationsPage, EscapeCancelsAndStoresNothing) {
    auto& p = make();
    QWidget* window = p.showBadgeExplanation();
    auto* modal = window->findChild<BadgeExplanationModal*>();
    // Press and release are both sent, as a real key would do. sendEvent() delivers them at once
    // and does not take ownership, so events on the stack are fine.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(modal, &press);
    QApplication::sendEvent(modal, &release);
    EXPECT_FALSE(window->isVisible());
    // Two seconds are longer than the delay of the enable path, so a check started by mistake
    // would have run by now.
    world.scheduler.advance(2);
    EXPECT_FALSE(badges.userHasOptedIn());
    EXPECT_FALSE(world.defaults.contains(NotificationSettings::kUserOptedInKey));
    EXPECT_EQ(world.accessibility.requests, 0);
    // Each click opens a window of its own.
    EXPECT_NE(p.showBadgeExplanation(), p.showBadgeExplanation());
}

// Every text of the badge explanation reads at 4.5:1 or more on the panel it stands on, in a light
// and a dark appearance: the groups' coloured headings too.
TEST(BadgeExplanationTexts, EveryTextReadsOnItsPanelInLightAndDark) {
    // The palette belongs to the whole application. It is kept here and put back at the end so
    // that other tests see the usual colours.
    const QPalette before = QApplication::palette();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QPalette palette = before;
        palette.setColor(QPalette::Base, dark ? QColor("#1E1E1E") : QColor(Qt::white));
        palette.setColor(QPalette::Window, dark ? QColor("#2A2A2A") : QColor("#EFEFEF"));
        palette.setColor(QPalette::WindowText, dark ? QColor(Qt::white) : QColor(Qt::black));
        QApplication::setPalette(palette);
        BadgeExplanationModal modal({}, {});
        // The panel of the explanation: the plate that holds its texts.
        const RoundedPlate* panel = nullptr;
        // The plate with the most labels inside is taken as the panel; on a tie the first one
        // found stays.
        for (const auto* plate : modal.findChildren<RoundedPlate*>())
            if (!panel || plate->findChildren<QLabel*>().size() > panel->findChildren<QLabel*>().size())
                panel = plate;
        ASSERT_TRUE(panel);
        const QColor ground = SettingsStyle::controlBackground(*panel);
        int checked = 0;
        for (const QLabel* label : panel->findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;
            // Each label is measured with its own text colour, so a heading with a colour of its
            // own is checked with that and not with the palette's general one.
            EXPECT_GE(contrastRatio(label->palette().color(QPalette::WindowText), ground), kLegibleContrast)
                << label->text().toStdString();
            ++checked;
        }
        // Without a lower bound the test would pass even if no label had been found.
        EXPECT_GE(checked, 10);
    }
    QApplication::setPalette(before);
}

}  // namespace
}  // namespace wharfside
