#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/Scheduler.h"
#include "platform/Uuid.h"

namespace wharfside {

class DockAnimation;

// How far each element of a notch dock is open: 1 shown in place, 0 folded (transparent and slid
// towards the edge, as `NotchFoldEffect` says). When the dock folds or unfolds every element heads
// for the new state along the fold effect's spring, each after its own delay (45 ms per fold index,
// at most 0.18 s); without animation, or under reduce motion, it is there at once. Runs on the
// scheduler it is given and schedules nothing while every element rests. Main thread.
class NotchFoldAnimator {
  public:
    struct Element {
        Uuid id;
        int foldIndex = 0;
    };

    // `changed` runs after every step that moved an element.
    NotchFoldAnimator(platform::Scheduler& scheduler, std::function<void()> changed);
    ~NotchFoldAnimator();
    NotchFoldAnimator(const NotchFoldAnimator&) = delete;
    NotchFoldAnimator& operator=(const NotchFoldAnimator&) = delete;

    // The dock's elements and whether it is open. Elements new to the animator, and every element
    // when `animate` is false, take the state at once; the others spring towards it when it changed.
    // Elements no longer listed are forgotten.
    void update(const std::vector<Element>& elements, bool open, bool animate);
    // 0...1 and beyond on the spring's overshoot; 1 for an element it does not know.
    double openness(const Uuid& id) const;
    bool isAnimating() const;

  private:
    struct Fold {
        double openness = 1;
        bool open = true;
        platform::Scheduler::Task delay;
        std::shared_ptr<DockAnimation> animation;
    };
    void head(const Uuid& id, Fold& fold, bool open, int foldIndex);

    platform::Scheduler& scheduler_;
    std::function<void()> changed_;
    std::map<Uuid, Fold> folds_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside
