#pragma once

#include <QWidget>

#include "platform/Color.h"

namespace wharfside {

// A colour dot of a given diameter with a faint outline, which shows even for a clear colour.
class ColorIndicatorView final : public QWidget {
    Q_OBJECT
  public:
    ColorIndicatorView(const Color& color, double size, QWidget* parent = nullptr);
    const Color& color() const { return color_; }
    void setColor(const Color& color);
    double diameter() const { return size_; }
    void setDiameter(double size);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Color color_;
    double size_;
};

}  // namespace wharfside
