#pragma once

#include <optional>

namespace wharfside {

// Whether a dock stays hidden under other windows: it hides at once, shows again only after it has
// been clear for `quietPeriod`, and never hides while the user works with it or within a reveal hold.
struct DockWindowOverlapDecision {
    static constexpr double quietPeriod = 0.35;

    bool isSuppressed = false;
    // Uptime at which the overlap was first seen gone while suppressed; only while a reveal waits.
    std::optional<double> clearSince;
    // Until this uptime the dock stays visible whatever covers it.
    double revealUntil = 0;

    // The new `isSuppressed`.
    bool update(bool isOverlapping, bool isForcedVisible, double now);
    friend bool operator==(const DockWindowOverlapDecision&, const DockWindowOverlapDecision&) = default;
};

// The fade between shown (1) and hidden (0): 0.18 s out, 0.22 s in, none when motion is reduced.
double overlapFadeDuration(double target, bool reduceMotion);
// The value `elapsed` seconds into a fade from `start` to `target`: smoothstep of the progress.
double overlapFadeValue(double start, double target, double elapsed, double duration);

}  // namespace wharfside
