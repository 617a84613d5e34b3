/*
 * Tests the app previews settings page on simulated permissions, windows, notifications and time.
 * A test sets up the world, builds the page with make(), then clicks controls or changes settings
 * and checks the page, the settings and the stored defaults. The page keeps the permission answers
 * it last read, so a change in the simulated system shows only after a notice, a delayed read
 * following a request, or a refresh. Settings work differently: the open page follows them at
 * once. The last test reaches the same page through the settings sidebar.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>

#include "../support/Locales.h"
#include "SettingsWindowTestSupport.h"
#include "controls/SettingsRow.h"
#include "platform/PlatformInfo.h"
#include "platform/ScreenRecordingPermission.h"
#include "platform/sim/SimScreenRecordingPermission.h"
#include "platform/sim/SimWindowList.h"
#include "ui/settings/AppPreviewsSettingsView.h"
#include "ui/settings/ExcludedAppsPickerRow.h"
#include "ui/settings/PermissionPromptView.h"
#include "ui/settings/SettingsView.h"

namespace wharfside {
namespace {

using wharfside::testing::PinnedLocale;

using testing::listed;

using testing::click;
using testing::shownIn;
using Tab = AppPreviewsSettingsView::AppPreviewsTab;
using Status = SettingsStatusPill::Status;

// Builds a desktop entry as the chooser would return it. The id is the bare file name, which
// matters when the name is empty, because the excluded apps list then falls back on the file name.
platform::InstalledApplication entry(std::string file, std::string name) {
    platform::InstalledApplication application;
    application.id = file;
    application.file = "/usr/share/applications/" + file;
    application.name = std::move(name);
    return application;
}

class AppPreviewsPage : public ::testing::Test {
  protected:
    // One window is listed from the start, since on version 26 an empty list makes the page report
    // a missing permission even when screen recording is granted.
    AppPreviewsPage() { windows.windows = {listed(7)}; }
    // The version override is static and would outlive the test, so it is dropped here to keep it
    // from reaching later tests.
    ~AppPreviewsPage() override { platform::PlatformInfo::setMajorVersion(std::nullopt); }

    // The last collaborator stands in for the application chooser and opens no dialog. It reads
    // chosen when it is called, so a test can set or clear the choice after the page is built.
    AppPreviewsSettingsView& make() {
        page = std::make_unique<AppPreviewsSettingsView>(AppPreviewsSettingsView::Collaborators{
            world.make(), world.accessibility, manager, world.notifications, world.scheduler,
            [this](QWidget*) { return chosen; }});
        page->resize(800, 2400);
        page->show();
        return *page;
    }
    bool shown(const QWidget* widget) const { return shownIn(widget, *page); }

    testing::SettingsWorld world;
    platform::SimScreenRecordingPermission screen;
    platform::SimWindowList windows;
    // Built from the three members above, so it has to be declared after them: members are
    // initialised in the order of declaration. The page uses the manager and is declared last, so
    // it is destroyed first.
    platform::ScreenRecordingPermissionManager manager{screen, world.notifications, world.scheduler,
                                                       &windows};
    std::vector<platform::InstalledApplication> chosen;
    std::unique_ptr<AppPreviewsSettingsView> page;
};

TEST_F(AppPreviewsPage, StatusFollowsTheSwitchAndBothPermissions) {
    struct Case {
        const char* name;
        bool on, screenGranted, trusted;
        int version;
        bool windowsOnScreen;
        Status status;
    };
    // Previews that are off give the off status whatever the permissions. When they are on, both
    // permissions are needed, and version 26 also needs a window list that can be read and is not
    // empty. Version 25 ignores the list, so the same empty list that fails on 26 leaves it
    // active.
    const Case cases[] = {
        {"previews off", false, true, true, 26, true, Status::off},
        {"no screen recording", true, false, true, 26, true, Status::needsPermission},
        {"no accessibility", true, true, false, 26, true, Status::needsPermission},
        {"both", true, true, true, 26, true, Status::active},
        {"26 with an empty window list", true, true, true, 26, false, Status::needsPermission},
        {"26 without a window list", true, true, true, 26, true, Status::needsPermission},
        {"25 with an empty window list", true, true, true, 25, false, Status::active},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::PlatformInfo::setMajorVersion(c.version);
        screen.granted = c.screenGranted;
        world.accessibility.trusted = c.trusted;
        // Taken from the case's name, so renaming that case changes what it tests. Its list still
        // holds a window, which leaves the unreadable list as the only reason for its status.
        windows.listReadable = std::string(c.name) != "26 without a window list";
        // The fixture and the previous case both leave windows behind, so each case starts from an
        // empty list.
        windows.windows.clear();
        if (c.windowsOnScreen) windows.windows.push_back(listed(7));
        // Set before make(), like the permissions and the version, so the new page finds the whole
        // case in place when it reads its state.
        world.make().setEnableDockHoverWindowPreviews(c.on);
        auto& p = make();
        EXPECT_EQ(p.pageStatus(), c.status);
        EXPECT_EQ(p.statusPill()->status(), c.status);
    }
}

TEST_F(AppPreviewsPage, WithPreviewsOffOtherTabsShowOnlyTheirPlaceholder) {
    // Nothing has turned previews on, so this is the page as it looks with the setting at its
    // default.
    auto& p = make();
    EXPECT_EQ(p.selectedTab(), Tab::general);
    EXPECT_TRUE(shown(p.permissionsCard()));
    EXPECT_FALSE(shown(p.windowSources()));
    EXPECT_FALSE(shown(p.refreshRow()));
    EXPECT_FALSE(shown(p.screenRecordingPrompt()));
    // General is left out because it has no placeholder here: with previews off it shows the
    // permissions card, and it holds the switch that turns them on.
    for (const Tab tab : {Tab::display, Tab::timing, Tab::filters}) {
        click(*p.tabButton(tab));
        EXPECT_EQ(p.selectedTab(), tab);
        EXPECT_TRUE(shown(p.placeholder(tab)));
        EXPECT_FALSE(shown(p.tabContent(tab)));
        EXPECT_FALSE(shown(p.tabContent(Tab::general)));
    }
    click(*p.tabButton(Tab::general));
    click(*p.row("Enable hover window previews")->control());
    // An unset key counts as off, so this passes only if the click reached the stored defaults.
    EXPECT_TRUE(world.defaults.boolValue("enableDockHoverWindowPreviews").value_or(false));
    // Screen recording is missing and accessibility too: both prompts and the refresh row.
    EXPECT_FALSE(shown(p.permissionsCard()));
    EXPECT_TRUE(shown(p.windowSources()));
    EXPECT_TRUE(shown(p.refreshRow()));
    EXPECT_TRUE(shown(p.screenRecordingPrompt()));
    EXPECT_TRUE(shown(p.accessibilityPrompt()));
    // With previews on, the same tab swaps its placeholder for its content.
    click(*p.tabButton(Tab::timing));
    EXPECT_TRUE(shown(p.tabContent(Tab::timing)));
    EXPECT_FALSE(shown(p.placeholder(Tab::timing)));
}

TEST_F(AppPreviewsPage, PermissionsAreReadOnlyAtTheirMoments) {
    world.make().setEnableDockHoverWindowPreviews(true);
    screen.granted = false;
    auto& p = make();
    ASSERT_TRUE(shown(p.screenRecordingPrompt()));

    // Granted outside: nothing polls.
    screen.granted = true;
    world.accessibility.trusted = true;
    world.scheduler.advance(30);
    // Thirty scheduled seconds would have run any polling timer, yet the page still has its old
    // answer.
    EXPECT_FALSE(p.isScreenRecordingEnabled());
    // The system's notice after a request makes the page read again.
    world.notifications.post(platform::ScreenRecordingPermissionManager::kPermissionChanged);
    EXPECT_TRUE(p.isScreenRecordingEnabled());
    // The notice concerns screen recording, but the page reads both permissions on it, so the
    // Accessibility grant shows as well.
    EXPECT_TRUE(p.isAccessibilityEnabled());
    EXPECT_EQ(p.pageStatus(), Status::active);
    EXPECT_FALSE(shown(p.refreshRow()));
    EXPECT_FALSE(shown(p.screenRecordingPrompt()));
    EXPECT_FALSE(shown(p.accessibilityPrompt()));

    // A request asks once; the system's notice 0.5 s later reads again.
    screen.granted = false;
    world.accessibility.trusted = false;
    // Taking the permissions away is not noticed either; this read brings the prompts back so that
    // they can be clicked.
    p.refreshPermissions();
    ASSERT_TRUE(shown(p.screenRecordingPrompt()));
    click(*p.screenRecordingPrompt()->primaryButton());
    EXPECT_EQ(screen.requests, 1);
    // Granted only after the click, so the change can be seen only by a later read.
    screen.granted = true;
    // The two advances bracket the notice at 0.5 s: the first stops at 0.45 s, the second reaches
    // 0.55 s.
    world.scheduler.advance(0.45);
    EXPECT_FALSE(p.isScreenRecordingEnabled());
    world.scheduler.advance(0.1);
    EXPECT_TRUE(p.isScreenRecordingEnabled());
    // Has to be used up before the next step; left pending, it could pick up the Accessibility
    // grant early and spoil the check at 0.85 s.
    world.scheduler.advance(1);  // the request's own re-read

    // The Accessibility request reads again 0.9 s later.
    click(*p.accessibilityPrompt()->primaryButton());
    EXPECT_EQ(world.accessibility.requests, 1);
    world.accessibility.trusted = true;
    // Again just short of the delay and then past it: 0.85 s, then 0.95 s.
    world.scheduler.advance(0.85);
    EXPECT_FALSE(p.isAccessibilityEnabled());
    world.scheduler.advance(0.1);
    EXPECT_TRUE(p.isAccessibilityEnabled());

    // "Refresh" reads at once.
    world.accessibility.trusted = false;
    // Makes the page notice the lost trust, without which the refresh row would stay hidden.
    p.refreshPermissions();
    ASSERT_TRUE(shown(p.refreshRow()));
    world.accessibility.trusted = true;
    click(*qobject_cast<QAbstractButton*>(p.refreshRow()->control()));
    EXPECT_TRUE(p.isAccessibilityEnabled());
}

TEST_F(AppPreviewsPage, SubtitlesAreFormattedAsPrintfDoes) {
    // The numbers as the C locale writes them; another session writes its own decimal mark.
    const PinnedLocale pinned("C");
    auto& settings = world.make();
    settings.setEnableDockHoverWindowPreviews(true);
    auto& p = make();
    struct Case {
        // Run after the page is built, so each case also shows that the open page follows its
        // setting.
        std::function<void()> set;
        QString row;
        QString subtitle;
    };
    // Pixel values are cut and not rounded: 299.9 gives 299 and 13.9 gives 13. Seconds are rounded
    // to the decimals shown, with an exact tie going to the even digit, so 0.25 with one decimal
    // becomes 0.2 and not 0.3.
    const Case cases[] = {
        {[&] { settings.setPreviewWidth(300.0); }, "Preview width", "Width of each preview card (300px)"},
        {[&] { settings.setPreviewWidth(299.9); }, "Preview width", "Width of each preview card (299px)"},
        {[&] { settings.setPreviewHeight(187.5); }, "Preview height", "Height of each preview card (187px)"},
        {[&] { settings.setPreviewHoverDelay(0.2); }, "Hover delay", "Delay before showing preview (0.20s)"},
        {[&] { settings.setInactivityTimeout(0.25); }, "Inactivity timeout",
         "Delay before hiding preview after the mouse leaves (0.2s)"},
        {[&] { settings.setFadeOutDuration(0.4); }, "Fade out duration",
         "Animation duration when preview hides (0.4s)"},
        {[&] { settings.setDockPreviewCompactThreshold(0); }, "Auto-compact threshold",
         "Switch to compact when window count reaches this (0 = disabled, current: 0)"},
        {[&] { settings.setPreviewMaxColumns(5); }, "Max columns", "Maximum number of preview columns (5)"},
        {[&] { settings.setPreviewBufferDistance(13.9); }, "Preview distance",
         "Space between icon and preview (13px)"},
    };
    for (const auto& c : cases) {
        c.set();
        EXPECT_EQ(p.subtitle(c.row), c.subtitle);
    }
}

TEST_F(AppPreviewsPage, MovingTheWidthSliderStoresTheWidthAndItsSubtitleFollows) {
    // With previews off the Display tab would show its placeholder instead of its rows.
    world.make().setEnableDockHoverWindowPreviews(true);
    auto& p = make();
    click(*p.tabButton(Tab::display));
    auto* slider = qobject_cast<QSlider*>(p.row("Preview width")->control());
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->value(), 20);  // 300 points in steps of 10 from 100
    // The far end is 600 points, or position 50: 100 + 50 * 10.
    slider->setValue(slider->maximum());
    EXPECT_EQ(world.make().previewWidth(), 600.0);
    // The move has to be stored in the defaults too, not only held by the settings object.
    EXPECT_EQ(world.defaults.doubleValue("previewWidth"), 600.0);
    EXPECT_EQ(p.subtitle("Preview width"), "Width of each preview card (600px)");
}

TEST_F(AppPreviewsPage, AdvancedGroupsStartClosedAndKeepTheirStateAcrossTabs) {
    world.make().setEnableDockHoverWindowPreviews(true);
    auto& p = make();
    EXPECT_FALSE(shown(p.advancedContent(Tab::general)));
    click(*p.advancedToggle(Tab::general));
    EXPECT_TRUE(shown(p.advancedContent(Tab::general)));
    click(*p.tabButton(Tab::display));
    // Each tab has its own open state, so opening the group under General leaves the one under
    // Display closed.
    EXPECT_FALSE(shown(p.advancedContent(Tab::display)));
    click(*p.tabButton(Tab::general));
    // Leaving the tab hid the group but did not close it.
    EXPECT_TRUE(shown(p.advancedContent(Tab::general)));
}

TEST_F(AppPreviewsPage, TextStylePickersDimWhileTheirTextIsOffAndKeepTheirValue) {
    auto& settings = world.make();
    settings.setEnableDockHoverWindowPreviews(true);
    settings.setAppNameStyle(AppNameStyle::popover);
    auto& p = make();
    auto* style = qobject_cast<QComboBox*>(p.row("App name style")->control());
    auto* visibility = qobject_cast<QComboBox*>(p.row("Window title visibility")->control());
    EXPECT_EQ(style->currentText(), "Popover");
    // Turning the text off disables its picker without resetting it, so the chosen style is still
    // there when the text is turned on again.
    settings.setShowAppName(false);
    EXPECT_FALSE(style->isEnabled());
    // Each picker depends on its own switch: hiding the app name leaves the window title picker
    // usable.
    EXPECT_TRUE(visibility->isEnabled());
    EXPECT_EQ(style->currentText(), "Popover");
    EXPECT_EQ(settings.appNameStyle(), AppNameStyle::popover);
    settings.setShowWindowTitle(false);
    EXPECT_FALSE(visibility->isEnabled());
}

TEST_F(AppPreviewsPage, ExcludedAppsAddNamesOnceWithoutRegardToCaseAndRemoveInPlace) {
    auto& settings = world.make();
    settings.setEnableDockHoverWindowPreviews(true);
    settings.setExcludedAppNames({"Firefox"});
    auto& p = make();
    click(*p.tabButton(Tab::filters));
    auto* row = p.excludedApps();
    EXPECT_FALSE(shown(row->emptyNotice()));

    // Differs only in case: nothing; two entries of one name: once; no Name: the file name.
    chosen = {entry("org.mozilla.firefox.desktop", "FIREFOX"), entry("a.desktop", "Terminal"),
              entry("b.desktop", "Terminal"), entry("org.example.Files.desktop", "")};
    // "FIREFOX" meets the listed "Firefox", whose spelling stays. The two Terminal entries have
    // different files but one name, so one is added. The last has no name and is listed by its id
    // with ".desktop" removed.
    click(*row->browseButton());
    EXPECT_EQ(settings.excludedAppNames(),
              (std::vector<std::string>{"Firefox", "Terminal", "org.example.Files"}));
    // The chips keep the order of the stored list, with new names at the end.
    EXPECT_EQ(row->chipNames(), (std::vector<QString>{"Firefox", "Terminal", "org.example.Files"}));

    // A cancelled chooser changes nothing.
    chosen.clear();
    // An empty choice is how the chooser reports a cancel, so the three names stay.
    click(*row->browseButton());
    EXPECT_EQ(settings.excludedAppNames().size(), 3u);

    // The remove buttons follow the order of the chips, so index 1 is "Terminal"; its neighbours
    // keep their order.
    click(*row->removeButtons().at(1));
    EXPECT_EQ(settings.excludedAppNames(), (std::vector<std::string>{"Firefox", "org.example.Files"}));
    EXPECT_EQ(world.defaults.object("excludedAppNames"), (nlohmann::json{"Firefox", "org.example.Files"}));

    click(*row->clearAllButton());
    EXPECT_TRUE(settings.excludedAppNames().empty());
    EXPECT_TRUE(shown(row->emptyNotice()));
    EXPECT_FALSE(shown(row->clearAllButton()));
    // Clearing the list hides the button for clearing but must leave the one for adding, or the
    // user could not start a new list.
    EXPECT_TRUE(shown(row->browseButton()));
}

TEST_F(AppPreviewsPage, ReachableFromTheSettingsSidebar) {
    // The page other parts open by its title.
    world.make();
    // The permission and window simulations are passed as pointers, so the settings window works
    // on the same fakes as the other tests.
    auto view = std::make_unique<SettingsView>(SettingsView::Collaborators{world.make(),
                                                                           world.notifications,
                                                                           world.accessibility,
                                                                           world.scheduler,
                                                                           {},
                                                                           {},
                                                                           {},
                                                                           &screen,
                                                                           &windows});
    view->select(SettingsCategory::appPreviews);
    // The cast gives null for any other page class, so the assertion proves which page the
    // category opens before its tabs are used.
    auto* shownPage = qobject_cast<AppPreviewsSettingsView*>(view->page());
    ASSERT_TRUE(shownPage);
    EXPECT_EQ(shownPage->tabButton(Tab::filters)->text(), "Filters");
}

}  // namespace
}  // namespace wharfside
