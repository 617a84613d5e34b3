#pragma once

#include <QWidgetAction>
#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class QSlider;
class QVariantAnimation;

namespace wharfside {

// A menu entry that sets a scale from 0.5 to 3.0: a percentage label over a slider. Every move of
// the slider (while dragging too) writes the label, the whole percentage cut toward zero, and
// reports the scale to `sliderChanged`. Setting the slider from code leaves the label alone. The
// entry brightens while the pointer is over it. Main thread.
class SliderMenuItemView final : public QWidgetAction {
    Q_OBJECT

  public:
    static constexpr double kMinimum = 0.5;
    static constexpr double kMaximum = 3.0;
    // The slider counts in thousandths of the scale, so values like 1.255 are positions of their own.
    static constexpr int kStepsPerUnit = 1000;
    static constexpr double kRestingOpacity = 0.95;

    explicit SliderMenuItemView(QObject* parent = nullptr);

    QSlider& slider() const { return *slider_; }
    QLabel& label() const { return *label_; }
    // The slider's value as a scale.
    double value() const;
    // Moves the slider to a scale (clamped to its ends) without writing the label or reporting it.
    void setValue(double scale);
    // Called with the scale after every change.
    std::function<void(double)> sliderChanged;

    void sliderValueDidChange();
    // The pointer entered or left the entry.
    void setHovered(bool hovered);
    bool isHovered() const { return hovered_; }
    // The entry's opacity now (it moves there over 0.15 s).
    double opacity() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* panel_;
    QSlider* slider_;
    QLabel* label_;
    QGraphicsOpacityEffect* fade_;
    QVariantAnimation* animation_;
    bool hovered_ = false;
};

}  // namespace wharfside
