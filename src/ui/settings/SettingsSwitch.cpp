/*
 * Paints a checkable button as a capsule switch. QAbstractButton handles the clicks and keeps the
 * checked state, which paintEvent reads again each time, so there is no second copy to keep in
 * step.
 */
#include "SettingsSwitch.h"

#include <QPainter>

#include "ui/settings/SettingsStyle.h"

namespace wharfside {

SettingsSwitch::SettingsSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.5);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    painter.setPen(QPen(SettingsStyle::withOpacity(SettingsStyle::primary(*this), 0.3), 1));
    painter.setBrush(isChecked() ? SettingsStyle::accent(*this)
                                 : SettingsStyle::withOpacity(SettingsStyle::primary(*this), 0.18));
    painter.drawRoundedRect(track, radius, radius);
    // At 38 by 22 the track is 36 by 20 and starts at 1, 1. The knob is then 16 wide, with its
    // left edge at 3 when off and at 19 when on, 2 points from the track's edge either way.
    const double knob = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

}  // namespace wharfside
