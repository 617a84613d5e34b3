#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dock/context/DockEnvironment.h"
#include "dock/magnification/DockMagnification.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/window/CustomWindow.h"
#include "platform/DockWindow.h"
#include "platform/Log.h"
#include "platform/PointerEvents.h"
#include "platform/Scheduler.h"

namespace wharfside {

class DockItemsModel;

namespace platform {
class Pointer;
}

// Margins around the dock window, in points.
struct CanvasPadding {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
    friend bool operator==(const CanvasPadding&, const CanvasPadding&) = default;
};

// The box, margins and alignment the canvas root lays the dock's content out with.
class DockCanvasGeometry : public QObject {
    Q_OBJECT
  public:
    Size size() const { return size_; }
    CanvasPadding padding() const { return padding_; }
    Qt::Alignment alignment() const { return alignment_; }
    // Each announces only a real change.
    void setSize(Size size);
    void setPadding(CanvasPadding padding);
    void setAlignment(Qt::Alignment alignment);

  signals:
    void changed();

  private:
    Size size_;
    CanvasPadding padding_;
    Qt::Alignment alignment_ = Qt::AlignCenter;
};

// The root of a dock's canvas: the dock's content in the box of the dock window's size, with room for
// magnification around it; the content's coordinate space is "dockRestingBar".
class DockCanvasRoot : public MagnificationStage {
    Q_OBJECT
  public:
    DockCanvasRoot(DockCanvasGeometry& geometry, DockMagnification& magnification, QWidget* content,
                   QWidget* parent = nullptr);
    QWidget* box() const { return box_; }
    // The size the canvas is hosted at; the controller writes it.
    void setCanvasSize(Size size);
    Size canvasSize() const { return canvasSize_; }

  private:
    void relayout();
    DockCanvasGeometry& geometry_;
    QWidget* box_;
    Size canvasSize_{1, 1};
};

// The dock window's own content: clear, of the dock's footprint.
Size dockWindowFootprint(const DockState& state, const DockItemsModel& items,
                         const std::optional<platform::ScreenInfo>& screen);

// The dock window's own content: a clear area of the footprint's size in the middle of the window,
// kept up to date with the dock; the pointer passes through it to the window.
class DockWindowFootprint : public QWidget {
    Q_OBJECT
  public:
    DockWindowFootprint(DockState& state, DockItemsModel& items, std::weak_ptr<CustomWindow> window,
                        QWidget* parent);
    Size footprint() const { return footprint_; }
    void refresh();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    DockState& state_;
    DockItemsModel& items_;
    std::weak_ptr<CustomWindow> window_;
    Size footprint_;
};

// The transparent window above a dock window that shows the dock's content with room for magnified
// icons; it takes pointer input only while the pointer is over the (magnified) dock.
class DockCanvasWindow {
  public:
    DockCanvasWindow(std::unique_ptr<platform::DockWindow> window, std::weak_ptr<CustomWindow> dockWindow);
    platform::DockWindow& window() const { return *window_; }
    std::shared_ptr<CustomWindow> dockWindow() const { return dockWindow_.lock(); }
    // The canvas whose top-level widget this is; none for any other window.
    static DockCanvasWindow* holding(const QWidget* window);
    bool ignoresMouseEvents() const { return ignoresMouseEvents_; }
    void setIgnoresMouseEvents(bool ignores);
    // Where the canvas takes the pointer while it takes it, canvas-local from the bottom-left corner;
    // none: everywhere.
    void setInputShape(std::optional<std::vector<Rect>> shape);

    // The user default "WharfsideGlassPinActive", read once per process; true when absent.
    static bool isGlassPinActive();
    // Whether the canvas shows its active appearance: always for a pinned liquid-glass dock.
    bool hasActiveAppearance(bool inherited) const;

  private:
    std::unique_ptr<platform::DockWindow> window_;
    void applyInputRegion();

    std::weak_ptr<CustomWindow> dockWindow_;
    bool ignoresMouseEvents_ = false;
    std::optional<std::vector<Rect>> inputShape_;
};

// Builds and owns a dock's canvas: keeps it over the dock window plus its magnification margins,
// decides where magnification grows, copies level, workspaces, alpha and title onto it, lets the
// pointer through except over the magnified dock, and asks for a resize when the measured resting bar
// and the window disagree. The pointer is polled 60 times a second (on the poll all docks share) only
// from its entering one of the dock's windows until it is away from the dock, nothing is dragged and
// magnification rests. Without a compositing manager both windows are shaped to what the canvas
// paints, so that nothing around it is drawn black. Main thread.
class DockCanvasController final : public QObject,
                                   public DockCanvasControlling,
                                   public DockMagnification::Window,
                                   public std::enable_shared_from_this<DockCanvasController> {
    Q_OBJECT

  public:
    // The dock's root view for the canvas; none leaves the canvas empty.
    using ContentFactory = std::function<QWidget*(DockItemsModel&, DockState&, CustomWindow&)>;

    static std::shared_ptr<DockCanvasController> create(const std::shared_ptr<CustomWindow>& dockWindow,
                                                        DockItemsModel& itemsModel,
                                                        platform::DockWindowFactory& windows,
                                                        const platform::Pointer& pointer,
                                                        ContentFactory content = {});
    ~DockCanvasController() override;

    DockMagnification& magnification() { return *magnification_; }
    DockCanvasWindow& canvas() { return *canvas_; }
    DockCanvasGeometry& geometry() { return geometry_; }
    DockCanvasRoot* root() const { return root_; }
    DockWindowFootprint* footprint() const { return footprint_; }
    // Whether the dock takes part in the shared pointer poll.
    bool isPolling() const { return static_cast<bool>(poll_); }
    // Whether the windows are shaped to what is painted: no compositing manager runs.
    bool isShaped() const { return shaped_; }
    int shapeUpdates() const { return shapeUpdates_; }
    // How often the canvas was drawn a second time, off screen, for its outline: only where what a
    // frame painted cannot give it (something moves inside the bar). For tests.
    int outlineRenders() const { return outlineRenders_; }
    // How many deferred syncs ran, and how many polls saw a change; for diagnostics and tests.
    int performedSyncs() const { return performedSyncs_; }
    int changedPolls() const { return changedPolls_; }

    // DockCanvasControlling.
    void setCanvasAlpha(double alpha) override;
    void updateMousePassThrough() override;
    void overlapOpacityDidChange(double from, double to) override;
    std::optional<Rect> visibleContentBounds() const override;
    void setContentShape(std::optional<std::vector<Rect>> shape) override;
    const std::optional<std::vector<Rect>>& contentShape() const { return contentShape_; }
    void setCanvasRole(platform::DockWindowRole role) override;
    void setCanvasOnAllWorkspaces(bool onAll) override;
    void syncVisibility() override;
    std::optional<Size> measuredBarSize() const override { return measuredBarSize_; }
    bool magnifiedContentContains(Point point) const override;
    bool takeDockWindowMouseEvent(const QMouseEvent& event) override;
    QWidget* canvasWidget() const override { return canvas_ ? canvas_->window().widget() : nullptr; }

    // DockMagnification::Window.
    std::optional<DockMagnification::WindowSnapshot> snapshot() const override;

    void syncCanvasFrame();
    void scheduleSync();
    void restingBarSizeDidChange(Size size);
    void reconcileRestingSize();
    ContentRect magnifiedContentBounds() const;
    std::string alignmentDescription() const;
    void pollPointer();

    // The room magnification needs along the dock and across it.
    struct Overflow {
        double main = 0;
        double cross = 0;
    };
    Overflow magnificationOverflow() const;
    static DockMagnificationGrowth growthFor(const DockState& state, double headroom,
                                             const Overflow& overflow,
                                             const std::optional<Rect>& visibleFrame, const Rect& dockFrame);
    static CanvasPadding marginsFor(const DockMagnificationGrowth& growth, DockOrientation orientation,
                                    const Overflow& overflow);
    static Qt::Alignment canvasAlignment(const DockState& state);

  private:
    struct ShapedPlace;
    DockCanvasController(const std::shared_ptr<CustomWindow>& dockWindow, DockItemsModel& itemsModel,
                         const platform::Pointer& pointer);
    void build(platform::DockWindowFactory& windows, ContentFactory content);
    void performScheduledSync();
    void applyWindowInputShape();
    void applyCanvasInputShape();
    // Where the dock window's device pixels lie in the canvas window's, at the canvas's ratio.
    QRect dockPixelsInCanvas(const CustomWindow& window, double ratio) const;
    // The part of a region of the canvas's pixels over the dock window, in the dock window's pixels.
    QRegion dockPart(const QRegion& canvasPixelRegion, const QRect& dock, double ratio) const;
    // The canvas window's own pixels.
    QRect canvasPixels(double ratio) const;
    // A window's device pixels (from its top-left corner) as the window-local points its regions are
    // given in (from its bottom-left corner).
    static std::vector<Rect> windowPoints(const QRegion& pixels, double ratio, double height);
    std::optional<platform::ScreenInfo> dockScreen(const CustomWindow& window) const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void pointerCrossed(platform::PointerEvents::Crossing crossing);
    bool wantsPolling() const;
    // Whether the canvas's content takes the pointer at this point (global, y up).
    bool contentTakesPointer(Point global) const;
    void updatePolling();
    void setShaped(bool shaped);
    void scheduleShapeUpdate();
    // Draws the whole canvas again for its outline.
    void updateShape();
    // Draws again what changed (in the canvas window's points) for the outline; all of it when the
    // kept picture is of another size.
    void updateShape(const QRegion& changed);
    // Whether the paint about to start gives the outline with its own pixels: the canvas is drawn into
    // an image with an alpha channel, and nothing the outline leaves out moves inside the bar.
    bool takesOutlineFromFrame(const CustomWindow& window) const;
    // Called once every view of the canvas has painted its part of a frame, before the frame is
    // shown: the windows are shaped to the painted pixels of what changed.
    void framePainted(const QPaintDevice* target);
    // Gives both windows the outline `painted` (the canvas's device pixels) when it or their places
    // changed.
    void applyOutline(QRegion painted, const ShapedPlace& place, double ratio);
    // Runs `run` once on the next turn of the event loop, however often it is asked before then;
    // `pending` is set until then and `run` clears it.
    void runOnceQueued(bool& pending, void (DockCanvasController::*run)());

    std::weak_ptr<CustomWindow> window_;
    DockItemsModel& itemsModel_;
    const platform::Pointer& pointer_;
    std::shared_ptr<DockMagnification> magnification_;
    std::unique_ptr<DockCanvasWindow> canvas_;
    DockCanvasGeometry geometry_;
    QPointer<DockCanvasRoot> root_;
    QPointer<DockWindowFootprint> footprint_;
    platform::PointerEvents& pointerEvents_;
    platform::PointerEvents::Subscription dockWatch_;
    platform::PointerEvents::Subscription canvasWatch_;
    platform::PointerEvents::Subscription dragWatch_;
    platform::PointerEvents::Subscription poll_;
    // One poll after the dock shows finds out whether the pointer is already over it.
    bool probing_ = false;
    // A press the dock window took for the canvas, until its buttons are up.
    bool forwardingPress_ = false;
    bool shaped_ = false;
    bool shapePending_ = false;
    int shapeUpdates_ = 0;
    // The canvas as last drawn for its outline, and its painted pixels.
    QImage outline_;
    QRegion outlinePixels_;
    int outlineRenders_ = 0;
    // The topmost view of the canvas, painted after all others in every frame; while the outline
    // comes from the frames, what the frame about to be painted changes (the canvas's points), and
    // the size in device pixels the outline was last read for.
    QPointer<QWidget> frameReader_;
    QRegion framePending_;
    QSize framePixels_;
    double frameRatio_ = 0;
    // The windows' heights in points and the dock window's pixels in the canvas's, as the regions were
    // last given for.
    struct ShapedPlace {
        int canvasHeight = 0;
        double dockHeight = 0;
        QRect dock;
        friend bool operator==(const ShapedPlace&, const ShapedPlace&) = default;
    };
    ShapedPlace shapedPlace_;
    bool pendingSync_ = false;
    std::optional<Point> lastPointer_;
    std::uint32_t lastButtons_ = 0;
    std::optional<bool> lastCollapsed_;
    platform::Scheduler::Task pendingCollapseReconcile_;
    std::optional<Size> lastReconciledSize_;
    bool loggedFrameMismatch_ = false;
    std::optional<Size> measuredBarSize_;
    // The content's own outline, from the dock window's top-left corner; none: the whole window.
    std::optional<std::vector<Rect>> contentShape_;
    int performedSyncs_ = 0;
    int changedPolls_ = 0;
    platform::Log log_{"com.wharfSide", "DockCanvas"};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside
