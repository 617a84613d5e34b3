#pragma once

#include <string>

#include "platform/Geometry.h"

namespace wharfside {

// The standard text forms of a point and a rectangle in log lines: "{8, 6}", "{{8, 6}, {48, 48}}".
std::string pointText(Point point);
std::string rectText(const Rect& rect);

}  // namespace wharfside
