/*
 * Picks the picture an item shows, tints it for a folder with a readable tint colour, and scales
 * it for the display; a null picture comes out as a null image.
 */
#include "dock/views/IconImage.h"

#include <QPainter>
#include <cmath>

#include "dock/views/IconMetrics.h"

namespace wharfside::IconImage {

QImage tintedImage(const QImage& image, const Color& color) {
    if (image.isNull()) return image;
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    // With the source's own pixel ratio, drawing at the origin covers the result exactly.
    result.setDevicePixelRatio(image.devicePixelRatio());
    result.fill(QColor::fromRgbF(color.red, color.green, color.blue, color.alpha));
    QPainter painter(&result);
    // DestinationIn keeps the filled colour in proportion to the picture's alpha: its own colours
    // disappear, while a half-transparent edge stays half transparent.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QPoint(0, 0), image);
    return result;
}

bool showsPathIcon(const DockItem& item) {
    return (item.type == DockItemType::application && !item.customIconId) || !item.icon ||
           item.icon->isNull();
}

QImage baseIconImage(const DockItem& item, const QImage& pathIcon) {
    const QImage& picture = showsPathIcon(item) ? pathIcon : *item.icon;
    if (picture.isNull()) return {};
    if (item.type == DockItemType::folder && item.iconTintColor)
        if (const auto tint = Color::fromHexString(*item.iconTintColor)) return tintedImage(picture, *tint);
    return picture;
}

QImage renderDisplayIcon(const QImage& base, double displaySize, double pixelScale) {
    if (base.isNull()) return {};
    return resizedImage(base, Size{displaySize, displaySize}, pixelScale);
}

}  // namespace wharfside::IconImage
