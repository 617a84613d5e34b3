/*
 * Places a floating panel beside the dock, draws the nub that points at it and cuts the panel's
 * window to card and nub. Placement works in desktop coordinates with y up, while the nub, shape
 * and painting functions work in the view's own coordinates with y down. `cutToShape` sets the
 * window mask that `underlayCutPanel` later reads to decide whether an opaque base is needed.
 * `layOutNow` belongs before the shape is computed, since the shape depends on where the card
 * lies.
 */
#include "widgets/stacks/FloatingPanelFrame.h"

#include <QGuiApplication>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QTransform>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "platform/ScreenGeometry.h"

namespace wharfside {

namespace {

constexpr double kFloatingPanelDockGap = 4;
constexpr double kFloatingPanelScreenInset = 10;
constexpr double kFloatingPanelAnchorGap = 20;

}  // namespace

FloatingPanelFrame floatingPanelFrame(Size size, Point anchor, DockOrientation edge,
                                      const std::optional<Rect>& windowFrame,
                                      const std::optional<Rect>& windowScreenVisible,
                                      const std::optional<Rect>& clampArea) {
    FloatingPanelFrame p;
    const double w = size.width;
    const double h = size.height;
    double x = 0;
    double y = 0;
    const bool vertical = edge == DockOrientation::vertical;
    const bool besideDock = windowFrame && windowScreenVisible;
    if (vertical) {
        y = anchor.y - h / 2;
        // A dock right of its screen's middle gets the panel on its left. With a dock from x =
        // 1860 to 1920, a visible area from 0 to 1860 and a panel 300 wide, 930 < 1890 and x =
        // 1860 - 300 - 4 = 1556.
        if (besideDock && windowScreenVisible->midX() < windowFrame->midX()) {
            x = windowFrame->minX() - w - kFloatingPanelDockGap;
            p.edge = PanelArrowEdge::trailing;
        } else if (besideDock) {
            x = windowFrame->maxX() + kFloatingPanelDockGap;
            p.edge = PanelArrowEdge::leading;
        } else {
            x = anchor.x + kFloatingPanelAnchorGap;
        }
    } else {
        x = anchor.x - w / 2;
        // With y up, this is a dock in the upper half, so the panel hangs below it and the nub
        // sits on top.
        if (besideDock && windowScreenVisible->midY() < windowFrame->midY()) {
            y = windowFrame->minY() - h - kFloatingPanelDockGap;
            p.edge = PanelArrowEdge::top;
        } else if (besideDock) {
            y = windowFrame->maxY() + kFloatingPanelDockGap;
        } else {
            y = anchor.y + kFloatingPanelAnchorGap;
        }
    }
    if (clampArea) {
        const double inset = kFloatingPanelScreenInset;
        // The lower bound is applied last and so wins: a panel 1200 wide in an area from 0 to 1000
        // is first pushed to -210, then back to 10.
        x = std::max(clampArea->minX() + inset, std::min(x, clampArea->maxX() - w - inset));
        y = std::max(clampArea->minY() + inset, std::min(y, clampArea->maxY() - h - inset));
    }
    p.origin = {x, y};
    // Taken after the clamp, so the nub still aims at the anchor when the panel was shifted. With
    // anchor x = 100 and width 400, x goes from -100 to 10 and the offset is 100 - 210 = -110. For
    // a vertical dock the offset counts upwards, but `floatingPanelNubPath` adds it downwards, so
    // the sign differs between the two.
    p.arrowOffset = vertical ? anchor.y - (y + h / 2) : anchor.x - (x + w / 2);
    return p;
}

FloatingPanelFrame floatingPanelFrame(Size size, Point anchor, DockOrientation edge,
                                      const DockStateWindow* screen) {
    std::optional<Rect> frame;
    std::optional<Rect> visible;
    if (screen) {
        // Frame and visible area are set together or not at all; a window without a screen is
        // treated like no window.
        if (const auto info = screen->screen()) {
            frame = screen->frame();
            visible = info->visibleFrame;
        }
    }
    std::optional<Rect> clamp = visible;
    if (!clamp)
        if (const QScreen* primary = QGuiApplication::primaryScreen())
            clamp = platform::ScreenGeometry::current().toGlobal(primary->availableGeometry());
    return floatingPanelFrame(size, anchor, edge, frame, visible, clamp);
}

QPainterPath arrowNubPath(const QRectF& r, double size) {
    QPainterPath path;
    const double tipY = r.bottom() - 3;
    path.moveTo(r.center().x() - size, r.top());
    path.quadTo(r.center().x() - size / 2, tipY, r.center().x(), tipY);
    path.quadTo(r.center().x(), r.bottom(), r.center().x(), tipY);
    path.quadTo(r.center().x() + size / 2, tipY, r.center().x() + size, r.top());
    path.closeSubpath();
    return path;
}

QPainterPath floatingPanelNubPath(const QRectF& card, PanelArrowEdge edge, double offset, double size) {
    // The nub's own frame is 2 x size wide and size deep; it points down before it is turned.
    const QRectF frame(-size, -size / 2, 2 * size, size);
    double angle = 0;
    QPointF centre;
    switch (edge) {
        case PanelArrowEdge::bottom:
            centre = {card.center().x() + offset, card.bottom() + size / 2};
            break;
        case PanelArrowEdge::top:
            centre = {card.center().x() + offset, card.top() - size / 2};
            angle = 180;
            break;
        case PanelArrowEdge::leading:
            centre = {card.left() - size / 2, card.center().y() + offset};
            angle = 90;
            break;
        case PanelArrowEdge::trailing:
            centre = {card.right() + size / 2, card.center().y() + offset};
            angle = -90;
            break;
    }
    QTransform turn;
    // The calls apply to points in reverse: the nub turns about its own centre first, then moves.
    // For the leading side, the middle of its base goes from (0, -size / 2) to (size / 2, 0) and
    // lands exactly on the card's left edge. Swapping the two calls would swing the nub around the
    // view's origin.
    turn.translate(centre.x(), centre.y());
    turn.rotate(angle);
    return turn.map(arrowNubPath(frame, size));
}

void paintFloatingPanelNub(QPainter& painter, const QRectF& card, PanelArrowEdge edge, double offset,
                           double size, const QColor& color) {
    painter.fillPath(floatingPanelNubPath(card, edge, offset, size), color);
}

QRegion floatingPanelShape(const QRectF& card, double radius, PanelArrowEdge edge, double offset,
                           double size) {
    QPainterPath outline;
    outline.addRoundedRect(card, radius, radius);
    // United into one outline, so that card and nub convert to a single polygon. The region has
    // whole-pixel steps, as the polygon is rounded to integer points.
    outline = outline.united(floatingPanelNubPath(card, edge, offset, size));
    return QRegion(outline.toFillPolygon().toPolygon());
}

void layOutNow(QWidget& panel) {
    // Outer layouts first: each gives the widgets it holds the size their own layouts fill.
    std::vector<QWidget*> widgets{&panel};
    // The list grows while it is walked, which is why it goes by index: `push_back` may invalidate
    // iterators. Child windows are left out, along with everything inside them.
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        if (QLayout* layout = widgets[i]->layout()) layout->activate();
        for (QObject* child : widgets[i]->children())
            if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
                widgets.push_back(widget);
    }
}

void underlayCutPanel(QPainter& painter, const QWidget& view, const QColor& base) {
    const QRegion cut = view.window()->mask();
    if (cut.isEmpty()) return;
    painter.save();
    // The mask is in window coordinates, the painter in the view's. For a view at (12, 30), the
    // mask's point (12, 30) becomes (0, 0).
    painter.setClipRegion(cut.translated(-view.mapTo(view.window(), QPoint())));
    painter.fillRect(view.rect(), base);
    painter.restore();
}

void cutToShape(QWidget& panel, const QRegion& shape, const CustomWindow* dock) {
    // Clearing matters as well as setting: a panel cut earlier would otherwise keep its old mask
    // once compositing is on.
    if (dock && dock->platformWindow().isComposited())
        panel.clearMask();
    else
        panel.setMask(shape);
}

}  // namespace wharfside
