#include "dock/views/IconImage.h"

#include <QPainter>
#include <cmath>

#include "dock/views/IconMetrics.h"
#include "platform/FileIcons.h"

namespace wharfside::IconImage {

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
