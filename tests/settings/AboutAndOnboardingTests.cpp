/*
 * Checks the version text, the welcome window and the About window against simulated settings,
 * permissions and applications. In both fixtures make() replaces the controller and shows its
 * window; the tests then find widgets by object name, act on them and read back the defaults, the
 * opened addresses or the text on show. Work put off to a later turn or a delay happens only when
 * a test drains the main queue or advances the scheduler, so what is checked before and after
 * those calls fixes the timing.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include "../model/SettingsTestSupport.h"
#include "SettingsWindowTestSupport.h"
#include "platform/sim/SimApplications.h"
#include "ui/settings/AboutWindowController.h"
#include "ui/settings/AppVersionText.h"
#include "ui/settings/OnboardingWindowController.h"

namespace wharfside {
namespace {

using testing::click;
using testing::shownIn;

TEST(VersionText, AboutShowsTheBuildOnlyWhereItAddsSomething) {
    using V = std::optional<std::string>;
    // The outer optional is empty when there are no version entries at all; the inner ones are
    // empty when a single entry is missing. Both ways lead to the same "Version Unknown".
    const std::vector<std::tuple<std::optional<VersionEntries>, std::string>> cases = {
        {VersionEntries{V("2.1"), V("2.1")}, "Version 2.1"},
        {VersionEntries{V("2.1"), V("340")}, "Version 2.1 (Build 340)"},
        {VersionEntries{std::nullopt, V("340")}, "Version Unknown (Build 340)"},
        {VersionEntries{V("2.1"), V("")}, "Version 2.1"},
        {VersionEntries{V("2.1"), std::nullopt}, "Version 2.1"},
        {VersionEntries{std::nullopt, std::nullopt}, "Version Unknown"},
        {std::nullopt, "Version Unknown"},
    };
    for (const auto& [entries, expected] : cases) EXPECT_EQ(aboutVersionText(entries), expected) << expected;
}

class Onboarding : public ::testing::Test {
  protected:
    // May be called repeatedly in one test. The new controller is built before the assignment
    // destroys the old one, so pointers to widgets of the earlier window are dead afterwards and
    // must be looked up again. The null QIcon leaves the window without an app icon.
    OnboardingWindowController& make(std::optional<std::string> shortVersion = "1.2.0",
                                     OnboardingLinks links = {"help@example.org",
                                                              "https://tidewalk.example/start",
                                                              "https://video.example/demo"}) {
        controller = std::make_unique<OnboardingWindowController>(OnboardingWindowController::Collaborators{
            world.defaults, world.make(), applications, std::move(shortVersion), std::move(links), QIcon(),
            [this] { ++closedCalls; }});
        controller->showWindow();
        return *controller;
    }
    // Null when the window has no such label, so the title test asserts it before reading the
    // text.
    QLabel* header() const { return controller->window()->findChild<QLabel*>("onboarding.title"); }
    QPushButton* button(const char* name) const {
        return controller->window()->findChild<QPushButton*>(name);
    }

    // Declared before the controller and so destroyed after it, because the controller is built on
    // these objects.
    testing::SettingsWorld world;
    platform::SimApplications applications;
    std::unique_ptr<OnboardingWindowController> controller;
    int closedCalls = 0;
};

TEST_F(Onboarding, TheTitleAndHeaderNameTheVersionOrV4) {
    for (const auto& [version, expected] : std::vector<std::tuple<std::optional<std::string>, QString>>{
             {"1.2.0", "Welcome to Wharfside v1.2.0"}, {std::nullopt, "Welcome to Wharfside v4.0"}}) {
        // Replaces the window on each pass, so the title and header are read afresh afterwards.
        make(version);
        EXPECT_EQ(controller->window()->windowTitle(), expected);
        ASSERT_TRUE(header());
        EXPECT_EQ(header()->text(), expected);
    }
}

TEST_F(Onboarding, ShowsItsSectionsAndHasNoIconWithoutOne) {
    make();
    for (const char* name : {"onboarding.header", "onboarding.appModeSection", "onboarding.widgetsSection",
                             "onboarding.integrationSection", "onboarding.help", "onboarding.getStarted"})
        EXPECT_TRUE(controller->window()->findChild<QWidget*>(name)) << name;
    for (const char* feature : {"File Manager Widget", "Trash Widget", "Dividers", "Spacer", "Clock Widget",
                                "IP Widget", "Stripe Widget"})
        EXPECT_TRUE(controller->window()->findChild<QWidget*>(QString("onboarding.feature.") + feature))
            << feature;
    // findChild() finds hidden children as well, so null proves that the icon label was never
    // created, not merely hidden.
    EXPECT_FALSE(controller->window()->findChild<QLabel*>("onboarding.appIcon"));
    EXPECT_EQ(controller->window()->size(), QSize(600, 700));
}

TEST_F(Onboarding, BuildingAndEveryWayOfClosingMarkItSeen) {
    make();
    // Building and showing the window is enough to mark it seen, before anything is closed.
    EXPECT_EQ(world.defaults.boolValue(OnboardingWindowController::kSeenKey), true);
    // The window manager's close button, and "Get Started": both mark it seen again and let the owner
    // drop the controller only on a later turn.
    for (const bool getStarted : {false, true}) {
        make();
        // make() has just set the key, so it is put back to false here; otherwise the check below
        // would pass even if closing wrote nothing.
        world.defaults.set(OnboardingWindowController::kSeenKey, false);
        closedCalls = 0;
        if (getStarted)
            click(*button("onboarding.getStarted"));
        else
            controller->window()->close();
        EXPECT_FALSE(controller->window()->isVisible());
        EXPECT_EQ(world.defaults.boolValue(OnboardingWindowController::kSeenKey), true) << getStarted;
        // The callback must still be waiting at this point. An owner that destroyed the controller
        // inside the click or close would delete widgets whose handlers are still running.
        EXPECT_EQ(closedCalls, 0);
        testing::drainMainQueue();
        EXPECT_EQ(closedCalls, 1) << getStarted;
    }
}

TEST_F(Onboarding, TheAppModePickerWritesAndFollowsTheSetting) {
    make();
    AppSettings& settings = world.make();
    QComboBox* picker = controller->view()->appModePicker();
    EXPECT_EQ(picker->currentText(), "Status Icon Only");
    // The picker starts on "Status Icon Only", so that choice comes last and each step is a real
    // change.
    for (const auto& [shown, stored] :
         std::vector<std::pair<QString, std::string>>{{"Both", "withDockIcon"},
                                                      {"No Status Icon", "dockAppOnly"},
                                                      {"Status Icon Only", "menuBarOnly"}}) {
        const int index = picker->findText(shown);
        ASSERT_GE(index, 0) << shown.toStdString();
        picker->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so the
        // test emits it to stand for the user's pick.
        emit picker->activated(index);
        EXPECT_EQ(settings.appMode(), stored);
        // The choice has to reach the stored defaults as well as the live settings object.
        EXPECT_EQ(world.defaults.string("appMode"), stored);
    }
    // The other direction: a change made through the settings moves the open picker without a new
    // window.
    settings.setAppMode("withDockIcon");
    EXPECT_EQ(picker->currentText(), "Both");
}

TEST_F(Onboarding, LinksOpenTheirAddressesAndBadOnesNothing) {
    make();
    click(*button("onboarding.companionWebsite"));
    click(*button("onboarding.integrationDemo"));
    click(*controller->view()->supportLink());
    // Listed in click order. The companion page gains a ref parameter, the demo address is opened
    // as given, and the support address gets a mailto: prefix.
    EXPECT_EQ(applications.opened(),
              (std::vector<std::string>{"https://tidewalk.example/start?ref=welcometowharfside",
                                        "https://video.example/demo", "mailto:help@example.org"}));

    // Addresses that are no URL, and none at all, open nothing.
    make("1.0", {"", "not a url", "://missing-scheme"});
    // The recorder belongs to the fixture and still holds the three addresses opened above, so the
    // count is compared with itself and not with zero.
    const auto before = applications.opened().size();
    click(*button("onboarding.companionWebsite"));
    click(*button("onboarding.integrationDemo"));
    click(*controller->view()->supportLink());
    EXPECT_EQ(applications.opened().size(), before);
    // An existing ref is replaced, not doubled: ref=old goes, x=1 stays, and the new ref is put at
    // the end.
    EXPECT_EQ(OnboardingView::companionPageAddress("https://tidewalk.example/?ref=old&x=1"),
              "https://tidewalk.example/?x=1&ref=welcometowharfside");
}

TEST_F(Onboarding, TheSupportLinkLooksHoveredOnlyWhileThePointerIsOnIt) {
    make();
    QPushButton* link = controller->view()->supportLink();
    EXPECT_EQ(link->toolTip(), "Click to open email");
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    // Kept from before the pointer enters, so the last check proves that leaving restores exactly
    // this style.
    const QString plain = link->styleSheet();
    QEvent enter(QEvent::Enter);
    // sendEvent() delivers before it returns, so the hover state can be read on the next line
    // without running the event loop.
    QApplication::sendEvent(link, &enter);
    EXPECT_TRUE(controller->view()->isHoveringEmail());
    EXPECT_NE(link->styleSheet(), plain);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_FALSE(controller->view()->isHoveringEmail());
    EXPECT_EQ(link->styleSheet(), plain);
}

class About : public ::testing::Test {
  protected:
    // The version entries are fixed at 2.1 and 340, which is where the text "Version 2.1 (Build
    // 340)" comes from. Trust and time are taken from the world, so a test can change them after
    // the window is built.
    AboutWindowController& make() {
        controller = std::make_unique<AboutWindowController>(world.make(), world.accessibility,
                                                             world.scheduler, VersionEntries{"2.1", "340"});
        controller->showWindow();
        return *controller;
    }
    // Looks for a push button unless another type is named; labels and other widgets need the type
    // given.
    template <typename T = QPushButton>
    T* find(const char* name) const {
        return controller->window()->findChild<T*>(name);
    }
    bool shown(const char* name) const { return shownIn(find<QWidget>(name), *controller->window()); }
    QString message() const { return find<QLabel>("about.accessibilityMessage")->text(); }

    testing::SettingsWorld world;
    std::unique_ptr<AboutWindowController> controller;
};

TEST_F(About, ShowsTheVersionAndTheTrustReadWhenShown) {
    make();
    EXPECT_EQ(controller->window()->windowTitle(), "About Wharfside");
    EXPECT_EQ(controller->window()->size(), QSize(380, 350));
    EXPECT_EQ(find<QLabel>("about.version")->text(), "Version 2.1 (Build 340)");
    EXPECT_EQ(message(),
              "Run a window manager that lists app windows (_NET_CLIENT_LIST) for better window switching "
              "and workspace-aware app activation.");
    EXPECT_TRUE(shown("about.grantAccessibility"));
    EXPECT_TRUE(shown("about.close"));

    // Not polled: a change shows when the window comes on screen again.
    world.accessibility.trusted = true;
    world.scheduler.advance(10);
    // Ten scheduled seconds have passed with trust granted, and the view still holds the answer it
    // read when shown.
    EXPECT_FALSE(controller->view()->hasAccessibilityPermission());
    // Closing only hides the window, so it can still be asked about its visibility and shown
    // again.
    controller->window()->close();
    EXPECT_FALSE(controller->window()->isVisible());
    controller->showWindow();
    EXPECT_EQ(message(), "Wharfside can see app windows.");
    EXPECT_FALSE(shown("about.grantAccessibility"));
}

TEST_F(About, GrantAsksAndReadsTheAnswerAMomentLater) {
    make();
    click(*find("about.grantAccessibility"));
    EXPECT_EQ(world.accessibility.requests, 1);
    // Granted after the click, so an answer read during the click itself would still be a refusal.
    world.accessibility.trusted = true;
    // The two advances bracket the delayed read: nothing has changed at 0.79 s, and by 0.81 s the
    // new answer is on show.
    world.scheduler.advance(0.79);
    EXPECT_TRUE(shown("about.grantAccessibility"));
    world.scheduler.advance(0.02);
    EXPECT_FALSE(shown("about.grantAccessibility"));
    EXPECT_EQ(message(), "Wharfside can see app windows.");
}

TEST_F(About, ShowReminderAgainClearsTheSuppressionAndGoes) {
    make();
    EXPECT_FALSE(shown("about.showReminderAgain"));
    world.make().setAccessibilityPermissionBannerSuppressed(true);
    // The button appears as soon as the setting changes, without a refresh or another showing.
    ASSERT_TRUE(shown("about.showReminderAgain"));
    click(*find("about.showReminderAgain"));
    EXPECT_FALSE(world.make().accessibilityPermissionBannerSuppressed());
    // The comparison is with an optional, so a key that is merely missing would fail: false has to
    // be stored.
    EXPECT_EQ(world.defaults.boolValue("accessibilityPermissionBannerSuppressed"), false);
    EXPECT_FALSE(shown("about.showReminderAgain"));
    // With the permission too, whatever the trust.
    world.accessibility.trusted = true;
    world.make().setAccessibilityPermissionBannerSuppressed(true);
    // Trust is not polled, so the view has to read it here for the next check to cover the trusted
    // state.
    controller->view()->refreshAccessibilityStatus();
    EXPECT_TRUE(shown("about.showReminderAgain"));
}

TEST_F(About, CloseHidesTheWindowThatTheNextShowingBringsBack) {
    make();
    click(*find("about.close"));
    // The controller keeps its window after the close button, which lets the next showWindow()
    // bring it back.
    EXPECT_FALSE(controller->window()->isVisible());
    controller->showWindow();
    EXPECT_TRUE(controller->window()->isVisible());
}

}  // namespace
}  // namespace wharfside
