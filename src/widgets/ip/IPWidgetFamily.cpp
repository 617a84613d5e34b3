/*
 * Plugs the IP widget into the program's registries: its type, its view, its settings page and the
 * actions an assistant may call. Runtime actions and context menus work on the widget's existing
 * data source and do not create one. An action either returns a JSON value or throws an
 * MCPHostError with a message for the caller.
 */
#include "widgets/ip/IPWidgetFamily.h"

#include "bridge/MCPHostError.h"
#include "model/WidgetRegistry.h"
#include "platform/Clipboard.h"
#include "platform/JsonCoding.h"
#include "widgets/core/TextIconSettingsSections.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/ip/IPConfigView.h"
#include "widgets/ip/IPWidget.h"

namespace wharfside {

namespace {

class IPWidgetRows final : public IPAddressRows {
  public:
    // A widget of another type gives no rows, and neither does an IP widget whose data source was
    // never made.
    std::vector<IPAddressRow> currentRows(const AnyDockWidget& widget) override {
        if (widget.metadata().identifier != IPWidget::metadata().identifier) return {};
        return IPWidget::currentRows(widget.id());
    }
};

bridge::JSONValue ipRuntimeAction(const WidgetRuntimeCall& call) {
    using bridge::JSONValue;
    IPDataSource* source = IPWidget::existingDataSource(call.widget.id());
    // Both checks are needed: the source stays in its table after the widget disappears, while the
    // presence object is registered by onAppear and dropped by onDisappear.
    if (!source ||
        !WidgetRuntimeRegistry::shared().object(call.widget.id(), WidgetRuntimeRole::addressDataSource))
        throw MCPHostError::invalidArgument("Show the widget before using runtime controls");
    if (call.action == "refresh") {
        // The lookup runs on its own thread, so the reply confirms only the request. The new
        // address shows up in a later list_addresses.
        source->fetchPublicAddress();
        return JSONValue::object({{"submitted", JSONValue::string("refresh")}});
    }
    if (call.action == "list_addresses") {
        JSONValue::Array rows;
        // A row without an address is still listed, with a null address and its status telling
        // why.
        for (const auto& row : source->rows())
            rows.push_back(
                JSONValue::object({{"id", JSONValue::string(row.id)},
                                   {"label", JSONValue::string(row.label)},
                                   {"address", row.address ? JSONValue::string(*row.address) : JSONValue()},
                                   {"status", JSONValue::string(row.status)}}));
        return JSONValue::array(std::move(rows));
    }
    if (call.action == "copy_address") {
        // A missing row_id, one that is not a string, an unknown one and a row that has no address
        // all end in the same error.
        const auto found = call.parameters.find("row_id");
        const std::string* rowID = found == call.parameters.end() ? nullptr : found->second.stringValue();
        if (!rowID) throw MCPHostError::invalidArgument("Selected address is unavailable");
        for (const auto& row : source->rows()) {
            if (row.id != *rowID || !row.address) continue;
            // Only the environment's clipboard is used here, without the dock window's as a
            // fallback, so a null pointer is reported as a failed copy.
            platform::Clipboard* clipboard = IPWidgetEnvironment::shared().clipboard;
            if (!clipboard ||
                !clipboard->write({{platform::Clipboard::kTextType, bytesFromString(*row.address)}}))
                throw MCPHostError::invalidArgument("Could not copy the address");
            return JSONValue::object({{"submitted", JSONValue::string("copy_address")}});
        }
        throw MCPHostError::invalidArgument("Selected address is unavailable");
    }
    throw MCPHostError::invalidArgument("This widget has no native runtime controls");
}

}  // namespace

void registerIPWidgetType(WidgetRegistry& registry) {
    registry.registerWidget<IPWidget>();
}

void registerIPWidgetViews() {
    registerWidgetView<IPWidget>();
    // The registration is kept for the life of the process. Being a function-local static, it is
    // made once even if this function runs again.
    static auto* const handler = new WidgetRuntimeRegistry::Registration(
        WidgetRuntimeRegistry::shared().registerHandler(IPWidget::metadata().identifier, ipRuntimeAction));
    (void)handler;
    WidgetConfigFamilies::shared().add(configFamily<IPConfiguration>(
        "ip", {IPWidget::metadata().identifier}, "Saving IP configuration: ", LiveChangeKind::storing,
        [](const WidgetConfigPage<IPConfiguration>& page) {
            auto* view = new IPConfigView(page.configuration, page.onChange);
            view->livePreview()->setPlate(page.dockPlate);
            return view;
        }));
}

IPAddressRows& ipWidgetAddressRows() {
    static IPWidgetRows rows;
    return rows;
}

}  // namespace wharfside
