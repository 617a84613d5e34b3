/*
 * Turns symbol names into drawings, icons and pixmaps. A name is looked up first among the shapes
 * drawn here and then among the dock's symbols, and the icon and pixmap functions both end in the
 * same paint function. Icons go through an engine that keeps the name and a guarded pointer to a
 * widget, so the colour is chosen when the icon is painted and not when it is made.
 */
#include "controls/NamedSymbol.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <string>

#include "dock/views/SymbolPainter.h"

namespace wharfside {

namespace {

enum class Shape { leftRight, upDown, diagonal, topHalf, bottomHalf, leftHalf, rightHalf, lock, stethoscope };

// The match is exact and case-sensitive; none means that the name may still belong to the dock's
// symbols.
std::optional<Shape> shapeNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, Shape> shapes[] = {
        {"arrow.left.and.right", Shape::leftRight},
        {"arrow.up.and.down", Shape::upDown},
        {"arrow.up.left.and.arrow.down.right", Shape::diagonal},
        {"rectangle.tophalf.inset.filled", Shape::topHalf},
        {"rectangle.bottomhalf.inset.filled", Shape::bottomHalf},
        {"rectangle.lefthalf.inset.filled", Shape::leftHalf},
        {"rectangle.righthalf.inset.filled", Shape::rightHalf},
        {"lock.fill", Shape::lock},
        {"stethoscope", Shape::stethoscope},
    };
    for (const auto& [text, shape] : shapes)
        if (text == name) return shape;
    return std::nullopt;
}

// A line from a to b with an open arrow head at each end.
void doubleArrow(QPainter& painter, QPointF a, QPointF b, double head) {
    painter.drawLine(a, b);
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    // Points that coincide give no direction, and the division below would be by zero.
    if (length <= 0) return;
    // u is the unit vector from a to b and n the one at right angles to it. Each arm runs `head`
    // along the line and `head` to the side, so it stands at 45 degrees. From (0,0) to (10,0) with
    // a head of 2, the arms at a end at (2,2) and (2,-2), and those at b, where the direction is
    // turned round, at (8,2) and (8,-2).
    const QPointF u = d / length, n(-u.y(), u.x());
    for (const auto& [tip, dir] : {std::pair{a, u}, std::pair{b, -u}}) {
        painter.drawLine(tip, tip + (dir + n) * head);
        painter.drawLine(tip, tip + (dir - n) * head);
    }
}

// Expects a square: lengths such as pen width and corner radii are taken from the width alone,
// while points are fractions of both sides. It changes pen and brush without restoring them, which
// is left to the caller.
void paintShape(QPainter& painter, Shape shape, const QRectF& r, const QColor& color) {
    const double s = r.width();
    const auto at = [&r](double x, double y) {
        return QPointF(r.left() + x * r.width(), r.top() + y * r.height());
    };
    // The line grows with the symbol but never gets thinner than 1: a side of 20 gives 1.8, a side
    // of 10 would give 0.9 and gets 1.
    QPen pen(color, std::max(1.0, s * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (shape) {
        case Shape::leftRight:
            doubleArrow(painter, at(0.1, 0.5), at(0.9, 0.5), s * 0.16);
            return;
        case Shape::upDown:
            doubleArrow(painter, at(0.5, 0.1), at(0.5, 0.9), s * 0.16);
            return;
        case Shape::diagonal:
            doubleArrow(painter, at(0.18, 0.18), at(0.82, 0.82), s * 0.2);
            return;
        case Shape::topHalf:
        case Shape::bottomHalf:
        case Shape::leftHalf:
        case Shape::rightHalf: {
            const QRectF outer(at(0.08, 0.18), at(0.92, 0.82));
            painter.drawRoundedRect(outer, s * 0.1, s * 0.1);
            const double inset = s * 0.12;
            // The filled part starts as the inset interior and loses the half across from its
            // name. With a side of 100 the outline spans 8 to 92 by 18 to 82 and the interior 20
            // to 80 by 30 to 70; for the top half its bottom then moves up to 50.
            QRectF half = outer.adjusted(inset, inset, -inset, -inset);
            if (shape == Shape::topHalf) half.setBottom(half.center().y());
            if (shape == Shape::bottomHalf) half.setTop(half.center().y());
            if (shape == Shape::leftHalf) half.setRight(half.center().x());
            if (shape == Shape::rightHalf) half.setLeft(half.center().x());
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawRoundedRect(half, s * 0.04, s * 0.04);
            return;
        }
        case Shape::stethoscope: {
            // Two ear tubes joined in a bow, the tube down from it and round to the chest piece.
            painter.drawLine(at(0.22, 0.14), at(0.22, 0.36));
            painter.drawLine(at(0.58, 0.14), at(0.58, 0.36));
            // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock.
            // Starting at 180 degrees and sweeping 180 draws the lower half, whose ends at height
            // 0.36 meet the two tubes.
            painter.drawArc(QRectF(at(0.22, 0.18), at(0.58, 0.54)), 180 * 16, 180 * 16);
            QPainterPath tube(at(0.40, 0.54));
            // The curve ends at (0.78, 0.66), the lowest point of the chest piece's circle.
            tube.cubicTo(at(0.40, 0.92), at(0.78, 0.92), at(0.78, 0.66));
            painter.drawPath(tube);
            painter.drawEllipse(QRectF(at(0.67, 0.44), at(0.89, 0.66)));
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            for (const double x : {0.22, 0.58}) painter.drawEllipse(at(x, 0.12), s * 0.06, s * 0.06);
            return;
        }
        case Shape::lock: {
            // The upper half of the ellipse ends at height 0.35, where two short lines carry the
            // shackle down to the body at 0.45.
            painter.drawArc(QRectF(at(0.3, 0.1), at(0.7, 0.6)), 0, 180 * 16);
            painter.drawLine(at(0.3, 0.35), at(0.3, 0.45));
            painter.drawLine(at(0.7, 0.35), at(0.7, 0.45));
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawRoundedRect(QRectF(at(0.2, 0.45), at(0.8, 0.9)), s * 0.06, s * 0.06);
            return;
        }
    }
}

// Paints the symbol afresh for each request, so no size or colour is stored.
class NamedSymbolEngine final : public QIconEngine {
  public:
    NamedSymbolEngine(std::string name, QPointer<const QWidget> source)
        : name_(std::move(name)), source_(std::move(source)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // The guarded pointer turns null when the widget is destroyed, so an icon that outlives
        // its widget falls back to the application's palette.
        const QPalette palette = source_ ? source_->palette() : QApplication::palette();
        const QColor color = mode == QIcon::Disabled ? palette.color(QPalette::Disabled, QPalette::ButtonText)
                                                     : palette.color(QPalette::Active, QPalette::ButtonText);
        paintNamedSymbol(*painter, name_, rect, color);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // A new pixmap's content is undefined until it is filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    QIconEngine* clone() const override { return new NamedSymbolEngine(name_, source_); }

  private:
    std::string name_;
    QPointer<const QWidget> source_;
};

}  // namespace

bool isNamedSymbol(std::string_view name) {
    return shapeNamed(name) || symbolNamed(name);
}

bool paintNamedSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color) {
    if (const auto shape = shapeNamed(name)) {
        // The shape painter leaves its own pen, brush and render hint behind; saving here keeps
        // them from the caller.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // The largest centred square: a box of 40 by 20 gives a side of 20 that starts 10 from the
        // left.
        const double s = std::min(box.width(), box.height());
        paintShape(painter, *shape, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s), color);
        painter.restore();
        return true;
    }
    if (const auto symbol = symbolNamed(name)) {
        paintSymbol(painter, *symbol, box, color);
        return true;
    }
    return false;
}

QIcon namedSymbolIcon(std::string_view name, const QWidget* paletteSource) {
    if (!isNamedSymbol(name)) return {};
    // QIcon takes ownership of the engine. The name is copied into a string because the view may
    // not outlive this call.
    return QIcon(new NamedSymbolEngine(std::string(name), paletteSource));
}

QPixmap namedSymbolPixmap(std::string_view name, int side, const QColor& color) {
    QPixmap pixmap(side * 2, side * 2);
    // Set before the painter opens, so that it works in logical units: a side of 16 gives 32
    // pixels, yet the symbol is drawn in a box of 16. An unknown name leaves the pixmap
    // transparent.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintNamedSymbol(painter, name, QRectF(0, 0, side, side), color);
    return pixmap;
}

}  // namespace wharfside
