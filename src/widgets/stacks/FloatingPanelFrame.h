#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QRegion>
#include <optional>

#include "model/DockOptions.h"
#include "platform/Geometry.h"

class QPainter;
class QWidget;

namespace wharfside {

class CustomWindow;
class DockStateWindow;

// The side of a floating panel that carries its nub: the one facing the dock.
enum class PanelArrowEdge { top, leading, bottom, trailing };

// Where a floating panel beside a dock goes: its origin (desktop coordinates, y up), the side of
// its nub and the nub's shift from the middle of that side towards the anchor.
struct FloatingPanelFrame {
    Point origin;
    PanelArrowEdge edge = PanelArrowEdge::bottom;
    double arrowOffset = 0;
};

// A panel of `size` beside the dock window whose frame and screen's usable area are given (both, or
// neither: then 20 from the anchor, nub at the bottom), 4 off the dock across its axis, centred on
// the anchor along it, then kept 10 inside `clampArea` when there is one (the low sides win when the
// panel is larger). Pure; any thread.
FloatingPanelFrame floatingPanelFrame(Size size, Point anchor, DockOrientation edge,
                                      const std::optional<Rect>& windowFrame,
                                      const std::optional<Rect>& windowScreenVisible,
                                      const std::optional<Rect>& clampArea);
// The same beside a dock window (none: by the anchor alone), clamped to the usable area of its
// screen, else of the primary screen. Main thread.
FloatingPanelFrame floatingPanelFrame(Size size, Point anchor, DockOrientation edge,
                                      const DockStateWindow* screen);

// The small pointed tab of a floating panel in `rect` (y down): its base of 2 x `size` along the
// top edge, its rounded tip at the bottom.
QPainterPath arrowNubPath(const QRectF& rect, double size);
// The nub of `size` outside the card's side `edge`, moved `offset` from the side's middle (along x
// for top and bottom, along the view's y for the sides).
QPainterPath floatingPanelNubPath(const QRectF& card, PanelArrowEdge edge, double offset, double size);
void paintFloatingPanelNub(QPainter& painter, const QRectF& card, PanelArrowEdge edge, double offset,
                           double size, const QColor& color);
// What a floating panel is of its window: its card (its corners rounded by `radius`) and its nub.
// Without a compositing manager the panel's window is cut to them, so that the clear room around the
// card and beside the nub is not drawn black.
QRegion floatingPanelShape(const QRectF& card, double radius, PanelArrowEdge edge, double offset,
                           double size);
// Cuts a panel's window to `shape` (its own points) unless a compositing manager draws the dock the
// panel belongs to, which blends the clear room with what lies beneath; without a dock, always.
void cutToShape(QWidget& panel, const QRegion& shape, const CustomWindow* dock);
// Lays out a panel and everything in it for the size it was just given, before it shows: the shape
// of its card is read from where its layouts place the card, and a view new to the panel has not been
// laid out yet.
void layOutNow(QWidget& panel);
// Where a panel is cut to its shape, no compositing manager blends its translucent fills (a tinted
// nub, the edges of what is drawn smooth) with what lies beneath, and they would show dark: the view
// lays its part of the shape with `base` first, opaque. Elsewhere it does nothing.
void underlayCutPanel(QPainter& painter, const QWidget& view, const QColor& base);

}  // namespace wharfside
