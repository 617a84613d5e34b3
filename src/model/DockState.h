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
#include "DockSettings.h"
#include "DockViewState.h"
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
};

// The live model of one dock: its settings (`DockSettings`, what is stored) and the momentary state
// the window, the views and the visibility controllers share (`DockViewState`), with the timers
// and the screen resolution that work on them. Every write of a published value is announced. Main
// thread only.
class DockState : public QObject {
    Q_OBJECT
    // First, so the fields forwarded below refer to constructed values.
    DockSettings settings_;
    DockViewState view_;

  public:
    enum class Property {
#define WHARFSIDE_X(Type, name, setter, initial) name,
        WHARFSIDE_DOCK_SETTINGS(WHARFSIDE_X) WHARFSIDE_DOCK_VIEW_STATE(WHARFSIDE_X)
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

    const DockSettings& settings() const {
        return settings_;
    }
    const DockViewState& viewState() const {
        return view_;
    }

#define WHARFSIDE_X(Type, name, setter, initial) \
    const Type& name() const {                   \
        return settings_.name;                   \
    }                                            \
    void setter(Type value);
    WHARFSIDE_DOCK_SETTINGS(WHARFSIDE_X)
#undef WHARFSIDE_X
#define WHARFSIDE_X(Type, name, setter, initial) \
    const Type& name() const {                   \
        return view_.name;                       \
    }                                            \
    void setter(Type value);
    WHARFSIDE_DOCK_VIEW_STATE(WHARFSIDE_X)
#undef WHARFSIDE_X
    bool hideOnWindowHover() const {
        return settings_.hideOnWindowHover;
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

    // Plain fields that nobody observes, kept in the settings and the view state and reached here by
    // name as before.
    std::optional<std::string>& screenId = settings_.screenId;
    std::optional<std::string>& preferredScreenID = settings_.preferredScreenID;
    std::optional<std::string>& preferredScreenName = settings_.preferredScreenName;
    std::optional<std::string>& preferredScreenFingerprint = settings_.preferredScreenFingerprint;
    std::optional<std::string>& preferredScreenInstanceKey = settings_.preferredScreenInstanceKey;
    std::optional<Point>& positionOnScreen = settings_.positionOnScreen;
    bool& _attachedToScreen = settings_.attachedToScreen;
    std::optional<Point>& positionPercentage = settings_.positionPercentage;
    std::optional<DockEdge>& edgeWithoutRoom = settings_.edgeWithoutRoom;
    bool& isRepositioningNotch = view_.isRepositioningNotch;
    std::optional<Point>& buttonScreenPosition = view_.buttonScreenPosition;
    bool& isHoverExpanded = view_.isHoverExpanded;
    bool& isMouseOverCollapsed = view_.isMouseOverCollapsed;
    std::optional<Size>& lastKnownDimensions = view_.lastKnownDimensions;
    bool& isMouseNearDock = view_.isMouseNearDock;
    std::optional<platform::DockWindowRole>& originalWindowRole = view_.originalWindowRole;
    std::weak_ptr<DockStateWindow> window;

    // "dock_" followed by the upper-case id.
    std::string hotkeyShortcutName() const;
    bool isLiquidGlassActive() const;
    DockEdgePadding resolvedEdgeInsets(std::optional<DockEdge> edge) const;
    void applyItemSpacingPreset(DockItemSpacingPreset preset);
    std::optional<Point> positionFraction(const platform::ScreenInfo& screen) const;
    // Whether the fraction puts a dock at the offset on a screen of this size, to the pixel: a window
    // stands on whole pixels, so a dock placed by its fraction sits up to a pixel off it.
    static bool fractionPlaces(Point fraction, Point offset, Size screen);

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
    std::uint64_t publishedWriteCount_ = 0;
    bool changePending_ = false;
    std::unique_ptr<QTimer> hoverExpandTimer_;
    std::unique_ptr<QTimer> hoverCollapseTimer_;
    std::unique_ptr<QTimer> autohideTimer_;
    std::unique_ptr<QTimer> hotkeyAutoHideTimer_;
};

}  // namespace wharfside
