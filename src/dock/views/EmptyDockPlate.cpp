/*
 * Paints a centred rounded plate and places a message and a button on it. The size comes from the
 * size hints of those two children, and both layout and painting take the plate's rectangle from
 * the same helper, so the text stays on the painted shape. The rules at the top turn the dock
 * state into radius, surface and shadows without keeping anything. Painting asks them afresh each
 * time, and a change signal from the state triggers a repaint.
 */
#include "dock/views/EmptyDockPlate.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "dock/views/PaintColor.h"
#include "model/DockState.h"

namespace wharfside {

namespace EmptyPlateRules {

// Proportional to the icon size: icons of 50 give a radius of 16.
double cornerRadius(double iconSize) {
    return 0.32 * iconSize;
}

// Glass is tested first, so it wins even when blur is enabled as well.
Surface surface(const DockState& state) {
    if (state.isLiquidGlassActive()) return Surface::liquidGlass;
    return state.blurEnabled() ? Surface::blurred : Surface::plain;
}

bool drawsSheenAndBorder(const DockState& state) {
    return !state.isLiquidGlassActive() && state.backgroundOpacity() > 0.01;
}

// The opacities run from the tightest shadow to the widest. Glass keeps just the middle one, and a
// plate at 0.01 opacity or below gets three zeros, which the painter skips.
std::array<Shadow, 3> shadows(const DockState& state) {
    std::array<double, 3> opacity{0, 0, 0};
    if (state.isLiquidGlassActive())
        opacity = {0, 0.045, 0};
    else if (state.backgroundOpacity() > 0.01)
        opacity = state.borderEnabled() ? std::array<double, 3>{0.05, 0.15, 0.08}
                                        : std::array<double, 3>{0.02, 0.05, 0.03};
    return {Shadow{2, {0, 1}, opacity[0]}, Shadow{6, {0, 3}, opacity[1]}, Shadow{16, {0, 8}, opacity[2]}};
}

}  // namespace EmptyPlateRules

// The state is held by reference and read again on each paint, so it must outlive the plate.
EmptyDockPlate::EmptyDockPlate(DockState& state, std::function<void()> addItems, QWidget* parent)
    : QWidget(parent), state_(state) {
    label_ = new QLabel("No Items", this);
    label_->setAlignment(Qt::AlignCenter);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, QColor(235, 235, 245, 153));
    label_->setPalette(palette);
    // "&&" shows one "&": a single one would mark a keyboard accelerator.
    button_ = new QPushButton("Add Apps && Folders", this);
    // The callback moves into the connection, which lives as long as the button. With an empty
    // callback a click does nothing.
    connect(button_, &QPushButton::clicked, this, [addItems = std::move(addItems)] {
        if (addItems) addItems();
    });
    connect(&state_, &DockState::changed, this, qOverload<>(&QWidget::update));
    // The plate is the dock's bar: the window is as large as the plate, so the plate needs no more
    // room than that and its shadows fall on what the window leaves around it.
    setMinimumSize(plateSize());
}

// Needs both children to exist, so the constructor calls it last. A 60 x 16 label over a 140 x 28
// button gives 140 + 40 = 180 wide and 16 + 8 + 28 + 40 = 92 high.
QSize EmptyDockPlate::plateSize() const {
    const QSize text = label_->sizeHint(), button = button_->sizeHint();
    return {std::max(text.width(), button.width()) + 2 * kMargin,
            text.height() + kSpacing + button.height() + 2 * kMargin};
}

QRectF EmptyDockPlate::plateRect() const {
    const QSize size = plateSize();
    return QRectF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0, size.width(),
                  size.height());
}

// The label spans the full inner width and centres its own text, while the button keeps its hinted
// width and is centred by hand. Using plateRect() here keeps both aligned with what paintEvent
// draws.
void EmptyDockPlate::resizeEvent(QResizeEvent*) {
    const QRectF plate = plateRect();
    const QSize text = label_->sizeHint(), button = button_->sizeHint();
    const double inner = plate.width() - 2 * kMargin;
    label_->setGeometry(QRectF(plate.left() + kMargin, plate.top() + kMargin, inner, text.height()).toRect());
    button_->setGeometry(QRectF(plate.center().x() - button.width() / 2.0,
                                plate.top() + kMargin + text.height() + kSpacing, button.width(),
                                button.height())
                             .toRect());
}

void EmptyDockPlate::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = plateRect();
    const double r = EmptyPlateRules::cornerRadius(state_.iconSize());
    QPainterPath shape;
    shape.addRoundedRect(plate, r, r);

    // Soft shadows as a few widening translucent outlines under the plate.
    for (const auto& shadow : EmptyPlateRules::shadows(state_)) {
        if (shadow.opacity <= 0) continue;
        // At least two layers, otherwise one for every 2 units of radius: radius 6 gives three
        // layers that grow by 6, 4 and 2, and radius 16 gives eight.
        const int steps = std::max(2, static_cast<int>(shadow.radius / 2));
        for (int i = steps; i >= 1; --i) {
            const double grow = shadow.radius * i / steps;
            QPainterPath blur;
            blur.addRoundedRect(
                plate.translated(shadow.offset.x, shadow.offset.y).adjusted(-grow, -grow, grow, grow),
                r + grow, r + grow);
            // Each layer carries an equal share of the opacity. Near the plate all layers overlap
            // and add up to roughly the full value, while the outer edge gets a single share,
            // which makes the fade.
            painter.fillPath(blur, QColor::fromRgbF(0, 0, 0, shadow.opacity / steps));
        }
    }

    const double opacity = state_.backgroundOpacity();
    switch (EmptyPlateRules::surface(state_)) {
        case EmptyPlateRules::Surface::liquidGlass: {
            QLinearGradient glass(plate.topLeft(), plate.bottomLeft());
            const double frosted = state_.liquidGlassStyle() == DockLiquidGlassStyle::frosted ? 0.35 : 0.18;
            glass.setColorAt(0, QColor::fromRgbF(1, 1, 1, frosted));
            glass.setColorAt(1, QColor::fromRgbF(1, 1, 1, frosted / 2));
            painter.fillPath(shape, glass);
            break;
        }
        // Both surfaces get the same tint here, the background colour at the dock's opacity.
        case EmptyPlateRules::Surface::blurred:
        case EmptyPlateRules::Surface::plain:
            painter.fillPath(shape, paintColor(state_.backgroundColor(), opacity));
            break;
    }
    if (!EmptyPlateRules::drawsSheenAndBorder(state_)) return;
    QLinearGradient sheen(plate.topLeft(), plate.bottomLeft());
    sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.08));
    sheen.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.02));
    sheen.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    painter.fillPath(shape, sheen);
    QPen pen(Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Half the pen's width, since a stroke is centred on its path: the inset keeps the line inside
    // the plate. The 0.5 hairline needs 0.25, and a border 2 wide needs 1.
    double inset = 0.25;
    if (state_.borderEnabled()) {
        inset = state_.borderWidth() / 2;
        pen.setColor(paintColor(state_.borderColor()));
        pen.setWidthF(state_.borderWidth());
    } else {
        pen.setColor(QColor::fromRgbF(1, 1, 1, 0.18));
        pen.setWidthF(0.5);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(plate.adjusted(inset, inset, -inset, -inset), r, r);
}

}  // namespace wharfside
