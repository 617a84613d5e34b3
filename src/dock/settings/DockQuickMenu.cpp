/*
 * Describes a dock's quick menu as plain data, renders that data into a QMenu and carries out what
 * the user picks. A context takes a snapshot of the dock's state, makeDockQuickMenuNodes turns it
 * into a tree of items and submenus, and buildDockQuickMenu walks the tree, storing the dock ID
 * and the action in each entry. A click hands the stored value to performDockQuickMenuAction,
 * which reaches the dock by its ID through the settings service or the delegate. Ticks and enabled
 * states thus date from when the nodes were made, while a command runs against the dock as it is
 * at the click.
 */
#include "dock/settings/DockQuickMenu.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <cmath>
#include <functional>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockManagementSelectionRequest.h"
#include "dock/layout/NotchLayout.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/views/MenuEntries.h"
#include "dock/window/CustomWindow.h"
#include "model/AppSettings.h"
#include "model/DockState.h"

namespace wharfside {

namespace A = DockQuickMenuActions;

namespace {

DockQuickMenuNode item(std::string title, std::optional<std::string> icon, bool enabled, bool on,
                       DockQuickMenuAction action) {
    return {DockQuickMenuItem{std::move(title), std::move(icon), enabled, on, std::move(action)}};
}

DockQuickMenuNode submenu(std::string title, std::optional<std::string> icon,
                          std::vector<DockQuickMenuNode> children) {
    return {DockQuickMenuSubmenu{std::move(title), std::move(icon), std::move(children)}};
}

// The words follow the direction in which the edge runs. Leading is "Top" on the left and right
// edges, which run vertically, but "Left" on the top and bottom edges.
std::string alignmentTitle(DockEdge edge, DockEdgeAlignment alignment) {
    const bool vertical = edge == DockEdge::left || edge == DockEdge::right;
    switch (alignment) {
        case DockEdgeAlignment::leading:
            return vertical ? "Top" : "Left";
        case DockEdgeAlignment::center:
            return "Center";
        case DockEdgeAlignment::trailing:
            return vertical ? "Bottom" : "Right";
    }
    // A value that none of the cases names gets an empty title.
    return {};
}

}  // namespace

std::size_t DockQuickMenuActionHash::operator()(const DockQuickMenuAction& action) const noexcept {
    // Starting from the variant's index keeps actions without a payload apart. An action type that
    // gains a payload should also be mixed in below; until then its different values share one
    // hash, which costs speed in a hash table but not correctness.
    std::size_t seed = action.index();
    const auto combine = [&seed](std::string_view text) {
        // The running seed goes into the mix together with the new text, so the order of the calls
        // matters: edge then alignment must stay in that order for equal actions to hash alike.
        seed ^= std::hash<std::string_view>{}(text) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    std::visit(
        [&](const auto& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, A::SetFloating>) combine(toRaw(payload.orientation));
            if constexpr (std::is_same_v<T, A::SetFixed>) combine(toRaw(payload.edge));
            if constexpr (std::is_same_v<T, A::SetNotchPosition>) {
                combine(toRaw(payload.edge));
                combine(toRaw(payload.alignment));
            }
            if constexpr (std::is_same_v<T, A::SetIconSize>) combine(toRaw(payload.preset));
        },
        action);
    return seed;
}

// The children are compared as vectors, so the same entries in a different order make a different
// submenu.
bool operator==(const DockQuickMenuSubmenu& a, const DockQuickMenuSubmenu& b) {
    return a.title == b.title && a.iconName == b.iconName && a.children == b.children;
}

// A node that is not an item is taken to be a submenu without a further test. The reference points
// into the node and is valid only as long as the node is.
const std::string& DockQuickMenuNode::title() const {
    if (const auto* i = item()) return i->title;
    return submenu()->title;
}

// Bottom placement for notch docks is allowed only when the setting that disables the system's own
// Dock is on.
DockQuickMenuContext DockQuickMenuContext::of(const CustomWindow& window) {
    auto context = of(window.dockState(), AppSettings::shared().disableNativeMacOSDock(),
                      window.context().settings().canPasteSettings());
    // The window is at hand here, so its own answer replaces the one the other overload reached
    // through the state's weak link.
    context.isVisible = window.isEffectivelyVisible();
    return context;
}

DockQuickMenuContext DockQuickMenuContext::of(const DockState& state, bool allowBottomEdge,
                                              bool canPasteSettings) {
    DockQuickMenuContext context;
    context.dockId = state.id();
    // If the window is gone, or is not a CustomWindow, the dock counts as not visible and the menu
    // offers "Show Dock".
    const auto window = std::dynamic_pointer_cast<CustomWindow>(state.window.lock());
    context.isVisible = window && window->isEffectivelyVisible();
    context.mode = state.mode();
    context.isPositionLocked = state.isPositionLocked();
    context.orientation = state.orientation();
    context.pinnedEdge = state.pinnedEdge();
    context.iconSize = state.iconSize();
    context.canPasteSettings = canPasteSettings;
    context.layoutMode = state.layoutMode();
    context.allowedNotchEdges = wharfside::allowedNotchEdges(allowBottomEdge);
    context.edgeAlignment = state.edgeAlignment();
    return context;
}

// Looks up the system's tile size and passes it on. The overload below takes the size as an
// argument, so a caller can supply one or leave it empty.
std::vector<DockQuickMenuNode> makeDockQuickMenuNodes(const DockQuickMenuContext& context,
                                                      bool includeClipboardItems) {
    return makeDockQuickMenuNodes(context, includeClipboardItems, systemDockTileSize());
}

std::vector<DockQuickMenuNode> makeDockQuickMenuNodes(const DockQuickMenuContext& context,
                                                      bool includeClipboardItems,
                                                      std::optional<double> systemTileSize) {
    std::vector<DockQuickMenuNode> nodes;
    if (context.isVisible)
        nodes.push_back(item("Hide Dock", "eye.slash", true, false, A::HideDock{}));
    else
        nodes.push_back(item("Show Dock", "eye", true, false, A::ShowDock{}));
    nodes.push_back(
        submenu("Position Mode", "arrow.up.left.and.arrow.down.right", makePositionModeNodes(context)));
    // Only a floating dock gets the lock entry, so the list built up to this block's end has five
    // entries when floating and four otherwise. The insertions below count on at least the first
    // three being there.
    if (context.mode == DockMode::floating)
        nodes.push_back(item("Lock Position", context.isPositionLocked ? "lock.fill" : "lock.open", true,
                             context.isPositionLocked, A::TogglePositionLock{}));
    nodes.push_back({makeSizeSubmenu(context, systemTileSize)});
    nodes.push_back(item("Open Dock Settings", "slider.horizontal.3", true, false, A::OpenDockSettings{}));
    if (includeClipboardItems) {
        // The positions are fixed, so what surrounds the pair depends on the mode. A floating dock
        // gets visibility, position mode, lock, copy, paste, size, settings; any other gets
        // visibility, position mode, size, copy, paste, settings. Paste goes to index 4 because
        // copy already occupies 3.
        nodes.insert(nodes.begin() + 3, item("Copy Settings", "doc.on.doc", true, false, A::CopySettings{}));
        nodes.insert(nodes.begin() + 4, item("Paste Settings", "doc.on.clipboard", context.canPasteSettings,
                                             false, A::PasteSettings{}));
        // The dock's own menu turns the strip around where it stands; a notch dock has no direction.
        if (context.layoutMode == DockLayoutMode::dock) {
            const bool horizontal = context.orientation == DockOrientation::horizontal;
            // Inserted last, since an entry at index 2 moves everything behind it and would spoil
            // the positions used for copy and paste. The title and icon name the direction the
            // dock would change to, not the one it has.
            nodes.insert(nodes.begin() + 2, item(horizontal ? "Switch to Vertical" : "Switch to Horizontal",
                                                 horizontal ? "arrow.up.and.down" : "arrow.left.and.right",
                                                 true, false, A::ToggleOrientation{}));
        }
    }
    return nodes;
}

// The two layouts get menus of different shape. A dock layout offers a floating branch by
// orientation and a fixed branch by edge; the other layout offers the four edges directly, each
// with three alignments. A tick needs the mode to match as well, so the edge remembered by a
// floating dock is not ticked.
std::vector<DockQuickMenuNode> makePositionModeNodes(const DockQuickMenuContext& context) {
    std::vector<DockQuickMenuNode> nodes;
    if (context.layoutMode == DockLayoutMode::dock) {
        const bool floating = context.mode == DockMode::floating;
        nodes.push_back(submenu("Floating", "rectangle.on.rectangle",
                                {item("Horizontal", "arrow.left.and.right", true,
                                      floating && context.orientation == DockOrientation::horizontal,
                                      A::SetFloating{DockOrientation::horizontal}),
                                 item("Vertical", "arrow.up.and.down", true,
                                      floating && context.orientation == DockOrientation::vertical,
                                      A::SetFloating{DockOrientation::vertical})}));
        std::vector<DockQuickMenuNode> edges;
        for (const DockEdge edge : {DockEdge::left, DockEdge::right, DockEdge::top, DockEdge::bottom})
            edges.push_back(item(displayName(edge), std::nullopt, true,
                                 context.mode == DockMode::fixed && context.pinnedEdge == edge,
                                 A::SetFixed{edge}));
        nodes.push_back(submenu("Fixed", "pin", std::move(edges)));
        return nodes;
    }
    for (const DockEdge edge : {DockEdge::top, DockEdge::right, DockEdge::bottom, DockEdge::left}) {
        // An edge that is not allowed stays in the menu with its three alignments disabled, so the
        // menu keeps its shape whichever edges are allowed.
        const bool allowed = std::find(context.allowedNotchEdges.begin(), context.allowedNotchEdges.end(),
                                       edge) != context.allowedNotchEdges.end();
        std::vector<DockQuickMenuNode> alignments;
        for (const auto alignment :
             {DockEdgeAlignment::leading, DockEdgeAlignment::center, DockEdgeAlignment::trailing})
            alignments.push_back(item(alignmentTitle(edge, alignment), std::nullopt, allowed,
                                      context.mode == DockMode::fixed && context.pinnedEdge == edge &&
                                          context.edgeAlignment == alignment,
                                      A::SetNotchPosition{edge, alignment}));
        nodes.push_back(submenu(displayName(edge), std::nullopt, std::move(alignments)));
    }
    return nodes;
}

DockQuickMenuSubmenu makeSizeSubmenu(const DockQuickMenuContext& context,
                                     std::optional<double> systemTileSize) {
    std::vector<DockQuickMenuNode> children;
    for (const auto preset : {DockIconSizePreset::defaultSize, DockIconSizePreset::small,
                              DockIconSizePreset::medium, DockIconSizePreset::large}) {
        const double points = iconSize(preset, systemTileSize);
        // The icon size need not equal the preset exactly: for a preset of 48 points, 47.2 is
        // ticked and 49.5 is not. Presets less than two points apart can both be ticked, as 48 and
        // 49 would be at an icon size of 48.5.
        const bool on = std::fabs(context.iconSize - points) <= 1.0;
        DockQuickMenuAction action = A::SetIconSize{preset};
        // The default entry gets an action of its own, which reads the system's tile size again at
        // the click and changes nothing if there is none. The other presets always set a size.
        if (preset == DockIconSizePreset::defaultSize) action = A::MatchSystemDockSize{};
        children.push_back(item(displayName(preset, systemTileSize), std::nullopt, true, on, action));
    }
    return {"Size", "ruler", std::move(children)};
}

// Appends to the menu without clearing it and calls itself for each submenu, passing the same dock
// ID and handler down, so an entry at any depth reports in the same way.
void buildDockQuickMenu(const std::vector<DockQuickMenuNode>& nodes, const Uuid& dockId, QMenu& menu,
                        const DockQuickMenuHandler& handler) {
    for (const auto& node : nodes) {
        // Relies on a node being either an item or a submenu. An absent icon name, or one that
        // yields a null image, leaves the entry without an icon.
        const auto* icon = node.item() ? &node.item()->iconName : &node.submenu()->iconName;
        QIcon image = *icon ? menuSymbolIcon(**icon) : QIcon();
        if (const auto* i = node.item()) {
            auto* action = menu.addAction(QString::fromStdString(i->title));
            if (!image.isNull()) action->setIcon(image);
            action->setEnabled(i->isEnabled);
            // Only the ticked entries are made checkable, so the others carry no check state. This
            // has to come before setChecked, as Qt lets only checkable actions be checked.
            action->setCheckable(i->isOn);
            action->setChecked(i->isOn);
            action->setData(QVariant::fromValue(DockQuickMenuInvocation{dockId, i->action}));
            // The handler is copied into each connection, so the caller's copy may go once the
            // menu is built. The action is also the connection's context object, which ends the
            // connection when the action is destroyed. With an empty handler a click does nothing.
            QObject::connect(action, &QAction::triggered, action, [action, handler] {
                if (handler) handler(action->data());
            });
            continue;
        }
        const auto& sub = *node.submenu();
        auto* child = menu.addMenu(QString::fromStdString(sub.title));
        if (!image.isNull()) child->setIcon(image);
        buildDockQuickMenu(sub.children, dockId, *child, handler);
    }
}

void DockQuickMenuContent::populate(QMenu& menu, DockContext& context) const {
    // The lambda keeps a reference to the context, which must therefore outlive the menu. It does
    // not capture this content object, so a temporary one will do.
    buildDockQuickMenu(nodes, dockId, menu, [&context](const QVariant& value) {
        // Data of any other type is ignored instead of being turned into a default invocation.
        if (!value.canConvert<DockQuickMenuInvocation>()) return;
        const auto invocation = value.value<DockQuickMenuInvocation>();
        performDockQuickMenuAction(invocation.action, invocation.dockId, context);
    });
}

void DockQuickMenuContent::popUp(const DockState& state, QPoint globalPosition, DockContext& dock) {
    const auto context = DockQuickMenuContext::of(state, AppSettings::shared().disableNativeMacOSDock(),
                                                  dock.settings().canPasteSettings());
    // popup returns at once while the menu is still open, so the menu cannot live on the stack. It
    // is created without a parent and deletes itself when it closes.
    auto* menu = new QMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    markAsDockMenu(*menu, context.dockId);
    // The dock's own menu asks for the clipboard entries, which also brings in the entry that
    // switches the orientation. The content is a temporary that is gone before the menu is shown.
    DockQuickMenuContent{makeDockQuickMenuNodes(context, true), context.dockId}.populate(*menu, dock);
    menu->popup(globalPosition);
}

void performDockQuickMenuAction(const DockQuickMenuAction& action, const Uuid& dockId, DockContext& context) {
    auto& service = context.settings();
    // Every branch is tested at compile time for each command type, so only the matching one
    // remains in each instance. A new action type without a branch here would compile and do
    // nothing.
    std::visit(
        [&](const auto& command) {
            using T = std::decay_t<decltype(command)>;
            if constexpr (std::is_same_v<T, A::ShowDock>) service.setVisibility(true, dockId);
            if constexpr (std::is_same_v<T, A::HideDock>) service.setVisibility(false, dockId);
            if constexpr (std::is_same_v<T, A::SetFloating>) {
                // A floating dock has no edge, so none is passed with the mode. The orientation
                // follows as a second call to the service.
                service.updatePosition(dockId, DockMode::floating, std::nullopt);
                service.setOrientation(command.orientation, dockId);
            }
            if constexpr (std::is_same_v<T, A::SetFixed>)
                service.updatePosition(dockId, DockMode::fixed, command.edge);
            if constexpr (std::is_same_v<T, A::SetNotchPosition>)
                service.setNotchPosition(command.edge, command.alignment, dockId);
            if constexpr (std::is_same_v<T, A::TogglePositionLock>) {
                // The lock is flipped from its value at the click, not from the one the menu was
                // built with, so a change made while the menu was open is not undone by mistake.
                // Without a window there is nothing to read and nothing happens.
                if (const auto window = service.dockWindow(dockId))
                    service.setPositionLocked(!window->dockState().isPositionLocked(), dockId);
            }
            // The service takes the size as a multiple of the default icon size, not in points. If
            // the default were 48 points, a preset of 72 would be passed as 1.5.
            if constexpr (std::is_same_v<T, A::SetIconSize>)
                service.setIconSize(
                    iconSize(command.preset, systemDockTileSize()) / DockState::defaultIconSize, dockId);
            if constexpr (std::is_same_v<T, A::MatchSystemDockSize>) {
                // Where the system gives no tile size the dock keeps its current one; there is no
                // fallback size.
                if (const auto tile = systemDockTileSize())
                    service.setIconSize(*tile / DockState::defaultIconSize, dockId);
            }
            if constexpr (std::is_same_v<T, A::CopySettings>) service.copySettings(dockId);
            if constexpr (std::is_same_v<T, A::PasteSettings>) service.pasteSettings(dockId);
            if constexpr (std::is_same_v<T, A::OpenDockSettings>) {
                if (auto* delegate = context.delegate)
                    delegate->showManagementWindow(dockId, DockManagementDestination::properties);
            }
            if constexpr (std::is_same_v<T, A::ToggleOrientation>) {
                auto* delegate = context.delegate;
                // Both are needed: the window is what the delegate turns, and the service may find
                // none for this ID by the time of the click.
                if (const auto window = service.dockWindow(dockId); window && delegate)
                    delegate->toggleOrientation(*window);
            }
        },
        action);
}

}  // namespace wharfside
