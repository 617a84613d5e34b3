/*
 * Paints the cat and chooses its sprites from two inputs, a mood and a direct sprite. A direct
 * sprite other than idle wins: while it is in force, new moods are stored but not played. Both
 * setters start animations only while the view is visible; showing it calls appear(), which
 * chooses again from the stored inputs, and hiding it stops the animator. The animator's frames
 * come back through showFrame(), which asks for a repaint only when the image differs from the
 * painted one.
 */
#include "widgets/pet/PixiePawPetView.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <cmath>
#include <deque>
#include <memory>

#include "dock/magnification/MagnifiedViews.h"
#include "platform/Log.h"
#include "platform/RawEnum.h"

namespace wharfside {

namespace {

const platform::Log petViewLog{"PixiePawPetView"};

// ["excited", "eating"]
std::string quotedSpriteList(const std::vector<PetAnimationType>& sprites) {
    std::string text = "[";
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        if (i) text += ", ";
        text += "\"" + std::string(toRaw(sprites[i])) + "\"";
    }
    return text + "]";
}

}  // namespace

// The hover factor of 1.1 is the one sizeHint() reserves room for; the two must change together or
// the enlarged cat no longer fits.
PixiePawPetView::PixiePawPetView(double iconSize, platform::Scheduler& scheduler, SpriteSheetLoader& loader,
                                 QWidget* parent)
    : QWidget(parent),
      scheduler_(scheduler),
      animator_(scheduler, loader),
      iconSize_(iconSize),
      hover_(*this, 1.1) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    connect(&animator_, &SpriteAnimator::frameChanged, this, &PixiePawPetView::showFrame);
}

QSize PixiePawPetView::sizeHint() const {
    // Room for the enlarged cat.
    const int side = static_cast<int>(std::ceil(catSize() * 1.1));
    return {side, side};
}

void PixiePawPetView::showFrame() {
    // A frame that repeats the one on screen (sheets hold a pose for a few frames) changes nothing.
    if (!painted_.isNull() && animator_.currentImage() == painted_) return;
    // The cat moves inside its tile: the dock's outline stays as it is.
    MagnificationStage::repaintFrame(this, rect());
}

void PixiePawPetView::setIconSize(double iconSize) {
    if (iconSize_ == iconSize) return;
    iconSize_ = iconSize;
    // Makes the parent layout ask for the size hint again; a repaint alone would keep the old
    // space.
    updateGeometry();
    update();
}

void PixiePawPetView::setFlipped(bool flipped) {
    if (isFlipped_ == flipped) return;
    // Never animated: the cat turns at once.
    isFlipped_ = flipped;
    update();
}

// Inputs that arrived while the view was hidden take effect here, including the choice between
// direct sprite and mood.
void PixiePawPetView::appear() {
    if (spriteAnimation_ && *spriteAnimation_ != PetAnimationType::idle) {
        isDirectSpriteMode_ = true;
        playSprite(*spriteAnimation_);
    } else {
        isDirectSpriteMode_ = false;
        playMood();
    }
}

// The mood is stored even when it is not played, so that a later appear() starts from the latest
// one. The last played mood is tracked only outside direct sprite mode, and a mood equal to it is
// not started again.
void PixiePawPetView::setAnimation(PetAnimation mood) {
    if (mood == animation_) return;
    animation_ = mood;
    if (isDirectSpriteMode_) {
        petViewLog.info("Ignoring animation change to " + std::string(toRaw(mood)) +
                        " - in direct sprite mode");
        return;
    }
    if (lastAnimation_ == mood) return;
    lastAnimation_ = mood;
    if (isVisible()) playMood();
}

// While hidden the sprite is only stored, and appear() sets the mode later. Leaving direct mode
// plays idle, not the stored mood.
void PixiePawPetView::setSpriteAnimation(std::optional<PetAnimationType> sprite) {
    if (sprite == spriteAnimation_) return;
    spriteAnimation_ = sprite;
    if (!isVisible()) return;
    if (!sprite || *sprite == PetAnimationType::idle) {
        isDirectSpriteMode_ = false;
        animator_.play(PetAnimationType::idle, true);
        petViewLog.info("Exiting direct sprite mode, returning to idle");
        return;
    }
    isDirectSpriteMode_ = true;
    playSprite(*sprite);
    petViewLog.info("Entering direct sprite mode: " + std::string(toRaw(*sprite)));
}

// Gives the animator a completion that may run after the view is gone, hence the guarded pointer.
// Idle starts on a later turn, not from inside the animator's own callback.
std::function<void()> PixiePawPetView::returnToIdle() {
    return [view = QPointer<PixiePawPetView>(this), &scheduler = scheduler_] {
        scheduler.after(0, [view] {
            if (view) view->animator_.play(PetAnimationType::idle, true);
        });
    };
}

void PixiePawPetView::playSprite(PetAnimationType sprite) {
    animator_.play(sprite, petAnimationLoops(sprite), std::nullopt, returnToIdle());
    petViewLog.info("Playing sprite animation: " + std::string(toRaw(sprite)));
}

void PixiePawPetView::playMood() {
    const std::vector<PetAnimationType> sequence = petSpriteSequence(animation_);
    // Two or more sprites are played one after another, none means idle, a single looping one runs
    // on, and a single one-shot is followed by idle.
    if (sequence.size() >= 2) {
        playSequence(sequence);
    } else if (sequence.empty()) {
        animator_.play(PetAnimationType::idle, true);
    } else if (petAnimationLoops(sequence.front())) {
        animator_.play(sequence.front(), true);
    } else {
        animator_.play(sequence.front(), false, std::nullopt, returnToIdle());
    }
    petViewLog.info("Playing animation: " + std::string(toRaw(animation_)) + " \u2192 " +
                    quotedSpriteList(sequence));
}

void PixiePawPetView::playSequence(std::vector<PetAnimationType> sequence) {
    // The steps share this queue, and each takes one entry off it. With excited and eating, the
    // first step plays excited, the second eating, and the third finds the queue empty and plays
    // idle.
    auto remaining = std::make_shared<std::deque<PetAnimationType>>(sequence.begin(), sequence.end());
    // Each step plays the next entry once; after the last the cat idles.
    auto step = std::make_shared<std::function<void()>>();
    *step = [view = QPointer<PixiePawPetView>(this), remaining, weakStep = std::weak_ptr(step)] {
        if (!view) return;
        if (remaining->empty()) {
            view->animator_.play(PetAnimationType::idle, true);
            return;
        }
        const PetAnimationType next = remaining->front();
        remaining->pop_front();
        const auto self = weakStep.lock();
        view->animator_.play(next, false, std::nullopt, [view, self] {
            if (view && self) view->scheduler_.after(0, [self] { (*self)(); });
        });
    };
    // The animator's completion holds the step while the sequence runs; a new animation drops it.
    (*step)();
}

void PixiePawPetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPointF centre = QRectF(rect()).center();
    // The origin moves to the centre first, so that growing and mirroring happen around the cat's
    // middle. A negative horizontal scale mirrors it: flipped at full hover gives -1.1 by 1.1.
    painter.translate(centre);
    const double grown = hover_.scale();
    painter.scale(isFlipped_ ? -grown : grown, grown);
    // Recorded while painting, not when a frame arrives, so showFrame() compares with what was
    // really drawn.
    painted_ = animator_.currentImage();
    SpriteAnimationView{animator_, catSize(), std::nullopt}.paint(painter, QPointF(0, 0));
}

// The animation stopped by hideEvent() begins anew here; it does not continue from the frame where
// it stopped.
void PixiePawPetView::showEvent(QShowEvent*) {
    appear();
}

void PixiePawPetView::hideEvent(QHideEvent*) {
    // Nothing ticks off screen.
    animator_.stop();
}

// The hover state reaches the picture through the scale that paintEvent() reads.
void PixiePawPetView::enterEvent(QEnterEvent*) {
    hover_.setHovered(true);
}

void PixiePawPetView::leaveEvent(QEvent*) {
    hover_.setHovered(false);
}

}  // namespace wharfside
