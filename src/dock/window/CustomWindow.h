#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "dock/context/DockContext.h"
#include "model/DockState.h"
#include "platform/DockWindow.h"
#include "platform/NotificationCenter.h"

class QMenu;

class QMouseEvent;
class QWidget;

namespace wharfside {

class AutohideBehaviorController;
class DockAnimation;
class DockDragWatch;
class DockItemsModel;
struct DockPositionResult;

// The dock's canvas as the dock window drives it: the transparent window above the dock window that
// shows the (magnified) content. The canvas controller implements it and is attached after creation.
class DockCanvasControlling {
  public:
    virtual ~DockCanvasControlling() = default;
    // The canvas shows the dock window's composed alpha.
    virtual void setCanvasAlpha(double alpha) = 0;
    // Recomputes where the canvas lets the pointer through.
    virtual void updateMousePassThrough() = 0;
    virtual void overlapOpacityDidChange(double from, double to) = 0;
    // The canvas takes the dock window's role and workspaces.
    virtual void setCanvasRole(platform::DockWindowRole role) = 0;
    virtual void setCanvasOnAllWorkspaces(bool onAll) = 0;
    // After the dock window was shown, hidden, raised or lowered.
    virtual void syncVisibility() = 0;
    // The resting bar size the canvas measured, rounded up to whole points; none before it measured.
    virtual std::optional<Size> measuredBarSize() const = 0;
    // Whether active magnification draws the dock under this point (global, y up), which may lie
    // outside the dock window.
    virtual bool magnifiedContentContains(Point) const { return false; }
    // What the dock paints now, magnified icons included, from the window's top-left corner (y
    // down); none when the canvas cannot tell.
    virtual std::optional<Rect> visibleContentBounds() const { return std::nullopt; }
    // Where the dock's content takes the pointer, in the same points: the outline of a notch dock's
    // surface. Both windows let the pointer through elsewhere. None: the whole dock window.
    virtual void setContentShape(std::optional<std::vector<Rect>>) {}
    // A button event the dock window took; true when it belongs to the canvas, which then handles
    // it: a press on the content that came together with the pointer, before the canvas took the
    // pointer, and the moves and releases that follow it until the buttons are up.
    virtual bool takeDockWindowMouseEvent(const QMouseEvent&) { return false; }
    // The canvas's own window, which takes the pointer over the (magnified) dock: the pointer over it
    // is over the dock. None where the canvas has no window.
    virtual QWidget* canvasWidget() const { return nullptr; }
};

// Whoever hosts the dock's root view (`ContentView`) for this window.
class DockContentHosting {
  public:
    virtual ~DockContentHosting() = default;
    // Installs a new root view for the model; false when no root view is hosted.
    virtual bool rebuildRootView(DockItemsModel& itemsModel) = 0;
    virtual void invalidateIntrinsicContentSize() = 0;
    virtual void setNeedsDisplay() = 0;
    // Ends a drag on the content (a move of the dock or of an item) where it is, without asking to
    // remove anything; nothing when none is going on.
    virtual void endDrag() {}
};

// A pointer event on the dock window; global, y up.
struct DockMouseEvent {
    Point location;
};

// The borderless window of one dock, on the platform's dock window. It holds its dock state (which
// points back weakly), its autohide animator, and, when present, its pointer tracking, its overlap
// watch and its canvas. Every origin set on it stays inside the dock's area; frame changes keep the
// edge that must stay put; a floating dock can be dragged and snaps to near edges. Held by
// `std::shared_ptr`; made with `create`. Main thread only.
class CustomWindow : public QObject,
                     public DockStateWindow,
                     public std::enable_shared_from_this<CustomWindow> {
    Q_OBJECT

  public:
    // Creation: sets the dock state's window, makes the autohide animator (and pointer tracking when
    // the environment provides it), sets the window up and observes the dock notifications.
    static std::shared_ptr<CustomWindow> create(const Rect& contentRect, std::shared_ptr<DockState> dockState,
                                                platform::DockWindowFactory& factory, DockContext& context);
    ~CustomWindow() override;
    // The title of a dock's window: its name, "Dock" while it has none.
    static std::string titleOf(const DockState& state);
    CustomWindow(const CustomWindow&) = delete;
    CustomWindow& operator=(const CustomWindow&) = delete;

    DockState& dockState() const { return *dockState_; }
    // What the window, its views and the services working on it reach beyond the dock.
    DockContext& context() const { return context_; }
    const std::shared_ptr<DockState>& sharedDockState() const { return dockState_; }
    platform::DockWindow& platformWindow() const { return *window_; }

    // Attached by the application delegate; dropped by close.
    DockCanvasControlling* canvasController() const { return canvasController_.get(); }
    void setCanvasController(std::shared_ptr<DockCanvasControlling> controller);
    void setContentHost(std::shared_ptr<DockContentHosting> host) { contentHost_ = std::move(host); }
    DockContentHosting* contentHost() const { return contentHost_.get(); }
    AutohideBehaviorController& autohideBehaviorController() const { return *autohide_; }
    MouseTrackingControlling* mouseTrackingController() const { return mouseTracking_.get(); }
    DockWindowOverlapControlling* overlapController() const { return overlapController_.get(); }

    // Plain state.
    bool isAllScreensReplica = false;
    std::optional<Uuid> sourceDockId;
    // The dock is meant to be shown; written by the showing and hiding code.
    bool isDockVisible = true;
    bool isDragging = false;
    std::optional<Point> dragStartPosition;
    std::optional<Rect> lastAppliedFrame;
    std::optional<std::string> lastAppliedScreenGeometry;
    // The fade factor written by the overlap controller (followed by applyEffectiveAlpha()).
    double overlapOpacity = 1.0;
    const double desktopWidgetDemotionDelay = 1.25;

    // Alpha and pointer pass-through: what was asked for, composed with the overlap fade.
    double alphaValue() const { return requestedDockAlpha_; }
    void setAlphaValue(double alpha);
    double requestedDockAlpha() const { return requestedDockAlpha_; }
    bool ignoresMouseEvents() const { return ignoresMouseEvents_; }
    void setIgnoresMouseEvents(bool ignores);
    // Where the window takes the pointer while it takes it at all, window-local from the bottom-left
    // corner: the outline of a notch dock's surface. None: everywhere.
    void setInputShape(std::optional<std::vector<Rect>> shape);
    const std::optional<std::vector<Rect>>& inputShape() const { return inputShape_; }
    void applyEffectiveAlpha();
    // The alpha the window shows.
    double effectiveAlpha() const { return window_->opacity(); }

    // DockStateWindow.
    void configureOverlapController() override;
    bool isOverlapSuppressed() const override;
    std::optional<platform::ScreenInfo> screen() const override;
    Rect frame() const override { return window_->frame(); }

    bool isEffectivelyVisible() const;
    bool isVisible() const { return window_->isVisible(); }
    // Shadows are the compositor's on our desktops; kept for the window's own bookkeeping.
    bool hasShadow() const { return hasShadow_; }
    void setHasShadow(bool shadow) { hasShadow_ = shadow; }
    bool isMovable() const { return movable_; }
    void setMovable(bool movable) { movable_ = movable; }
    bool canBecomeKeyWindow() const { return false; }
    bool canBecomeMainWindow() const { return false; }

    // Role (and with it the level) and workspaces; the canvas follows.
    platform::DockWindowRole role() const { return role_; }
    void setRole(platform::DockWindowRole role);
    bool isOnAllWorkspaces() const { return onAllWorkspaces_; }
    void setOnAllWorkspaces(bool onAll);
    // Takes the role the dock's settings call for.
    void updateWindowLevel();

    // Showing and stacking; the canvas follows.
    // Shows the window at the front of its level.
    void show();
    // To the back of its level; a hidden window stays hidden.
    void lower();
    void hide();
    // Shows a desktop widget at the back, any other dock at the front.
    void showRespectingDesktopWidget();
    void close();
    bool isClosed() const { return closed_; }

    // Desktop-widget mode: resting below ordinary windows, raised while the user works with it.
    bool desktopWidgetInteractionElevated() const { return desktopWidgetInteractionElevated_; }
    bool hasPendingDesktopWidgetDemotion() const { return demoteWork_.isPending(); }
    void elevateDesktopWidgetInteraction();
    void scheduleDesktopWidgetDemotion(std::optional<double> afterSeconds = std::nullopt);
    void demoteDesktopWidgetIfIdle();
    // A press on any part of the dock, an element's too.
    void desktopWidgetPressed();

    // The right-click menu, built from the dock's quick menu.
    void rebuildContextMenu();
    QMenu* contextMenu() const { return contextMenu_.get(); }
    // Performs the invocation an item of the menu carries, then rebuilds the menu on the next turn.
    void handleDockQuickAction(const QVariant& representedObject);
    void rightMouseDown(const DockMouseEvent& event);

    // Notification handlers.
    void updateWindowAppearance();
    void reconcileNotchFrame();
    void screenParametersChanged();

    // Frames. The overrides clamp and anchor; the base forms set what they are given.
    void setFrameOrigin(Point origin);
    void setFrame(const Rect& frame, bool display);
    void setFrame(const Rect& frame, bool display, bool animate);
    void setContentSize(Size size);
    void applyDockOrigin(Point origin, const platform::ScreenInfo& screen);
    void setBaseFrame(const Rect& frame, bool display = true);
    Point clampedOrigin(Point origin, const Rect& bounds) const;
    std::optional<platform::ScreenInfo> resolveTargetScreen(bool dragging, const Rect& frame) const;

    // Dragging and snapping.
    void mouseDown(const DockMouseEvent& event);
    void mouseDragged(const DockMouseEvent& event);
    void mouseUp(const DockMouseEvent& event);
    // Ends every drag of this dock, its own and its content's, as a release would; a release, a
    // lost grab and Escape all come here, and so does quitting before its last save.
    void endDrag();
    void snapAfterDrag(double threshold);
    // Autohide begins: the dock hides after its delay unless the pointer is near it now, as it
    // would after the pointer left it.
    void startAutohide();
    void snapToFixedEdge();
    // The snap's apply step for a calculated result (none: nothing could be calculated).
    void applySnapResult(const std::optional<DockPositionResult>& result);

  signals:
    // After every change of the window's frame.
    void frameChanged(wharfside::Rect frame);
    // Whether what the dock draws is seen may have changed: it was shown or hidden, or its alpha or
    // overlap fade changed. Views that animate look again (`isEffectivelyVisible`).
    void drawingStateChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    CustomWindow(std::shared_ptr<DockState> dockState, std::unique_ptr<platform::DockWindow> window,
                 DockContext& context);
    void configureWindow();
    void composePassThrough();
    bool isDraggingAny() const { return isDragging || dockState_->isDraggingWindow(); }
    Point anchoredOrigin(const Rect& proposed, bool animated) const;
    void recordAppliedFrame();
    void redisplaySoon();
    void setPlatformFrame(const Rect& frame);
    // What is saved of a floating dock is where its window is: the origin on the screen it is on.
    void followFrameInStoredPosition();
    void postVisibilityChange(bool wasVisible);
    void watchDrag();
    // While a menu shows, the return behind waits for it to close; whether one shows.
    bool demoteAfterMenu();
    std::shared_ptr<CustomWindow> self() { return shared_from_this(); }

    DockContext& context_;
    std::shared_ptr<DockState> dockState_;
    std::unique_ptr<platform::DockWindow> window_;
    std::shared_ptr<DockCanvasControlling> canvasController_;
    std::shared_ptr<DockContentHosting> contentHost_;
    std::unique_ptr<MouseTrackingControlling> mouseTracking_;
    std::unique_ptr<AutohideBehaviorController> autohide_;
    std::unique_ptr<DockWindowOverlapControlling> overlapController_;
    std::unique_ptr<QMenu> contextMenu_;
    std::shared_ptr<DockAnimation> frameAnimation_;
    std::unique_ptr<DockDragWatch> dragWatch_;
    double requestedDockAlpha_ = 1.0;
    bool requestedIgnoresMouseEvents_ = false;
    bool ignoresMouseEvents_ = false;
    std::optional<std::vector<Rect>> inputShape_;
    // The size last asked of the window system, which may round it to whole pixels.
    std::optional<Size> requestedSize_;
    platform::DockWindowRole role_ = platform::DockWindowRole::dock;
    bool onAllWorkspaces_ = true;
    bool hasShadow_ = true;
    bool movable_ = true;
    bool closed_ = false;
    // The effective visibility the last visibility notice told of.
    bool announcedEffectivelyVisible_ = false;
    bool desktopWidgetInteractionElevated_ = false;
    platform::Scheduler::Task demoteWork_;
    // Where the pointer and the window were when the current press began.
    std::optional<Point> pressLocation_;
    std::optional<Point> pressOrigin_;
    std::vector<platform::ObserverRegistration> observers_;
};

}  // namespace wharfside
