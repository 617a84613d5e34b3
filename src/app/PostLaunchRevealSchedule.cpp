/*
 * Queues the validation passes and the closing reveal on the scheduler in one go; a repeated call
 * changes nothing.
 */
#include "PostLaunchRevealSchedule.h"

#include "model/NativeDockManager.h"

namespace wharfside {

void PostLaunchRevealSchedule::schedulePostLaunchValidation() {
    if (hasScheduled_) return;
    hasScheduled_ = true;
    for (const double delay : kPassDelays) {
        std::string reason = shortestDoubleText(delay);
        // The callback captures this, so the schedule must still exist when it runs.
        scheduler_.after(delay, [this, reason = "post-launch " + reason + "s"] {
            if (pass_) pass_(reason);
        });
    }
    scheduler_.after(kPassDelays[3] + 0.05, [this] {
        if (reveal_) reveal_();
    });
}

}  // namespace wharfside
