#pragma once

#include <QColorDialog>
#include <QPointer>
#include <QPushButton>
#include <functional>

#include "platform/Color.h"

namespace wharfside {

// A colour owned elsewhere, read and written through its owner.
struct ColorBinding {
    std::function<Color()> get;
    std::function<void(const Color&)> set;
};

// A colour well: a swatch button showing the bound colour, which it reads again on every repaint, so
// a colour set from outside shows at the next update. A click opens the colour dialog, alpha
// included unless the well is told otherwise; every colour chosen there is written into the binding
// at once, and Cancel writes back the colour the dialog opened with.
class ColorWell : public QPushButton {
    Q_OBJECT
  public:
    explicit ColorWell(ColorBinding binding, QWidget* parent = nullptr);
    ~ColorWell() override;
    Color color() const;
    // The open dialog, none while closed.
    QColorDialog* dialog() const { return dialog_; }
    void openDialog();
    // Whether the dialog offers the colour's opacity; set before it opens.
    void setSupportsOpacity(bool supportsOpacity) { supportsOpacity_ = supportsOpacity; }

    QSize sizeHint() const override { return {44, 24}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void pick(const QColor& color);
    ColorBinding binding_;
    QPointer<QColorDialog> dialog_;
    bool supportsOpacity_ = true;
};

}  // namespace wharfside
