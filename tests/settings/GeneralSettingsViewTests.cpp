/*
 * Checks the General settings page in both directions: clicks must reach the stored defaults, and
 * settings changed elsewhere must show in the widgets. A test first sets up what the page reads
 * when it is built, such as the platform version, and then calls make(). The startup switch stands
 * apart from the others, as it shows whether the autostart entry exists and not what the user last
 * chose.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "SettingsWindowTestSupport.h"
#include "controls/SettingsRow.h"
#include "platform/PlatformInfo.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/InfoCard.h"
#include "ui/settings/SettingsSwitch.h"

namespace wharfside {
namespace {

using testing::click;
using testing::shownIn;

class GeneralPage : public ::testing::Test {
  protected:
    // The version set by a test is held outside the fixture, so it is taken back here to keep it
    // from reaching other tests.
    void TearDown() override { platform::PlatformInfo::setMajorVersion(std::nullopt); }
    // A later call destroys the earlier page, so a reference from before it must not be used
    // again, as in the loop over versions.
    GeneralSettingsView& make() {
        page = std::make_unique<GeneralSettingsView>(world.make());
        page->resize(700, 900);
        page->show();
        return *page;
    }

    // Declared first so that it outlives the page, which works on the settings made by this world.
    testing::SettingsWorld world;
    std::unique_ptr<GeneralSettingsView> page;
};

TEST_F(GeneralPage, EmptyDefaultsShowTheDefaultsWithoutCards) {
    auto& p = make();
    EXPECT_FALSE(p.launchSwitch()->isChecked());
    EXPECT_EQ(p.appModePicker()->currentText(), "Status Icon Only");
    EXPECT_FALSE(p.hideDockSwitch()->isChecked());
    EXPECT_FALSE(shownIn(p.suppressionCard(), p));
    EXPECT_FALSE(shownIn(p.launchFailureCard(), p));
    EXPECT_TRUE(p.managementSwitch()->isChecked());
    EXPECT_FALSE(p.versionCard()) << "this desktop counts as version 13 or later";
    std::vector<QString> modes;
    for (int i = 0; i < p.appModePicker()->count(); ++i) modes.push_back(p.appModePicker()->itemText(i));
    EXPECT_EQ(modes, (std::vector<QString>{"Status Icon Only", "No Status Icon", "Status Icon + Taskbar"}));
}

TEST_F(GeneralPage, TheVersionCardFollowsThePlatformVersionAndLeavesTheSwitchOperable) {
    // 12 and 13 lie on either side of the limit and pin it: the card shows below 13 and not at 13.
    // 26 stands for versions well above it.
    for (const auto& [version, card] : {std::pair{12, true}, std::pair{13, false}, std::pair{26, false}}) {
        platform::PlatformInfo::setMajorVersion(version);
        auto& p = make();
        ASSERT_EQ(p.versionCard() != nullptr, card) << version;
        EXPECT_TRUE(p.launchSwitch()->isEnabled());
        if (!card) continue;
        EXPECT_EQ(p.versionCard()->title(), "Newer System Required");
        // Directly below the launch row.
        const QWidget* launchRow = p.row("Launch at startup");
        ASSERT_TRUE(launchRow);
        // y() is relative to a widget's parent, so these comparisons hold only while the card and
        // both rows share one.
        EXPECT_LT(launchRow->y(), p.versionCard()->y());
        EXPECT_LT(p.versionCard()->y(), p.row("App Mode")->y());
    }
}

TEST_F(GeneralPage, SwitchesWriteTheSettingsAndTheSuppressionCardFollowsTheDockSwitch) {
    auto& p = make();
    click(*p.hideDockSwitch());
    EXPECT_TRUE(world.settings->disableNativeMacOSDock());
    EXPECT_EQ(world.defaults.boolValue("disableNativeMacOSDock"), true);
    EXPECT_TRUE(shownIn(p.suppressionCard(), p));
    EXPECT_EQ(p.suppressionCard()->title(), "Bottom Edge Open to Notch Docks");
    click(*p.hideDockSwitch());
    EXPECT_FALSE(shownIn(p.suppressionCard(), p));

    // This switch is on by default, so a single click stores false.
    click(*p.managementSwitch());
    EXPECT_EQ(world.defaults.boolValue("showManagementWindowOnLaunch"), false);

    // Qt sends activated() when a user picks an item but not when code sets the index, so the test
    // emits it itself. Index 1 is "No Status Icon", which is stored as "dockAppOnly".
    emit p.appModePicker()->activated(1);
    EXPECT_EQ(world.settings->appMode(), "dockAppOnly");
}

TEST_F(GeneralPage, ChangesMadeElsewhereShowAtOnce) {
    auto& p = make();
    // The event loop does not turn between a change and its check, so the page has to follow
    // within the setter's call.
    world.settings->setAppMode("withDockIcon");
    EXPECT_EQ(p.appModePicker()->currentText(), "Status Icon + Taskbar");
    world.settings->setAppMode("somethingElse");
    EXPECT_EQ(p.appModePicker()->currentIndex(), -1) << "an unknown mode marks no item";
    world.settings->setShowManagementWindowOnLaunch(false);
    EXPECT_FALSE(p.managementSwitch()->isChecked());
}

TEST_F(GeneralPage, AnAutostartEntryThatCannotBeWrittenShowsInAWarningCard) {
    auto& p = make();
    // While this is set, adding or removing the entry fails with this text.
    world.loginItems.failure = "Permission denied";
    click(*p.launchSwitch());
    EXPECT_EQ(world.defaults.boolValue("launchAtLogin"), true) << "the choice is kept";
    EXPECT_FALSE(p.launchSwitch()->isChecked()) << "the switch shows the entry is not there";
    ASSERT_TRUE(shownIn(p.launchFailureCard(), p));
    EXPECT_EQ(p.launchFailureCard()->style(), InfoCard::Style::warning);
    EXPECT_EQ(p.launchFailureCard()->message(),
              "Wharfside could not add its autostart entry: Permission denied");

    // The next attempt clears the notice; this one succeeds.
    world.loginItems.failure.reset();
    // The failed attempt left the switch off although true is stored, so this click asks for the
    // entry again and not for its removal.
    click(*p.launchSwitch());
    EXPECT_TRUE(world.loginItems.registered);
    EXPECT_TRUE(p.launchSwitch()->isChecked());
    EXPECT_FALSE(shownIn(p.launchFailureCard(), p));

    // Now the removal fails: the entry remains, so the switch stays on, and the message speaks of
    // removing.
    world.loginItems.failure = "Read-only file system";
    click(*p.launchSwitch());
    EXPECT_TRUE(p.launchSwitch()->isChecked()) << "the entry is still there";
    EXPECT_EQ(p.launchFailureCard()->message(),
              "Wharfside could not remove its autostart entry: Read-only file system");
}

}  // namespace
}  // namespace wharfside
