#pragma once

#include <QImage>
#include <QObject>
#include <QRectF>
#include <functional>
#include <optional>
#include <string>

#include "platform/Color.h"
#include "platform/Scheduler.h"
#include "widgets/pet/PetModel.h"
#include "widgets/pet/SpriteSheetLoader.h"

class QPainter;

namespace wharfside {

// Plays one sprite animation at a time: a frame every 1/fps seconds on the scheduler, wrapping or
// stopping at the end, and a completion run once when an animation that does not loop ends. The
// frames are shared with the loader's cache. Main thread.
class SpriteAnimator final : public QObject {
    Q_OBJECT

  public:
    explicit SpriteAnimator(platform::Scheduler& scheduler = platform::Scheduler::main(),
                            SpriteSheetLoader& loader = SpriteSheetLoader::shared());
    ~SpriteAnimator() override;
    SpriteAnimator(const SpriteAnimator&) = delete;
    SpriteAnimator& operator=(const SpriteAnimator&) = delete;

    long long currentFrame() const { return currentFrame_; }
    PetAnimationType currentAnimation() const { return currentAnimation_; }
    bool isPlaying() const { return isPlaying_; }
    bool shouldLoop() const { return shouldLoop_; }
    double currentFPS() const { return currentFPS_; }
    std::size_t frameCount() const { return frames_ ? frames_->size() : 0; }
    // The frame shown; a null image before any frame was loaded.
    QImage currentImage() const;

    // Without `loop` the animation's own looping, without `fps` its own rate. Playing what already
    // plays changes nothing; a sheet that cannot be loaded leaves the animator stopped as it was.
    void play(PetAnimationType animation, std::optional<bool> loop = std::nullopt,
              std::optional<double> fps = std::nullopt, std::function<void()> completion = {});
    // Keeps the frame shown.
    void stop();

  signals:
    void frameChanged();

  private:
    void startTimer();
    void scheduleTick();
    void advanceFrame();

    platform::Scheduler& scheduler_;
    SpriteSheetLoader& loader_;
    SpriteSheetLoader::Frames frames_;
    long long currentFrame_ = 0;
    PetAnimationType currentAnimation_ = PetAnimationType::idle;
    bool isPlaying_ = false;
    bool shouldLoop_ = true;
    std::function<void()> onComplete_;
    double currentFPS_ = 10.0;
    // Ticks are due at whole intervals from the start, so late ticks do not add up.
    double timerStart_ = 0;
    long long ticks_ = 0;
    platform::Scheduler::Task tick_;
};

// The animator's frame drawn into a square: pixels kept sharp, colours multiplied by the tint; a
// faint rounded square with a cat symbol while there is no frame.
struct SpriteAnimationView {
    const SpriteAnimator& animator;
    double size;
    std::optional<Color> tintColor;

    // Draws into the square of side `size` centred on `centre`.
    void paint(QPainter& painter, QPointF centre) const;
};

// "8.0", "12.5": a rate written with a fractional part always.
std::string spriteRateText(double fps);

}  // namespace wharfside
