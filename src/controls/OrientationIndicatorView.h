#pragma once

#include "controls/IndicatorTag.h"
#include "model/DockOptions.h"

namespace wharfside {

// A dock's orientation as a tag: "Horizontal" with left-right arrows, or "Vertical" with up-down ones.
class OrientationIndicatorView final : public IndicatorTag {
    Q_OBJECT
  public:
    explicit OrientationIndicatorView(DockOrientation orientation, QWidget* parent = nullptr);
    DockOrientation orientation() const { return orientation_; }
    void setOrientation(DockOrientation orientation);

  private:
    DockOrientation orientation_;
};

}  // namespace wharfside
