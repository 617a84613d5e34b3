/*
 * Applies setting changes to docks found by id. A setter checks its value, wraps the change in a
 * function and passes it to `submit`, which runs it at once during automation on the main thread
 * and otherwise queues it on the main queue. `withDock` then looks up the window, turns away a
 * dock that is being dragged, runs the change and restores the notch rules. Most changes end in
 * `postAndSave`, which announces them and schedules a save. The automation depth and
 * `mutationReportsErrors_` decide whether a refusal throws or is only logged.
 */
#include "dock/settings/DockSettingsService.h"

#include <QString>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "bridge/MCPHostError.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockPositionUpdater.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "dock/views/TextCharacters.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockLifecycleService.h"
#include "model/AppSettings.h"
#include "model/DockState.h"
#include "model/NativeDockManager.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"

namespace wharfside {

namespace {

// Setters take icon sizes as a scale of this unit, while the dock state stores the product: scale
// 1 is stored as 45, scale 2 as 90.
constexpr double kIconSizeUnit = 45.0;
constexpr double kHiddenIdleAutohideDelay = 0.5;

// Null when there is no delegate or the delegate has no model for the dock, so callers test the
// result before they rebuild a view.
DockItemsModel* itemsModelOf(const CustomWindow& window) {
    auto* delegate = window.context().delegate;
    return delegate ? delegate->itemsModel(window.dockState().id()) : nullptr;
}

}  // namespace

// Both helpers work through callbacks into this service, so position changes share its save and
// view refresh steps, and the notch helper's position updates come back to
// `positionUpdateUnderRule`. The callbacks hold `this`, which ties them to this object's address.
DockSettingsService::DockSettingsService(DockContext& context)
    : context_(context),
      positions_(context,
                 {[this] { postAndSave(); }, [this](CustomWindow& window) { refreshContentView(window); }}),
      notch_(context, positions_,
             [this](const Uuid& dock, DockMode mode, std::optional<DockEdge> edge) {
                 positionUpdateUnderRule(dock, mode, edge);
             }),
      log_("com.wharfSide", "DockSettingsService"),
      notchLog_("com.wharfSide", "notch") {}

// The installed callback holds `this` and would dangle after destruction, so it is replaced by an
// empty one. The followed settings object therefore has to be alive still at this point.
DockSettingsService::~DockSettingsService() {
    if (followedSettings_) followedSettings_->setNotchDockRenormalizer({});
}

// The settings object is remembered so that the destructor can take the callback back. The
// delegate is looked up when the callback runs, not now; without one the call does nothing.
void DockSettingsService::followNotchEdgeRule(AppSettings& settings) {
    followedSettings_ = &settings;
    settings.setNotchDockRenormalizer([this] {
        if (context_.delegate) renormalizeNotchDocks();
    });
}

// A counter and not a flag, so automation sections can nest: after two begins and one end, changes
// still run at once. Each begin needs its matching end.
void DockSettingsService::beginAutomationMutation() {
    ++automationMutationDepth_;
}

void DockSettingsService::endAutomationMutation() {
    if (automationMutationDepth_ > 0) --automationMutationDepth_;
}

// The thread check matters because the depth belongs to work on the main thread: a setter called
// elsewhere meanwhile must still queue its change and not touch the dock directly.
bool DockSettingsService::inAutomation() const {
    return automationMutationDepth_ > 0 && platform::MainQueue::isMainThread();
}

// ---- The thread rule and the lookup ----

void DockSettingsService::submit(const Uuid& dock, Mutation mutation) {
    // Running inside the call lets an error reach the automation caller, and lets that caller read
    // the new state straight after. A queued change has nobody to throw to, so it runs with error
    // reporting off.
    if (inAutomation()) {
        withDock(dock, mutation, true);
        return;
    }
    // Only the id is captured, not the window, so the dock is looked up when the change runs. One
    // that has gone by then is logged and skipped. The lambda also holds `this`, so the service
    // must outlive its queued changes.
    platform::MainQueue::async(
        [this, dock, mutation = std::move(mutation)] { withDock(dock, mutation, false); });
}

void DockSettingsService::updateDock(const Uuid& dock, Mutation mutation) {
    submit(dock, std::move(mutation));
}

std::shared_ptr<CustomWindow> DockSettingsService::dockWindow(const Uuid& dock) const {
    return dockWindowWithId(context_, dock);
}

// Runs the change in the calling thread without queueing, and picks the error reporting from the
// automation state at this moment.
void DockSettingsService::withDock(const Uuid& dock, const Mutation& mutation) {
    withDock(dock, mutation, inAutomation());
}

void DockSettingsService::withDock(const Uuid& dock, const Mutation& mutation, bool reportErrors) {
    const auto window = dockWindow(dock);
    if (!window) {
        log_.info("DockSettingsService: Could not find dock with ID " + dock.toString());
        if (reportErrors) throw MCPHostError::invalidArgument("Dock is missing or being dragged");
        return;
    }
    // A dock being dragged takes no setting changes: the change is dropped, not postponed, and
    // only a caller that wants errors hears of it.
    if (window->dockState().isDraggingWindow()) {
        if (reportErrors) throw MCPHostError::invalidArgument("Dock is missing or being dragged");
        return;
    }
    // Refusals inside the change are reported the way its entry reports them.
    const auto outer = std::exchange(mutationReportsErrors_, reportErrors);
    // The notch rules hold after every change, also one that failed half-way.
    try {
        mutation(*window);
    } catch (...) {
        // Restored before the notch rules run, on this path as on the normal one, so the flag
        // covers the change itself and nothing after it.
        mutationReportsErrors_ = outer;
        normalizeNotchDock(*window);
        throw;
    }
    mutationReportsErrors_ = outer;
    normalizeNotchDock(*window);
}

bool DockSettingsService::reportsErrors() const {
    // Only the main thread runs changes; a caller on another thread never gets an error.
    if (!platform::MainQueue::isMainThread()) return false;
    // Inside a change the flag set by `withDock` wins, so a queued change keeps logging even if
    // automation is active when it runs. Outside a change, as in a setter's checks before
    // `submit`, the automation state decides.
    return mutationReportsErrors_ ? *mutationReportsErrors_ : inAutomation();
}

// Returns normally when errors are only logged, so every caller has to leave by itself after
// calling this; otherwise the refused value would go on to the dock.
void DockSettingsService::refuse(const std::string& message) {
    if (reportsErrors()) throw MCPHostError::invalidArgument(message);
    log_.error(message);
}

// Not finite is refused, negative is raised to zero: -3 gives 0, 2.5 stays 2.5, and infinity gives
// none. The name appears only in the message.
std::optional<double> DockSettingsService::acceptedDelay(double seconds, const char* name) {
    if (!std::isfinite(seconds)) {
        refuse(std::string(name) + " must be a finite number of seconds");
        return std::nullopt;
    }
    return std::max(seconds, 0.0);
}

// One component that is not finite refuses the whole colour. Finite ones are brought into 0 to 1,
// so a red of 1.4 becomes 1 and an alpha of -0.2 becomes 0.
std::optional<Color> DockSettingsService::acceptedColor(Color color, const char* name) {
    for (const double component : {color.red, color.green, color.blue, color.alpha})
        if (!std::isfinite(component)) {
            refuse(std::string(name) + " components must be finite numbers");
            return std::nullopt;
        }
    const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return Color{unit(color.red), unit(color.green), unit(color.blue), unit(color.alpha)};
}

// ---- Common steps ----

void DockSettingsService::postAndSave() {
    platform::NotificationCenter::shared().post(DockNotifications::dockConfigurationChanged);
    if (auto* delegate = context_.delegate) delegate->scheduleSaveDocks(true);
}

// With no content host the plain widget is told instead that its size hint may have changed, so
// that a surrounding Qt layout asks for it again.
void DockSettingsService::invalidateIntrinsicSize(CustomWindow& window) {
    if (auto* host = window.contentHost())
        host->invalidateIntrinsicContentSize();
    else
        window.platformWindow().widget()->updateGeometry();
}

void DockSettingsService::relayout(CustomWindow& window) {
    context_.lifecycle().applyLayout(window, true);
    invalidateIntrinsicSize(window);
}

void DockSettingsService::redraw(CustomWindow& window) {
    if (auto* host = window.contentHost())
        host->setNeedsDisplay();
    else
        window.platformWindow().widget()->update();
}

// Does nothing when the host or the items model is missing. Unlike `refreshContentView`, it
// neither logs this nor invalidates the intrinsic size.
void DockSettingsService::rebuildRoot(CustomWindow& window) {
    auto* model = itemsModelOf(window);
    if (auto* host = window.contentHost(); host && model) host->rebuildRootView(*model);
}

// Also serves as the refresh callback of the position updater. The size is invalidated only after
// a rebuild that succeeded; a missing model, a missing host or a failed rebuild ends in the
// warning.
void DockSettingsService::refreshContentView(CustomWindow& window) {
    auto* model = itemsModelOf(window);
    auto* host = window.contentHost();
    if (model && host && host->rebuildRootView(*model)) {
        log_.notice("Refreshing ContentView for orientation change");
        host->invalidateIntrinsicContentSize();
        return;
    }
    log_.notice("WARNING: Could not refresh ContentView for orientation change");
}

// ---- The setter family ----

namespace {

// Runs the steps only for a dock that has a collapse mode.
bool hasCollapseMode(const CustomWindow& window) {
    return window.dockState().collapseMode() != CollapseMode::none;
}

}  // namespace

// Stores through a setter given as a member pointer, so one body serves every plain setting. The
// value is captured by the queued function. The follow-up step comes after the setter, so layout
// and drawing see the new value, and before the announcement.
template <class Value>
void DockSettingsService::storeValue(const Uuid& dock, void (DockState::*setter)(Value), Value value,
                                     Follow follow) {
    submit(dock, [this, setter, value = std::move(value), follow](CustomWindow& w) {
        auto& state = w.dockState();
        // Leaves without announcing or saving, since nothing was stored.
        if (follow == Follow::onlyWithCollapseMode && state.collapseMode() == CollapseMode::none) return;
        (state.*setter)(value);
        if (follow == Follow::relayout) relayout(w);
        if (follow == Follow::redraw) redraw(w);
        if (follow == Follow::rootRebuild) rebuildRoot(w);
        postAndSave();
    });
}

// For settings where writing the same value again should cause no announcement and no save. The
// comparison is made when the change runs, so it sees what earlier changes have stored.
template <class Value>
void DockSettingsService::storeChangedValue(const Uuid& dock, const Value& (DockState::*getter)() const,
                                            void (DockState::*setter)(Value), Value value) {
    submit(dock, [this, getter, setter, value](CustomWindow& w) {
        auto& state = w.dockState();
        if ((state.*getter)() == value) return;
        (state.*setter)(value);
        postAndSave();
    });
}

void DockSettingsService::setShowDragIcon(bool value, const Uuid& dock) {
    storeValue(dock, &DockState::setShowDragIcon, value, Follow::relayout);
}

void DockSettingsService::setPositionLocked(bool value, const Uuid& dock) {
    storeValue(dock, &DockState::setIsPositionLocked, value);
}

void DockSettingsService::setBlurEnabled(bool value, const Uuid& dock) {
    storeValue(dock, &DockState::setBlurEnabled, value, Follow::rootRebuild);
}

void DockSettingsService::setBlurMaterial(int material, const Uuid& dock) {
    storeValue(dock, &DockState::setBlurMaterial, material, Follow::rootRebuild);
}

void DockSettingsService::setLiquidGlassEnabled(bool value, const Uuid& dock) {
    storeChangedValue(dock, &DockState::liquidGlassEnabled, &DockState::setLiquidGlassEnabled, value);
}

void DockSettingsService::setLiquidGlassStyle(DockLiquidGlassStyle style, const Uuid& dock) {
    storeChangedValue(dock, &DockState::liquidGlassStyle, &DockState::setLiquidGlassStyle, style);
}

void DockSettingsService::setBorderEnabled(bool value, const Uuid& dock) {
    storeValue(dock, &DockState::setBorderEnabled, value, Follow::redraw);
}

void DockSettingsService::setSnowEffectEnabled(bool value, const Uuid& dock) {
    storeValue(dock, &DockState::setSnowEffectEnabled, value);
}

void DockSettingsService::setFireworksEffectEnabled(bool value, const Uuid& dock) {
    storeValue(dock, &DockState::setFireworksEffectEnabled, value);
}

void DockSettingsService::setAuroraEffectEnabled(bool value, const Uuid& dock) {
    storeValue(dock, &DockState::setAuroraEffectEnabled, value);
}

void DockSettingsService::setAutohide(bool enabled, std::optional<double> delay, const Uuid& dock) {
    // Checked before `submit`, so a bad delay also stops the enabled flag from changing. No delay
    // at all is valid and keeps the stored one.
    if (delay) {
        delay = acceptedDelay(*delay, "autohideDelay");
        if (!delay) return;
    }
    submit(dock, [this, enabled, delay](CustomWindow& w) { applyAutohide(enabled, delay, w); });
}

// Works on a window already in hand and must run inside a change, as it does not submit one
// itself.
void DockSettingsService::applyAutohide(bool enabled, std::optional<double> delay, CustomWindow& window) {
    // Also this entry keeps numbers that are none out of the model, and a refused change leaves
    // nothing half done.
    if (delay && !std::isfinite(*delay)) {
        refuse("autohideDelay must be a finite number of seconds");
        return;
    }
    auto& state = window.dockState();
    // Read before the flag is written, because the start below belongs only to the step from off
    // to on. Enabling again with a new delay stores the delay without another start.
    const bool was = state.autohideEnabled();
    state.setAutohideEnabled(enabled);
    if (delay) state.setAutohideDelay(std::max(*delay, 0.0));
    // Switching off also undoes what is under way: a pending hide is stopped first, then a dock
    // that is already hidden is shown.
    if (!enabled) {
        state.stopAutohideTimer();
        state.revealFromAutohide();
    } else if (!was) {
        // As after a restart: a dock the pointer is not near hides after its delay, not only once
        // the pointer has come and gone.
        window.startAutohide();
    }
    postAndSave();
}

void DockSettingsService::setHideOnFullscreen(bool value, const Uuid& dock) {
    submit(dock, [this, value](CustomWindow& w) {
        auto& state = w.dockState();
        state.setHideOnFullscreen(value);
        // Full-screen hiding has two possible reasons, this setting and the desktop widget mode.
        // It is lifted only when neither remains: with both on, switching one off leaves the dock
        // hidden. `setActAsDesktopWidget` makes the mirrored test.
        if (!value && !state.actAsDesktopWidget() && w.isDockVisible) state.clearFullscreenHide();
        postAndSave();
    });
}

void DockSettingsService::setActAsDesktopWidget(bool value, const Uuid& dock) {
    submit(dock, [this, value](CustomWindow& w) {
        auto& state = w.dockState();
        const bool old = state.actAsDesktopWidget();
        state.setActAsDesktopWidget(value);
        w.updateWindowLevel();
        if (value) {
            // Checked on a later turn, after this change has been announced and saved.
            context_.scheduler().schedule(0, [window = w.shared_from_this()] {
                const auto screen = window->screen();
                auto* fullscreen = window->context().environment.fullscreen;
                if (screen && fullscreen && fullscreen->isFullscreen(*screen))
                    window->dockState().applyFullscreenHide();
            });
        } else if (old && !state.hideOnFullscreen() && w.isDockVisible) {
            state.clearFullscreenHide();
        }
        postAndSave();
    });
}

void DockSettingsService::setHoverToExpand(bool value, const Uuid& dock) {
    submit(dock, [this, value](CustomWindow& w) {
        if (!hasCollapseMode(w)) return;
        auto& state = w.dockState();
        state.setHoverToExpand(value);
        // Clearing the setting alone would leave a running timer free to expand or collapse the
        // dock afterwards, and would keep an expansion that is already showing.
        if (!value) {
            state.stopHoverExpandTimer();
            state.stopHoverCollapseTimer();
            state.isHoverExpanded = false;
            state.isMouseOverCollapsed = false;
        }
        platform::NotificationCenter::shared().post(DockNotifications::dockAutohideStateChanged, &state);
        postAndSave();
    });
}

void DockSettingsService::renameDock(const Uuid& dock, std::string name) {
    storeValue(dock, &DockState::setCustomName, std::move(name));
}

void DockSettingsService::setColor(Color color, const Uuid& dock) {
    if (const auto accepted = acceptedColor(color, "color"))
        storeValue(dock, &DockState::setColor, *accepted);
}

void DockSettingsService::setBackgroundColor(Color color, const Uuid& dock) {
    if (const auto accepted = acceptedColor(color, "backgroundColor"))
        storeValue(dock, &DockState::setBackgroundColor, *accepted, Follow::redraw);
}

void DockSettingsService::setBorderColor(Color color, const Uuid& dock) {
    if (const auto accepted = acceptedColor(color, "borderColor"))
        storeValue(dock, &DockState::setBorderColor, *accepted, Follow::redraw);
}

void DockSettingsService::setCollapseIconColor(Color color, const Uuid& dock) {
    if (const auto accepted = acceptedColor(color, "collapseIconColor"))
        storeValue(dock, &DockState::setCollapseIconColor, *accepted, Follow::onlyWithCollapseMode);
}

void DockSettingsService::setIconSize(double scale, const Uuid& dock) {
    // A size that is no number (also from a scale so large that it overflows), or none at all, would
    // break every layout and every later save.
    const double size = scale * kIconSizeUnit;
    if (!std::isfinite(size) || scale <= 0) {
        refuse("iconSize must be a finite scale above 0");
        return;
    }
    storeValue(dock, &DockState::setIconSize, size, Follow::relayout);
}

void DockSettingsService::setBackgroundOpacity(double value, const Uuid& dock) {
    // A NaN becomes full opacity and not a refusal; other values, infinities included, are clamped
    // to the range.
    storeValue(dock, &DockState::setBackgroundOpacity,
               std::isnan(value) ? 1.0 : kDockBackgroundOpacityRange.clamp(value));
}

void DockSettingsService::setBorderWidth(double value, const Uuid& dock) {
    // Only NaN needs refusing, because the clamp can bring an infinity to the end of the range but
    // cannot place a NaN.
    if (std::isnan(value)) {
        refuse("borderWidth must be a number");
        return;
    }
    storeValue(dock, &DockState::setBorderWidth, kDockBorderWidthRange.clamp(value), Follow::redraw);
}

void DockSettingsService::setAutohideDelay(double seconds, const Uuid& dock) {
    if (const auto delay = acceptedDelay(seconds, "autohideDelay"))
        storeValue(dock, &DockState::setAutohideDelay, *delay);
}

void DockSettingsService::setAutohideRevealDelay(double seconds, const Uuid& dock) {
    if (const auto delay = acceptedDelay(seconds, "autohideRevealDelay"))
        storeValue(dock, &DockState::setAutohideRevealDelay, *delay);
}

void DockSettingsService::setHotkeyAutoHideDelay(double seconds, const Uuid& dock) {
    const auto delay = acceptedDelay(seconds, "hotkeyAutoHideDelay");
    if (!delay) return;
    submit(dock, [this, d = *delay](CustomWindow& w) {
        w.dockState().setHotkeyAutoHideDelay(d);
        // A delay of zero switches this hiding off, so a timer still counting down from the former
        // delay is stopped as well.
        if (!(d > 0)) w.dockState().stopHotkeyAutoHideTimer();
        postAndSave();
    });
}

void DockSettingsService::setHoverExpandDelay(double seconds, const Uuid& dock) {
    // NaN counts as zero here and is stored, whereas infinity still reaches the check and is
    // refused.
    if (const auto delay = acceptedDelay(std::isnan(seconds) ? 0 : seconds, "hoverExpandDelay"))
        storeValue(dock, &DockState::setHoverExpandDelay, *delay);
}

void DockSettingsService::setHoverCollapseDelay(double seconds, const Uuid& dock) {
    if (const auto delay = acceptedDelay(std::isnan(seconds) ? 0 : seconds, "hoverCollapseDelay"))
        storeValue(dock, &DockState::setHoverCollapseDelay, *delay);
}

void DockSettingsService::setOrientation(DockOrientation orientation, const Uuid& dock) {
    submit(dock, [this, orientation](CustomWindow& w) {
        auto& state = w.dockState();
        state.setOrientation(orientation);
        const CollapseMode old = state.collapseMode();
        // Collapse direction and orientation have to agree. A replacement mode comes back only
        // when the present one does not fit; `setCollapseMode` settles the same conflict the other
        // way round, by turning the dock.
        if (const auto fitting = fittingCollapseMode(old, orientation)) {
            log_.notice("Auto-adjusting collapse mode from " + displayName(old) + " to " +
                        displayName(*fitting) + " for orientation " + std::string(toRaw(orientation)));
            state.setCollapseMode(*fitting);
        }
        if (!itemsModelOf(w)) return;
        rebuildRoot(w);
        invalidateIntrinsicSize(w);
        relayout(w);
        postAndSave();
    });
}

void DockSettingsService::setItemSpacingPreset(DockItemSpacingPreset preset, const Uuid& dock) {
    submit(dock, [this, preset](CustomWindow& w) {
        w.dockState().applyItemSpacingPreset(preset);
        relayout(w);
        postAndSave();
    });
}

void DockSettingsService::setDragHandleSide(DockDragHandleSide side, const Uuid& dock) {
    storeValue(dock, &DockState::setDragHandleSide, side);
}

void DockSettingsService::setCollapseMode(CollapseMode mode, const Uuid& dock) {
    submit(dock, [this, mode](CustomWindow& w) {
        auto& state = w.dockState();
        state.setCollapseMode(mode);
        // With no collapse mode the dock must not stay collapsed, and hover expansion has nothing
        // to expand, so both are reset.
        if (mode == CollapseMode::none) {
            state.setIsCollapsed(false);
            state.setHoverToExpand(false);
        } else {
            // The two sideways modes need a horizontal dock and the remaining ones a vertical one:
            // a vertical dock given `leftToRight` is turned horizontal.
            const DockOrientation required =
                mode == CollapseMode::leftToRight || mode == CollapseMode::rightToLeft
                    ? DockOrientation::horizontal
                    : DockOrientation::vertical;
            if (state.orientation() != required) {
                log_.notice("Auto-updating orientation to " + std::string(toRaw(required)) +
                            " for collapse mode " + displayName(mode));
                state.setOrientation(required);
                if (!context_.delegate || !itemsModelOf(w)) return;
                rebuildRoot(w);
                invalidateIntrinsicSize(w);
            }
        }
        relayout(w);
        postAndSave();
    });
}

void DockSettingsService::setLayoutMode(DockLayoutMode mode, const Uuid& dock) {
    submit(dock, [this, mode](CustomWindow& w) {
        auto& state = w.dockState();
        // Choosing the current layout again must not run the steps below, which would reset the
        // idle mode and hover delays of a notch dock.
        if (state.layoutMode() == mode) return;
        state.setLayoutMode(mode);
        if (mode == DockLayoutMode::dock) {
            state.setIsCollapsed(false);
            state.isHoverExpanded = false;
        } else {
            // A dock entering the notch layout starts as a collapsed pill, with a hover delay of
            // 0.05 to open and 0.5 to close. These overwrite the dock's own delays, and going back
            // to the dock layout does not bring the old ones back.
            wharfside::setNotchIdleMode(state, NotchIdleMode::pill);
            state.setHoverExpandDelay(0.05);
            state.setHoverCollapseDelay(0.5);
            // `withDock` does this again after the change, but the view refresh, the layout and
            // the log line below already need the notch rules applied.
            normalizeNotchDock(w);
            state.setIsCollapsed(true);
            state.isHoverExpanded = false;
            state.isMouseOverCollapsed = false;
            // Timers from the former layout could still collapse, expand or hide the new notch, so
            // they are stopped before a hidden dock is revealed.
            state.stopHoverExpandTimer();
            state.stopHoverCollapseTimer();
            state.stopAutohideTimer();
            state.revealFromAutohide();
        }
        refreshContentView(w);
        w.updateWindowLevel();
        context_.lifecycle().applyLayout(w, false);
        auto& center = platform::NotificationCenter::shared();
        center.post(DockNotifications::dockAutohideStateChanged, &state);
        center.post(DockNotifications::dockCollapsedStateChanged);
        notchLog_.notice("layout.switch dock=" + state.id().toString() + " layout=" +
                         std::string(toRaw(mode)) + " edge=" + notchEdgeName(state.pinnedEdge()) +
                         " idle=" + std::string(toRaw(notchIdleMode(state))));
        postAndSave();
    });
}

void DockSettingsService::setNotchIdleMode(NotchIdleMode mode, const Uuid& dock) {
    submit(dock, [this, mode](CustomWindow& w) {
        auto& state = w.dockState();
        if (state.layoutMode() != DockLayoutMode::notch) return;
        // Both old values are read before anything is written: the idle mode tells whether a
        // hidden notch must be shown again, the collapsed flag whether a layout is needed below.
        const NotchIdleMode previous = notchIdleMode(state);
        const bool wasCollapsed = state.isCollapsed();
        wharfside::setNotchIdleMode(state, mode);
        state.stopHoverExpandTimer();
        state.stopHoverCollapseTimer();
        state.stopAutohideTimer();
        state.isHoverExpanded = false;
        state.isMouseOverCollapsed = false;
        if (mode == NotchIdleMode::pill) state.setIsCollapsed(true);
        if (previous == NotchIdleMode::hidden && mode != NotchIdleMode::hidden) state.revealFromAutohide();
        normalizeNotchDock(w);
        if (mode == NotchIdleMode::hidden) {
            // Nothing cancels this, not even another idle mode within the half second.
            context_.scheduler().schedule(kHiddenIdleAutohideDelay,
                                          [weak = std::weak_ptr(w.sharedDockState())] {
                                              if (const auto s = weak.lock()) s->scheduleAutohide();
                                          });
        }
        // The layout is applied here only when the collapsed flag ends as it began, for example
        // when a notch that is already collapsed changes to the pill.
        if (state.isCollapsed() == wasCollapsed) context_.lifecycle().applyLayout(w, false);
        auto& center = platform::NotificationCenter::shared();
        center.post(DockNotifications::dockAutohideStateChanged, &state);
        center.post(DockNotifications::dockCollapsedStateChanged);
        notchLog_.notice("layout.idle dock=" + state.id().toString() + " idle=" + std::string(toRaw(mode)));
        postAndSave();
    });
}

void DockSettingsService::setCollapseIconType(CollapseIconType type, const Uuid& dock) {
    storeValue(dock, &DockState::setCollapseIconType, type, Follow::onlyWithCollapseMode);
}

void DockSettingsService::setCollapseIconTextSize(CollapseIconTextSize size, const Uuid& dock) {
    storeValue(dock, &DockState::setCollapseIconTextSize, size, Follow::onlyWithCollapseMode);
}

void DockSettingsService::setCollapseIconSymbol(std::string symbol, const Uuid& dock) {
    submit(dock, [this, symbol = std::move(symbol)](CustomWindow& w) {
        if (!hasCollapseMode(w)) return;
        // An empty symbol leaves the old one in place and is only logged, also during automation,
        // because this does not go through `refuse`.
        if (symbol.empty()) {
            log_.notice("Symbol name cannot be empty");
            return;
        }
        w.dockState().setCollapseIconSymbol(symbol);
        postAndSave();
    });
}

void DockSettingsService::setCollapseIconText(std::string text, const Uuid& dock) {
    // Shortened with a limit of 5 before the change is submitted, so the test for empty text sees
    // the shortened form.
    submit(dock, [this, text = TextCharacters::prefix(text, 5)](CustomWindow& w) {
        if (!hasCollapseMode(w)) return;
        if (text.empty()) {
            log_.notice("Icon text cannot be empty");
            return;
        }
        w.dockState().setCollapseIconText(text);
        postAndSave();
    });
}

void DockSettingsService::toggleCollapsed(const Uuid& dock) {
    submit(dock, [this](CustomWindow& w) {
        if (!hasCollapseMode(w)) return;
        // The new value is worked out from the state when the change runs, so two toggles queued
        // in a row cancel out.
        w.dockState().setIsCollapsed(!w.dockState().isCollapsed());
        postAndSave();
    });
}

// Expects to run inside a change with the window in hand; callers elsewhere wrap it in
// `updateDock`, as pasting does. The flag is stored before the delegate reconciles the replicas,
// then the docks with the screens.
void DockSettingsService::applyShowOnAllScreens(bool value, CustomWindow& window, const Uuid& dock) {
    window.dockState().setShowOnAllScreens(value);
    if (value) window.autohideBehaviorController().updateVisibilityForHidingStates();
    postAndSave();
    if (auto* delegate = context_.delegate) {
        delegate->reconcileAllScreenReplicas(dock);
        delegate->reconcileDocksWithScreens(true);
    }
}

// ---- Copying and pasting ----

void DockSettingsService::copySettings(const Uuid& dock) {
    if (clipboard_)
        clipboard_->copySettings(dock);
    else
        log_.error("Copy failed: no settings clipboard");
}

bool DockSettingsService::copyTroubleshootingSummary(const Uuid& dock) {
    if (clipboard_) return clipboard_->copyTroubleshootingSummary(dock);
    log_.error("Copy failed: no settings clipboard");
    return false;
}

void DockSettingsService::pasteSettings(const Uuid& dock) {
    if (clipboard_)
        clipboard_->pasteSettings(dock);
    else
        log_.error("Paste failed: no settings clipboard");
}

bool DockSettingsService::canPasteSettings() const {
    return clipboard_ && clipboard_->canPasteSettings();
}

}  // namespace wharfside
