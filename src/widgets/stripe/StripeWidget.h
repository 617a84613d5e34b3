#pragma once

#include <functional>
#include <memory>
#include <string>

#include "model/AnyDockWidget.h"
#include "widgets/stripe/StripeConfiguration.h"

class QWidget;

namespace wharfside {

class DockState;
class StripeDataSource;
class WidgetRegistry;

// What the revenue widgets of the program share: how a data source is made, and the dashboard.
struct StripeWidgetEnvironment {
    // Made on first use: one on the main thread's loop with the shared HTTP session, the keyring's
    // service, the shared settings and notifications, the support folder and the base address from
    // the settings ("stripeAPIBaseURL").
    std::function<std::unique_ptr<StripeDataSource>(const Uuid&, const StripeConfiguration&)> makeDataSource;
    // Opens the payment service's dashboard in the browser, false when refused; none before the
    // program sets it.
    std::function<bool()> openDashboard;
    // Opens the application's settings at the page that keeps the key; none before the program sets it.
    std::function<void()> openIntegrationSettings;
    // The dashboard's host, as the settings page names it.
    std::string dashboardHost = "dashboard.stripe.com";

    static StripeWidgetEnvironment& shared();
};

// The revenue of the user's payment account over a period, as text beside a symbol. One data source
// per widget id lives for the rest of the process, replaced only when the period, the volume or the
// refresh interval changes, so views rebuilt after a change, the length and the assistant see the
// same total.
struct StripeWidget {
    using Configuration = StripeConfiguration;
    static constexpr const char* kManualRefresh = "StripeWidgetManualRefresh";
    static constexpr const char* kConfigurationDidChange = "StripeWidgetConfigurationDidChange";

    Uuid id;
    StripeConfiguration configuration;

    static const WidgetMetadata& metadata();

    // The widget's data source for this configuration: made, kept, or replaced on a significant change.
    static StripeDataSource& sharedDataSource(const Uuid& widget, const StripeConfiguration& configuration);
    // None for a widget whose data source was never asked for; asking makes none.
    static StripeDataSource* existingDataSource(const Uuid& widget);
    // Ends the data source of a widget removed for good, with its timer, observer and any fetch.
    static void releaseDataSource(const Uuid& widget);
    // The configuration with the key flag of the settings as they are now.
    static StripeConfiguration normalised(StripeConfiguration configuration);

    // Vertical: the icon size; horizontal: the data source's text as the view sets it (counted also
    // when hidden), the symbol and the padding.
    double renderSize(double iconSize, DockOrientation orientation) const;
    // Configures and starts the data source, follows the refresh and change notifications, and
    // offers the data source to the assistant; the other ends all three.
    void onAppear() const;
    void onDisappear() const;
    // A click does what the configuration's click action says (through the widget's view on screen).
    void handleAction(const WidgetAction& action) const;
    QWidget* makeView(DockState& dockState, QWidget* parent) const;

    void setupObservers() const;
    void removeObservers() const;
};

// Registers the revenue widget; every configuration it builds takes `hasAPIKey` from the
// application's settings, whatever was stored.
void registerStripeWidget(WidgetRegistry& registry);
// Its view in the docks and its controls for assistants.
void registerStripeWidgetViews();

}  // namespace wharfside
