/*
 * Drives the integrations settings page through its own widgets, with a simulated keyring, a
 * hand-set clock and a scheduler that moves only when told. The usual path is: build the page,
 * type a key, click Save or Delete, then compare what the labels and cards show with the keyring
 * items, the stored settings and the status changes posted. The fixture owns all these
 * collaborators, so a test can make the keyring fail or change it behind the page. Further tests
 * cover the dashboard address, the wording of ages, the order of the sections and the page inside
 * the whole settings window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "SettingsWindowTestSupport.h"
#include "controls/RelativeDateText.h"
#include "platform/Log.h"
#include "platform/Notification.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimKeychain.h"
#include "ui/settings/InfoCard.h"
#include "ui/settings/IntegrationsSettingsView.h"
#include "ui/settings/SettingsStatusPill.h"
#include "ui/settings/SettingsView.h"
#include "widgets/core/KeychainService.h"

namespace wharfside {
namespace {

using testing::shownIn;
// Tests use this account name to look into the simulated keyring directly, without going through
// the page.
constexpr const char* kAccount = AppSettings::kStripeKeychainAccount;

Date at(const char* text) {
    return Date::parseIso8601(text).value();
}

// The page over a keyring of its own, the test clock and scheduler, and a record of what it posted
// and opened.
class IntegrationsPage : public ::testing::Test {
  protected:
    // The time is fixed before a page exists, so a stored update time can be compared exactly and
    // ages come out the same on each run. The observer keeps the payload of each status change, in
    // order, in posted.
    IntegrationsPage() {
        clock.set(at("2025-03-07T12:00:00Z"));
        observer = platform::ObserverRegistration(
            world.notifications,
            world.notifications.addObserver(
                AppSettings::kStripeIntegrationStatusDidChange,
                [this](const platform::Notification& n) { posted.push_back(n.userInfo()); }));
    }

    // Builds and shows a page from a copy of the given services. A test sets just the parts it
    // cares about, such as a host or a pane factory, and can change its own copy afterwards for a
    // second page.
    std::unique_ptr<IntegrationsSettingsView> makePage(
        IntegrationsServices services = IntegrationsServices::standard()) {
        // These three are replaced whatever the caller passed, so a key goes to the simulated
        // keyring and an address is recorded in opened instead of reaching a browser.
        services.keychain = &service;
        services.clock = &clock;
        services.openURL = [this](const std::string& url) { opened.push_back(url); };
        auto page =
            std::make_unique<IntegrationsSettingsView>(world.make(), world.scheduler, std::move(services));
        page->resize(800, 1200);
        page->show();
        // Lets queued show and layout events run, so that visibility and positions are settled
        // before a test reads them.
        QCoreApplication::processEvents();
        return page;
    }

    static void type(IntegrationsSettingsView& page, const QString& text) { page.keyField()->setText(text); }
    // Goes through the button as a user would. A click on a disabled button does nothing in Qt, so
    // an empty text would never reach the save code.
    static void save(IntegrationsSettingsView& page, const QString& text) {
        type(page, text);
        page.saveButton()->click();
    }

    // Every text a label of the page shows.
    static QString shownTexts(const IntegrationsSettingsView& page) {
        // The search is recursive and takes hidden labels too, so a key put into a label counts
        // even while that label is not visible. The key field is a line edit and is not part of
        // the result.
        QString all;
        for (const auto* label : page.findChildren<QLabel*>()) all += label->text() + "\n";
        return all;
    }

    // Members are built in this order: keychain has to come before service, which is constructed
    // from it.
    testing::SettingsWorld world;
    platform::SimKeychain keychain;
    KeychainService service{keychain};
    platform::sim::ManualClock clock;
    platform::ObserverRegistration observer;
    std::vector<Json> posted;
    std::vector<std::string> opened;
};

TEST_F(IntegrationsPage, WithoutAKeyItOffersTheFieldAndSaveWaitsForText) {
    auto page = makePage();
    EXPECT_EQ(page->statusPill()->status(), SettingsStatusPill::Status::off);
    EXPECT_EQ(page->statusTitle()->text(), "Stripe is not configured");
    EXPECT_EQ(page->statusSubtitle()->text(), "Add a Stripe key to enable Stripe widgets.");
    EXPECT_TRUE(shownIn(page->keyEntryLayout(), *page));
    EXPECT_FALSE(shownIn(page->storedKeyLayout(), *page));
    EXPECT_FALSE(shownIn(page->successCard(), *page));
    EXPECT_FALSE(shownIn(page->errorCard(), *page));
    EXPECT_EQ(page->keyField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page->keyField()->placeholderText(), "rk_live_... or rk_test_...");

    EXPECT_FALSE(page->saveButton()->isEnabled());
    // The button looks only at whether the field is empty and does not trim. Three spaces enable
    // it, and the prefix check then refuses them after the click, as the next test shows.
    type(*page, "   ");
    EXPECT_TRUE(page->saveButton()->isEnabled()) << "spaces are text";
    type(*page, "");
    EXPECT_FALSE(page->saveButton()->isEnabled());
}

TEST_F(IntegrationsPage, AKeyIsTakenAsTypedOnlyWithOneOfTheFourPrefixes) {
    // The prefix must stand at the very first character and in lower case, with its last
    // underscore: a leading space, "SK_LIVE_abc" and "sk_live" all fail. Nothing is required after
    // it, so "sk_live_" alone passes. Trailing spaces and non-ASCII letters are accepted and kept.
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {
        {" sk_test_x", false},      {"   ", false},          {"pk_live_abc", false},
        {"SK_LIVE_abc", false},     {"sk_live", false},      {"sk_live_", true},
        {"rk_live_", true},         {"sk_test_abc  ", true}, {"rk_test_1", true},
        {"sk_live_\xc3\xa9", true},
    };
    // Capturing starts before the first save, so the check at the end covers accepted and refused
    // keys alike.
    platform::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts without a key in the keyring or in the settings. The record is emptied
        // last, so that nothing posted by this reset is counted as the save's own status change.
        keychain.items.clear();
        world.make().markStripeAPIKeyRemoved();
        posted.clear();
        auto page = makePage();
        save(*page, QString::fromUtf8(c.typed));
        // A refusal must leave no trace outside the page: no item, no flag and no notification.
        // The typed text stays so that the user can correct it.
        if (!c.accepted) {
            EXPECT_TRUE(shownIn(page->errorCard(), *page));
            EXPECT_EQ(page->errorCard()->title(), "Invalid API Key");
            EXPECT_EQ(page->errorCard()->message(),
                      "API key must start with sk_live_, sk_test_, rk_live_, or rk_test_.");
            EXPECT_TRUE(keychain.items.empty()) << "nothing stored";
            EXPECT_FALSE(world.make().hasStripeAPIKey());
            EXPECT_TRUE(posted.empty());
            EXPECT_EQ(page->keyField()->text(), QString::fromUtf8(c.typed)) << "the text stays in the field";
            continue;
        }
        // Comparing the whole map also proves that there is just one item and that it sits under
        // the expected account.
        EXPECT_EQ(keychain.items, (std::map<std::string, std::string>{{kAccount, c.typed}}))
            << "stored as typed";
        EXPECT_TRUE(world.make().hasStripeAPIKey());
        EXPECT_EQ(world.make().stripeAPIKeyLastUpdated(), clock.now());
        ASSERT_EQ(posted.size(), 1u) << "one status change";
        EXPECT_EQ(posted[0], (Json{{"hasKey", true}}));
        // In the same redraw: the connected state, the pill and the success card.
        EXPECT_EQ(page->statusTitle()->text(), "Stripe is connected");
        EXPECT_EQ(page->statusSubtitle()->text(), "Widgets can use your saved Stripe key.");
        EXPECT_EQ(page->statusPill()->status(), SettingsStatusPill::Status::active);
        EXPECT_TRUE(shownIn(page->successCard(), *page));
        EXPECT_EQ(page->successCard()->title(), "Saved to Keyring");
        EXPECT_FALSE(shownIn(page->errorCard(), *page));
        EXPECT_TRUE(shownIn(page->storedKeyLayout(), *page));
        EXPECT_FALSE(shownIn(page->keyEntryLayout(), *page)) << "no field while a key is stored";
        EXPECT_TRUE(page->keyField()->text().isEmpty());
        // A prefix is eight characters long, and a bare prefix may rightly appear in a text of the
        // page. Only longer keys are searched for, such as "rk_test_1" with nine. Trimming makes
        // "sk_test_abc  " match even if a label dropped the spaces.
        if (std::string(c.typed).size() > 8) {
            EXPECT_FALSE(shownTexts(*page).contains(QString::fromUtf8(c.typed).trimmed()))
                << "the key is never shown";
        }
    }
    // The same length limit applies, but refused texts are included here: "pk_live_abc" must not
    // be logged either, although it was never stored.
    for (const auto& c : cases) {
        if (std::string(c.typed).size() > 8) {
            EXPECT_FALSE(log.mentions(c.typed)) << "a log line holds " << c.typed;
        }
    }
}

// All five samples begin with an accepted prefix, so it is the character check that refuses them.
// They hold a line feed, a tab, an escape, a delete and, in the last one, the invisible zero-width
// space U+200B, which is treated like a control character.
TEST_F(IntegrationsPage, AKeyWithAControlCharacterIsRefusedAndNothingIsStored) {
    for (const char* typed :
         {"sk_live_ab\ncd", "sk_test_\tx", "rk_live_\x1b[2J", "sk_live_a\x7f", "sk_test_\xe2\x80\x8bx"}) {
        SCOPED_TRACE(typed);
        auto page = makePage();
        save(*page, QString::fromUtf8(typed));
        EXPECT_TRUE(shownIn(page->errorCard(), *page));
        EXPECT_EQ(page->errorCard()->message(),
                  "The key holds a control character (such as a line break or a tab). Copy the key again and "
                  "paste only the key.");
        EXPECT_TRUE(keychain.items.empty());
        EXPECT_FALSE(world.make().hasStripeAPIKey());
    }
}
TEST_F(IntegrationsPage, AFailingKeychainIsReportedUnderTheSameTitleAndChangesNothing) {
    auto page = makePage();
    // The number set here comes back as the status in the message. The settings must change only
    // after the keyring has accepted the key; otherwise they would claim a key that was never
    // stored.
    keychain.failure = 5;
    save(*page, "sk_test_abc");
    EXPECT_TRUE(shownIn(page->errorCard(), *page));
    EXPECT_EQ(page->errorCard()->title(), "Invalid API Key");
    EXPECT_EQ(page->errorCard()->message(),
              "Failed to save API key: The desktop's keyring (Secret Service) could not complete the "
              "operation (unhandledError, status 5).");
    EXPECT_FALSE(world.make().hasStripeAPIKey());
    EXPECT_EQ(world.make().stripeAPIKeyLastUpdated(), std::nullopt);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(page->keyField()->text(), "sk_test_abc");

    // A delete that fails keeps the stored layout; once the keyring works it goes.
    keychain.failure.reset();
    save(*page, "sk_test_abc");
    ASSERT_TRUE(world.make().hasStripeAPIKey());
    // A different number from the one above, so that the message checked next cannot be left over
    // from the failed save.
    keychain.failure = 9;
    page->deleteButton()->click();
    EXPECT_EQ(page->errorCard()->message(),
              "Failed to delete API key: The desktop's keyring (Secret Service) could not complete the "
              "operation (unhandledError, status 9).");
    // The card of the save just before is gone although the scheduler has not moved, so it is the
    // failure that hides it and not its timer.
    EXPECT_FALSE(shownIn(page->successCard(), *page));
    EXPECT_TRUE(world.make().hasStripeAPIKey());
    EXPECT_TRUE(shownIn(page->storedKeyLayout(), *page));

    // A key removed behind the page's back still deletes cleanly.
    keychain.failure.reset();
    // The settings still say that a key is stored while the keyring is empty. Deleting a missing
    // item counts as success, so the flag and the date are cleared and one change with hasKey
    // false is posted.
    keychain.items.clear();
    posted.clear();
    page->deleteButton()->click();
    EXPECT_EQ(page->statusTitle()->text(), "Stripe is not configured");
    EXPECT_FALSE(shownIn(page->errorCard(), *page));
    EXPECT_TRUE(shownIn(page->keyEntryLayout(), *page));
    EXPECT_EQ(world.make().stripeAPIKeyLastUpdated(), std::nullopt);
    EXPECT_EQ(posted, (std::vector<Json>{{{"hasKey", false}}}));
}

TEST_F(IntegrationsPage, TheSuccessCardGoesAfterThreeSecondsByATimerThatIsNeverCancelled) {
    auto page = makePage();
    save(*page, "rk_live_1");
    world.scheduler.advance(2.0);
    EXPECT_TRUE(shownIn(page->successCard(), *page));
    // Deleted and saved again within the three seconds: the first timer hides the new card.
    page->deleteButton()->click();
    save(*page, "rk_live_2");
    EXPECT_TRUE(shownIn(page->successCard(), *page));
    // The time is now 3.0. The first save's timer is due, while that of the save at 2.0 would run
    // at 5.0, so the second card was visible for one second only.
    world.scheduler.advance(1.0);
    EXPECT_FALSE(shownIn(page->successCard(), *page));
    // Goes on to 8.0, past the second timer, which finds the card already hidden and must not
    // bring it back.
    world.scheduler.advance(5.0);
    EXPECT_FALSE(shownIn(page->successCard(), *page));

    // A timer that fires after the page went does nothing.
    page->deleteButton()->click();
    save(*page, "rk_live_3");
    // The third save's timer is still waiting when the page is destroyed. Advancing past it runs
    // the callback, which must not touch the page any more.
    page.reset();
    world.scheduler.advance(5.0);
}

TEST_F(IntegrationsPage, LastUpdatedIsTheChangesAgeInFullUnitsOrRecently) {
    // Two hours are 7200 seconds before the fixed noon. The date and the keyring item are both in
    // place before the page is built, so it opens with a stored key.
    world.make().markStripeAPIKeyStored(clock.now().addingSeconds(-2 * 3600));
    keychain.items[kAccount] = "sk_test_x";
    auto page = makePage();
    EXPECT_EQ(page->lastUpdatedLabel()->text(), "Last updated 2 hours ago");
    // Clearing the date while the page is open changes the label at once. A missing date does not
    // mean a missing key, so the stored layout stays.
    world.make().setStripeAPIKeyLastUpdated(std::nullopt);
    EXPECT_EQ(page->lastUpdatedLabel()->text(), "Last updated recently");
    EXPECT_TRUE(shownIn(page->storedKeyLayout(), *page));
}

// Units are cut off, not rounded: 119 minutes give "1 hour ago" and 13 days "1 week ago". 1095
// days give 2 years, because the three years back to 2022-03-07 contain 29 February 2024 and last
// 1096 days. Zero takes the future form.
TEST(RelativeDateText, TheLargestWholeUnitSpelledOut) {
    const Date now = at("2025-03-07T12:00:00Z");
    const struct {
        double offset;
        const char* text;
    } cases[] = {
        {0, "in 0 seconds"},
        {-1, "1 second ago"},
        {-59, "59 seconds ago"},
        {-60, "1 minute ago"},
        {-119 * 60, "1 hour ago"},
        {-2 * 3600, "2 hours ago"},
        {-86400, "1 day ago"},
        {-6 * 86400, "6 days ago"},
        {-13 * 86400, "1 week ago"},
        {-40 * 86400, "1 month ago"},
        {-400 * 86400.0, "1 year ago"},
        {-3 * 366 * 86400.0, "3 years ago"},
        {-3 * 365 * 86400.0, "2 years ago"},
        {3 * 86400, "in 3 days"},
        {90, "in 1 minute"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relativeDateFullText(now.addingSeconds(c.offset), now).toStdString(), c.text) << c.offset;
}

TEST_F(IntegrationsPage, EachShowingEmptiesTheFieldAndHidesTheCards) {
    auto page = makePage();
    // This text has no accepted prefix, so the save leaves both an error card and text in the
    // field, the two things that showing the page again must clear.
    save(*page, "nope");
    ASSERT_TRUE(shownIn(page->errorCard(), *page));
    page->hide();
    page->show();
    EXPECT_TRUE(page->keyField()->text().isEmpty());
    EXPECT_FALSE(shownIn(page->errorCard(), *page));

    save(*page, "sk_live_x");
    ASSERT_TRUE(shownIn(page->successCard(), *page));
    // The scheduler does not move here, so it is the new showing that hides the card and not the
    // three-second timer.
    page->hide();
    page->show();
    EXPECT_FALSE(shownIn(page->successCard(), *page));
}

TEST_F(IntegrationsPage, TheDashboardOpensTheKeyCreationPageOnTheConfiguredHost) {
    EXPECT_EQ(IntegrationsSettingsView::stripeDashboardURL("dashboard.stripe.com"),
              "https://dashboard.stripe.com/apikeys/create?name=Wharfside&permissions[0]=rak_charge_read&"
              "permissions[1]=rak_subscription_read&permissions[2]=rak_checkout_session_read");
    EXPECT_EQ(IntegrationsServices::standard().stripeDashboardHost, "dashboard.stripe.com");
    // Just a bare host is accepted. An empty one, one with a space, one that brings its own path
    // and query, and one with two colons each give no address at all.
    for (const char* bad : {"", "dash board", "evil.example/steal?", "a:b:c"})
        EXPECT_EQ(IntegrationsSettingsView::stripeDashboardURL(bad), std::nullopt) << bad;

    IntegrationsServices services;
    services.stripeDashboardHost = "dashboard.test";
    auto page = makePage(services);
    page->dashboardButton()->click();
    EXPECT_EQ(opened,
              std::vector<std::string>{*IntegrationsSettingsView::stripeDashboardURL("dashboard.test")});

    // The first page took a copy of the services, so the new host reaches only the page built
    // next.
    services.stripeDashboardHost = "";
    auto without = makePage(services);
    without->dashboardButton()->click();
    EXPECT_EQ(opened.size(), 1u) << "an address that does not parse opens nothing";
}

TEST_F(IntegrationsPage, ThePanesSitInTheirSectionsAroundTheStripeBlock) {
    // Without factories the page fills both places with placeholders that share one object name.
    auto placeholders = makePage();
    EXPECT_EQ(placeholders->parleyPane()->objectName(), "settings.integrations.placeholder");
    EXPECT_EQ(placeholders->assistantPane()->objectName(), "settings.integrations.placeholder");

    IntegrationsServices services;
    QWidget* parley = nullptr;
    QWidget* assistant = nullptr;
    // Each factory builds its pane under the parent it receives and notes the pointer, which is
    // then compared with the one the page hands out.
    services.parleyPane = [&](QWidget* parent) { return parley = new QLabel("Parley pane", parent); };
    services.assistantPane = [&](QWidget* parent) {
        return assistant = new QLabel("Assistant pane", parent);
    };
    auto page = makePage(services);
    ASSERT_TRUE(parley && assistant);
    EXPECT_EQ(page->parleyPane(), parley);
    EXPECT_EQ(page->assistantPane(), assistant);
    // Tops are measured in the coordinates of one common ancestor, as mapTo() requires, so they
    // can be compared with each other.
    const auto top = [&](QWidget* widget) { return widget->mapTo(page->widget(), QPoint()).y(); };
    EXPECT_LT(top(parley), top(page->statusTitle()));
    EXPECT_LT(top(page->statusTitle()), top(assistant));
    // This list follows the tree of child widgets, not the screen. The comparisons above are the
    // ones that check the positions.
    std::vector<QString> sections;
    for (const auto* title : page->findChildren<QLabel*>("settings.section.title"))
        sections.push_back(title->text());
    EXPECT_EQ(sections, (std::vector<QString>{"Parley Integrations", "Stripe", "AI Assistants"}));
}

TEST_F(IntegrationsPage, TheSettingsWindowShowsThePageForItsCategory) {
    SettingsView::Collaborators collaborators{world.make(), world.notifications, world.accessibility,
                                              world.scheduler};
    // Only the keyring is replaced here. The clock and the opener are left as they come, so this
    // test does not touch the dashboard button.
    collaborators.integrations.keychain = &service;
    SettingsView view(collaborators);
    // The request is posted before the window is shown and the page is read right after, so the
    // view must already be listening once constructed and must switch at once.
    world.notifications.post("wharfSide.settingsCategoryRequested", nullptr, {{"category", "Integrations"}});
    auto* page = qobject_cast<IntegrationsSettingsView*>(view.page());
    ASSERT_TRUE(page);
    view.resize(1000, 1200);
    view.show();
    QCoreApplication::processEvents();
    save(*page, "rk_test_window");
    EXPECT_EQ(keychain.items[kAccount], "rk_test_window");
}

}  // namespace
}  // namespace wharfside
