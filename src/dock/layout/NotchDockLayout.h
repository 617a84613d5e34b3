#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "dock/layout/NotchGeometry.h"
#include "dock/motion/DockAnimation.h"

class QPushButton;

namespace wharfside {

class DockItemsModel;
class DockNotchClip;
class DockState;
struct DockContext;

// Where an item of the given size sits in a box by a notch dock's content alignment.
QPointF notchAlignedOrigin(NotchContentAlignment alignment, QSizeF box, QSizeF item);

// The view of a dock in the notch layout: a black surface in the notch outline against the dock's
// edge, holding the dock's content (or, for an empty dock, the "Add Apps & Folders" button) at the
// expanded surface's size, clipped by the outline as it folds. Folding and unfolding springs the
// surface between the expanded bar and the pill (or the camera housing); under reduce motion it
// jumps. A click on the folded surface asks to expand it; the content takes the pointer only while
// the dock is open. The spring runs on the dock context's scheduler and only while it moves.
// Main thread.
class NotchDockLayout final : public QWidget {
    Q_OBJECT

  public:
    static constexpr DockSpring kFoldSpring{0.42, 0.86};

    NotchDockLayout(DockState& state, DockItemsModel& items, DockContext& context, QWidget* dockContent,
                    std::function<void()> onExpandFromPill, std::function<void()> onAddApps,
                    QWidget* parent = nullptr);
    ~NotchDockLayout() override;

    const NotchLayoutGeometry& geometry() const { return geometry_; }
    // The surface the dock heads for (folded or not), and the one drawn now.
    Size surfaceSize() const { return target_; }
    QSizeF displayedSurfaceSize() const { return displayed_; }
    // The expanded surface, which the content keeps while the surface folds.
    Size contentFrameSize() const;
    // The drawn surface in this view, placed against the edge by the content alignment, and its
    // outline, which is filled, clips the content and takes the clicks.
    QRectF surfaceRect() const;
    QPainterPath outline() const;
    QWidget* contentFrame() const { return frame_; }
    DockNotchClip* clip() const { return clip_; }
    QWidget* dockContent() const { return content_; }
    // The button of an empty dock; none while the dock holds elements.
    QPushButton* addButton() const { return addButton_; }
    bool isAnimating() const;
    // Reads the dock again; runs by itself on every change of the dock, its elements or its window.
    void refresh();
    QSize sizeHint() const override;

  signals:
    // The drawn outline moved or changed its size.
    void outlineChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void place();
    void springTo(QSizeF target);
    bool reduceMotion() const;

    DockState& state_;
    DockItemsModel& items_;
    DockContext& context_;
    QPointer<QWidget> content_;
    std::function<void()> onExpandFromPill_;
    std::function<void()> onAddApps_;
    DockNotchClip* clip_;
    QWidget* frame_;
    QPushButton* addButton_ = nullptr;
    NotchLayoutGeometry geometry_;
    Size target_;
    QSizeF displayed_;
    std::optional<bool> lastCollapsed_;
    std::shared_ptr<DockAnimation> spring_;
    bool pressedOnPill_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside
