/*
 * Shows a bound colour as a swatch and edits it through a modeless dialog. The well keeps no
 * colour of its own: painting reads through binding_.get, and picks are written through
 * binding_.set, followed by a repaint. At most one dialog is held at a time, in dialog_, which
 * becomes null once the dialog is deleted.
 */
#include "controls/ColorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>

#include "controls/ControlPalette.h"
#include "dock/views/PaintColor.h"

namespace wharfside {

ColorWell::ColorWell(ColorBinding binding, QWidget* parent)
    : QPushButton(parent), binding_(std::move(binding)) {
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, &ColorWell::openDialog);
}

ColorWell::~ColorWell() {
    // The dialog has no parent, so the well must delete it. After a closed dialog has deleted
    // itself the pointer is null, and deleting null does nothing.
    delete dialog_.data();
}

Color ColorWell::color() const {
    return binding_.get ? binding_.get() : Color::clear();
}

void ColorWell::openDialog() {
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    // Copied before the first pick, because by the time of a cancel the binding already holds the
    // last colour tried.
    const Color original = color();
    dialog_ = new QColorDialog(paintColor(original));
    dialog_->setOption(QColorDialog::ShowAlphaChannel, supportsOpacity_);
    // A desktop's own dialog reports the colour only once it closes; ours reports each change.
    dialog_->setOption(QColorDialog::DontUseNativeDialog);
    connect(dialog_, &QDialog::finished, dialog_, &QObject::deleteLater);
    connect(dialog_, &QColorDialog::currentColorChanged, this, &ColorWell::pick);
    connect(dialog_, &QColorDialog::rejected, this, [this, original] {
        if (binding_.set) binding_.set(original);
        update();
    });
    dialog_->show();
}

void ColorWell::pick(const QColor& picked) {
    if (binding_.set) binding_.set(Color{picked.redF(), picked.greenF(), picked.blueF(), picked.alphaF()});
    update();
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ControlPalette colours{palette()};
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outer;
    outer.addRoundedRect(frame, 5, 5);
    painter.fillPath(outer, isDown() ? colours.control().darker(110) : colours.control());
    painter.strokePath(outer, QPen(colours.separator(), 1));

    // A translucent colour shows over a checkerboard, as colour wells do.
    const QRectF swatch = QRectF(rect()).adjusted(4, 4, -4, -4);  // whole pixels: a crisp checkerboard
    QPainterPath inner;
    inner.addRoundedRect(swatch, 3, 3);
    // The clip to the rounded swatch must end before the outline is drawn, or the outer half of
    // that line would be cut off.
    painter.save();
    painter.setClipPath(inner);
    painter.fillRect(swatch, Qt::white);
    const double cell = 4;
    // Column and row numbers are added and odd sums turn grey: column 1, row 0 gives 1, grey;
    // column 1, row 1 gives 2, white.
    for (double y = swatch.top(); y < swatch.bottom(); y += cell)
        for (double x = swatch.left(); x < swatch.right(); x += cell)
            if (int((x - swatch.left()) / cell + (y - swatch.top()) / cell) % 2 == 1)
                painter.fillRect(QRectF(x, y, cell, cell), QColor(204, 204, 204));
    painter.fillRect(swatch, paintColor(color()));
    painter.restore();
    painter.strokePath(inner, QPen(colours.primary(0.2), 0.5));
}

}  // namespace wharfside
