#include "dock/reservation/DockSpaceReservationSnapshot.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "dock/screens/DockScreens.h"

namespace wharfside {

namespace {

// The strips of one screen while a snapshot is built.
struct Builder {
    std::string screenID;
    Rect visibleFrame;
    ScreenInsets insets;

    std::optional<ScreenReservation> makeReservation(double minimumAvailableDimension) const {
        const auto positive = [](double value) { return value > 0; };  // false for NaN too
        const double t = insets.top, b = insets.bottom, l = insets.left, r = insets.right;
        if (!positive(t) && !positive(b) && !positive(l) && !positive(r)) return std::nullopt;
        const Rect& v = visibleFrame;
        const auto atLeast = [&](double value) {
            return std::isnan(value) || value < minimumAvailableDimension ? minimumAvailableDimension : value;
        };
        ScreenReservation reservation;
        reservation.screenID = screenID;
        reservation.insets = insets;
        reservation.visibleFrame = v;
        reservation.availableFrame =
            Rect(v.minX() + l, v.minY() + b, atLeast(v.width() - l - r), atLeast(v.height() - b - t));
        if (positive(b)) reservation.reservedBands.emplace_back(v.minX(), v.minY(), v.width(), b);
        if (positive(t)) reservation.reservedBands.emplace_back(v.minX(), v.maxY() - t, v.width(), t);
        if (positive(l)) reservation.reservedBands.emplace_back(v.minX(), v.minY(), l, v.height());
        if (positive(r)) reservation.reservedBands.emplace_back(v.maxX() - r, v.minY(), r, v.height());
        return reservation;
    }
};

}  // namespace

bool DockInput::isEligible() const {
    return modeIsFixed && edge && !actsAsDesktopWidget && !hideOnWindowHover && isVisible && !isHidden &&
           screenID && screenVisibleFrame;
}

double DockInput::stripThickness() const {
    if (!isEligible()) return 0;
    const Rect& f = frame;
    const Rect& v = *screenVisibleFrame;
    double t = 0;
    switch (*edge) {
        case DockEdge::left:
            t = f.maxX() - v.minX();
            break;
        case DockEdge::right:
            t = v.maxX() - f.minX();
            break;
        case DockEdge::top:
            t = v.maxY() - f.minY();
            break;
        case DockEdge::bottom:
            t = f.maxY() - v.minY();
            break;
    }
    return std::isnan(t) || t < 0 ? 0 : t;
}

std::optional<Rect> DockSpaceReservationSnapshot::availableFrame(const std::string& screenID) const {
    for (const auto& reservation : reservations)
        if (reservation.screenID == screenID) return reservation.availableFrame;
    return std::nullopt;
}

DockSpaceReservationSnapshot DockSpaceReservationSnapshot::build(std::int64_t revision,
                                                                 const std::vector<DockInput>& inputs,
                                                                 bool activeOnDrag,
                                                                 double coordinateReferenceMaxY,
                                                                 double minimumAvailableDimension) {
    // Ordered by screen id, the order the reservations are listed in.
    std::map<std::string, Builder> builders;
    for (const auto& input : inputs) {
        if (!input.isEligible()) continue;
        auto [entry, created] = builders.try_emplace(*input.screenID);
        Builder& builder = entry->second;
        if (created) {
            builder.screenID = *input.screenID;
            builder.visibleFrame = *input.screenVisibleFrame;
        }
        // Several docks on one edge reserve the thickest of them.
        const double t = input.stripThickness();
        double* inset = nullptr;
        switch (*input.edge) {
            case DockEdge::left:
                inset = &builder.insets.left;
                break;
            case DockEdge::right:
                inset = &builder.insets.right;
                break;
            case DockEdge::top:
                inset = &builder.insets.top;
                break;
            case DockEdge::bottom:
                inset = &builder.insets.bottom;
                break;
        }
        *inset = std::max(*inset, t);
    }
    DockSpaceReservationSnapshot snapshot;
    snapshot.revision = revision;
    snapshot.activeOnDrag = activeOnDrag;
    snapshot.coordinateReferenceMaxY = coordinateReferenceMaxY;
    for (const auto& [id, builder] : builders)
        if (auto reservation = builder.makeReservation(minimumAvailableDimension))
            snapshot.reservations.push_back(std::move(*reservation));
    return snapshot;
}

std::optional<ScreenReservation> reservationWithLargestOverlap(
    const Rect& frame, const std::vector<ScreenReservation>& reservations) {
    const ScreenReservation* best = nullptr;
    double bestArea = 0;
    for (const auto& reservation : reservations) {
        // Strictly larger only: the earlier reservation keeps an equal overlap.
        const double area = intersectionArea(frame, reservation.visibleFrame);
        if (area > bestArea) {
            best = &reservation;
            bestArea = area;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

}  // namespace wharfside
