/*
 * Turns a divider's settings into stored JSON, a hash and a painted line. A configuration is
 * decoded with its spacing as stored; usedSpacing() then bounds that value, extent() derives the
 * slot's length from it, and the view fixes its size from the extent when it is built. Afterwards
 * hover is what changes in the view: enter and leave events start an animation, each step of it
 * updates hover_ and asks for a repaint, and painting derives the opacities of the gradient from
 * hover_.
 */
#include "widgets/tools/DividerWidget.h"
#include "model/StoredNumberRanges.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "model/CodableColor.h"
#include "model/DockState.h"
#include "platform/JsonCoding.h"
#include "widgets/core/WidgetConfigFamilies.h"

namespace wharfside {

double DividerConfiguration::usedSpacing() const {
    // NaN has to be caught first: its comparisons are all false, so std::clamp would hand it back
    // unchanged. Infinities need no such case and clamp to 0 or 32.
    if (std::isnan(sideSpacing)) return kDefaultSpacing;
    return std::clamp(sideSpacing, 0.0, kLargestSpacing);
}

double DividerConfiguration::extent() const {
    // A spacing of 5 gives 10, and one of 0.4 gives 2 instead of 0.8, so a spacing of 0 still
    // leaves room for the 1.5 thick line.
    return std::max(2 * usedSpacing(), 2.0);
}

DividerConfiguration Coder<DividerConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    DividerConfiguration c;
    c.id = r.required<Uuid>("id");
    c.lineColor = r.required<CodableColor>("lineColor").color();
    c.sideSpacing =
        r.valueOr("sideSpacing", DividerConfiguration::kDefaultSpacing, storedNumbers::dividerSpacing);
    return c;
}

Json Coder<DividerConfiguration>::encode(const DividerConfiguration& c) {
    return JsonObject()
        .set("id", c.id)
        .set("lineColor", encodeJson(CodableColor::from(c.lineColor)))
        .set("sideSpacing", c.sideSpacing);
}

std::string describe(const DividerConfiguration& c) {
    return ConfigurationText("DividerConfiguration")
        .field("id", c.id)
        .field("lineColor", c.lineColor.hexString())
        .field("sideSpacing", c.sideSpacing)
        .str();
}

const WidgetMetadata& DividerWidget::metadata() {
    static const WidgetMetadata m{"com.wharfside.widget.divider",
                                  "Divider",
                                  "Add a visible separator line between items",
                                  "line.3.horizontal",
                                  "Layout",
                                  "1.0.0"};
    return m;
}

QWidget* DividerWidget::makeView(DockState& dockState, QWidget* parent) const {
    // Orientation and icon size are read once here and the view has no setter for them, so showing
    // a change in either takes a new view.
    return new DividerWidgetView(configuration, dockState.orientation(), dockState.iconSize(), parent);
}

DividerWidgetView::DividerWidgetView(DividerConfiguration configuration, DockOrientation orientation,
                                     double iconSize, QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      orientation_(orientation),
      iconSize_(iconSize) {
    setAttribute(Qt::WA_TranslucentBackground);
    // For a spacing of 5 and an icon size of 48 this is 10 along and 48 across: 10 by 48 in a
    // horizontal dock, 48 by 10 otherwise.
    const int along = int(std::lround(configuration_.extent())), across = int(std::lround(iconSize));
    size_ = orientation == DockOrientation::horizontal ? QSize(along, across) : QSize(across, along);
    hoverAnimation_ = new QVariantAnimation(this);
    hoverAnimation_->setDuration(kHoverMilliseconds);
    hoverAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        hover_ = value.toDouble();
        update();
    });
}

QRectF DividerWidgetView::lineRect() const {
    // Converted to QRectF before taking the centre, because QRect::center() works in whole pixels.
    // In a 10 by 40 view with 40 point icons the line is 34 long and starts at (4.25, 3).
    const QRectF box(rect());
    const double length = iconSize_ * 0.85;
    const QSizeF line = orientation_ == DockOrientation::horizontal ? QSizeF(kLineThickness, length)
                                                                    : QSizeF(length, kLineThickness);
    return {box.center().x() - line.width() / 2, box.center().y() - line.height() / 2, line.width(),
            line.height()};
}

double DividerWidgetView::stopAlpha(bool middle) const {
    const double rest = middle ? 0.8 : 0.6;
    // With the default colour's alpha of 0.6, the ends go from 0.36 at rest to 0.48 under the
    // pointer, and the middle from 0.48 to 0.6.
    return (rest + 0.2 * hover_) * configuration_.lineColor.alpha;
}

void DividerWidgetView::handleHover(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    hoverAnimation_->stop();
    // Starting from the present amount avoids a jump when the pointer turns back midway: leaving
    // at 0.4 fades from 0.4 to 0, again over the full duration.
    hoverAnimation_->setStartValue(hover_);
    hoverAnimation_->setEndValue(hovered ? 1.0 : 0.0);
    hoverAnimation_->start();
}

void DividerWidgetView::enterEvent(QEnterEvent*) {
    handleHover(true);
}

void DividerWidgetView::leaveEvent(QEvent*) {
    handleHover(false);
}

void DividerWidgetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF line = lineRect();
    const bool across = orientation_ == DockOrientation::horizontal;
    // The gradient runs along the line's length, so it must turn with the orientation; its ends
    // are the line's two short edges.
    QLinearGradient gradient(line.topLeft(), across ? line.bottomLeft() : line.topRight());
    const Color& c = configuration_.lineColor;
    const auto stop = [&](bool middle) {
        return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue),
                                float(std::clamp(stopAlpha(middle), 0.0, 1.0)));
    };
    gradient.setColorAt(0, stop(false));
    gradient.setColorAt(0.5, stop(true));
    gradient.setColorAt(1, stop(false));
    painter.fillRect(line, gradient);
}

}  // namespace wharfside

std::size_t std::hash<wharfside::DividerConfiguration>::operator()(
    const wharfside::DividerConfiguration& c) const noexcept {
    using namespace wharfside;
    // Covers the same three fields that operator== compares. The mixing depends on order, so
    // moving a step changes the resulting hash.
    std::size_t seed = std::hash<Uuid>{}(c.id);
    const auto mix = [&seed](std::size_t value) {
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    mix(std::hash<CodableColor>{}(CodableColor::from(c.lineColor)));
    mix(std::hash<double>{}(c.sideSpacing));
    return seed;
}
