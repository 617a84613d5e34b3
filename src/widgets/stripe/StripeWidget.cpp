/*
 * Ties the revenue widget to the dock: it keeps one data source per widget id in process-wide
 * tables, decides when a changed configuration needs a new one, and builds the view with its click
 * action. Horizontal size, appearance and view all go through sharedDataSource, so they read the
 * same source, and each of these calls may create or replace it. onAppear starts the timer, the
 * notification observers and the assistant's registration; onDisappear ends them but leaves the
 * source in its table, where releaseDataSource removes it.
 */
#include "widgets/stripe/StripeWidget.h"

#include <QLocale>
#include <QPointer>
#include <QString>
#include <map>

#include "bridge/MCPHostError.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/views/WidgetMenu.h"
#include "dock/views/WidgetView.h"
#include "model/AppSettings.h"
#include "model/DockState.h"
#include "model/WidgetRegistry.h"
#include "platform/Clock.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/Notification.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "widgets/core/KeychainService.h"
#include "widgets/core/TextIconSettingsSections.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetObjects.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/stripe/StripeConfigView.h"
#include "widgets/stripe/StripeDataSource.h"
#include "widgets/stripe/StripeWidgetView.h"

namespace wharfside {

namespace {

void stripeWidgetLine(const std::string& text) {
    platform::writeConsoleLine("[StripeWidget] " + text);
}

// Allocated once and not freed, so no data source is destroyed by static teardown at exit, when
// services it uses could already be gone. The other tables below live the same way.
PerWidgetObjects<StripeDataSource>& stripeDataSources() {
    static auto* const table = new PerWidgetObjects<StripeDataSource>();
    return *table;
}

// The configuration each source was last given, which sharedDataSource compares with the new one.
// Entries are written and erased along with the source's own.
std::map<Uuid, StripeConfiguration>& stripeLastConfigurations() {
    static auto* const table = new std::map<Uuid, StripeConfiguration>();
    return *table;
}

std::map<std::string, platform::ObserverRegistration>& stripeObserverTokens() {
    static auto* const table = new std::map<std::string, platform::ObserverRegistration>();
    return *table;
}

// What the assistant sees of a shown widget: that its data source is there.
class StripeRuntimePresence final : public WidgetRuntimeObject {};

std::map<Uuid, WidgetRuntimeRegistry::Registration>& stripeRuntimeRegistrations() {
    static auto* const registrations = new std::map<Uuid, WidgetRuntimeRegistry::Registration>();
    return *registrations;
}

std::string changedText(bool changed) {
    return changed ? "true" : "false";
}

// The shortest text that reads back as the same double, with ".0" for a whole one ("600.0").
std::string intervalText(double seconds) {
    // A whole number comes out without a point, so 600 gives "600" and then "600.0", while 0.5
    // stays "0.5". The letters in the search keep the suffix off exponents such as "1e+20" and off
    // "inf" and "nan".
    std::string text = QString::number(seconds, 'g', QLocale::FloatingPointShortest).toStdString();
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

void openStripeSettings(DockContext* context, const Uuid& widget, const Uuid& dock) {
    if (!context || !context->delegate) {
        stripeWidgetLine("⚠️ AppDelegate not available");
        return;
    }
    context->delegate->openWidgetSettings(widget, dock);
}

bridge::JSONValue stripeRuntimeAction(const WidgetRuntimeCall& call) {
    using bridge::JSONValue;
    if (call.action == "open_dashboard") {
        const auto& open = StripeWidgetEnvironment::shared().openDashboard;
        // The opener is empty until the program sets it, and calling an empty std::function would
        // throw std::bad_function_call instead of this error.
        if (!open || !open()) throw MCPHostError::invalidArgument("Could not open dashboard");
        return JSONValue::object({{"submitted", JSONValue::string("open_dashboard")}});
    }
    if (call.action == "refresh") {
        StripeDataSource* source = StripeWidget::existingDataSource(call.widget.id());
        // A data source outlives the widget's time on screen, so finding one is not enough: the
        // presence registered by onAppear and dropped by onDisappear tells that the widget is
        // shown now.
        if (!source ||
            !WidgetRuntimeRegistry::shared().object(call.widget.id(), WidgetRuntimeRole::revenueDataSource))
            throw MCPHostError::invalidArgument("Show the widget before using runtime controls");
        source->fetchCheckoutSessions(true);
        return JSONValue::object({{"submitted", JSONValue::string("refresh")}});
    }
    throw MCPHostError::invalidArgument("This widget has no native runtime controls");
}

}  // namespace

StripeWidgetEnvironment& StripeWidgetEnvironment::shared() {
    // Built on the first call and shared as one mutable object, so the program can fill in the two
    // empty functions, openDashboard and openIntegrationSettings, later.
    static StripeWidgetEnvironment environment{
        [](const Uuid& widget, const StripeConfiguration& configuration) {
            return std::make_unique<StripeDataSource>(
                widget, configuration,
                StripeDataSourceServices{
                    platform::Scheduler::main(), platform::Clock::system(), kit::HTTPSession::shared(),
                    [] {
                        // Read whenever the address is asked for, not fixed when the source is
                        // made; an empty setting counts as none.
                        const auto url = platform::UserDefaults::standard().string("stripeAPIBaseURL");
                        return url && !url->empty() ? *url : std::string(kDefaultStripeAPIBaseURL);
                    },
                    KeychainService::shared(), AppSettings::shared(), platform::NotificationCenter::shared(),
                    platform::Paths::applicationSupport()});
        },
        {},
        {},
        "dashboard.stripe.com"};
    return environment;
}

const WidgetMetadata& StripeWidget::metadata() {
    static const WidgetMetadata metadata{"com.wharfside.widget.stripe",
                                         "Stripe Balance",
                                         "Display Stripe account balance (requires API key)",
                                         "creditcard.fill",
                                         "Finance",
                                         "1.0.0"};
    return metadata;
}

StripeConfiguration StripeWidget::normalised(StripeConfiguration configuration) {
    configuration.hasAPIKey = AppSettings::shared().mayHaveStripeAPIKey();
    return configuration;
}

// A reference from an earlier call can dangle after this one, since a new period, volume or
// interval replaces the source. Ask again instead of keeping it, or hold a QPointer as the view
// does.
StripeDataSource& StripeWidget::sharedDataSource(const Uuid& widget,
                                                 const StripeConfiguration& configuration) {
    const StripeConfiguration config = normalised(configuration);
    auto& sources = stripeDataSources();
    auto& last = stripeLastConfigurations();
    const auto make = [&] { return StripeWidgetEnvironment::shared().makeDataSource(widget, config); };
    StripeDataSource* source = sources.existing(widget);
    const auto previousEntry = last.find(widget);
    // A widget lacking in either table counts as new. The release clears a source left without its
    // configuration, so both entries start out together.
    if (!source || previousEntry == last.end()) {
        stripeWidgetLine("No cached data source, creating new instance for widget " + widget.toString());
        sources.release(widget);
        StripeDataSource& made = sources.object(widget, make);
        last[widget] = config;
        return made;
    }
    // Both sides carry the key flag of the settings as they are at this moment, so a different
    // flag in the stored copy does not by itself replace the source.
    const StripeConfiguration previous = normalised(previousEntry->second);
    const bool range = previous.dateRange != config.dateRange;
    const bool volume = previous.volumeType != config.volumeType;
    const bool key = previous.hasAPIKey != config.hasAPIKey;
    const bool interval = previous.refreshInterval != config.refreshInterval;
    // An interval going from 600 to 300 fails this test and logs "600.0s → 300.0s (changed:
    // true)". A new background colour passes it, and the living source only gets an update.
    if (!range && !volume && !key && !interval) {
        source->update(config);
        last[widget] = config;
        return *source;
    }
    stripeWidgetLine("Configuration changed significantly, invalidating cache for widget " +
                     widget.toString());
    stripeWidgetLine("  dateRange: " + std::string(toRaw(previous.dateRange)) + " → " +
                     std::string(toRaw(config.dateRange)) + " (changed: " + changedText(range) + ")");
    stripeWidgetLine("  volumeType: " + std::string(toRaw(previous.volumeType)) + " → " +
                     std::string(toRaw(config.volumeType)) + " (changed: " + changedText(volume) + ")");
    stripeWidgetLine("  hasAPIKey: " + changedText(previous.hasAPIKey) + " → " +
                     changedText(config.hasAPIKey) + " (changed: " + changedText(key) + ")");
    stripeWidgetLine("  refreshInterval: " + intervalText(previous.refreshInterval) + "s → " +
                     intervalText(config.refreshInterval) + "s (changed: " + changedText(interval) + ")");
    // The old source leaves the table before the new one is asked for. A view still showing it
    // hears its destroyed signal and looks up the replacement on a later turn of the event loop,
    // when the new entry is in place.
    source->stopTimer();
    sources.release(widget);
    StripeDataSource& made = sources.object(widget, make);
    last[widget] = config;
    stripeWidgetLine("Created fresh data source with new configuration");
    return made;
}

StripeDataSource* StripeWidget::existingDataSource(const Uuid& widget) {
    return stripeDataSources().existing(widget);
}

void StripeWidget::releaseDataSource(const Uuid& widget) {
    stripeDataSources().release(widget);
    stripeLastConfigurations().erase(widget);
}

// A vertical dock returns before the data source is asked for, so measuring there makes none.
// Supposing a measured width of 60, a symbol of 20, a spacing of 4 and a padding of 8, the
// horizontal result is 60 + 24 + 16 = 100.
double StripeWidget::renderSize(double iconSize, DockOrientation orientation) const {
    if (orientation == DockOrientation::vertical) return iconSize;
    const StripeDataSource& source = sharedDataSource(id, configuration);
    TextIconStyle style = TextIconStyle::of(configuration);
    style.text = source.errorMessage().value_or(source.currentText());
    if (style.text.empty()) style.text = configuration.text;
    const TextIconLayout layout = TextIconLayout::of(style, iconSize, orientation);
    const double symbol = configuration.showIcon ? layout.iconSize + TextIconLayout::kSpacing : 0;
    return layout.measuredWidth + symbol + 2 * TextIconLayout::kPaddingX;
}

// A repeated call first drops the observers of the last one, and the registration under the same
// id is replaced. The source gets its configuration before the timer starts, so ticks work with
// current settings.
void StripeWidget::onAppear() const {
    removeObservers();
    StripeDataSource& source = sharedDataSource(id, configuration);
    source.update(normalised(configuration));
    source.startTimer(configuration.refreshInterval);
    setupObservers();
    stripeRuntimeRegistrations()[id] = WidgetRuntimeRegistry::shared().registerObject(
        id, WidgetRuntimeRole::revenueDataSource, std::make_shared<StripeRuntimePresence>());
}

void StripeWidget::onDisappear() const {
    sharedDataSource(id, configuration).stopTimer();
    removeObservers();
    stripeRuntimeRegistrations().erase(id);
}

void StripeWidget::setupObservers() const {
    auto& center = platform::NotificationCenter::shared();
    // A manual refresh always fetches; a changed configuration not while the data source already
    // fetches for it (a new period or key starts a fetch as the dock shows the change).
    const auto observer = [widget = id](const char* line, bool whileLoading) {
        // Captures the id by value and not the widget, which may be gone when a notification
        // comes. The source is looked up at that moment because it may have been replaced since
        // the observers were set up.
        return [widget, line, whileLoading](const platform::Notification& note) {
            const auto& info = note.userInfo();
            if (!info.is_object() || !info.contains("widgetId") || !info["widgetId"].is_string()) return;
            if (info["widgetId"].get<std::string>() != widget.toString()) return;
            stripeWidgetLine(line + widget.toString());
            StripeDataSource* source = existingDataSource(widget);
            if (source && (whileLoading || !source->isLoading())) source->fetchCheckoutSessions(true);
        };
    };
    // The key suffixes must match those in removeObservers, or an observer stays behind after the
    // widget has gone.
    auto& tokens = stripeObserverTokens();
    tokens[id.toString() + "_manual"] = platform::ObserverRegistration(
        center, center.addObserver(kManualRefresh, observer("Manual refresh triggered for widget ", true)));
    tokens[id.toString() + "_config"] = platform::ObserverRegistration(
        center, center.addObserver(kConfigurationDidChange,
                                   observer("Configuration changed notification for widget ", false)));
    stripeWidgetLine("Setup observers for widget " + id.toString());
}

void StripeWidget::removeObservers() const {
    auto& tokens = stripeObserverTokens();
    const std::pair<const char*, const char*> kinds[] = {{"_manual", "Removed manual refresh observer for "},
                                                         {"_config", "Removed config change observer for "}};
    for (const auto& [suffix, line] : kinds) {
        const auto found = tokens.find(id.toString() + suffix);
        if (found == tokens.end()) continue;
        tokens.erase(found);
        stripeWidgetLine(line + id.toString());
    }
}

// The tap goes through the view because makeView bound the action to its dock there; with no view
// on screen nothing happens.
void StripeWidget::handleAction(const WidgetAction& action) const {
    if (action.kind != WidgetAction::Kind::tap) return;
    if (StripeWidgetView* view = StripeWidgetView::shown(id)) view->tap();
}

QWidget* StripeWidget::makeView(DockState& dockState, QWidget* parent) const {
    StripeConfiguration config = normalised(configuration);
    StripeDataSource& source = sharedDataSource(id, configuration);
    // A widget that has a key but still the placeholder text starts out with the source's text,
    // provided the source offers something other than the placeholder.
    if (config.hasAPIKey && config.text == StripeConfiguration::kPlaceholderText &&
        source.currentText() != StripeConfiguration::kPlaceholderText)
        config.text = source.currentText();
    // The dock's services are the host's, known once the dock has placed it; read at each click.
    const QPointer<WidgetView> host = qobject_cast<WidgetView*>(parent);
    // The cast gives null for a parent of another class, and the QPointer turns null when the host
    // is deleted. Either makes the context null, which both actions below allow for.
    const auto context = [host]() -> DockContext* { return host ? host->dockContext() : nullptr; };
    std::function<void()> onTap;
    switch (config.clickAction) {
        case StripeClickAction::openSettings:
            onTap = [context, widget = id, dock = dockState.id()] {
                openStripeSettings(context(), widget, dock);
            };
            break;
        case StripeClickAction::openDashboard:
            onTap = [context] {
                if (DockContext* dockContext = context()) openStripeDashboard(*dockContext);
            };
            break;
        // Leaves onTap empty, which StripeWidgetView::tap tests before calling.
        case StripeClickAction::noAction:
            break;
    }
    return new StripeWidgetView({id, config}, dockState, source, std::move(onTap), parent);
}

void registerStripeWidget(WidgetRegistry& registry) {
    registry.registerWidget<StripeWidget>(
        {}, [](StripeConfiguration& c) { c.hasAPIKey = AppSettings::shared().mayHaveStripeAPIKey(); });
}

void registerStripeWidgetViews() {
    registerWidgetView<StripeWidget>();
    // The static makes the handler's registration happen on the first call only and keeps it for
    // the rest of the process.
    static auto* const handler =
        new WidgetRuntimeRegistry::Registration(WidgetRuntimeRegistry::shared().registerHandler(
            StripeWidget::metadata().identifier, stripeRuntimeAction));
    (void)handler;
    WidgetConfigFamilies::shared().add(configFamily<StripeConfiguration>(
        "stripe", {StripeWidget::metadata().identifier}, "Saving Stripe configuration: ",
        LiveChangeKind::forwardingWrites, [](const WidgetConfigPage<StripeConfiguration>& page) {
            auto* view =
                new StripeConfigView(page.configuration, page.widgetId, {}, StripeConfigServices::standard());
            view->livePreview()->setPlate(page.dockPlate);
            return view;
        }));
}

}  // namespace wharfside
