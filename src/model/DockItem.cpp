#include "DockItem.h"

namespace wharfside {

namespace {

bool endsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string deletingPathExtension(const std::string& name) {
    // The extension belongs to the last path component; a leading dot (".profile") is no extension,
    // and neither is a trailing one.
    const auto slash = name.find_last_of('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot <= start || dot + 1 == name.size()) return name;
    return name.substr(0, dot);
}

std::string DockItem::displayLabel() const {
    switch (displayNameMode) {
        case FolderDisplayNameMode::custom:
            return customDisplayName.value_or(name);
        case FolderDisplayNameMode::fullPath:
            return type == DockItemType::folder ? path : name;
        case FolderDisplayNameMode::name:
            if (hideFileExtension && !endsWith(path, ".app") && !bundleID) return deletingPathExtension(name);
            return name;
    }
    return name;
}

// This desktop's applications are ".desktop" entries; ".app" stays for items made elsewhere.
bool DockItem::isApplication() const {
    return endsWith(path, ".app") || endsWith(path, ".desktop") || bundleID.has_value();
}

bool DockItem::usesWorkspaceIcon() const {
    return type == DockItemType::application && !customIconId;
}

}  // namespace wharfside
