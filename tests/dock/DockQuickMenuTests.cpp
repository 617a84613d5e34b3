/*
 * Follows the dock's quick menu from data to effect. A plain context value becomes a tree of
 * nodes, the nodes become Qt menu entries that carry a dock id and an action, and a chosen action
 * is performed on a simulated dock. The first tests need no dock at all; the fixture tests change
 * one through DockWorld and call settle() before they read state that scheduled work applies.
 * Entries are often picked by index, so their order matters here as much as their titles.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

#include "DockViewTestSupport.h"
#include "DockWorld.h"
#include "dock/settings/DockQuickMenu.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/views/ContentView.h"
#include "platform/UserDefaults.h"

namespace wharfside {
namespace {

using testing::appItem;
using testing::DockWorld;
using testing::TestDock;
namespace A = DockQuickMenuActions;

std::vector<std::string> titles(const std::vector<DockQuickMenuNode>& nodes) {
    std::vector<std::string> result;
    for (const auto& node : nodes) result.push_back(node.title());
    return result;
}

// Returns a reference into the given vector, so callers keep the nodes in a local while they use
// the result; a temporary would leave it dangling. A title that is not found records a failure and
// the test goes on.
const DockQuickMenuNode& child(const std::vector<DockQuickMenuNode>& nodes, const std::string& title) {
    for (const auto& node : nodes)
        if (node.title() == title) return node;
    ADD_FAILURE() << "no entry " << title;
    // Static because the reference outlives this call, with a default item for callers that go on
    // to item().
    static const DockQuickMenuNode none{DockQuickMenuItem{}};
    return none;
}

// Fields not set here keep their defaults, and tests rely on that: the dock counts as horizontal
// and has nothing to paste. The false passed for the notch edges leaves out the bottom edge.
DockQuickMenuContext context(DockMode mode, bool visible = true) {
    DockQuickMenuContext c;
    c.dockId = Uuid::generate();
    c.isVisible = visible;
    c.mode = mode;
    c.allowedNotchEdges = allowedNotchEdges(false);
    return c;
}

// The system dock's tile size as this platform keeps it.
class SystemTileSize {
  public:
    // No size removes the key instead of writing one, which sets up a system dock without a tile
    // size of its own.
    explicit SystemTileSize(std::optional<double> size) {
        if (size)
            preferences_.set("tilesize", *size);
        else
            preferences_.remove("tilesize");
        preferences_.synchronize();
    }
    // Takes the key out and does not bring back an earlier value, so the next test starts without
    // a tile size.
    ~SystemTileSize() {
        preferences_.remove("tilesize");
        preferences_.synchronize();
    }

  private:
    platform::UserDefaults preferences_{platform::UserDefaults::domainFile(kSystemDockDomain)};
};

class RecordingClipboard final : public DockSettingsCopyPaste {
  public:
    void copySettings(const Uuid& dock) override { calls.push_back("copy " + dock.toString()); }
    void pasteSettings(const Uuid& dock) override { calls.push_back("paste " + dock.toString()); }
    bool canPasteSettings() const override { return canPaste; }
    bool copyTroubleshootingSummary(const Uuid& dock) override {
        calls.push_back("summary " + dock.toString());
        return true;
    }
    std::vector<std::string> calls;
    bool canPaste = false;
};

// The second argument selects the longer menu: with true a floating dock gets eight entries, with
// false five, as the orientation switch and the copy and paste entries drop out.
TEST(DockQuickMenuNodes, RootEntriesByModeAndMenu) {
    const auto floating = context(DockMode::floating);
    EXPECT_EQ(titles(makeDockQuickMenuNodes(floating, true, std::nullopt)),
              (std::vector<std::string>{"Hide Dock", "Position Mode", "Switch to Vertical", "Lock Position",
                                        "Copy Settings", "Paste Settings", "Size", "Open Dock Settings"}));
    EXPECT_EQ(titles(makeDockQuickMenuNodes(floating, false, std::nullopt)),
              (std::vector<std::string>{"Hide Dock", "Position Mode", "Lock Position", "Size",
                                        "Open Dock Settings"}));
    // A fixed dock has no lock, and Size moves ahead of the copy and paste entries, which leaves
    // seven. Being hidden turns the first entry into Show Dock.
    EXPECT_EQ(titles(makeDockQuickMenuNodes(context(DockMode::fixed, false), true, std::nullopt)),
              (std::vector<std::string>{"Show Dock", "Position Mode", "Switch to Vertical", "Size",
                                        "Copy Settings", "Paste Settings", "Open Dock Settings"}));
    // A vertical dock turns back; a notch dock has no direction to turn, and the other menus no entry.
    auto vertical = floating;
    vertical.orientation = DockOrientation::vertical;
    const auto verticalNodes = makeDockQuickMenuNodes(vertical, true, std::nullopt);
    EXPECT_EQ(child(verticalNodes, "Switch to Horizontal").item()->action,
              DockQuickMenuAction(A::ToggleOrientation{}));
    auto notch = floating;
    notch.layoutMode = DockLayoutMode::notch;
    for (const auto& node : makeDockQuickMenuNodes(notch, true, std::nullopt))
        EXPECT_FALSE(node.title().starts_with("Switch to")) << node.title();

    auto locked = floating;
    locked.isPositionLocked = true;
    const auto lockedNodes = makeDockQuickMenuNodes(locked, true, std::nullopt);
    const auto& lock = *child(lockedNodes, "Lock Position").item();
    EXPECT_TRUE(lock.isOn);
    EXPECT_EQ(lock.iconName, "lock.fill");
    EXPECT_EQ(lock.action, DockQuickMenuAction(A::TogglePositionLock{}));
    const auto floatingNodes = makeDockQuickMenuNodes(floating, true, std::nullopt);
    const auto& paste = *child(floatingNodes, "Paste Settings").item();
    EXPECT_FALSE(paste.isEnabled);
}

TEST(DockQuickMenuNodes, PositionModeMarksWhereTheDockIs) {
    auto c = context(DockMode::floating);
    c.orientation = DockOrientation::vertical;
    auto modes = makePositionModeNodes(c);
    ASSERT_EQ(titles(modes), (std::vector<std::string>{"Floating", "Fixed"}));
    const auto& floating = modes[0].submenu()->children;
    EXPECT_FALSE(floating[0].item()->isOn);
    EXPECT_TRUE(floating[1].item()->isOn);
    EXPECT_EQ(floating[1].item()->action, DockQuickMenuAction(A::SetFloating{DockOrientation::vertical}));
    EXPECT_EQ(titles(modes[1].submenu()->children),
              (std::vector<std::string>{"Left", "Right", "Top", "Bottom"}));

    c.mode = DockMode::fixed;
    c.pinnedEdge = DockEdge::top;
    modes = makePositionModeNodes(c);
    // The context still says vertical, yet no floating entry is marked, because the mode is now
    // fixed.
    for (const auto& node : modes[0].submenu()->children) EXPECT_FALSE(node.item()->isOn);
    const auto& top = *modes[1].submenu()->children[2].item();
    EXPECT_TRUE(top.isOn);
    EXPECT_EQ(top.action, DockQuickMenuAction(A::SetFixed{DockEdge::top}));
    EXPECT_FALSE(top.iconName);
}

TEST(DockQuickMenuNodes, NotchDocksChooseAnEdgeAndAPlaceOnIt) {
    auto c = context(DockMode::fixed);
    c.layoutMode = DockLayoutMode::notch;
    c.pinnedEdge = DockEdge::right;
    c.edgeAlignment = DockEdgeAlignment::trailing;
    const auto edges = makePositionModeNodes(c);
    ASSERT_EQ(titles(edges), (std::vector<std::string>{"Top", "Right", "Bottom", "Left"}));
    // The places are named after the direction of their edge: the last one reads Right on the top
    // edge and Bottom on the right edge.
    EXPECT_EQ(titles(edges[0].submenu()->children), (std::vector<std::string>{"Left", "Center", "Right"}));
    EXPECT_EQ(titles(edges[1].submenu()->children), (std::vector<std::string>{"Top", "Center", "Bottom"}));
    // An edge that is not allowed stays in the menu with its places disabled, so the indexes of
    // the other edges do not shift.
    for (const auto& node : edges[2].submenu()->children) EXPECT_FALSE(node.item()->isEnabled) << "bottom";
    for (const auto& node : edges[3].submenu()->children) EXPECT_TRUE(node.item()->isEnabled) << "left";
    const auto& marked = *edges[1].submenu()->children[2].item();
    EXPECT_TRUE(marked.isOn);
    EXPECT_EQ(marked.action,
              DockQuickMenuAction(A::SetNotchPosition{DockEdge::right, DockEdgeAlignment::trailing}));
}

TEST(DockQuickMenuNodes, SizesAreMarkedWithinOnePoint) {
    auto c = context(DockMode::floating);
    // Changes the shared context through the reference capture, so the icon size of the last call,
    // 100, is still set when the submenu is built directly further down.
    const auto marks = [&](double iconSize, std::optional<double> tile) {
        c.iconSize = iconSize;
        std::vector<std::string> on;
        for (const auto& node : makeSizeSubmenu(c, tile).children)
            if (node.item()->isOn) on.push_back(node.title());
        return on;
    };
    // 50.5 is 0.5 away from Small's 50 and gets the mark; 51.5 is 1.5 away and gets none. Default
    // falls back to 45 without a tile size, out of reach in both cases.
    EXPECT_EQ(marks(50.5, std::nullopt), std::vector<std::string>{"Small (50 px)"});
    EXPECT_TRUE(marks(51.5, std::nullopt).empty());
    // A tile of 50 puts Default on the same size as Small, so both are marked together.
    EXPECT_EQ(marks(50, 50.0), (std::vector<std::string>{"Default (50 px, desktop dock)", "Small (50 px)"}));
    EXPECT_EQ(marks(45, std::nullopt), std::vector<std::string>{"Default (45 px, desktop dock)"});
    EXPECT_EQ(marks(100, 64.5), std::vector<std::string>{"Large (100 px)"});
    const auto size = makeSizeSubmenu(c, 64.5);
    EXPECT_EQ(size.title, "Size");
    // The title rounds the tile to whole pixels, 64.5 to 65. The action checked next carries no
    // size, so the tile size has to be looked up when the action is performed.
    EXPECT_EQ(size.children[0].title(), "Default (65 px, desktop dock)");
    EXPECT_EQ(size.children[0].item()->action, DockQuickMenuAction(A::MatchSystemDockSize{}));
    EXPECT_EQ(size.children[3].item()->action,
              DockQuickMenuAction(A::SetIconSize{DockIconSizePreset::large}));
}

// Equal actions must hash alike. Hashing in general does not promise that different actions hash
// differently, but these checks ask for it, so both the case and the payload have to feed the
// hash.
TEST(DockQuickMenuActions, EqualAndHashedByCaseAndPayload) {
    const DockQuickMenuActionHash hash;
    const DockQuickMenuAction left = A::SetFixed{DockEdge::left};
    EXPECT_EQ(left, DockQuickMenuAction(A::SetFixed{DockEdge::left}));
    EXPECT_NE(left, DockQuickMenuAction(A::SetFixed{DockEdge::right}));
    EXPECT_EQ(hash(left), hash(A::SetFixed{DockEdge::left}));
    EXPECT_NE(hash(left), hash(A::SetFixed{DockEdge::right}));
    EXPECT_NE(hash(A::ShowDock{}), hash(A::HideDock{}));
}

TEST(DockQuickMenuBridge, TurnsNodesIntoActionsCarryingTheirInvocation) {
    auto c = context(DockMode::floating);
    c.isPositionLocked = true;
    QMenu menu;
    std::vector<DockQuickMenuInvocation> chosen;
    buildDockQuickMenu(
        makeDockQuickMenuNodes(c, true, std::nullopt), c.dockId, menu,
        [&](const QVariant& value) { chosen.push_back(value.value<DockQuickMenuInvocation>()); });
    const auto actions = menu.actions();
    ASSERT_EQ(actions.size(), 8);
    EXPECT_EQ(actions[1]->text(), "Position Mode");
    ASSERT_NE(actions[1]->menu(), nullptr);
    EXPECT_EQ(actions[1]->menu()->actions().size(), 2);
    EXPECT_EQ(actions[1]->menu()->actions()[1]->menu()->actions()[3]->text(), "Bottom");
    EXPECT_EQ(actions[2]->text(), "Switch to Vertical");
    EXPECT_TRUE(actions[3]->isChecked());
    EXPECT_FALSE(actions[5]->isEnabled());
    // The handler runs before trigger() returns, so the choice can be read at once without an
    // event loop.
    actions[3]->trigger();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].dockId, c.dockId);
    EXPECT_EQ(chosen[0].action, DockQuickMenuAction(A::TogglePositionLock{}));

    QMenu empty;
    buildDockQuickMenu({}, c.dockId, empty, {});
    EXPECT_TRUE(empty.actions().isEmpty());
}

class QuickMenuActions : public ::testing::Test {
  protected:
    QuickMenuActions() { world.context.settings().setClipboard(&clipboard); }
    // The settings service was given a pointer to the clipboard. Members are destroyed in reverse
    // order, the clipboard before the world, so the pointer is taken back first.
    ~QuickMenuActions() override { world.context.settings().setClipboard(nullptr); }
    // Advances by no time at all, twice, so that work queued during the first pass gets its turn
    // in the second.
    void settle() {
        world.scheduler.advance(0);
        world.scheduler.advance(0);
    }

    // The order of these members matters: dock is created from world, and id is read from dock.
    DockWorld world;
    RecordingClipboard clipboard;
    TestDock& dock = world.addDock(
        {appItem("a"), appItem("b")},
        [](DockState& s) {
            s.setMode(DockMode::fixed);
            s.setPinnedEdge(DockEdge::bottom);
        },
        Rect(600, 25, 202, 57));
    Uuid id = dock.state->id();
};

TEST_F(QuickMenuActions, PositionCommandsGoThroughTheSettingsService) {
    performDockQuickMenuAction(A::SetFloating{DockOrientation::vertical}, id, world.context);
    settle();
    EXPECT_EQ(dock.state->mode(), DockMode::floating);
    EXPECT_EQ(dock.state->orientation(), DockOrientation::vertical);
    // The position is applied before the orientation change that was asked for after it, so the
    // window ends laid out for the orientation the dock ended with.
    EXPECT_EQ(dock.window->frame().size, (Size{57, 155}));

    // No orientation is asked for, but a dock at the top edge lies horizontally, so the vertical
    // dock turns back with the move.
    performDockQuickMenuAction(A::SetFixed{DockEdge::top}, id, world.context);
    settle();
    EXPECT_EQ(dock.state->mode(), DockMode::fixed);
    EXPECT_EQ(dock.state->pinnedEdge(), DockEdge::top);
    EXPECT_EQ(dock.state->orientation(), DockOrientation::horizontal);
    // y grows upwards here: the dock began at the bottom with y 25, and at the top edge its upper
    // side lies at 900.
    EXPECT_EQ(dock.window->frame().maxY(), 900);

    // The dock is fixed at this point and its menu would have no lock entry, yet the action works:
    // performing it does not depend on what the menu offers.
    performDockQuickMenuAction(A::TogglePositionLock{}, id, world.context);
    settle();
    EXPECT_TRUE(dock.state->isPositionLocked());
    performDockQuickMenuAction(A::HideDock{}, id, world.context);
    settle();
    EXPECT_FALSE(dock.window->isDockVisible);
}

TEST_F(QuickMenuActions, SizeCommandsUseThePresetOrTheSystemDocksTile) {
    {
        SystemTileSize absent(std::nullopt);
        performDockQuickMenuAction(A::SetIconSize{DockIconSizePreset::small}, id, world.context);
        settle();
        EXPECT_EQ(dock.state->iconSize(), 50);
        // The size was set to 50 first because a fallback to the default would give 45 and be
        // noticed; without a tile size the action has to leave 50 alone.
        performDockQuickMenuAction(A::MatchSystemDockSize{}, id, world.context);
        settle();
        EXPECT_EQ(dock.state->iconSize(), 50) << "nothing to match";
        performDockQuickMenuAction(A::SetIconSize{DockIconSizePreset::defaultSize}, id, world.context);
        settle();
        EXPECT_EQ(dock.state->iconSize(), 45);
    }
    SystemTileSize sixtyFour(64);
    performDockQuickMenuAction(A::MatchSystemDockSize{}, id, world.context);
    settle();
    EXPECT_EQ(dock.state->iconSize(), 64);
}

TEST_F(QuickMenuActions, SettingsCommandsReachTheClipboardAndTheManagementWindow) {
    performDockQuickMenuAction(A::CopySettings{}, id, world.context);
    // canPaste is still false and the request is passed on all the same; it is the menu that
    // disables the entry.
    performDockQuickMenuAction(A::PasteSettings{}, id, world.context);
    EXPECT_EQ(clipboard.calls, (std::vector<std::string>{"copy " + id.toString(), "paste " + id.toString()}));
    performDockQuickMenuAction(A::OpenDockSettings{}, id, world.context);
    ASSERT_EQ(world.delegate.managementWindowRequests.size(), 1u);
    EXPECT_EQ(world.delegate.managementWindowRequests[0].first, id);
    EXPECT_EQ(world.delegate.managementWindowRequests[0].second, DockManagementDestination::properties);
    clipboard.canPaste = true;
    EXPECT_TRUE(DockQuickMenuContext::of(*dock.window).canPasteSettings);
}

TEST_F(QuickMenuActions, TheOrientationEntryOfTheDocksMenuHandsItsWindowToTheDelegate) {
    dock.window->show();
    QMenu* menu = dock.window->contextMenu();
    ASSERT_NE(menu, nullptr);
    QAction* toggle = nullptr;
    for (auto* action : menu->actions())
        if (action->text() == "Switch to Vertical") toggle = action;
    ASSERT_NE(toggle, nullptr);
    toggle->trigger();
    EXPECT_EQ(world.delegate.toggledOrientations, (std::vector<Uuid>{id}));
    // A dock that is gone turns nothing.
    performDockQuickMenuAction(A::ToggleOrientation{}, Uuid::generate(), world.context);
    EXPECT_EQ(world.delegate.toggledOrientations.size(), 1u);
}

TEST_F(QuickMenuActions, TheDockWindowsMenuActsAndThenShowsTheNewState) {
    dock.window->show();
    QMenu* menu = dock.window->contextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions()[0]->text(), "Hide Dock");
    ASSERT_EQ(menu->actions().size(), 7) << "a fixed dock has no lock";
    menu->actions()[0]->trigger();
    settle();
    world.scheduler.advance(0.3);
    EXPECT_FALSE(dock.window->isDockVisible);
    // The menu is fetched again rather than kept, because its entries are to match the state at
    // the time of the call.
    EXPECT_EQ(dock.window->contextMenu()->actions()[0]->text(), "Show Dock");

    // Data that is no invocation does nothing.
    dock.window->handleDockQuickAction(QVariant(42));
    settle();
    EXPECT_FALSE(dock.window->isDockVisible);
}

TEST_F(QuickMenuActions, ARightClickOnTheDocksViewsOpensItsQuickMenuOnce) {
    testing::ServicesFixture services{world.context};
    // Floating, so that the menu has the lock entry, at index 3 of eight.
    dock.state->setMode(DockMode::floating);
    ContentView view(*dock.model, *dock.state, services.context);
    view.resize(300, 60);
    const auto openMenus = [] {
        std::vector<QMenu*> menus;
        for (auto* widget : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible()) menus.push_back(menu);
        return menus;
    };
    // Menus left open by an earlier test would be counted too, so they are closed first.
    for (auto* menu : openMenus()) menu->close();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(100, 100));
    // sendEvent() delivers the click before it returns, so the menu is already open when the next
    // line looks for it.
    QApplication::sendEvent(&view, &click);
    const auto menus = openMenus();
    ASSERT_EQ(menus.size(), 1u);
    const auto actions = menus[0]->actions();
    ASSERT_EQ(actions.size(), 8);
    EXPECT_EQ(actions[4]->text(), "Copy Settings");
    actions[3]->trigger();
    settle();
    EXPECT_TRUE(dock.state->isPositionLocked());
    menus[0]->close();
}

// The state belongs to no dock window, so the view has to build the menu without one. The dock
// then counts as hidden and the first entry offers to show it; the count of eight matches the
// longer menu of a floating dock.
TEST(DockQuickMenuContent, ViewsWithoutADockWindowShowTheirOwnMenu) {
    testing::ServicesFixture services;
    DockState state(Uuid::generate(), DockOrientation::horizontal, Color{}, "Loose");
    DockItemsModel model(std::vector<DockElement>{appItem("a")});
    ContentView view(model, state, services.context);
    view.resize(300, 60);
    for (auto* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget)) menu->close();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(100, 100));
    QApplication::sendEvent(&view, &click);
    QMenu* shown = nullptr;
    for (auto* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible()) shown = menu;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->actions()[0]->text(), "Show Dock");
    EXPECT_EQ(shown->actions().size(), 8);
    shown->close();
}

TEST_F(QuickMenuActions, TheViewsOwnMenuContentActsByItself) {
    dock.window->show();
    QMenu menu;
    const auto context =
        DockQuickMenuContext::of(*dock.state, false, world.context.settings().canPasteSettings());
    // The content object is a temporary that is gone at the end of this statement, while the entry
    // is triggered later, so what populate() connects must not refer back to it.
    DockQuickMenuContent{makeDockQuickMenuNodes(context, true), id}.populate(menu, world.context);
    ASSERT_EQ(menu.actions().size(), 7);
    menu.actions()[0]->trigger();
    settle();
    EXPECT_FALSE(dock.window->isDockVisible) << "the window was shown, so the first entry hides it";
}

}  // namespace
}  // namespace wharfside
