// The element builder: an assistant's item object, checked against the file system, the icon
// library and the widget registry, made into a dock element.

#include <QString>
#include <filesystem>

#include "assistant/WharfsideMCPAdapter.h"
#include "assistant/WharfsideMCPCatalogue.h"
#include "assistant/WharfsideMCPValidation.h"
#include "assistant/WharfsideMCPWidgets.h"
#include "bridge/ConfigurationPatch.h"
#include "bridge/MCPHostError.h"
#include "dock/context/DockContext.h"
#include "dock/items/ApplicationEntries.h"
#include "model/CustomIconManager.h"
#include "model/DockElement.h"
#include "model/WidgetRegistry.h"
#include "platform/DesktopEntries.h"
#include "platform/FileIcons.h"
#include "platform/JsonCoding.h"

namespace wharfside {

namespace fs = std::filesystem;
using bridge::JSONValue;
using namespace assistant;

namespace {

[[noreturn]] void fail(const std::string& message) {
    throw MCPHostError::invalidArgument(message);
}

std::optional<std::string> optionalString(const JSONValue::Object& object, const char* key) {
    const JSONValue* value = memberOf(object, key);
    const std::string* text = value ? value->stringValue() : nullptr;
    return text ? std::optional(*text) : std::nullopt;
}

// The settings as asked for, applied over `current`: every value must come through the browser's
// own reading unchanged.
FolderBrowserSettings folderBrowserSettings(const JSONValue& requested,
                                            const FolderBrowserSettings& current) {
    const JSONValue::Object& patch = requireObject(requested);
    const Json merged =
        bridge::mergeConfigurationPatch(JSONValue::object(patch).toJson(), encodeJson(current));
    const auto settings = decodeJson<FolderBrowserSettings>(merged);
    bridge::validateConfigurationPatch(merged, encodeJson(settings), "configuration");
    return settings;
}

}  // namespace

const WidgetRegistry& WharfsideMCPAdapter::widgets() const {
    return c_.widgets ? *c_.widgets : WidgetRegistry::shared();
}

DockElement WharfsideMCPAdapter::makeElement(const JSONValue::Object& item,
                                             const DockElement* existing) const {
    if (!facts_) {
        std::optional<DockElement> made;
        runNow([&] { made = makeElement(item, existing); });
        return *made;
    }
    // 1-2. Known keys only; the base is the existing element's form with the object over it.
    const JSONValue::Object properties = itemPropertiesSchema();
    for (const auto& [key, value] : item)
        if (!properties.count(key)) fail("Unknown item setting");
    JSONValue::Object base;
    if (existing) {
        base = *itemObject(*existing).objectValue();
        base.erase("id");
    }
    for (const auto& [key, value] : item)
        if (key != "configuration") base.insert_or_assign(key, value);

    // 3-5. The kind, the id, and no change of kind or family.
    const std::string kind = requiredText(base, "kind");
    const Uuid id = existing ? existing->id() : Uuid::generate();
    if (existing) {
        const JSONValue current = itemObject(*existing);
        const std::string* currentKind = current["kind"] ? current["kind"]->stringValue() : nullptr;
        if (!currentKind || *currentKind != kind) fail("Remove and add an item to change its kind");
        if (kind == "widget" &&
            optionalString(base, "widget_type") != optionalString(*current.objectValue(), "widget_type"))
            fail("Remove and add a widget to change its family");
    }

    if (kind != "widget") return makeItem(kind, item, base, id, existing);

    for (const auto& [key, value] : item)
        if (key != "kind" && key != "widget_type" && key != "configuration")
            fail("Widget items accept kind, widget_type and configuration only");
    const std::string type = requiredText(base, "widget_type");
    return buildWidget(widgets(), type, id, existing ? existing->widget() : nullptr,
                       memberOf(item, "configuration"), pathLook());
}

DockItem WharfsideMCPAdapter::makeItem(const std::string& kind, const JSONValue::Object& item,
                                       const JSONValue::Object& base, const Uuid& id,
                                       const DockElement* existing) const {
    // 1-2. An application, folder or file, without widget fields.
    if (kind != "application" && kind != "folder" && kind != "file") fail("Unsupported item kind");
    if (item.count("widget_type") || item.count("configuration"))
        fail("Widget fields are not valid for an app or folder");

    // 3-5. An absolute path that exists, standardised; what it holds as the disk said it.
    const std::string expanded = expandingTilde(requiredPath(base, "path"));
    if (expanded.front() != '/' || characterCount(expanded) > 4096) fail("Use an absolute local path");
    const PathStatus& status = pathStatus(expanded);
    if (!status.exists) fail("Item path does not exist");
    const bool isDirectory = status.isDirectory;
    const std::string path = platform::FileIcons::standardizedPath(expanded);

    // 6-7. The kind must suit what the path holds: an application's entry file is one of type
    // Application whose name gives its identifier.
    std::optional<platform::DesktopEntry> application;
    if (kind == "application") {
        if (status.application && !desktopEntryIdentifier(path).empty()) application = status.application;
        if (!application) fail("Path is not an application bundle");
    }
    if (kind == "file" && isDirectory) fail("Use application or folder kind for a directory");
    if (kind == "folder" && !isDirectory) fail("Path is not a folder");

    // 8-13. Display options, icon, tint and browser settings.
    for (const char* key : {"alwaysDisplayName", "hideFileExtension"})
        if (const JSONValue* value = memberOf(base, key)) validateBoolean(*value);
    for (const char* key : {"name", "customDisplayName", "customVisibleName"})
        if (const JSONValue* value = memberOf(base, key)) validateText(*value, 200);
    const auto mode =
        fromRaw<FolderDisplayNameMode>(optionalString(base, "displayNameMode").value_or("name"));
    if (!mode) fail("Invalid displayNameMode");

    std::optional<Uuid> customIcon;
    if (const JSONValue* value = memberOf(base, "customIconId"); value && !value->isNull()) {
        const std::string* text = value->stringValue();
        customIcon = text ? Uuid::parse(*text) : std::nullopt;
        const auto& icons =
            c_.customIcons ? c_.customIcons->library().items : std::vector<CustomIconLibraryItem>{};
        if (!customIcon || std::none_of(icons.begin(), icons.end(),
                                        [&](const CustomIconLibraryItem& i) { return i.id == *customIcon; }))
            fail("Custom icon not found in the native library");
    }
    std::optional<std::string> tint;
    if (const JSONValue* value = memberOf(base, "iconTintColor"); value && !value->isNull()) {
        validateColorHex(*value);
        tint = *value->stringValue();
    }
    // A partial browser object changes only what it names: the item's own settings underneath, the
    // defaults for a new item.
    const DockItem* previous = existing ? existing->item() : nullptr;
    FolderBrowserSettings browser = previous ? previous->folderBrowser : FolderBrowserSettings{};
    if (const JSONValue* value = memberOf(base, "folderBrowser"))
        browser = folderBrowserSettings(*value, browser);

    // 14. The item. Applications are named as the desktop names them, like dropped ones.
    std::string name;
    if (const auto given = optionalString(base, "name"))
        name = *given;
    else if (application && !application->name().empty())
        name = application->name();
    else
        name = path == "/" ? path : deletingPathExtension(fs::path(path).filename().string());
    DockItem result(name, path, kind == "folder" ? DockItemType::folder : DockItemType::application,
                    application ? std::optional(desktopEntryIdentifier(path)) : std::nullopt, id);
    // The desktop's picture when it is known; else the item's view shows it once read.
    if (c_.dock && c_.dock->services.icons) result.icon = c_.dock->services.icons->iconIfKept(path);
    if (previous) {
        result.notificationCount = previous->notificationCount;
        result.isRunning = previous->isRunning;
        result.networkURL = previous->networkURL;
    }
    result.customDisplayName = optionalString(base, "customDisplayName");
    result.customVisibleName = optionalString(base, "customVisibleName");
    result.displayNameMode = *mode;
    result.iconTintColor = tint;
    for (auto [key, flag] : {std::pair{"alwaysDisplayName", &result.alwaysDisplayName},
                             std::pair{"hideFileExtension", &result.hideFileExtension}})
        if (const JSONValue* value = memberOf(base, key)) *flag = *value->boolValue();
    result.customIconId = customIcon;
    result.folderBrowser = browser;
    result.folderOpenWithAppBundleID = optionalString(base, "folderOpenWithAppBundleID");
    return result;
}

}  // namespace wharfside
