/*
 * Steps through the frames of one sprite sheet on scheduler ticks and draws the current one. A
 * call to play stops the old run, takes shared frames from the loader, announces frame 0 and
 * starts the clock; each tick then advances the frame and schedules the next tick while the run
 * lasts. SpriteAnimationView only reads the animator, so its owner has to repaint on frameChanged.
 */
#include "widgets/pet/SpriteAnimator.h"

#include <QPainter>
#include <QPainterPath>
#include <charconv>
#include <cmath>

#include "dock/views/SymbolPainter.h"
#include "platform/Log.h"
#include "platform/RawEnum.h"

namespace wharfside {

namespace {

const platform::Log spriteAnimatorLog{"SpriteAnimator"};

// The frame with each colour channel multiplied by the tint's; alpha by the tint's alpha.
QImage tintedSpriteFrame(const QImage& frame, const Color& tint) {
    // The frame may share its pixels with the loader's cache; writing through scanLine detaches
    // the image first, so the cached frame keeps its colours.
    QImage image = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const auto scaled = [](int channel, double by) {
                return static_cast<int>(std::lround(channel * std::clamp(by, 0.0, 1.0)));
            };
            // Premultiplied colours must shrink with alpha too: with tint red 0.5 and alpha 0.5, a
            // red of 200 becomes 200 * 0.25 = 50 while an alpha of 200 becomes 100.
            line[x] =
                qRgba(scaled(qRed(p), tint.red * tint.alpha), scaled(qGreen(p), tint.green * tint.alpha),
                      scaled(qBlue(p), tint.blue * tint.alpha), scaled(qAlpha(p), tint.alpha));
        }
    }
    return image;
}

}  // namespace

std::string spriteRateText(double fps) {
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, fps);
    std::string text(buffer, written.ptr);
    // The shortest form of 8.0 is "8" and gains ".0"; "12.5", "1e+20" and "inf" stay as they are.
    if (std::isfinite(fps) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

SpriteAnimator::SpriteAnimator(platform::Scheduler& scheduler, SpriteSheetLoader& loader)
    : scheduler_(scheduler), loader_(loader) {
    spriteAnimatorLog.info("Initialized");
}

SpriteAnimator::~SpriteAnimator() {
    // The pending tick captures this object, so it has to be cancelled before the members go.
    stop();
    spriteAnimatorLog.info("Deinitialized");
}

QImage SpriteAnimator::currentImage() const {
    if (!frames_ || currentFrame_ < 0 || currentFrame_ >= static_cast<long long>(frames_->size())) return {};
    return (*frames_)[static_cast<std::size_t>(currentFrame_)];
}

void SpriteAnimator::play(PetAnimationType animation, std::optional<bool> loop, std::optional<double> fps,
                          std::function<void()> completion) {
    const std::string raw(toRaw(animation));
    // The arguments of such a call are dropped, its completion included; the running loop setting,
    // rate and completion stay.
    if (currentAnimation_ == animation && isPlaying_) {
        spriteAnimatorLog.info("Skipping " + raw + " - already playing");
        return;
    }
    stop();
    const std::string asset = petAssetName(animation);
    auto frames = loader_.loadAnimation(asset);
    // The old run is already stopped here, but its frames and animation stay, so the last picture
    // remains. The new completion is not called.
    if (!frames) {
        spriteAnimatorLog.info("Failed to load animation: " + asset);
        return;
    }
    frames_ = std::move(frames);
    currentAnimation_ = animation;
    currentFrame_ = 0;
    shouldLoop_ = loop.value_or(petAnimationLoops(animation));
    onComplete_ = std::move(completion);
    // A rate of zero or less would never tick: the animation's own rate applies.
    currentFPS_ = fps && *fps > 0 && std::isfinite(*fps) ? *fps : petDefaultFPS(animation);
    spriteAnimatorLog.info("Playing " + raw + ": " + std::to_string(frames_->size()) + " frames at " +
                           spriteRateText(currentFPS_) + " FPS, loop=" + (shouldLoop_ ? "true" : "false"));
    // Listeners see frame 0 at once instead of after the first interval; isPlaying_ is still false
    // while they run.
    emit frameChanged();
    startTimer();
}

void SpriteAnimator::stop() {
    tick_.cancel();
    tick_ = {};
    isPlaying_ = false;
    spriteAnimatorLog.info("Animation stopped");
}

void SpriteAnimator::startTimer() {
    isPlaying_ = true;
    tick_.cancel();
    timerStart_ = scheduler_.uptime();
    ticks_ = 0;
    scheduleTick();
}

void SpriteAnimator::scheduleTick() {
    // At 10 FPS from uptime 100.0 the third tick is due at 100.3; if the second ran late at
    // 100.25, the wait is 0.05 instead of 0.1.
    const double due = timerStart_ + static_cast<double>(ticks_ + 1) / currentFPS_;
    tick_ = scheduler_.schedule(due - scheduler_.uptime(), [this] {
        ++ticks_;
        advanceFrame();
        // The run may have ended in advanceFrame, or a completion or listener may have started
        // another one whose tick is already pending; neither needs a tick from here.
        if (isPlaying_ && !tick_.isPending()) scheduleTick();
    });
}

void SpriteAnimator::advanceFrame() {
    if (!frames_ || frames_->empty()) return;
    const long long next = currentFrame_ + 1;
    if (next < static_cast<long long>(frames_->size())) {
        currentFrame_ = next;
    } else if (shouldLoop_) {
        currentFrame_ = 0;
    } else {
        // Reached one interval after the last frame appeared, so that frame gets its full time and
        // stays on view. Stopping first matters: a completion that plays the same animation again
        // would otherwise be skipped as already playing.
        stop();
        // Taken out first: the completion may start another animation with a completion of its own.
        auto completion = std::move(onComplete_);
        onComplete_ = nullptr;
        if (completion) completion();
        return;
    }
    emit frameChanged();
}

void SpriteAnimationView::paint(QPainter& painter, QPointF centre) const {
    const QRectF square(centre.x() - size / 2, centre.y() - size / 2, size, size);
    const QImage frame = animator.currentImage();
    painter.save();
    if (!frame.isNull()) {
        // Without smoothing the small frames keep hard pixel edges when enlarged.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(square, tintColor ? tintedSpriteFrame(frame, *tintColor) : frame);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        plate.addRoundedRect(square, 4, 4);
        painter.fillPath(plate, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.2f));
        const QRectF symbol(centre.x() - size / 4, centre.y() - size / 4, size / 2, size / 2);
        paintSymbol(painter, Symbol::catFill, symbol, QColor::fromRgbF(1.0f, 0.584f, 0.0f, 0.5f));
    }
    painter.restore();
}

}  // namespace wharfside
