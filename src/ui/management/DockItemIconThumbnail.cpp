/*
 * Draws an item's icon in a rounded 32 by 32 square and turns a left click into the change-icon
 * callback. Enter and leave events record hovering and ask for a repaint, and paintEvent derives
 * the overlay and the badge from that state. What appears beyond the plain icon depends on
 * isEditable(), which also gates the tooltip and the cursor.
 */
#include "ui/management/DockItemIconThumbnail.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "controls/ControlPalette.h"

namespace wharfside {

// The callback is stored in the initializer list, before the body first asks isEditable(). Of the
// item, the folder flag is kept for painting and the name goes straight into the accessible name.
DockItemIconThumbnail::DockItemIconThumbnail(const DockItem& item, QImage icon,
                                             std::function<void()> onChangeIcon, QWidget* parent)
    : QWidget(parent),
      icon_(std::move(icon)),
      folder_(item.type == DockItemType::folder),
      onChangeIcon_(std::move(onChangeIcon)) {
    setObjectName("dockItems.itemIcon");
    setFixedSize(32, 32);
    setToolTip(isEditable() ? "Change icon" : QString());
    setAccessibleName(QString::fromStdString("Change icon for " + item.name));
    // The badge hangs over the corner, outside the square.
    setAttribute(Qt::WA_Hover, isEditable());
}

// A null image is allowed and brings back the placeholder glyph.
void DockItemIconThumbnail::setIcon(QImage icon) {
    icon_ = std::move(icon);
    update();
}

void DockItemIconThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const ControlPalette colours{palette()};
    const QRectF square(0, 0, 32, 32);
    QPainterPath rounded;
    rounded.addRoundedRect(square, 7, 7);
    // The rounded clip applies to the icon and the hover overlay. restore() lifts it before the
    // badge is drawn, since the badge reaches over the corner that the clip cuts off.
    painter.save();
    painter.setClipPath(rounded);
    if (!icon_.isNull()) {
        // Scales up as well as down and keeps the proportions: a 64 by 32 icon becomes 32 by 16,
        // centred with 8 free above and below.
        QRectF fitted(QPointF(), QSizeF(icon_.size()).scaled(square.size(), Qt::KeepAspectRatio));
        fitted.moveCenter(square.center());
        painter.drawImage(fitted, icon_);
    } else {
        QFont font = this->font();
        font.setPixelSize(20);
        painter.setFont(font);
        painter.setPen(colours.secondary());
        painter.drawText(square, Qt::AlignCenter, folder_ ? "📁" : "▢");
    }
    if (isHighlighted()) {
        // Black at alpha 107 of 255, about 42 percent, so the white pencil stands out on a light
        // icon.
        painter.fillPath(rounded, QColor(0, 0, 0, 107));
        QFont pencil = this->font();
        pencil.setPixelSize(15);
        pencil.setWeight(QFont::DemiBold);
        painter.setFont(pencil);
        painter.setPen(Qt::white);
        painter.drawText(square, Qt::AlignCenter, "✎");
    }
    painter.restore();
    if (!isEditable()) return;
    // The badge in the bottom-trailing corner.
    const double size = isHighlighted() ? 14 * 1.12 : 14;
    QRectF badge(0, 0, size, size);
    // The centre lies at 32 - 7 + 1 = 26 on both axes. The size grows from 14 to 15.68 when
    // highlighted, and the badge stays centred on the same point.
    badge.moveCenter(QPointF(32 - 7 + 1, 32 - 7 + 1));
    painter.setPen(QPen(colours.controlBackground(), 1.5));
    painter.setBrush(colours.accent(isHighlighted() ? 1 : 0.9));
    painter.drawEllipse(badge);
    QFont small = this->font();
    small.setPixelSize(8);
    small.setBold(true);
    painter.setFont(small);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, "✎");
}

void DockItemIconThumbnail::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (!isEditable()) return;
    isHovering_ = true;
    setCursor(Qt::PointingHandCursor);
    update();
}

void DockItemIconThumbnail::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (!isEditable()) return;
    isHovering_ = false;
    unsetCursor();
    update();
}

// Accepting the press also makes Qt deliver the matching release to this widget.
void DockItemIconThumbnail::mousePressEvent(QMouseEvent* event) {
    // Every click here is the thumbnail's: it never reaches the row's click-to-configure.
    event->accept();
}

void DockItemIconThumbnail::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // The release must fall inside the thumbnail, so dragging off before letting go cancels the
    // click. An empty callback is skipped because calling it would throw. The call comes last,
    // with no member used after it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onChangeIcon_)
        onChangeIcon_();
}

}  // namespace wharfside
