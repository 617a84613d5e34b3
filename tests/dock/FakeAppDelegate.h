/*
 * Stands in for the application behind a DockContext: construction puts the object's address in
 * the context, and code under test then reaches it through the delegate. Queries answer from
 * public fields that a test fills beforehand, while requests are appended to lists or added to
 * counters that it reads afterwards. Few requests do more than that: updateDockElements also
 * writes to the dock's model, and the calls on unread widgets edit the stored lists. Where a test
 * needs a further effect it sets one of the hooks, which run after the call has been recorded.
 */
#pragma once

#include <algorithm>
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/window/CustomWindow.h"

namespace wharfside::testing {

// An application delegate for tests: holds the windows and models it is given, records what it is
// asked to do, and installs itself as the delegate of the context it is given while it lives.
class FakeAppDelegate : public DockAppDelegate {
  public:
    explicit FakeAppDelegate(DockContext& context) : context_(context) { context_.delegate = this; }
    ~FakeAppDelegate() override {
        // A delegate installed later on the same context has replaced this one, and clearing the
        // pointer then would disconnect the newer one.
        if (context_.delegate == this) context_.delegate = nullptr;
    }
    // The context holds this object's address, so a copy would be a second fake that the context
    // does not know. Deleting the copies also rules out implicit moves.
    FakeAppDelegate(const FakeAppDelegate&) = delete;
    FakeAppDelegate& operator=(const FakeAppDelegate&) = delete;

    std::vector<std::shared_ptr<CustomWindow>> primaryWindows;
    std::vector<std::shared_ptr<CustomWindow>> replicaWindows;
    std::map<Uuid, std::shared_ptr<DockItemsModel>> models;
    bool deferringInitialVisibility = false;
    std::optional<Date> lastScreenChange;

    std::vector<bool> scheduledSaves;  // the postChange argument of each call
    int flushedSaves = 0;
    // Runs parallel to immediateElementSaves: entry i of both comes from the same call, so two
    // updates flagged false and then true leave two pairs here and {false, true} there.
    std::vector<std::pair<Uuid, std::vector<DockElement>>> updatedElements;
    std::vector<bool> immediateElementSaves;  // the flag of each element update
    std::vector<std::pair<Uuid, DockItemsModel*>> updatedData;
    int createdDocks = 0;
    // Plain addresses that keep nothing alive. Removal is just recorded, so docks() goes on
    // listing the window until the test takes it out of primaryWindows.
    std::vector<CustomWindow*> removedDocks;
    std::vector<std::vector<Uuid>> dockOrders;
    std::vector<Uuid> duplicatedDocks;
    std::vector<std::optional<Uuid>> replicaReconciles;
    std::vector<bool> screenReconciles;
    int deferredReveals = 0;
    std::vector<std::pair<CustomWindow*, bool>> dragAssignments;
    std::vector<std::pair<std::optional<Uuid>, DockManagementDestination>> managementWindowRequests;
    struct Reposition {
        CustomWindow* window;
        std::optional<std::string> runtimeID;
        std::optional<std::string> stableID;
        Point position;
    };
    std::vector<Reposition> repositions;
    // Runs inside repositionDock, to move the window as the delegate would.
    std::function<void(const Reposition&)> onReposition;
    // Runs inside scheduleSaveDocks, to look at the state the save is asked for in.
    std::function<void()> onScheduleSave;

    // By dock: the widgets of types no factory knows, as the stored configuration keeps them.
    std::map<Uuid, std::vector<UnreadWidget>> unread;

    std::vector<std::shared_ptr<CustomWindow>> docks() const override { return primaryWindows; }
    // Returns a copy, so later edits of the stored list do not reach the caller. A dock without an
    // entry gives an empty list and gains no entry from being asked about.
    std::vector<UnreadWidget> unreadWidgets(const Uuid& dock) const override {
        const auto found = unread.find(dock);
        return found == unread.end() ? std::vector<UnreadWidget>{} : found->second;
    }
    // True means that something was erased; an unknown dock or widget gives false. A dock whose
    // last widget goes keeps its entry, with an empty list.
    bool removeUnreadWidget(const Uuid& dock, const Uuid& widget) override {
        const auto found = unread.find(dock);
        return found != unread.end() &&
               std::erase_if(found->second, [&](const UnreadWidget& kept) { return kept.id == widget; }) > 0;
    }
    // The copy keeps the type under a fresh id; the stored settings are the application's to copy.
    std::optional<Uuid> copyUnreadWidget(const Uuid& widget, const Uuid& to,
                                         std::optional<Uuid> after) override {
        // The search runs over the lists of every dock and finishes before anything is added,
        // because the target may be one of those lists and growing it would invalidate the loop's
        // references. If an id occurs more than once, the last match is the one copied.
        std::optional<UnreadWidget> copy;
        for (const auto& [dock, widgets] : unread)
            for (const auto& kept : widgets)
                if (kept.id == widget) copy = UnreadWidget{Uuid::generate(), kept.widgetIdentifier, after};
        if (!copy) return std::nullopt;
        // The copy goes to the end of the list whatever after says; the requested position is kept
        // just as a field of the copy. A target dock without an entry gets one here.
        unread[to].push_back(*copy);
        return copy->id;
    }
    std::vector<std::shared_ptr<CustomWindow>> allDockWindows() const override {
        auto all = primaryWindows;
        all.insert(all.end(), replicaWindows.begin(), replicaWindows.end());
        return all;
    }
    // The pointer is borrowed from the shared_ptr in models, so it lasts only while something
    // still owns that model. An unknown dock gives null.
    DockItemsModel* itemsModel(const Uuid& dock) const override {
        const auto found = models.find(dock);
        return found == models.end() ? nullptr : found->second.get();
    }
    void scheduleSaveDocks(bool postChange) override {
        scheduledSaves.push_back(postChange);
        // Runs after the push, so a hook that looks at scheduledSaves already finds the current
        // call in it.
        if (onScheduleSave) onScheduleSave();
    }
    void flushPendingSave() override { ++flushedSaves; }
    void updateDockElements(std::vector<DockElement> elements, const Uuid& dock,
                            bool saveImmediately = false) override {
        // The record takes its copy first because the elements are moved into the model below. A
        // dock without a model still has its update recorded.
        updatedElements.emplace_back(dock, elements);
        immediateElementSaves.push_back(saveImmediately);
        if (auto* model = itemsModel(dock)) model->setElements(std::move(elements));
    }
    void updateDockData(DockItemsModel& model, const Uuid& dock) override {
        // Keeps the model's address, not its contents, so a test reading it later sees the model
        // as it is then. The model is not entered in models.
        updatedData.emplace_back(dock, &model);
    }
    void createNewDock() override {
        ++createdDocks;
        if (onCreateNewDock) onCreateNewDock();
    }
    void removeDock(CustomWindow& window) override { removedDocks.push_back(&window); }
    void reorderDocks(std::vector<Uuid> order) override { dockOrders.push_back(std::move(order)); }
    void duplicateDock(const Uuid& source) override {
        duplicatedDocks.push_back(source);
        if (onDuplicateDock) onDuplicateDock(source);
    }
    void toggleOrientation(CustomWindow& window) override {
        // Notes the dock's id and leaves the window's orientation as it was.
        toggledOrientations.push_back(window.dockState().id());
    }
    void recoverAllDocks() override { ++recoveries; }
    std::vector<Uuid> toggledOrientations;
    int recoveries = 0;
    // Run inside createNewDock and duplicateDock, to add the dock the delegate would.
    std::function<void()> onCreateNewDock;
    std::function<void(const Uuid&)> onDuplicateDock;
    void reconcileAllScreenReplicas(std::optional<Uuid> dock) override { replicaReconciles.push_back(dock); }
    void reconcileDocksWithScreens(bool showing) override { screenReconciles.push_back(showing); }
    std::optional<Date> lastScreenConfigurationChangeTime() const override { return lastScreenChange; }
    void setLastScreenConfigurationChangeTime(Date time) override { lastScreenChange = time; }
    bool isDeferringInitialDockVisibility() const override { return deferringInitialVisibility; }
    // Counts the call and leaves deferringInitialVisibility alone; a test that wants the deferral
    // over clears the flag itself.
    void performPostDeferredReveal() override { ++deferredReveals; }
    void updateScreenAssignmentAfterDrag(CustomWindow& window, bool snap) override {
        dragAssignments.emplace_back(&window, snap);
    }
    void repositionDock(CustomWindow& window, std::optional<std::string> runtimeID,
                        std::optional<std::string> stableID, Point position) override {
        repositions.push_back({&window, std::move(runtimeID), std::move(stableID), position});
        // The hook is given the stored record because the two identifiers have just been moved out
        // of the parameters.
        if (onReposition) onReposition(repositions.back());
    }
    void showManagementWindow(std::optional<Uuid> dock, DockManagementDestination destination) override {
        managementWindowRequests.emplace_back(dock, destination);
    }
    void updateHotkeyRegistration(const Uuid& dock) override { hotkeyRegistrations.push_back(dock); }
    std::vector<Uuid> hotkeyRegistrations;
    void scheduleBadgeCountRefresh() override { badgeCountRefreshes += 1; }
    int badgeCountRefreshes = 0;
    void openWidgetSettings(const Uuid& widget, const Uuid& dock) override {
        widgetSettingsRequests.emplace_back(widget, dock);
    }
    std::vector<std::pair<Uuid, Uuid>> widgetSettingsRequests;  // widget, dock
    // Neither callback is kept or called, so asking for the window never leads to a configuration
    // by itself.
    void showWidgetConfigWindow(const AnyDockWidget&, const Uuid& widgetId, const Uuid& dock,
                                WidgetConfigurationCallback, WidgetConfigurationCallback) override {
        widgetConfigWindows.emplace_back(widgetId, dock);
    }
    std::vector<std::pair<Uuid, Uuid>> widgetConfigWindows;  // widget, dock
    void updateWidgetConfiguration(const std::any& configuration, const Uuid& widget,
                                   const Uuid& dock) override {
        widgetConfigurationUpdates.push_back({configuration, widget, dock});
        // The hook gets the caller's arguments rather than the stored entry, so further updates
        // made from inside it may grow the list without affecting them.
        if (onWidgetConfigurationUpdate) onWidgetConfigurationUpdate(configuration, widget, dock);
    }
    // Runs after each update is recorded (a test may store it in the dock).
    std::function<void(const std::any&, const Uuid&, const Uuid&)> onWidgetConfigurationUpdate;
    struct WidgetConfigurationUpdate {
        // A copy of what was passed; reading it back takes a std::any_cast to the exact type that
        // was stored.
        std::any configuration;
        Uuid widget;
        Uuid dock;
    };
    std::vector<WidgetConfigurationUpdate> widgetConfigurationUpdates;
    void tearDownStatefulWidget(const AnyDockWidget& widget) override {
        tornDownWidgets.push_back(widget.id());
    }
    std::vector<Uuid> tornDownWidgets;

  private:
    // Must outlive this object, since the destructor still reads and may write its delegate.
    DockContext& context_;
};

}  // namespace wharfside::testing
