/*
 * Works out a new origin for a frame whose size changes, measured from the reference frame, and
 * leaves the proposed size alone. The way in is anchoredOrigin: it hands a dock in notch mode to
 * notchOrigin and otherwise picks the edge to keep from the orientation, the collapse mode and the
 * kind of change. Y grows upwards here, so maxY is the top edge and minY the bottom. No state is
 * kept between calls.
 */
#include "dock/window/FrameAnchoring.h"

#include <cmath>

#include "model/NativeDockManager.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

const platform::Log anchoringLog{"Anchor"}, anchorContentSizeLog{"AnchorContentSize"};

bool moved(double a, double b) {
    return std::fabs(a - b) > FrameAnchoring::kChangeTolerance;
}

}  // namespace

Point FrameAnchoring::notchOrigin(const DockState& state, const Rect& reference, const Rect& proposed) {
    Point origin = proposed.origin;
    const double w = proposed.size.width, h = proposed.size.height;
    // With exactly the same size the proposed origin stands, so a plain move is not pulled back to
    // the reference. This comparison has no tolerance, unlike moved().
    if (w == reference.size.width && h == reference.size.height) return origin;
    // A dock without a pinned edge is treated as pinned to the top.
    const DockEdge edge = state.pinnedEdge().value_or(DockEdge::top);
    switch (edge) {
        case DockEdge::top:
            // With a reference top of 1000 and a new height of 60, y becomes 940.
            origin.y = reference.maxY() - h;
            break;
        case DockEdge::bottom:
            origin.y = reference.minY();
            break;
        case DockEdge::right:
            origin.x = reference.maxX() - w;
            break;
        case DockEdge::left:
            origin.x = reference.minX();
            break;
    }
    // The first switch set the axis across the edge; the second sets the one along it, so they
    // never write the same coordinate. Centred on a reference middle of 200, a new width of 300
    // starts at x 50.
    const bool horizontal = edge == DockEdge::top || edge == DockEdge::bottom;
    switch (state.edgeAlignment()) {
        case DockEdgeAlignment::leading:
            if (horizontal)
                origin.x = reference.minX();
            else
                origin.y = reference.maxY() - h;
            break;
        case DockEdgeAlignment::center:
            if (horizontal)
                origin.x = reference.midX() - w / 2;
            else
                origin.y = reference.midY() - h / 2;
            break;
        case DockEdgeAlignment::trailing:
            if (horizontal)
                origin.x = reference.maxX() - w;
            else
                origin.y = reference.minY();
            break;
    }
    return origin;
}

Point FrameAnchoring::anchoredOrigin(const DockState& state, const Rect& reference, const Rect& proposed,
                                     Change change) {
    if (state.layoutMode() == DockLayoutMode::notch) return notchOrigin(state, reference, proposed);
    const bool contentSize = change == Change::contentSize;
    const platform::Log& log = contentSize ? anchorContentSizeLog : anchoringLog;
    const std::string tag = change == Change::animatedFrame ? " (animated)" : "";
    Point origin = proposed.origin;
    const double w = proposed.size.width, h = proposed.size.height;
    const bool heightChanged = moved(h, reference.size.height);
    if (state.orientation() == DockOrientation::vertical) {
        // A vertical dock of unchanged height keeps the proposed origin; x is not touched anywhere
        // in this branch.
        if (!heightChanged) return origin;
        if (state.collapseMode() == CollapseMode::topToBottom) {
            // A height going from 400 to 300 under a top edge at 500 gives y 200, where the
            // reference had 100.
            origin.y = reference.maxY() - h;
            if (moved(origin.y, proposed.origin.y))
                log.info("Vertical topToBottom" + tag + ": preserving top edge, y from " +
                         shortestDoubleText(proposed.origin.y) + " to " + shortestDoubleText(origin.y));
        } else if (state.collapseMode() == CollapseMode::bottomToTop) {
            origin.y = reference.minY();
            if (moved(origin.y, proposed.origin.y))
                log.info("Vertical bottomToTop" + tag +
                         ": preserving bottom edge at y=" + shortestDoubleText(reference.minY()));
        }
        return origin;
    }
    if (contentSize && !heightChanged) return origin;
    if (heightChanged) {
        origin.y = reference.minY();
        if (moved(origin.y, proposed.origin.y))
            log.info((contentSize ? "Horizontal" : "Horizontal height change") + tag +
                     ": preserving Y from " + shortestDoubleText(proposed.origin.y) + " to " +
                     shortestDoubleText(reference.minY()));
    }
    if (state.collapseMode() != CollapseMode::rightToLeft) return origin;
    if (contentSize) {
        // Right edges are compared here, not widths: with the reference ending at 800, a proposed
        // x of 500 and width of 280 ends at 780, so x becomes 520.
        if (std::fabs(proposed.maxX() - reference.maxX()) > kRightEdgeTolerance) {
            origin.x = reference.maxX() - w;
            log.info("Horizontal rightToLeft: anchoring right edge to x=" + shortestDoubleText(origin.x));
        }
    } else if (moved(w, reference.size.width)) {
        origin.x = reference.maxX() - w;
        if (moved(origin.x, proposed.origin.x))
            log.info("Horizontal rightToLeft" + tag +
                     ": preserving right edge at x=" + shortestDoubleText(origin.x));
    }
    return origin;
}

}  // namespace wharfside
