/*
 * Turns a live dock, its elements and a few facts about its window into the stored V5
 * configuration, and holds the conversions for materials, colours, edges and positions that this
 * needs. snapshotDock drives the rest: it converts the elements, puts back the kept ones, copies
 * the settings, replaces numbers that are not finite, and last compares the result with what was
 * written before. The StoredDockRecords passed through these steps supply what the live state does
 * not hold, such as creation dates and item metadata. They are also changed on the way, so a
 * snapshot has effects beyond its return value.
 */
#include "DockConfigurationSnapshot.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "app/AppDelegateLog.h"
#include "model/NativeDockManager.h"

namespace wharfside {

namespace {

const platform::Log snapshotPositionLog{"Position"};

using V5 = DockDataV5;

std::string pointText(Point p) {
    return "(" + shortestDoubleText(p.x) + ", " + shortestDoubleText(p.y) + ")";
}

// Numbers the stored format cannot hold become the field's default.
class Sanitiser {
  public:
    // Holds the dock's id only so that the log can say which dock a replaced number came from.
    explicit Sanitiser(const Uuid& dock) : dock_(dock) {}

    // Only NaN and the infinities are replaced. A finite number passes unchanged however large or
    // small it is, so this is no range check.
    void operator()(double& value, double fallback, std::string_view field) const {
        if (std::isfinite(value)) return;
        appDelegateLog().error("Non-finite " + std::string(field) + " in dock " + dock_.toString() +
                               " saved as " + shortestDoubleText(fallback));
        value = fallback;
    }
    // An absent value stays absent and does not take the fallback.
    void operator()(std::optional<double>& value, double fallback, std::string_view field) const {
        if (value) (*this)(*value, fallback, field);
    }
    // Each of the four numbers is judged alone: origin (10, 20) with size (NaN, 50) becomes origin
    // (10, 20) with size (0, 50).
    void operator()(Rect& rect, std::string_view field) const {
        (*this)(rect.origin.x, 0, field);
        (*this)(rect.origin.y, 0, field);
        (*this)(rect.size.width, 0, field);
        (*this)(rect.size.height, 0, field);
    }

  private:
    Uuid dock_;
};

V5::DockPosition::Edge storedEdge(DockEdge edge) {
    switch (edge) {
        case DockEdge::left:
            return V5::DockPosition::Edge::left;
        case DockEdge::right:
            return V5::DockPosition::Edge::right;
        case DockEdge::top:
            return V5::DockPosition::Edge::top;
        case DockEdge::bottom:
            return V5::DockPosition::Edge::bottom;
    }
    // Reached only by a value that is none of the four edges.
    return V5::DockPosition::Edge::bottom;
}

// One table serves both directions, persistedMaterialName and restoredMaterial, so an entry added
// to it is written and read back alike. Names and numbers must each stay unique, because both
// searches stop at the first match.
struct Material {
    std::string_view name;
    int value;
};
// The numbers of the desktop's blur materials, as dock states hold them.
constexpr Material kMaterials[] = {
    {"titlebar", 3},
    {"selection", 4},
    {"menu", 5},
    {"popover", 6},
    {"sidebar", 7},
    {"headerView", 10},
    {"sheet", 11},
    {"windowBackground", 12},
    {"hudWindow", 13},
    {"fullScreenUI", 15},
    {"toolTip", 17},
    {"contentBackground", 18},
    {"underWindowBackground", 21},
    {"underPageBackground", 22},
};

// Inserts the elements that could not be rebuilt where they were stored: after the element that
// preceded them, at the front when nothing did, at the end when that element is gone. Kept elements
// stored one after another stay together in their order.
void insertKeptElements(std::vector<V5::DockElementData>& elements,
                        const std::vector<StoredDockRecords::KeptElement>& kept) {
    // The kept element handled just before and the index it went to. Together they let a run of
    // elements with the same predecessor stay in order.
    const StoredDockRecords::KeptElement* previous = nullptr;
    std::size_t position = 0;
    for (const auto& element : kept) {
        // With elements A, B and kept X, Y both stored after A, X goes to index 1 and Y to index
        // 2, giving A, X, Y, B. Looking up A again for Y would put it at index 1, before X.
        if (previous && previous->after == element.after) {
            ++position;
        } else if (!element.after) {
            position = 0;
        } else {
            // The search also sees kept elements inserted earlier in this loop, so one kept
            // element can be the anchor of a later one.
            const auto anchor =
                std::find_if(elements.begin(), elements.end(),
                             [&](const V5::DockElementData& e) { return e.id() == element.after; });
            // An anchor at index 2 gives position 3, directly behind it.
            position = anchor == elements.end() ? elements.size()
                                                : static_cast<std::size_t>(anchor - elements.begin()) + 1;
        }
        elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(position), element.data);
        previous = &element;
    }
}

}  // namespace

// Gives the dock's position relative to its screen's origin. The position held in the state wins;
// the window's frame is used only when there is none, and each such fallback is logged.
Point snapshotCoordinates(const DockState& state, const DockWindowFacts& window) {
    if (state.positionOnScreen) return *state.positionOnScreen;
    snapshotPositionLog.info(fmt::format(
        "Warning: positionOnScreen is nil for dock {}, calculating from frame", state.id().toString()));
    if (window.screen) {
        // A window at (1500, 100) on a screen whose origin is (1440, 0) gives (60, 100).
        const Point point{window.frame.origin.x - window.screen->frame.origin.x,
                          window.frame.origin.y - window.screen->frame.origin.y};
        snapshotPositionLog.info(fmt::format("Calculated from frame: {}", pointText(point)));
        return point;
    }
    snapshotPositionLog.info("Warning: Using global coordinates as last resort");
    // Without a screen there is no origin to subtract, so this value alone is not relative to a
    // screen.
    return window.frame.origin;
}

// Gives the position as a fraction of the screen's size. Without a screen nothing can be computed,
// and the fraction held in the state is returned as it is, even when absent.
std::optional<Point> snapshotPositionPercentage(const DockState& state, const DockWindowFacts& window) {
    if (!window.screen) return state.positionPercentage;
    const Rect& screen = window.screen->frame;
    // Takes the same sources in the same order as snapshotCoordinates, so the stored coordinates
    // and the fraction describe one place.
    const Point offset = state.positionOnScreen.value_or(
        Point{window.frame.origin.x - screen.origin.x, window.frame.origin.y - screen.origin.y});
    // A dock placed by its fraction keeps that fraction while it stays where the fraction put it, or
    // every return to its screen would move it by a rounding.
    if (state.positionPercentage && DockState::fractionPlaces(*state.positionPercentage, offset, screen.size))
        return state.positionPercentage;
    // An offset of (360, 450) on a screen of 1440 by 900 gives (0.25, 0.5). A screen side of zero
    // gives a result that is not finite, which snapshotDock leaves out.
    return Point{offset.x / screen.size.width, offset.y / screen.size.height};
}

// Padding of zero counts as none; snapshotDock then writes a default DockEdgePadding in its place.
std::optional<DockEdgePadding> snapshotFixedEdgePadding(const DockState& state) {
    if (state.fixedEdgePadding().isZero()) return std::nullopt;
    return state.fixedEdgePadding();
}

V5::DockAppearance::Color persistedColor(const Color& color) {
    return V5::DockAppearance::Color::from(color);
}

// A number missing from the table is written as "menu", so it does not survive a round trip: 8 is
// stored as "menu" and comes back as 5.
std::string persistedMaterialName(int material) {
    for (const auto& known : kMaterials)
        if (known.value == material) return std::string(known.name);
    return "menu";
}

int restoredMaterial(std::string_view name) {
    for (const auto& known : kMaterials)
        if (known.name == name) return known.value;
    // The number of "menu", so that both directions fall back to the same material.
    return 5;
}

// Converts one element, merging the live values with those the records keep for it. The result is
// absent only when a widget cannot be encoded and the records have no stored copy of it either.
std::optional<V5::DockElementData> persistedElement(const DockElement& element, Date now,
                                                    StoredDockRecords& records) {
    if (const auto* item = element.item()) {
        const auto& record = records.item(item->id, now);
        V5::DockItem stored;
        stored.id = item->id;
        stored.name = item->name;
        // When the live path is empty, the unusable path from the record is written back, so
        // saving does not erase it.
        stored.path = item->path.empty() && record.unusablePath ? *record.unusablePath : item->path;
        stored.bundleID = item->bundleID;
        // The live item decides only whether this is a folder. For the rest the record tells files
        // and URLs apart, and whatever it does not mark as one of those becomes an application.
        if (item->type == DockItemType::folder)
            stored.type = V5::DockItem::ItemType::folder;
        else if (record.type == V5::DockItem::ItemType::file || record.type == V5::DockItem::ItemType::url)
            stored.type = record.type;
        else
            stored.type = V5::DockItem::ItemType::application;
        stored.metadata = record.metadata;
        stored.customDisplayName = item->customDisplayName;
        stored.displayNameMode = std::string(toRaw(item->displayNameMode));
        stored.customVisibleName = item->customVisibleName;
        stored.iconTintColor = item->iconTintColor;
        // Set only when true; otherwise the field keeps the value a new item has.
        // hideFileExtension below works the same way.
        if (item->alwaysDisplayName) stored.alwaysDisplayName = true;
        // The live icon id comes first. Without one, the record's text that could not be parsed as
        // an id is carried over unchanged.
        if (item->customIconId)
            stored.customIconId = item->customIconId->toString();
        else
            stored.customIconId = record.unparsedCustomIconId;
        stored.networkURL = item->networkURL;
        if (item->hideFileExtension) stored.hideFileExtension = true;
        stored.folderBrowser = item->folderBrowser;
        // Checked here because the pass over the numbers at the end of snapshotDock does not go
        // into the elements.
        if (!std::isfinite(stored.folderBrowser.iconSize))
            stored.folderBrowser.iconSize = FolderBrowserSettings{}.iconSize;
        stored.folderOpenWithAppBundleID = item->folderOpenWithAppBundleID;
        return V5::DockElementData{std::move(stored)};
    }
    // An element that is not an item must hold a widget.
    const auto& widget = *element.widget();
    try {
        V5::WidgetData stored{widget.id(), widget.metadata().identifier, widget.encodeConfiguration()};
        // Comes after the encoding, which may throw, so a failed attempt never replaces the copy
        // used as the fallback below.
        records.rememberWidget(stored);
        return V5::DockElementData{std::move(stored)};
    } catch (const std::exception& error) {
        appDelegateLog().error(
            fmt::format("Failed to encode widget {}: {}", widget.id().toString(), error.what()));
        // An older configuration is preferred to losing the widget. With no copy at all the caller
        // skips the element.
        if (const auto* stored = records.widget(widget.id())) return V5::DockElementData{*stored};
        return std::nullopt;
    }
}

// Builds the whole configuration for one dock. The state and window are only read, while the
// records are updated with the encoded widgets and with the finished result.
V5::DockConfiguration snapshotDock(const DockState& s, const std::vector<DockElement>& elements,
                                   const DockWindowFacts& window, Date now, StoredDockRecords& records) {
    V5::DockConfiguration c;
    c.id = s.id();
    // The modification date is provisional: the end of this method puts the earlier one back when
    // nothing else has changed.
    c.metadata = {s.customName(), records.createdAt(s.id(), now), now};
    for (const auto& element : elements)
        if (auto stored = persistedElement(element, now, records)) c.elements.push_back(std::move(*stored));
    // Needs the converted live elements in place first, because kept elements are positioned by
    // the ids of their neighbours.
    insertKeptElements(c.elements, records.keptElements(s.id()));
    // An empty list leaves the field absent instead of storing an empty array.
    if (!s.screenAssignments().empty()) {
        std::vector<V5::ScreenAssignmentData> assignments;
        for (const auto& a : s.screenAssignments())
            assignments.push_back(
                {a.fingerprint, a.label, a.preferredInstanceKey, a.topologyAnchor, a.userConfirmedAt});
        c.screenAssignments = std::move(assignments);
    }

    auto& a = c.appearance;
    a.color = persistedColor(s.color());
    a.iconSize = s.storedIconSize();
    a.itemSpacingPreset = s.itemSpacingPreset();
    a.orientation = s.orientation() == DockOrientation::vertical
                        ? V5::DockAppearance::Orientation::vertical
                        : V5::DockAppearance::Orientation::horizontal;
    a.showDockName = s.showDockName();
    a.showDragIcon = s.showDragIcon();
    // Settings at their usual value are left unset here, as are several flags below that are
    // written only when on.
    if (s.dragHandleSide() != DockDragHandleSide::automatic) a.dragHandleSide = s.dragHandleSide();
    a.magnification = s.magnification();
    a.backgroundColor = s.backgroundColor().hexString();
    a.backgroundOpacity = s.backgroundOpacity();
    a.blurEnabled = s.blurEnabled();
    a.blurMaterial = persistedMaterialName(s.blurMaterial());
    if (s.liquidGlassEnabled()) a.liquidGlassEnabled = true;
    if (s.liquidGlassStyle() == DockLiquidGlassStyle::frosted) a.liquidGlassStyle = "frosted";
    a.borderEnabled = s.borderEnabled();
    a.borderWidth = s.borderWidth();
    a.borderColor = s.borderColor().hexString();
    if (s.snowEffectEnabled()) a.snowEffectEnabled = true;
    if (s.fireworksEffectEnabled()) a.fireworksEffectEnabled = true;
    if (s.auroraEffectEnabled()) a.auroraEffectEnabled = true;

    auto& b = c.behavior;
    b.mode.type = s.mode() == DockMode::fixed ? "fixed" : "floating";
    b.autohide = {s.autohideEnabled(), s.autohideDelay(), s.autohideRevealDelay()};
    b.collapse.mode = std::string(toRaw(s.collapseMode()));
    b.collapse.isCollapsed = s.isCollapsed();
    b.collapse.hoverToExpand = s.hoverToExpand();
    b.collapse.iconType = std::string(toRaw(s.collapseIconType()));
    b.collapse.iconSymbolName = s.collapseIconSymbol();
    b.collapse.iconText = s.collapseIconText();
    b.collapse.iconTextSize = s.collapseIconTextSize() == CollapseIconTextSize::big ? "big" : "normal";
    b.collapse.iconColorHex = s.collapseIconColor().hexString();
    b.collapse.hoverExpandDelay = s.hoverExpandDelay();
    b.collapse.hoverCollapseDelay = s.hoverCollapseDelay();
    b.fullscreen.hideOnFullscreen = s.hideOnFullscreen();
    if (s.actAsDesktopWidget()) b.desktopWidget = V5::DockBehavior::DesktopWidgetSettings{true};
    // With the hotkey off the whole block stays absent, so its delay is not stored either.
    if (s.hotkeyEnabled()) {
        b.hotkey = V5::DockBehavior::HotkeySettings{true, std::nullopt};
        // A delay that is not finite is not above 0 either: it is left out like a zero delay.
        if (s.hotkeyAutoHideDelay() > 0 && std::isfinite(s.hotkeyAutoHideDelay()))
            b.hotkey->autoHideDelay = s.hotkeyAutoHideDelay();
    }
    b.isVisible = window.isDockVisible;
    if (s.layoutMode() == DockLayoutMode::notch) b.layout = "notch";
    b.hideOnWindowHover = s.hideOnWindowHover();

    auto& p = c.position;
    p.screenId = s.screenId;
    p.preferredScreenId = s.preferredScreenID;
    p.preferredScreenName = s.preferredScreenName;
    p.screenFingerprint = s.preferredScreenFingerprint;
    p.preferredScreenInstanceKey = s.preferredScreenInstanceKey;
    const Point coordinates = snapshotCoordinates(s, window);
    p.coordinates = {coordinates.x, coordinates.y};
    if (s.pinnedEdge()) p.pinnedEdge = storedEdge(*s.pinnedEdge());
    // A dock in fixed mode does not store this edge, even if its state still holds one.
    if (s.edgeWithoutRoom && s.mode() == DockMode::floating)
        p.edgeWithoutRoom = storedEdge(*s.edgeWithoutRoom);
    // Unlike the numbers replaced further down, a fraction that is not finite is left out as a
    // pair: a 0 in its place would be a real position, the screen's origin.
    if (const auto percentage = snapshotPositionPercentage(s, window)) {
        if (std::isfinite(percentage->x) && std::isfinite(percentage->y)) {
            p.positionPercentage = V5::DockPosition::Point{percentage->x, percentage->y};
        } else {
            appDelegateLog().error("Non-finite positionPercentage in dock " + s.id().toString() +
                                   " left out");
        }
    }
    // Any screen assignment makes the dock count as attached, whatever the state's own flag says.
    p.attachedToScreen = !s.screenAssignments().empty() || s._attachedToScreen;
    p.showOnAllScreens = s.showOnAllScreens();
    p.spaceFromEdges = s.spaceFromEdges();
    p.fullWidthEnabled = s.fullWidthEnabled();
    p.respectDockSpace = s.respectDockSpace();
    p.isPositionLocked = s.isPositionLocked();
    if (s.edgeAlignment() != DockEdgeAlignment::center)
        p.edgeAlignment = std::string(toRaw(s.edgeAlignment()));
    const DockEdgePadding padding = snapshotFixedEdgePadding(s).value_or(DockEdgePadding{});
    p.fixedEdgePadding = {padding.top, padding.right, padding.bottom, padding.left};

    // Runs once the numbers are set and before the comparison below. NaN is unequal even to
    // itself, so one left in could make an untouched dock look changed at each save.
    const Sanitiser sanitise(s.id());
    sanitise(a.iconSize, DockState::defaultIconSize, "iconSize");
    const DockMagnificationSettings defaultMagnification;
    sanitise(a.magnification->maxScale, defaultMagnification.maxScale, "magnification.maxScale");
    sanitise(a.magnification->falloffRadius, defaultMagnification.falloffRadius,
             "magnification.falloffRadius");
    sanitise(a.backgroundOpacity, 0.95, "backgroundOpacity");
    sanitise(a.borderWidth, 1.0, "borderWidth");
    sanitise(b.autohide.delay, 1.0, "autohide.delay");
    sanitise(b.autohide.revealDelay, 0.16, "autohide.revealDelay");
    sanitise(b.collapse.hoverExpandDelay, 0.05, "collapse.hoverExpandDelay");
    sanitise(b.collapse.hoverCollapseDelay, 0.2, "collapse.hoverCollapseDelay");
    sanitise(p.coordinates.x, 0, "coordinates.x");
    sanitise(p.coordinates.y, 0, "coordinates.y");
    sanitise(p.fixedEdgePadding.top, 0, "fixedEdgePadding.top");
    sanitise(p.fixedEdgePadding.right, 0, "fixedEdgePadding.right");
    sanitise(p.fixedEdgePadding.bottom, 0, "fixedEdgePadding.bottom");
    sanitise(p.fixedEdgePadding.left, 0, "fixedEdgePadding.left");
    // Only assignments with a topology anchor carry rectangles to check.
    if (c.screenAssignments)
        for (auto& assignment : *c.screenAssignments)
            if (assignment.topologyAnchor) {
                sanitise(assignment.topologyAnchor->frame, "topologyAnchor.frame");
                sanitise(assignment.topologyAnchor->visibleFrame, "topologyAnchor.visibleFrame");
            }
    // A dock that is as it was last written keeps that modification date.
    if (const auto* last = records.lastWritten(c.id)) {
        // The copy takes over the earlier date so that the comparison ignores it. If a dock
        // written at 10:00 is saved again at 10:05 unchanged, it keeps 10:00; with a new icon size
        // it gets 10:05.
        auto unchanged = c;
        unchanged.metadata.modifiedAt = last->metadata.modifiedAt;
        if (unchanged == *last) c.metadata.modifiedAt = last->metadata.modifiedAt;
    }
    // Must follow the comparison, or the configuration would be compared with itself. It also runs
    // when nothing changed.
    records.rememberWritten(c);
    return c;
}

}  // namespace wharfside
