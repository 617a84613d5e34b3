#include "dock/layout/GeometryText.h"

#include <cstdio>

namespace wharfside {

std::string pointText(Point p) {
    char text[96];
    std::snprintf(text, sizeof text, "{%g, %g}", p.x, p.y);
    return text;
}

std::string rectText(const Rect& r) {
    char text[160];
    std::snprintf(text, sizeof text, "{{%g, %g}, {%g, %g}}", r.origin.x, r.origin.y, r.size.width,
                  r.size.height);
    return text;
}

}  // namespace wharfside
