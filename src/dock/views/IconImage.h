#pragma once

#include <QImage>

#include "model/DockItem.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/ImageFiles.h"

namespace wharfside {

namespace platform {
class FileIcons;
}

// The picture of a dock item and its rendering into a bitmap for the display.
namespace IconImage {

// `resizedImage`, `pngData` and `writePNG` come from platform/ImageFiles.h, where the icon library
// reaches them too.

// The image's silhouette in the colour: the colour wherever the image is opaque.
QImage tintedImage(const QImage& image, const Color& color);

// Applications and files without a custom icon show the desktop's icon for their path; folders and
// custom icons the stored picture, folders tinted when their tint colour reads as one. A null
// image when there is no picture.
QImage baseIconImage(const DockItem& item, platform::FileIcons& icons);

// The render of the base image for a view: its display size at the pixel scale.
QImage renderDisplayIcon(const QImage& base, double displaySize, double pixelScale);

}  // namespace IconImage

}  // namespace wharfside
