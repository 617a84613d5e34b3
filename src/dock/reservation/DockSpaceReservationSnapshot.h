#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/DockOptions.h"
#include "platform/Geometry.h"

namespace wharfside {

// Thickness of the reserved strip along each edge of a screen's visible frame; 0 where none.
struct ScreenInsets {
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
    friend bool operator==(const ScreenInsets&, const ScreenInsets&) = default;
};

// The strips fixed docks reserve on one screen and what they leave free.
struct ScreenReservation {
    std::string screenID;  // the screen's enhanced stable id
    ScreenInsets insets;
    // As the first eligible dock of the screen saw it.
    Rect visibleFrame;
    Rect availableFrame;
    // Bottom, top, left, right, each only where its inset is positive; adjacent bands share a corner.
    std::vector<Rect> reservedBands;
    friend bool operator==(const ScreenReservation&, const ScreenReservation&) = default;
};

// What one dock window contributes, read on the main thread.
struct DockInput {
    std::optional<DockEdge> edge;
    Rect frame;
    std::optional<std::string> screenID;
    std::optional<Rect> screenVisibleFrame;
    bool modeIsFixed = false;
    bool actsAsDesktopWidget = false;
    bool isVisible = false;
    bool isHidden = false;
    bool hideOnWindowHover = false;

    // Only visible fixed docks on an edge of a known screen reserve.
    bool isEligible() const;
    // From the edge of the screen's visible frame to the far side of the window; 0 when that is
    // negative or not a number, and for an input that is not eligible.
    double stripThickness() const;
    friend bool operator==(const DockInput&, const DockInput&) = default;
};

// The reserved strips of every screen at one moment: a plain value, copied to other threads.
struct DockSpaceReservationSnapshot {
    std::int64_t revision = 0;
    // One per screen with a positive inset, by screen id ascending.
    std::vector<ScreenReservation> reservations;
    bool activeOnDrag = false;
    // The primary screen's maxY: converts top-left based window positions, y = R - top - height.
    double coordinateReferenceMaxY = 0;

    // The free frame of the first reservation of that screen; none when it has no reservation.
    std::optional<Rect> availableFrame(const std::string& screenID) const;

    // The strips of the eligible inputs, screen by screen; a screen keeps at least
    // `minimumAvailableDimension` of free width and height. The list may be empty.
    static DockSpaceReservationSnapshot build(std::int64_t revision, const std::vector<DockInput>& inputs,
                                              bool activeOnDrag, double coordinateReferenceMaxY,
                                              double minimumAvailableDimension);
    friend bool operator==(const DockSpaceReservationSnapshot&,
                           const DockSpaceReservationSnapshot&) = default;
};

// The reservation whose visible frame the frame overlaps most; the earlier on equal overlaps, none
// when it only touches or misses every screen.
std::optional<ScreenReservation> reservationWithLargestOverlap(
    const Rect& frame, const std::vector<ScreenReservation>& reservations);

}  // namespace wharfside
