#pragma once

#include <QColor>

#include "platform/Color.h"

namespace wharfside {

// A colour for painting, its alpha multiplied by the opacity.
inline QColor paintColor(const Color& color, double opacity = 1.0) {
    return QColor::fromRgbF(color.red, color.green, color.blue, color.alpha * opacity);
}

}  // namespace wharfside
