/*
 * Lays out and paints a line of text beside a symbol, and turns a left click into a callback.
 * `TextIconLayout::of` derives the sizes from the dock's icon size, the style and the measured
 * text; `box` centres the padded result in the view, and `iconRect` and `textRect` divide it.
 * Nothing is cached: the size hint and each paint compute the layout again from the dock state,
 * which must therefore outlive the view.
 */
#include "widgets/core/BaseTextIconWidgetView.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "dock/views/DockPlateInk.h"
#include "dock/views/SymbolPainter.h"
#include "model/DockState.h"

namespace wharfside {

namespace {

QColor qColor(const Color& color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

// Fonts come in whole pixels, a point being a pixel here.
void setSize(QFont& font, double size) {
    // Rounds to the nearest pixel, so 16.8 becomes 17. The lower bound of 1 is needed because Qt
    // rejects a pixel size of zero or less.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
}

// The font the text is measured with: the monospaced system font for monospace, the plain system
// font otherwise (rounded text is measured as plain).
QFont measuringFont(double size, ClockFontFamily family) {
    QFont font = QFontDatabase::systemFont(family == ClockFontFamily::monospace ? QFontDatabase::FixedFont
                                                                                : QFontDatabase::GeneralFont);
    setSize(font, size);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace

// Starts from the measuring font, so size and weight match what the layout was computed with; only
// the rounded design changes the family.
QFont makeTextIconFont(double size, ClockFontFamily design) {
    QFont font = measuringFont(size, design);
    if (design == ClockFontFamily::rounded) {
        // Rounded faces a desktop may have; the system font where it has none.
        font.setFamilies({"Nunito", "Varela Round", "M PLUS Rounded 1c", "Comfortaa", font.family()});
    }
    return font;
}

// With dock icon size 48, a factor of 1 and text measured at 60 by 20, the text size is 16.8 and
// the symbol 24. The row is 60 + 24 + 8 = 92 wide and 20 + 8 = 28 high, which a horizontal dock
// raises to 48. Padding makes the box 124 by 56.
TextIconLayout TextIconLayout::of(const TextIconStyle& style, double dockIconSize,
                                  DockOrientation orientation) {
    TextIconLayout layout;
    const double factor = multiplier(style.fontSizePreset);
    layout.textSize = dockIconSize * 0.35 * factor;
    layout.iconSize = dockIconSize * 0.5 * factor;
    const QSizeF measured = QFontMetricsF(measuringFont(layout.textSize, style.fontFamily))
                                .size(0, QString::fromStdString(style.text));
    layout.measuredWidth = measured.width();
    layout.measuredHeight = measured.height();
    layout.width = layout.measuredWidth + (style.showIcon ? layout.iconSize + kSpacing : 0);
    layout.height = layout.measuredHeight + 8;
    // Only the extent across the dock is raised to the icon size; along the dock the widget stays
    // as long as its content.
    if (orientation == DockOrientation::vertical)
        layout.width = std::max(layout.width, dockIconSize);
    else
        layout.height = std::max(layout.height, dockIconSize);
    return layout;
}

std::optional<QRectF> TextIconLayout::iconRect(const TextIconStyle& style, const QRectF& box) const {
    if (!style.showIcon) return std::nullopt;
    // Takes off the padding that `paddedWidth` and `paddedHeight` added, leaving the row's own
    // frame.
    const QRectF frame = box.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    // With the text beside it the symbol starts the row; alone it is centred.
    const double left = style.showText ? frame.left() : frame.center().x() - iconSize / 2;
    return QRectF(left, frame.center().y() - iconSize / 2, iconSize, iconSize);
}

// In a box 124 wide from x = 0, the padded frame runs from 16 to 108. A 24 wide symbol and the
// spacing of 8 move the text's left edge to 48, which leaves 60 for the text.
std::optional<QRectF> TextIconLayout::textRect(const TextIconStyle& style, const QRectF& box) const {
    if (!style.showText) return std::nullopt;
    QRectF frame = box.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    // The text takes the rest of the row, from its left.
    if (style.showIcon) frame.setLeft(frame.left() + iconSize + kSpacing);
    return frame;
}

BaseTextIconWidgetView::BaseTextIconWidgetView(TextIconStyle style, DockState& dockState,
                                               std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), style_(std::move(style)), dockState_(dockState), onTap_(std::move(onTap)) {}

TextIconLayout BaseTextIconWidgetView::currentLayout() const {
    return TextIconLayout::of(style_, dockState_.iconSize(), dockState_.orientation());
}

QRectF BaseTextIconWidgetView::box() const {
    const TextIconLayout layout = currentLayout();
    const QSizeF size(layout.paddedWidth(), layout.paddedHeight());
    // In a view smaller than the box the offset is negative, so the box stays centred and
    // overhangs evenly.
    return QRectF(QPointF(width() - size.width(), height() - size.height()) / 2, size);
}

QSize BaseTextIconWidgetView::sizeHint() const {
    const TextIconLayout layout = currentLayout();
    // Rounded up, so that a fractional width or height never yields a hint smaller than the box.
    return QSize(static_cast<int>(std::ceil(layout.paddedWidth())),
                 static_cast<int>(std::ceil(layout.paddedHeight())));
}

// The background goes first, then the symbol and the text over it. An icon name that `symbolNamed`
// does not know is drawn as a dot.
void BaseTextIconWidgetView::paintEvent(QPaintEvent*) {
    const TextIconLayout layout = currentLayout();
    const QRectF padded = box();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    corners.addRoundedRect(padded, TextIconLayout::kCornerRadius, TextIconLayout::kCornerRadius);
    // The clip holds for everything painted after it, so the symbol and the text are cut at the
    // rounded corners too.
    painter.setClipPath(corners);
    // Stays empty without a background colour. It is passed on in that state, so the colours below
    // are then chosen for the dock's plate alone.
    std::optional<QColor> fill;
    if (style_.backgroundColor) fill = qColor(*style_.backgroundColor);
    if (fill) painter.fillPath(corners, *fill);
    // The stored colours as they read on the dock's plate (and the widget's own fill over it).
    if (const auto icon = layout.iconRect(style_, padded))
        paintSymbol(painter, symbolNamed(style_.iconName).value_or(Symbol::dot), *icon,
                    legibleOnDock(qColor(style_.iconColor), dockState_, fill, kSymbolContrast));
    if (const auto text = layout.textRect(style_, padded)) {
        painter.setFont(makeTextIconFont(layout.textSize, style_.fontFamily));
        painter.setPen(legibleOnDock(qColor(style_.textColor), dockState_, fill));
        painter.drawText(*text, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(style_.text));
    }
}

void BaseTextIconWidgetView::mousePressEvent(QMouseEvent* event) {
    // An ignored press travels on to the parent widget, which is how the host gets clicks on a
    // view without an action.
    if (!onTap_ || event->button() != Qt::LeftButton) return event->ignore();
    pressed_ = true;
}

void BaseTextIconWidgetView::mouseReleaseEvent(QMouseEvent* event) {
    // Only a press accepted above sets `pressed_`, and that requires an action, so `onTap_` needs
    // no second check below.
    if (!pressed_ || event->button() != Qt::LeftButton) return event->ignore();
    pressed_ = false;
    // Releasing outside the view cancels the click: the press is already forgotten, but the action
    // does not run.
    if (rect().contains(event->position().toPoint())) onTap_();
}

}  // namespace wharfside
