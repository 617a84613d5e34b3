/*
 * Answers layout questions about a dock from its state and the arguments, keeping nothing between
 * calls. The slot order is put together from the smaller rules: which end the collapse button
 * takes, which end the drag handle takes, and whether the handle shows at all. The identity texts
 * work separately and join an element's fields with a whole-number icon size, so that two texts
 * can be compared to see whether a view is still current.
 */
#include "dock/views/DockContentRules.h"

#include <cmath>
#include <limits>

namespace wharfside::DockContentRules {

MainContent mainContent(const DockState& state, std::size_t elementCount) {
    if (state.layoutMode() == DockLayoutMode::notch) return MainContent::notch;
    return elementCount == 0 ? MainContent::emptyPlate : MainContent::layout;
}

bool shouldShowDragHandle(const DockState& state) {
    if (state.layoutMode() == DockLayoutMode::notch || state.isCollapsed() ||
        state.mode() != DockMode::floating)
        return false;
    return state.showDragIcon();
}

bool shouldShowButtonFirst(const DockState& state) {
    // The collapse mode is not even read in the notch layout, so a stored left-to-right mode has
    // no effect there.
    if (state.layoutMode() == DockLayoutMode::notch) return false;
    return state.collapseMode() == CollapseMode::leftToRight ||
           state.collapseMode() == CollapseMode::topToBottom;
}

bool shouldShowDragHandleFirst(const DockState& state, Point center) {
    // By default the handle goes to the end opposite the collapse button, or to the end without one.
    const bool automatic = state.collapseMode() != CollapseMode::none && !shouldShowButtonFirst(state);
    // The automatic value is one input among several: the chosen handle side, the orientation and
    // the window's centre go along with it, and resolvedLeading decides. With rightToLeft the
    // button comes last, so automatic is true; with no button it is false.
    return resolvedLeading(state.dragHandleSide(), state.orientation() == DockOrientation::horizontal,
                           automatic, center.x, center.y);
}

Alignment collapseAlignment(const DockState& state) {
    // While expanded the collapse mode plays no part; content starts at the beginning of the
    // dock's long axis.
    if (!state.isCollapsed())
        return state.orientation() == DockOrientation::vertical ? Alignment::top : Alignment::leading;
    // A collapsed dock's content sits at the end where its button stays, in step with the slot
    // order: leftToRight puts the button first and aligns leading.
    switch (state.collapseMode()) {
        case CollapseMode::none:
            return Alignment::center;
        case CollapseMode::leftToRight:
            return Alignment::leading;
        case CollapseMode::rightToLeft:
            return Alignment::trailing;
        case CollapseMode::topToBottom:
            return Alignment::top;
        case CollapseMode::bottomToTop:
            return Alignment::bottom;
    }
    return Alignment::center;
}

bool needsAutohideTracking(const DockState& state) {
    return state.autohideEnabled() || state.hoverToExpand() || state.hotkeyAutoHideDelay() > 0;
}

std::vector<Slot> dockSlots(const DockState& state, Point center) {
    const bool floating = state.mode() == DockMode::floating;
    const bool collapsed = state.isCollapsed();
    const bool hasButton = state.collapseMode() != CollapseMode::none;
    const bool buttonFirst = shouldShowButtonFirst(state);
    const bool handleFirst = shouldShowDragHandleFirst(state, center);
    const bool handle = floating && shouldShowDragHandle(state) && !collapsed;

    // Expanded with a leading handle and rightToLeft this gives handle, elements, button.
    // Collapsed, rightToLeft gives space, button and leftToRight gives button, space. Collapsed
    // without a button the list is empty.
    std::vector<Slot> result;
    if (handle && handleFirst) result.push_back(Slot::dragHandle);
    if (hasButton && buttonFirst) result.push_back(Slot::collapseButton);
    if (!collapsed)
        result.push_back(Slot::elements);
    else if (hasButton && !buttonFirst)
        result.push_back(Slot::flexibleSpace);  // pushes the button to the far end
    if (hasButton && !buttonFirst) result.push_back(Slot::collapseButton);
    if (handle && !handleFirst) result.push_back(Slot::dragHandle);
    if (collapsed && hasButton && buttonFirst) result.push_back(Slot::flexibleSpace);
    return result;
}

std::size_t notchFoldIndex(DockEdgeAlignment alignment, std::size_t count, std::size_t offset) {
    // Of 5 elements, offset 1 from the trailing end is index 3. The check on offset keeps the
    // unsigned subtraction from wrapping round; an offset of 5 or more gives 0.
    if (alignment == DockEdgeAlignment::trailing && count > 0) return offset < count ? count - 1 - offset : 0;
    return offset;
}

Point notchSlide(std::optional<DockEdge> edge, double thickness) {
    // A thickness of 40 slides by 6; a negative one counts as 0, so the direction never flips.
    const double length = std::max(thickness, 0.0) * 0.15;
    switch (edge.value_or(DockEdge::top)) {
        case DockEdge::left:
            return {-length, 0};
        case DockEdge::right:
            return {length, 0};
        case DockEdge::top:
            return {0, -length};
        case DockEdge::bottom:
            return {0, length};
    }
    return {};
}

long long iconSizeKey(double iconSize) {
    if (!std::isfinite(iconSize)) return 0;
    constexpr double lowest = static_cast<double>(std::numeric_limits<long long>::min());
    constexpr double highest = 9.2e18;  // below the largest long long, exactly representable
    // Clamping comes before the cast because converting a double outside the integer's range is
    // undefined. Sizes 48.2 and 48.9 both give 48, so a change within one point keeps the
    // identity.
    return static_cast<long long>(std::clamp(std::trunc(iconSize), lowest, highest));
}

namespace {

std::string orNil(const std::optional<std::string>& text) {
    return text ? *text : "nil";
}

}  // namespace

std::string itemIdentity(const DockItem& item, double iconSize) {
    std::string result = item.id.toString();
    const auto add = [&result](const std::string& part) {
        result += '-';
        result += part;
    };
    add(orNil(item.iconTintColor));
    add(std::string(toRaw(item.displayNameMode)));
    add(orNil(item.customDisplayName));
    add(orNil(item.customVisibleName));
    add(item.customIconId ? item.customIconId->toString() : "nil");
    add(item.alwaysDisplayName ? "true" : "false");
    add(item.hideFileExtension ? "true" : "false");
    add(std::to_string(iconSizeKey(iconSize)));
    // The folder settings enter as one hash. Such a hash need only stay equal within one run of
    // the program, so these texts suit comparison in memory, not storage.
    add(std::to_string(std::hash<FolderBrowserSettings>{}(item.folderBrowser)));
    add(item.folderOpenWithAppBundleID.value_or(""));
    return result;
}

std::string widgetIdentity(const AnyDockWidget& widget, double iconSize) {
    // A configuration change shows up only through its hash, and a resize only once the
    // whole-number size differs.
    return widget.id().toString() + "-" + std::to_string(widget.configurationHash()) + "-" +
           std::to_string(iconSizeKey(iconSize));
}

DockMagnificationRole widgetRole(const AnyDockWidget& widget) {
    const auto& id = widget.metadata().identifier;
    // Identifiers are compared whole and case-sensitively; a widget that matches neither is fixed.
    if (id == "com.wharfside.widget.livedock" || id == "com.wharfside.widget.spaceawareness")
        return DockMagnificationRole::container;
    return DockMagnificationRole::fixed;
}

bool widgetHasDockContextMenu(const AnyDockWidget& widget) {
    const auto& id = widget.metadata().identifier;
    return id != "com.wharfside.widget.folderstack" && id != "com.wharfside.widget.dockfolder";
}

}  // namespace wharfside::DockContentRules
