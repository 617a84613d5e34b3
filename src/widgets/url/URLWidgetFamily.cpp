#include "bridge/MCPHostError.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/url/URLConfigView.h"
#include "widgets/url/URLOpening.h"
#include "widgets/url/URLWidget.h"

namespace wharfside {

namespace {

// "open_url": the saved address, normalised, handed to the desktop under the widget's scheme rule.
bridge::JSONValue urlRuntimeAction(const WidgetRuntimeCall& call) {
    using bridge::JSONValue;
    if (call.action != "open_url")
        throw MCPHostError::invalidArgument("This widget has no native runtime controls");
    const std::any configuration = call.widget.configuration();
    const auto* typed = std::any_cast<URLWidgetConfiguration>(&configuration);
    const auto url = typed ? typed->normalizedURL() : std::nullopt;
    if (!url) throw MCPHostError::invalidArgument("Saved URL is invalid");
    // A file's address waits for its file to be looked at where the disk is asked: the opening is
    // then only begun.
    if (const auto rule = urlOpenRuleOfAddress(*url)) {
        if (!openWidgetURLUnder(*url, *rule, URLWidgetEnvironment::shared()))
            throw MCPHostError::invalidArgument("The desktop could not open the saved URL");
    } else {
        openWidgetURL(*url);
    }
    return JSONValue::object({{"submitted", JSONValue::string("open_url")}});
}

}  // namespace

void registerURLWidget(WidgetRegistry& registry) {
    registry.registerWidget<URLWidget>();
}

void registerURLWidgetViews() {
    registerWidgetView<URLWidget>();
    WidgetConfigFamilies::shared().add(configFamily<URLWidgetConfiguration>(
        "url", {URLWidget::metadata().identifier}, "Saving URL configuration: ", LiveChangeKind::storing,
        [](const WidgetConfigPage<URLWidgetConfiguration>& page) {
            return new URLConfigView(page.configuration, page.onChange);
        }));
    static auto* const handler = new WidgetRuntimeRegistry::Registration(
        WidgetRuntimeRegistry::shared().registerHandler(URLWidget::metadata().identifier, urlRuntimeAction));
    (void)handler;
}

}  // namespace wharfside
