#pragma once

#include <QImage>

#include "model/DockItem.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/ImageFiles.h"

namespace wharfside {

// The picture of a dock item and its rendering into a bitmap for the display.
namespace IconImage {

// `resizedImage`, `pngData` and `writePNG` come from platform/ImageFiles.h, where the icon library
// reaches them too.

// The image's silhouette in the colour: the colour wherever the image is opaque.
QImage tintedImage(const QImage& image, const Color& color);

// Whether the item shows the desktop's picture of its path: applications and files without a custom
// icon, and any item that keeps no picture of its own.
bool showsPathIcon(const DockItem& item);
// The picture drawn for the item: `pathIcon` (the desktop's picture of its path, as its view read it)
// where it shows that, else the stored picture; folders tinted when their tint colour reads as one. A
// null image when there is no picture.
QImage baseIconImage(const DockItem& item, const QImage& pathIcon);

// The render of the base image for a view: its display size at the pixel scale.
QImage renderDisplayIcon(const QImage& base, double displaySize, double pixelScale);

}  // namespace IconImage

}  // namespace wharfside
