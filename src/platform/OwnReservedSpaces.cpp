/*
 * Keeps one reserved strip per owner behind a mutex and, separately, widens a visible frame over
 * given strips, as if they were not reserved. The two parts share no state; the widening works
 * only on its arguments.
 */
#include "platform/OwnReservedSpaces.h"

#include <algorithm>
#include <cmath>

namespace wharfside::platform {

namespace {

// Edges up to one unit apart count as touching, so 80 and 80.6 still match.
constexpr double kTolerance = 1.0;

bool near(double a, double b) {
    return std::abs(a - b) <= kTolerance;
}

}  // namespace

// The owner's address serves only as a key: a second call replaces its strip, and a call without a
// space removes it, or does nothing for an unknown owner.
void OwnReservedSpaces::set(const void* owner, std::optional<ReservedSpace> space) {
    const std::lock_guard lock(mutex_);
    if (space)
        spaces_[owner] = *space;
    else
        spaces_.erase(owner);
}

std::vector<ReservedSpace> OwnReservedSpaces::all() const {
    const std::lock_guard lock(mutex_);
    std::vector<ReservedSpace> result;
    for (const auto& [owner, space] : spaces_) result.push_back(space);
    return result;
}

Rect visibleFrameWithoutOwnStrips(const Rect& visible, const Rect& screenFrame,
                                  const std::vector<ReservedSpace>& ownStrips) {
    // With minY 80 and bottom strips 0 to 30 and 30 to 80, the first pass moves minY to 30 by the
    // second strip, the next pass to 0 by the first, and a third changes nothing and ends the
    // loop.
    double minX = visible.minX(), maxX = visible.maxX(), minY = visible.minY(), maxY = visible.maxY();
    // Strips of docks side by side on one edge: the thickest sets the edge, and once it is taken out
    // a thinner one may set it in turn.
    for (std::size_t pass = 0; pass <= ownStrips.size(); ++pass) {
        bool changed = false;
        for (const auto& strip : ownStrips) {
            const Rect& a = strip.area;
            switch (strip.edge) {
                case ScreenEdge::bottom:
                    // Only a strip that touches the edge from outside moves it: with minY 80, a
                    // strip from 0 to 50 changes nothing, as something else holds that edge. The
                    // other edges mirror this.
                    if (near(minY, a.maxY()) && a.minY() < minY) {
                        // Clamped to the screen, so a strip from -20 to 80 on a screen starting at
                        // 0 gives 0.
                        minY = std::max(screenFrame.minY(), a.minY());
                        changed = true;
                    }
                    break;
                case ScreenEdge::top:
                    if (near(maxY, a.minY()) && a.maxY() > maxY) {
                        maxY = std::min(screenFrame.maxY(), a.maxY());
                        changed = true;
                    }
                    break;
                case ScreenEdge::left:
                    if (near(minX, a.maxX()) && a.minX() < minX) {
                        minX = std::max(screenFrame.minX(), a.minX());
                        changed = true;
                    }
                    break;
                case ScreenEdge::right:
                    if (near(maxX, a.minX()) && a.maxX() > maxX) {
                        maxX = std::min(screenFrame.maxX(), a.maxX());
                        changed = true;
                    }
                    break;
            }
        }
        if (!changed) break;
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace wharfside::platform
