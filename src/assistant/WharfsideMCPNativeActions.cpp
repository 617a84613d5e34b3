// The native actions of "wharfside_perform_action": the frame that checks an action's parameters,
// and the actions on items, hot keys, windows, visibility, widgets and the folder opener. Placement
// and the icon library have files of their own.

#include <QCryptographicHash>
#include <algorithm>
#include <filesystem>
#include <set>

#include "assistant/WharfsideMCPAdapter.h"
#include "assistant/WharfsideMCPCatalogue.h"
#include "assistant/WharfsideMCPValidation.h"
#include "bridge/MCPHostError.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/ApplicationEntries.h"
#include "dock/items/DockItemsModel.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/window/CustomWindow.h"
#include "model/AppSettings.h"
#include "model/DockElement.h"
#include "model/DockState.h"
#include "model/FolderOpenerPreference.h"
#include "platform/AccessibilityManager.h"
#include "platform/Applications.h"
#include "platform/DesktopEntries.h"
#include "platform/DesktopEntriesCatalogue.h"
#include "platform/KeyboardShortcuts.h"

namespace wharfside {

namespace fs = std::filesystem;
using bridge::JSONValue;
using namespace assistant;

namespace {

constexpr const char* kItemNotFound = "Saved app, file, or folder not found";

JSONValue completed(const std::string& action) {
    return JSONValue::object({{"completed", JSONValue::string(action)}});
}

// Absent parameters read as an empty object, so actions that take none can leave the member out. A
// member that is present is returned as it stands, whatever its kind; the callers pass it to
// requireObject. The reference points into `arguments` or to the static value, so `arguments` must
// outlive it.
const JSONValue& parametersValue(const JSONValue::Object& arguments) {
    static const JSONValue none = JSONValue::object({});
    const auto found = arguments.find("parameters");
    return found == arguments.end() ? none : found->second;
}

// The element with the id among a dock's elements; none without a model or such an element.
const DockElement* findElement(const DockAppDelegate& delegate, const Uuid& dock, const Uuid& element) {
    // The result points into the model's own element list, so it must not be kept past a change of
    // the dock's elements.
    const DockItemsModel* model = delegate.itemsModel(dock);
    if (!model) return nullptr;
    const auto& elements = model->elements();
    const auto found = std::find_if(elements.begin(), elements.end(),
                                    [&](const DockElement& e) { return e.id() == element; });
    return found == elements.end() ? nullptr : &*found;
}

// Whether `path` lies inside `folder`, compared component by component after "." and ".." are resolved.
bool isInside(const fs::path& path, const fs::path& folder) {
    // Works on the text of the paths alone: "/apps/../x.desktop" becomes "/x.desktop" and is not
    // inside "/apps".
    const fs::path normalPath = path.lexically_normal();
    const fs::path normalFolder = folder.lexically_normal();
    auto p = normalPath.begin();
    for (auto f = normalFolder.begin(); f != normalFolder.end(); ++f, ++p) {
        if (f->empty()) continue;  // the trailing separator of a folder path
        // Whole components are compared, not a text prefix: "/apps-old/x.desktop" is not inside
        // "/apps", because "apps-old" differs from "apps".
        if (p == normalPath.end() || *p != *f) return false;
    }
    // Something of the path must be left over once the folder is used up; "/apps" is not inside
    // "/apps".
    return p != normalPath.end();
}

}  // namespace

// Decides in gateNativeAction whether an item opens without a prompt, so loosening a condition
// here widens what an assistant can start unasked. The item must be stored as an application, its
// absolute path must lead to an application on disk, and it must lie in a standard application
// folder.
bool WharfsideMCPAdapter::isInstalledApplication(const DockItem& item) const {
    if (item.type == DockItemType::folder || !item.isApplication()) return false;
    const fs::path path(item.path);
    if (!path.is_absolute() || !pathStatus(item.path).application) return false;
    // An entry file elsewhere does not count, even if pathStatus reads an application from it.
    const auto folders = standardApplicationFolders();
    return std::any_of(folders.begin(), folders.end(),
                       [&](const fs::path& folder) { return isInside(path, folder); });
}

// Hashes the JSON text of the item as itemObject renders it, giving 64 hexadecimal digits. A
// change to anything that itemObject includes gives another hash, while the element's id may stay
// the same.
std::string WharfsideMCPAdapter::savedItemHash(const DockElement& element) {
    const std::string form = itemObject(element).text();
    return QCryptographicHash::hash(QByteArray::fromStdString(form), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Asks for consent where an action needs it and returns silently where it does not; a refusal
// leaves as an exception. The arguments are not checked against the action's schema here, so each
// value is fetched with a checking helper. Only delete_custom_icon and activate_item are ever put
// to the user by this method.
void WharfsideMCPAdapter::gateNativeAction(const JSONValue::Object& arguments, const JSONValue& call,
                                           const bridge::MCPRequestContext& context) {
    static const std::string tool = "wharfside_perform_action";
    const auto found = arguments.find("action");
    const std::string* action = found == arguments.end() ? nullptr : found->second.stringValue();
    // A missing or non-text action is not reported here; performNativeAction does the schema
    // lookup that refuses unknown names.
    if (!action) return;
    if (*action == "delete_custom_icon") {
        // Checked before the prompt, so that the user is not asked to approve a deletion that
        // would be refused anyway.
        ensureCustomIconUnused(requiredUUID(requireObject(parametersValue(arguments)), "icon_id"));
        consent().authorize(tool, call, context);
    } else if (*action == "activate_item") {
        const auto window = dockWindow(arguments);
        const Uuid item = requiredUUID(requireObject(parametersValue(arguments)), "item_id");
        // A missing element or a widget gives no prompt below: there is nothing to open, and
        // openItem answers with kItemNotFound.
        const DockElement* element = findElement(requireDelegate(), window->dockState().id(), item);
        // What the opening needs of the disk is learnt before the user is asked: the call runs again
        // from the start once it is, and an approval is given once.
        if (element && element->item()) (void)pathStatus(element->item()->path);
        // Only applications installed for the desktop start unasked: any other file, an entry
        // file an assistant could have written, runs what it names once opened.
        if (!element || !element->item() || element->item()->type == DockItemType::folder ||
            isInstalledApplication(*element->item()))
            return;
        // Consent is asked for the arguments plus the hash of the saved item, so the request
        // differs once another path or content is saved under the same item id. The assignment
        // replaces a "_savedItemHash" the caller may have sent itself.
        JSONValue::Object approval = arguments;
        approval["_savedItemHash"] = JSONValue::string(savedItemHash(*element));
        consent().authorize(tool, JSONValue::object(approval), context);
    }
}

// Checks the action name, then the parameter names, then the values, and only then dispatches. The
// branches and the methods they call rely on that order: changeHotkey and placeDock, for example,
// dereference required parameters without testing them again.
JSONValue WharfsideMCPAdapter::performNativeAction(const JSONValue::Object& arguments) {
    const auto found = arguments.find("action");
    const std::string action =
        found != arguments.end() && found->second.stringValue() ? *found->second.stringValue() : "";
    const JSONValue& parameters = parametersValue(arguments);
    const JSONValue::Object& values = requireObject(parameters);
    const auto schemas = nativeActionSchemas();
    const auto schema = schemas.find(action);
    if (schema == schemas.end()) throw MCPHostError::invalidArgument("Unknown action or parameters");
    // Unknown parameter names are refused before validateArgument runs, so they get the same
    // message as an unknown action. An action whose schema has no "properties" accepts no
    // parameters at all.
    const JSONValue* properties = schema->second["properties"];
    for (const auto& [key, value] : values)
        if (!properties || !(*properties)[key])
            throw MCPHostError::invalidArgument("Unknown action or parameters");
    validateArgument(parameters, schema->second, "parameters");

    // The settings service's setters apply at once, so the action's effect is complete when it answers.
    std::optional<DockSettingsService::AutomationBatch> batch;
    // The batch stays open until this method returns and so spans whichever branch runs. It is
    // optional because some actions can be answered without a dock context.
    if (c_.dock) batch.emplace(c_.dock->settings());

    if (action == "activate_item" || action == "reveal_item") return openItem(action, arguments, values);
    if (action == "set_hotkey" || action == "clear_hotkey") return changeHotkey(action, arguments, values);
    if (action == "open_manager") {
        requireDelegate().showManagementWindow(std::nullopt, DockManagementDestination::items);
        return completed(action);
    }
    if (action == "open_settings") {
        // The category may be left out; the page is then "General".
        const JSONValue* category = values.count("category") ? &values.at("category") : nullptr;
        const std::string page = category && category->stringValue() ? *category->stringValue() : "General";
        // Called for its check alone; the delegate is not used in this branch.
        requireDelegate();
        if (!c_.showSettingsWindow) throw MCPHostError::invalidArgument(kNotReady);
        c_.showSettingsWindow(page);
        return completed(action);
    }
    if (action == "open_accessibility_settings") {
        if (c_.accessibility) c_.accessibility->openAccessibilitySettings();
        return completed(action);
    }
    // This desktop lets every program read the screen: there is no privacy page to open.
    if (action == "open_screen_recording_settings") return completed(action);
    if (action == "show_dock" || action == "hide_dock" || action == "toggle_collapse") {
        // For the two visibility actions the comparison below is itself the wanted state:
        // show_dock passes true, hide_dock false.
        const Uuid dock = dockWindow(arguments)->dockState().id();
        if (action == "toggle_collapse")
            c_.dock->settings().toggleCollapsed(dock);
        else
            c_.dock->settings().setVisibility(action == "show_dock", dock);
        return completed(action);
    }
    // set_position has no branch here, because its result arrives later through the callbacks of
    // setPosition, while this method returns its answer directly.
    if (action == "assign_screen" || action == "remove_screen_assignment" ||
        action == "clear_screen_assignments" || action == "reorder_docks")
        return placeDock(action, arguments, values);
    if (action == "configure_widget") {
        const auto window = dockWindow(arguments);
        const Uuid item = requiredUUID(values, "item_id");
        const Uuid dock = window->dockState().id();
        // An id that names an app, file or folder is refused like an unknown one, since only
        // widgets have settings to open.
        const DockElement* element = findElement(requireDelegate(), dock, item);
        if (!element || !element->widget()) throw MCPHostError::invalidArgument("Widget not found");
        // The window stores what its user saves into the widget of this dock.
        requireDelegate().openWidgetSettings(item, dock);
        return completed(action);
    }
    if (action == "set_folder_opener") {
        const std::string bundle = requiredText(values, "bundle_id");
        // The same set of entries serves the lookup and the building of the preference, so both
        // see the same applications. kFinderIdentifier is accepted without a lookup, as it need
        // not match a desktop entry.
        const auto applications = platform::DesktopEntriesCatalogue::shared().entries();
        if (bundle != FolderOpenerPreference::kFinderIdentifier && !applications->find(bundle))
            throw MCPHostError::invalidArgument("Application is not installed");
        if (!c_.appSettings) throw MCPHostError::invalidArgument(kNotReady);
        c_.appSettings->setFolderOpenerPreference(
            FolderOpenerPreference::forBundleIdentifier(bundle, *applications));
        return completed(action);
    }
    // What remains are the icon actions. runIconAction treats a name other than listing, importing
    // or deleting as a rename, so an action newly added to the schemas needs its own branch above
    // this line.
    return runIconAction(action, values);
}

JSONValue WharfsideMCPAdapter::openItem(const std::string& action, const JSONValue::Object& arguments,
                                        const JSONValue::Object& parameters) {
    const auto window = dockWindow(arguments);
    const Uuid item = requiredUUID(parameters, "item_id");
    const DockElement* element = findElement(requireDelegate(), window->dockState().id(), item);
    if (!element || !element->item()) throw MCPHostError::invalidArgument(kItemNotFound);
    // Copied, so that the opening below does not depend on the element staying in the model.
    const std::string path = element->item()->path;
    platform::Applications* applications = c_.dock->services.applications;
    if (!applications) throw MCPHostError::invalidArgument(kNotReady);
    // Revealing hands the path on without asking for its status, and gateNativeAction does not
    // prompt for it.
    if (action == "reveal_item") {
        applications->reveal(path);
        return completed(action);
    }
    // Only LaunchError is turned into an answer for the assistant; whatever else is thrown inside,
    // by pathStatus for instance, passes through unchanged.
    try {
        // A desktop entry starts its application; any other file opens with its default one.
        if (const auto& entry = pathStatus(path).application)
            applications->launchEntry(*entry);
        else
            applications->open({path});
    } catch (const platform::LaunchError&) {
        throw MCPHostError::invalidArgument("The desktop could not open this item");
    }
    return completed(action);
}

// Handles setting and clearing in one path: for clear_hotkey `shortcut` stays empty, which removes
// the stored keys and switches the hot key off. All refusals come before the first store, so a
// refused call leaves the dock's hot key as it was.
JSONValue WharfsideMCPAdapter::changeHotkey(const std::string& action, const JSONValue::Object& arguments,
                                            const JSONValue::Object& parameters) {
    const auto window = dockWindow(arguments);
    DockState& state = window->dockState();
    std::optional<platform::KeyboardShortcut> shortcut;
    if (action == "set_hotkey") {
        std::vector<std::string> names;
        for (const auto& name : *parameters.at("modifiers").arrayValue())
            names.push_back(*name.stringValue());
        // The set drops repeats, so a difference in size reveals them: "command" given twice makes
        // 2 names but 1 distinct one. "shift" alone passes that test but fails hasMain.
        const std::set<std::string> distinct(names.begin(), names.end());
        const bool hasMain =
            distinct.count("command") || distinct.count("control") || distinct.count("option");
        if (distinct.size() != names.size() || !hasMain)
            throw MCPHostError::invalidArgument(
                "Use Command, Control, or Option with the key; duplicate modifiers are invalid");
        // The flags stand in the order control, option, shift, command; "command" with "shift"
        // gives false, false, true, true.
        shortcut = platform::KeyboardShortcut{static_cast<int>(*parameters.at("key_code").numberValue()),
                                              {distinct.count("control") > 0, distinct.count("option") > 0,
                                               distinct.count("shift") > 0, distinct.count("command") > 0}};
    }

    DockAppDelegate& delegate = requireDelegate();
    platform::KeyboardShortcuts* shortcuts = c_.dock->services.keyboardShortcuts;
    if (!shortcuts) throw MCPHostError::invalidArgument(kNotReady);
    // The dock itself is skipped, so setting its present shortcut again is allowed. Clearing skips
    // the whole search, having no keys that could collide.
    if (shortcut)
        for (const auto& other : delegate.docks())
            if (other && other->dockState().id() != state.id() &&
                shortcuts->shortcut(other->dockState().hotkeyShortcutName()) == shortcut)
                throw MCPHostError::invalidArgument("This shortcut is already assigned to another dock");

    // The registration comes last because it is given only the dock's id; the keys and the enabled
    // flag must already be stored by then.
    shortcuts->setShortcut(state.hotkeyShortcutName(), shortcut);
    state.setHotkeyEnabled(shortcut.has_value());
    requireDelegate().updateHotkeyRegistration(state.id());
    return dockObject(*window);
}

}  // namespace wharfside
