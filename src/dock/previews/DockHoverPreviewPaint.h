#pragma once

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <string>

#include "dock/previews/DockHoverPreviewViews.h"
#include "dock/views/SymbolPainter.h"

// The measures, colours and fonts the hover preview's cards, rows and header draw with.
namespace wharfside::hoverpreview {

inline constexpr double kGridSpacing = 10;
inline constexpr double kCardTitleGap = 8;
inline constexpr double kCardTitleHeight = 24;
inline constexpr double kCardRadius = 10;
inline constexpr double kImageInset = 6;
inline constexpr double kOverlayInset = 8;
inline constexpr double kRowSpacing = 4;
inline constexpr double kRowPadding = 6;
inline constexpr double kRowGap = 8;
inline constexpr double kMinimumListWidth = 240;
inline constexpr double kButtonSize = 16;
inline constexpr double kButtonSpacing = 6;
inline constexpr double kBadgeSpacing = 6;

inline QColor white(double opacity) {
    return QColor::fromRgbF(1, 1, 1, opacity);
}

inline QColor black(double opacity) {
    return QColor::fromRgbF(0, 0, 0, opacity);
}

inline QColor accent(double opacity) {
    QColor color = QApplication::palette().color(QPalette::Highlight);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

inline QFont systemFont(double pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setWeight(weight);
    return font;
}

// The platform's text styles in pixel sizes.
inline QFont headlineFont() {
    return systemFont(13, QFont::DemiBold);
}
inline QFont captionFont() {
    return systemFont(11);
}
inline QFont caption2Font(QFont::Weight weight = QFont::Normal) {
    return systemFont(10, weight);
}

inline void drawSymbol(QPainter& painter, const std::string& name, const QRectF& box, const QColor& color,
                       double weight = 1.0) {
    paintSymbol(painter, symbolNamed(name).value_or(Symbol::dot), box, color, weight);
}

// The image scaled to fit the box with its aspect kept, centred in it.
inline QRectF fitted(const QImage& image, const QRectF& box) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return box;
    const double scale = std::min(box.width() / image.width(), box.height() / image.height());
    const QSizeF size(image.width() * scale, image.height() * scale);
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                  size.height());
}

inline double imageOpacity(const DockHoverPreviewWindow& window) {
    if (window.isHidden) return 0.45;
    if (window.isMinimized) return 0.68;
    return 1.0;
}

inline QPainterPath roundedPath(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace wharfside::hoverpreview
