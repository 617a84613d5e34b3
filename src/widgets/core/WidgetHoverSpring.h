#pragma once

class QVariantAnimation;
class QWidget;

namespace wharfside {

// A view's growth under the pointer: to `grown` on entering, back to 1 on leaving, with a short
// overshoot as a stiff spring settles. Redraws the owner on each step.
class WidgetHoverSpring {
  public:
    WidgetHoverSpring(QWidget& owner, double grown, int milliseconds = 250);
    bool isHovered() const { return hovered_; }
    double scale() const { return scale_; }
    void setHovered(bool hovered);
    // Springs to a scale the owner chooses (a drop target grows further than a hover); the hovered
    // state is left as it is.
    void springTo(double target);
    double target() const { return target_; }
    // Whether the scale is on its way to the target.
    bool isMoving() const;

  private:
    double grown_;
    bool hovered_ = false;
    double scale_ = 1.0;
    double target_ = 1.0;
    QVariantAnimation* animation_;
};

}  // namespace wharfside
