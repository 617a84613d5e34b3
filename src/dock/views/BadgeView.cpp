/*
 * Works out a badge's measurements from its kind, label and scale, and paints it. A small table
 * gives unscaled sizes by kind and label length, and the accessors multiply them by the effective
 * scale. Painting asks for the box first, which is measured with the same font and text that are
 * drawn later, so capsule and label agree.
 */
#include "dock/views/BadgeView.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "dock/views/TextCharacters.h"

namespace wharfside {

namespace {

struct Sizes {
    double font;
    double inset;
    double minimumWidth;
};

// A four-character count has font 11; a fifth character drops it to 9, which becomes 18 at scale
// 2.
Sizes baseSizes(const BadgeValue& value) {
    const std::size_t length = TextCharacters::count(value.label());
    switch (value.kind) {
        case BadgeValue::Kind::count:
            if (length <= 2) return {11, 5, 18};
            if (length == 3) return {11, 5, 22};
            if (length == 4) return {11, 6, 22};
            return {9, 6, 22};
        case BadgeValue::Kind::text:
            if (length <= 2) return {10, 5, 18};
            if (length == 3) return {10, 5, 22};
            return {10, 6, 22};
        case BadgeValue::Kind::dot:
            return {11, 5, 14};
    }
    return {11, 5, 18};
}

}  // namespace

double BadgeView::effectiveScale() const {
    // std::clamp would hand NaN back unchanged, so values that are not finite are caught before
    // it.
    if (!std::isfinite(scale) || scale <= 0) return 1;
    return std::clamp(scale, 0.1, 4.0);
}

double BadgeView::fontSize() const {
    return baseSizes(value).font * effectiveScale();
}

double BadgeView::horizontalInset() const {
    return baseSizes(value).inset * effectiveScale();
}

double BadgeView::verticalInset() const {
    return 2 * effectiveScale();
}

double BadgeView::minimumWidth() const {
    return baseSizes(value).minimumWidth * effectiveScale();
}

QFont BadgeView::font() const {
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize()))));
    font.setWeight(QFont::Medium);
    return font;
}

QSizeF BadgeView::size() const {
    const QFontMetricsF metrics(font());
    const double text = metrics.horizontalAdvance(QString::fromStdString(labelText()));
    // At scale 1 a one-character count whose text is 7 wide needs 7 + 2 * 5 = 17, so the minimum
    // of 18 wins.
    return {std::max(text + 2 * horizontalInset(), minimumWidth()), metrics.height() + 2 * verticalInset()};
}

void BadgeView::paint(QPainter& painter, QPointF topRight) const {
    const QSizeF box = size();
    const QRectF frame(topRight.x() - box.width(), topRight.y(), box.width(), box.height());
    // Half the height rounds the short ends into half circles.
    const double radius = box.height() / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The shadow: black at 30 %, one point down, softened over a point.
    for (const auto& [grow, alpha] : {std::pair{1.0, 0.10}, std::pair{0.5, 0.10}, std::pair{0.0, 0.10}}) {
        // The coats overlap: the core gets all three, the outermost half point just the first,
        // which makes the soft rim.
        QPainterPath shadow;
        const QRectF around = frame.translated(0, 1).adjusted(-grow, -grow, grow, grow);
        shadow.addRoundedRect(around, radius + grow, radius + grow);
        painter.fillPath(shadow, QColor::fromRgbF(0, 0, 0, alpha));
    }
    QPainterPath capsule;
    capsule.addRoundedRect(frame, radius, radius);
    painter.fillPath(capsule, QColor(255, 59, 48));
    painter.setFont(font());
    painter.setPen(Qt::white);
    painter.drawText(frame, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(labelText()));
    painter.restore();
}

}  // namespace wharfside
