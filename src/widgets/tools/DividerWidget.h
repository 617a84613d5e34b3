#pragma once

#include <QWidget>
#include <cstddef>

#include "model/AnyDockWidget.h"
#include "model/StoredNumberRanges.h"
#include "platform/Color.h"

class QVariantAnimation;

namespace wharfside {

class DockState;

// The settings of a divider. "id" and "lineColor" are required; a missing or null "sideSpacing" is
// 5. The stored spacing is kept as it is; what is drawn uses it within 0...32.
struct DividerConfiguration {
    static constexpr Color kDefaultLineColor{1, 1, 1, 0.6};
    static constexpr double kDefaultSpacing = 5.0;
    static constexpr double kLargestSpacing = storedNumbers::dividerSpacing.maximum;

    Uuid id = Uuid::generate();
    Color lineColor = kDefaultLineColor;
    double sideSpacing = kDefaultSpacing;

    // The spacing drawn: the stored one within 0...32, 5 for what is not a number.
    double usedSpacing() const;
    // Along the dock: twice the spacing, at least 2 points.
    double extent() const;

    friend bool operator==(const DividerConfiguration&, const DividerConfiguration&) = default;
};

std::string describe(const DividerConfiguration& configuration);

template <>
struct Coder<DividerConfiguration> {
    static DividerConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const DividerConfiguration& c);
};

// A thin line across the dock between two groups of items, with clear space on both sides.
struct DividerWidget {
    using Configuration = DividerConfiguration;

    Uuid id;
    DividerConfiguration configuration;

    static const WidgetMetadata& metadata();
    double renderSize(double, DockOrientation) const { return configuration.extent(); }
    QWidget* makeView(DockState& dockState, QWidget* parent) const;
};

// The divider in a dock: its slot of the widget's extent along the dock and the icon size across,
// and in its middle a line 1.5 points thick and 0.85 icons long, strongest at its centre. The line
// brightens under the pointer over 0.15 s.
class DividerWidgetView final : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kLineThickness = 1.5;
    static constexpr int kHoverMilliseconds = 150;

    DividerWidgetView(DividerConfiguration configuration, DockOrientation orientation, double iconSize,
                      QWidget* parent = nullptr);

    // The line's rectangle in the view.
    QRectF lineRect() const;
    // 0 at rest, 1 under the pointer, and in between while it changes.
    double hoverAmount() const { return hover_; }
    bool isHovered() const { return hovered_; }
    // The opacity of a stop (0 the ends, 1 the middle) at the current hover, times the colour's alpha.
    double stopAlpha(bool middle) const;
    void handleHover(bool hovered);
    QSize sizeHint() const override { return size_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    DividerConfiguration configuration_;
    DockOrientation orientation_;
    double iconSize_;
    QSize size_;
    QVariantAnimation* hoverAnimation_;
    bool hovered_ = false;
    double hover_ = 0;
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::DividerConfiguration> {
    std::size_t operator()(const wharfside::DividerConfiguration& c) const noexcept;
};
