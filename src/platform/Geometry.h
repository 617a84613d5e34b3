/*
 * Plain value types for points, sizes and rectangles. A rectangle keeps the origin and size it was
 * given, signs included, and its accessors put the edges in order on reading.
 */
#pragma once

#include <algorithm>

namespace wharfside {

// Geometry in global desktop coordinates: origin at the bottom-left of the primary screen, y up.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    // Rect(10, 0, -4, 5) has minX 6, maxX 10 and width() 4, while size.width stays -4.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    double width() const { return maxX() - minX(); }
    double height() const { return maxY() - minY(); }
    // Only an extent of exactly zero counts; a negative one does not.
    bool isEmpty() const { return size.width == 0 || size.height == 0; }

    // Compares the stored fields, so two rectangles covering the same area with opposite signs
    // differ.
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace wharfside
