#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace wharfside {

// The symbols the widget picker and the widget rows show by name (a widget type's `iconName` and the
// picker's own): the dock's vector symbols and a few shapes of the picker in the tint, else the
// icon theme's picture of the nearest meaning in its own colours, else a dot in the tint.
void paintWidgetSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& tint);
// The same at a side in device-independent pixels, sharp on the screen it is drawn for.
QPixmap widgetSymbolPixmap(std::string_view name, int side, const QColor& tint, double devicePixelRatio = 2);
// Whether the symbol is drawn in the tint (as opposed to a themed picture or the dot).
bool isTintedWidgetSymbol(std::string_view name);
// The theme icon names tried for a symbol, in order; empty for a drawn one.
std::vector<std::string> themeNamesForWidgetSymbol(std::string_view name);

// A symbol in a square of the given side; repaints when its symbol or tint changes.
class WidgetSymbolView : public QWidget {
    Q_OBJECT
  public:
    WidgetSymbolView(std::string symbol, int side, QColor tint, QWidget* parent = nullptr);
    const std::string& symbol() const { return symbol_; }
    void setSymbol(std::string symbol, QColor tint);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::string symbol_;
    QColor tint_;
};

}  // namespace wharfside
