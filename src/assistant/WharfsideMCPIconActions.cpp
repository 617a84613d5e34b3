// The custom icon actions: listing, importing, renaming and deleting the icons of the library, and
// the check that no dock item or widget still shows an icon that is to be deleted.

#include <filesystem>

#include "assistant/WharfsideMCPAdapter.h"
#include "assistant/WharfsideMCPValidation.h"
#include "bridge/MCPHostError.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/items/DockItemsModel.h"
#include "dock/window/CustomWindow.h"
#include "model/CustomIconManager.h"
#include "model/DockElement.h"
#include "model/DockState.h"
#include "platform/DiskFacts.h"
#include "platform/JsonCoding.h"

namespace wharfside {

namespace fs = std::filesystem;
using bridge::JSONValue;
using namespace assistant;

namespace {

// Whether any string in the value, at any depth, is the icon's UUID; object keys do not count.
bool mentions(const JSONValue& value, const Uuid& icon) {
    if (const auto* text = value.stringValue()) return Uuid::parse(*text) == icon;
    if (const auto* elements = value.arrayValue())
        return std::any_of(elements->begin(), elements->end(),
                           [&](const JSONValue& e) { return mentions(e, icon); });
    if (const auto* members = value.objectValue())
        return std::any_of(members->begin(), members->end(),
                           [&](const auto& member) { return mentions(member.second, icon); });
    return false;
}

// The library entry as assistants read it: the stored keys, with "addedDate" as seconds since 2001.
JSONValue listedIcon(const CustomIconLibraryItem& item) {
    Json encoded = encodeJson(item);
    encoded["addedDate"] = item.addedDate.secondsSinceReferenceDate;
    return JSONValue::fromJson(encoded);
}

}  // namespace

void WharfsideMCPAdapter::ensureCustomIconUnused(const Uuid& icon) const {
    const DockAppDelegate& delegate = requireDelegate();
    for (const auto& window : delegate.docks()) {
        const DockItemsModel* model = window ? delegate.itemsModel(window->dockState().id()) : nullptr;
        if (!model) continue;
        for (const auto& element : model->elements()) {
            if (const auto* widget = element.widget()) {
                const Bytes data = widget->encodeConfiguration();
                const JSONValue configuration = JSONValue::parse(
                    std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
                if (mentions(configuration, icon))
                    throw MCPHostError::invalidArgument(
                        "Icon is used by a widget. Choose another icon before deleting it.");
            } else if (element.item()->customIconId == icon) {
                throw MCPHostError::invalidArgument(
                    "Icon is used by a dock item. Choose another icon before deleting it.");
            }
        }
    }
}

JSONValue WharfsideMCPAdapter::runIconAction(const std::string& action, const JSONValue::Object& parameters) {
    if (!c_.customIcons) throw MCPHostError::invalidArgument(kNotReady);
    CustomIconManager& icons = *c_.customIcons;
    if (action == "list_custom_icons") {
        JSONValue::Array listed;
        for (const auto& item : icons.allIcons()) listed.push_back(listedIcon(item));
        return JSONValue::array(std::move(listed));
    }

    JSONValue result;
    if (action == "import_custom_icon") {
        const std::string path = expandingTilde(requiredPath(parameters, "path"));
        if (path.front() != '/' || !pathStatus(path).exists)
            throw MCPHostError::invalidArgument("Select an existing local image");
        // The picture is read and decoded where the disk is asked; only its saving is the library's here.
        const auto& picture = facts().get<CustomIconManager::ReadPicture>(
            "picture:" + path, path, [path] { return CustomIconManager::readPicture(path); });
        try {
            result = JSONValue::object(
                {{"customIconId", JSONValue::string(icons.importPicture(picture, path).toString())}});
        } catch (const CustomIconError& failure) {
            throw MCPHostError::invalidArgument(failure.what());
        }
    } else {
        const Uuid icon = requiredUUID(parameters, "icon_id");
        const auto& items = icons.library().items;
        if (std::none_of(items.begin(), items.end(), [&](const auto& item) { return item.id == icon; }))
            throw MCPHostError::invalidArgument("Custom icon not found");
        if (action == "delete_custom_icon") {
            // Asked again after the prompt: something may have taken the icon up meanwhile.
            ensureCustomIconUnused(icon);
            if (!icons.deleteIcon(icon)) throw MCPHostError::invalidArgument("Could not remove icon");
        } else if (!icons.renameIcon(icon, *parameters.at("name").stringValue())) {
            throw MCPHostError::invalidArgument("Could not rename icon");
        }
        result = JSONValue::object(
            {{"completed", JSONValue::string(action)}, {"icon_id", JSONValue::string(icon.toString())}});
    }

    try {
        icons.writeLibrary();
    } catch (const std::exception& error) {
        throw persistenceFailed(result, error.what());
    }
    return result;
}

}  // namespace wharfside
