#pragma once

#include <QWidget>

class QGraphicsDropShadowEffect;
class QVariantAnimation;

namespace wharfside {

// The badge of the dock pane's share button: "Share Dock" and "Moorpost" in white beside a sparkle,
// on a teal-to-blue-to-violet gradient. Over the pointer it grows by 3 percent and its outline and
// shadow strengthen, easing there and back in 0.16 s. It follows the pointer over its parent (the
// button it labels) and leaves every click to it.
class MoorpostHeaderButtonLabel : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kAnimationMilliseconds = 160;

    explicit MoorpostHeaderButtonLabel(QWidget* parent = nullptr);

    bool isHovering() const { return isHovering_; }
    void setHovering(bool hovering);
    // 0 at rest, 1 while hovered; in between while it eases.
    double hoverProgress() const { return progress_; }
    // What the progress gives: the scale, the outline's and the shadow's opacity and the shadow's radius.
    double scale() const;
    double outlineOpacity() const;
    double shadowOpacity() const;
    double shadowRadius() const;

    QSize sizeHint() const override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void apply(double progress);

    bool isHovering_ = false;
    double progress_ = 0;
    QVariantAnimation* animation_;
    QGraphicsDropShadowEffect* shadow_;
};

}  // namespace wharfside
