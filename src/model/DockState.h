#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DockEdgePadding.h"
#include "DockMagnificationSettings.h"
#include "DockNotifications.h"
#include "DockOptions.h"
#include "ScreenAssignment.h"
#include "ScreenResolving.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Screens.h"
#include "platform/Uuid.h"

class QTimer;

namespace wharfside {

namespace platform {
class NotificationCenter;
}

// The dock window as its state sees it; the window implements it.
class DockStateWindow {
  public:
    virtual ~DockStateWindow() = default;
    // Creates or removes the window-overlap controller for the state's current setting.
    virtual void configureOverlapController() = 0;
    // Whether an overlap controller exists and its decision holds the dock hidden.
    virtual bool isOverlapSuppressed() const = 0;
    virtual std::optional<platform::ScreenInfo> screen() const = 0;
    virtual Rect frame() const = 0;
};

// The part of the dock space reservation service a dock state drives.
class DockSpaceReservationRefreshing {
  public:
    virtual ~DockSpaceReservationRefreshing() = default;
    // Cancels and forgets the pending refresh, if any.
    virtual void cancelPendingRefresh() = 0;
    virtual void refresh(std::optional<double> afterSeconds) = 0;
};

// The part of the per-dock settings service a dock state drives.
class DockVisibilitySetting {
  public:
    virtual ~DockVisibilitySetting() = default;
    virtual void setVisibility(bool visible, const Uuid& dock) = 0;
};

// The services a dock state reaches; absent ones are skipped (no screens, nothing to refresh).
struct DockStateServices {
    platform::NotificationCenter* notifications = nullptr;  // the shared centre when absent
    const ScreenResolving* screens = nullptr;
    DockSpaceReservationRefreshing* spaceReservation = nullptr;
    DockVisibilitySetting* dockSettings = nullptr;
    // The version the liquid-glass look needs is compared against this.
    int platformMajorVersion = 26;
};

// Published settings: name, type, setter, default. `hideOnWindowHover` is declared apart because
// its write has an observer.
#define WHARFSIDE_DOCK_STATE_PUBLISHED(X)                                                                    \
    X(DockOrientation, orientation, setOrientation, DockOrientation::horizontal)                             \
    X(Color, color, setColor, Color{})                                                                       \
    X(std::string, customName, setCustomName, std::string{})                                                 \
    X(bool, showDockName, setShowDockName, false)                                                            \
    X(bool, showDragIcon, setShowDragIcon, false)                                                            \
    X(DockDragHandleSide, dragHandleSide, setDragHandleSide, DockDragHandleSide::automatic)                  \
    X(bool, isHoveringPlusButton, setIsHoveringPlusButton, false)                                            \
    X(double, storedIconSize, setIconSize, 45.0)                                                             \
    X(double, iconSpacing, setIconSpacing, 2.0)                                                              \
    X(DockMagnificationSettings, magnification, setMagnification, DockMagnificationSettings{})               \
    X(DockItemSpacingPreset, itemSpacingPreset, setItemSpacingPreset, DockItemSpacingPreset::defaultSpacing) \
    X(int, layoutRefreshToken, setLayoutRefreshToken, 0)                                                     \
    X(Color, backgroundColor, setBackgroundColor, (Color{74.0 / 255, 74.0 / 255, 74.0 / 255, 1.0}))          \
    X(double, backgroundOpacity, setBackgroundOpacity, 0.95)                                                 \
    X(bool, blurEnabled, setBlurEnabled, true)                                                               \
    X(int, blurMaterial, setBlurMaterial, 5)                                                                 \
    X(bool, liquidGlassEnabled, setLiquidGlassEnabled, false)                                                \
    X(DockLiquidGlassStyle, liquidGlassStyle, setLiquidGlassStyle, DockLiquidGlassStyle::clear)              \
    X(bool, borderEnabled, setBorderEnabled, true)                                                           \
    X(double, borderWidth, setBorderWidth, 1.0)                                                              \
    X(Color, borderColor, setBorderColor, (Color{1, 1, 1, 0.15}))                                            \
    X(bool, snowEffectEnabled, setSnowEffectEnabled, false)                                                  \
    X(bool, fireworksEffectEnabled, setFireworksEffectEnabled, false)                                        \
    X(bool, auroraEffectEnabled, setAuroraEffectEnabled, false)                                              \
    X(DockMode, mode, setMode, DockMode::floating)                                                           \
    X(std::optional<DockEdge>, pinnedEdge, setPinnedEdge, std::nullopt)                                      \
    X(DockEdgeAlignment, edgeAlignment, setEdgeAlignment, DockEdgeAlignment::center)                         \
    X(bool, isCollapsed, setIsCollapsed, false)                                                              \
    X(CollapseMode, collapseMode, setCollapseMode, CollapseMode::leftToRight)                                \
    X(DockLayoutMode, layoutMode, setLayoutMode, DockLayoutMode::dock)                                       \
    X(CollapseIconType, collapseIconType, setCollapseIconType, CollapseIconType::arrow)                      \
    X(std::string, collapseIconSymbol, setCollapseIconSymbol, std::string("star.fill"))                      \
    X(std::string, collapseIconText, setCollapseIconText, std::string("\u2022"))                             \
    X(CollapseIconTextSize, collapseIconTextSize, setCollapseIconTextSize, CollapseIconTextSize::normal)     \
    X(Color, collapseIconColor, setCollapseIconColor, Color::white())                                        \
    X(bool, isAnimatingCollapse, setIsAnimatingCollapse, false)                                              \
    X(bool, autohideEnabled, setAutohideEnabled, false)                                                      \
    X(double, autohideDelay, setAutohideDelay, 1.0)                                                          \
    X(double, autohideRevealDelay, setAutohideRevealDelay, 0.16)                                             \
    X(bool, isAutoHidden, setIsAutoHidden, false)                                                            \
    X(bool, hideOnFullscreen, setHideOnFullscreen, true)                                                     \
    X(bool, actAsDesktopWidget, setActAsDesktopWidget, false)                                                \
    X(bool, isHiddenForFullscreen, setIsHiddenForFullscreen, false)                                          \
    X(bool, hoverToExpand, setHoverToExpand, false)                                                          \
    X(double, hoverExpandDelay, setHoverExpandDelay, 0.05)                                                   \
    X(double, hoverCollapseDelay, setHoverCollapseDelay, 0.2)                                                \
    X(bool, isDraggingWindow, setIsDraggingWindow, false)                                                    \
    X(bool, isReordering, setIsReordering, false)                                                            \
    X(bool, isUpdatingPosition, setIsUpdatingPosition, false)                                                \
    X(std::vector<ScreenAssignment>, screenAssignments, setScreenAssignments,                                \
      std::vector<ScreenAssignment>{})                                                                       \
    X(bool, showOnAllScreens, setShowOnAllScreens, false)                                                    \
    X(bool, spaceFromEdges, setSpaceFromEdges, false)                                                        \
    X(DockEdgePadding, fixedEdgePadding, setFixedEdgePadding, DockEdgePadding{})                             \
    X(bool, fullWidthEnabled, setFullWidthEnabled, false)                                                    \
    X(bool, respectDockSpace, setRespectDockSpace, false)                                                    \
    X(bool, isPositionLocked, setIsPositionLocked, false)                                                    \
    X(bool, hotkeyEnabled, setHotkeyEnabled, false)                                                          \
    X(double, hotkeyAutoHideDelay, setHotkeyAutoHideDelay, 0.0)                                              \
    X(ExpansionDirection, nameExpansionDirection, setNameExpansionDirection, ExpansionDirection::none)       \
    X(Size, measuredNameSize, setMeasuredNameSize, Size{})                                                   \
    X(Point, contentOffset, setContentOffset, Point{})

// The live model of one dock: its settings, its screen binding and the momentary state the window,
// the views and the visibility controllers share. Main thread only.
class DockState : public QObject {
    Q_OBJECT
  public:
    enum class Property {
#define WHARFSIDE_X(Type, name, setter, initial) name,
        WHARFSIDE_DOCK_STATE_PUBLISHED(WHARFSIDE_X)
#undef WHARFSIDE_X
            hideOnWindowHover,
    };
    Q_ENUM(Property)

    static constexpr const char* kAutohideStateChanged = DockNotifications::dockAutohideStateChanged;
    static constexpr const char* kFullscreenHideStateChanged =
        DockNotifications::dockFullscreenHideStateChanged;
    static constexpr const char* kCollapsedStateChanged = DockNotifications::dockCollapsedStateChanged;
    static constexpr double kEdgeSpacing = 5.0;

    DockState(Uuid id, DockOrientation orientation, Color color, std::string customName,
              DockStateServices services = {}, QObject* parent = nullptr);
    ~DockState() override;

    const Uuid& id() const {
        return id_;
    }
    const DockStateServices& services() const {
        return services_;
    }

#define WHARFSIDE_X(Type, name, setter, initial) \
    const Type& name() const {                   \
        return name##_;                          \
    }                                            \
    void setter(Type value);
    WHARFSIDE_DOCK_STATE_PUBLISHED(WHARFSIDE_X)
#undef WHARFSIDE_X
    bool hideOnWindowHover() const {
        return hideOnWindowHover_;
    }
    void setHideOnWindowHover(bool value);

    static constexpr double defaultIconSize = 45.0;
    static constexpr double defaultSpacing = 2.0;
    // The icon sizes the dock is drawn at; the settings clipboard brings pasted sizes into them.
    static constexpr double minimumIconSize = 16;
    static constexpr double maximumIconSize = 256;
    // The size the dock is drawn at: the stored size brought into the range above, so that a size
    // no window can have stays in the file as written but never reaches the window system.
    double iconSize() const;

    // Plain fields that nobody observes.
    std::optional<std::string> screenId;
    std::optional<std::string> preferredScreenID;
    std::optional<std::string> preferredScreenName;
    std::optional<std::string> preferredScreenFingerprint;
    std::optional<std::string> preferredScreenInstanceKey;
    std::optional<Point> positionOnScreen;
    std::weak_ptr<DockStateWindow> window;
    bool isRepositioningNotch = false;
    std::optional<Point> buttonScreenPosition;
    bool isHoverExpanded = false;
    bool isMouseOverCollapsed = false;
    std::optional<Size> lastKnownDimensions;
    bool _attachedToScreen = false;
    std::optional<Point> positionPercentage;
    bool isMouseNearDock = false;
    std::optional<int> originalWindowLevel;

    // "dock_" followed by the upper-case id.
    std::string hotkeyShortcutName() const;
    bool isLiquidGlassActive() const;
    DockEdgePadding resolvedEdgeInsets(std::optional<DockEdge> edge) const;
    void applyItemSpacingPreset(DockItemSpacingPreset preset);
    std::optional<Point> positionFraction(const platform::ScreenInfo& screen) const;

    // How many published writes were announced; each write counts, also of an equal value.
    std::uint64_t publishedWriteCount() const {
        return publishedWriteCount_;
    }

    // Screen assignments and resolution.
    void upsertScreenAssignment(const std::string& fingerprint, std::optional<std::string> label,
                                std::optional<std::string> instanceKey,
                                std::optional<DisplayTopologyAnchor> anchor, std::optional<Date> confirmedAt);
    std::optional<std::size_t> indexForAssignmentUpsert(const std::optional<std::string>& instanceKey,
                                                        const std::string& fingerprint) const;
    void removeScreenAssignment(std::ptrdiff_t index);
    std::vector<platform::ScreenInfo> matchingScreens(const ScreenAssignment& assignment) const;
    std::vector<platform::ScreenInfo> assignedConnectedScreens() const;
    std::size_t connectedAssignmentCount() const;
    std::vector<std::size_t> screenAssignments(const std::string& matchingFingerprint) const;
    bool hasAssignment(const platform::ScreenInfo& matching) const;
    ScreenResolutionResult resolveAssignment(const ScreenAssignment& assignment,
                                             const std::optional<platform::ScreenInfo>& currentScreen,
                                             ScreenResolutionContext context) const;
    ScreenResolutionResult resolveScreen(const std::optional<platform::ScreenInfo>& currentScreen,
                                         ScreenResolutionContext context) const;
    bool commitResolvedScreen(const ScreenResolutionResult& result);
    void recordPreferredScreen(const platform::ScreenInfo& screen);
    bool isAssignedScreenMissing() const;
    bool allAssignmentsAreEDIDBased() const;
    // The runtime id, or the enhanced stable id when the screen has none.
    std::string identityKey(const platform::ScreenInfo& screen) const;

    // All-screens replicas. The replica keeps the source's id, copies its settings and is bound to
    // its own screen; its run-time state stays its own. Neither changes the source.
    std::unique_ptr<DockState> makeScreenReplica(const platform::ScreenInfo& screen) const;
    void syncReplica(const DockState& source, const platform::ScreenInfo& screen);

    // Visibility and its one-shot timers.
    void scheduleAutohide();
    void revealFromAutohide();
    void applyFullscreenHide();
    void clearFullscreenHide();
    void scheduleHoverExpand();
    void scheduleHoverCollapse();
    // Stops a pending hover collapse.
    void cancelHoverCollapse();
    void scheduleHotkeyAutoHide();
    bool isEffectivelyHidden() const;
    const QTimer* autohideTimer() const {
        return autohideTimer_.get();
    }
    const QTimer* hoverExpandTimer() const {
        return hoverExpandTimer_.get();
    }
    const QTimer* hoverCollapseTimer() const {
        return hoverCollapseTimer_.get();
    }
    const QTimer* hotkeyAutoHideTimer() const {
        return hotkeyAutoHideTimer_.get();
    }
    // Stopping a timer invalidates it and clears it.
    void stopAutohideTimer();
    void stopHoverExpandTimer();
    void stopHoverCollapseTimer();
    void stopHotkeyAutoHideTimer();

  signals:
    // After every write of a published property, also of an equal value.
    void propertyWritten(wharfside::DockState::Property property);
    // Once per event-loop turn in which published properties were written.
    void changed();

  private:
    void announce(Property property);
    void hideOnWindowHoverDidSet(bool oldValue);
    bool windowSuppressesDock() const;
    const ScreenResolving& screens() const;
    platform::NotificationCenter& notifications() const;
    void post(const char* name);
    std::unique_ptr<QTimer> startTimer(double seconds, void (DockState::*fired)());
    void autohideTimerFired();
    void hoverExpandTimerFired();
    void hoverCollapseTimerFired();
    void hotkeyAutoHideTimerFired();

    const Uuid id_;
    DockStateServices services_;
#define WHARFSIDE_X(Type, name, setter, initial) Type name##_ = initial;
    WHARFSIDE_DOCK_STATE_PUBLISHED(WHARFSIDE_X)
#undef WHARFSIDE_X
    bool hideOnWindowHover_ = false;
    std::uint64_t publishedWriteCount_ = 0;
    bool changePending_ = false;
    std::unique_ptr<QTimer> hoverExpandTimer_;
    std::unique_ptr<QTimer> hoverCollapseTimer_;
    std::unique_ptr<QTimer> autohideTimer_;
    std::unique_ptr<QTimer> hotkeyAutoHideTimer_;
};

}  // namespace wharfside
