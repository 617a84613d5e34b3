#pragma once

#include <QWidget>

#include "model/DockOptions.h"

namespace wharfside {

// The spacer's view: draws nothing. It asks for `size` along the dock and the icon size across it,
// and fills the place its host gives it, which follows the dock's orientation. Clicks on it go on to
// the widget's host.
class SpacerWidgetView final : public QWidget {
  public:
    SpacerWidgetView(double size, DockOrientation orientation, double iconSize, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    double extent() const { return size_; }
    DockOrientation orientation() const { return orientation_; }
    double iconSize() const { return iconSize_; }

  private:
    double size_;
    DockOrientation orientation_;
    double iconSize_;
};

}  // namespace wharfside
