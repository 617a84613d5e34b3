#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/Geometry.h"
#include "widgets/tools/ClickerConfiguration.h"

class QVariantAnimation;

namespace wharfside {

class ClickerWidgetStore;
class DockState;
class FrameCaptureView;
class GoalCelebrationView;

// A clicker in a dock: the count in large digits, and the caption when there is one, on a rounded
// chip. Every change of the count, whoever made it, pops the chip and flashes its ring (green up,
// red-pink down) and lays the dock out again for the chip's new length; a step that gives the count
// another digit throws confetti. It grows a little under the pointer. Main thread.
class ClickerWidgetView final : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kPopScale = 1.16;
    static constexpr double kHoverScale = 1.06;

    ClickerWidgetView(const Uuid& widget, std::shared_ptr<ClickerWidgetStore> store,
                      ClickerConfiguration configuration, DockState& dockState, QWidget* parent = nullptr);
    ~ClickerWidgetView() override;

    ClickerWidgetStore& store() const { return *store_; }
    // The tooltip: the caption, what a click adds and where the options are.
    std::string helpText() const;
    double numberFontSize() const;
    QColor flashColor() const;
    double flashOpacity() const { return flashOpacity_; }
    bool isPopping() const { return pop_; }
    bool isHovered() const { return hovered_; }
    // The scale the chip is moving to: the pop, else the hover growth.
    double targetScale() const;
    double scale() const { return scale_; }
    // The chip's rectangle in the view, before scaling.
    QRectF chipRect() const;
    GoalCelebrationView* celebration() const { return celebration_; }
    QSize sizeHint() const override;

    void handleHover(bool hovered);
    // The change animation: the pop for 0.09 s, the ring in within 0.12 s and out from 0.28 s.
    void pulse();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void countChanged();
    void moveScale();
    void fadeFlash(double to, int milliseconds);
    double iconSize() const;
    void paintChip(QPainter& painter);

    Uuid widget_;
    std::shared_ptr<ClickerWidgetStore> store_;
    ClickerConfiguration configuration_;
    QPointer<DockState> dockState_;
    FrameCaptureView* frameReporter_;
    GoalCelebrationView* celebration_;
    QVariantAnimation* scaleAnimation_;
    QVariantAnimation* flashAnimation_;
    Rect widgetFrame_;
    bool hovered_ = false;
    bool pop_ = false;
    double flashOpacity_ = 0;
    double scale_ = 1;
    int pulses_ = 0;
};

}  // namespace wharfside
