/*
 * Draws one icon frame, either the picture or a dashed placeholder, and leaves the painter's state
 * as it found it.
 */
#include "controls/LibraryIconPicture.h"

#include <QPainter>
#include <QPainterPath>

#include "controls/ControlPalette.h"

namespace wharfside {

void paintLibraryIconPicture(QPainter& painter, const QRectF& frame, const std::optional<QImage>& picture,
                             const ControlPalette& colours) {
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // A null image counts as no picture and gets the placeholder.
    if (picture && !picture->isNull()) {
        QPainterPath rounded;
        rounded.addRoundedRect(frame, 10, 10);
        // Intersecting keeps a clip the caller has already set.
        painter.setClipPath(rounded, Qt::IntersectClip);
        // The whole picture stays visible: 200 by 100 in a frame of 64 becomes 64 by 32, centred
        // with empty bands above and below.
        QRectF fitted(QPointF(), QSizeF(picture->size()).scaled(frame.size(), Qt::KeepAspectRatio));
        fitted.moveCenter(frame.center());
        painter.drawImage(fitted, *picture);
    } else {
        const QRectF mark = frame.adjusted(10, 10, -10, -10);
        painter.setPen(QPen(colours.secondary(), 2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(mark, 6, 6);
        QFont font = painter.font();
        font.setPixelSize(26);
        painter.setFont(font);
        painter.setPen(colours.secondary());
        painter.drawText(mark, Qt::AlignCenter, "?");
    }
    painter.restore();
}

}  // namespace wharfside
