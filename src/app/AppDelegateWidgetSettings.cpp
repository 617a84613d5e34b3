// The configuration window of a widget and the rebuilding of a widget with a new configuration.
#include <nlohmann/json.hpp>

#include <algorithm>

#include "app/AppDelegate.h"
#include "app/MainThreadWork.h"
#include "app/WidgetConfigurationEncoding.h"
#include "dock/items/DockItemsModel.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "ui/management/DockItemsTab.h"
#include "widgets/core/WidgetConfigSheet.h"
#include "widgets/core/WidgetConfigWindowController.h"

namespace wharfside {

namespace {

const platform::Log widgetSettingsLog{"AppDelegate"};

Json objectOf(const Bytes& bytes) {
    try {
        Json value = parseJson(stringFromBytes(bytes));
        if (value.is_object()) return value;
    } catch (const std::exception&) {
    }
    return Json::object();
}

// What a settings window's state has that its earlier one had not: the fields it set, with their
// values, and the fields it left out.
struct FieldEdits {
    Json set = Json::object();
    std::vector<std::string> cleared;
    bool empty() const { return set.empty() && cleared.empty(); }
};

FieldEdits fieldEdits(const Json& before, const Json& after) {
    FieldEdits edits;
    for (const auto& [key, value] : after.items())
        if (!before.contains(key) || before[key] != value) edits.set[key] = value;
    for (const auto& [key, value] : before.items())
        if (!after.contains(key)) edits.cleared.push_back(key);
    return edits;
}

// The window's configurations as it handed them on: the one it opened with, and its last.
struct WindowStates {
    Bytes opened;
    Bytes handedOn;
};

}  // namespace

std::optional<std::any> AppDelegate::windowEditOfLiveWidget(const Uuid& widgetId, const Uuid& dock,
                                                            const Bytes& since,
                                                            const std::any& configuration) {
    const auto live = widget(widgetId, dock);
    if (!live) return configuration;
    const auto edited = live->encodeConfigurationValue(configuration);
    if (!edited) return configuration;
    const FieldEdits edits = fieldEdits(objectOf(since), objectOf(*edited));
    if (edits.empty()) return std::nullopt;
    Json merged;
    try {
        merged = objectOf(live->encodeOwnConfiguration());
    } catch (const EncodeError&) {
        return configuration;
    }
    for (const auto& [key, value] : edits.set.items()) merged[key] = value;
    for (const auto& key : edits.cleared) merged.erase(key);
    const auto factory = c_.widgets.factory(live->metadata().identifier);
    if (!factory) return configuration;
    const AnyDockWidget rebuilt = (*factory)(widgetId, bytesFromString(writeJson(merged)));
    // Fields that make no configuration together: the window's own state is the nearest.
    if (rebuilt.unreadableConfiguration()) return configuration;
    return rebuilt.configuration();
}

void AppDelegate::showWidgetConfigWindow(const AnyDockWidget& widget, const Uuid& widgetId, const Uuid& dock,
                                         WidgetConfigurationCallback onConfigChange,
                                         WidgetConfigurationCallback onSave) {
    widgetSettingsLog.info("showWidgetConfigWindow called for widget: " + widget.metadata().displayName);
    if (const auto previous = std::exchange(widgetConfigWindowController_, nullptr)) previous->close();
    // A window hands on what the user changed in it, merged into the widget as it is by then: what
    // the widget changed of itself meanwhile (a count, a hidden entry, a dropped file) stays. A live
    // change or Cancel hands on what changed since its last; Save all the user changed since it opened.
    auto states = std::make_shared<WindowStates>();
    try {
        states->opened = states->handedOn = widget.encodeOwnConfiguration();
    } catch (const EncodeError&) {
    }
    const auto edited = [weak = std::weak_ptr(self_), widget, widgetId, dock, states](
                            WidgetConfigurationCallback apply, bool sinceOpening) {
        return [=](const std::any& configuration) {
            std::optional<std::any> merged = configuration;
            if (const auto self = weak.lock())
                merged = (*self)->windowEditOfLiveWidget(
                    widgetId, dock, sinceOpening ? states->opened : states->handedOn, configuration);
            if (const auto handed = widget.encodeConfigurationValue(configuration))
                states->handedOn = *handed;
            if (!merged) {
                widgetSettingsLog.info("Widget configuration unchanged for widget " + widgetId.toString());
                return;
            }
            if (apply) apply(*merged);
        };
    };
    widgetConfigWindowController_ = std::make_shared<WidgetConfigWindowController>(
        widget, widgetId, dock, edited(std::move(onConfigChange), false), edited(std::move(onSave), true),
        c_.defaults);
    // Previews are drawn on the plate the widget is drawn on.
    for (const auto& window : docks_)
        if (window->dockState().id() == dock)
            if (WidgetConfigSheet* sheet = widgetConfigWindowController_->sheet())
                sheet->setDockPlate(dockPlatePreviewColor(window->dockState()));
    widgetConfigWindowController_->showWindow();
    widgetSettingsLog.info("Widget config window shown");
}

void AppDelegate::openWidgetSettings(const Uuid& widgetId, const Uuid& dock) {
    onMainThread(self_, [widgetId, dock](AppDelegate& self) {
        const auto found = self.widget(widgetId, dock);
        if (!found) {
            widgetSettingsLog.info("⚠️ Unable to locate widget " + widgetId.toString() + " in dock " +
                                   dock.toString() + " for settings");
            return;
        }
        widgetSettingsLog.info("Opening widget settings for " + found->metadata().displayName +
                               " (widget: " + widgetId.toString() + ") in dock " + dock.toString());
        // Live changes and the save both reach the dock; nothing once the delegate is gone.
        const auto apply = [weak = std::weak_ptr(self.self_), widgetId, dock](const std::any& configuration) {
            if (const auto delegate = weak.lock())
                (*delegate)->updateWidgetConfiguration(configuration, widgetId, dock);
        };
        self.showWidgetConfigWindow(*found, widgetId, dock, apply, apply);
    });
}

std::optional<AnyDockWidget> AppDelegate::widget(const Uuid& widgetId, const Uuid& dock) const {
    const auto model = dockData_.find(dock);
    if (model == dockData_.end()) return std::nullopt;
    for (const auto& element : model->second->elements())
        if (const auto* widget = element.widget(); widget && widget->id() == widgetId) return *widget;
    return std::nullopt;
}

void AppDelegate::updateWidgetConfiguration(const std::any& configuration, const Uuid& widgetId,
                                            const Uuid& dock) {
    widgetSettingsLog.info("updateWidgetConfiguration for widget " + widgetId.toString() + " in dock " +
                           dock.toString());
    const auto model = dockData_.find(dock);
    if (model == dockData_.end()) {
        widgetSettingsLog.info("⚠️ No elements found for dock " + dock.toString());
        return;
    }
    auto elements = model->second->elements();
    const auto found = std::find_if(elements.begin(), elements.end(), [&](const DockElement& element) {
        return element.isWidget() && element.id() == widgetId;
    });
    if (found == elements.end()) {
        widgetSettingsLog.info("⚠️ Widget " + widgetId.toString() + " not found in dock " +
                               dock.toString());
        return;
    }
    auto rebuilt = recreateWidget(*found->widget(), configuration);
    if (!rebuilt) {
        widgetSettingsLog.error("❌ Failed to recreate widget " + widgetId.toString() +
                                " with new configuration (type: " + unqualifiedTypeName(configuration) + ")");
        return;
    }
    // A choice of what was chosen already, or the sheet's Cancel handing back what it loaded: the dock
    // and its file stay as they are.
    if (found->widget()->hasSameConfiguration(*rebuilt)) {
        widgetSettingsLog.info("Widget configuration unchanged for widget " + widgetId.toString());
        return;
    }
    const auto index = found - elements.begin();
    // An open stack panel follows, whichever way the settings changed (the dock's menu, the Manager).
    if (const auto panel = DockItemsTab::panelUpdateTarget(found->widget()->metadata().identifier, widgetId))
        panel->refreshPanel(configuration, c_.widgetPanels);
    *found = DockElement(std::move(*rebuilt));
    widgetSettingsLog.info("✅ Updated widget configuration at index " + std::to_string(index));
    updateDockElements(std::move(elements), dock, false);
    // Every widget's change is announced under this name; the Stripe widget acts on its own id only.
    // Announced once the dock shows the new configuration, so the widget's data source has it.
    c_.notifications.post("StripeWidgetConfigurationDidChange", nullptr, {{"widgetId", widgetId.toString()}});
    widgetSettingsLog.info("Posted config change notification for widget " + widgetId.toString());
}

std::optional<AnyDockWidget> AppDelegate::recreateWidget(const AnyDockWidget& widget,
                                                         const std::any& configuration) {
    const std::string& identifier = widget.metadata().identifier;
    const auto data = encodeWidgetConfiguration(configuration, identifier);
    if (!data) {
        widgetSettingsLog.error("❌ Failed to encode configuration for widget " + widget.id().toString() +
                                " (" + identifier + ")");
        return std::nullopt;
    }
    const auto factory = c_.widgets.factory(identifier);
    if (!factory) {
        widgetSettingsLog.error("❌ WidgetRegistry failed to recreate widget " + widget.id().toString() +
                                " (" + identifier + ")");
        return std::nullopt;
    }
    return (*factory)(widget.id(), *data);
}

std::optional<Bytes> AppDelegate::encodeWidgetConfiguration(const std::any& configuration,
                                                            const std::string& identifier) {
    using Failure = WidgetConfigurationEncoding::Failure;
    auto encoded = encodeWidgetConfigurationForIdentifier(configuration, identifier);
    if (encoded.failure == Failure::typeMismatch)
        widgetSettingsLog.error("❌ Configuration type mismatch for " + encoded.row->traceName +
                                " widget: " + unqualifiedTypeName(configuration));
    else if (encoded.failure == Failure::unknownIdentifier)
        widgetSettingsLog.info("⚠️ Unknown widget identifier '" + identifier +
                               "' for configuration encoding");
    return std::move(encoded.data);
}

}  // namespace wharfside
