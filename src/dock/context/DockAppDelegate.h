#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dock/context/DockManagementSelectionRequest.h"
#include "model/DockElement.h"
#include "platform/Date.h"
#include "platform/Geometry.h"
#include "platform/Uuid.h"

namespace wharfside {

class CustomWindow;
class DockItemsModel;

// The application delegate as the dock code sees it. The delegate lives above this library and
// implements this; views and services reach it through their dock context. Main thread only.
class DockAppDelegate {
  public:
    virtual ~DockAppDelegate() = default;

    // The primary dock windows in dock order, without the all-screen replicas.
    virtual std::vector<std::shared_ptr<CustomWindow>> docks() const = 0;
    // The primary windows, then the replica windows of docks shown on all screens.
    virtual std::vector<std::shared_ptr<CustomWindow>> allDockWindows() const = 0;
    // The element model of a dock; none for an unknown dock.
    virtual DockItemsModel* itemsModel(const Uuid& dock) const = 0;

    // Arms the debounced save (skipped while a dock is dragged); with true also announces the change.
    virtual void scheduleSaveDocks(bool postChange) = 0;
    virtual void flushPendingSave() = 0;
    // Takes over a changed element list of a dock: stores it, relays the dock out, saves (at once
    // when asked to, else after the usual delay), announces.
    virtual void updateDockElements(std::vector<DockElement> elements, const Uuid& dock,
                                    bool saveImmediately = false) = 0;
    // Takes over a dock's model after a view changed it: stores it as the dock's model, saves and
    // announces it with the dock's window as sender.
    virtual void updateDockData(DockItemsModel& model, const Uuid& dock) = 0;

    // Room left under the layout's bounds (model/DockLayoutBounds.h): for more docks, and for more
    // elements in a dock (widgets this version cannot read count, they are stored in it). Every road
    // that makes docks or elements asks before it makes them, so that the next start opens whole
    // what the program made.
    virtual std::size_t roomForDocks() const;
    virtual std::size_t roomForElements(const Uuid& dock) const;

    // Opens a new dock with the default settings and the next default name, at the end of the docks;
    // nothing at the bound.
    virtual void createNewDock() = 0;
    // Closes a primary dock for good: its replicas, its widgets' run-time objects, its window and
    // model go; saved and announced. A window that is not a primary dock changes nothing.
    virtual void removeDock(CustomWindow& window) = 0;
    // Puts the primary docks in this order (every dock exactly once) and saves at once; any other
    // list changes nothing. From any thread.
    virtual void reorderDocks(std::vector<Uuid> order) = 0;
    // Opens an independent copy of a dock under a name no other dock has; nothing at the bound.
    virtual void duplicateDock(const Uuid& source) = 0;
    // Turns a dock between a horizontal and a vertical strip around its centre, and saves.
    virtual void toggleOrientation(CustomWindow& window) = 0;
    // Brings every dock onto the main screen, shown, and tells the user so.
    virtual void recoverAllDocks() = 0;

    virtual void reconcileAllScreenReplicas(std::optional<Uuid> dock) = 0;
    virtual void reconcileDocksWithScreens(bool showing) = 0;
    // When the screens last changed (connected, removed, moved or resized); none since launch. For a
    // few seconds after it, docks hidden by autohide stay hidden while the screens settle.
    virtual std::optional<Date> lastScreenConfigurationChangeTime() const = 0;
    // Stamped by the screen configuration monitoring at every display change and follow-up look.
    virtual void setLastScreenConfigurationChangeTime(Date time) = 0;
    virtual bool isDeferringInitialDockVisibility() const = 0;
    virtual void performPostDeferredReveal() = 0;
    virtual void updateScreenAssignmentAfterDrag(CustomWindow& window, bool snap) = 0;
    // Puts a dock on the screen with this runtime id, else the one its stored identifiers resolve
    // to, at the position relative to that screen's origin (a fixed dock on its edge instead); an
    // attached dock whose screen is gone stays where it is, any other goes to the main screen.
    virtual void repositionDock(CustomWindow& window, std::optional<std::string> runtimeID,
                                std::optional<std::string> stableID, Point savedPosition) = 0;
    // Shows the management window, then asks it to select the dock and open the tab.
    virtual void showManagementWindow(std::optional<Uuid> dock, DockManagementDestination destination) = 0;

    // Listens for the dock's global shortcut while its hot key is on, else stops listening.
    virtual void updateHotkeyRegistration(const Uuid& dock) = 0;

    // While badges are on: copies every application item's last read badge into its count, on a
    // later turn of the main loop.
    virtual void scheduleBadgeCountRefresh() = 0;
    // Opens the configuration window of a widget of a dock. From any thread.
    virtual void openWidgetSettings(const Uuid& widget, const Uuid& dock) = 0;
    // Opens the one widget configuration window (closing any other) with the opener's own
    // callbacks for live changes and the save, each given the configuration value.
    using WidgetConfigurationCallback = std::function<void(const std::any&)>;
    virtual void showWidgetConfigWindow(const AnyDockWidget& widget, const Uuid& widgetId, const Uuid& dock,
                                        WidgetConfigurationCallback onConfigChange,
                                        WidgetConfigurationCallback onSave) = 0;
    // Stores a widget's new configuration in its element of the dock (its view is made again from it),
    // announces the change and saves.
    virtual void updateWidgetConfiguration(const std::any& configuration, const Uuid& widget,
                                           const Uuid& dock) = 0;
    // Stops and forgets the run-time object a stateful widget keeps outside its dock.
    virtual void tearDownStatefulWidget(const AnyDockWidget& widget) = 0;

    // A widget of the dock whose type this version does not have: it is kept as stored and written
    // back in its place, after the element `after` names (at the front when none).
    struct UnreadWidget {
        Uuid id;
        std::string widgetIdentifier;
        std::optional<Uuid> after;
    };
    // In their stored order; none for a dock without them.
    virtual std::vector<UnreadWidget> unreadWidgets(const Uuid& dock) const {
        (void)dock;
        return {};
    }
    // Drops such a widget from the dock, saves at once and announces the dock's change; whether the
    // dock held it.
    virtual bool removeUnreadWidget(const Uuid& dock, const Uuid& widget) {
        (void)dock;
        (void)widget;
        return false;
    }
    // Keeps a copy of such a widget, found in any dock, in the dock `to`, as stored but under a fresh
    // id, after the element `after` names (at the front when none), and saves; the copy's id, none when
    // no dock holds the widget or `to` is no dock.
    virtual std::optional<Uuid> copyUnreadWidget(const Uuid& widget, const Uuid& to,
                                                 std::optional<Uuid> after) {
        (void)widget;
        (void)to;
        (void)after;
        return std::nullopt;
    }
};

}  // namespace wharfside
