/*
 * Checks the widget around the Stripe data source: when a source is made, kept or replaced, what
 * makes it fetch, how long the widget is and what its view shows. A data source is shared by
 * widget id, so the dock's widget, the settings page and the views all meet at the same object.
 * The fixture swaps the shared StripeWidgetEnvironment for one that counts what is made and
 * opened, and puts the old one back at the end. Tests about fetching read what the local server
 * received, while the others feed sessions or errors straight into the source.
 */
#include <gtest/gtest.h>

#include "StripeTestSupport.h"
#include "bridge/MCPHostError.h"
#include "model/DockState.h"
#include "widgets/core/BaseTextIconWidgetView.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/stripe/StripeConfigView.h"
#include "widgets/stripe/StripeWidget.h"
#include "widgets/stripe/StripeWidgetView.h"

namespace wharfside {
namespace {

// The program's widget environment with data sources of the fixture, and a dashboard that counts.
struct StripeWidgetFixture : testing::StripeFixture {
    // Without the service there is no server object, so a test that calls requests() or serve()
    // must pass true. install() runs in the constructor's body, after the members below are
    // initialised, and so cannot overwrite the environment before it is saved.
    explicit StripeWidgetFixture(bool withService = false) : StripeFixture(withService) { install(); }
    // Copied by value, since install() assigns over the shared object itself.
    StripeWidgetEnvironment saved = StripeWidgetEnvironment::shared();
    int made = 0;
    int dashboards = 0;
    bool dashboardOpens = true;
    std::vector<Uuid> widgets;

    // The functions capture this fixture, so the environment must not stay installed after it is
    // gone. Ids are noted as sources are made, for the destructor to release.
    void install() {
        StripeWidgetEnvironment::shared() = {[this](const Uuid& id, const StripeConfiguration& c) {
                                                 ++made;
                                                 widgets.push_back(id);
                                                 return make(c, id);
                                             },
                                             [this] {
                                                 ++dashboards;
                                                 return dashboardOpens;
                                             },
                                             {},
                                             "dashboard.stripe.com"};
    }
    // The data sources use what this fixture holds: they go with it, as with widgets removed.
    ~StripeWidgetFixture() {
        // This body runs before the base fixture's members are destroyed, so the sources go while
        // their scheduler, clock and keychain still exist. An id whose source was replaced is
        // listed once for each source made, so it is released more than once.
        for (const auto& id : widgets) StripeWidget::releaseDataSource(id);
        StripeWidgetEnvironment::shared() = saved;
    }
};

std::unique_ptr<DockState> stripeDock(double iconSize,
                                      DockOrientation orientation = DockOrientation::horizontal) {
    auto state = std::make_unique<DockState>(Uuid::generate(), orientation, Color{0.2, 0.2, 0.2, 1}, "Dock");
    state->setIconSize(iconSize);
    return state;
}

// Each case changes one field, asks for the widget's source again and looks at whether the factory
// ran.
TEST(StripeWidgetTest, OnlyThePeriodVolumeOrIntervalReplaceTheDataSource) {
    StripeWidgetFixture f;
    f.storeKey();
    const Uuid id = Uuid::generate();
    StripeConfiguration base;
    StripeWidget::sharedDataSource(id, base);
    ASSERT_EQ(f.made, 1);
    struct Case {
        const char* what;
        std::function<void(StripeConfiguration&)> change;
        bool replaces;
    };
    // The changes add up, because each case starts from the configuration the previous one left.
    // Every comparison is therefore about a single field, and after the last case the base has a
    // period of one year and an interval of 300.
    const Case cases[] = {
        {"text colour",
         [](auto& c) {
             c.textColor = Color{1, 0, 0, 1};
         },
         false},
        {"click action", [](auto& c) { c.clickAction = StripeClickAction::noAction; }, false},
        {"font", [](auto& c) { c.fontFamily = ClockFontFamily::rounded; }, false},
        {"custom dates", [](auto& c) { c.customStartDate = testing::localTime(2024, 1, 1); }, false},
        {"stored key flag", [](auto& c) { c.hasAPIKey = !c.hasAPIKey; }, false},
        {"period", [](auto& c) { c.dateRange = StripeDateRange::oneYear; }, true},
        {"volume", [](auto& c) { c.volumeType = StripeVolumeType::net; }, true},
        {"interval", [](auto& c) { c.refreshInterval = 300; }, true},
    };
    for (const auto& c : cases) {
        StripeConfiguration changed = base;
        c.change(changed);
        const int before = f.made;
        ::testing::internal::CaptureStdout();
        const StripeDataSource& source = StripeWidget::sharedDataSource(id, changed);
        const std::string console = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(f.made - before, c.replaces ? 1 : 0) << c.what;
        // This holds for a kept source as well: it has to take over the new configuration although
        // it is not replaced.
        EXPECT_EQ(source.configuration().textColor, changed.textColor) << c.what;
        EXPECT_EQ(StripeWidget::existingDataSource(id), &source) << c.what;
        // A replacement writes six lines to the console, and a kept source writes nothing.
        const auto lines = std::count(console.begin(), console.end(), '\n');
        EXPECT_EQ(lines, c.replaces ? 6 : 0) << c.what << console;
        base = changed;
    }
    // Only the interval differs here, from the 300 of the last case to 900. The log names
    // unchanged fields too, so the period appears as 1 Year on both sides with changed: false.
    StripeConfiguration longer = base;
    longer.refreshInterval = 900;
    ::testing::internal::CaptureStdout();
    StripeWidget::sharedDataSource(id, longer);
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("[StripeWidget]   refreshInterval: 300.0s → 900.0s (changed: true)"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("[StripeWidget]   dateRange: 1 Year → 1 Year (changed: false)"),
              std::string::npos);
    // Asking whether one exists makes none.
    EXPECT_EQ(StripeWidget::existingDataSource(Uuid::generate()), nullptr);
}

// The two widgets cover different periods, so the start date in a request tells which of them sent
// it.
TEST(StripeWidgetTest, RefreshNotificationsReachOnlyTheirOwnShownWidget) {
    StripeWidgetFixture f(true);
    registerStripeWidgetViews();
    f.storeKey();
    StripeConfiguration today;
    today.dateRange = StripeDateRange::today;
    StripeConfiguration year;
    year.dateRange = StripeDateRange::yearToDate;
    const StripeWidget a{Uuid::generate(), today};
    const StripeWidget b{Uuid::generate(), year};
    a.onAppear();
    b.onAppear();
    // Both sources are waited for, as a wrongly addressed refresh would show up as a request from
    // the other one.
    const auto settle = [&] {
        testing::StripeFixture::settle(*StripeWidget::existingDataSource(a.id));
        testing::StripeFixture::settle(*StripeWidget::existingDataSource(b.id));
    };
    settle();
    ASSERT_EQ(f.requests().size(), 2u);
    // The fixture's clock stands at noon on 20 March 2024, so the period of today begins at that
    // day's local midnight, in whole seconds.
    const std::string todayStart =
        std::to_string(static_cast<long long>(testing::localTime(2024, 3, 20).unixSeconds()));
    auto& center = platform::NotificationCenter::shared();
    // Returns the start dates of the requests that one notification causes. Earlier requests are
    // cleared first, so an empty list means that no widget fetched.
    const auto refreshes = [&](const char* name, const Json& info) {
        f.server->clearRequests();
        center.post(name, nullptr, info);
        settle();
        std::vector<std::string> starts;
        for (const auto& r : f.requests())
            starts.push_back(testing::queryItem(r.target, "created[gte]").value_or(""));
        return starts;
    };
    using Starts = std::vector<std::string>;
    EXPECT_EQ(refreshes(StripeWidget::kManualRefresh, Json{{"widgetId", a.id.toString()}}),
              Starts{todayStart});
    EXPECT_EQ(refreshes(StripeWidget::kConfigurationDidChange, Json{{"widgetId", a.id.toString()}}),
              Starts{todayStart});
    // The id is compared as exact text: the same id in lower case reaches no widget. Neither does
    // a number in its place or a notification without any content, and both must be survived
    // without an exception.
    QString lower = QString::fromStdString(a.id.toString()).toLower();
    EXPECT_EQ(refreshes(StripeWidget::kManualRefresh, Json{{"widgetId", lower.toStdString()}}), Starts{});
    EXPECT_EQ(refreshes(StripeWidget::kManualRefresh, Json{{"widgetId", 7}}), Starts{});
    EXPECT_EQ(refreshes(StripeWidget::kManualRefresh, Json()), Starts{});

    // The assistant refreshes a shown widget and opens the dashboard; a widget gone refreshes no more.
    const auto* handler = WidgetRuntimeRegistry::shared().handler("com.wharfside.widget.stripe");
    ASSERT_NE(handler, nullptr);
    const AnyDockWidget any(a);
    (*handler)({"open_dashboard", {}, Uuid::generate(), any});
    EXPECT_EQ(f.dashboards, 1);
    f.dashboardOpens = false;
    // The refusal has to come back as an exception, so the line after the call is reached only if
    // it was swallowed.
    try {
        (*handler)({"open_dashboard", {}, Uuid::generate(), any});
        ADD_FAILURE() << "a refused dashboard is reported";
    } catch (const MCPHostError& error) {
        EXPECT_STREQ(error.what(), "Could not open dashboard");
    }
    f.dashboardOpens = true;
    // The assistant's refresh names its widget by the object passed in, and one request shows that
    // the other shown widget stays quiet.
    f.server->clearRequests();
    (*handler)({"refresh", {}, Uuid::generate(), any});
    settle();
    EXPECT_EQ(f.requests().size(), 1u);
    a.onDisappear();
    b.onDisappear();
    // After disappearing, the assistant gets an error while a notification is simply ignored. The
    // data source itself still exists, with its timer stopped.
    EXPECT_THROW((*handler)({"refresh", {}, Uuid::generate(), any}), MCPHostError);
    EXPECT_EQ(refreshes(StripeWidget::kManualRefresh, Json{{"widgetId", a.id.toString()}}), Starts{});
    EXPECT_FALSE(StripeWidget::existingDataSource(a.id)->isTimerRunning());
}

// A key saved while the settings page of a shown widget is open: the page shows the dock's data
// source, the dock shows the widget again with the key, and one fetch asks the service.
TEST(StripeWidgetTest, AKeySavedWhileThePageIsOpenIsFetchedWithOnce) {
    // No key is stored yet, so the first appearance makes the data source but sends nothing.
    StripeWidgetFixture f(true);
    const StripeWidget shown{Uuid::generate(), StripeConfiguration{}};
    shown.onAppear();
    StripeConfiguration stored = shown.configuration;
    // This is the setter of the page's binding, and stored is what its getter returns. The value
    // is set first, so that the page reads the new configuration if it looks during the steps that
    // follow.
    const auto showAgain = [&](const StripeConfiguration& c) {
        // As the program does with a page's every change: the dock shows the widget rebuilt with it,
        // then the change is announced, here once the fetch the new key started has reached the service.
        stored = c;
        StripeWidget{shown.id, c}.onAppear();
        // Without a key no request would ever come and the wait would run to its limit. With one,
        // the wait makes sure that the announcement below meets a fetch already under way, which
        // it must not double.
        if (c.hasAPIKey) {
            EXPECT_TRUE(testing::spinUntil([&] { return !f.requests().empty(); }));
        }
        platform::NotificationCenter::shared().post(StripeWidget::kConfigurationDidChange, nullptr,
                                                    Json{{"widgetId", shown.id.toString()}});
    };
    StripeConfigView page(
        ConfigurationBinding<StripeConfiguration>{[&] { return stored; }, showAgain}, shown.id, {},
        StripeConfigServices{AppSettings::shared(),
                             platform::NotificationCenter::shared(),
                             f.scheduler,
                             f.clock,
                             f.folder.path(),
                             [](const Uuid& id, const StripeConfiguration& c) -> StripeDataSource& {
                                 // The page gets its source by the same route as the dock, which
                                 // is why both hold the same object.
                                 return StripeWidget::sharedDataSource(id, c);
                             },
                             {},
                             "dashboard.stripe.com",
                             {}});
    page.show();
    f.scheduler.advance(0);
    EXPECT_EQ(page.dataSource(), StripeWidget::existingDataSource(shown.id));
    EXPECT_EQ(f.made, 1) << "the page makes no data source of its own";
    EXPECT_TRUE(f.requests().empty()) << "no key, no request";

    // The service holds its first answer a second: the change is announced while the fetch runs. The
    // error of the attempt without a key is still on its way: it must not end that fetch either.
    f.answers = QJsonArray{QJsonObject{
        {"hold", 1.0}, {"status", 200}, {"body", R"({"object":"list","data":[],"has_more":false})"}}};
    // The answers reach the server only through serve(), and this has to happen before the key is
    // stored, since that sets off the fetch.
    f.serve();
    // Nothing here writes to the configuration directly. The refreshed settings lead the page to
    // set the key flag through its binding, which runs showAgain, and the check on stored proves
    // that this happened.
    f.storeKey();
    f.scheduler.advance(0);
    ASSERT_TRUE(stored.hasAPIKey);
    ASSERT_TRUE(testing::StripeFixture::settle(*StripeWidget::existingDataSource(shown.id)));
    // Showing the widget again, the announcement and the page itself must together lead to a
    // single request.
    EXPECT_EQ(f.requests().size(), 1u);
    EXPECT_EQ(page.dataSource(), StripeWidget::existingDataSource(shown.id));
    shown.onDisappear();
}

TEST(StripeWidgetTest, TheLengthFollowsTheShownTextInARowAndIsTheIconSizeInAColumn) {
    StripeWidgetFixture f;
    StripeWidget widget{Uuid::generate(), {}};
    StripeDataSource& source = StripeWidget::sharedDataSource(widget.id, widget.configuration);
    EXPECT_EQ(widget.renderSize(48, DockOrientation::vertical), 48);
    const double placeholder = widget.renderSize(48, DockOrientation::horizontal);
    // The amount is in cents: 123456789 is shown as $1,234,567.89, the text measured below.
    source.showSessions({testing::cachedSession("cs", testing::localTime(2024, 3, 5), 123456789)});
    const double total = widget.renderSize(48, DockOrientation::horizontal);
    TextIconStyle style = TextIconStyle::of(widget.configuration);
    const TextIconLayout before = TextIconLayout::of(style, 48, DockOrientation::horizontal);
    // The 8 belongs to the symbol and disappears with it in the last check, while the 32 is there
    // either way.
    EXPECT_DOUBLE_EQ(placeholder, before.measuredWidth + before.iconSize + 8 + 32);
    style.text = "$1,234,567.89";
    const TextIconLayout layout = TextIconLayout::of(style, 48, DockOrientation::horizontal);
    // If both texts had the same width, the comparison below could not tell whether the length
    // follows the text.
    EXPECT_NE(layout.measuredWidth, before.measuredWidth);
    EXPECT_DOUBLE_EQ(total, layout.measuredWidth + layout.iconSize + 8 + 32);
    // A hidden text still counts; a hidden symbol does not.
    widget.configuration.showText = false;
    EXPECT_DOUBLE_EQ(widget.renderSize(48, DockOrientation::horizontal), total);
    widget.configuration.showIcon = false;
    // Hiding the symbol takes away both its own size and the 8 beside it.
    EXPECT_DOUBLE_EQ(widget.renderSize(48, DockOrientation::horizontal), layout.measuredWidth + 32);
}

TEST(StripeWidgetViewTest, ANewTextOrSymbolAsksTheDockForALayoutOnce) {
    StripeWidgetFixture f;
    f.storeKey();
    auto state = stripeDock(64);
    const StripeWidget widget{Uuid::generate(), {}};
    StripeDataSource& source = StripeWidget::sharedDataSource(widget.id, widget.configuration);
    auto* view = dynamic_cast<StripeWidgetView*>(widget.makeView(*state, nullptr));
    ASSERT_NE(view, nullptr);
    // The view is made without a parent, so the test has to own it.
    const std::unique_ptr<QWidget> owned(view);
    // The dock's token counts layout requests. The checks compare with this starting value because
    // making the view may already have raised it.
    const int token = state->layoutRefreshToken();
    source.showSessions({testing::cachedSession("cs", testing::localTime(2024, 3, 5), 1250)});
    EXPECT_EQ(state->layoutRefreshToken(), token + 1);
    const auto* row = dynamic_cast<BaseTextIconWidgetView*>(view->content());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->style().text, "$12.50");
    // The same session again gives the same text and symbol, so no further layout is requested.
    source.showSessions({testing::cachedSession("cs", testing::localTime(2024, 3, 5), 1250)});
    EXPECT_EQ(state->layoutRefreshToken(), token + 1);
    source.showError(StripeFetchError(StripeFetchError::Kind::rateLimitExceeded));
    // Sessions show at once, but an error arrives later through the event loop and has to be
    // waited for.
    ASSERT_TRUE(testing::spinUntil([&] { return source.errorMessage().has_value(); }));
    // The error changes both the text and the symbol, and the count goes up by two, from token + 1
    // to token + 3.
    EXPECT_EQ(state->layoutRefreshToken(), token + 3);
    EXPECT_EQ(view->displayConfiguration().text, "Rate Limit");
    EXPECT_EQ(view->displayConfiguration().iconName, "clock.fill");

    // A vertical dock shows the symbol alone; the tooltip offers the text.
    auto vertical = stripeDock(64, DockOrientation::vertical);
    // A second view of the same widget shares its data source, so it starts out with the error
    // already shown.
    const std::unique_ptr<QWidget> column(widget.makeView(*vertical, nullptr));
    const auto* tile = dynamic_cast<StripeVerticalTile*>(dynamic_cast<StripeWidgetView&>(*column).content());
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->display().text, "Rate Limit");
    EXPECT_EQ(tile->display().iconName, "clock.fill");
    // A dock that turns changes the form of the view it keeps.
    state->setOrientation(DockOrientation::vertical);
    // The view changes its content some time after the orientation is set, so the test spins
    // instead of checking at once. The content pointer is fetched anew each time, since the row
    // held earlier may be gone.
    ASSERT_TRUE(
        testing::spinUntil([&] { return dynamic_cast<StripeVerticalTile*>(view->content()) != nullptr; }));
    state->setOrientation(DockOrientation::horizontal);
    ASSERT_TRUE(testing::spinUntil(
        [&] { return dynamic_cast<BaseTextIconWidgetView*>(view->content()) != nullptr; }));
}

TEST(StripeWidgetViewTest, TheClickActionAndAReplacedDataSourceAreFollowed) {
    StripeWidgetFixture f;
    f.storeKey();
    auto state = stripeDock(48);
    StripeWidget widget{Uuid::generate(), {}};
    // Set before the view is made, because the view is given its tap action from the configuration
    // at that point.
    widget.configuration.clickAction = StripeClickAction::noAction;
    std::unique_ptr<QWidget> view(widget.makeView(*state, nullptr));
    EXPECT_FALSE(dynamic_cast<StripeWidgetView&>(*view).hasTapAction());
    // The action sent to the widget itself must respect the setting too, not only the view.
    widget.handleAction(WidgetAction::tap());
    EXPECT_EQ(f.dashboards, 0);
    widget.configuration.clickAction = StripeClickAction::openDashboard;
    // The new view is built before reset() deletes the old one, so for a moment two views follow
    // the same source.
    view.reset(widget.makeView(*state, nullptr));
    EXPECT_TRUE(dynamic_cast<StripeWidgetView&>(*view).hasTapAction());

    // A new period replaces the data source; the view on screen follows the new one.
    StripeConfiguration year = widget.configuration;
    year.dateRange = StripeDateRange::oneYear;
    // The view is not rebuilt here. It has to notice the replacement by itself and let go of the
    // source it showed before.
    StripeDataSource& replacement = StripeWidget::sharedDataSource(widget.id, year);
    auto& shown = dynamic_cast<StripeWidgetView&>(*view);
    ASSERT_TRUE(testing::spinUntil([&] { return shown.dataSource() == &replacement; }));
    // Feeding only the new source proves that the view listens to it and does not merely point at
    // it: 4200 cents appear as $42.00.
    replacement.showSessions({testing::cachedSession("cs", testing::localTime(2024, 3, 5), 4200)});
    EXPECT_EQ(shown.displayConfiguration().text, "$42.00");
}

}  // namespace
}  // namespace wharfside
