/*
 * Formats points and rectangles with fmt, where a doubled brace in the pattern prints one literal
 * brace.
 */
#include "dock/layout/GeometryText.h"

#include <fmt/format.h>

namespace wharfside {

std::string pointText(Point p) {
    return fmt::format("{{{:g}, {:g}}}", p.x, p.y);
}

std::string rectText(const Rect& r) {
    return fmt::format("{{{{{:g}, {:g}}}, {{{:g}, {:g}}}}}", r.origin.x, r.origin.y, r.size.width,
                       r.size.height);
}

}  // namespace wharfside
