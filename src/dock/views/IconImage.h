#pragma once

#include <QImage>

#include "model/DockItem.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

namespace wharfside {

namespace platform {
class FileIcons;
}

// The picture of a dock item and its rendering into a bitmap for the display.
namespace IconImage {

// Draws the image into a clear ⌈w × s⌉ × ⌈h × s⌉ bitmap with smooth scaling; s is raised to at
// least 1 and taken as 2 when not finite. The image itself comes back when the size is unusable.
QImage resizedImage(const QImage& image, Size points, double scale);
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
