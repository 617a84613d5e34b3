#pragma once

#include <QColor>
#include <QWidget>
#include <string>
#include <string_view>

namespace wharfside {

// One of the design's symbols, drawn in a square of the given side: a character of the text font in
// the tint where one stands for the symbol (the check mark, the cross, the envelope ...), else the
// icon theme's picture of it; nothing where neither exists.
class SymbolView : public QWidget {
    Q_OBJECT

  public:
    SymbolView(std::string symbol, int pointSize, QColor tint, int side, QWidget* parent = nullptr,
               QFont::Weight weight = QFont::Normal);

    const std::string& symbol() const { return symbol_; }
    void setSymbol(std::string symbol, QColor tint);

    // The character drawn for the symbol; empty when the symbol has none.
    static QString glyph(std::string_view symbol);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::string symbol_;
    int pointSize_;
    QColor tint_;
    QFont::Weight weight_;
};

}  // namespace wharfside
