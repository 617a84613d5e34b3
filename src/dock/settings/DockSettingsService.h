#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dock/layout/DockPositionCalculator.h"
#include "dock/layout/DockPositionUpdater.h"
#include "dock/layout/NotchPlacementService.h"
#include "model/DockEdgePadding.h"
#include "model/DockOptions.h"
#include "platform/Color.h"
#include "platform/Log.h"
#include "platform/Screens.h"
#include "platform/Uuid.h"

namespace wharfside {

class MCPHostError;

class AppSettings;
class CustomWindow;
struct DockContext;
class DockState;

// Copying a dock's settings to the clipboard and pasting them onto another dock.
class DockSettingsCopyPaste {
  public:
    virtual ~DockSettingsCopyPaste() = default;
    virtual void copySettings(const Uuid& dock) = 0;
    virtual void pasteSettings(const Uuid& dock) = 0;
    // The clipboard holds settings that read back.
    virtual bool canPasteSettings() const = 0;
    // Puts the dock's troubleshooting summary (with its settings beside it) on the clipboard; false
    // when the dock is gone or the clipboard refused it.
    virtual bool copyTroubleshootingSummary(const Uuid& dock) = 0;
};

// The one interface through which other code changes a dock. A change names the dock by its id and
// is applied to the dock's state on the main thread: on a later turn of the event loop, or at once
// when asked on the main thread during an automation batch. After every change the notch rules are
// imposed again on a notch dock, and a change that needs it relays the dock out, announces
// "wharfSide.dockConfigurationChanged" and arms the debounced save. A change for a dock that is
// being dragged is dropped.
//
// Outside an automation batch nothing is reported to the caller (the effect is seen in the dock, in
// notifications and in the log). Inside one, a change that cannot be made - an unknown dock or screen,
// a dragged dock, a number that is no number - throws `MCPHostError` with the code "invalid_argument".
class DockSettingsService {
  public:
    using Mutation = std::function<void(CustomWindow&)>;

    // Works on the docks of the context's application delegate.
    explicit DockSettingsService(DockContext& context);
    ~DockSettingsService();
    DockSettingsService(const DockSettingsService&) = delete;
    DockSettingsService& operator=(const DockSettingsService&) = delete;

    // Renormalises the notch docks whenever these settings change whether the system's own dock is
    // switched off, which decides whether notch docks may use the bottom edge; until this service ends.
    void followNotchEdgeRule(AppSettings& settings);

    // Automation batches: while the depth is 1 or more, changes asked on the main thread apply at once.
    std::int64_t automationMutationDepth() const { return automationMutationDepth_; }
    void beginAutomationMutation();
    void endAutomationMutation();
    class AutomationBatch {
      public:
        explicit AutomationBatch(DockSettingsService& service) : service_(service) {
            service_.beginAutomationMutation();
        }
        ~AutomationBatch() { service_.endAutomationMutation(); }
        AutomationBatch(const AutomationBatch&) = delete;
        AutomationBatch& operator=(const AutomationBatch&) = delete;

      private:
        DockSettingsService& service_;
    };

    // The generic entry: runs the mutation on the dock under the thread rule.
    void updateDock(const Uuid& dock, Mutation mutation);
    // The lookup-and-apply step every entry ends in; main thread.
    void withDock(const Uuid& dock, const Mutation& mutation);
    // The first primary dock window with this id; none without a delegate.
    std::shared_ptr<CustomWindow> dockWindow(const Uuid& dock) const;

    // Setters.
    void setShowDragIcon(bool value, const Uuid& dock);
    void setPositionLocked(bool value, const Uuid& dock);
    void setBlurEnabled(bool value, const Uuid& dock);
    void setBlurMaterial(int material, const Uuid& dock);
    void setLiquidGlassEnabled(bool value, const Uuid& dock);
    void setLiquidGlassStyle(DockLiquidGlassStyle style, const Uuid& dock);
    void setBorderEnabled(bool value, const Uuid& dock);
    void setSnowEffectEnabled(bool value, const Uuid& dock);
    void setFireworksEffectEnabled(bool value, const Uuid& dock);
    void setAuroraEffectEnabled(bool value, const Uuid& dock);
    void setAutohide(bool enabled, std::optional<double> delay, const Uuid& dock);
    // The autohide change itself, for callers that keep the thread rule themselves.
    void applyAutohide(bool enabled, std::optional<double> delay, CustomWindow& window);
    void setHideOnFullscreen(bool value, const Uuid& dock);
    void setActAsDesktopWidget(bool value, const Uuid& dock);
    void setHoverToExpand(bool value, const Uuid& dock);
    void renameDock(const Uuid& dock, std::string name);
    void setColor(Color color, const Uuid& dock);
    void setBackgroundColor(Color color, const Uuid& dock);
    void setBorderColor(Color color, const Uuid& dock);
    void setCollapseIconColor(Color color, const Uuid& dock);
    // A scale of the standard 45-point icon.
    void setIconSize(double scale, const Uuid& dock);
    void setBackgroundOpacity(double value, const Uuid& dock);
    void setBorderWidth(double value, const Uuid& dock);
    void setAutohideDelay(double seconds, const Uuid& dock);
    void setAutohideRevealDelay(double seconds, const Uuid& dock);
    void setHotkeyAutoHideDelay(double seconds, const Uuid& dock);
    void setHoverExpandDelay(double seconds, const Uuid& dock);
    void setHoverCollapseDelay(double seconds, const Uuid& dock);
    void setOrientation(DockOrientation orientation, const Uuid& dock);
    void setItemSpacingPreset(DockItemSpacingPreset preset, const Uuid& dock);
    void setDragHandleSide(DockDragHandleSide side, const Uuid& dock);
    void setCollapseMode(CollapseMode mode, const Uuid& dock);
    void setLayoutMode(DockLayoutMode mode, const Uuid& dock);
    void setNotchIdleMode(NotchIdleMode mode, const Uuid& dock);
    void setCollapseIconType(CollapseIconType type, const Uuid& dock);
    void setCollapseIconTextSize(CollapseIconTextSize size, const Uuid& dock);
    void setCollapseIconSymbol(std::string symbol, const Uuid& dock);
    void setCollapseIconText(std::string text, const Uuid& dock);
    void toggleCollapsed(const Uuid& dock);
    // The show-on-all-screens change, for `updateDock` or an automation batch.
    void applyShowOnAllScreens(bool value, CustomWindow& window, const Uuid& dock);

    // Showing, hiding and moving to another display.
    void setVisibility(bool visible, const Uuid& dock);
    void toggleVisibility(const Uuid& dock);
    void updateScreen(const Uuid& dock, std::optional<std::string> screenID);

    // Position updates. The first two return false when an update that turns the dock is still in
    // flight; the completion runs only for a started update, once its frame was applied or could not
    // be (no screen), with whether it was applied.
    bool performPositionUpdate(CustomWindow& window, DockMode mode, std::optional<DockEdge> edge,
                               std::optional<platform::ScreenInfo> screen = std::nullopt,
                               std::function<void(bool applied)> completion = {});
    bool requestPositionUpdate(CustomWindow& window, DockMode mode, std::optional<DockEdge> edge,
                               std::optional<platform::ScreenInfo> screen = std::nullopt);
    // Main thread; finds the dock itself and normalises a notch dock afterwards.
    void updatePosition(const Uuid& dock, DockMode mode, std::optional<DockEdge> edge,
                        std::optional<platform::ScreenInfo> screen = std::nullopt);
    // Runs the update on the main thread and calls back there once the frame is applied (no error) or
    // with the error: a missing or dragged dock, an update in flight, no screen to place it on.
    void updatePositionForAutomation(const Uuid& dock, DockMode mode, std::optional<DockEdge> edge,
                                     std::optional<platform::ScreenInfo> targetScreen,
                                     std::function<void(std::optional<MCPHostError>)> completion);

    // Settings that move a fixed dock again.
    void setSpaceFromEdges(bool value, const Uuid& dock);
    void setEdgeAlignment(DockEdgeAlignment alignment, const Uuid& dock);
    void setFullWidthEnabled(bool value, const Uuid& dock);
    void setFixedEdgePadding(DockEdgePadding padding, const Uuid& dock);
    void setAttachedToScreen(bool value, const Uuid& dock);
    void setHideOnWindowHover(bool value, const Uuid& dock);

    // Notch docks.
    std::vector<NotchPlacementEntry> notchPlacementEntries() const;
    void setNotchPosition(DockEdge edge, DockEdgeAlignment alignment, const Uuid& dock);
    void refreshNotchPlacement(const Uuid& dock);
    void renormalizeNotchDocks();
    // Retries after 0.1 s while another position update is in flight, up to attempt 5; calls the
    // completion exactly once.
    void applyEdgePosition(DockEdge edge, DockEdgeAlignment alignment, CustomWindow& window, bool recollapse,
                           int attempt, std::function<void()> completion);

    // Copying and pasting settings, through the clipboard the program installs.
    void setClipboard(DockSettingsCopyPaste* clipboard) { clipboard_ = clipboard; }
    // False without a clipboard.
    bool copyTroubleshootingSummary(const Uuid& dock);
    void copySettings(const Uuid& dock);
    void pasteSettings(const Uuid& dock);
    bool canPasteSettings() const;

    // Rebuilds the window's root view after a whole-layout change.
    void refreshContentView(CustomWindow& window);

  private:
    // What a plain setter does after it stored its value, before it announces and saves.
    enum class Follow { save, relayout, redraw, rootRebuild, onlyWithCollapseMode };

    template <class Value>
    void storeValue(const Uuid& dock, void (DockState::*setter)(Value), Value value,
                    Follow follow = Follow::save);
    // Stores and announces only a value that differs from the current one.
    template <class Value>
    void storeChangedValue(const Uuid& dock, const Value& (DockState::*getter)() const,
                           void (DockState::*setter)(Value), Value value);
    bool inAutomation() const;
    bool reportsErrors() const;
    void submit(const Uuid& dock, Mutation mutation);
    void withDock(const Uuid& dock, const Mutation& mutation, bool reportErrors);
    // A value a setter cannot store: a typed error inside an automation batch, a log line elsewhere.
    void refuse(const std::string& message);
    std::optional<double> acceptedDelay(double seconds, const char* name);
    std::optional<Color> acceptedColor(Color color, const char* name);
    void positionUpdateUnderRule(const Uuid& dock, DockMode mode, std::optional<DockEdge> edge);
    // A fixed dock takes its place on its edge again after a change of how it sits there; one without
    // an edge (as stored by an older version) goes to the nearest.
    void repositionOnPinnedEdge(const CustomWindow& window, const Uuid& dock);
    void postAndSave();
    void relayout(CustomWindow& window);
    void redraw(CustomWindow& window);
    void rebuildRoot(CustomWindow& window);
    void invalidateIntrinsicSize(CustomWindow& window);

    DockContext& context_;
    AppSettings* followedSettings_ = nullptr;
    DockPositionUpdater positions_;
    NotchPlacementService notch_;
    std::atomic<std::int64_t> automationMutationDepth_ = 0;
    DockSettingsCopyPaste* clipboard_ = nullptr;
    // While a change runs: whether it reports refusals as errors.
    std::optional<bool> mutationReportsErrors_;
    platform::Log log_;
    platform::Log notchLog_;
};

}  // namespace wharfside
