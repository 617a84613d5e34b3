// Duplicating a dock: an independent copy with new ids, the source's settings and copies of its
// elements, opened in the middle of the main screen.
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include "app/AppDelegate.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockEdgeSharing.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "dock/motion/DockAnimation.h"
#include "dock/screens/DockScreens.h"
#include "dock/window/CustomWindow.h"
#include "model/DockNotifications.h"
#include "model/NativeDockManager.h"
#include "platform/JsonText.h"
#include "platform/VisibleName.h"
#include "ui/management/DockElementTransfer.h"

namespace wharfside {

namespace {

// Builds a second dock from an existing one: a new state, cloned elements and a window of the
// source's size. The copy is registered in docks_ and dockData_ first, then laid out, placed on
// its edge or in the centre, faded in, scheduled for saving and announced. Widgets this build
// cannot read bypass the items model; they are copied inside records_ and tied to their neighbours
// through a map from old to new element ids. Delayed and stored callbacks hold the delegate and
// the window weakly, so they do nothing once either is gone.
const platform::Log duplicateLog{"DUPLICATE"}, centerLog{"CENTER"};

constexpr double kFadeInSeconds = 0.3;

// The source's name with " Copy", then " Copy 2", " Copy 3" and on while a dock bears it: a copy
// named like another dock could not be told from it by name, as the command line names docks.
std::string copyName(const std::string& source, const std::set<std::string>& taken) {
    const std::string base = source + " Copy";
    std::string name = base;
    // Counting starts at 2 because the bare name stands for the first copy. With "Work Copy" and
    // "Work Copy 2" taken, a copy of "Work" becomes "Work Copy 3". The suffix is not stripped from
    // the source, so a copy of "Work Copy" starts from "Work Copy Copy".
    for (int n = 2; taken.contains(name); ++n) name = base + " " + std::to_string(n);
    return name;
}

// The copy's settings: the source's look and behaviour, none of its screens or positions.
std::shared_ptr<DockState> copiedState(const DockState& source, std::string name,
                                       DockStateServices services) {
    auto copy = std::make_shared<DockState>(Uuid::generate(), source.orientation(), source.color(),
                                            std::move(name), std::move(services));
    auto& c = *copy;
    c.setShowDockName(source.showDockName());
    c.setShowDragIcon(source.showDragIcon());
    c.setDragHandleSide(source.dragHandleSide());
    c.setMode(source.mode());
    c.setPinnedEdge(source.pinnedEdge());
    c.setIconSize(source.storedIconSize());
    // The preset's own spacing: a spacing that strays from its preset is not carried over.
    c.applyItemSpacingPreset(source.itemSpacingPreset());
    c.setIsCollapsed(source.isCollapsed());
    c.setCollapseMode(source.collapseMode());
    c.setAutohideEnabled(source.autohideEnabled());
    c.setAutohideDelay(source.autohideDelay());
    c.setAutohideRevealDelay(source.autohideRevealDelay());
    c.setHideOnFullscreen(source.hideOnFullscreen());
    c.setActAsDesktopWidget(source.actAsDesktopWidget());
    c.setHoverToExpand(source.hoverToExpand());
    c.setBackgroundColor(source.backgroundColor());
    c.setBackgroundOpacity(source.backgroundOpacity());
    c.setBlurEnabled(source.blurEnabled());
    c.setBlurMaterial(source.blurMaterial());
    c.setBorderEnabled(source.borderEnabled());
    c.setBorderWidth(source.borderWidth());
    c.setBorderColor(source.borderColor());
    c.setHotkeyEnabled(source.hotkeyEnabled());
    c.setHotkeyAutoHideDelay(source.hotkeyAutoHideDelay());
    c.setSnowEffectEnabled(source.snowEffectEnabled());
    c.setAuroraEffectEnabled(source.auroraEffectEnabled());
    c.setFixedEdgePadding(source.fixedEdgePadding());
    c.setFullWidthEnabled(source.fullWidthEnabled());
    c.setRespectDockSpace(source.respectDockSpace());
    // After the reservation: hiding on window hover turns it off.
    c.setHideOnWindowHover(source.hideOnWindowHover());
    c.setIsPositionLocked(source.isPositionLocked());
    c.setLayoutMode(source.layoutMode());

    c.setMagnification(source.magnification());
    c.setLiquidGlassEnabled(source.liquidGlassEnabled());
    c.setLiquidGlassStyle(source.liquidGlassStyle());
    c.setHoverExpandDelay(source.hoverExpandDelay());
    c.setHoverCollapseDelay(source.hoverCollapseDelay());
    c.setCollapseIconType(source.collapseIconType());
    c.setCollapseIconSymbol(source.collapseIconSymbol());
    c.setCollapseIconText(source.collapseIconText());
    c.setCollapseIconTextSize(source.collapseIconTextSize());
    c.setCollapseIconColor(source.collapseIconColor());
    c.setFireworksEffectEnabled(source.fireworksEffectEnabled());
    c.setEdgeAlignment(source.edgeAlignment());
    return copy;
}

}  // namespace

void AppDelegate::duplicateDock(const Uuid& sourceId) {
    std::shared_ptr<CustomWindow> source;
    for (const auto& window : docks_)
        if (window->dockState().id() == sourceId) {
            source = window;
            break;
        }
    // Both the window and its items model are needed, and nothing has been changed yet when either
    // is missing.
    const auto sourceModel = dockData_.find(sourceId);
    if (!source || sourceModel == dockData_.end()) {
        duplicateLog.info("Could not find original dock with ID: " + sourceId.toString());
        return;
    }
    // Callers tell the user at the bound; this only keeps the layout within it.
    if (roomForDocks() == 0) {
        duplicateLog.info("No copy made: " + dockBoundSentence());
        return;
    }
    const auto& original = source->dockState();
    std::set<std::string> names;
    for (const auto& window : docks_) names.insert(window->dockState().customName());
    // Docks held back have no window in docks_, but their names count as taken too.
    for (const auto& held : heldBack_.docks) names.insert(held.metadata.name);
    auto state = copiedState(original, copyName(original.customName(), names), dockStateServices());
    const Uuid id = state->id();
    const Rect sourceFrame = source->frame();
    // Only the source's size is used; the origin at zero is provisional until the placement
    // further down.
    auto window = CustomWindow::create(Rect(0, 0, sourceFrame.width(), sourceFrame.height()), state,
                                       *c_.platform.dockWindows, c_.dock);
    // The window and its autohide controller each hold this flag. With the window's own left
    // false, showAfterFullscreen would keep the copy hidden after full screen ends.
    window->isDockVisible = true;
    window->autohideBehaviorController().setIsDockVisible(true);

    std::vector<DockElement> elements;
    // Each copied element by the id of its original, so that copied widgets of types this build cannot
    // read keep their places.
    std::map<Uuid, Uuid> copies;
    // An element that cannot be cloned is left out of both the list and the map, and the rest are
    // still copied.
    for (const auto& element : sourceModel->second->elements())
        if (auto copy = duplicateElement(element)) {
            // The id is read before the next line moves the element away.
            copies[element.id()] = copy->id();
            elements.push_back(std::move(*copy));
        }
    auto model = std::make_shared<DockItemsModel>(std::move(elements), window);
    std::weak_ptr<CustomWindow> weakWindow = window;
    // The model stores this callback, so it captures the model by plain reference; a shared
    // pointer would make the model own itself and never be freed.
    model->itemsDidChange = [weakSelf = std::weak_ptr(self_), weakWindow, &items = *model] {
        auto self = weakSelf.lock();
        auto w = weakWindow.lock();
        if (self && w) (*self)->duplicateItemsDidChange(items, *w);
    };
    attachCanvas(window, model);
    // Registration has to come before the unread widgets are copied, because copyUnreadWidget
    // refuses a target that is not in docks_.
    docks_.push_back(window);
    dockData_[id] = model;
    if (!isUpdatingRunningStatus_) updateRunningStatus();
    for (const auto& unread : unreadWidgets(sourceId)) {
        // The stored neighbour is an element of the source, so it is translated to its counterpart
        // in the copy: a widget kept after A, where A was copied as B, is kept after B. With no
        // neighbour, or one that was not copied, after stays empty.
        std::optional<Uuid> after;
        if (unread.after)
            if (const auto copied = copies.find(*unread.after); copied != copies.end())
                after = copied->second;
        copyUnreadWidget(unread.id, id, after);
    }

    const auto items = model->items().size();
    const auto widgets = model->widgets().size();
    duplicateLog.info("===================================");
    duplicateLog.info("Creating duplicate of dock: " + original.customName());
    duplicateLog.info("New Dock ID: " + id.toString());
    duplicateLog.info("New Dock Name: " + state->customName());
    duplicateLog.info(
        fmt::format("Elements: {} ({} items, {} widgets)", model->elements().size(), items, widgets));
    duplicateLog.info("===================================");

    // Runs before the placement, since both ways of placing read the window's size.
    if (auto* layout = c_.services.layout) layout->applyLayout(*window, true);
    // This test is also the precondition of placeCopyOnEdge, which dereferences the pinned edge
    // unchecked. A floating dock, a fixed one without an edge and one in the notch layout are
    // centred.
    if (state->mode() == DockMode::fixed && state->pinnedEdge() &&
        state->layoutMode() != DockLayoutMode::notch)
        placeCopyOnEdge(*window);
    else
        centerDockOnMainScreen(*window);
    // While the start-up reveal is pending, it shows the copy with the other docks.
    if (!isDeferringInitialDockVisibility_) {
        // Set to transparent before it is shown, or the window would flash at full opacity ahead
        // of the fade.
        window->setAlphaValue(0);
        window->showRespectingDesktopWidget();
        std::weak_ptr<CustomWindow> fading = window;
        // The running animation is held in fadeIns_ under the dock's id, and its completion
        // removes the entry.
        fadeIns_[id] = DockAnimation::start(
            c_.dock.scheduler(), kFadeInSeconds, DockAnimation::Timing::easeInEaseOut,
            [fading](double progress) {
                if (auto w = fading.lock()) w->setAlphaValue(progress);
            },
            [weakSelf = std::weak_ptr(self_), id] {
                if (auto self = weakSelf.lock()) (*self)->fadeIns_.erase(id);
            });
    }
    // Half a second outlasts the 0.3 s fade, so autohide does not start while the copy is still
    // appearing.
    if (state->autohideEnabled())
        c_.scheduler.after(0.5, [weak = std::weak_ptr(window)] {
            if (const auto w = weak.lock()) w->startAutohide();
        });
    scheduleSaveDocks(true);
    // Posted last, when listeners can already find the dock registered and placed.
    c_.notifications.post(DockNotifications::dockAdded, window.get(), {{"dockId", id.toString()}});
}

std::optional<DockElement> AppDelegate::duplicateElement(const DockElement& element) {
    auto copy = cloneElement(element, c_.widgets, UnencodableConfiguration::useDefault);
    if (!copy)
        duplicateLog.info("Warning: Failed to duplicate widget " + element.widget()->metadata().identifier +
                          ", skipping");
    return copy;
}

bool AppDelegate::removeUnreadWidget(const Uuid& dock, const Uuid& widget) {
    const auto window = std::find_if(docks_.begin(), docks_.end(),
                                     [&](const auto& w) { return w->dockState().id() == dock; });
    // The window is tested first, so for a dock that is not open the records are left untouched
    // and the result is false.
    if (window == docks_.end() || !records_.forgetUnrestorableElement(dock, widget)) return false;
    duplicateLog.info("Removed widget " + widget.toString() + " of a type this version cannot read");
    // Flushed before the notification, so that listeners run after the removal has been handed to
    // the save.
    flushPendingSave();
    c_.notifications.post(DockNotifications::dockItemsChanged, window->get(), {{"dockId", dock.toString()}});
    return true;
}

std::optional<Uuid> AppDelegate::copyUnreadWidget(const Uuid& widget, const Uuid& to,
                                                  std::optional<Uuid> after) {
    // Without an open target dock nothing is copied and the caller gets no id.
    if (std::none_of(docks_.begin(), docks_.end(), [&](const auto& w) { return w->dockState().id() == to; }))
        return std::nullopt;
    // The widget is looked for among the kept elements of every open dock, so the caller need not
    // say where it comes from. The first match is copied.
    for (const auto& window : docks_)
        for (const auto& kept : records_.keptElements(window->dockState().id())) {
            // Null for a kept element that is not a widget.
            const auto* stored = kept.data.widget();
            if (!stored || stored->id != widget) continue;
            DockDataV5::WidgetData copy = *stored;
            copy.id = Uuid::generate();
            // The configuration names its widget too; whatever else it holds is kept unread.
            try {
                // The id is replaced only when the bytes parse as a JSON object whose "id" is text
                // naming this very widget. In every other case, a parse that throws included, the
                // copy keeps the stored bytes as they were.
                Json configuration = parseJson(stringFromBytes(stored->configurationData));
                if (configuration.is_object() && configuration.contains("id") &&
                    configuration["id"].is_string() &&
                    Uuid::parse(configuration["id"].get<std::string>()) == stored->id) {
                    configuration["id"] = copy.id.toString();
                    copy.configurationData = bytesFromString(writeJson(configuration));
                }
            } catch (const std::exception&) {
            }
            // Taken now because the next line moves the copy into the records.
            const Uuid id = copy.id;
            records_.keepUnrestorableElement(to, {DockDataV5::DockElementData{std::move(copy)}, after});
            scheduleSaveDocks(true);
            // Returning here also ends the walk over the kept elements, to which one may just have
            // been added.
            return id;
        }
    return std::nullopt;
}

void AppDelegate::duplicateItemsDidChange(DockItemsModel& model, CustomWindow& window) {
    updateDockElements(model.elements(), window.dockState().id());
}

// Needs a pinned edge. There are three outcomes: a free alignment on the edge, a free stretch
// between the docks there, or, with neither, a floating dock in the centre. Without a main screen
// the copy stays where it is.
void AppDelegate::placeCopyOnEdge(CustomWindow& window) {
    auto& state = window.dockState();
    const auto main = c_.dock.screens().mainScreen();
    if (!main) return;
    const DockEdge edge = *state.pinnedEdge();
    // The candidates begin with the alignment taken over from the source, followed by the three
    // fixed ones; the source's own may therefore appear twice.
    const auto free =
        DockEdgeSharing::freeAlignment(c_.dock, window, edge, *main, window.frame().size,
                                       {state.edgeAlignment(), DockEdgeAlignment::center,
                                        DockEdgeAlignment::leading, DockEdgeAlignment::trailing});
    // With no alignment free it can still go into a free stretch of the edge.
    if (!free && DockEdgeSharing::placeInFreeStretch(c_.dock, window, edge, *main, window.frame().size)) {
        // The alignment is left as copied here, since placeInFreeStretch has already found the
        // spot. The screen is recorded before the dock is placed.
        state.screenId = main->runtimeId.empty() ? std::nullopt : std::optional(main->runtimeId);
        state.recordPreferredScreen(*main);
        placeDockOnEdge(window, *main);
        centerLog.info("Placed the copy on the " + std::string(toRaw(edge)) + " edge beside the docks there");
        return;
    }
    if (!free) {
        // The mode must change before the centring, because centerDockOnMainScreen picks its area
        // by mode and would otherwise use the visible frame.
        state.setMode(DockMode::floating);
        state.setPinnedEdge(std::nullopt);
        centerDockOnMainScreen(window);
        const std::string text = "The " + std::string(toRaw(edge)) + " edge has no room for " +
                                 quotedName(state.customName()) +
                                 " beside the docks fixed there, so the copy floats "
                                 "in the middle of the screen.";
        duplicateLog.info(text);
        c_.alerts.present({"No Room on That Edge", text, {"OK"}, DockAlert::Style::informational},
                          [](int) {});
        return;
    }
    // Set before placeDockOnEdge, which receives only the window and the screen and so depends on
    // the state for the alignment.
    state.setEdgeAlignment(*free);
    state.screenId = main->runtimeId.empty() ? std::nullopt : std::optional(main->runtimeId);
    state.recordPreferredScreen(*main);
    placeDockOnEdge(window, *main);
    centerLog.info("Placed the copy on the " + std::string(toRaw(edge)) + " edge, aligned " +
                   std::string(toRaw(*free)));
}

void AppDelegate::centerDockOnMainScreen(CustomWindow& window) {
    auto& state = window.dockState();
    const auto main = c_.dock.screens().mainScreen();
    if (!main) return;
    // A fixed dock is centred in the visible frame, any other in the whole screen.
    const Rect area = state.mode() == DockMode::fixed ? main->visibleFrame : main->frame;
    const Rect frame = window.frame();
    // Half the dock's size is taken off the middle: in an area from 0 to 1920, a dock 400 wide
    // starts at 960 - 200 = 760.
    const Point origin{area.midX() - frame.width() / 2, area.midY() - frame.height() / 2};
    window.applyDockOrigin(origin, *main);
    state.screenId = main->runtimeId.empty() ? std::nullopt : std::optional(main->runtimeId);
    state.recordPreferredScreen(*main);
    // Measured from the corner of the whole screen even if the visible frame was used for
    // centring, the same base as in updateScreenAssignmentAfterDrag. On a screen whose frame
    // starts at x 1920, an origin of 2680 is stored as 760.
    state.positionOnScreen = Point{origin.x - main->frame.minX(), origin.y - main->frame.minY()};
    centerLog.info("Positioned dock at center: x=" + shortestDoubleText(origin.x) +
                   ", y=" + shortestDoubleText(origin.y));
}

}  // namespace wharfside
