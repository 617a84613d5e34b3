// The dock tools and the JSON forms in which the host reports docks and their elements.

#include <algorithm>
#include <set>

#include "assistant/WharfsideMCPAdapter.h"
#include "assistant/WharfsideMCPDockSettings.h"
#include "assistant/WharfsideMCPValidation.h"
#include "bridge/MCPHostError.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/window/CustomWindow.h"
#include "model/DockElement.h"
#include "model/DockState.h"
#include "platform/JsonCoding.h"
#include "platform/KeyboardShortcuts.h"

namespace wharfside {

using bridge::JSONValue;
using namespace assistant;

namespace {

JSONValue optionalText(const std::optional<std::string>& value) {
    return value ? JSONValue::string(*value) : JSONValue::null();
}

// The modifier mask of the classic key-event interface that stored shortcuts are reported in.
int carbonModifiers(const platform::ShortcutModifiers& modifiers) {
    return (modifiers.command ? 0x100 : 0) | (modifiers.shift ? 0x200 : 0) | (modifiers.option ? 0x800 : 0) |
           (modifiers.control ? 0x1000 : 0);
}

std::set<Uuid> dockIds(const DockAppDelegate& delegate) {
    std::set<Uuid> ids;
    for (const auto& window : delegate.docks())
        if (window) ids.insert(window->dockState().id());
    return ids;
}

}  // namespace

DockAppDelegate* WharfsideMCPAdapter::delegate() const {
    return c_.dock ? c_.dock->delegate : nullptr;
}

DockAppDelegate& WharfsideMCPAdapter::requireDelegate() const {
    DockAppDelegate* found = delegate();
    if (!found) throw MCPHostError::invalidArgument(kNotReady);
    return *found;
}

JSONValue WharfsideMCPAdapter::itemObject(const DockElement& element) {
    if (const auto* widget = element.widget()) {
        const Bytes configuration = widget->encodeConfiguration();
        return JSONValue::object({{"id", JSONValue::string(widget->id().toString())},
                                  {"kind", JSONValue::string("widget")},
                                  {"widget_type", JSONValue::string(widget->metadata().identifier)},
                                  {"name", JSONValue::string(widget->metadata().displayName)},
                                  {"configuration", JSONValue::parse(std::string_view(
                                                        reinterpret_cast<const char*>(configuration.data()),
                                                        configuration.size()))}});
    }
    const DockItem& item = *element.item();
    const char* kind = item.type == DockItemType::folder ? "folder"
                       : item.isApplication()            ? "application"
                                                         : "file";
    return JSONValue::object(
        {{"id", JSONValue::string(item.id.toString())},
         {"kind", JSONValue::string(kind)},
         {"name", JSONValue::string(item.name)},
         {"path", JSONValue::string(item.path)},
         {"customDisplayName", JSONValue::string(item.customDisplayName.value_or(""))},
         {"customVisibleName", JSONValue::string(item.customVisibleName.value_or(""))},
         {"displayNameMode", JSONValue::string(std::string(toRaw(item.displayNameMode)))},
         {"iconTintColor", optionalText(item.iconTintColor)},
         {"alwaysDisplayName", JSONValue::boolean(item.alwaysDisplayName)},
         {"hideFileExtension", JSONValue::boolean(item.hideFileExtension)},
         {"customIconId",
          item.customIconId ? JSONValue::string(item.customIconId->toString()) : JSONValue::null()},
         {"folderOpenWithAppBundleID", optionalText(item.folderOpenWithAppBundleID)},
         {"folderBrowser", JSONValue::fromJson(encodeJson(item.folderBrowser))}});
}

JSONValue WharfsideMCPAdapter::dockObject(CustomWindow& window) const {
    const DockState& state = window.dockState();
    const Rect frame = window.frame();
    const JSONValue position = JSONValue::object(
        {{"mode", JSONValue::string(state.mode() == DockMode::fixed ? "fixed" : "floating")},
         {"edge", state.pinnedEdge() ? JSONValue::string(std::string(toRaw(*state.pinnedEdge())))
                                     : JSONValue::null()},
         {"screen_id", optionalText(state.screenId)},
         {"x", JSONValue::number(frame.origin.x)},
         {"y", JSONValue::number(frame.origin.y)}});

    JSONValue hotkey;
    if (auto* shortcuts = c_.dock ? c_.dock->services.keyboardShortcuts : nullptr)
        if (const auto shortcut = shortcuts->shortcut(state.hotkeyShortcutName()))
            hotkey = JSONValue::object(
                {{"carbonKeyCode", JSONValue::number(shortcut->keyCode)},
                 {"carbonModifiers", JSONValue::number(carbonModifiers(shortcut->modifiers))}});

    JSONValue::Array items;
    if (const DockItemsModel* model = requireDelegate().itemsModel(state.id()))
        for (const auto& element : model->elements()) items.push_back(itemObject(element));
    // Widgets of types this version cannot read, in their stored places: reachable by id, never
    // configured from here.
    const auto isUnread = [](const JSONValue& item) { return item["readable"] != nullptr; };
    for (const auto& unread : requireDelegate().unreadWidgets(state.id())) {
        auto at = items.begin();
        if (unread.after) {
            at = std::find_if(items.begin(), items.end(), [&](const JSONValue& item) {
                const JSONValue* id = item["id"];
                return id && id->stringValue() && *id->stringValue() == unread.after->toString();
            });
            if (at != items.end()) ++at;
        }
        // After the ones kept before it in the same place.
        while (at != items.end() && isUnread(*at)) ++at;
        items.insert(at, JSONValue::object({{"id", JSONValue::string(unread.id.toString())},
                                            {"kind", JSONValue::string("widget")},
                                            {"widget_type", JSONValue::string(unread.widgetIdentifier)},
                                            {"name", JSONValue::string(unread.widgetIdentifier)},
                                            {"readable", JSONValue::boolean(false)}}));
    }

    return JSONValue::object(
        {{"id", JSONValue::string(state.id().toString())},
         {"settings", settingsSnapshot(window, dockSettingsFields())},
         {"position", position},
         {"hotkey", hotkey},
         {"screen_assignments", JSONValue::fromJson(encodeJson(state.screenAssignments()))},
         {"items", JSONValue::array(std::move(items))}});
}

JSONValue WharfsideMCPAdapter::dockObjects(const std::vector<std::shared_ptr<CustomWindow>>& windows) const {
    JSONValue::Array docks;
    for (const auto& window : windows)
        if (window) docks.push_back(dockObject(*window));
    return JSONValue::array(std::move(docks));
}

JSONValue WharfsideMCPAdapter::listDocks(const JSONValue::Object& arguments) const {
    const auto docks = requireDelegate().docks();
    const auto member = [&](const char* key) { return memberOf(arguments, key); };
    // Without paging, the whole list as it always was.
    if (!member("limit") && !member("cursor") && !member("summary")) return dockObjects(docks);

    std::size_t first = 0;
    if (member("cursor")) {
        const Uuid cursor = requiredUUID(arguments, "cursor");
        const auto found = std::find_if(docks.begin(), docks.end(), [&](const auto& window) {
            return window && window->dockState().id() == cursor;
        });
        if (found == docks.end())
            throw MCPHostError::invalidArgument(
                "The dock the cursor names is gone; list again without a cursor");
        first = static_cast<std::size_t>(found - docks.begin());
    }
    const JSONValue* limit = member("limit");
    const std::size_t count =
        limit && limit->numberValue() ? static_cast<std::size_t>(*limit->numberValue()) : docks.size();
    const bool summary = member("summary") && member("summary")->boolValue().value_or(false);

    JSONValue::Array page;
    std::size_t at = first;
    for (; at < docks.size() && page.size() < count; ++at) {
        if (!docks[at]) continue;
        CustomWindow& window = *docks[at];
        if (!summary) {
            page.push_back(dockObject(window));
            continue;
        }
        const DockState& state = window.dockState();
        const DockItemsModel* model = requireDelegate().itemsModel(state.id());
        const std::size_t items =
            (model ? model->elements().size() : 0) + requireDelegate().unreadWidgets(state.id()).size();
        page.push_back(JSONValue::object({{"id", JSONValue::string(state.id().toString())},
                                          {"name", JSONValue::string(state.customName())},
                                          {"item_count", JSONValue::number(static_cast<double>(items))}}));
    }
    while (at < docks.size() && !docks[at]) ++at;
    return JSONValue::object(
        {{"docks", JSONValue::array(std::move(page))},
         {"next_cursor", at < docks.size() ? JSONValue::string(docks[at]->dockState().id().toString())
                                           : JSONValue::null()}});
}

std::shared_ptr<CustomWindow> WharfsideMCPAdapter::newDockWindow(
    const std::vector<std::shared_ptr<CustomWindow>>& windows, const std::set<Uuid>& excluding) {
    for (const auto& window : windows)
        if (window && !excluding.count(window->dockState().id())) return window;
    return nullptr;
}

std::shared_ptr<CustomWindow> WharfsideMCPAdapter::createDock() {
    const std::set<Uuid> before = dockIds(requireDelegate());
    requireDelegate().createNewDock();
    auto created = newDockWindow(requireDelegate().docks(), before);
    if (!created) throw MCPHostError::invalidArgument("Dock creation failed");
    return created;
}

JSONValue WharfsideMCPAdapter::runDockTool(const std::string& name, const JSONValue::Object& arguments,
                                           const JSONValue& call, const bridge::MCPRequestContext& context) {
    static const JSONValue missing = JSONValue::object({});
    const auto settingsPatch = [&]() -> const JSONValue::Object& {
        const auto found = arguments.find("settings");
        return requireObject(found == arguments.end() ? missing : found->second);
    };

    if (name == "wharfside_list_docks") return listDocks(arguments);
    if (name == "wharfside_get_dock") return dockObject(*dockWindow(arguments));
    if (name == "wharfside_create_dock") {
        const JSONValue::Object& patch = settingsPatch();
        validateSettingsPatch(patch, dockSettingsFields());
        const auto window = createDock();
        applyDockSettingsPatch(patch, *window);
        return dockObject(*window);
    }
    if (name == "wharfside_update_dock") {
        const auto window = dockWindow(arguments);
        applyDockSettingsPatch(settingsPatch(), *window);
        return dockObject(*window);
    }
    if (name == "wharfside_delete_dock") {
        dockWindow(arguments);
        consent().authorize(name, call, context);
        const auto window = dockWindow(arguments);
        const std::string id = window->dockState().id().toString();
        requireDelegate().removeDock(*window);
        return JSONValue::object({{"deleted", JSONValue::string(id)}});
    }
    // Duplicating.
    const auto source = dockWindow(arguments);
    const std::set<Uuid> before = dockIds(requireDelegate());
    requireDelegate().duplicateDock(source->dockState().id());
    const auto copy = newDockWindow(requireDelegate().docks(), before);
    if (!copy) throw MCPHostError::invalidArgument("Dock could not be duplicated");
    return dockObject(*copy);
}

}  // namespace wharfside
