/*
 * Translates between symbol names and `Symbol` values through three constant tables, and draws
 * each symbol from lines, curves and fills. Both lookups walk the tables in the same order and
 * take the first match, so several names may lead to one symbol while a symbol gives back a single
 * name. Drawing first fits a square into the given box, then places points as fractions of that
 * square, so a shape scales with its box. A base pen is prepared once; a case may thin it, switch
 * it off or fill instead. The caller's painter state is saved before the drawing and restored
 * after it, so a case has nothing to clean up.
 */
#include "dock/views/SymbolPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <utility>

namespace wharfside {

namespace {

// The one table `symbolNames` reads, so a row added here also appears in the pickers. Rows follow
// the order of the enum, which becomes the order of the returned list.
constexpr std::pair<Symbol, std::string_view> kNames[] = {
    {Symbol::chevronLeft, "chevron.left"},
    {Symbol::chevronRight, "chevron.right"},
    {Symbol::chevronUp, "chevron.up"},
    {Symbol::chevronDown, "chevron.down"},
    {Symbol::threeLines, "line.3.horizontal"},
    {Symbol::questionMarkCircle, "questionmark.circle"},
    {Symbol::trash, "trash"},
    {Symbol::starFill, "star.fill"},
    {Symbol::checkmark, "checkmark"},
    {Symbol::xmark, "xmark"},
    {Symbol::minus, "minus"},
    {Symbol::arrowsOutward, "arrow.up.left.and.arrow.down.right"},
    {Symbol::arrowClockwise, "arrow.clockwise"},
    {Symbol::rectangleStack, "rectangle.stack"},
    {Symbol::window, "macwindow"},
    {Symbol::eyeSlash, "eye.slash"},
};

// Where a symbol has several rows, the first is the name `symbolName` gives back: "battery.25" is
// read as `battery`, and `battery` is written as "battery.100". Reordering such rows changes what
// is written.
constexpr std::pair<Symbol, std::string_view> kStateNames[] = {
    {Symbol::wifi, "wifi"},
    {Symbol::wifiSlash, "wifi.slash"},
    {Symbol::exclamationTriangle, "exclamationmark.triangle"},
    {Symbol::clockBadgeExclamation, "clock.badge.exclamationmark"},
    {Symbol::checkmarkCircleFill, "checkmark.circle.fill"},
    {Symbol::cpu, "cpu"},
    {Symbol::memoryChip, "memorychip"},
    {Symbol::cubeTransparent, "cube.transparent"},
    {Symbol::battery, "battery.100"},
    {Symbol::battery, "battery.75"},
    {Symbol::battery, "battery.50"},
    {Symbol::battery, "battery.25"},
    {Symbol::battery, "battery.0"},
    {Symbol::batteryBolt, "battery.100.bolt"},
    {Symbol::boltFill, "bolt.fill"},
    {Symbol::powerPlug, "powerplug"},
    {Symbol::powerPlug, "powerplug.fill"},
    {Symbol::paintPalette, "paintpalette"},
    {Symbol::textFormat, "textformat"},
    {Symbol::creditcardFill, "creditcard.fill"},
    {Symbol::exclamationTriangleFill, "exclamationmark.triangle.fill"},
    {Symbol::exclamationCircleFill, "exclamationmark.circle.fill"},
    {Symbol::clockFill, "clock.fill"},
    {Symbol::catFill, "cat.fill"},
    {Symbol::tray, "tray"},
    {Symbol::trayFull, "tray.full"},
    {Symbol::icloud, "icloud"},
    {Symbol::icloudFill, "icloud.fill"},
    // The shelf's.
    {Symbol::icloudSlashFill, "icloud.slash.fill"},
    {Symbol::trayAndArrowDown, "tray.and.arrow.down"},
    {Symbol::folder, "folder"},
    {Symbol::listBullet, "list.bullet"},
    {Symbol::squareGrid, "square.grid.2x2"},
    {Symbol::link, "link"},
    {Symbol::globe, "globe"},
};

// The same first-row rule holds here: "keyboard.fill" is read as `keyboard` and comes back as
// "keyboard", and "wave.3.right" comes back as "dot.radiowaves.right".
constexpr std::pair<Symbol, std::string_view> kDeviceNames[] = {
    {Symbol::keyboard, "keyboard"},
    {Symbol::keyboard, "keyboard.fill"},
    {Symbol::computerMouse, "computermouse"},
    {Symbol::computerMouse, "computermouse.fill"},
    {Symbol::headphones, "headphones"},
    {Symbol::earbuds, "airpods"},
    {Symbol::earbuds, "airpodspro"},
    {Symbol::speaker, "hifispeaker.fill"},
    {Symbol::speaker, "speaker.wave.2.fill"},
    {Symbol::gameController, "gamecontroller"},
    {Symbol::gameController, "gamecontroller.fill"},
    {Symbol::trackpad, "magictrackpad"},
    {Symbol::trackpad, "magictrackpad.fill"},
    {Symbol::radioWaves, "dot.radiowaves.right"},
    {Symbol::radioWaves, "wave.3.right"},
    {Symbol::radioWaves, "wave.3.right.circle"},
    {Symbol::antennaSlash, "antenna.radiowaves.left.and.right.slash"},
};

}  // namespace

// Compares whole names, case included, against one table after another. A name must stand in only
// one row, since a later row with the same text would never be reached.
std::optional<Symbol> symbolNamed(std::string_view name) {
    for (const auto& [symbol, text] : kNames)
        if (text == name) return symbol;
    for (const auto& [symbol, text] : kStateNames)
        if (text == name) return symbol;
    for (const auto& [symbol, text] : kDeviceNames)
        if (text == name) return symbol;
    // `dot` has no row, so it is never returned from here; a caller that wants it for an unknown
    // name has to choose it itself.
    return std::nullopt;
}

// The view points into a string literal, so it stays valid for the whole run and the caller need
// not copy it.
std::string_view symbolName(Symbol symbol) {
    for (const auto& [known, text] : kNames)
        if (known == symbol) return text;
    for (const auto& [known, text] : kStateNames)
        if (known == symbol) return text;
    for (const auto& [known, text] : kDeviceNames)
        if (known == symbol) return text;
    // Of the enumerators only `dot` gets this far; each of the others has a row in one of the
    // tables.
    return {};
}

// The state and accessory tables are left out on purpose: their symbols can be looked up by name
// but are not offered. The views outlive the vector, as they point to literals.
std::vector<std::string_view> symbolNames() {
    std::vector<std::string_view> names;
    for (const auto& [symbol, text] : kNames) names.push_back(text);
    return names;
}

// `weight` scales only the base pen. Cases that set their own pen width ignore it, and so do
// filled shapes, so a heavier weight thickens a chevron but not the trash can.
void paintSymbol(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& color, double weight) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The square takes the shorter side and is centred along the longer one. A box of 24 by 16 at
    // the origin gives s = 16 and a square from (4, 0) to (20, 16).
    const double s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // At s = 20 and weight 1 the stroke is 2.2 wide. At s = 8 it would be 0.88, so the floor of 1
    // takes over and keeps small symbols from fading. Round caps reach half a width past the end
    // points, which is why strokes stop short of the square's edge.
    QPen pen(color, std::max(1.0, s * 0.11 * weight), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Turns fractions of the square into painter coordinates, with (0, 0) at the top left and y
    // growing downwards. In the square from (4, 0) to (20, 16), at(0.5, 0.25) is (12, 4).
    const auto at = [&r](double x, double y) {
        return QPointF(r.left() + x * r.width(), r.top() + y * r.height());
    };
    // One path rather than two lines, so the corner gets the pen's round join and a translucent
    // colour is not laid down twice there. The brush must be empty when this is called: `drawPath`
    // fills an open path as if it were closed, which would turn a chevron into a wedge.
    const auto polyline = [&](QPointF a, QPointF b, QPointF c) {
        QPainterPath path;
        path.moveTo(a), path.lineTo(b), path.lineTo(c);
        painter.drawPath(path);
    };
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a symbol is added without a drawing.
    switch (symbol) {
        case Symbol::chevronLeft:
            polyline(at(0.62, 0.2), at(0.34, 0.5), at(0.62, 0.8));
            break;
        case Symbol::chevronRight:
            // The left chevron mirrored about the middle: 0.62 becomes 0.38 and 0.34 becomes 0.66.
            // Change the two together, or a pair of them on either side of a control looks uneven.
            polyline(at(0.38, 0.2), at(0.66, 0.5), at(0.38, 0.8));
            break;
        case Symbol::chevronUp:
            polyline(at(0.2, 0.62), at(0.5, 0.34), at(0.8, 0.62));
            break;
        case Symbol::chevronDown:
            polyline(at(0.2, 0.38), at(0.5, 0.66), at(0.8, 0.38));
            break;
        case Symbol::threeLines:
            for (double y : {0.3, 0.5, 0.7}) painter.drawLine(at(0.18, y), at(0.82, y));
            break;
        case Symbol::questionMarkCircle: {
            // A thinner stroke than the base one, so the hook and the ring stay apart at small
            // sizes: 1.4 instead of 2.2 at s = 20.
            pen.setWidthF(std::max(1.0, s * 0.07));
            painter.setPen(pen);
            // The inset of 0.06 leaves room for the outer half of the stroke, 0.035, so the ring
            // is not cut off at the square's edge.
            painter.drawEllipse(r.adjusted(s * 0.06, s * 0.06, -s * 0.06, -s * 0.06));
            QPainterPath hook;
            hook.moveTo(at(0.37, 0.38));
            // The first curve bends over the top and down the right side; the second goes on from
            // its end and turns inwards to the stem, ending at 0.6, above the dot.
            hook.cubicTo(at(0.37, 0.2), at(0.65, 0.2), at(0.64, 0.38));
            hook.cubicTo(at(0.63, 0.5), at(0.5, 0.5), at(0.5, 0.6));
            painter.drawPath(hook);
            // From here on shapes are filled and not outlined, so the dot has exactly the radius
            // given, without half a pen width added.
            painter.setBrush(color);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(at(0.5, 0.74), s * 0.045, s * 0.045);
            break;
        }
        case Symbol::trash: {
            pen.setWidthF(std::max(1.0, s * 0.07));
            painter.setPen(pen);
            painter.drawLine(at(0.2, 0.25), at(0.8, 0.25));
            painter.drawLine(at(0.4, 0.25), at(0.42, 0.15)), painter.drawLine(at(0.42, 0.15), at(0.58, 0.15));
            painter.drawLine(at(0.58, 0.15), at(0.6, 0.25));
            QPainterPath can;
            // The can is left open at the top, where the lid line at 0.25 already closes it. Its
            // sides lean inwards, from 0.27 at the lid to 0.32 at the base.
            can.moveTo(at(0.27, 0.25)), can.lineTo(at(0.32, 0.85)), can.lineTo(at(0.68, 0.85)),
                can.lineTo(at(0.73, 0.25));
            painter.drawPath(can);
            for (double x : {0.42, 0.58}) painter.drawLine(at(x, 0.38), at(x, 0.72));
            break;
        }
        case Symbol::starFill: {
            QPainterPath star;
            // Ten corners, 36 degrees apart, alternate between the outer and the inner radius. The
            // first points straight up, as y grows downwards: i = 0 gives (0.5, 0.08), and i = 1
            // gives about (0.61, 0.38), the notch to its right.
            for (int i = 0; i < 10; ++i) {
                const double radius = i % 2 == 0 ? 0.45 : 0.19;
                const double angle = -M_PI / 2 + i * M_PI / 5;
                // The centre is lowered to 0.53 because a star reaches less far down than up: its
                // top is 0.45 above the centre, its two feet only about 0.36 below it.
                const QPointF p = at(0.5 + radius * std::cos(angle), 0.53 + radius * std::sin(angle));
                // The first corner has to be a move. A line added to an empty path would start
                // from the painter's origin and drag a spike across the drawing.
                i == 0 ? star.moveTo(p) : star.lineTo(p);
            }
            star.closeSubpath();
            painter.fillPath(star, color);
            break;
        }
        case Symbol::checkmark:
            polyline(at(0.2, 0.52), at(0.42, 0.74), at(0.8, 0.28));
            break;
        case Symbol::xmark:
            painter.drawLine(at(0.25, 0.25), at(0.75, 0.75));
            painter.drawLine(at(0.75, 0.25), at(0.25, 0.75));
            break;
        case Symbol::minus:
            painter.drawLine(at(0.22, 0.5), at(0.78, 0.5));
            break;
        case Symbol::arrowsOutward:
            painter.drawLine(at(0.22, 0.22), at(0.44, 0.44));
            polyline(at(0.22, 0.46), at(0.22, 0.22), at(0.46, 0.22));
            // The second arrow is the first turned half a circle about the centre, so each
            // coordinate is one minus its partner: 0.22 and 0.78, 0.44 and 0.56.
            painter.drawLine(at(0.78, 0.78), at(0.56, 0.56));
            polyline(at(0.54, 0.78), at(0.78, 0.78), at(0.78, 0.54));
            break;
        case Symbol::arrowClockwise: {
            const QRectF ring(at(0.2, 0.2), at(0.8, 0.8));
            QPainterPath arc;
            // Moves to the start of the arc first, because `arcTo` would otherwise join the
            // current point to it with a straight line. Angles are in degrees, counterclockwise
            // from three o'clock: from 75 through 285 the arc ends at 360, leaving the gap at the
            // upper right.
            arc.arcMoveTo(ring, 75);
            arc.arcTo(ring, 75, 285);
            painter.drawPath(arc);
            // The head at the top end, pointing the way the hands of a clock go.
            const QPointF tip = arc.pointAtPercent(0);
            // The path starts at the 75 degree end, so its first point is the arrow's tip. The
            // arms are offsets from that point and not positions in the square, hence the scaling
            // by `s` instead of `at`.
            polyline(tip + QPointF(-0.14 * s, -0.12 * s), tip, tip + QPointF(-0.14 * s, 0.12 * s));
            break;
        }
        case Symbol::rectangleStack:
            painter.drawRoundedRect(QRectF(at(0.14, 0.36), at(0.86, 0.84)), s * 0.06, s * 0.06);
            painter.drawLine(at(0.22, 0.26), at(0.78, 0.26));
            painter.drawLine(at(0.3, 0.16), at(0.7, 0.16));
            break;
        case Symbol::window:
            painter.drawRoundedRect(QRectF(at(0.12, 0.2), at(0.88, 0.8)), s * 0.08, s * 0.08);
            painter.drawLine(at(0.12, 0.36), at(0.88, 0.36));
            break;
        case Symbol::eyeSlash: {
            QPainterPath eye;
            eye.moveTo(at(0.1, 0.5));
            // A quadratic curve gets only halfway to its control point, so the lids peak at 0.31
            // and 0.69, not at 0.12 and 0.88.
            eye.quadTo(at(0.5, 0.12), at(0.9, 0.5));
            eye.quadTo(at(0.5, 0.88), at(0.1, 0.5));
            painter.drawPath(eye);
            painter.drawEllipse(r.center(), s * 0.12, s * 0.12);
            painter.drawLine(at(0.18, 0.16), at(0.82, 0.84));
            break;
        }
        case Symbol::wifi:
        case Symbol::wifiSlash: {
            // Three arcs over a dot, opening upwards.
            for (const double radius : {0.5, 0.34, 0.18}) {
                // The rings share the dot's centre at (0.5, 0.8), low in the square, because only
                // their upper parts are drawn.
                const QRectF ring(at(0.5 - radius, 0.8 - radius), at(0.5 + radius, 0.8 + radius));
                QPainterPath arc;
                // From 40 degrees through 100 to 140, so the arc is centred on straight up.
                arc.arcMoveTo(ring, 40);
                arc.arcTo(ring, 40, 100);
                painter.drawPath(arc);
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(at(0.5, 0.8), s * 0.07, s * 0.07);
            if (symbol == Symbol::wifiSlash) {
                // Switching the painter to no pen left the local `pen` as it was, so the slash can
                // take it up again in the same width as the arcs.
                painter.setPen(pen);
                painter.drawLine(at(0.15, 0.15), at(0.85, 0.85));
            }
            break;
        }
        case Symbol::cpu: {
            pen.setWidthF(std::max(1.0, s * 0.07));
            painter.setPen(pen);
            painter.drawRoundedRect(QRectF(at(0.26, 0.26), at(0.74, 0.74)), s * 0.06, s * 0.06);
            painter.drawRect(QRectF(at(0.4, 0.4), at(0.6, 0.6)));
            // Each position is used on all four sides by swapping x and y, which gives twelve
            // pins. They end at 0.26 and start at 0.74, the edges of the body.
            for (const double along : {0.36, 0.5, 0.64}) {
                painter.drawLine(at(along, 0.1), at(along, 0.26)),
                    painter.drawLine(at(along, 0.74), at(along, 0.9));
                painter.drawLine(at(0.1, along), at(0.26, along)),
                    painter.drawLine(at(0.74, along), at(0.9, along));
            }
            break;
        }
        case Symbol::memoryChip: {
            pen.setWidthF(std::max(1.0, s * 0.07));
            painter.setPen(pen);
            painter.drawRoundedRect(QRectF(at(0.1, 0.28), at(0.9, 0.64)), s * 0.05, s * 0.05);
            for (const double x : {0.24, 0.38, 0.52, 0.66, 0.8}) painter.drawLine(at(x, 0.64), at(x, 0.78));
            painter.drawRect(QRectF(at(0.24, 0.38), at(0.44, 0.54))),
                painter.drawRect(QRectF(at(0.56, 0.38), at(0.76, 0.54)));
            break;
        }
        case Symbol::cubeTransparent: {
            pen.setWidthF(std::max(1.0, s * 0.07));
            painter.setPen(pen);
            painter.drawRect(QRectF(at(0.16, 0.34), at(0.66, 0.84)));
            // The second square is the first moved by 0.18 to the right and up. The four lines
            // below join matching corners, so moving one square means moving their ends too.
            painter.drawRect(QRectF(at(0.34, 0.16), at(0.84, 0.66)));
            painter.drawLine(at(0.16, 0.34), at(0.34, 0.16)),
                painter.drawLine(at(0.66, 0.34), at(0.84, 0.16));
            painter.drawLine(at(0.16, 0.84), at(0.34, 0.66)),
                painter.drawLine(at(0.66, 0.84), at(0.84, 0.66));
            break;
        }
        case Symbol::battery:
        case Symbol::batteryBolt: {
            pen.setWidthF(std::max(1.0, s * 0.07));
            painter.setPen(pen);
            painter.drawRoundedRect(QRectF(at(0.08, 0.3), at(0.82, 0.7)), s * 0.08, s * 0.08);
            // The outline is finished before the brush is set; otherwise the case would be filled
            // solid and hide what is drawn inside it.
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawRoundedRect(QRectF(at(0.86, 0.42), at(0.93, 0.58)), s * 0.02, s * 0.02);
            // The inner block keeps 0.07 from the outline on each side. Half the outline's stroke
            // takes 0.035 of that and the rest stays as a visible gap. The bolt takes the block's
            // place, since in the same colour it would vanish on top of it.
            if (symbol == Symbol::battery)
                painter.drawRoundedRect(QRectF(at(0.15, 0.37), at(0.75, 0.63)), s * 0.04, s * 0.04);
            else
                painter.drawPolygon(QPolygonF({at(0.5, 0.34), at(0.32, 0.52), at(0.46, 0.52), at(0.4, 0.66),
                                               at(0.58, 0.48), at(0.44, 0.48)}));
            break;
        }
        case Symbol::boltFill:
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawPolygon(QPolygonF({at(0.58, 0.08), at(0.22, 0.56), at(0.48, 0.56), at(0.4, 0.92),
                                           at(0.78, 0.42), at(0.52, 0.42)}));
            break;
        case Symbol::powerPlug: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawRoundedRect(QRectF(at(0.26, 0.3), at(0.74, 0.62)), s * 0.08, s * 0.08);
            painter.drawRect(QRectF(at(0.34, 0.1), at(0.42, 0.3))),
                painter.drawRect(QRectF(at(0.58, 0.1), at(0.66, 0.3)));
            // The cord needs a stroke again, and as the base pen was not thinned here, it is the
            // only part that follows `weight`.
            painter.setPen(pen);
            painter.drawLine(at(0.5, 0.62), at(0.5, 0.9));
            break;
        }
        case Symbol::paintPalette: {
            pen.setWidthF(std::max(1.0, s * 0.07));
            painter.setPen(pen);
            // Drawn while the brush is still empty, so the palette is an outline; the brush set
            // afterwards fills only the dots.
            painter.drawEllipse(r.adjusted(s * 0.1, s * 0.12, -s * 0.1, -s * 0.12));
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            for (const QPointF dot : {at(0.34, 0.4), at(0.5, 0.3), at(0.66, 0.4), at(0.36, 0.6)})
                painter.drawEllipse(dot, s * 0.05, s * 0.05);
            break;
        }
        case Symbol::textFormat:
            pen.setWidthF(std::max(1.0, s * 0.07));
            painter.setPen(pen);
            polyline(at(0.1, 0.8), at(0.32, 0.2), at(0.54, 0.8));
            // At a height of 0.6 the slanted legs stand at about 0.17 and 0.47, so the bar from
            // 0.18 to 0.46 meets them without sticking out.
            painter.drawLine(at(0.18, 0.6), at(0.46, 0.6));
            painter.drawEllipse(QRectF(at(0.6, 0.5), at(0.86, 0.8)));
            painter.drawLine(at(0.86, 0.48), at(0.86, 0.8));
            break;
        case Symbol::exclamationTriangle: {
            QPainterPath triangle;
            triangle.moveTo(at(0.5, 0.12)), triangle.lineTo(at(0.9, 0.86)), triangle.lineTo(at(0.1, 0.86));
            triangle.closeSubpath();
            painter.drawPath(triangle);
            painter.drawLine(at(0.5, 0.4), at(0.5, 0.6));
            // A point is drawn as a round spot as wide as the pen, because the pen has round caps.
            // It therefore grows with `weight` along with the bar above it.
            painter.drawPoint(at(0.5, 0.74));
            break;
        }
        case Symbol::clockBadgeExclamation:
            // The face is moved left of the middle and ends at 0.74, to leave room for the
            // exclamation mark at 0.86.
            painter.drawEllipse(at(0.42, 0.55), s * 0.32, s * 0.32);
            polyline(at(0.42, 0.36), at(0.42, 0.55), at(0.56, 0.62));
            painter.drawLine(at(0.86, 0.12), at(0.86, 0.3));
            painter.drawPoint(at(0.86, 0.42));
            break;
        case Symbol::checkmarkCircleFill: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(r.center(), s * 0.45, s * 0.45);
            // The tick is painted on in white whatever `color` is, not cut out as in the filled
            // shapes below.
            QPen mark(Qt::white, std::max(1.0, s * 0.1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(mark);
            // The brush still holds the disc's colour, and `polyline` would fill the inside of the
            // tick with it.
            painter.setBrush(Qt::NoBrush);
            polyline(at(0.3, 0.52), at(0.45, 0.66), at(0.72, 0.36));
            break;
        }
        case Symbol::creditcardFill:
        case Symbol::exclamationTriangleFill:
        case Symbol::exclamationCircleFill:
        case Symbol::clockFill: {
            // A filled shape with its marks cut out, so they show what lies beneath.
            const auto box = [&at](double x0, double y0, double x1, double y1) {
                QPainterPath path;
                path.addRect(QRectF(at(x0, y0), at(x1, y1)));
                return path;
            };
            QPainterPath shape;
            QPainterPath marks;
            if (symbol == Symbol::creditcardFill) {
                shape.addRoundedRect(QRectF(at(0.06, 0.2), at(0.94, 0.8)), s * 0.08, s * 0.08);
                // The stripe runs over the card's full width, so the cut parts the card into two
                // pieces. The small rectangle lies in the lower one.
                marks = box(0.06, 0.32, 0.94, 0.44).united(box(0.16, 0.6, 0.42, 0.68));
            } else if (symbol == Symbol::exclamationTriangleFill) {
                shape.moveTo(at(0.5, 0.1)), shape.lineTo(at(0.94, 0.88)), shape.lineTo(at(0.06, 0.88));
                shape.closeSubpath();
                marks = box(0.455, 0.38, 0.545, 0.64);
                marks.addEllipse(at(0.5, 0.76), s * 0.05, s * 0.05);
            } else {
                shape.addEllipse(r.center(), s * 0.46, s * 0.46);
                if (symbol == Symbol::exclamationCircleFill) {
                    marks = box(0.455, 0.22, 0.545, 0.58);
                    marks.addEllipse(at(0.5, 0.72), s * 0.055, s * 0.055);
                } else {
                    // The two hands overlap around the centre. They are united because a path
                    // holding both would, under the default odd-even rule, count the overlap as
                    // outside and leave a filled square where they meet.
                    marks = box(0.46, 0.2, 0.54, 0.54).united(box(0.46, 0.46, 0.74, 0.54));
                }
            }
            painter.fillPath(shape.subtracted(marks), color);
            break;
        }
        case Symbol::catFill: {
            // A sitting cat's head: a round face with two pointed ears, the eyes cut out.
            QPainterPath head;
            // The face spans 0.14 to 0.86 across and 0.28 to 0.88 down. The lower corners of both
            // ears lie inside it, so the union shows no gap between ear and head.
            head.addEllipse(at(0.5, 0.58), s * 0.36, s * 0.3);
            QPainterPath ears;
            ears.moveTo(at(0.17, 0.5)), ears.lineTo(at(0.2, 0.12)), ears.lineTo(at(0.45, 0.32));
            ears.closeSubpath();
            ears.moveTo(at(0.83, 0.5)), ears.lineTo(at(0.8, 0.12)), ears.lineTo(at(0.55, 0.32));
            ears.closeSubpath();
            QPainterPath eyes;
            eyes.addEllipse(at(0.38, 0.55), s * 0.05, s * 0.065);
            eyes.addEllipse(at(0.62, 0.55), s * 0.05, s * 0.065);
            // The eyes are taken away last, after head and ears have become one shape, so that
            // they are holes through which the background shows.
            painter.fillPath(head.united(ears).subtracted(eyes), color);
            break;
        }
        case Symbol::tray:
        case Symbol::trayFull:
        case Symbol::trayAndArrowDown: {
            // An open box seen from the front, its rim dipping in the middle; full, two sheets in it;
            // with the arrow, open above the rim and an arrow coming down into it.
            const bool arrow = symbol == Symbol::trayAndArrowDown;
            pen.setWidthF(std::max(1.0, s * 0.07));
            painter.setPen(pen);
            QPainterPath box;
            // With the arrow, the path starts at the rim and stays open, giving only the two short
            // sides and the floor. The walls above 0.6 would otherwise box the arrow in.
            if (arrow) {
                box.moveTo(at(0.12, 0.6));
            } else {
                box.moveTo(at(0.22, 0.3)), box.lineTo(at(0.12, 0.6));
            }
            box.lineTo(at(0.12, 0.82)), box.lineTo(at(0.88, 0.82)), box.lineTo(at(0.88, 0.6));
            // The comma keeps both calls under the condition. Closing the path draws the top edge
            // from 0.78 back to 0.22.
            if (!arrow) box.lineTo(at(0.78, 0.3)), box.closeSubpath();
            painter.drawPath(box);
            QPainterPath rim;
            // The rim's ends, at 0.12 and 0.88, are the points where the sides of the box begin to
            // slope, so the two paths meet there.
            rim.moveTo(at(0.12, 0.6)), rim.lineTo(at(0.36, 0.6)), rim.lineTo(at(0.4, 0.68));
            rim.lineTo(at(0.6, 0.68)), rim.lineTo(at(0.64, 0.6)), rim.lineTo(at(0.88, 0.6));
            painter.drawPath(rim);
            if (symbol == Symbol::trayFull)
                for (const double y : {0.42, 0.52}) painter.drawLine(at(0.3, y), at(0.7, y));
            if (arrow) {
                painter.drawLine(at(0.5, 0.1), at(0.5, 0.5));
                // The tip at 0.51 stays above the dip of the rim at 0.68, so arrow and tray read
                // as separate shapes.
                polyline(at(0.36, 0.37), at(0.5, 0.51), at(0.64, 0.37));
            }
            break;
        }
        case Symbol::icloud:
        case Symbol::icloudFill:
        case Symbol::icloudSlashFill: {
            // Three bumps on a flat base.
            QPainterPath cloud;
            cloud.addEllipse(at(0.34, 0.58), s * 0.2, s * 0.17);
            cloud.addEllipse(at(0.55, 0.46), s * 0.24, s * 0.22);
            cloud.addEllipse(at(0.72, 0.6), s * 0.16, s * 0.15);
            // The block runs between the centres of the outer bumps down to 0.75, which is also
            // their lowest point (0.58 + 0.17 and 0.6 + 0.15). That makes the base flat without a
            // step; moving a bump means matching this edge again.
            cloud.addRect(QRectF(at(0.34, 0.5), at(0.72, 0.75)));
            // The bumps overlap: as one shape, not cut out where two meet.
            cloud.setFillRule(Qt::WindingFill);
            // Drops the edges inside the cloud, so the outlined variant strokes only its contour.
            // The fill rule has to be set before this, since it decides what counts as inside.
            cloud = cloud.simplified();
            if (symbol == Symbol::icloudSlashFill) {
                // The filled cloud cut by a gap, with the slash drawn through the gap.
                QPainterPathStroker gap;
                // The gap is 0.2 wide and the slash 0.08, which leaves a clear strip of 0.06 on
                // either side of it.
                gap.setWidth(s * 0.2);
                gap.setCapStyle(Qt::FlatCap);
                QPainterPath line;
                line.moveTo(at(0.16, 0.14)), line.lineTo(at(0.86, 0.9));
                painter.fillPath(cloud.subtracted(gap.createStroke(line)), color);
                pen.setWidthF(std::max(1.0, s * 0.08));
                painter.setPen(pen);
                painter.drawLine(at(0.16, 0.14), at(0.86, 0.9));
            } else if (symbol == Symbol::icloudFill) {
                painter.fillPath(cloud, color);
            } else {
                pen.setWidthF(std::max(1.0, s * 0.07));
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(cloud);
            }
            break;
        }
        case Symbol::folder: {
            // A folder seen from the front, its tab on the upper left.
            pen.setWidthF(std::max(1.0, s * 0.07));
            painter.setPen(pen);
            QPainterPath shape;
            shape.moveTo(at(0.1, 0.78)), shape.lineTo(at(0.1, 0.24)), shape.lineTo(at(0.38, 0.24));
            shape.lineTo(at(0.46, 0.34)), shape.lineTo(at(0.9, 0.34)), shape.lineTo(at(0.9, 0.78));
            // Closing the path draws the bottom edge, from 0.9 back to 0.1.
            shape.closeSubpath();
            painter.drawPath(shape);
            painter.drawLine(at(0.1, 0.44), at(0.9, 0.44));
            break;
        }
        case Symbol::listBullet:
            // Three dots, each before a line.
            for (const double y : {0.28, 0.5, 0.72}) {
                painter.drawLine(at(0.38, y), at(0.82, y));
                // The dot needs a fill and no pen, the line the reverse. Saving and restoring
                // inside the loop gives the next line its stroke back.
                painter.save();
                painter.setPen(Qt::NoPen);
                painter.setBrush(color);
                painter.drawEllipse(at(0.2, y), s * 0.06, s * 0.06);
                painter.restore();
            }
            break;
        // Each square is 0.26 wide, from 0.18 to 0.44 and from 0.56 to 0.82, with 0.12 between
        // them and equal margins outside.
        case Symbol::squareGrid:
            // Four rounded squares, two by two.
            for (const double x : {0.18, 0.56})
                for (const double y : {0.18, 0.56})
                    painter.drawRoundedRect(QRectF(at(x, y), at(x + 0.26, y + 0.26)), s * 0.05, s * 0.05);
            break;
        case Symbol::link: {
            // Two chain links crossing the square's diagonal.
            pen.setWidthF(std::max(1.0, s * 0.08));
            painter.setPen(pen);
            // From here the origin is the square's centre and the x axis runs up to the right, so
            // `at` must not be used any more in this case. The final restore undoes the transform.
            painter.translate(r.center());
            painter.rotate(-45);
            const double w = s * 0.5, h = s * 0.26;
            // The first link runs from -0.45 to 0.05 of `s` along the turned axis and the second
            // from -0.05 to 0.45, so they overlap by 0.1 about the centre. A corner radius of half
            // the height makes the ends semicircles.
            painter.drawRoundedRect(QRectF(-w * 0.9, -h / 2, w, h), h / 2, h / 2);
            painter.drawRoundedRect(QRectF(-w * 0.1, -h / 2, w, h), h / 2, h / 2);
            break;
        }
        case Symbol::globe: {
            const QPointF c = r.center();
            const double radius = s * 0.42;
            pen.setWidthF(std::max(1.0, s * 0.07));
            painter.setPen(pen);
            painter.drawEllipse(c, radius, radius);
            // The same height as the outer circle but less than half its width, so it touches the
            // circle at both poles and reads as a meridian.
            painter.drawEllipse(c, radius * 0.45, radius);
            painter.drawLine(QPointF(c.x() - radius, c.y()), QPointF(c.x() + radius, c.y()));
            painter.drawLine(QPointF(c.x(), c.y() - radius), QPointF(c.x(), c.y() + radius));
            break;
        }
        case Symbol::keyboard: {
            // A flat board with three rows of keys and a space bar.
            pen.setWidthF(std::max(1.0, s * 0.06));
            painter.setPen(pen);
            painter.drawRoundedRect(QRectF(at(0.06, 0.26), at(0.94, 0.76)), s * 0.07, s * 0.07);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            for (int row = 0; row < 2; ++row)
                for (int key = 0; key < 6; ++key) {
                    // Two rows of six keys, the second shifted by 0.04. Its last key starts at
                    // 0.15 + 0.6 + 0.04 = 0.79 and ends at 0.86, inside the board's edge at 0.94.
                    const double x = 0.15 + key * 0.12 + row * 0.04, y = 0.34 + row * 0.12;
                    painter.drawRect(QRectF(at(x, y), at(x + 0.07, y + 0.07)));
                }
            painter.drawRect(QRectF(at(0.3, 0.6), at(0.7, 0.67)));
            break;
        }
        case Symbol::computerMouse: {
            // An upright rounded body with the split between the buttons.
            pen.setWidthF(std::max(1.0, s * 0.07));
            painter.setPen(pen);
            // The radius is half the body's width of 0.4, so top and bottom are full semicircles.
            painter.drawRoundedRect(QRectF(at(0.3, 0.1), at(0.7, 0.9)), s * 0.2, s * 0.2);
            painter.drawLine(at(0.5, 0.14), at(0.5, 0.38));
            painter.drawLine(at(0.32, 0.38), at(0.68, 0.38));
            break;
        }
        case Symbol::headphones: {
            // The band over the head and a cup on either side.
            pen.setWidthF(std::max(1.0, s * 0.08));
            painter.setPen(pen);
            // `drawArc` counts in sixteenths of a degree, unlike `arcTo`. The upper half of this
            // square ends at a height of 0.48, exactly where the two side lines take over.
            painter.drawArc(QRectF(at(0.16, 0.14), at(0.84, 0.82)), 0, 180 * 16);
            painter.drawLine(at(0.16, 0.48), at(0.16, 0.7));
            painter.drawLine(at(0.84, 0.48), at(0.84, 0.7));
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawRoundedRect(QRectF(at(0.12, 0.52), at(0.32, 0.86)), s * 0.06, s * 0.06);
            painter.drawRoundedRect(QRectF(at(0.68, 0.52), at(0.88, 0.86)), s * 0.06, s * 0.06);
            break;
        }
        case Symbol::earbuds: {
            // Two buds, each a round head on a short stem.
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            for (const double x : {0.3, 0.7}) {
                painter.drawEllipse(at(x, 0.34), s * 0.15, s * 0.15);
                // The stem starts at 0.36, well inside the head, which reaches down to 0.49, so
                // the two join without a notch.
                painter.drawRoundedRect(QRectF(at(x - 0.05, 0.36), at(x + 0.05, 0.84)), s * 0.05, s * 0.05);
            }
            break;
        }
        case Symbol::speaker: {
            // A cabinet with a small and a large driver.
            painter.setPen(Qt::NoPen);
            QPainterPath cabinet;
            cabinet.addRoundedRect(QRectF(at(0.24, 0.08), at(0.76, 0.92)), s * 0.08, s * 0.08);
            QPainterPath drivers;
            drivers.addEllipse(at(0.5, 0.27), s * 0.08, s * 0.08);
            drivers.addEllipse(at(0.5, 0.62), s * 0.17, s * 0.17);
            painter.fillPath(cabinet.subtracted(drivers), color);
            painter.setBrush(color);
            // Put back into the hole of radius 0.17 after the cut, leaving an open ring 0.11 wide
            // around it.
            painter.drawEllipse(at(0.5, 0.62), s * 0.06, s * 0.06);
            break;
        }
        case Symbol::gameController: {
            // A rounded pad with a cross on the left and two buttons on the right.
            QPainterPath pad;
            pad.addRoundedRect(QRectF(at(0.06, 0.3), at(0.94, 0.74)), s * 0.2, s * 0.2);
            QPainterPath controls;
            controls.addRect(QRectF(at(0.2, 0.48), at(0.4, 0.56)));
            controls.addRect(QRectF(at(0.26, 0.42), at(0.34, 0.62)));
            // The buttons' centres are about 0.16 apart and their radii add up to 0.09, so they
            // stay two separate holes.
            controls.addEllipse(at(0.66, 0.46), s * 0.045, s * 0.045);
            controls.addEllipse(at(0.77, 0.57), s * 0.045, s * 0.045);
            painter.fillPath(pad.subtracted(controls.simplified()), color);
            break;
        }
        case Symbol::trackpad: {
            // A wide rounded pad.
            pen.setWidthF(std::max(1.0, s * 0.07));
            painter.setPen(pen);
            painter.drawRoundedRect(QRectF(at(0.12, 0.2), at(0.88, 0.8)), s * 0.1, s * 0.1);
            break;
        }
        case Symbol::radioWaves: {
            // A dot sending three arcs to the right.
            pen.setWidthF(std::max(1.0, s * 0.07));
            painter.setPen(pen);
            // The arcs share the dot's centre at (0.3, 0.5) and run from -50 to 50 degrees, in
            // sixteenths. The widest reaches 0.72, so the dot is placed left of the middle to
            // balance them.
            for (const double radius : {0.18, 0.3, 0.42})
                painter.drawArc(QRectF(at(0.3 - radius, 0.5 - radius), at(0.3 + radius, 0.5 + radius)),
                                -50 * 16, 100 * 16);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(at(0.3, 0.5), s * 0.07, s * 0.07);
            break;
        }
        case Symbol::antennaSlash: {
            // A mast between waves on both sides, struck through.
            pen.setWidthF(std::max(1.0, s * 0.07));
            painter.setPen(pen);
            painter.drawLine(at(0.5, 0.4), at(0.5, 0.88));
            for (const double radius : {0.16, 0.3}) {
                const QRectF arc(at(0.5 - radius, 0.4 - radius), at(0.5 + radius, 0.4 + radius));
                // This arc runs from 140 to 220 degrees, centred on the left; the next runs from
                // -40 to 40, centred on the right. Both are centred on the top of the mast.
                painter.drawArc(arc, 140 * 16, 80 * 16);
                painter.drawArc(arc, -40 * 16, 80 * 16);
            }
            painter.drawLine(at(0.14, 0.14), at(0.86, 0.86));
            break;
        }
        case Symbol::dot:
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(r.center(), s * 0.3, s * 0.3);
            break;
    }
    // Gives the caller back its pen, brush, render hints and transform, so each case must leave
    // the switch by `break` and not return early.
    painter.restore();
}

}  // namespace wharfside
