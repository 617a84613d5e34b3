#pragma once

#include <QPushButton>
#include <QVariantAnimation>

namespace wharfside {

// The application's own button looks, each on a rounded plate with a faint outline:
// `primary` for ordinary actions (semibold, a gradient plate and a soft shadow), `secondary` (medium
// weight, a flatter, fainter gradient) and `compactSecondary` (medium weight, a solid plate, tighter
// corners).
enum class ButtonStyle { primary, secondary, compactSecondary };

// A push button in one of the looks. While held it shrinks to 95 % about its centre and fades to
// 80 %, easing in and out over 0.1 s, and eases back when released; it has no hover or disabled look
// of its own beyond the palette's disabled text.
class StyledButton : public QPushButton {
    Q_OBJECT
  public:
    explicit StyledButton(const QString& text, ButtonStyle style = ButtonStyle::primary,
                          QWidget* parent = nullptr);
    ButtonStyle buttonStyle() const { return style_; }
    void setButtonStyle(ButtonStyle style);

    // The pressed look now: 0 at rest, 1 fully pressed.
    double pressProgress() const { return progress_; }
    double pressScale() const { return 1 - 0.05 * progress_; }
    double pressOpacity() const { return 1 - 0.2 * progress_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kAnimationMilliseconds = 100;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void animateTo(double target);
    QFont labelFont() const;
    QRectF plateRect() const;

    ButtonStyle style_;
    double progress_ = 0;
    QVariantAnimation animation_;
};

}  // namespace wharfside
