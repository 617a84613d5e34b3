/*
 * Rebuilds a stored dock in two shapes at once: live elements for the windows and an
 * older-generation record of settings and items. Each stored element is first tried as a live one;
 * what fails goes to the records object with its place, so a later save can put it back. The
 * record's item list is then derived from the elements that did come back, and widgets travel only
 * in the separate element map. Appearance, behavior and position are copied field by field, with
 * text modes and missing flags settled to defaults on the way.
 */
#include "StoredDockConversion.h"

#include "platform/FileCallPath.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

using V5 = DockDataV5;
using V3 = DockDataV3;

V3::DockAppearance::Color::Type colorType(V5::DockAppearance::Color::Type type) {
    switch (type) {
        case V5::DockAppearance::Color::Type::hex:
            return V3::DockAppearance::Color::Type::hex;
        case V5::DockAppearance::Color::Type::named:
            return V3::DockAppearance::Color::Type::named;
        case V5::DockAppearance::Color::Type::system:
            return V3::DockAppearance::Color::Type::system;
    }
    // Reached only by a value outside the named enumerators, which then counts as hex.
    return V3::DockAppearance::Color::Type::hex;
}

V3::DockPosition::Edge edge(V5::DockPosition::Edge edge) {
    switch (edge) {
        case V5::DockPosition::Edge::left:
            return V3::DockPosition::Edge::left;
        case V5::DockPosition::Edge::right:
            return V3::DockPosition::Edge::right;
        case V5::DockPosition::Edge::top:
            return V3::DockPosition::Edge::top;
        case V5::DockPosition::Edge::bottom:
            return V3::DockPosition::Edge::bottom;
    }
    // As with colors, a value that matches no enumerator gets a fixed fallback, here the bottom
    // edge.
    return V3::DockPosition::Edge::bottom;
}

}  // namespace

std::optional<DockElement> StoredDockConversion::restoredElement(const V5::DockElementData& element) const {
    // Any stored type but folder becomes an application in the live item; StoredDockRecords holds
    // the exact stored type for saving.
    if (const auto* stored = element.item()) {
        // A path holding a NUL byte names no file: the item shows as one that cannot be found, and
        // the stored text goes back to the file as it came (StoredDockRecords).
        DockItem item(
            stored->name, platform::holdsNul(stored->path) ? std::string() : stored->path,
            stored->type == V5::DockItem::ItemType::folder ? DockItemType::folder : DockItemType::application,
            stored->bundleID, stored->id);
        // Text that does not parse as a UUID leaves the item without a custom icon id;
        // rememberLoaded keeps that text.
        item.customIconId = stored->customIconId ? Uuid::parse(*stored->customIconId) : std::nullopt;
        // Without an icon source the item keeps no icon from here. Otherwise the custom icon wins,
        // and the icon for the path steps in when there is no custom id or no icon is found for
        // it.
        if (icons_) {
            if (item.customIconId) item.icon = icons_->customIcon(*item.customIconId);
            if (!item.icon) item.icon = icons_->workspaceIcon(item.path);
        }
        item.customDisplayName = stored->customDisplayName;
        // A missing or unknown mode text falls back to showing the name.
        item.displayNameMode = stored->displayNameMode == "fullPath" ? FolderDisplayNameMode::fullPath
                               : stored->displayNameMode == "custom" ? FolderDisplayNameMode::custom
                                                                     : FolderDisplayNameMode::name;
        item.customVisibleName = stored->customVisibleName;
        item.iconTintColor = stored->iconTintColor;
        item.alwaysDisplayName = stored->alwaysDisplayName.value_or(false);
        item.networkURL = stored->networkURL;
        item.hideFileExtension = stored->hideFileExtension.value_or(false);
        item.folderBrowser = stored->folderBrowser;
        item.folderOpenWithAppBundleID = stored->folderOpenWithAppBundleID;
        return DockElement(std::move(item));
    }
    const auto* stored = element.widget();
    // Neither an item nor a widget: the caller keeps the stored data instead.
    if (!stored) return std::nullopt;
    const auto& widget = *stored;
    const auto factory = registry_.factory(widget.widgetIdentifier);
    if (!factory) {
        platform::Log("RESTORE").info("⚠️ Failed to recreate widget: " + widget.widgetIdentifier);
        return std::nullopt;
    }
    // The factory gets the stored id, the same key under which StoredDockRecords files the
    // widget's data.
    return DockElement((*factory)(widget.id, widget.configurationData));
}

V3::DockConfiguration StoredDockConversion::thirdGenerationConfiguration(
    const V5::DockConfiguration& dock, std::map<Uuid, std::vector<DockElement>>& elements,
    StoredDockRecords& records, Date now) const {
    std::vector<DockElement> restored;
    // Must come before the loop: run after it, this would erase the elements the loop has just
    // kept.
    records.forgetUnrestorableElements(dock.id);
    for (const auto& stored : dock.elements) {
        // The anchor is the last element restored so far. For stored A, X, Y, B where X and Y
        // fail, both are kept with A's id, in that order; if X came first in the dock it would
        // have no anchor.
        if (auto element = restoredElement(stored))
            restored.push_back(std::move(*element));
        else
            records.keepUnrestorableElement(
                dock.id, {stored, restored.empty() ? std::nullopt : std::optional(restored.back().id())});
    }

    V3::DockConfiguration record;
    record.id = dock.id;
    record.metadata = {dock.metadata.name, dock.metadata.createdAt, dock.metadata.modifiedAt};
    // Only items enter the record; widgets are passed over here and reach the caller through the
    // element map.
    for (const auto& element : restored) {
        const auto* item = element.item();
        if (!item) continue;
        V3::DockItem stored;
        stored.id = item->id;
        stored.name = item->name;
        stored.path = item->path;
        stored.bundleID = item->bundleID;
        stored.type = item->type == DockItemType::folder ? V3::DockItem::ItemType::folder
                                                         : V3::DockItem::ItemType::application;
        // The record gets fresh metadata dated now; the stored metadata stays with
        // StoredDockRecords.
        stored.metadata = {now, std::nullopt, 0};
        record.items.push_back(std::move(stored));
    }
    // Moved only now, since the loop above still reads the restored elements.
    elements[dock.id] = std::move(restored);

    const auto& a = dock.appearance;
    auto& ra = record.appearance;
    ra.color = {colorType(a.color.type), a.color.value};
    ra.iconSize = a.iconSize;
    ra.orientation = a.orientation == V5::DockAppearance::Orientation::vertical
                         ? V3::DockAppearance::Orientation::vertical
                         : V3::DockAppearance::Orientation::horizontal;
    ra.showDockName = a.showDockName;
    ra.showDragIcon = a.showDragIcon;
    ra.backgroundColor = a.backgroundColor;
    ra.backgroundOpacity = a.backgroundOpacity;
    ra.blurEnabled = a.blurEnabled;
    ra.blurMaterial = a.blurMaterial;
    ra.borderEnabled = a.borderEnabled;
    ra.borderWidth = a.borderWidth;
    ra.borderColor = a.borderColor;

    const auto& b = dock.behavior;
    auto& rb = record.behavior;
    // Only the exact text "floating" gives a floating dock; any other mode text gives a fixed one.
    rb.mode = b.mode.type == "floating" ? V3::DockBehavior::Mode::floating : V3::DockBehavior::Mode::fixed;
    rb.autohide = V3::DockBehavior::AutohideSettings{b.autohide.enabled, b.autohide.delay};
    rb.collapse =
        V3::DockBehavior::CollapseSettings{b.collapse.mode, b.collapse.isCollapsed, b.collapse.hoverToExpand};
    rb.fullscreen.hideOnFullscreen = b.fullscreen.hideOnFullscreen;
    // A dock stored without this flag counts as visible.
    rb.isVisible = b.isVisible.value_or(true);
    if (b.hotkey) rb.hotkey = V3::DockBehavior::HotkeySettings{b.hotkey->enabled};

    const auto& p = dock.position;
    auto& rp = record.position;
    rp.screenId = p.screenId;
    rp.preferredScreenId = p.preferredScreenId;
    rp.preferredScreenName = p.preferredScreenName;
    rp.coordinates = {p.coordinates.x, p.coordinates.y};
    // The edge and the percentage are set only when stored, so their absence carries over as the
    // record's own default.
    if (p.pinnedEdge) rp.pinnedEdge = edge(*p.pinnedEdge);
    if (p.positionPercentage)
        rp.positionPercentage = V3::DockPosition::Point{p.positionPercentage->x, p.positionPercentage->y};
    rp.attachedToScreen = p.attachedToScreen;
    return record;
}

}  // namespace wharfside
