#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <string_view>

class QPainter;
class QWidget;

namespace wharfside {

// Draws the symbol of this name fitted into a square in the box: the arrows, edge rectangles and
// lock of the shared controls, and the dock's own symbols; false, drawing nothing, for a name it
// does not know.
bool paintNamedSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);
bool isNamedSymbol(std::string_view name);

// An icon that draws the named symbol at any size in the button text colour of the widget's palette
// (the application's without one, its disabled colour for a disabled icon), read at each paint; a null
// icon for a name without a symbol.
QIcon namedSymbolIcon(std::string_view name, const QWidget* paletteSource = nullptr);
// The named symbol in the colour on a transparent square of the side, drawn at twice its pixels.
QPixmap namedSymbolPixmap(std::string_view name, int side, const QColor& color);

}  // namespace wharfside
