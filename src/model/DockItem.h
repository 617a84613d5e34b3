#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>

#include "FolderBrowserSettings.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

namespace wharfside {

// Everything that is not a folder is an application item at run time, whatever its path points to.
enum class DockItemType { application, folder };

// Which text an item's label shows.
enum class FolderDisplayNameMode { name, fullPath, custom };

template <>
struct EnumTraits<DockItemType> {
    static constexpr std::string_view name = "DockItemType";
    static constexpr std::pair<DockItemType, std::string_view> cases[] = {
        {DockItemType::application, "application"}, {DockItemType::folder, "folder"}};
};
template <>
struct EnumTraits<FolderDisplayNameMode> {
    static constexpr std::string_view name = "FolderDisplayNameMode";
    static constexpr std::pair<FolderDisplayNameMode, std::string_view> cases[] = {
        {FolderDisplayNameMode::name, "name"},
        {FolderDisplayNameMode::fullPath, "fullPath"},
        {FolderDisplayNameMode::custom, "custom"}};
};

// One application, file or folder in a dock. Items are the same item when their ids are equal.
struct DockItem {
    DockItem(std::string name, std::string path, DockItemType type, std::optional<std::string> bundleID = {},
             Uuid id = Uuid::generate())
        : id(id), name(std::move(name)), path(std::move(path)), bundleID(std::move(bundleID)), type(type) {}

    Uuid id;
    std::string name;  // the bundle's file name without extension, or the file or folder name
    std::string path;  // absolute path of the application, file or folder
    std::optional<std::string> bundleID;
    DockItemType type;
    std::optional<QImage> icon;  // loaded at run time, never stored
    std::int64_t notificationCount = 0;
    bool isRunning = false;
    std::optional<std::string> customDisplayName;
    FolderDisplayNameMode displayNameMode = FolderDisplayNameMode::name;
    std::optional<std::string> customVisibleName;
    std::optional<std::string> iconTintColor;  // "#RRGGBBAA"
    bool alwaysDisplayName = false;
    std::optional<Uuid> customIconId;
    std::optional<std::string> networkURL;
    bool hideFileExtension = false;
    FolderBrowserSettings folderBrowser;
    std::optional<std::string> folderOpenWithAppBundleID;

    // The text of the item's tooltip and of the prompt before it is removed.
    std::string displayLabel() const;
    // A path ending in ".app" (exactly) or a bundle identifier makes an application.
    bool isApplication() const;
    // Application items without a custom icon show the workspace's current icon for their path.
    bool usesWorkspaceIcon() const;

    friend bool operator==(const DockItem& a, const DockItem& b) { return a.id == b.id; }
};

// "Report.pdf" -> "Report", "archive.tar.gz" -> "archive.tar"; a name without an extension is unchanged.
std::string deletingPathExtension(const std::string& name);

}  // namespace wharfside
