#include "dock/views/IconImage.h"

#include <QPainter>
#include <cmath>

#include "dock/views/IconMetrics.h"
#include "platform/FileIcons.h"

namespace wharfside::IconImage {

QImage resizedImage(const QImage& image, Size points, double scale) {
    if (!std::isfinite(scale)) scale = 2.0;
    scale = std::max(scale, 1.0);
    const double w = std::ceil(points.width * scale - 1e-9), h = std::ceil(points.height * scale - 1e-9);
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0 || w > 16384 || h > 16384 ||
        image.isNull())
        return image;
    QImage result(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull()) return image;
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, w, h), image);
    painter.end();
    result.setDevicePixelRatio(w / points.width);
    return result;
}

QImage tintedImage(const QImage& image, const Color& color) {
    if (image.isNull()) return image;
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(image.devicePixelRatio());
    result.fill(QColor::fromRgbF(color.red, color.green, color.blue, color.alpha));
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QPoint(0, 0), image);
    return result;
}

QImage baseIconImage(const DockItem& item, platform::FileIcons& icons) {
    if (item.type == DockItemType::application && !item.customIconId)
        return icons.highResolutionIcon(item.path);
    if (!item.icon || item.icon->isNull()) return {};
    if (item.type == DockItemType::folder && item.iconTintColor)
        if (const auto tint = Color::fromHexString(*item.iconTintColor))
            return tintedImage(*item.icon, *tint);
    return *item.icon;
}

QImage renderDisplayIcon(const QImage& base, double displaySize, double pixelScale) {
    if (base.isNull()) return {};
    return resizedImage(base, Size{displaySize, displaySize}, pixelScale);
}

}  // namespace wharfside::IconImage
