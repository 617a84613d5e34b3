/*
 * Draws one library icon as a fixed-size tile, with an optional application name below. Painting
 * asks the icon manager for the picture; if it is not loaded yet, the placeholder is drawn and the
 * manager's callback schedules another paint, which asks again. The size computed in `sizeHint`
 * and the positions in `paintEvent` rest on the same constants and caption font, so they must
 * change together.
 */
#include "ui/items/IconThumbnail.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "controls/ControlPalette.h"
#include "controls/LibraryIconPicture.h"

namespace wharfside {

namespace {

QFont captionFont(const QWidget& widget) {
    QFont font = widget.font();
    font.setPointSizeF(font.pointSizeF() * 0.8);
    return font;
}

}  // namespace

IconThumbnail::IconThumbnail(CustomIconManager& icons, CustomIconLibraryItem libraryItem, bool isSelected,
                             QWidget* parent)
    : QWidget(parent), icons_(icons), libraryItem_(std::move(libraryItem)), isSelected_(isSelected) {
    setObjectName("iconPicker.thumbnail");
    setToolTip(QString::fromStdString(libraryItem_.displayTitle()));
    // Needs `libraryItem_` already set, because the height depends on whether there is an
    // application name.
    setFixedSize(sizeHint());
}

void IconThumbnail::setSelected(bool selected) {
    if (selected == isSelected_) return;
    isSelected_ = selected;
    update();
}

bool IconThumbnail::showsPicture() const {
    // Asking has the same effect as painting: a picture not in memory gets requested.
    return picture().has_value();
}

std::optional<QImage> IconThumbnail::picture() const {
    // A picture not in memory is read away from the main thread and drawn when it is in.
    auto* self = const_cast<IconThumbnail*>(this);
    // The cast is needed because the manager takes a mutable receiver, while this is called from
    // const methods. The callback ignores the image it is given; the repaint fetches it again by
    // its id.
    return icons_.iconIfLoaded(libraryItem_.id, self, [self](const QImage&) { self->update(); });
}

QSize IconThumbnail::sizeHint() const {
    // 4 + 64 + 4 makes 72, and the width below is 80. A caption adds a gap of 4 and one line of
    // text.
    int height = kPadding + kPicture + kPadding;
    if (libraryItem_.associatedAppName) height += 4 + QFontMetrics(captionFont(*this)).height();
    return {kPadding + kPicture + kPadding + 8, height};
}

void IconThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const ControlPalette colours{palette()};
    QPainterPath cell;
    cell.addRoundedRect(QRectF(rect()), 8, 8);
    // Keeps the selection fill, and everything drawn later, inside the rounded tile.
    painter.setClipPath(cell);
    if (isSelected_) painter.fillRect(rect(), colours.accent(0.1));

    const QRectF frame((width() - kPicture) / 2.0, kPadding, kPicture, kPicture);
    const auto picture = this->picture();
    paintLibraryIconPicture(painter, frame, picture, colours);
    // The placeholder gets no ring when selected; the tinted background alone marks it. The pen is
    // centred on the frame's edge, so 1.5 of its 3 points fall in the padding.
    if (picture && isSelected_) {
        painter.setPen(QPen(colours.accent(), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame, 10, 10);
    }

    if (libraryItem_.associatedAppName) {
        painter.setFont(captionFont(*this));
        painter.setPen(colours.secondary());
        // The frame ends at 68, so the text starts at 72 and is 72 wide in an 80-wide tile. Longer
        // names are cut at the right.
        const QRectF line(kPadding, frame.bottom() + 4, width() - 2 * kPadding,
                          QFontMetrics(painter.font()).height());
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter,
                         QFontMetrics(painter.font())
                             .elidedText(QString::fromStdString(*libraryItem_.associatedAppName),
                                         Qt::ElideRight, static_cast<int>(line.width())));
    }
}

}  // namespace wharfside
