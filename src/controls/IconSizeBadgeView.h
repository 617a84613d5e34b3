#pragma once

#include "controls/IndicatorTag.h"

namespace wharfside {

// A dock's icon size as a tag naming its class and its whole pixels, such as "Medium (47px)".
class IconSizeBadgeView final : public IndicatorTag {
    Q_OBJECT
  public:
    explicit IconSizeBadgeView(double iconSize, QWidget* parent = nullptr);
    double iconSize() const { return iconSize_; }
    void setIconSize(double iconSize);

    // "Small" below 35, "Medium" below 50, "Large" below 65, "Extra Large" for the rest (also negative).
    static QString sizeName(double iconSize);
    // The size truncated, not rounded; a size that is no finite number shows its name alone.
    static QString textFor(double iconSize);

  private:
    double iconSize_;
};

}  // namespace wharfside
