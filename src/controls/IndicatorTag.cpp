/*
 * Measures and paints a symbol with a caption on a rounded plate. Subclasses supply both through
 * setContent, which asks for a new layout and a repaint. sizeHint() and paintEvent() work from the
 * same constants and the same caption font, and must stay in step for the text to fit.
 */
#include "controls/IndicatorTag.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "controls/ControlPalette.h"
#include "controls/NamedSymbol.h"

namespace wharfside {

namespace {
constexpr double kSymbolSize = 11;
constexpr double kSpacing = 4;
constexpr double kPaddingX = 6;
constexpr double kPaddingY = 2;
constexpr double kCornerRadius = 4;
}  // namespace

IndicatorTag::IndicatorTag(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont IndicatorTag::captionFont() const {
    QFont f = font();
    // Replaces only the size; family and weight still come from the widget's font.
    f.setPixelSize(10);
    return f;
}

void IndicatorTag::setContent(std::string symbol, QString text) {
    symbol_ = std::move(symbol);
    text_ = std::move(text);
    // The width follows the text and the size policy is fixed, so a layout has to ask sizeHint()
    // again.
    updateGeometry();
    update();
}

QSize IndicatorTag::sizeHint() const {
    const QFontMetricsF metrics(captionFont());
    // A caption 40 wide gives 12 + 11 + 4 + 40 = 67. Fractions are rounded up below, so that the
    // text is not cut.
    const double width = kPaddingX * 2 + kSymbolSize + kSpacing + metrics.horizontalAdvance(text_);
    const double height = kPaddingY * 2 + std::max(kSymbolSize, metrics.height());
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void IndicatorTag::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ControlPalette colours{palette()};
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(plate, colours.primary(0.05));

    const QRectF content = QRectF(rect()).adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    const QRectF symbolBox(content.left(), content.center().y() - kSymbolSize / 2, kSymbolSize, kSymbolSize);
    paintNamedSymbol(painter, symbol_, symbolBox, colours.secondary());
    painter.setFont(captionFont());
    painter.setPen(colours.secondary());
    // The text starts 11 + 4 = 15 pixels into the content, just past the symbol and its gap.
    painter.drawText(content.adjusted(kSymbolSize + kSpacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     text_);
}

}  // namespace wharfside
