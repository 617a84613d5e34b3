#pragma once

#include <QImage>
#include <QRectF>
#include <optional>

class QPainter;

namespace wharfside {

struct ControlPalette;

// A library icon's picture in its square frame: fitted to its aspect ratio and clipped to corners of
// 10 points; without a picture, a dashed square with a question mark in the secondary colour.
void paintLibraryIconPicture(QPainter& painter, const QRectF& frame, const std::optional<QImage>& picture,
                             const ControlPalette& colours);

}  // namespace wharfside
