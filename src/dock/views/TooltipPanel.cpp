#include "dock/views/TooltipPanel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "dock/magnification/BandedPainting.h"
#include "dock/views/PaintColor.h"
#include "dock/views/SymbolPainter.h"
#include "platform/ScreenGeometry.h"

namespace wharfside {

QFont TooltipLayout::textFont() {
    QFont font;
    font.setPixelSize(static_cast<int>(fontSize));
    font.setBold(true);
    return font;
}

TooltipLayout TooltipLayout::of(const TooltipView& view) {
    const QFontMetricsF metrics(textFont());
    const QString text = QString::fromStdString(view.text);
    // Each line as it is drawn: line breaks kept, none added, the widest line setting the width.
    const QRectF drawn = metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), textFlags, text);
    const double textWidth = std::ceil(std::max(drawn.width(), 0.0));
    const double textHeight = std::ceil(std::max(drawn.height(), metrics.height()));
    // The symbol is as tall as the font's size, centred on the text.
    const double rowHeight = std::max(textHeight, view.iconSystemName ? fontSize : 0.0);
    TooltipLayout layout;
    double x = horizontalInset;
    if (view.iconSystemName) {
        layout.symbol = QRectF(x, verticalInset + (rowHeight - fontSize) / 2, fontSize, fontSize);
        x += fontSize + symbolSpacing;
    }
    layout.text = QRectF(x, verticalInset + (rowHeight - textHeight) / 2, textWidth, textHeight);
    layout.size = QSizeF(x + textWidth + horizontalInset, rowHeight + 2 * verticalInset);
    // A capsule for one line; more lines keep its rounded ends' radius.
    layout.cornerRadius = std::min(layout.size.height(), std::ceil(metrics.height()) + 2 * verticalInset) / 2;
    return layout;
}

QPainterPath TooltipLayout::outline() const {
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size), cornerRadius, cornerRadius);
    return path;
}

TooltipPanel::TooltipPanel(const TooltipView& content)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    update(content);
}

void TooltipPanel::update(const TooltipView& content) {
    content_ = content;
    layout_ = TooltipLayout::of(content);
    // Exactly as large as the content, growing and shrinking with it.
    const QSize size(static_cast<int>(std::ceil(layout_.size.width())),
                     static_cast<int>(std::ceil(layout_.size.height())));
    setFixedSize(size);
    // Only the capsule is the window, so nothing around it shows black where no compositing manager
    // blends the corners.
    setMask(QRegion(layout_.outline().toFillPolygon().toPolygon()));
    QWidget::update();
    applyInputRegion();
}

Size TooltipPanel::size() const {
    return {static_cast<double>(width()), static_cast<double>(height())};
}

void TooltipPanel::show(Point origin) {
    const Rect frame(origin, size());
    move(platform::ScreenGeometry::current().toQRect(frame).topLeft());
    show();
    raise();
}

void TooltipPanel::orderOut() {
    hide();
}

void TooltipPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyInputRegion();
}

void TooltipPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.75));
    // A capsule's every row has antialiased ends: in one piece Qt hands the fill to its pool.
    paintInBands(painter, rect(),
                 [&] { painter.drawRoundedRect(bounds, layout_.cornerRadius, layout_.cornerRadius); });
    if (layout_.symbol && content_.iconSystemName)
        paintSymbol(painter, symbolNamed(*content_.iconSystemName).value_or(Symbol::dot), *layout_.symbol,
                    paintColor(content_.iconColor), 1.2);
    painter.setFont(TooltipLayout::textFont());
    painter.setPen(Qt::white);
    painter.drawText(layout_.text, TooltipLayout::textFlags, QString::fromStdString(content_.text));
}

void TooltipPanel::applyInputRegion() {
    // No input region at all: clicks reach the window below, also where transparency for input
    // is not honoured by the window system.
    if (windowHandle()) windowHandle()->setFlag(Qt::WindowTransparentForInput, true);
}

}  // namespace wharfside
