/*
 * Checks the updates page against a fake updater: the version line, the state of the button and
 * the text of the card. The page gets its updater from a function it calls while being built; an
 * empty function or a null result both mean that there is none. From then on the button follows
 * the updater's change signal, so the flag may move while the page is open. The last test goes
 * through the settings view to show that a page built later asks the function anew.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "SettingsWindowTestSupport.h"
#include "platform/SoftwareUpdater.h"
#include "ui/settings/CheckForUpdatesViewModel.h"
#include "ui/settings/InfoCard.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/UpdatesSettingsView.h"

namespace wharfside {
namespace {

using testing::shownIn;

// An updater whose flag the test sets, counting the checks asked for.
class FakeUpdater : public platform::SoftwareUpdater {
  public:
    Checks checks() const override { return kind; }
    bool canCheckForUpdates() const override { return canCheck; }
    void checkForUpdates() override { ++checksAsked; }
    // Stores the value before emitting, so a slot that reads canCheckForUpdates() in response
    // already sees the new one.
    void setCanCheck(bool value) {
        canCheck = value;
        emit canCheckForUpdatesChanged(value);
    }
    // Setting this field directly emits nothing, so that is useful just before a button is built;
    // afterwards setCanCheck() is needed.
    bool canCheck = false;
    // Has no change signal, so the tests set it before building the page that reads it.
    Checks kind = Checks::automatic;
    int checksAsked = 0;
};

TEST(UpdatesPage, TheVersionReadsBothEntriesOrUnknown) {
    // Both entries are needed for a version line, and one alone reads "Unknown". A build equal to
    // the version is still printed in full.
    const std::pair<std::optional<VersionEntries>, const char*> cases[] = {
        {VersionEntries{"2.1", "340"}, "Version 2.1 (Build 340)"},
        {VersionEntries{"2.1", "2.1"}, "Version 2.1 (Build 2.1)"},
        {VersionEntries{"2.1", std::nullopt}, "Unknown"},
        {VersionEntries{std::nullopt, "340"}, "Unknown"},
        {std::nullopt, "Unknown"},
    };
    for (const auto& [entries, expected] : cases) {
        // The empty first member means no updater; the version line does not depend on one.
        UpdatesSettingsView page({{}, entries});
        EXPECT_EQ(page.versionText(), expected);
    }
}

TEST(UpdatesPage, TheButtonFollowsTheUpdatersFlagWhileThePageIsOpenAndChecksOncePerPress) {
    FakeUpdater updater;
    // Counts how often the page asks for its updater, to tell one read while building from
    // repeated asking.
    int asked = 0;
    UpdatesServices services{[&]() -> platform::SoftwareUpdater* {
                                 ++asked;
                                 return &updater;
                             },
                             VersionEntries{"2.1", "340"}};
    UpdatesSettingsView page(services);
    page.show();
    EXPECT_EQ(asked, 1) << "the updater is read when the page is built";
    // Null without an updater, whereas checkButton() gives a push button in both cases.
    ASSERT_TRUE(page.checkForUpdatesButton());
    QPushButton* button = page.checkButton();
    EXPECT_EQ(button->text(), "Check for Updates");
    EXPECT_GE(button->minimumWidth(), CheckForUpdatesButton::kMinimumWidth);
    EXPECT_FALSE(button->isEnabled());

    updater.setCanCheck(true);
    EXPECT_TRUE(button->isEnabled()) << "without reopening the page";
    testing::click(*button);
    EXPECT_EQ(updater.checksAsked, 1);
    updater.setCanCheck(false);
    EXPECT_FALSE(button->isEnabled());
    // Qt does not turn mouse events on a disabled widget into a click, so the count must stay at
    // 1.
    testing::click(*button);
    EXPECT_EQ(updater.checksAsked, 1);

    // A page built while the flag is up starts enabled.
    updater.setCanCheck(true);
    // The first page is still open, so two pages now listen to the same updater. This one has to
    // read the flag itself, because no signal follows its construction.
    UpdatesSettingsView again(services);
    EXPECT_TRUE(again.checkButton()->isEnabled());
    EXPECT_TRUE(again.checkForUpdatesButton()->viewModel().canCheckForUpdates());
}

TEST(UpdatesPage, WithoutAnUpdaterThePageShowsADisabledButton) {
    // The two ways of having no updater: no function to ask, and a function that returns null. The
    // cast gives the lambda the pointer type that the function must return.
    for (const auto& services : {UpdatesServices{}, UpdatesServices{[] {
                                     return static_cast<platform::SoftwareUpdater*>(nullptr);
                                 }}}) {
        UpdatesSettingsView page(services);
        page.show();
        EXPECT_FALSE(page.checkForUpdatesButton());
        ASSERT_TRUE(page.checkButton());
        EXPECT_EQ(page.checkButton()->text(), "Check for Updates");
        EXPECT_FALSE(page.checkButton()->isEnabled());
        EXPECT_TRUE(shownIn(page.checkButton(), page));
        const auto* card = page.findChild<InfoCard*>();
        ASSERT_TRUE(card);
        // The expected title comes from the same function that words the note, so rewording it
        // does not break this check.
        EXPECT_EQ(card->title(), updateChecksNote(platform::SoftwareUpdater::Checks::none).title);
        EXPECT_EQ(card->style(), InfoCard::Style::info);
    }
}

// The card promises checks by themselves only where the updater runs them; a build without a feed
// (or no updater at all) says it does not check.
TEST(UpdatesPage, TheCardSaysWhenChecksHappenAsTheUpdaterRunsThem) {
    using Checks = platform::SoftwareUpdater::Checks;
    FakeUpdater updater;
    const struct {
        std::optional<Checks> checks;  // none: no updater
        Checks shown;
    } cases[] = {{Checks::automatic, Checks::automatic},
                 {Checks::onRequest, Checks::onRequest},
                 {Checks::none, Checks::none},
                 {std::nullopt, Checks::none}};
    for (const auto& c : cases) {
        if (c.checks) updater.kind = *c.checks;
        // The updater is handed out just for cases that name a kind; the last case gets null and
        // must read like Checks::none.
        UpdatesSettingsView page(
            {[&]() -> platform::SoftwareUpdater* { return c.checks ? &updater : nullptr; },
             VersionEntries{"2.1", "340"}});
        const auto note = updateChecksNote(c.shown);
        EXPECT_EQ(page.checksCard().title(), note.title);
        EXPECT_EQ(page.checksCard().message(), note.message);
        // An equality of two booleans: the word must be there for automatic checks and must be
        // absent for the other kinds.
        EXPECT_EQ(page.checksCard().message().contains("automatically"), c.shown == Checks::automatic)
            << page.checksCard().message().toStdString();
    }
    // Each kind of checks reads differently.
    EXPECT_NE(updateChecksNote(Checks::none).message, updateChecksNote(Checks::onRequest).message);
}

TEST(UpdatesPage, AnUpdaterGoneBeforeItsButtonIsPressedIsNotCalled) {
    auto updater = std::make_unique<FakeUpdater>();
    // Set directly, since nothing listens yet and the button reads the flag when it is built.
    updater->canCheck = true;
    CheckForUpdatesButton button(*updater);
    EXPECT_TRUE(button.button()->isEnabled());
    updater.reset();
    // Nothing is left to count on, so no expectation follows: the click must simply not reach the
    // destroyed updater.
    testing::click(*button.button());
}

TEST(UpdatesPage, TheSettingsWindowShowsItWithTheUpdaterOfTheMoment) {
    testing::SettingsWorld world;
    FakeUpdater updater;
    // Captured by reference below, so a later assignment changes what the next page is given.
    platform::SoftwareUpdater* current = nullptr;
    SettingsView::Collaborators collaborators{world.make(), world.notifications, world.accessibility,
                                              world.scheduler};
    collaborators.updates = {[&] { return current; }, VersionEntries{"2.1", "340"}};
    SettingsView view(collaborators);
    view.select(SettingsCategory::updates);
    auto* page = qobject_cast<UpdatesSettingsView*>(view.page());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->versionText(), "Version 2.1 (Build 340)");
    EXPECT_FALSE(page->checkForUpdatesButton());

    // Coming back to the page asks again.
    current = &updater;
    // Leaving and returning makes the view build a new page, and building is the moment at which
    // the updater is asked for.
    view.select(SettingsCategory::general);
    view.select(SettingsCategory::updates);
    // Fetched again because the earlier pointer belongs to the page that was replaced.
    page = qobject_cast<UpdatesSettingsView*>(view.page());
    ASSERT_TRUE(page && page->checkForUpdatesButton());
}

}  // namespace
}  // namespace wharfside
