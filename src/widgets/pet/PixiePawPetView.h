#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "platform/Scheduler.h"
#include "widgets/core/WidgetHoverSpring.h"
#include "widgets/pet/PetModel.h"
#include "widgets/pet/SpriteAnimator.h"

class QVariantAnimation;

namespace wharfside {

using PetHoverSpring = WidgetHoverSpring;

// The cat inside a pet widget: its own animator plays the mood's sprite sequence, or a sprite
// animation given directly (anything but idle), which then holds until the sprite goes back to idle.
// Mirrored at once when it faces left; a little larger under the pointer. Animates only while shown.
// Clicks pass on to the widget's host. Main thread.
class PixiePawPetView final : public QWidget {
    Q_OBJECT

  public:
    // `scheduler` runs the frames and the steps between animations.
    PixiePawPetView(double iconSize, platform::Scheduler& scheduler = platform::Scheduler::main(),
                    SpriteSheetLoader& loader = SpriteSheetLoader::shared(), QWidget* parent = nullptr);

    void setIconSize(double iconSize);
    // A changed mood is played unless a sprite is shown directly.
    void setAnimation(PetAnimation mood);
    // None or idle returns to the mood; anything else is played directly.
    void setSpriteAnimation(std::optional<PetAnimationType> sprite);
    void setFlipped(bool flipped);

    const SpriteAnimator& animator() const { return animator_; }
    bool isDirectSpriteMode() const { return isDirectSpriteMode_; }
    std::optional<PetAnimation> lastAnimation() const { return lastAnimation_; }
    bool isFlipped() const { return isFlipped_; }
    bool isHovered() const { return hover_.isHovered(); }
    double hoverScale() const { return hover_.scale(); }
    // The side of the drawn cat: 0.9 icons.
    double catSize() const { return iconSize_ * 0.9; }

    // What coming on screen starts; `showEvent` calls it.
    void appear();

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void playMood();
    void playSprite(PetAnimationType sprite);
    void playSequence(std::vector<PetAnimationType> sequence);
    std::function<void()> returnToIdle();
    void showFrame();

    platform::Scheduler& scheduler_;
    SpriteAnimator animator_;
    double iconSize_;
    PetAnimation animation_ = PetAnimation::idle;
    std::optional<PetAnimationType> spriteAnimation_;
    bool isFlipped_ = false;
    std::optional<PetAnimation> lastAnimation_;
    bool isDirectSpriteMode_ = false;
    PetHoverSpring hover_;
    // The frame last painted.
    QImage painted_;
};

}  // namespace wharfside
