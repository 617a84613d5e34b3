#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CanonicalText.h"
#include "platform/RawEnum.h"

namespace wharfside {

struct DockItem;

// The name the companion is shown for an item: a folder's custom visible name, trimmed, when that
// leaves something; otherwise the item's name as it is.
std::string companionItemName(const DockItem& item);

// One dock as the companion application reads it from the shared settings.
struct WharfsideInfo {
    enum class DockPosition { left, right, bottom, top };

    struct PublishedItem {
        enum class ItemKind { application, folder, widget };

        std::string id;
        std::string name;
        ItemKind kind = ItemKind::application;
        std::optional<std::string> bundleID;
        std::optional<std::string> path;
        std::optional<std::string> iconSymbolName;

        bool operator==(const PublishedItem&) const = default;
    };

    std::string id;
    std::string name;
    bool isVisible = true;
    std::optional<DockPosition> position;
    std::vector<PublishedItem> items;

    bool operator==(const WharfsideInfo&) const = default;
};

// A show, hide or toggle request of the companion application.
struct WharfsideCommand {
    enum class DockAction { show, hide, toggle };

    std::string dockId;
    DockAction action = DockAction::show;
    double timestamp = 0;  // required, never consulted
};

// The published array, compact. Optional fields are written only when present.
std::string encodeWharfsideInfos(const std::vector<WharfsideInfo>& docks);
// Reads an array written by `encodeWharfsideInfos` (or by anyone keeping its rules): a required key
// missing, a value of the wrong type or an unknown case fails the whole; unknown keys are ignored,
// a null optional is absent. Throws `DecodeError`.
std::vector<WharfsideInfo> decodeWharfsideInfos(std::string_view json);

std::string encodeWharfsideCommand(const WharfsideCommand& command);
WharfsideCommand decodeWharfsideCommand(std::string_view json);

template <>
struct EnumTraits<WharfsideInfo::DockPosition> {
    static constexpr std::string_view name = "DockPosition";
    static constexpr std::pair<WharfsideInfo::DockPosition, std::string_view> cases[] = {
        {WharfsideInfo::DockPosition::left, "left"},
        {WharfsideInfo::DockPosition::right, "right"},
        {WharfsideInfo::DockPosition::bottom, "bottom"},
        {WharfsideInfo::DockPosition::top, "top"}};
};

template <>
struct EnumTraits<WharfsideInfo::PublishedItem::ItemKind> {
    static constexpr std::string_view name = "ItemKind";
    static constexpr std::pair<WharfsideInfo::PublishedItem::ItemKind, std::string_view> cases[] = {
        {WharfsideInfo::PublishedItem::ItemKind::application, "application"},
        {WharfsideInfo::PublishedItem::ItemKind::folder, "folder"},
        {WharfsideInfo::PublishedItem::ItemKind::widget, "widget"}};
};

template <>
struct EnumTraits<WharfsideCommand::DockAction> {
    static constexpr std::string_view name = "DockAction";
    static constexpr std::pair<WharfsideCommand::DockAction, std::string_view> cases[] = {
        {WharfsideCommand::DockAction::show, "show"},
        {WharfsideCommand::DockAction::hide, "hide"},
        {WharfsideCommand::DockAction::toggle, "toggle"}};
};

}  // namespace wharfside
