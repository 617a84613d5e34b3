// The delegate's docks: saving them, restoring them at launch, creating them and keeping their running
// state.
#include <fmt/format.h>

#include <QCoreApplication>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "app/AppDelegate.h"
#include "app/AppDelegateLog.h"
#include "app/DockConfigurationSnapshot.h"
#include "displays/IdentityText.h"
#include "displays/ScreenIdentityKeys.h"
#include "dock/context/DockContext.h"
#include "dock/items/ApplicationResolution.h"
#include "dock/items/DockItemsModel.h"
#include "dock/items/RunningAppsTracker.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "dock/screens/DockScreens.h"
#include "dock/views/ContentView.h"
#include "dock/views/FailureAlert.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockCanvasController.h"
#include "dock/window/DockLifecycleService.h"
#include "model/DockLayoutBounds.h"
#include "model/DockNotifications.h"
#include "model/NativeDockManager.h"
#include "model/PersistenceError.h"
#include "platform/DiskQuestions.h"
#include "platform/JsonCoding.h"
#include "platform/VisibleName.h"
#include "ui/management/ManagementWindowController.h"

namespace wharfside {

namespace {

const platform::Log restoreLog{"RESTORE"}, createLog{"CREATE"}, syncLog{"SYNC"}, delegateLog{"AppDelegate"};

using V3 = DockDataV3;
using V5 = DockDataV5;

std::string flagText(bool value) {
    return value ? "true" : "false";
}

// The items of a model as the "wharfSide.dockItemsChanged" user info lists them.
nlohmann::json itemsInfo(const std::vector<DockItem>& items) {
    // Built as an explicit array, so a dock without items is listed as an empty JSON array and not
    // as null. Callers pass model.items(), so widgets of the dock do not appear in the list.
    auto list = nlohmann::json::array();
    for (const auto& item : items)
        list.push_back({{"id", item.id.toString()},
                        {"name", item.name},
                        {"path", item.path},
                        {"type", std::string(toRaw(item.type))}});
    return list;
}

// Null when no window in the list carries the id; callers check for that before they use the
// window. The id compared is that of the window's state, not a key of dockData_.
std::shared_ptr<CustomWindow> windowWithId(const std::vector<std::shared_ptr<CustomWindow>>& docks,
                                           const Uuid& id) {
    for (const auto& window : docks)
        if (window->dockState().id() == id) return window;
    return nullptr;
}

// An id met before gets a fresh value, and the log says so: repaired, it leaves the user nothing to do.
void giveFreshIdIfRepeated(Uuid& id, std::set<Uuid>& seen, const std::string& what, const std::string& kind) {
    if (seen.insert(id).second) return;
    const Uuid fresh = Uuid::generate();
    // The notice is put together before id is overwritten, because it names both the old and the
    // new value.
    appDelegateLog().notice(what + " shares the id " + id.toString() + " with an earlier " + kind +
                            "; restored with the new id " + fresh.toString());
    id = fresh;
    // The fresh id joins the set as well, so a later entry that carried the same value would be
    // replaced in turn.
    seen.insert(fresh);
}

}  // namespace

// MARK: saving

bool AppDelegate::isAnyDockDragging() const {
    // A drag may be flagged on the window or on its state, and either one counts.
    for (const auto& window : allDockWindows())
        if (window->isDragging || window->dockState().isDraggingWindow()) return true;
    return false;
}

DockDataV5 AppDelegate::makeStoredConfiguration() {
    // The windows show only what was opened, so the part held back at launch is merged in here.
    // Saving the bare result of makeDockConfigurations would drop that part from the file.
    return withOverflow(makeDockConfigurations(), heldBack_);
}

DockDataV5 AppDelegate::makeDockConfigurations() {
    DockDataV5 data;
    // Read once, so that docks written in one save share the same moment.
    const Date now = c_.clock.now();
    std::set<Uuid> dockIds, elementIds;
    // Docks are written in the order of docks_, which is the order they are opened in again at the
    // next launch.
    for (const auto& window : docks_) {
        const auto& state = window->dockState();
        const auto model = dockData_.find(state.id());
        // A window with no model in dockData_ is left out of the result, and its id also stays out
        // of the set given to records_ below.
        if (model == dockData_.end()) continue;
        const DockWindowFacts facts{window->frame(), window->screen(), window->isDockVisible};
        data.docks.push_back(snapshotDock(state, model->second->elements(), facts, now, records_));
        dockIds.insert(state.id());
        for (const auto& element : model->second->elements()) elementIds.insert(element.id());
    }
    // Runs after the loop, since both sets must be complete: an id missing from them counts as
    // belonging to a dock or element that is gone.
    records_.retainOnly(dockIds, elementIds);
    return data;
}

// MARK: restoring

AppDelegate::LoadedConfiguration AppDelegate::loadConfiguration() {
    // Ends with either data filled in or error set, never both. The missing flag goes with an
    // error only, and restoreDocks tests data first.
    LoadedConfiguration loaded;
    try {
        loaded.data = c_.persistence.loadDockData();
    } catch (const PersistenceError& error) {
        // The error is kept as an exception pointer so that it can outlive this call;
        // presentLoadFailure hands it to an alert that is shown later.
        loaded.error = std::make_exception_ptr(error);
        loaded.missing = error.kind() == PersistenceError::Kind::configurationMissing;
    } catch (const std::exception& error) {
        // Other exceptions are reduced to their message in a plain runtime_error, and missing
        // keeps its initial value, so the failure is not taken for a first start.
        loaded.error = std::make_exception_ptr(std::runtime_error(error.what()));
    }
    return loaded;
}

void AppDelegate::restoreDocks() {
    restoreDocks(loadConfiguration());
}

void AppDelegate::restoreDocks(LoadedConfiguration loaded) {
    auto& s = c_.services;
    if (!loaded.data) {
        // Rethrown only to reach the message: an exception pointer gives no access to what() until
        // it is thrown and caught again.
        try {
            std::rethrow_exception(loaded.error);
        } catch (const std::exception& error) {
            appDelegateLog().error(std::string("Failed to restore docks: ") + error.what());
        }
        presentLoadFailure(loaded.error, loaded.missing);
        return;
    }
    DockDataV5 data = std::move(*loaded.data);
    // A layout past the bounds opens up to them. What was left out is held until the whole fits or
    // the user keeps what is open, and saved back in its place meanwhile.
    const bool tooLarge = holdBackWhatIsPastTheBounds(data);
    if (s.shelves) s.shelves->migrateLegacyShelves(data);
    // Counted before the data is moved away on the next line. The number serves both the log and
    // the test for an empty layout further down.
    const auto count = data.docks.size();
    applyLoadedDockData(std::move(data));
    // Lowered only once the stored docks have been applied, so ordinary saving is allowed after a
    // load that went through and not before.
    saves_->persistenceDisabledDueToRecovery = false;
    if (tooLarge)
        c_.scheduler.after(0, [weak = std::weak_ptr(self_)] {
            if (auto self = weak.lock()) (*self)->presentHeldBackLayoutAlert();
        });
    appDelegateLog().debug("Successfully restored " + std::to_string(count) + " docks");
    registerHotkeysForAllDocks();
    // A stored layout that holds no docks is a successful load, not a failure: no alert appears,
    // and one dock is created, saved and placed clear of the Manager.
    if (count == 0) {
        appDelegateLog().info("No existing docks found - creating default dock for new user");
        makeNewDock(true, true);
    }
    if (s.badges) s.badges->startBadgeObservation();
}

// Two cases part here. With a missing configuration there is nothing to protect, so saving is
// enabled and the new dock is stored. With an unreadable one the dock is opened unsaved and saving
// is diverted, so that the stored layout survives.
void AppDelegate::presentLoadFailure(std::exception_ptr error, bool missing) {
    // The closure holds the error itself but the delegate only weakly, so if the delegate has gone
    // by the time the scheduler calls, no alert is shown.
    const auto show = [weak = std::weak_ptr(self_), error, missing] {
        auto self = weak.lock();
        if (!self) return;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            if (missing)
                (*self)->loadAlerts_->presentConfigurationNotFoundAlert(e);
            else
                (*self)->loadAlerts_->presentConfigurationLoadFailureAlert(e);
        }
    };
    if (missing) {
        saves_->persistenceDisabledDueToRecovery = false;
        makeNewDock(true, true);
        if (auto* badges = c_.services.badges) badges->startBadgeObservation();
        c_.scheduler.after(0, show);
        return;
    }
    c_.scheduler.after(0, show);
    // Later saves go to the recovery side file; the existing files stay as they are.
    saves_->persistenceDisabledDueToRecovery = true;
    // Created after the flag above is raised, so that any save this dock sets off already finds
    // it. The dock itself asks for no save.
    makeNewDock(false);
}

void AppDelegate::giveRepeatedIdsFreshValues(DockDataV5& data) {
    // Two docks with one id would share one model and lose the later one's items; two elements with
    // one id would be removed, moved and remembered as one.
    std::set<Uuid> docks, elements;
    // The first holder keeps its id: stored docks A, B, A become A, B and a fresh id. The element
    // set spans the whole layout, so the same element id in two different docks counts as repeated
    // too.
    for (auto& dock : data.docks) {
        giveFreshIdIfRepeated(dock.id, docks, "Dock '" + dock.metadata.name + "'", "dock");
        for (auto& element : dock.elements) {
            // Only items and widgets are examined here; an element holding another alternative
            // keeps its id.
            if (auto* item = std::get_if<V5::DockItem>(&element.value))
                giveFreshIdIfRepeated(item->id, elements,
                                      "Item '" + item->name + "' of dock '" + dock.metadata.name + "'",
                                      "element");
            else if (auto* widget = std::get_if<V5::WidgetData>(&element.value))
                giveFreshIdIfRepeated(
                    widget->id, elements,
                    "Widget '" + widget->widgetIdentifier + "' of dock '" + dock.metadata.name + "'",
                    "element");
        }
    }
}

void AppDelegate::applyLoadedDockData(DockDataV5 data) {
    // Has to come first. The records, the pending values, the element cache and dockData_ are
    // keyed by these ids, and a value changed later would no longer find its entries.
    giveRepeatedIdsFreshValues(data);
    records_.rememberLoaded(data);

    const StoredDockConversion conversion(c_.widgets, c_.services.icons);
    const Date now = c_.clock.now();
    std::vector<V3::DockConfiguration> converted;
    // Every dock is converted before a window is made. The conversion is handed v4ElementsCache_,
    // in which restoreDockWindows then looks up the element list of each dock.
    for (const auto& dock : data.docks)
        converted.push_back(conversion.thirdGenerationConfiguration(dock, v4ElementsCache_, records_, now));
    // These position values travel beside the converted configurations: pending_ keeps them by
    // dock id until makeRestoredState receives them. An alignment whose raw text is not recognised
    // gets no entry.
    for (const auto& dock : data.docks) {
        if (dock.position.edgeAlignment)
            if (const auto alignment = fromRaw<DockEdgeAlignment>(*dock.position.edgeAlignment))
                pending_.alignments[dock.id] = *alignment;
        pending_.padding[dock.id] = sanitizedPadding(dock.position.fixedEdgePadding);
        pending_.spaceFromEdges[dock.id] = dock.position.spaceFromEdges;
    }
    restoreDockWindows(converted);
    // Emptied once the states are built, so that values from this load cannot reach a later one.
    pending_ = {};

    const bool allowBottomEdge = c_.settings().disableNativeMacOSDock();
    // A second pass, because the newer settings are applied to live states and their callbacks
    // need the windows created above.
    for (const auto& dock : data.docks) {
        const auto window = windowWithId(docks_, dock.id);
        if (!window) continue;
        // The callbacks take the window weakly: one called after the window has closed does
        // nothing, and none of them keeps the window alive.
        std::weak_ptr<CustomWindow> weak = window;
        auto* layout = c_.services.layout;
        applyNewerSettings(window->dockState(), dock,
                           {c_.notifications,
                            [weak] {
                                if (auto w = weak.lock()) w->updateWindowLevel();
                            },
                            [weak, layout](bool animated) {
                                if (auto w = weak.lock(); w && layout) layout->applyLayout(*w, animated);
                            },
                            [layout, allowBottomEdge](DockState& state) {
                                if (layout) layout->normalizeForNotch(state, allowBottomEdge);
                            },
                            [layout](const Uuid& id, DockMode mode, std::optional<DockEdge> edge) {
                                if (layout) layout->updatePosition(id, mode, edge);
                            }});
    }

    if (auto* registry = c_.services.screenRegistry) {
        std::vector<DockState*> states;
        for (const auto& window : docks_) states.push_back(&window->dockState());
        // A save is scheduled only when the registry reports true, so an ordinary launch does not
        // write the file for this step.
        if (registry->restoreAssignments(states)) scheduleSaveDocks(true);
    }

    // Carries a per-dock setting over to the application-wide one, a single time. One dock with
    // the value true is enough: absent, false, true turns it on. If no dock has it, the global
    // setting is left as it is.
    if (!c_.defaults.boolValue(kRespectDockSpaceMigratedKey).value_or(false)) {
        for (const auto& dock : data.docks)
            if (dock.position.respectDockSpace.value_or(false)) {
                c_.settings().setRespectDockSpace(true);
                break;
            }
        // Recorded even when no dock asked for the space. Without the mark, a user who later
        // turned the setting off would find it on again at the next launch.
        c_.defaults.set(kRespectDockSpaceMigratedKey, true);
    }
}

void AppDelegate::restoreDockWindows(const std::vector<V3::DockConfiguration>& configurations) {
    for (const auto& c : configurations) {
        auto state = std::shared_ptr<DockState>(makeRestoredState(c, pending_, dockStateServices()));
        const Size size = restoredContentSize(c, *state);
        // The window starts on the screen its stored ids name, so that placing it below finds it on
        // that screen; a window at the bare offset would stand on the first screen, which the
        // placement would then keep.
        const auto screen = restoredScreen(c, c_.screens);
        const Point position = restoredPosition(c, screen);
        // Stored positions are relative to their screen. On a screen whose frame begins at (1920,
        // 0), position (100, 50) gives the start (2020, 50). With no screen found, the raw stored
        // coordinates are used.
        const Point start = screen
                                ? Point{screen->frame.minX() + position.x, screen->frame.minY() + position.y}
                                : Point{c.position.coordinates.x, c.position.coordinates.y};
        auto window = CustomWindow::create(Rect(start, size), state, *c_.platform.dockWindows, c_.dock);
        // A configuration without the visibility value counts as visible. The autohide controller
        // has a flag of its own, so both are set together here.
        window->isDockVisible = c.behavior.isVisible.value_or(true);
        window->autohideBehaviorController().setIsDockVisible(window->isDockVisible);

        std::shared_ptr<DockItemsModel> model;
        // The cached list holds items and widgets in their order, while the converted
        // configuration lists items alone. The cache is therefore preferred, and the items are
        // rebuilt only when the dock has no entry in it.
        if (const auto cached = v4ElementsCache_.find(c.id); cached != v4ElementsCache_.end()) {
            model = std::make_shared<DockItemsModel>(cached->second, window);
            restoreLog.info(fmt::format("Using V4 elements cache: {} elements", cached->second.size()));
        } else {
            std::vector<DockItem> items;
            for (const auto& item : c.items) items.push_back(restoredDockItem(item, c_.services.icons));
            model = std::make_shared<DockItemsModel>(items);
            restoreLog.info(fmt::format("Using V3 items: {} items", items.size()));
        }
        // Set for both branches, since the model built from items alone was not given its window.
        model->window = window;
        // Changes reported before dockData_ holds the model are ignored by takeItemsChange, so
        // building the canvas below cannot schedule a save of a half-restored dock.
        installItemsCallback(*model, window, true);
        attachCanvas(window, model);
        docks_.push_back(window);
        // Keyed by the stored id, while saving and takeItemsChange search by the id of the
        // window's state; the two have to be equal.
        dockData_[c.id] = model;
        // The stored form counts only the items; sized by all it holds before it is placed and shown,
        // the dock is drawn at its place from its first frame.
        if (const auto size = c_.dock.lifecycle().expectedWindowSize(*window))
            window->setBaseFrame(Rect(window->frame().origin, *size), false);
        if (!isUpdatingRunningStatus_) updateRunningStatus();

        const auto items = model->items();
        const auto widgets = model->widgets();
        restoreLog.info("===== DOCK RESTORED (V3) =====");
        restoreLog.info(fmt::format("Dock ID: {}", c.id.toString()));
        restoreLog.info(fmt::format("Dock Color: {}", state->color().hexString()));
        restoreLog.info(fmt::format("Dock Name: {}", state->customName()));
        restoreLog.info(fmt::format("Attached to Screen: {}", flagText(!state->screenAssignments().empty() ||
                                                                       state->_attachedToScreen)));
        restoreLog.info(fmt::format(
            "Position Percentage: {}",
            (state->positionPercentage ? describe(*state->positionPercentage) : std::string("nil"))));
        restoreLog.info(fmt::format("Elements Count: {} ({} items, {} widgets)", model->elements().size(),
                                    items.size(), widgets.size()));
        for (const auto& element : model->elements()) {
            if (const auto* item = element.item())
                restoreLog.info(fmt::format("  - Item: {}", item->name));
            else
                restoreLog.info(fmt::format("  - Widget: {}", element.widget()->metadata().displayName));
        }
        restoreLog.info(fmt::format("ItemsModel assigned to dockData[{}]", c.id.toString()));
        restoreLog.info("===================================");

        // Posted through the scheduler instead of in the middle of the restore. The closure shares
        // ownership of the state, so the raw pointer sent as the notification's subject is still
        // valid then.
        if (state->hoverToExpand() || state->autohideEnabled())
            c_.scheduler.after(0, [state, &notifications = c_.notifications] {
                notifications.post(DockNotifications::dockAutohideStateChanged, state.get());
            });
        window->updateWindowLevel();
        // Uses the position worked out before the window was made, and runs after the window has
        // been given its expected size and level.
        repositionDock(*window, c.position.screenId, c.position.preferredScreenId, position);

        // Two separate conditions decide: the stored visibility of the window, and whether its
        // state counts as hidden at present. Either can keep the dock off the screen.
        const bool hidden = state->isEffectivelyHidden();
        if (window->isDockVisible && !hidden) {
            // During a deferred start the window is left unshown here even though it qualifies.
            if (!isDeferringInitialDockVisibility_) {
                window->showRespectingDesktopWidget();
                restoreLog.info(fmt::format("V3: Dock {} shown (isDockVisible=true, shouldBeHidden=false)",
                                            c.id.toString()));
            } else {
                restoreLog.info(fmt::format("V3: Dock {} shown after the start-up reveal", c.id.toString()));
            }
        } else {
            restoreLog.info(fmt::format("V3: Dock {} kept hidden (isDockVisible={}, shouldBeHidden={})",
                                        c.id.toString(), flagText(window->isDockVisible), flagText(hidden)));
        }
        // Autohide begins half a second later, and only if the window still exists then; the weak
        // pointer lets a dock closed in the meantime go.
        if (state->autohideEnabled())
            c_.scheduler.after(0.5, [weak = std::weak_ptr(window)] {
                if (const auto w = weak.lock()) w->startAutohide();
            });
    }
    updateRunningStatus();
}

// MARK: creating docks

void AppDelegate::makeNewDock(bool save, bool clearOfFirstWindows) {
    // Callers tell the user at the bound; this only keeps the layout within it.
    if (roomForDocks() == 0) {
        createLog.info("No dock created: " + dockBoundSentence());
        return;
    }
    // The number is the count of open docks plus one, taken before this dock joins the list: with
    // two open, the next is "Dock 3". Docks are told apart by the generated id, not by this name.
    const std::string name = "Dock " + std::to_string(docks_.size() + 1);
    auto state = std::make_shared<DockState>(Uuid::generate(), DockOrientation::horizontal, Color::clear(),
                                             name, dockStateServices());
    // A starting frame only. The canvas attached below reports the size of its bar, and
    // placeNewDockWindow sets the origin.
    auto window = CustomWindow::create(Rect(0, 0, 200, 100), state, *c_.platform.dockWindows, c_.dock);
    window->isDockVisible = true;
    window->autohideBehaviorController().setIsDockVisible(true);
    auto model = std::make_shared<DockItemsModel>(std::vector<DockElement>{}, window);
    installItemsCallback(*model, window, false);
    attachCanvas(window, model);
    // Must precede placeNewDockWindow, which counts docks_ with the new window included.
    docks_.push_back(window);
    dockData_[state->id()] = model;
    if (!isUpdatingRunningStatus_) updateRunningStatus();
    const std::string id = state->id().toString();
    createLog.info("===== NEW DOCK CREATED =====");
    createLog.info(fmt::format("Dock ID: {}", id));
    createLog.info(fmt::format("Dock Color: {}", state->color().hexString()));
    createLog.info(fmt::format("Dock Name: {}", state->customName()));
    createLog.info(fmt::format("ItemsModel assigned to dockData[{}]", id));
    createLog.info("===================================");
    // Placed before it is shown, so the dock does not first appear at the origin of the starting
    // frame.
    placeNewDockWindow(*window, clearOfFirstWindows);
    window->showRespectingDesktopWidget();
    if (state->autohideEnabled())
        c_.scheduler.after(0.5, [weak = std::weak_ptr(window)] {
            if (const auto w = weak.lock()) w->startAutohide();
        });
    // Callers that must not store the dock pass false, as presentLoadFailure does after an
    // unreadable configuration.
    if (save) scheduleSaveDocks(true);
    c_.notifications.post(DockNotifications::dockAdded, window.get(), {{"dockId", id}});
}

// Finds a place beside the Manager, which is taken to stand in the middle of the area. The strips
// are tried below, above, right, then left, and the dock is centred in the first that is large
// enough. Here y grows upwards, so minY is the bottom edge.
Point AppDelegate::firstDockOrigin(const Rect& area, Size window) {
    // The window manager adds a title bar and borders to the Manager's size; where they go is its
    // choice, so each side is given room for the title bar.
    constexpr double frameMargin = 40;
    const Size manager = ManagementWindowController::kWindowSize;
    const double managerLeft = area.midX() - manager.width / 2 - frameMargin;
    const double managerRight = area.midX() + manager.width / 2 + frameMargin;
    const double managerBottom = area.midY() - manager.height / 2 - frameMargin;
    const double managerTop = area.midY() + manager.height / 2 + frameMargin;
    const double centredX = area.midX() - window.width / 2;
    const double centredY = area.midY() - window.height / 2;
    // For example, with an area of 1920 by 1080 at the origin, a Manager of 800 by 600 and a dock
    // of 200 by 100, managerBottom is 540 - 300 - 40 = 200. The strip is high enough, and the dock
    // goes to (860, 50).
    if (managerBottom - area.minY() >= window.height)
        return {centredX, area.minY() + (managerBottom - area.minY() - window.height) / 2};
    if (area.maxY() - managerTop >= window.height)
        return {centredX, managerTop + (area.maxY() - managerTop - window.height) / 2};
    // On a 1280 by 700 area with those same sizes, only 10 remain below and above. The right edge
    // with its margin lies at 1080, which leaves exactly 200, so the dock goes to (1080, 300).
    if (area.maxX() - managerRight >= window.width)
        return {managerRight + (area.maxX() - managerRight - window.width) / 2, centredY};
    if (managerLeft - area.minX() >= window.width)
        return {area.minX() + (managerLeft - area.minX() - window.width) / 2, centredY};
    // No side has room: the bottom-right corner, away from the Manager's title bar and its buttons at
    // the bottom left.
    return {area.maxX() - window.width, area.minY()};
}

void AppDelegate::placeNewDockWindow(CustomWindow& window, bool clearOfFirstWindows) {
    auto& state = window.dockState();
    // Each further dock is shifted by 50 both ways: the first stands at (100, 100), the third at
    // (200, 200). The window must already be in docks_, because the size is unsigned and an empty
    // list would wrap around at the subtraction.
    const double p = 100 + 50 * static_cast<double>(docks_.size() - 1);
    const Point cascade{p, p};
    std::optional<platform::ScreenInfo> chosen;
    Point origin = cascade;
    // The first dock stays above normal windows: at the cascade point it would cover the Manager the
    // first start opens, and its buttons with it.
    if (clearOfFirstWindows && docks_.size() == 1)
        if (const auto main = c_.dock.screens().mainScreen()) {
            const Rect& area = main->visibleFrame;
            origin = firstDockOrigin(area, window.frame().size);
            window.applyDockOrigin(origin, *main);
            // An empty runtime id is stored as no id, so that later lookups do not search for a
            // screen with an empty name.
            state.screenId = main->runtimeId.empty() ? std::nullopt : std::optional(main->runtimeId);
            state.recordPreferredScreen(*main);
            // Measured from the full frame, not from the visible area the origin was chosen in,
            // because restoreDockWindows adds the frame's corner back.
            state.positionOnScreen = Point{origin.x - main->frame.minX(), origin.y - main->frame.minY()};
            return;
        }
    for (const auto& screen : c_.screens.connectedScreens()) {
        const Rect& f = screen.frame;
        // The lower edges belong to a screen and the upper ones do not. Where two screens meet at
        // x = 1920, a point on that line therefore belongs to the right one alone.
        if (cascade.x >= f.minX() && cascade.x < f.maxX() && cascade.y >= f.minY() && cascade.y < f.maxY()) {
            chosen = screen;
            break;
        }
    }
    // The cascade point lies on no connected screen, so the dock is centred on the main one. A
    // floating dock uses the full frame, other modes the visible part. On 1920 by 1080, a 200 by
    // 100 window goes to (860, 490).
    if (!chosen) {
        chosen = c_.dock.screens().mainScreen();
        // With no screen at all the window keeps its frame, and nothing about a screen is recorded
        // in its state.
        if (!chosen) return;
        const Rect base = state.mode() == DockMode::floating ? chosen->frame : chosen->visibleFrame;
        const Rect frame = window.frame();
        origin = {base.midX() - frame.width() / 2, base.midY() - frame.height() / 2};
    }
    window.applyDockOrigin(origin, *chosen);
    state.screenId = chosen->runtimeId.empty() ? std::nullopt : std::optional(chosen->runtimeId);
    state.recordPreferredScreen(*chosen);
    state.positionOnScreen = Point{origin.x - chosen->frame.minX(), origin.y - chosen->frame.minY()};
}

void AppDelegate::installItemsCallback(DockItemsModel& model, const std::shared_ptr<CustomWindow>& window,
                                       bool restored) {
    std::weak_ptr<CustomWindow> weakWindow = window;
    // The model is captured by reference because the callback is stored in that same model.
    // Delegate and window are held weakly, and the call does nothing once either is gone.
    model.itemsDidChange = [weakSelf = std::weak_ptr(self_), weakWindow, &model, restored] {
        auto self = weakSelf.lock();
        auto w = weakWindow.lock();
        if (!self || !w) return;
        // The choice affects only how the change is counted in the log; both paths end in
        // takeItemsChange.
        if (restored)
            (*self)->restoredItemsDidChange(*w, model);
        else
            (*self)->dockItemsDidChange(model, *w);
    };
}

void AppDelegate::attachCanvas(const std::shared_ptr<CustomWindow>& window,
                               const std::shared_ptr<DockItemsModel>& model) {
    if (!c_.platform.pointer || !c_.platform.dockWindows) return;
    // Any earlier canvas is let go before the new one is built for the same window.
    window->setCanvasController(nullptr);
    ContentView* content = nullptr;
    auto canvas =
        DockCanvasController::create(window, *model, *c_.platform.dockWindows, *c_.platform.pointer,
                                     [&content](DockItemsModel& items, DockState& state, CustomWindow& w) {
                                         content = new ContentView(items, state, w.context());
                                         return content;
                                     });
    // The canvas sizes the dock window after the bar its content measures (the empty plate included).
    // The report is filed under the dock window, which outlives the stage: the stage forgets a source
    // when it goes, and its own descendants go while it is half destroyed.
    if (auto* stage = canvas->root(); stage && content) {
        const QObject* source = window.get();
        // The stage is the context object of the connection, so Qt drops it when either the stage
        // or the content is destroyed, and the captured stage pointer is not used after that.
        QObject::connect(content, &ContentView::restingBarSizeChanged, stage,
                         [stage, source](QSize size) { stage->reportRestingBarSize(source, QSizeF(size)); });
        // The signal tells only of changes after the connection is made, so the size the content
        // already has is reported by hand.
        stage->reportRestingBarSize(source, QSizeF(content->restingBarSize()));
    }
    window->setCanvasController(std::move(canvas));
}

void AppDelegate::dockItemsDidChange(DockItemsModel& model, CustomWindow& window) {
    takeItemsChange(model, window, [&model](std::ostream& out) { out << model.items().size() << " items"; });
}

void AppDelegate::restoredItemsDidChange(CustomWindow& window, DockItemsModel& model) {
    takeItemsChange(model, window, [&model](std::ostream& out) {
        out << model.elements().size() << " elements (" << model.items().size() << " items, "
            << model.widgets().size() << " widgets)";
    });
}

// The shared path for changes a model reports itself: running state, layout, save, then the
// notification. The count function supplies the wording for the log and is called only once the
// change is accepted.
void AppDelegate::takeItemsChange(DockItemsModel& model, CustomWindow& window,
                                  const std::function<void(std::ostream&)>& count) {
    auto& state = window.dockState();
    const auto stored = dockData_.find(state.id());
    // A model that was replaced, or whose dock was removed, may still report changes. Comparing
    // addresses lets only the model currently held for this dock go on to a save.
    if (stored == dockData_.end() || stored->second.get() != &model) return;
    // While icons are reordered only the running state follows; the end of the reorder saves.
    if (state.isReordering()) {
        if (!isUpdatingRunningStatus_) updateRunningStatus();
        return;
    }
    std::ostringstream counted;
    count(counted);
    syncLog.info("itemsDidChange: Updating dockData for dock " + state.id().toString() + " with " +
                 counted.str());
    // The flag is still raised while applyRunningStatus writes its results into the models. A
    // change that comes from there is laid out and saved but does not start another collection.
    if (!isUpdatingRunningStatus_) updateRunningStatus();
    if (auto* layout = c_.services.layout) layout->applyLayout(window, true);
    scheduleSaveDocks(true);
    c_.notifications.post(DockNotifications::dockItemsChanged, &window,
                          {{"dockId", state.id().toString()}, {"items", itemsInfo(model.items())}});
}

void AppDelegate::updateDockElements(std::vector<DockElement> elements, const Uuid& dock,
                                     bool saveImmediately) {
    delegateLog.info(fmt::format("updateDockElements for dock {}", dock.toString()));
    delegateLog.info(fmt::format("Elements: {} items", elements.size()));
    for (const auto& element : elements) {
        if (const auto* widget = element.widget())
            delegateLog.info(fmt::format("  - Widget: {}", widget->metadata().displayName));
        else
            delegateLog.info(fmt::format("  - Item: {}", element.item()->name));
    }
    const auto window = windowWithId(docks_, dock);
    if (!window) {
        delegateLog.info(fmt::format("❌ Dock not found for ID: {}", dock.toString()));
        return;
    }
    // A list that grows past the bound would not open whole at the next start; its callers tell the
    // user before they get here.
    const auto current = dockData_.find(dock);
    const std::size_t before = current == dockData_.end() ? 0 : current->second->elements().size();
    // Only growth is limited. With 10 elements and room for 3, a list of 13 passes and one of 14
    // is refused, while an equal or shorter list passes even without room. The first comparison
    // also keeps the unsigned subtraction from wrapping.
    if (elements.size() > before && elements.size() - before > roomForElements(dock)) {
        appDelegateLog().error("Refused a change of dock " + dock.toString() + " to " +
                               std::to_string(elements.size()) +
                               " elements: " + elementBoundSentence(window->dockState().customName()));
        return;
    }
    std::shared_ptr<DockItemsModel> model;
    if (auto found = dockData_.find(dock); found != dockData_.end()) {
        model = found->second;
        // Widgets that left the list stop their timers, samplers and engines; a widget moved
        // within the list keeps them.
        std::set<Uuid> kept;
        // Collected before the list is moved into the model. The departing widgets must also be
        // released before setElements, while model->widgets() still returns the old ones.
        for (const auto& element : elements) kept.insert(element.id());
        for (const auto& widget : model->widgets())
            if (!kept.contains(widget.id())) releaseWidgetRuntime(widget);
        // A list that differs also reaches takeItemsChange through the model's callback, and the
        // layout of the window is refreshed there, not here.
        model->setElements(std::move(elements));
        delegateLog.info("Updated existing model");
    } else {
        model = std::make_shared<DockItemsModel>(std::move(elements), window);
        dockData_[dock] = model;
        if (!isUpdatingRunningStatus_) updateRunningStatus();
        delegateLog.info("Created new model");
    }
    if (saveImmediately)
        flushPendingSave();
    else
        scheduleSaveDocks(true);
    if (auto* badges = c_.services.badges) badges->startBadgeObservation();
    delegateLog.info("Posting .dockItemsChanged notification");
    c_.notifications.post(DockNotifications::dockItemsChanged, window.get(),
                          {{"dockId", dock.toString()}, {"items", itemsInfo(model->items())}});
}

void AppDelegate::refuseUnwritableElements(const std::vector<UnwritableElement>& refused) {
    // Never inside the save that found them.
    c_.scheduler.schedule(0, [weak = std::weak_ptr(self_), refused] {
        auto self = weak.lock();
        if (!self) return;
        AppDelegate& delegate = **self;
        std::vector<ItemFailure> failures;
        // Grouped so that each dock is updated once with all its refused elements gone; an element
        // reported twice is counted once.
        std::map<Uuid, std::set<Uuid>> byDock;
        for (const auto& element : refused) byDock[element.dock].insert(element.element);
        for (const auto& [dock, ids] : byDock) {
            const auto model = delegate.dockData_.find(dock);
            if (model == delegate.dockData_.end()) continue;
            // A copy is edited, and the model sees the change only through updateDockElements,
            // which also stops the runtime of removed widgets.
            auto elements = model->second->elements();
            // The test also records what it removes. std::erase_if asks once per element, so each
            // gives one failure entry, and an element that left the dock in the meantime gives
            // none.
            std::erase_if(elements, [&, &ids = ids](const DockElement& element) {
                if (!ids.contains(element.id())) return false;
                const auto* item = element.item();
                failures.push_back({item ? item->name : element.widget()->metadata().displayName,
                                    "it holds text that is not UTF-8, which the dock file cannot hold"});
                return true;
            });
            delegate.updateDockElements(std::move(elements), dock, false);
        }
        // Everything refused may already have gone by the time this runs, and then there is
        // nothing to tell the user.
        if (failures.empty()) return;
        presentActionAlert(
            delegate.c_.alerts,
            failures.size() == 1
                ? DockAlert{"Item Not Kept",
                            "\"" + visibleName(failures[0].name) + "\" was removed from its dock: " +
                                failures[0].reason + ". Everything else is saved.",
                            {"OK"},
                            DockAlert::Style::warning}
                : failureAlert("Items Not Kept", "could not be kept in their docks", failures));
    });
}

void AppDelegate::updateDockData(DockItemsModel& model, const Uuid& dock) {
    // May be null when no window has this id. The log then prints "nil" for the colour, and the
    // notification is posted with a null subject.
    const auto window = windowWithId(docks_, dock);
    syncLog.info("===== UPDATE DOCK DATA =====");
    syncLog.info(fmt::format("Dock ID: {}", dock.toString()));
    syncLog.info(fmt::format("Dock Color: {}",
                             (window ? window->dockState().color().hexString() : std::string("nil"))));
    syncLog.info(fmt::format("Items Count: {}", model.items().size()));
    for (const auto& item : model.items()) syncLog.info("  - " + item.name + " at " + item.path);
    // The model a view changed is one the delegate holds; it becomes the dock's model.
    for (const auto& [id, held] : dockData_)
        if (held.get() == &model) {
            dockData_[dock] = held;
            break;
        }
    if (!isUpdatingRunningStatus_) updateRunningStatus();
    scheduleSaveDocks(true);
    if (auto* badges = c_.services.badges) badges->startBadgeObservation();
    c_.notifications.post(DockNotifications::dockItemsChanged, window.get(),
                          {{"dockId", dock.toString()}, {"items", itemsInfo(model.items())}});
    syncLog.info(fmt::format("Posted notification for dock {}", dock.toString()));
    syncLog.info("===================================");
}

// MARK: running state

void AppDelegate::updateRunningStatus() {
    // One collection runs at a time. A request made during one, or during a drag or reorder, is
    // dropped and not queued.
    if (isUpdatingRunningStatus_) return;
    for (const auto& window : docks_)
        if (window->isDragging || window->dockState().isDraggingWindow() ||
            window->dockState().isReordering())
            return;
    // Stays raised across the trip to the worker and back, until applyRunningStatus lowers it.
    isUpdatingRunningStatus_ = true;
    // The worker gets copies of the element lists, so it never reads a model that the main thread
    // may be changing.
    std::vector<std::pair<Uuid, std::vector<DockElement>>> snapshot;
    for (const auto& [id, model] : dockData_) snapshot.emplace_back(id, model->elements());
    // Identifiers and paths are read here; the links are resolved on the worker.
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> running;
    const auto& applications = *c_.platform.applications;
    for (const auto& application : applications.runningApplications())
        running.emplace_back(ApplicationResolution::bundleIdentifier(application),
                             ApplicationResolution::bundlePath(application, applications));
    // The items' links may lie on a disk that stopped answering: resolved where the quit never waits.
    platform::runPathWork(
        "/proc", [weak = std::weak_ptr(self_), snapshot = std::move(snapshot), running = std::move(running)] {
            std::vector<std::string> itemPaths;
            for (const auto& [id, elements] : snapshot)
                for (const auto& element : elements)
                    if (const DockItem* item = element.item()) itemPaths.push_back(item->path);
            const auto found = RunningAppsTracker::collect(running, itemPaths);
            auto result = std::make_shared<std::vector<std::pair<Uuid, std::vector<DockElement>>>>();
            // A dock for which updatedElements returns nothing is left out, so its model is not
            // touched.
            for (const auto& [id, elements] : snapshot)
                if (auto updated = RunningAppsTracker::updatedElements(elements, found))
                    result->emplace_back(id, std::move(*updated));
            // Models are changed on the main thread only. The worker passes the weak pointer along
            // without locking it, and the answer is discarded if the delegate has gone.
            platform::answerOnMainThread([weak, result] {
                if (auto self = weak.lock()) (*self)->applyRunningStatus(*result);
            });
        });
}

// Called even when the result is empty, since this is also where the flag is lowered; otherwise
// updateRunningStatus would keep returning at its first check.
void AppDelegate::applyRunningStatus(const std::vector<std::pair<Uuid, std::vector<DockElement>>>& result) {
    // A dock removed meanwhile is skipped; a list that differs reaches the model's callback.
    for (const auto& [id, elements] : result)
        if (const auto found = dockData_.find(id); found != dockData_.end())
            found->second->setElements(elements);
    // Lowered after the loop, not before: the callbacks set off by setElements must still find it
    // raised, or each changed dock could start a new collection.
    isUpdatingRunningStatus_ = false;
}

}  // namespace wharfside
