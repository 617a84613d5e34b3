#pragma once

#include <QColor>
#include <QRectF>
#include <string>

class QPainter;

namespace wharfside {

// Draws the few symbols the dock's controls name ("chevron.left", "chevron.right", "chevron.up",
// "chevron.down", "line.3.horizontal", "questionmark.circle", "trash", "star.fill", "checkmark")
// as vector shapes fitted into a square; any other name draws a filled dot.
void paintSymbol(QPainter& painter, const std::string& name, const QRectF& box, const QColor& color,
                 double weight = 1.0);

// Whether the name is one of the drawn symbols.
bool isKnownSymbol(const std::string& name);

}  // namespace wharfside
