/*
 * Draws small symbols by name, trying three sources in order: shapes built here from lines and
 * curves, the shared named symbols, then icons from the desktop theme, with a plain dot when none
 * of them has the name. The first two take the caller's tint, while theme icons keep their own
 * colours. Both the pixmap function and the view go through the same paint function, so a name
 * resolves alike in either. The name tables are constant, and a name is resolved again at each
 * paint.
 */
#include "ui/widgetpicker/WidgetSymbol.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "controls/NamedSymbol.h"
#include "platform/FileIcons.h"

namespace wharfside {

namespace {

enum class Shape { plus, arrowRight, magnifier, shieldCheck, shieldExclamation, shield };

// Matches the whole name, case included; an unknown name gives nullopt, which sends the caller on
// to the next source.
std::optional<Shape> shapeNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, Shape> shapes[] = {
        {"plus", Shape::plus},
        {"arrow.right", Shape::arrowRight},
        {"magnifyingglass", Shape::magnifier},
        {"checkmark.shield.fill", Shape::shieldCheck},
        {"exclamationmark.shield.fill", Shape::shieldExclamation},
        {"lock.shield", Shape::shield},
    };
    for (const auto& [text, shape] : shapes)
        if (text == name) return shape;
    return std::nullopt;
}

// Coordinates are fractions of the box, so a shape scales with it. Stroke widths come from the
// box's width alone, which suits the square that paintWidgetSymbol passes. The painter's pen and
// brush are left changed; the caller saves and restores them.
void paintShape(QPainter& painter, Shape shape, const QRectF& r, const QColor& color) {
    const auto at = [&r](double x, double y) {
        return QPointF(r.left() + x * r.width(), r.top() + y * r.height());
    };
    const double s = r.width();
    // The stroke is 11% of the side but at least 1 unit, so small symbols stay visible: a side of
    // 32 gives 3.52, while a side of 8 would give 0.88 and is raised to 1.
    QPen pen(color, std::max(1.0, s * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (shape) {
        case Shape::plus:
            painter.drawLine(at(0.5, 0.15), at(0.5, 0.85));
            painter.drawLine(at(0.15, 0.5), at(0.85, 0.5));
            return;
        case Shape::arrowRight:
            painter.drawLine(at(0.15, 0.5), at(0.85, 0.5));
            painter.drawLine(at(0.85, 0.5), at(0.58, 0.23));
            painter.drawLine(at(0.85, 0.5), at(0.58, 0.77));
            return;
        case Shape::magnifier:
            painter.drawEllipse(QRectF(at(0.12, 0.12), at(0.66, 0.66)));
            painter.drawLine(at(0.6, 0.6), at(0.88, 0.88));
            return;
        case Shape::shieldCheck:
        case Shape::shieldExclamation:
        case Shape::shield: {
            // The outline runs from the top centre down the right side to the bottom tip and back
            // up the left. The left points mirror the right ones around 0.5 (0.88 with 0.12, 0.72
            // with 0.28), so change them in pairs.
            QPainterPath outline;
            outline.moveTo(at(0.5, 0.06));
            outline.lineTo(at(0.88, 0.2));
            outline.cubicTo(at(0.88, 0.6), at(0.72, 0.82), at(0.5, 0.94));
            outline.cubicTo(at(0.28, 0.82), at(0.12, 0.6), at(0.12, 0.2));
            outline.closeSubpath();
            if (shape == Shape::shield) {
                painter.setPen(
                    QPen(color, std::max(1.0, s * 0.08), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.drawPath(outline);
                return;
            }
            // The filled shields have no outline stroke; their mark is drawn afterwards in white,
            // whatever the tint, so it must follow the fill.
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawPath(outline);
            painter.setPen(
                QPen(Qt::white, std::max(1.0, s * 0.1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            if (shape == Shape::shieldCheck) {
                painter.drawLine(at(0.33, 0.5), at(0.46, 0.63));
                painter.drawLine(at(0.46, 0.63), at(0.69, 0.36));
            } else {
                painter.drawLine(at(0.5, 0.28), at(0.5, 0.56));
                // With a round cap, a point is painted as a dot as wide as the pen, which makes
                // the lower part of the exclamation mark.
                painter.drawPoint(at(0.5, 0.72));
            }
            return;
        }
    }
}

// Returns the first candidate the icon theme can supply, so the order of names in the table is the
// order of preference. A null icon means that the name has no candidates or that none was found.
QIcon themedIcon(std::string_view name) {
    platform::preferFullIconTheme();
    for (const std::string& theme : themeNamesForWidgetSymbol(name)) {
        const QIcon icon = QIcon::fromTheme(QString::fromStdString(theme));
        if (!icon.isNull()) return icon;
    }
    return {};
}

}  // namespace

std::vector<std::string> themeNamesForWidgetSymbol(std::string_view name) {
    struct Entry {
        std::string_view symbol;
        std::vector<std::string> themes;
    };
    // Built once, on the first call; callers get a copy of an entry's list.
    static const std::vector<Entry> kThemes = {
        {"clock.fill", {"appointment-soon", "preferences-system-time"}},
        {"wifi", {"network-wireless"}},
        {"creditcard.fill", {"x-office-spreadsheet"}},
        {"folder.fill", {"folder"}},
        {"folder.fill.badge.plus", {"folder-new", "folder"}},
        {"dock.rectangle", {"user-desktop"}},
        {"pawprint.fill", {"face-smile", "applications-games"}},
        {"link", {"insert-link", "emblem-web"}},
        {"tray", {"folder-download", "folder"}},
        {"icloud.and.arrow.up", {"folder-remote", "network-server"}},
        {"sportscourt.fill", {"applications-games"}},
        {"timer", {"document-open-recent", "appointment-soon"}},
        {"cpu", {"utilities-system-monitor", "computer"}},
        {"memorychip", {"application-x-firmware", "drive-harddisk"}},
        {"cube.transparent", {"applications-graphics", "video-display"}},
        {"battery.100", {"battery-full", "battery"}},
        {"hand.tap.fill", {"input-touchpad", "input-mouse"}},
        {"hand.tap", {"input-touchpad", "input-mouse"}},
        {"music.note", {"audio-x-generic"}},
        {"wave.3.right.circle", {"bluetooth-active", "bluetooth", "network-wireless"}},
        {"rectangle.on.rectangle", {"preferences-system-windows", "window-new"}},
        {"flask.fill", {"applications-science"}},
        {"puzzlepiece.extension", {"application-x-addon"}},
    };
    // Names drawn in the tint report no theme names, even if the table were to list them. This
    // keeps the answer in step with paintWidgetSymbol, which tries the tinted sources first.
    if (isTintedWidgetSymbol(name)) return {};
    for (const auto& entry : kThemes)
        if (entry.symbol == name) return entry.themes;
    return {};
}

// Must cover the same sources that paintWidgetSymbol tries before the theme; a tinted source added
// to one has to be added to the other.
bool isTintedWidgetSymbol(std::string_view name) {
    return shapeNamed(name) || isNamedSymbol(name);
}

void paintWidgetSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& tint) {
    const double side = std::min(box.width(), box.height());
    // The largest centred square in the box, so symbols are not stretched: a box 40 wide and 24
    // high gives a side of 24, starting 8 from the left edge.
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (const auto shape = shapeNamed(name)) {
        paintShape(painter, *shape, square, tint);
    } else if (!paintNamedSymbol(painter, name, square, tint)) {
        if (const QIcon icon = themedIcon(name); !icon.isNull()) {
            // Icons are painted into whole-number rectangles. toAlignedRect rounds outwards, so
            // with a fractional box the icon's area can reach slightly past the square.
            icon.paint(&painter, square.toAlignedRect());
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(tint);
            // The last resort is a dot with a radius of a fifth of the side, so an unknown name
            // still shows something: a side of 20 gives a dot 8 across.
            painter.drawEllipse(square.center(), side * 0.2, side * 0.2);
        }
    }
    painter.restore();
}

QPixmap widgetSymbolPixmap(std::string_view name, int side, const QColor& tint, double devicePixelRatio) {
    // The side is in logical pixels and the buffer in physical ones: 24 at a ratio of 1.5 gives
    // 36. The minimum of 1 avoids a null pixmap, which cannot be painted on.
    const int pixels = std::max(1, static_cast<int>(std::lround(side * devicePixelRatio)));
    QPixmap pixmap(pixels, pixels);
    // A new pixmap's contents are uninitialised, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is changed further and returned.
        QPainter painter(&pixmap);
        paintWidgetSymbol(painter, name, QRectF(0, 0, pixels, pixels), tint);
    }
    // Set only after painting: with the ratio already in place the painter would work in logical
    // units, and a box measured in physical pixels would overrun the pixmap.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

WidgetSymbolView::WidgetSymbolView(std::string symbol, int side, QColor tint, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), tint_(tint) {
    setFixedSize(side, side);
    // Mouse events pass through to the widget beneath, so a symbol placed on a clickable parent
    // does not swallow its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WidgetSymbolView::setSymbol(std::string symbol, QColor tint) {
    symbol_ = std::move(symbol);
    tint_ = tint;
    // Schedules a repaint; the fixed size stays as the constructor set it.
    update();
}

void WidgetSymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintWidgetSymbol(painter, symbol_, QRectF(rect()), tint_);
}

}  // namespace wharfside
