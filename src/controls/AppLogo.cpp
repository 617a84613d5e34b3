#include "AppLogo.h"

#include <QPainter>

namespace wharfside {

QPixmap appLogo(int side, qreal devicePixelRatio) {
    QPixmap pixmap(qRound(side * devicePixelRatio), qRound(side * devicePixelRatio));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on an 18-point grid and scaled to the side asked for.
    painter.scale(side / 18.0, side / 18.0);
    painter.setPen(QPen(QColor(0x2b, 0x34, 0x40), 1.2));
    painter.setBrush(QColor(0xdf, 0xe6, 0xee));
    painter.drawRoundedRect(QRectF(1.5, 9.5, 15, 6), 2, 2);
    const QColor tiles[] = {QColor(0x3b, 0x82, 0xf6), QColor(0xf5, 0x9e, 0x0b), QColor(0x10, 0xb9, 0x81)};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(tiles[i]);
        painter.drawRoundedRect(QRectF(2.5 + i * 4.6, 4 + (i == 1 ? -1.5 : 0), 3.8, 6.5), 1, 1);
    }
    return pixmap;
}

QIcon appLogoIcon() {
    QIcon icon;
    for (const int scale : {1, 2}) icon.addPixmap(appLogo(18, scale));
    // For windows and pages that show it large.
    icon.addPixmap(appLogo(128));
    return icon;
}

}  // namespace wharfside
