#pragma once

#include <QByteArray>
#include <QImage>
#include <filesystem>
#include <optional>

#include "platform/Geometry.h"

namespace wharfside::IconImage {

// Draws the image into a clear ⌈w × s⌉ × ⌈h × s⌉ bitmap with smooth scaling, whose size in points
// (its device pixel ratio) is w × h; s is raised to at least 1 and taken as 2 when not finite. The
// image itself comes back when the size is unusable.
QImage resizedImage(const QImage& image, Size points, double scale);

// The picture as PNG; none for a null image or when encoding fails.
std::optional<QByteArray> pngData(const QImage& image);
// Writes the PNG atomically (the file is replaced whole or not at all). Throws std::runtime_error
// "Failed to create PNG data" when there is no PNG, else what the write throws.
void writePNG(const QImage& image, const std::filesystem::path& file);

}  // namespace wharfside::IconImage
