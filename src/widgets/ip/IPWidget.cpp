/*
 * Ties each widget id to one data source that stays for the whole process, and drives it as the
 * widget appears and disappears. sharedDataSource makes the source on first request through the
 * environment's factory, while existingDataSource and currentRows only look it up. onAppear
 * configures, starts and registers the source; onDisappear stops it but leaves it in the table.
 * The length and the views reach the same object through the id, and a tap goes through the view
 * on screen.
 */
#include "widgets/ip/IPWidget.h"

#include <map>

#include "platform/UserDefaults.h"
#include "widgets/core/BaseTextIconWidgetView.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/ip/IPWidgetView.h"

namespace wharfside {

namespace {

// Never deleted, so no source is destroyed during static destruction at exit, where its destructor
// would wait for running lookups.
PerWidgetObjects<IPDataSource>& ipDataSources() {
    static PerWidgetObjects<IPDataSource>* const table = new PerWidgetObjects<IPDataSource>();
    return *table;
}

// What the assistant sees of a shown widget: that its data source is there.
class IPRuntimePresence final : public WidgetRuntimeObject {};

// An entry lasts from onAppear to onDisappear. The data source outlives that span, so its
// existence alone does not tell that the widget is shown.
std::map<Uuid, WidgetRuntimeRegistry::Registration>& ipRuntimeRegistrations() {
    static auto* const registrations = new std::map<Uuid, WidgetRuntimeRegistry::Registration>();
    return *registrations;
}

}  // namespace

IPWidgetEnvironment& IPWidgetEnvironment::shared() {
    static IPWidgetEnvironment environment{[] {
        return std::make_unique<IPDataSource>(IPDataSourceServices{
            platform::Scheduler::main(), kit::HTTPSession::shared(),
            [] {
                // An empty setting counts as none: both fall back to the default address.
                const auto url = platform::UserDefaults::standard().string("publicAddressServiceURL");
                return url && !url->empty() ? *url : std::string(kDefaultPublicAddressServiceURL);
            },
            std::make_shared<LocalIPService>()});
    }};
    return environment;
}

const WidgetMetadata& IPWidget::metadata() {
    static const WidgetMetadata metadata{
        "com.wharfside.widget.ip",
        "IP Address",
        "Display public and local IP addresses from selected network adapters",
        "wifi",
        "Network",
        "1.0.0"};
    return metadata;
}

IPDataSource& IPWidget::sharedDataSource(const Uuid& widget) {
    return ipDataSources().object(widget, [] { return IPWidgetEnvironment::shared().makeDataSource(); });
}

IPDataSource* IPWidget::existingDataSource(const Uuid& widget) {
    return ipDataSources().existing(widget);
}

std::vector<IPAddressRow> IPWidget::currentRows(const Uuid& widget) {
    const IPDataSource* source = existingDataSource(widget);
    return source ? source->rows() : std::vector<IPAddressRow>{};
}

// Picks the text as the horizontal view does, an error before the current text, so the measured
// length fits what is drawn. Asking for the size makes the data source if the widget has none yet.
double IPWidget::renderSize(double iconSize, DockOrientation orientation) const {
    const IPDataSource& source = sharedDataSource(id);
    if (orientation == DockOrientation::vertical)
        return ipVerticalTileHeight(configuration, source.rows().size(), iconSize);
    TextIconStyle style = TextIconStyle::of(configuration);
    style.text = source.errorMessage().value_or(source.currentText());
    if (style.text.empty()) style.text = configuration.text;
    const TextIconLayout layout = TextIconLayout::of(style, iconSize, orientation);
    const double text = configuration.showText ? layout.measuredWidth : 0;
    const double symbol = configuration.showIcon ? layout.iconSize + TextIconLayout::kSpacing : 0;
    return text + symbol + 2 * TextIconLayout::kPaddingX;
}

// The configuration goes in first, because startTimer looks the address up at once and needs the
// mode by then.
void IPWidget::onAppear() const {
    IPDataSource& source = sharedDataSource(id);
    source.update(configuration);
    source.startTimer(configuration.refreshInterval);
    ipRuntimeRegistrations()[id] = WidgetRuntimeRegistry::shared().registerObject(
        id, WidgetRuntimeRole::addressDataSource, std::make_shared<IPRuntimePresence>());
}

void IPWidget::onDisappear() const {
    sharedDataSource(id).stopTimer();
    ipRuntimeRegistrations().erase(id);
}

void IPWidget::handleAction(const WidgetAction& action) const {
    if (action.kind != WidgetAction::Kind::tap) return;
    if (IPWidgetView* view = IPWidgetView::shown(id)) view->handleTap();
}

QWidget* IPWidget::makeView(DockState& dockState, QWidget* parent) const {
    return new IPWidgetView(*this, dockState, sharedDataSource(id), parent);
}

}  // namespace wharfside
