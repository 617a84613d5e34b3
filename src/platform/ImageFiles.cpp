/*
 * Scales images into new bitmaps and encodes images as PNG. Writing a file builds on the encoder,
 * so the PNG is complete in memory before the file is touched, and a failed encoding leaves the
 * file alone.
 */
#include "platform/ImageFiles.h"

#include <QBuffer>
#include <QPainter>
#include <cmath>
#include <stdexcept>

#include "platform/AtomicFile.h"

namespace wharfside::IconImage {

QImage resizedImage(const QImage& image, Size points, double scale) {
    if (!std::isfinite(scale)) scale = 2.0;
    scale = std::max(scale, 1.0);
    // Subtracting 1e-9 keeps a product that rounding left a hair above a whole number from gaining
    // a pixel.
    const double w = std::ceil(points.width * scale - 1e-9), h = std::ceil(points.height * scale - 1e-9);
    // Beyond this a bitmap is no icon any more, only memory taken.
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
    // Set after painting, because QPainter would otherwise scale the w × h target by it. Dividing
    // by the points makes up for the rounding: 10 points at 1.25 give 13 pixels and a ratio of
    // 1.3, so the width is still 10 points.
    result.setDevicePixelRatio(w / points.width);
    return result;
}

std::optional<QByteArray> pngData(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || png.isEmpty())
        return std::nullopt;
    return png;
}

void writePNG(const QImage& image, const std::filesystem::path& file) {
    const auto png = pngData(image);
    if (!png) throw std::runtime_error("Failed to create PNG data");
    platform::writeFileAtomically(file,
                                  std::string_view(png->constData(), static_cast<std::size_t>(png->size())));
}

}  // namespace wharfside::IconImage
