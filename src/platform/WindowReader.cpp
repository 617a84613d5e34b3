/*
 * Converts window frames from y growing downwards to y growing upwards, passing on a failed read
 * as an absent value.
 */
#include "platform/WindowReader.h"

namespace wharfside::platform {

WindowReader::~WindowReader() = default;

// With a reference of 1080, a top of 100 and a height of 300, y becomes 680.
Rect frameFromTopLeft(const Rect& topLeft, double coordinateReferenceMaxY) {
    // Normalised first: a negative size counts by its magnitude.
    return Rect(topLeft.minX(), coordinateReferenceMaxY - topLeft.minY() - topLeft.height(), topLeft.width(),
                topLeft.height());
}

std::optional<Rect> readFrame(const WindowReader& reader, WindowHandle window,
                              double coordinateReferenceMaxY) {
    const auto frame = reader.topLeftFrame(window);
    if (!frame) return std::nullopt;
    return frameFromTopLeft(*frame, coordinateReferenceMaxY);
}

}  // namespace wharfside::platform
