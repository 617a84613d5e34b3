// The hover preview's window cards (a picture of the window with its buttons and badges) and its
// compact rows (a line per window).
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "dock/previews/DockHoverPreviewPaint.h"
#include "dock/previews/DockHoverPreviewViews.h"
#include "dock/views/PaintColor.h"
#include "platform/VisibleName.h"

namespace wharfside {

// ---- Cards ----

DockHoverPreviewWindowCard::DockHoverPreviewWindowCard(DockHoverPreviewWindow window,
                                                       const DockHoverPreviewViewSettings& settings,
                                                       std::function<void(DockHoverPreviewAction)> onAction,
                                                       QWidget* parent)
    : QWidget(parent),
      window_(std::move(window)),
      cardWidth_(settings.previewWidth),
      cardHeight_(settings.previewHeight),
      showTitle_(settings.showWindowTitle),
      titleAlwaysVisible_(settings.windowTitleVisibility == WindowTitleVisibility::alwaysVisible),
      onAction_(std::move(onAction)) {
    setMouseTracking(true);
    // Room for the title is kept whenever titles are enabled, even if one shows only on hover, so
    // the card does not change size under the pointer. Rounding up keeps a fractional size from
    // being cut off.
    const double height =
        cardHeight_ + hoverpreview::kCardTitleGap + (showTitle_ ? hoverpreview::kCardTitleHeight : 0);
    setFixedSize(static_cast<int>(std::ceil(cardWidth_)), static_cast<int>(std::ceil(height)));
    buttons_ = new DockHoverPreviewActionButtons(window_, !settings.disableDockStyleTrafficLights, 1.0,
                                                 onAction_, this);
    buttons_->move(static_cast<int>(hoverpreview::kOverlayInset),
                   static_cast<int>(hoverpreview::kOverlayInset));
    badges_ = new DockHoverPreviewStateBadge(window_, this);
    // Places the badge by its right edge, using the width it has at this moment. For a card 200
    // wide, an inset of 6 and a badge 40 wide would give x = 194 - 40 = 154.
    badges_->move(static_cast<int>(std::lround(cardWidth_ - hoverpreview::kOverlayInset)) - badges_->width(),
                  static_cast<int>(hoverpreview::kOverlayInset));
}

// Starts at the widget's origin and leaves out the title strip below. Painting and the click tests
// share it, so a click on the title does not activate the window.
QRectF DockHoverPreviewWindowCard::imageArea() const {
    return QRectF(0, 0, cardWidth_, cardHeight_);
}

bool DockHoverPreviewWindowCard::isTitleShown() const {
    return showTitle_ && (titleAlwaysVisible_ || hovered_);
}

// The repaint is needed because isTitleShown() can depend on the hover state; the early return
// spares it when nothing changed.
void DockHoverPreviewWindowCard::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    buttons_->setShown(hovered);
    update();
}

void DockHoverPreviewWindowCard::enterEvent(QEnterEvent*) {
    setHovered(true);
}

// Qt sends the card no leave event when the pointer moves onto one of its child widgets, so the
// buttons stay shown while they are being used.
void DockHoverPreviewWindowCard::leaveEvent(QEvent*) {
    setHovered(false);
}

// Remembers whether the press was a left one inside the rounded picture, corners excluded. A press
// with another button clears the flag, so the release that follows does not activate.
void DockHoverPreviewWindowCard::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton &&
               hoverpreview::roundedPath(imageArea(), hoverpreview::kCardRadius).contains(event->position());
}

void DockHoverPreviewWindowCard::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs both its press and its release inside the picture; dragging off before letting
    // go cancels it. The result is worked out before pressed_ is cleared, and the flag is cleared
    // before the callback runs.
    const bool clicked =
        pressed_ && event->button() == Qt::LeftButton &&
        hoverpreview::roundedPath(imageArea(), hoverpreview::kCardRadius).contains(event->position());
    pressed_ = false;
    if (clicked && onAction_) onAction_(DockHoverPreviewAction::activate);
}

// Paints from back to front: the backing, the picture or its placeholder, the border, then the
// title. The buttons and badges are child widgets, which Qt draws on top.
void DockHoverPreviewWindowCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = imageArea();
    painter.setPen(Qt::NoPen);
    painter.setBrush(hoverpreview::white(0.06));
    painter.drawRoundedRect(area, hoverpreview::kCardRadius, hoverpreview::kCardRadius);
    if (window_.image && !window_.image->isNull()) {
        const QRectF inner = area.adjusted(hoverpreview::kImageInset, hoverpreview::kImageInset,
                                           -hoverpreview::kImageInset, -hoverpreview::kImageInset);
        painter.setOpacity(hoverpreview::imageOpacity(window_));
        painter.drawImage(hoverpreview::fitted(*window_.image, inner), *window_.image);
        // Back to full opacity, or a dimmed picture would dim the border and title as well.
        painter.setOpacity(1);
    } else {
        const QFont font = hoverpreview::caption2Font();
        const double textHeight = QFontMetricsF(font).height();
        const double symbol = 20;
        // Centres symbol, gap and text as one block. With a text height of 14 the block is 20 + 6
        // + 14 = 40 high, so in an area 120 high it starts at 40 and the text at 66.
        const double top = area.center().y() - (symbol + 6 + textHeight) / 2;
        hoverpreview::drawSymbol(painter, "rectangle.stack",
                                 QRectF(area.center().x() - symbol / 2, top, symbol, symbol),
                                 hoverpreview::white(0.6), 1.3);
        painter.setFont(font);
        painter.setPen(hoverpreview::white(0.6));
        painter.drawText(QRectF(area.left(), top + symbol + 6, area.width(), textHeight),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                         QApplication::translate("DockHoverPreview", "Preview unavailable"));
    }
    // Without this the border calls below would also fill their shape with the brush left from the
    // backing, over the picture.
    painter.setBrush(Qt::NoBrush);
    if (window_.isFocused) {
        painter.setPen(QPen(hoverpreview::accent(0.95), 2));
        // A stroke is centred on its path, so the inset is half the pen width: 1 for the 2 wide
        // focus ring here, 0.5 for the 1 wide plain border. That keeps the outer half from being
        // clipped at the widget's edge.
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), hoverpreview::kCardRadius,
                                hoverpreview::kCardRadius);
    } else {
        painter.setPen(QPen(hoverpreview::white(0.12), 1));
        painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), hoverpreview::kCardRadius,
                                hoverpreview::kCardRadius);
    }
    if (isTitleShown()) {
        const QFont font = hoverpreview::captionFont();
        painter.setFont(font);
        painter.setPen(hoverpreview::white(0.92));
        const QRectF line(0, cardHeight_ + hoverpreview::kCardTitleGap, cardWidth_,
                          QFontMetricsF(font).height());
        // The title is cut to the card's width with an ellipsis at the end, since the text is
        // drawn on a single line.
        const QString shown = QFontMetricsF(font).elidedText(title(), Qt::ElideRight, line.width());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
}

QString DockHoverPreviewWindowCard::title() const {
    return QString::fromStdString(visibleName(window_.title));
}

// ---- Compact rows ----

DockHoverPreviewCompactRow::DockHoverPreviewCompactRow(DockHoverPreviewWindow window, std::string appName,
                                                       const DockHoverPreviewViewSettings& settings,
                                                       std::function<void(DockHoverPreviewAction)> onAction,
                                                       QWidget* parent)
    : QWidget(parent),
      window_(std::move(window)),
      appName_(std::move(appName)),
      titleFormat_(settings.compactTitleFormat),
      rowHeight_(compactRowHeight(settings.compactItemSize)),
      showControls_(!settings.compactHideTrafficLights),
      onAction_(std::move(onAction)) {
    setMouseTracking(true);
    // The height alone is fixed here. The width comes from outside, so the children are placed in
    // resizeEvent() and not in the constructor.
    setFixedHeight(static_cast<int>(rowHeight_));
    // With the controls turned off no buttons are made, which is why the other methods test
    // buttons_ before using it.
    if (showControls_)
        buttons_ = new DockHoverPreviewActionButtons(window_, !settings.disableDockStyleTrafficLights, 0.9,
                                                     onAction_, this);
    badges_ = new DockHoverPreviewStateBadge(window_, this);
}

QString DockHoverPreviewCompactRow::text() const {
    return QString::fromStdString(
        compactRowText(titleFormat_, visibleName(appName_), visibleName(window_.title)));
}

QFont DockHoverPreviewCompactRow::textFont() const {
    return hoverpreview::systemFont(compactRowFontSize(rowHeight_));
}

void DockHoverPreviewCompactRow::placeChildren() {
    const int h = height();
    if (buttons_)
        buttons_->move(width() - static_cast<int>(hoverpreview::kRowPadding) - buttons_->width(),
                       (h - buttons_->height()) / 2);
    // With controls enabled the badge keeps 112 from the right edge whether or not the buttons are
    // showing, so it does not jump on hover. A row 300 wide with a badge 40 wide puts it at 300 -
    // 112 - 40 = 148. The number is not derived from the buttons' width, so check it when their
    // size changes.
    const int trailing = showControls_ ? 112 : static_cast<int>(hoverpreview::kRowPadding);
    badges_->move(width() - trailing - badges_->width(), (h - badges_->height()) / 2);
}

void DockHoverPreviewCompactRow::resizeEvent(QResizeEvent*) {
    placeChildren();
}

void DockHoverPreviewCompactRow::enterEvent(QEnterEvent*) {
    hovered_ = true;
    if (buttons_) buttons_->setShown(true);
}

void DockHoverPreviewCompactRow::leaveEvent(QEvent*) {
    hovered_ = false;
    if (buttons_) buttons_->setShown(false);
}

void DockHoverPreviewCompactRow::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
}

void DockHoverPreviewCompactRow::mouseReleaseEvent(QMouseEvent* event) {
    // The press may start anywhere in the row; the release is what must fall inside the rounded
    // outline, with the same radius of 6 that paintEvent() uses.
    const bool clicked = pressed_ && event->button() == Qt::LeftButton &&
                         hoverpreview::roundedPath(QRectF(rect()), 6).contains(event->position());
    pressed_ = false;
    if (clicked && onAction_) onAction_(DockHoverPreviewAction::activate);
}

void DockHoverPreviewCompactRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    painter.setPen(Qt::NoPen);
    // Focus shows as an accent fill here, where a card uses a ring.
    painter.setBrush(window_.isFocused ? hoverpreview::accent(0.18) : hoverpreview::white(0.06));
    painter.drawRoundedRect(bounds, 6, 6);

    // The thumbnail box is 4 lower than the row and centred in it. A row height of 32 gives a box
    // 44.8 wide and 28 high, 2 from the top.
    const QRectF thumbnail(hoverpreview::kRowPadding, (bounds.height() - (rowHeight_ - 4)) / 2,
                           rowHeight_ * 1.4, rowHeight_ - 4);
    if (window_.image && !window_.image->isNull()) {
        const QRectF target = hoverpreview::fitted(*window_.image, thumbnail);
        // The clip and the opacity apply to the picture alone; restore() drops both before the
        // text is drawn. The clip follows the fitted picture and not the whole box, so the
        // picture's own corners are rounded.
        painter.save();
        painter.setClipPath(hoverpreview::roundedPath(target, 4));
        painter.setOpacity(hoverpreview::imageOpacity(window_));
        painter.drawImage(target, *window_.image);
        painter.restore();
    } else {
        hoverpreview::drawSymbol(painter, "macwindow", thumbnail, hoverpreview::white(0.5));
    }

    const double textLeft = thumbnail.right() + hoverpreview::kRowGap;
    double textRight = bounds.width() - hoverpreview::kRowPadding;
    // isVisibleTo() asks whether the buttons would show within this row, which holds even while
    // the row itself is not on screen. When they do, the text ends before them; otherwise it runs
    // on to the padding.
    if (buttons_ && buttons_->isVisibleTo(this)) textRight = buttons_->x() - hoverpreview::kRowGap;
    const QFont font = textFont();
    painter.setFont(font);
    painter.setPen(hoverpreview::white(0.92));
    // In a very narrow row the right limit can fall left of the text's start; the width then
    // becomes 0 instead of negative.
    const QRectF line(textLeft, 0, std::max(0.0, textRight - textLeft), bounds.height());
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(text(), Qt::ElideRight, line.width()));
}

}  // namespace wharfside
