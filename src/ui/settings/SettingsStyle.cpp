/*
 * Supplies the settings widgets with colours and icons, and paints the rounded plate behind their
 * content. The text, accent and background colours are worked out from the given widget's current
 * palette on each call and are not cached, so a caller that stores one has to ask again after a
 * palette change. The named hues take no widget and come from Color::systemColor. RoundedPlate
 * keeps its own colours and asks for none of these.
 */
#include "SettingsStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>
#include <algorithm>

#include "controls/ControlPalette.h"
#include "controls/NamedSymbol.h"
#include "dock/views/Legibility.h"
#include "dock/views/PaintColor.h"
#include "platform/Color.h"

namespace wharfside::SettingsStyle {

namespace {

// A name that systemColor does not know gives black and raises no error, so a misspelt name shows
// up only on the screen.
QColor system(std::string_view name) {
    return paintColor(Color::systemColor(name).value_or(Color::black()));
}

}  // namespace

QColor primary(const QWidget& widget) {
    return ControlPalette{widget.palette()}.primary();
}

QColor secondary(const QWidget& widget) {
    return ControlPalette{widget.palette()}.secondary();
}

QColor accent(const QWidget& widget) {
    return ControlPalette{widget.palette()}.accent();
}

QColor accentText(const QWidget& widget) {
    return ControlPalette{widget.palette()}.accentText();
}

// White is the text colour the ground is matched to, so text of another colour on this fill is not
// covered by the adjustment.
QColor accentFill(const QWidget& widget) {
    return legibleGround(accent(widget), Qt::white, windowBackground(widget));
}

QColor controlBackground(const QWidget& widget) {
    return ControlPalette{widget.palette()}.controlBackground();
}

// This is the plain Window role, so the answer depends on where the widget sits. SettingsView sets
// that role to the control background on its sidebar, and a child that inherits the palette gets
// that colour here.
QColor windowBackground(const QWidget& widget) {
    return widget.palette().color(QPalette::Window);
}

QColor orange() {
    return system("orange");
}

QColor green() {
    return system("green");
}

QColor blue() {
    return system("blue");
}

QColor red() {
    return system("red");
}

QColor withOpacity(QColor color, double opacity) {
    return ControlPalette::with(color, opacity);
}

QIcon symbolIcon(std::string_view symbol) {
    struct Entry {
        std::string_view symbol;
        const char* themeName;
    };
    // Different symbols may share a theme name: "gear" and "gear.badge.xmark" both lead to
    // "preferences-system" and look the same when the theme has that icon.
    static constexpr Entry kIcons[] = {
        {"gear", "preferences-system"},
        {"slider.horizontal.3", "preferences-other"},
        {"rectangle.on.rectangle", "window-new"},
        {"bell.badge", "preferences-system-notifications"},
        {"photo.on.rectangle.angled", "image-x-generic"},
        {"square.and.arrow.up.on.square", "document-send"},
        {"stethoscope", "utilities-system-monitor"},
        {"puzzlepiece.extension", "application-x-addon"},
        {"cloud.fill", "network-server"},
        {"arrow.triangle.2.circlepath", "view-refresh"},
        {"info.circle.fill", "dialog-information"},
        {"dock.rectangle", "user-desktop"},
        {"lock.shield", "changes-prevent"},
        {"exclamationmark.triangle.fill", "dialog-warning"},
        {"folder", "folder"},
        {"trash", "user-trash"},
        {"clock", "preferences-system-time"},
        {"network", "network-workgroup"},
        {"creditcard", "x-office-spreadsheet"},
        {"safari", "web-browser"},
        {"person.badge.key.fill", "dialog-password"},
        {"arrow.clockwise", "view-refresh"},
        {"rectangle.portrait.and.arrow.right", "system-log-out"},
        {"square.and.arrow.down", "document-save"},
        {"shippingbox.fill", "package-x-generic"},
        {"externaldrive.connected.to.line.below.fill", "network-server"},
        {"checkmark.circle.fill", "emblem-default"},
        {"gear.badge.xmark", "preferences-system"},
        {"square.and.arrow.up", "document-send"},
        {"clock.arrow.circlepath", "document-revert"},
        {"plus.rectangle.on.folder", "folder-new"},
        {"globe", "applications-internet"},
        {"magnifyingglass", "edit-find"},
        {"xmark.circle.fill", "edit-clear"},
        {"arrow.down.doc.fill", "document-import"},
        {"folder.badge.plus", "folder-new"},
        {"pencil", "document-edit"},
        {"app.connected.to.app.below.fill", "network-transmit-receive"},
    };
    // A match counts only if the theme really has the icon. With "pencil" and a theme without
    // "document-edit", the loop runs to its end and the program's own drawing is used.
    for (const auto& entry : kIcons)
        if (entry.symbol == symbol && QIcon::hasThemeIcon(entry.themeName))
            return QIcon::fromTheme(entry.themeName);
    // The program's own drawing where the desktop's icon theme has none.
    return namedSymbolIcon(symbol);
}

}  // namespace wharfside::SettingsStyle

namespace wharfside {

RoundedPlate::RoundedPlate(double radius, QColor fill, QColor outline, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(fill), outline_(outline) {}

// update() only schedules a repaint, so this may be called before the plate is shown, as the
// SettingsStatusPill constructor does.
void RoundedPlate::setFill(QColor fill) {
    fill_ = fill;
    update();
}

void RoundedPlate::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1-point pen is centred on its path, so the half-point inset keeps the whole outline inside
    // the widget. A plate of 100 by 40 gets a box of 99 by 39 that starts at 0.5, 0.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The radius is limited at each paint and not when it is set, so it follows a resize. In a box
    // of 99 by 39 a radius of 999 becomes 19.5, while 12 stays 12.
    const double radius = std::min(radius_, std::min(box.width(), box.height()) / 2);
    painter.setPen(outline_.alpha() > 0 ? QPen(outline_, 1) : Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawRoundedRect(box, radius, radius);
}

}  // namespace wharfside
