/*
 * Keeps one record per element id and drives its openness through delayed tasks and springs.
 * update matches the stored records to the listed elements and hands each one that turns to head,
 * whose task starts a spring; the spring's steps write the openness and call changed_. The
 * callbacks hold the id and a weak alive_ token, not a pointer to the record, because records move
 * between maps and may be gone by then.
 */
#include "dock/layout/NotchFoldAnimator.h"

#include "dock/layout/NotchShape.h"
#include "dock/motion/DockAnimation.h"

namespace wharfside {

NotchFoldAnimator::NotchFoldAnimator(platform::Scheduler& scheduler, std::function<void()> changed)
    : scheduler_(scheduler), changed_(std::move(changed)) {}

namespace {

// Stops what a fold has under way, without letting it report.
void stop(platform::Scheduler::Task& delay, std::shared_ptr<DockAnimation>& animation) {
    delay.cancel();
    // Taken out first: the animation's completion looks for it where it was kept.
    if (auto running = std::move(animation)) running->interrupt();
}

}  // namespace

NotchFoldAnimator::~NotchFoldAnimator() {
    // The token goes first, so a callback set off by the stopping returns before it touches folds_
    // or changed_.
    alive_.reset();
    for (auto& [id, fold] : folds_) stop(fold.delay, fold.animation);
}

void NotchFoldAnimator::update(const std::vector<Element>& elements, bool open, bool animate) {
    const double target = open ? 1 : 0;
    std::map<Uuid, Fold> kept;
    bool moved = false;
    for (const auto& element : elements) {
        auto found = folds_.find(element.id);
        if (found == folds_.end()) {
            // A new element starts at rest in the target state and does not count as moved. For an
            // id listed twice, emplace keeps the first record.
            Fold fold;
            fold.open = open;
            fold.openness = target;
            kept.emplace(element.id, std::move(fold));
            continue;
        }
        Fold& fold = kept.emplace(element.id, std::move(found->second)).first->second;
        folds_.erase(found);
        if (!animate) {
            stop(fold.delay, fold.animation);
            moved = moved || fold.openness != target;
            fold.open = open;
            fold.openness = target;
        } else if (fold.open != open) {
            head(element.id, fold, open, element.foldIndex);
        }
    }
    for (auto& [id, fold] : folds_) stop(fold.delay, fold.animation);
    folds_ = std::move(kept);
    // This comes last, once folds_ holds the new records, so a callback that asks for openness
    // reads the values just set.
    if (moved && changed_) changed_();
}

void NotchFoldAnimator::head(const Uuid& id, Fold& fold, bool open, int foldIndex) {
    fold.open = open;
    // Only the waiting task is dropped; a spring under way runs on until the new task replaces it.
    fold.delay.cancel();
    const auto start = [this, id, open, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        auto found = folds_.find(id);
        if (found == folds_.end() || found->second.open != open) return;
        Fold& f = found->second;
        // From wherever it is, so a fold turned round halfway does not jump.
        const double from = f.openness, to = open ? 1 : 0;
        if (auto previous = std::move(f.animation)) previous->interrupt();
        f.animation = DockAnimation::start(
            scheduler_, NotchFoldEffect::kSpring,
            [this, id, from, to, alive](double progress) {
                if (alive.expired()) return;
                auto it = folds_.find(id);
                if (it == folds_.end()) return;
                // Turned round at 0.4 towards 1, a progress of 0.5 gives 0.4 + 0.6 * 0.5 = 0.7.
                it->second.openness = from + (to - from) * progress;
                if (changed_) changed_();
            },
            [this, id, alive] {
                if (alive.expired()) return;
                if (auto it = folds_.find(id); it != folds_.end()) it->second.animation.reset();
            });
    };
    // Even without a delay on a later turn: the caller's update stores the element first.
    fold.delay = scheduler_.schedule(NotchFoldEffect::delay(foldIndex), start);
}

double NotchFoldAnimator::openness(const Uuid& id) const {
    const auto found = folds_.find(id);
    return found == folds_.end() ? 1 : found->second.openness;
}

bool NotchFoldAnimator::isAnimating() const {
    for (const auto& [id, fold] : folds_)
        if (fold.delay.isPending() || (fold.animation && fold.animation->isRunning())) return true;
    return false;
}

}  // namespace wharfside
