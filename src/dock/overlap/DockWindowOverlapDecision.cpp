/*
 * Holds the timing rules of hiding and showing as functions of the uptime passed in, with no clock
 * or timer of their own.
 */
#include "dock/overlap/DockWindowOverlapDecision.h"

#include <algorithm>

namespace wharfside {

bool DockWindowOverlapDecision::update(bool isOverlapping, bool isForcedVisible, double now) {
    if (isForcedVisible || now < revealUntil) {
        clearSince.reset();
        isSuppressed = false;
        return false;
    }
    if (isOverlapping) {
        // Hiding never waits.
        clearSince.reset();
        isSuppressed = true;
        return true;
    }
    if (!isSuppressed) return false;
    // The wait starts at the first clear update and starts over after a new overlap: clear at 5.0
    // is still hidden at 5.2 and shown at 5.4.
    if (!clearSince) clearSince = now;
    if (now - *clearSince < quietPeriod) return true;
    isSuppressed = false;
    clearSince.reset();
    return false;
}

double overlapFadeDuration(double target, bool reduceMotion) {
    if (reduceMotion) return 0;
    return target == 0.0 ? 0.18 : 0.22;
}

double overlapFadeValue(double start, double target, double elapsed, double duration) {
    if (duration <= 0) return target;
    const double p = std::min(std::max(elapsed, 0.0) / duration, 1.0);
    if (p >= 1.0) return target;
    // From 1 to 0 at p = 0.25: 1 - 0.0625 * 2.5 = 0.84.
    return start + (target - start) * p * p * (3 - 2 * p);
}

}  // namespace wharfside
