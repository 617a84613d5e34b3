/*
 * Drives the Stripe settings page through its own buttons and pickers and checks what it shows,
 * stores, reports and posts. StripePage stands in for the settings sheet: the page writes into
 * stored, reports into changes, and gets its data source, keyring unlock and cache folder from the
 * fixture. Key changes reach the page through the shared AppSettings, cache changes through the
 * notification centre. Work the page puts off runs only when a test advances the scheduler, so a
 * test can look at the state before and after that turn.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "StripeTestSupport.h"
#include "widgets/core/TextIconSettingsSections.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/stripe/StripeConfigView.h"
#include "widgets/stripe/StripeWidget.h"

namespace wharfside {
namespace {

// A Stripe page over a configuration the test holds, on the fixture's clock, scheduler and folder.
struct StripePage : testing::StripeFixture {
    // The same id names the page's widget, its cache file and the refresh notifications, so tests
    // can match them.
    Uuid widget = Uuid::generate();
    StripeConfiguration stored;
    // Configurations the page reported, kept apart from stored so that a test can count reports as
    // well as read the written value.
    std::vector<StripeConfiguration> changes;
    int integrationOpenings = 0;
    // Unlock questions the page has asked and not yet had answered by the test. Calling an entry
    // gives the answer.
    std::vector<std::function<void()>> unlockAnswers;
    std::vector<std::string> refreshes;
    platform::ObserverRegistration refreshObserver;
    // The widget's data source, which the page shares.
    std::unique_ptr<StripeDataSource> source;
    // Declared after the source and so destroyed before it, as the page holds a reference to that
    // source.
    std::unique_ptr<StripeConfigView> view;

    explicit StripePage(StripeConfiguration configuration = {}, bool withService = false)
        : StripeFixture(withService) {
        // Filled before the page is built, because the page's binding reads it.
        stored = std::move(configuration);
        refreshObserver = platform::ObserverRegistration(
            platform::NotificationCenter::shared(),
            platform::NotificationCenter::shared().addObserver(
                StripeWidget::kManualRefresh, [this](const platform::Notification& n) {
                    // A notification without a widgetId is recorded as an empty string, so it
                    // still counts as a refresh.
                    refreshes.push_back(n.userInfo().value("widgetId", std::string()));
                }));
        view = std::make_unique<StripeConfigView>(
            ConfigurationBinding<StripeConfiguration>{[this] { return stored; },
                                                      [this](const StripeConfiguration& c) { stored = c; }},
            widget, [this](const StripeConfiguration& c) { changes.push_back(c); },
            StripeConfigServices{AppSettings::shared(), platform::NotificationCenter::shared(), scheduler,
                                 clock, folder.path(),
                                 [this](const Uuid& id, const StripeConfiguration& c) -> StripeDataSource& {
                                     // Made on the first request only. Later requests update the
                                     // same object with the new configuration, so its state
                                     // outlives a change of settings.
                                     if (!source) source = make(c, id);
                                     source->update(c);
                                     return *source;
                                 },
                                 [this] { ++integrationOpenings; }, "dashboard.example.test",
                                 [this](std::function<void()> done) {
                                     // Answered when the test says so, as a worker would.
                                     unlockAnswers.push_back([this, done] {
                                         // The unlock comes before done(), so the page finds the
                                         // keyring's new state when it is told the question is
                                         // over.
                                         keychain.unlock(AppSettings::kStripeKeychainAccount);
                                         done();
                                     });
                                 }});
    }
    // Works on the same id, folder and clock as the page, so a test can plant or inspect the file
    // the page reads.
    StripeCacheService cache() const { return StripeCacheService(widget, folder.path(), clock); }
    // Passes the payload on as it is, which lets a test post one that is malformed or meant for
    // another widget.
    void postCacheUpdate(const nlohmann::json& info) {
        platform::NotificationCenter::shared().post(StripeDataSource::kCacheDidUpdate, nullptr, info);
    }
    // Five sessions in March 2024 whose metadata claims seven.
    void storeCache() {
        // Days run from 5 down to 1, so the newest session comes first.
        std::vector<CachedSession> sessions;
        for (int day = 5; day >= 1; --day)
            sessions.push_back(
                testing::cachedSession("cs_" + std::to_string(day), testing::localTime(2024, 3, day)));
        // Dated two hours before the clock, which the page shows as "2 hr. ago". This local
        // variable hides the member of the same name, so the page's configuration is not touched.
        StripeCache stored = testing::cacheOf(sessions, clock.now().addingSeconds(-7200), "hash");
        stored.metadata.totalSessions = 7;
        cache().save(stored);
    }
};

// Returns what work printed to standard output. GoogleTest allows one such capture at a time, so
// work must not call this function again.
std::string captured(const std::function<void()>& work) {
    ::testing::internal::CaptureStdout();
    work();
    return ::testing::internal::GetCapturedStdout();
}

TEST(StripeConfigViewTest, ANewWidgetWithoutAKeyAsksForTheIntegration) {
    StripePage page;
    page.view->show();
    EXPECT_EQ(page.view->connectionTitle()->text(), "Stripe integration required");
    EXPECT_EQ(page.view->connectionDetail()->text(), "Add a Stripe API key in Settings to enable live data.");
    EXPECT_EQ(page.view->connectionSymbol()->name(), "xmark.shield.fill");
    EXPECT_EQ(page.view->connectionButton()->text(), "Configure");
    // isVisibleTo() asks whether the label would show along with the page, so it tells a label
    // hidden on purpose from one whose window is not on screen.
    EXPECT_FALSE(page.view->keyUpdatedLabel()->isVisibleTo(page.view.get()));
    EXPECT_EQ(page.view->volumePicker()->currentText(), "Gross Volume");
    EXPECT_EQ(page.view->periodPicker()->currentText(), "Month to Date");
    EXPECT_EQ(page.view->helpLabel()->text(), "Total amount charged to customers (before fees)");
    EXPECT_FALSE(page.view->progressBox()->isVisibleTo(page.view.get()));
    EXPECT_FALSE(page.view->customDateRows()->isVisibleTo(page.view.get()));
    EXPECT_FALSE(page.view->lastFetchLabel()->isVisibleTo(page.view.get()));
    EXPECT_EQ(page.view->clickActionGroup()->checkedId(), 0);
    EXPECT_EQ(page.view->livePreview()->look().text, "Connect Stripe");
    page.view->connectionButton()->click();
    // Without a key the button leads to the integration settings and does not ask for an unlock.
    EXPECT_EQ(page.integrationOpenings, 1);
}

TEST(StripeConfigViewTest, ThePreviewOnTheDocksPlateSaysWhatTheWidgetSaysOnceASavedKeyFetchedTheAmount) {
    StripePage page({}, true);
    // The 250 sessions lie 6000 seconds apart, reaching back about 17 days to March 2, so all fall
    // in the month to date. At 1000 cents each they add up to $2,500.00.
    const Date newest = testing::localTime(2024, 3, 19, 12);
    for (int i = 0; i < 250; ++i)
        page.listed.append(
            testing::listedSession("cs_" + std::to_string(i), newest.addingSeconds(-i * 6000.0), 1000));
    page.serve();
    const Color plate{0.9, 0.9, 0.92, 1};
    page.view->livePreview()->setPlate(plate);
    page.view->show();
    EXPECT_EQ(page.view->livePreview()->look().text, "Connect Stripe");
    // Drawn on the plate, not on the sheet: the white text shows on a dark dock and a light one.
    const QImage drawn = page.view->livePreview()->grab().toImage();
    // A pixel near the top edge, clear of the text. 0.9 of 255 is 229.5 and 0.92 is 234.6, hence
    // 230 and 235 with a tolerance of one for rounding.
    const QColor corner = drawn.pixelColor(drawn.width() / 2, 2);
    EXPECT_NEAR(corner.red(), 230, 1);
    EXPECT_NEAR(corner.blue(), 235, 1);

    page.storeKey();
    AppSettings::shared().markStripeAPIKeyStored(page.clock.now());
    // Runs the turn on which the page hands the changed configuration to its source. The fetch
    // must then settle before the amount can be read.
    page.scheduler.advance(0);
    ASSERT_TRUE(page.view->dataSource());
    ASSERT_TRUE(testing::StripeFixture::settle(*page.view->dataSource()));
    EXPECT_EQ(page.view->livePreview()->look().text, "$2,500.00") << "the page's source fetched it";
}

TEST(StripeConfigViewTest, ALockedKeyringIsAskedToOpenWhenThePageShowsAndOnRefreshAndThenTheKeyCounts) {
    StripePage page;
    page.storeKey();
    page.keyring.locked = true;
    // Stands for a user who turns the unlock down.
    page.keyring.opensWhenAsked = false;
    // The settings keep their own view of the keyring, so they have to look again before the page
    // is shown.
    AppSettings::shared().refreshStripeAPIKeyState();
    ASSERT_EQ(AppSettings::shared().stripeAPIKeyPresence(), platform::KeychainPresence::locked);
    EXPECT_TRUE(AppSettings::shared().hasStripeAPIKey()) << "a locked key is kept all the same";
    page.view->show();
    ASSERT_EQ(page.unlockAnswers.size(), 1u) << "opening the page asks";
    page.view->refreshButton()->click();
    // The first question is still open, so Refresh must not add a second.
    EXPECT_EQ(page.unlockAnswers.size(), 1u) << "one question at a time";
    // The request reaches the keyring and is refused, which closes the question and lets a later
    // Refresh ask anew.
    page.unlockAnswers[0]();
    EXPECT_EQ(page.keyring.unlockRequests, 1);
    EXPECT_EQ(page.view->connectionTitle()->text(), "Keyring locked") << "the user said no: still locked";

    page.keyring.opensWhenAsked = true;
    page.view->refreshButton()->click();
    ASSERT_EQ(page.unlockAnswers.size(), 2u) << "Refresh asks again";
    page.unlockAnswers[1]();
    EXPECT_EQ(page.view->connectionTitle()->text(), "Stripe account connected");
    // Once the key can be read, the page also writes the flag into the stored configuration.
    EXPECT_TRUE(page.stored.hasAPIKey);
    page.view->refreshButton()->click();
    EXPECT_EQ(page.unlockAnswers.size(), 2u) << "an open keyring is not asked";
}

// The keyring's three states stay apart on the page and in the widget: locked is no missing key,
// an unanswering keyring is neither, and only an absent key asks for one.
TEST(StripeConfigViewTest, AKeyringLockedAfterItWasOpenAsksAgainAndIsNeverShownAsAMissingKey) {
    StripePage page(StripeConfiguration{}, true);
    page.storeKey();
    AppSettings::shared().refreshStripeAPIKeyState();
    page.view->show();
    EXPECT_TRUE(page.unlockAnswers.empty()) << "an open keyring is not asked";
    EXPECT_EQ(page.view->connectionTitle()->text(), "Stripe account connected");
    // Hidden so that the next show() makes the page look at the keyring again; nothing else tells
    // it about the lock.
    page.view->hide();

    // Locked while the program runs: the page, shown again, learns it and asks; the widget's own
    // source says the keyring is locked, not "Connect Stripe".
    page.keyring.locked = true;
    page.keyring.opensWhenAsked = false;
    page.view->show();
    ASSERT_EQ(page.unlockAnswers.size(), 1u) << "the page asks for the unlock";
    EXPECT_EQ(page.view->connectionTitle()->text(), "Keyring locked");
    EXPECT_EQ(page.view->connectionButton()->text(), "Unlock");
    StripeConfiguration stored;
    stored.hasAPIKey = false;  // the stored copy is never trusted
    // A second source with its own id shows what the widget itself would say, apart from the
    // page's source.
    auto source = page.make(stored, Uuid::generate());
    source->fetchCheckoutSessions(true);
    EXPECT_TRUE(testing::StripeFixture::settle(*source));
    EXPECT_EQ(source->currentText(), "Keyring locked - open its settings to unlock");
    // The fetch stops at the locked keyring, before a request goes out.
    EXPECT_TRUE(page.requests().empty());

    // A keyring that does not answer proves nothing gone: neither missing nor connected.
    AppSettings::shared().setKeychainQuery(
        testing::answeredWith([] { return platform::KeychainPresence::unavailable; }));
    // The key is marked as removed first, so a possible key afterwards can only come from the
    // query that gets no answer.
    AppSettings::shared().markStripeAPIKeyRemoved();
    AppSettings::shared().refreshStripeAPIKeyState();
    EXPECT_TRUE(AppSettings::shared().mayHaveStripeAPIKey());
    page.view->hide();
    page.view->show();
    EXPECT_EQ(page.view->connectionTitle()->text(), "Keyring not answering");
}

TEST(StripeConfigViewTest, AStoredKeyTurnsTheCardWithoutReopeningAndIsCopiedIntoTheConfiguration) {
    StripePage page;
    page.view->show();
    page.storeKey();
    // Three hours before the clock, which gives the "3 hr. ago" below. The card changes within
    // this call, with no turn of the scheduler.
    AppSettings::shared().markStripeAPIKeyStored(page.clock.now().addingSeconds(-3 * 3600));
    EXPECT_EQ(page.view->connectionTitle()->text(), "Stripe account connected");
    EXPECT_EQ(page.view->connectionSymbol()->name(), "checkmark.shield.fill");
    EXPECT_EQ(page.view->connectionButton()->text(), "Manage");
    EXPECT_EQ(page.view->keyUpdatedLabel()->text(), "Last updated: 3 hr. ago");
    EXPECT_TRUE(page.stored.hasAPIKey);
    // Copying the key flag into the configuration is reported once, like a change made by the
    // user.
    ASSERT_EQ(page.changes.size(), 1u);
    // The source gets the new flag one turn later than the card and the stored configuration.
    page.scheduler.advance(0);
    EXPECT_TRUE(page.view->dataSource()->configuration().hasAPIKey);
    // With the key gone from the keyring, a refresh of the settings takes both the card and the
    // stored flag back.
    page.keyring.items.clear();
    AppSettings::shared().refreshStripeAPIKeyState();
    EXPECT_EQ(page.view->connectionTitle()->text(), "Stripe integration required");
    EXPECT_FALSE(page.stored.hasAPIKey);
}

TEST(StripeConfigViewTest, APeriodChangeLogsNotifiesAndReachesTheDataSourceOnTheNextTurn) {
    StripePage page;
    page.view->show();
    ASSERT_TRUE(page.view->dataSource());
    // Qt emits activated() for a user's choice only, so setting the index in code would not reach
    // the page. Entry 7 is "1 Year".
    const std::string out = captured([&] { emit page.view->periodPicker()->activated(7); });
    EXPECT_NE(out.find("[StripeConfigView] Date range changed to: 1 Year\n"), std::string::npos);
    ASSERT_EQ(page.changes.size(), 1u);
    EXPECT_EQ(page.changes[0].dateRange, StripeDateRange::oneYear);
    // The report has already gone out while the source still has the old period; the hand-over
    // waits for the next turn.
    EXPECT_EQ(page.view->dataSource()->configuration().dateRange, StripeDateRange::monthToDate);
    page.scheduler.advance(0);
    EXPECT_EQ(page.view->dataSource()->configuration().dateRange, StripeDateRange::oneYear);

    emit page.view->volumePicker()->activated(1);
    EXPECT_EQ(page.view->helpLabel()->text(), "Amount after Stripe fees are deducted");
    EXPECT_EQ(page.changes.size(), 2u);
    page.scheduler.advance(0);
    // Unlike the period, a new volume type is not handed to the source on the next turn; it shows
    // in the help text and the report.
    EXPECT_EQ(page.view->dataSource()->configuration().volumeType, StripeVolumeType::gross);
}

TEST(StripeConfigViewTest, ACustomRangeShowsTodayAndStoresOnlyAPickedDate) {
    StripePage page;
    page.view->show();
    emit page.view->periodPicker()->activated(8);
    EXPECT_TRUE(page.view->customDateRows()->isVisibleTo(page.view.get()));
    // The pickers show the clock's day as a starting point, but showing it stores nothing.
    EXPECT_EQ(page.view->startPicker()->date(), QDate(2024, 3, 20));
    EXPECT_EQ(page.view->endPicker()->date(), QDate(2024, 3, 20));
    EXPECT_FALSE(page.stored.customStartDate);
    page.view->startPicker()->setDate(QDate(2024, 4, 2));
    ASSERT_TRUE(page.stored.customStartDate);
    // The stored date is not midnight: it has a time of day, down to the fraction of a second,
    // which the picker's QDate cannot hold.
    EXPECT_EQ(*page.stored.customStartDate, testing::localTime(2024, 4, 2, 12).addingSeconds(0.75));
    EXPECT_FALSE(page.stored.customEndDate);
    // One report for the period and one for the start date; the untouched end date adds none.
    EXPECT_EQ(page.changes.size(), 2u);
}

TEST(StripeConfigViewTest, TheProgressBoxShowsTheGapsAndTheRefreshingBoxOnlyWithoutProgress) {
    StripePage page;
    page.view->show();
    // The page is told it is loading and also given progress, and then the progress box wins. The
    // bar shows one gap done of three, while the labels count from one and name the gap being
    // worked on, 2 of 3.
    page.view->showLoadState(StripeDataSourceProgress{3, 1, 1, 4, "1 Year"}, true);
    EXPECT_TRUE(page.view->progressBox()->isVisibleTo(page.view.get()));
    EXPECT_FALSE(page.view->refreshingBox()->isVisibleTo(page.view.get()));
    EXPECT_EQ(page.view->progressBar()->maximum(), 3);
    EXPECT_EQ(page.view->progressBar()->value(), 1);
    EXPECT_EQ(page.view->gapLabel()->text(), "Gap 2 of 3");
    EXPECT_EQ(page.view->progressStatus()->text(), "Fetching 1 Year (gap 2/3)...");
    EXPECT_FALSE(page.view->periodPicker()->isEnabled());

    page.view->showLoadState(std::nullopt, true);
    EXPECT_FALSE(page.view->progressBox()->isVisibleTo(page.view.get()));
    // With no progress to name a period, the text takes it from the configuration, hence "Month to
    // Date" and no longer "1 Year".
    EXPECT_EQ(page.view->refreshingLabel()->text(), "Refreshing Month to Date...");
    page.view->showLoadState(std::nullopt, false);
    EXPECT_FALSE(page.view->refreshingBox()->isVisibleTo(page.view.get()));
    EXPECT_TRUE(page.view->periodPicker()->isEnabled());
}

TEST(StripeConfigViewTest, RefreshNowPostsTheUpperCaseIdAndReloadsTheStatisticsTwoSecondsLater) {
    StripePage page;
    page.view->show();
    page.view->refreshButton()->click();
    ASSERT_EQ(page.refreshes, (std::vector<std::string>{page.widget.toString()}));
    EXPECT_EQ(page.widget.toString(), QString::fromStdString(page.widget.toString()).toUpper().toStdString());
    // The page only posts the request; its shared source does not start loading by itself.
    EXPECT_FALSE(page.view->dataSource()->isLoading());
    // Stored after the click and without a cache notification, so only the delayed reload can find
    // it.
    page.storeCache();
    // Just short of two seconds nothing may have loaded; the next tenth completes the delay.
    page.scheduler.advance(1.9);
    EXPECT_FALSE(page.view->cacheStats());
    page.scheduler.advance(0.1);
    ASSERT_TRUE(page.view->cacheStats());
}

TEST(StripeConfigViewTest, TheCacheCardCountsTheSessionsAndClearingEmptiesItAtOnce) {
    StripePage page;
    page.storeCache();
    // Saving over an existing file turns the old content into the backup, so clearing has two
    // files to remove.
    page.cache().save(*page.cache().load());  // a backup beside the file
    ASSERT_TRUE(std::filesystem::exists(page.cache().backupURL()));
    // The statistics load when the page is shown, before the card is opened.
    const std::string out = captured([&] { page.view->show(); });
    EXPECT_NE(out.find("[StripeConfigView] Loaded cache stats: 5 sessions (metadata said 7)"),
              std::string::npos);
    ASSERT_TRUE(page.view->cacheStats());
    // Counted from the sessions themselves, not taken from the metadata.
    EXPECT_EQ(page.view->cacheStats()->totalSessions, 5);
    EXPECT_FALSE(page.view->cacheStatsBox()->isVisibleTo(page.view.get()));
    page.view->cacheDisclosure()->click();
    EXPECT_TRUE(page.view->cacheStatsBox()->isVisibleTo(page.view.get()));
    EXPECT_EQ(page.view->cachedSessionsLabel()->text(), "5");
    EXPECT_EQ(page.view->cacheRangeLabel()->text(), "3/1/24 - 3/5/24");
    EXPECT_EQ(page.view->cacheUpdatedLabel()->text(), "2 hr. ago");

    page.view->clearCacheButton()->click();
    EXPECT_FALSE(std::filesystem::exists(page.cache().fileURL()));
    EXPECT_FALSE(std::filesystem::exists(page.cache().backupURL()));
    EXPECT_FALSE(page.view->cacheStats());
    EXPECT_TRUE(page.view->noCacheBox()->isVisibleTo(page.view.get()));
    // Clearing also asks the widget to refresh, once and under its own id.
    EXPECT_EQ(page.refreshes, (std::vector<std::string>{page.widget.toString()}));
}

TEST(StripeConfigViewTest, OnlyAnUpdateForThisWidgetReloadsAndOnlyWhileShown) {
    StripePage page;
    page.view->show();
    // Shown twice on purpose: an observer added on each show and never removed would load the
    // statistics twice below.
    page.view->hide();
    page.view->show();
    page.storeCache();
    for (const nlohmann::json& info :
         {nlohmann::json(nullptr), nlohmann::json::object(), nlohmann::json{{"widgetId", 7}},
          nlohmann::json{{"widgetId", Uuid::generate().toString()}}}) {
        // No object, no id, an id that is a number, and another widget's id: none may load the
        // cache or throw.
        page.postCacheUpdate(info);
        EXPECT_FALSE(page.view->cacheStats()) << info.dump();
    }
    // One observer: one post, one load.
    const std::string out = captured([&] { page.postCacheUpdate({{"widgetId", page.widget.toString()}}); });
    // The whole output is compared, so a second load would fail the test by its extra line.
    EXPECT_EQ(out, "[StripeConfigView] Loaded cache stats: 5 sessions (metadata said 7)\n");
    page.view->hide();
    // Empties the statistics loaded above, so they could only return through the update posted
    // while the page is hidden.
    page.view->clearCacheButton()->click();
    page.storeCache();
    page.postCacheUpdate({{"widgetId", page.widget.toString()}});
    EXPECT_FALSE(page.view->cacheStats());
}

TEST(StripeConfigViewTest, ACacheOfAnotherVersionShowsNoCacheData) {
    StripePage page;
    page.storeCache();
    StripeCache other = *page.cache().load();
    other.metadata.version = 2;
    // The file exists and can be parsed, but the service loads another version as nothing, so the
    // page treats it like a missing cache.
    page.cache().save(other);
    page.view->show();
    EXPECT_FALSE(page.view->cacheStats());
    page.view->cacheDisclosure()->click();
    EXPECT_TRUE(page.view->noCacheBox()->isVisibleTo(page.view.get()));
    EXPECT_FALSE(page.view->cacheStatsBox()->isVisibleTo(page.view.get()));
}

TEST(StripeConfigViewTest, TheStripePageOffersFiveMinutesToAnHourAndKeepsAnIntervalItLacks) {
    StripeConfiguration c;
    c.refreshInterval = 120;
    StripePage page(c);
    page.view->show();
    QComboBox* picker = page.view->sections()->refreshPicker();
    std::vector<QString> offered;
    for (int i = 0; i < picker->count(); ++i) offered.push_back(picker->itemText(i));
    EXPECT_EQ(offered, (std::vector<QString>{"5 minutes", "10 minutes", "30 minutes", "1 hour"}));
    // 120 seconds matches no entry, so none is selected and the stored value is not moved to the
    // nearest one.
    EXPECT_EQ(picker->currentIndex(), -1);
    EXPECT_EQ(page.stored.refreshInterval, 120);
    // Entry 3 is "1 hour", stored as 3600 seconds.
    emit picker->activated(3);
    EXPECT_EQ(page.stored.refreshInterval, 3600);

    page.view->clickActionGroup()->button(1)->click();
    EXPECT_EQ(page.stored.clickAction, StripeClickAction::openDashboard);
    // One report for the interval and one for the click action; showing the page with its unlisted
    // interval reported nothing.
    EXPECT_EQ(page.changes.size(), 2u);
}

}  // namespace
}  // namespace wharfside
