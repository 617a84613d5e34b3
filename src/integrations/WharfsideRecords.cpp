/*
 * Turns the dock records and commands shared with the companion application into JSON text and
 * back. The four functions at the end are the way in: encoding goes through the Coder
 * specialisations to a JSON value and then to text, and decoding takes the same path in reverse.
 * Each Coder's two halves must agree on keys and on which fields may be absent, since either side
 * may be reading what the other wrote.
 */
#include "WharfsideRecords.h"

#include <QString>

#include "model/DockItem.h"
#include "platform/JsonCoding.h"
#include "platform/StoredNames.h"

namespace wharfside {

std::string companionItemName(const DockItem& item) {
    // A folder's custom name " Work " gives "Work", while one made only of spaces trims to nothing
    // and falls through to the item's own name, which is returned untrimmed.
    if (item.type == DockItemType::folder && item.customVisibleName)
        if (auto visible = trimmedText(*item.customVisibleName); !visible.empty()) return visible;
    return item.name;
}

template <>
struct Coder<WharfsideInfo::PublishedItem> {
    static WharfsideInfo::PublishedItem decode(JsonView value, const CodingPath& path) {
        const ObjectReader o(value, path);
        // The values fill the struct by position, so this order must follow the field order in the
        // header. Swapping bundleID and path there would still compile and would mix them up here.
        return {o.required<std::string>("id"),
                requiredStoredName(o, "name"),
                o.required<WharfsideInfo::PublishedItem::ItemKind>("kind"),
                optionalStoredName(o, "bundleID"),
                optionalStoredName(o, "path"),
                o.optional<std::string>("iconSymbolName")};
    }
    // An item's name and path are its file's bytes, as the dock data file keeps them.
    static Json encode(const WharfsideInfo::PublishedItem& item) {
        JsonObject object;
        object.set("id", item.id);
        // Written with the stored-name helper because decode reads it with the matching one;
        // changing one side alone would break names that are not plain text.
        setStoredName(object, "name", item.name);
        object.set("kind", item.kind);
        setStoredNameIfPresent(object, "bundleID", item.bundleID);
        setStoredNameIfPresent(object, "path", item.path);
        return std::move(object).setIfPresent("iconSymbolName", item.iconSymbolName);
    }
};

template <>
struct Coder<WharfsideInfo> {
    static WharfsideInfo decode(JsonView value, const CodingPath& path) {
        const ObjectReader o(value, path);
        return {o.required<std::string>("id"), o.required<std::string>("name"), o.required<bool>("isVisible"),
                o.optional<WharfsideInfo::DockPosition>("position"),
                o.required<std::vector<WharfsideInfo::PublishedItem>>("items")};
    }
    static Json encode(const WharfsideInfo& dock) {
        return JsonObject()
            .set("id", dock.id)
            .set("name", dock.name)
            .set("isVisible", dock.isVisible)
            .setIfPresent("position", dock.position)
            .set("items", dock.items);
    }
};

template <>
struct Coder<WharfsideCommand> {
    static WharfsideCommand decode(JsonView value, const CodingPath& path) {
        const ObjectReader o(value, path);
        // The timestamp must be present and a number, even though nothing acts on it; a command
        // without it fails to decode.
        return {o.required<std::string>("dockId"), o.required<WharfsideCommand::DockAction>("action"),
                o.required<double>("timestamp")};
    }
    static Json encode(const WharfsideCommand& command) {
        return JsonObject()
            .set("dockId", command.dockId)
            .set("action", command.action)
            .set("timestamp", command.timestamp);
    }
};

std::string encodeWharfsideInfos(const std::vector<WharfsideInfo>& docks) {
    return writeJson(encodeJson(docks));
}

std::vector<WharfsideInfo> decodeWharfsideInfos(std::string_view json) {
    return decodeJsonText<std::vector<WharfsideInfo>>(json);
}

std::string encodeWharfsideCommand(const WharfsideCommand& command) {
    return writeJson(encodeJson(command));
}

WharfsideCommand decodeWharfsideCommand(std::string_view json) {
    return decodeJsonText<WharfsideCommand>(json);
}

}  // namespace wharfside
