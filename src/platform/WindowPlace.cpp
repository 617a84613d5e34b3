/*
 * Sorts frames reported by the window system into answers to the last request, late answers to
 * earlier ones, and moves of its own. Giving a frame pushes the previous one onto a bounded
 * history, which reports are then matched against.
 */
#include "platform/WindowPlace.h"

#include <algorithm>
#include <cmath>

namespace wharfside::platform {

namespace {

bool samePixels(const Rect& a, const Rect& b) {
    const auto near = [](double p, double q) { return std::fabs(p - q) <= 0.5; };
    return near(a.minX(), b.minX()) && near(a.maxX(), b.maxX()) && near(a.minY(), b.minY()) &&
           near(a.maxY(), b.maxY());
}

}  // namespace

void WindowPlace::give(const Rect& frame) {
    if (place_ && !samePixels(*place_, frame)) {
        earlier_.push_back(*place_);
        if (earlier_.size() > kRemembered) earlier_.pop_front();
    }
    place_ = frame;
}

bool WindowPlace::reported(const Rect& frame) {
    // Tested before the history, because a frame may be in both: after giving A, B, A, a report of
    // A settles the place.
    if (place_ && samePixels(*place_, frame)) {
        // Every request is answered now.
        earlier_.clear();
        lagging_ = false;
        return true;
    }
    if (std::any_of(earlier_.begin(), earlier_.end(), [&](const Rect& r) { return samePixels(r, frame); })) {
        lagging_ = true;
        return false;
    }
    // A frame matching no request is the window system's own change, so it becomes the place and
    // the history is dropped.
    place_ = frame;
    earlier_.clear();
    lagging_ = false;
    return true;
}

}  // namespace wharfside::platform
