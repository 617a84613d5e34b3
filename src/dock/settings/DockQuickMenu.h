#pragma once

#include <QPoint>
#include <QVariant>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/DockEdgePadding.h"
#include "model/DockOptions.h"
#include "platform/Uuid.h"

class QMenu;

namespace wharfside {

class CustomWindow;
struct DockContext;
class DockState;

// The commands of a dock's quick menu, in declaration order.
namespace DockQuickMenuActions {
struct ShowDock {
    friend bool operator==(const ShowDock&, const ShowDock&) = default;
};
struct HideDock {
    friend bool operator==(const HideDock&, const HideDock&) = default;
};
struct SetFloating {
    DockOrientation orientation = DockOrientation::horizontal;
    friend bool operator==(const SetFloating&, const SetFloating&) = default;
};
struct SetFixed {
    DockEdge edge = DockEdge::bottom;
    friend bool operator==(const SetFixed&, const SetFixed&) = default;
};
struct SetNotchPosition {
    DockEdge edge = DockEdge::top;
    DockEdgeAlignment alignment = DockEdgeAlignment::center;
    friend bool operator==(const SetNotchPosition&, const SetNotchPosition&) = default;
};
struct TogglePositionLock {
    friend bool operator==(const TogglePositionLock&, const TogglePositionLock&) = default;
};
struct SetIconSize {
    DockIconSizePreset preset = DockIconSizePreset::defaultSize;
    friend bool operator==(const SetIconSize&, const SetIconSize&) = default;
};
struct MatchSystemDockSize {
    friend bool operator==(const MatchSystemDockSize&, const MatchSystemDockSize&) = default;
};
struct CopySettings {
    friend bool operator==(const CopySettings&, const CopySettings&) = default;
};
struct PasteSettings {
    friend bool operator==(const PasteSettings&, const PasteSettings&) = default;
};
struct OpenDockSettings {
    friend bool operator==(const OpenDockSettings&, const OpenDockSettings&) = default;
};
struct ToggleOrientation {
    friend bool operator==(const ToggleOrientation&, const ToggleOrientation&) = default;
};
}  // namespace DockQuickMenuActions

using DockQuickMenuAction =
    std::variant<DockQuickMenuActions::ShowDock, DockQuickMenuActions::HideDock,
                 DockQuickMenuActions::SetFloating, DockQuickMenuActions::SetFixed,
                 DockQuickMenuActions::SetNotchPosition, DockQuickMenuActions::TogglePositionLock,
                 DockQuickMenuActions::SetIconSize, DockQuickMenuActions::MatchSystemDockSize,
                 DockQuickMenuActions::CopySettings, DockQuickMenuActions::PasteSettings,
                 DockQuickMenuActions::OpenDockSettings, DockQuickMenuActions::ToggleOrientation>;

// The case's position, then the raw texts of its payload.
struct DockQuickMenuActionHash {
    std::size_t operator()(const DockQuickMenuAction& action) const noexcept;
};

// What the quick menu shows of a dock, read when a menu is built.
struct DockQuickMenuContext {
    Uuid dockId;
    bool isVisible = false;
    DockMode mode = DockMode::floating;
    bool isPositionLocked = false;
    DockOrientation orientation = DockOrientation::horizontal;
    std::optional<DockEdge> pinnedEdge;
    double iconSize = 45;
    bool canPasteSettings = false;
    DockLayoutMode layoutMode = DockLayoutMode::dock;
    std::vector<DockEdge> allowedNotchEdges;
    DockEdgeAlignment edgeAlignment = DockEdgeAlignment::center;

    // From a dock window: its effective visibility, whether the system dock is switched off, and
    // whether its settings service can paste.
    static DockQuickMenuContext of(const CustomWindow& window);
    // From a dock state, for the dock's views: visible as its window is, if it has one.
    static DockQuickMenuContext of(const DockState& state, bool allowBottomEdge, bool canPasteSettings);
};

struct DockQuickMenuItem {
    std::string title;
    std::optional<std::string> iconName;
    bool isEnabled = true;
    bool isOn = false;
    DockQuickMenuAction action;
    friend bool operator==(const DockQuickMenuItem&, const DockQuickMenuItem&) = default;
};

struct DockQuickMenuNode;

struct DockQuickMenuSubmenu {
    std::string title;
    std::optional<std::string> iconName;
    std::vector<DockQuickMenuNode> children;
    friend bool operator==(const DockQuickMenuSubmenu&, const DockQuickMenuSubmenu&);
};

// An item or a submenu.
struct DockQuickMenuNode {
    std::variant<DockQuickMenuItem, DockQuickMenuSubmenu> value;

    const DockQuickMenuItem* item() const { return std::get_if<DockQuickMenuItem>(&value); }
    const DockQuickMenuSubmenu* submenu() const { return std::get_if<DockQuickMenuSubmenu>(&value); }
    const std::string& title() const;
    friend bool operator==(const DockQuickMenuNode&, const DockQuickMenuNode&) = default;
};

// What a menu item carries: the dock it was built for and its command.
struct DockQuickMenuInvocation {
    Uuid dockId;
    DockQuickMenuAction action;
};

// The root list: show or hide, position mode, the lock of a floating dock, copy and paste (when
// asked for), size, settings. The system dock's tile size is read afresh unless given.
std::vector<DockQuickMenuNode> makeDockQuickMenuNodes(const DockQuickMenuContext& context,
                                                      bool includeClipboardItems);
std::vector<DockQuickMenuNode> makeDockQuickMenuNodes(const DockQuickMenuContext& context,
                                                      bool includeClipboardItems,
                                                      std::optional<double> systemTileSize);
std::vector<DockQuickMenuNode> makePositionModeNodes(const DockQuickMenuContext& context);
DockQuickMenuSubmenu makeSizeSubmenu(const DockQuickMenuContext& context,
                                     std::optional<double> systemTileSize);

// Adds the nodes to the menu in order. Each item carries a `DockQuickMenuInvocation` as its data
// and hands that data to the handler when chosen; submenus become nested menus.
using DockQuickMenuHandler = std::function<void(const QVariant& representedObject)>;
void buildDockQuickMenu(const std::vector<DockQuickMenuNode>& nodes, const Uuid& dockId, QMenu& menu,
                        const DockQuickMenuHandler& handler);

// The quick menu of a dock's views: its items perform their commands themselves.
struct DockQuickMenuContent {
    std::vector<DockQuickMenuNode> nodes;
    Uuid dockId;

    // The items act on the docks of the context, which outlives the menu.
    void populate(QMenu& menu, DockContext& context) const;
    // The menu for a dock state, with the clipboard items, popped up at a point of Qt's screen space.
    static void popUp(const DockState& state, QPoint globalPosition, DockContext& context);
};

// Carries out one command for one dock through the context's settings service and application
// delegate.
void performDockQuickMenuAction(const DockQuickMenuAction& action, const Uuid& dockId, DockContext& context);

}  // namespace wharfside
