#include "dock/settings/DockSettingsService.h"

#include <QString>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <iostream>

#include "displays/ScreenIdentityKeys.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "dock/screens/DockScreens.h"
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

constexpr double kIconSizeUnit = 45.0;
constexpr double kEdgeRetrySeconds = 0.1;
constexpr int kLastEdgeAttempt = 5;
constexpr double kHiddenIdleAutohideDelay = 0.5;

std::string edgeName(std::optional<DockEdge> edge) {
    return edge ? std::string(toRaw(*edge)) : "none";
}

// A collapse direction that runs across the orientation is turned to run along it.
std::optional<CollapseMode> fittingCollapseMode(CollapseMode mode, DockOrientation orientation) {
    const bool horizontalMode = mode == CollapseMode::leftToRight || mode == CollapseMode::rightToLeft;
    const bool verticalMode = mode == CollapseMode::topToBottom || mode == CollapseMode::bottomToTop;
    if (orientation == DockOrientation::vertical && horizontalMode) return CollapseMode::topToBottom;
    if (orientation == DockOrientation::horizontal && verticalMode) return CollapseMode::leftToRight;
    return std::nullopt;
}

DockOrientation orientationForEdge(DockEdge edge) {
    return edge == DockEdge::left || edge == DockEdge::right ? DockOrientation::vertical
                                                             : DockOrientation::horizontal;
}

bool allowBottomEdge() {
    return AppSettings::shared().disableNativeMacOSDock();
}

DockItemsModel* itemsModelOf(const CustomWindow& window) {
    auto* delegate = window.context().delegate;
    return delegate ? delegate->itemsModel(window.dockState().id()) : nullptr;
}

// The placement a notch dock moves to when no transition is installed: at once.
class InstantNotchTransition final : public NotchPositionTransitioning {
  public:
    void begin(CustomWindow& window, NotchPlacement target) override {
        window.context().settings().applyEdgePosition(target.edge, target.alignment, window, false, 0, [] {});
    }
};

}  // namespace

DockSettingsService::DockSettingsService(DockContext& context)
    : context_(context), log_("com.wharfSide", "DockSettingsService"), notchLog_("com.wharfSide", "notch") {}

void DockSettingsService::beginAutomationMutation() {
    ++automationMutationDepth_;
}

void DockSettingsService::endAutomationMutation() {
    if (automationMutationDepth_ > 0) --automationMutationDepth_;
}

bool DockSettingsService::inAutomation() const {
    return automationMutationDepth_ > 0 && platform::MainQueue::isMainThread();
}

// ---- The thread rule and the lookup ----

void DockSettingsService::submit(const Uuid& dock, Mutation mutation) {
    if (inAutomation()) {
        withDock(dock, mutation, true);
        return;
    }
    platform::MainQueue::async(
        [this, dock, mutation = std::move(mutation)] { withDock(dock, mutation, false); });
}

void DockSettingsService::updateDock(const Uuid& dock, Mutation mutation) {
    submit(dock, std::move(mutation));
}

std::shared_ptr<CustomWindow> DockSettingsService::dockWindow(const Uuid& dock) const {
    return dockWindowWithId(context_, dock);
}

void DockSettingsService::withDock(const Uuid& dock, const Mutation& mutation) {
    withDock(dock, mutation, inAutomation());
}

void DockSettingsService::withDock(const Uuid& dock, const Mutation& mutation, bool reportErrors) {
    const auto window = dockWindow(dock);
    if (!window) {
        std::cout << "DockSettingsService: Could not find dock with ID " << dock.toString() << std::endl;
        if (reportErrors) throw MCPHostError::invalidArgument("Dock is missing or being dragged");
        return;
    }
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
        mutationReportsErrors_ = outer;
        normalizeNotch(*window);
        throw;
    }
    mutationReportsErrors_ = outer;
    normalizeNotch(*window);
}

void DockSettingsService::normalizeNotch(CustomWindow& window) {
    auto& state = window.dockState();
    if (state.layoutMode() != DockLayoutMode::notch) return;
    const bool allowBottom = allowBottomEdge();
    normalizeNotchLayout(state, allowBottom);
}

bool DockSettingsService::reportsErrors() const {
    // Only the main thread runs changes; a caller on another thread never gets an error.
    if (!platform::MainQueue::isMainThread()) return false;
    return mutationReportsErrors_ ? *mutationReportsErrors_ : inAutomation();
}

void DockSettingsService::refuse(const std::string& message) {
    if (reportsErrors()) throw MCPHostError::invalidArgument(message);
    log_.error("[DockSettingsService] " + message);
}

std::optional<double> DockSettingsService::acceptedDelay(double seconds, const char* name) {
    if (!std::isfinite(seconds)) {
        refuse(std::string(name) + " must be a finite number of seconds");
        return std::nullopt;
    }
    return std::max(seconds, 0.0);
}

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

void DockSettingsService::invalidateIntrinsicSize(CustomWindow& window) {
    if (auto* host = window.contentHost())
        host->invalidateIntrinsicContentSize();
    else
        window.platformWindow().widget()->updateGeometry();
}

void DockSettingsService::relayout(CustomWindow& window) {
    context_.lifecycle().applyLayout(window, true);
    invalidateIntrinsicSize(window);
    window.invalidateShadow();
}

void DockSettingsService::redraw(CustomWindow& window) {
    if (auto* host = window.contentHost())
        host->setNeedsDisplay();
    else
        window.platformWindow().widget()->update();
}

void DockSettingsService::rebuildRoot(CustomWindow& window) {
    auto* model = itemsModelOf(window);
    if (auto* host = window.contentHost(); host && model) host->rebuildRootView(*model);
}

void DockSettingsService::refreshContentView(CustomWindow& window) {
    auto* model = itemsModelOf(window);
    auto* host = window.contentHost();
    if (model && host && host->rebuildRootView(*model)) {
        log_.notice("[DockSettingsService] Refreshing ContentView for orientation change");
        host->invalidateIntrinsicContentSize();
        return;
    }
    log_.notice("[DockSettingsService] WARNING: Could not refresh ContentView for orientation change");
}

// ---- The setter family ----

namespace {

// Runs the steps only for a dock that has a collapse mode.
bool hasCollapseMode(const CustomWindow& window) {
    return window.dockState().collapseMode() != CollapseMode::none;
}

}  // namespace

template <class Value>
void DockSettingsService::storeValue(const Uuid& dock, void (DockState::*setter)(Value), Value value,
                                     Follow follow) {
    submit(dock, [this, setter, value = std::move(value), follow](CustomWindow& w) {
        auto& state = w.dockState();
        if (follow == Follow::onlyWithCollapseMode && state.collapseMode() == CollapseMode::none) return;
        (state.*setter)(value);
        if (follow == Follow::relayout) relayout(w);
        if (follow == Follow::redraw) redraw(w);
        if (follow == Follow::rootRebuild) rebuildRoot(w);
        postAndSave();
    });
}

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
    if (delay) {
        delay = acceptedDelay(*delay, "autohideDelay");
        if (!delay) return;
    }
    submit(dock, [this, enabled, delay](CustomWindow& w) { applyAutohide(enabled, delay, w); });
}

void DockSettingsService::applyAutohide(bool enabled, std::optional<double> delay, CustomWindow& window) {
    // Also this entry keeps numbers that are none out of the model, and a refused change leaves
    // nothing half done.
    if (delay && !std::isfinite(*delay)) {
        refuse("autohideDelay must be a finite number of seconds");
        return;
    }
    auto& state = window.dockState();
    state.setAutohideEnabled(enabled);
    if (delay) state.setAutohideDelay(std::max(*delay, 0.0));
    if (!enabled) {
        state.stopAutohideTimer();
        state.revealFromAutohide();
    }
    postAndSave();
}

void DockSettingsService::setHideOnFullscreen(bool value, const Uuid& dock) {
    submit(dock, [this, value](CustomWindow& w) {
        auto& state = w.dockState();
        state.setHideOnFullscreen(value);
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
    storeValue(dock, &DockState::setBackgroundOpacity, std::isnan(value) ? 1.0 : std::clamp(value, 0.0, 1.0));
}

void DockSettingsService::setBorderWidth(double value, const Uuid& dock) {
    if (std::isnan(value)) {
        refuse("borderWidth must be a number");
        return;
    }
    storeValue(dock, &DockState::setBorderWidth, std::clamp(value, 0.5, 10.0), Follow::redraw);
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
        if (!(d > 0)) w.dockState().stopHotkeyAutoHideTimer();
        postAndSave();
    });
}

void DockSettingsService::setHoverExpandDelay(double seconds, const Uuid& dock) {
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
        if (const auto fitting = fittingCollapseMode(old, orientation)) {
            log_.notice("[DockSettingsService] Auto-adjusting collapse mode from " + displayName(old) +
                        " to " + displayName(*fitting) + " for orientation " +
                        std::string(toRaw(orientation)));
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
        if (mode == CollapseMode::none) {
            state.setIsCollapsed(false);
            state.setHoverToExpand(false);
        } else {
            const DockOrientation required =
                mode == CollapseMode::leftToRight || mode == CollapseMode::rightToLeft
                    ? DockOrientation::horizontal
                    : DockOrientation::vertical;
            if (state.orientation() != required) {
                log_.notice("[DockSettingsService] Auto-updating orientation to " +
                            std::string(toRaw(required)) + " for collapse mode " + displayName(mode));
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
        if (state.layoutMode() == mode) return;
        state.setLayoutMode(mode);
        if (mode == DockLayoutMode::dock) {
            state.setIsCollapsed(false);
            state.isHoverExpanded = false;
        } else {
            wharfside::setNotchIdleMode(state, NotchIdleMode::pill);
            state.setHoverExpandDelay(0.05);
            state.setHoverCollapseDelay(0.5);
            normalizeNotch(w);
            state.setIsCollapsed(true);
            state.isHoverExpanded = false;
            state.isMouseOverCollapsed = false;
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
        notchLog_.notice("layout.switch dock=" + state.id().toString() +
                         " layout=" + std::string(toRaw(mode)) + " edge=" + edgeName(state.pinnedEdge()) +
                         " idle=" + std::string(toRaw(notchIdleMode(state))));
        postAndSave();
    });
}

void DockSettingsService::setNotchIdleMode(NotchIdleMode mode, const Uuid& dock) {
    submit(dock, [this, mode](CustomWindow& w) {
        auto& state = w.dockState();
        if (state.layoutMode() != DockLayoutMode::notch) return;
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
        normalizeNotch(w);
        if (mode == NotchIdleMode::hidden) {
            // Nothing cancels this, not even another idle mode within the half second.
            context_.scheduler().schedule(kHiddenIdleAutohideDelay,
                                          [weak = std::weak_ptr(w.sharedDockState())] {
                                              if (const auto s = weak.lock()) s->scheduleAutohide();
                                          });
        }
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
        if (symbol.empty()) {
            log_.notice("[DockSettingsService] Symbol name cannot be empty");
            return;
        }
        w.dockState().setCollapseIconSymbol(symbol);
        postAndSave();
    });
}

void DockSettingsService::setCollapseIconText(std::string text, const Uuid& dock) {
    submit(dock, [this, text = TextCharacters::prefix(text, 5)](CustomWindow& w) {
        if (!hasCollapseMode(w)) return;
        if (text.empty()) {
            log_.notice("[DockSettingsService] Icon text cannot be empty");
            return;
        }
        w.dockState().setCollapseIconText(text);
        postAndSave();
    });
}

void DockSettingsService::toggleCollapsed(const Uuid& dock) {
    submit(dock, [this](CustomWindow& w) {
        if (!hasCollapseMode(w)) return;
        w.dockState().setIsCollapsed(!w.dockState().isCollapsed());
        postAndSave();
    });
}

void DockSettingsService::applyShowOnAllScreens(bool value, CustomWindow& window, const Uuid& dock) {
    window.dockState().setShowOnAllScreens(value);
    if (value) window.autohideBehaviorController().updateVisibilityForHidingStates();
    postAndSave();
    if (auto* delegate = context_.delegate) {
        delegate->reconcileAllScreenReplicas(dock);
        delegate->reconcileDocksWithScreens(true);
    }
}

// ---- Showing, hiding and moving ----

void DockSettingsService::setVisibility(bool visible, const Uuid& dock) {
    submit(dock, [this, visible](CustomWindow& w) {
        if (visible)
            if (auto* overlap = w.overlapController()) overlap->revealForHotkey();
        w.isDockVisible = visible;
        w.autohideBehaviorController().setIsDockVisible(visible);
        postAndSave();
    });
}

void DockSettingsService::toggleVisibility(const Uuid& dock) {
    submit(dock, [this](CustomWindow& w) {
        std::cout << "[DockSettings] toggleVisibility: Before toggle - isDockVisible="
                  << (w.isDockVisible ? "true" : "false") << std::endl;
        bool visible = true;
        if (w.isDockVisible) {
            visible = false;
        } else if (auto* overlap = w.overlapController()) {
            overlap->revealForHotkey();
            visible = !w.isDockVisible;
        }
        w.isDockVisible = visible;
        w.autohideBehaviorController().setIsDockVisible(visible);
        std::cout << "[DockSettings] toggleVisibility: After toggle - isDockVisible="
                  << (w.isDockVisible ? "true" : "false") << std::endl;
        postAndSave();
    });
}

void DockSettingsService::updateScreen(const Uuid& dock, std::optional<std::string> screenID) {
    submit(dock, [this, screenID = std::move(screenID)](CustomWindow& w) {
        auto& state = w.dockState();
        const std::string id = state.id().toString();
        log_.notice("[DockSettingsService] updateScreen called for dock " + id +
                    ", screenId: " + screenID.value_or("nil"));
        if (!screenID) {
            postAndSave();
            return;
        }
        const auto target = context_.screens().withIdentifier(*screenID);
        if (!target) {
            log_.notice("[DockSettingsService] ERROR: Failed to find screen with ID: " + *screenID);
            postAndSave();
            if (reportsErrors())
                throw MCPHostError::invalidArgument("No connected display has the ID " + *screenID);
            return;
        }
        const std::string targetName = context_.screens().uniqueName(*target);
        log_.notice("[DockSettingsService] Moving dock " + id + " to screen: " + targetName);
        auto current = w.screen();
        if (!current) current = context_.screens().mainScreen();
        if (!state.positionPercentage) {
            if (current) state.positionPercentage = state.positionFraction(*current);
            log_.notice(
                "[DockSettingsService] Calculated position percentage: " +
                (state.positionPercentage ? describe(*state.positionPercentage) : std::string("nil")));
        }
        if (state.screenAssignments().empty()) {
            state.recordPreferredScreen(*target);
        } else if (state.hasAssignment(*target)) {
            state.commitResolvedScreen(
                state.resolveScreen(*target, ScreenResolutionContext::displayReconfiguration));
        }
        const Rect& frame = target->frame;
        const Point offset = state.positionPercentage ? Point{state.positionPercentage->x * frame.width(),
                                                              state.positionPercentage->y * frame.height()}
                                                      : Point{frame.width() / 2, frame.height() / 2};
        const Point origin{frame.origin.x + offset.x, frame.origin.y + offset.y};
        w.applyDockOrigin(origin, *target);
        state.screenId = runtimeID(*target);
        state.positionOnScreen = offset;
        w.updateWindowLevel();
        log_.notice("[DockSettingsService] Dock positioned at: (" + shortestDoubleText(origin.x) + ", " +
                    shortestDoubleText(origin.y) + ") using percentage-based position");
        log_.notice("[DockSettingsService] Screen: " + targetName +
                    ", Enhanced ID: " + context_.screens().enhancedStableID(*target));
        postAndSave();
    });
}

// ---- Position updates ----

bool DockSettingsService::performPositionUpdate(CustomWindow& window, DockMode mode,
                                                std::optional<DockEdge> edge,
                                                std::optional<platform::ScreenInfo> screen,
                                                std::function<void(bool)> completion) {
    auto& state = window.dockState();
    log_.notice("[DockSettingsService] updatePosition called: dockId=" + state.id().toString() + ", mode=" +
                std::string(toRaw(mode)) + ", edge=" + (edge ? std::string(toRaw(*edge)) : "nil"));
    if (state.isUpdatingPosition()) {
        log_.notice("[DockSettingsService] Position update already in progress, skipping");
        return false;
    }
    const DockOrientation previous = state.orientation();
    state.setMode(mode);
    state.setPinnedEdge(edge);
    bool flipped = false;
    if (mode == DockMode::fixed && edge) {
        const DockOrientation next = orientationForEdge(*edge);
        if (next != previous) {
            log_.notice("[DockSettingsService] Orientation change: " + std::string(toRaw(previous)) + " -> " +
                        std::string(toRaw(next)));
            state.setOrientation(next);
            const CollapseMode old = state.collapseMode();
            if (const auto fitting = fittingCollapseMode(old, next)) {
                log_.notice("[DockSettingsService] Auto-adjusting collapse mode from " + displayName(old) +
                            " to " + displayName(*fitting) + " for orientation " + std::string(toRaw(next)));
                state.setCollapseMode(*fitting);
            }
            state.buttonScreenPosition.reset();
            refreshContentView(window);
            flipped = true;
        }
    }
    DockPositionRequest request;
    request.dockId = state.id();
    request.mode = mode;
    request.edge = edge;
    request.targetScreen = screen ? screen : window.screen();
    request.needsLayoutWait = flipped;
    request.previousOrientation = previous;
    // The spacing is folded into the padding only, as in every other request of a dock: counted twice,
    // the dock would sit 5 points further in until its next relayout.
    request.edgeSpacing = 0;
    request.edgePadding = state.fixedEdgePadding().addingEdgeSpacing(
        edge, state.spaceFromEdges() ? DockState::kEdgeSpacing : 0);
    request.alignment = state.fullWidthEnabled() ? DockEdgeAlignment::center : state.edgeAlignment();
    DockPositionCalculator::calculatePositionAcrossOrientationChange(request, window, std::move(completion));
    return true;
}

bool DockSettingsService::requestPositionUpdate(CustomWindow& window, DockMode mode,
                                                std::optional<DockEdge> edge,
                                                std::optional<platform::ScreenInfo> screen) {
    return performPositionUpdate(window, mode, edge, std::move(screen));
}

void DockSettingsService::updatePosition(const Uuid& dock, DockMode mode, std::optional<DockEdge> edge,
                                         std::optional<platform::ScreenInfo> screen) {
    const auto window = dockWindow(dock);
    if (!window) {
        std::cout << "DockSettingsService: Could not find dock with ID " << dock.toString() << std::endl;
        return;
    }
    if (window->dockState().isDraggingWindow()) return;
    performPositionUpdate(*window, mode, edge, std::move(screen));
    normalizeNotch(*window);
}

void DockSettingsService::updatePositionForAutomation(
    const Uuid& dock, DockMode mode, std::optional<DockEdge> edge,
    std::optional<platform::ScreenInfo> targetScreen,
    std::function<void(std::optional<MCPHostError>)> completion) {
    if (!platform::MainQueue::isMainThread()) {
        platform::MainQueue::async(
            [this, dock, mode, edge, targetScreen, completion = std::move(completion)] {
                updatePositionForAutomation(dock, mode, edge, targetScreen, completion);
            });
        return;
    }
    const auto window = dockWindow(dock);
    if (!window || window->dockState().isDraggingWindow()) {
        completion(MCPHostError::invalidArgument("Dock is missing or being dragged"));
        return;
    }
    // Resumed exactly once: by the apply step, or at once when the update did not start.
    auto resumed = std::make_shared<bool>(false);
    const bool started = performPositionUpdate(
        *window, mode, edge, std::move(targetScreen), [completion, resumed](bool applied) {
            if (std::exchange(*resumed, true)) return;
            if (applied)
                completion(std::nullopt);
            else
                completion(MCPHostError::invalidArgument(
                    "Dock position could not be applied: no display is connected"));
        });
    if (!started && !std::exchange(*resumed, true))
        completion(MCPHostError::invalidArgument("Dock positioning is already in progress"));
}

void DockSettingsService::applyCalculatedPosition(const std::optional<DockPositionResult>& result,
                                                  CustomWindow& window,
                                                  std::function<void(bool)> completion) {
    // On the queue the service's changes wait on, so a change asked for after this update is applied
    // after its frame.
    platform::MainQueue::async([this, result, window = window.shared_from_this(),
                                completion = std::move(completion)] {
        auto& state = window->dockState();
        if (!result) {
            // Without a screen nothing is applied, and the dock must not stay marked as moving.
            state.setIsUpdatingPosition(false);
            log_.error("[DockSettingsService] Position update could not be applied: no screen is available");
            if (completion) completion(false);
            return;
        }
        log_.notice("[DockSettingsService] Applying calculated position: " + describe(result->origin));
        window->setFrame(Rect(result->origin, result->size), true);
        state.setIsUpdatingPosition(false);
        log_.notice("[DockSettingsService] Position update complete, isUpdatingPosition reset to false");
        if (const auto screen = window->screen())
            state.positionOnScreen =
                Point{result->origin.x - screen->frame.origin.x, result->origin.y - screen->frame.origin.y};
        state.lastKnownDimensions = result->size;
        if (state.layoutMode() == DockLayoutMode::notch) {
            window->updateWindowLevel();
            context_.lifecycle().applyLayout(*window, false);
            state.lastKnownDimensions = window->frame().size;
            platform::NotificationCenter::shared().post(DockNotifications::dockAutohideStateChanged, &state);
        }
        postAndSave();
        if (completion) completion(true);
    });
}

void DockSettingsService::positionUpdateUnderRule(const Uuid& dock, DockMode mode,
                                                  std::optional<DockEdge> edge) {
    if (inAutomation()) {
        updatePosition(dock, mode, edge);
        return;
    }
    platform::MainQueue::async([this, dock, mode, edge] { updatePosition(dock, mode, edge); });
}

void DockSettingsService::repositionOnPinnedEdge(const CustomWindow& window, const Uuid& dock) {
    const auto& state = window.dockState();
    if (state.mode() == DockMode::fixed && state.pinnedEdge())
        positionUpdateUnderRule(dock, DockMode::fixed, state.pinnedEdge());
}

void DockSettingsService::setSpaceFromEdges(bool value, const Uuid& dock) {
    submit(dock, [this, value, dock](CustomWindow& w) {
        w.dockState().setSpaceFromEdges(value);
        repositionOnPinnedEdge(w, dock);
        postAndSave();
    });
}

void DockSettingsService::setEdgeAlignment(DockEdgeAlignment alignment, const Uuid& dock) {
    submit(dock, [this, alignment, dock](CustomWindow& w) {
        w.dockState().setEdgeAlignment(alignment);
        repositionOnPinnedEdge(w, dock);
        postAndSave();
    });
}

void DockSettingsService::setFullWidthEnabled(bool value, const Uuid& dock) {
    submit(dock, [this, value, dock](CustomWindow& w) {
        auto& state = w.dockState();
        state.setFullWidthEnabled(value);
        if (state.mode() == DockMode::fixed && !state.isCollapsed())
            context_.lifecycle().applyLayout(w, true);
        repositionOnPinnedEdge(w, dock);
        postAndSave();
    });
}

void DockSettingsService::setFixedEdgePadding(DockEdgePadding padding, const Uuid& dock) {
    const DockEdgePadding sane{sanitizedLength(padding.top), sanitizedLength(padding.right),
                               sanitizedLength(padding.bottom), sanitizedLength(padding.left)};
    submit(dock, [this, sane, dock](CustomWindow& w) {
        auto& state = w.dockState();
        state.setFixedEdgePadding(sane);
        if (state.mode() == DockMode::fixed && state.fullWidthEnabled() && !state.isCollapsed())
            context_.lifecycle().applyLayout(w, true);
        repositionOnPinnedEdge(w, dock);
        postAndSave();
    });
}

void DockSettingsService::setAttachedToScreen(bool value, const Uuid& dock) {
    submit(dock, [this, value](CustomWindow& w) {
        auto& state = w.dockState();
        state._attachedToScreen = value;
        const auto screen = w.screen();
        if (value && !state.preferredScreenID && screen) {
            if (!state.screenAssignments().empty())
                state.commitResolvedScreen(
                    state.resolveScreen(*screen, ScreenResolutionContext::displayReconfiguration));
            else
                state.recordPreferredScreen(*screen);
        }
        platform::NotificationCenter::shared().post(DockNotifications::dockConfigurationChanged, &w);
        if (auto* delegate = context_.delegate) delegate->scheduleSaveDocks(true);
    });
}

void DockSettingsService::setHideOnWindowHover(bool value, const Uuid& dock) {
    submit(dock, [this, value, dock](CustomWindow& w) {
        w.dockState().setHideOnWindowHover(value);
        if (auto* delegate = context_.delegate)
            for (const auto& copy : delegate->allDockWindows())
                if (copy && copy->sourceDockId == dock) copy->dockState().setHideOnWindowHover(value);
        postAndSave();
    });
}

// ---- Notch docks ----

std::vector<NotchPlacementEntry> DockSettingsService::notchPlacementEntries() const {
    std::vector<NotchPlacementEntry> entries;
    if (auto* delegate = context_.delegate)
        for (const auto& window : delegate->docks())
            if (auto entry = NotchPlacementEntry::of(window->dockState()))
                entries.push_back(std::move(*entry));
    return entries;
}

void DockSettingsService::setNotchPosition(DockEdge edge, DockEdgeAlignment alignment, const Uuid& dock) {
    submit(dock, [this, edge, alignment](CustomWindow& w) {
        if (w.dockState().layoutMode() != DockLayoutMode::notch) return;
        const auto allowed = allowedNotchEdges(allowBottomEdge());
        if (std::find(allowed.begin(), allowed.end(), edge) == allowed.end()) return;
        static InstantNotchTransition instant;
        auto* transitions = context_.environment.notchTransitions;
        (transitions ? *transitions : static_cast<NotchPositionTransitioning&>(instant))
            .begin(w, NotchPlacement{edge, alignment});
    });
}

void DockSettingsService::refreshNotchPlacement(const Uuid& dock) {
    submit(dock, [this](CustomWindow& w) { normalizeNotch(w); });
}

void DockSettingsService::renormalizeNotchDocks() {
    auto* delegate = context_.delegate;
    if (!delegate) return;
    for (const auto& window : delegate->docks()) {
        auto& state = window->dockState();
        if (state.layoutMode() != DockLayoutMode::notch) continue;
        const auto oldEdge = state.pinnedEdge();
        normalizeNotch(*window);
        const auto newEdge = state.pinnedEdge();
        if (!newEdge || newEdge == oldEdge) continue;
        notchLog_.notice("layout.renormalize dock=" + state.id().toString() + " edge=" + edgeName(oldEdge) +
                         "->" + edgeName(newEdge));
        positionUpdateUnderRule(state.id(), DockMode::fixed, newEdge);
        context_.lifecycle().applyLayout(*window, false);
    }
}

void DockSettingsService::applyEdgePosition(DockEdge edge, DockEdgeAlignment alignment, CustomWindow& window,
                                            bool recollapse, int attempt, std::function<void()> completion) {
    auto& state = window.dockState();
    if (state.layoutMode() != DockLayoutMode::notch) {
        completion();
        return;
    }
    const bool keepCollapsed = recollapse && state.isCollapsed();
    state.setEdgeAlignment(alignment);
    const std::string details = "dock=" + state.id().toString() + " edge=" + std::string(toRaw(edge)) +
                                " alignment=" + std::string(toRaw(alignment));
    auto target = window.shared_from_this();
    const bool started = performPositionUpdate(window, DockMode::fixed, edge, std::nullopt,
                                               [this, target, keepCollapsed, details, completion](bool) {
                                                   normalizeNotch(*target);
                                                   if (keepCollapsed)
                                                       target->dockState().setIsCollapsed(true);
                                                   notchLog_.notice("layout.position " + details);
                                                   completion();
                                               });
    if (started) return;
    if (attempt < kLastEdgeAttempt) {
        context_.scheduler().schedule(kEdgeRetrySeconds, [this, weak = std::weak_ptr<CustomWindow>(target),
                                                          edge, alignment, recollapse, attempt, completion] {
            if (const auto w = weak.lock())
                applyEdgePosition(edge, alignment, *w, recollapse, attempt + 1, completion);
            else
                completion();
        });
        return;
    }
    notchLog_.error("layout.position.skipped " + details);
    context_.lifecycle().applyLayout(window, false);
    completion();
}

// ---- Copying and pasting ----

void DockSettingsService::copySettings(const Uuid& dock) {
    if (clipboard_)
        clipboard_->copySettings(dock);
    else
        log_.error("[DockSettingsService] Copy failed: no settings clipboard");
}

void DockSettingsService::pasteSettings(const Uuid& dock) {
    if (clipboard_)
        clipboard_->pasteSettings(dock);
    else
        log_.error("[DockSettingsService] Paste failed: no settings clipboard");
}

bool DockSettingsService::canPasteSettings() const {
    return clipboard_ && clipboard_->canPasteSettings();
}

}  // namespace wharfside
