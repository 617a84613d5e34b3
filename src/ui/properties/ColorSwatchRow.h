#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "controls/ColorWell.h"
#include "platform/Color.h"

class QLabel;

namespace wharfside {

// A named swatch of a palette; the name is its tooltip, accessibility label and identity.
struct ColorOption {
    QString name;
    Color color;
};

// One swatch: a 20-point rounded square of the colour, outlined in the accent colour while selected;
// a fully transparent colour is crossed by a slash.
class ColorSwatchButton final : public QAbstractButton {
    Q_OBJECT
  public:
    ColorSwatchButton(const QString& name, Color color, QWidget* parent = nullptr);
    const Color& color() const { return color_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override { return {24, 24}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Color color_;
    bool selected_ = false;
};

// A palette of swatches and a free colour well over one bound colour, with the colour's text.
class ColorSwatchRow final : public QWidget {
    Q_OBJECT
  public:
    ColorSwatchRow(std::vector<ColorOption> palette, ColorBinding color, const QString& accessibilityLabel,
                   QWidget* parent = nullptr);

    void refresh();
    const std::vector<ColorSwatchButton*>& swatches() const { return swatches_; }
    ColorWell* well() const { return well_; }
    QString colorText() const;

    // Both fully transparent, or each component closer than 0.01; colours with a component that is
    // not a number never match.
    static bool colorsMatch(const Color& a, const Color& b);
    // "#RRGGBBAA", or "None" for a colour that is no colour.
    static QString text(const Color& color);

  private:
    std::vector<ColorOption> palette_;
    ColorBinding color_;
    std::vector<ColorSwatchButton*> swatches_;
    ColorWell* well_;
    QLabel* text_;
};

}  // namespace wharfside
