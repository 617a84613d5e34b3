#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "dock/items/AppWindowToggleService.h"
#include "dock/views/BadgeValue.h"
#include "dock/views/MenuEntries.h"
#include "model/DockOptions.h"
#include "platform/Applications.h"
#include "platform/Geometry.h"
#include "widgets/livedock/LiveDockModel.h"

class QVariantAnimation;

namespace wharfside {

namespace platform {
class Scheduler;
}

class DockState;
class DynamicAppIconView;
class MagnificationArtwork;
class MagnificationRunningIndicator;
struct DockContext;

// Where the Live Dock's views run their later steps: the dock services' time, else the context's.
platform::Scheduler& liveDockScheduler(DockContext* context);

// One item of a Live Dock row: its icon with the dock's badge, the running dot, a little growth under
// the pointer where the dock does not magnify, the dock's window previews, a click that opens,
// activates or launches it (bouncing while an application starts) and its context menu. It changes
// nothing stored but through the hide callback. Main thread.
class LiveDockItemView final : public QWidget {
    Q_OBJECT

  public:
    // What a left click asks of the window service, and what follows a window action. The Live
    // Dock's defaults follow the dock's own left-click setting.
    struct Activation {
        DockItemActivationSource source = DockItemActivationSource::liveDock;
        std::optional<DockItemActivationBehavior> behavior;  // none: the dock's left-click setting
        std::optional<int> preferredWindowNumber;
        DockItemSpacePolicy spacePolicy = DockItemSpacePolicy::allowSwitchToTargetWindowSpace;
        // The click's answer from the window service.
        std::function<void(const DockItemActivationResult&)> onResult;
        // A window chosen from the menu, or the application hidden.
        std::function<void()> onWindowAction;
    };
    struct Options {
        Options() = default;
        Options(bool runningIndicator, bool badge, DockEdge edge)
            : showRunningIndicator(runningIndicator), showBadge(badge), pinnedEdge(edge) {}

        bool showRunningIndicator = false;
        bool showBadge = false;
        DockEdge pinnedEdge = DockEdge::bottom;
        // Shown only for its minimized windows: dimmed, tinted and marked.
        bool minimizedLook = false;
        std::string hideTitle = "Hide from This Live Dock";
        Activation activation;
    };
    // The dock's services, known once the dock has placed the widget; read at each use.
    using ContextSource = std::function<DockContext*()>;
    using OnHide = std::function<void(const LiveDockItem&)>;

    LiveDockItemView(LiveDockItem item, DockState& dockState, Options options, OnHide onHide,
                     ContextSource context, QWidget* parent = nullptr);
    ~LiveDockItemView() override;

    const LiveDockItem& item() const { return item_; }
    const Options& options() const { return options_; }
    // The minimized look's tint corner and marker text size at an icon size.
    static double minimizedTintRadius(double iconSize);
    static double minimizedMarkerFontSize(double iconSize);
    // The same item with new values (running state, badge, icon); the view state stays.
    void setItem(LiveDockItem item, Options options);

    QSize sizeHint() const override;
    std::optional<BadgeValue> badge() const;
    // From the icon's top-trailing corner, in points (x to the right, y down).
    Point badgeOffset() const;
    double hoverScale() const;
    Point bounceVector() const;
    // Where the running dot sits, in this view's coordinates; empty without one.
    QRectF runningDotFrame() const;
    // The icon and its badge drawn into a frame (the box, or its magnified frame).
    void paintIcon(QPainter& painter, const QRectF& frame);

    bool isHovered() const { return hovered_; }
    bool isLaunching() const { return isLaunching_; }
    bool isBouncing() const { return isBouncing_; }
    // The height the bounce is heading for now.
    double bounceOffset() const { return bounceOffset_; }

    void handleHover(bool hovering);
    void handleTap();
    std::vector<MenuEntry> contextMenuItems();
    std::optional<platform::RunningApplication> runningApplication() const;
    // Starts or activates the application; false when nothing was.
    bool launchApplication();
    void openFolder();
    void openPath();
    void openURL();
    void revealInFileManager();
    void hideApplication(const platform::RunningApplication& application);
    // Asks the application to close its windows, which lets it ask about unsaved work; never forces.
    void quitApplication(const platform::RunningApplication& application);
    void showNotFoundAlert();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    DockContext* context() const { return context_ ? context_() : nullptr; }
    bool magnifies() const;
    void startLaunchFeedback();
    void bounceUp(int step);
    void bounceDown(int step);
    void scheduleLaunchReset();
    void finishLaunch();
    void animateBounce(double target, double seconds, bool easeIn);
    void animateScale();
    void captureFrame();
    void placeParts();
    void updateDynamicIcon();
    void paintRunningDot(QPainter& painter, QPointF center);
    void paintMinimizedLook(QPainter& painter, const QRectF& frame, double k);
    void redrawArtwork();
    // Runs the work on a later turn while this view still exists.
    void later(double seconds, std::function<void(LiveDockItemView&)> work);

    LiveDockItem item_;
    // The icon desaturated for the minimized look, made when first drawn.
    QImage dimmedIcon_;
    DockState& dockState_;
    Options options_;
    OnHide onHide_;
    ContextSource context_;
    DockOrientation orientation_;
    double iconSize_;
    MagnificationArtwork* artwork_ = nullptr;
    MagnificationRunningIndicator* indicator_ = nullptr;
    DynamicAppIconView* dynamicIcon_ = nullptr;

    bool hovered_ = false;
    bool isLaunching_ = false;
    bool isBouncing_ = false;
    double bounceOffset_ = 0;
    QRect iconFrame_;
    double shownBounce_ = 0;
    double shownScale_ = 1.0;
    bool pressed_ = false;
    QVariantAnimation* bounceAnimation_ = nullptr;
    QVariantAnimation* scaleAnimation_ = nullptr;
};

}  // namespace wharfside
