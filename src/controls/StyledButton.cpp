/*
 * Paints a push button entirely by itself: shadow, plate, outline, icon and text. Pressing and
 * releasing run an animation that moves one progress value between 0 and 1, and each change asks
 * for a repaint. The size hint and the painting share the same font, padding and shadow room, so
 * these must change together for the content to fit.
 */
#include "controls/StyledButton.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "controls/ControlPalette.h"

namespace wharfside {

namespace {
constexpr double kButtonPaddingX = 16;
constexpr double kButtonPaddingY = 8;
constexpr double kFontSize = 13;
constexpr double kIconSpacing = 6;
// Room around the plate for the primary look's shadow; every look keeps it so that buttons of
// different looks line up in a row.
constexpr double kShadowRoom = 3;
}  // namespace

StyledButton::StyledButton(const QString& text, ButtonStyle style, QWidget* parent)
    : QPushButton(text, parent), style_(style) {
    animation_.setDuration(kAnimationMilliseconds);
    animation_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animateTo(1); });
    connect(this, &QAbstractButton::released, this, [this] { animateTo(0); });
}

void StyledButton::setButtonStyle(ButtonStyle style) {
    style_ = style;
    // The primary look has a heavier font and so a wider label, which changes the size hint; the
    // layout has to ask again.
    updateGeometry();
    update();
}

// Starts from the progress reached so far and not from the far end, so a release in the middle of
// a press turns back without a jump.
void StyledButton::animateTo(double target) {
    animation_.stop();
    animation_.setStartValue(progress_);
    animation_.setEndValue(target);
    animation_.start();
}

// The one source of the label's font: measuring with another font than the one drawn would put the
// text off centre.
QFont StyledButton::labelFont() const {
    QFont f = font();
    f.setPixelSize(int(kFontSize));
    f.setWeight(style_ == ButtonStyle::primary ? QFont::DemiBold : QFont::Medium);
    return f;
}

// Adds the padding and the shadow room on both sides and rounds up so that nothing is cut. A text
// 60 wide with an icon of 16 needs 60 + 16 + 6 = 82, and with 2 * (16 + 3) the button asks for
// 120.
QSize StyledButton::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    double width = metrics.horizontalAdvance(text());
    double height = metrics.height();
    if (!icon().isNull()) {
        width += iconSize().width() + (text().isEmpty() ? 0 : kIconSpacing);
        height = std::max(height, double(iconSize().height()));
    }
    return QSize(int(std::ceil(width + 2 * (kButtonPaddingX + kShadowRoom))),
                 int(std::ceil(height + 2 * (kButtonPaddingY + kShadowRoom))));
}

QRectF StyledButton::plateRect() const {
    return QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom);
}

void StyledButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ControlPalette colours{palette()};
    const QRectF plate = plateRect();
    const QPointF centre = plate.center();
    // Moving the centre to the origin, scaling and moving back shrinks or grows the button about
    // its middle; scaling alone would pull it toward the top left corner. The opacity set next
    // applies to everything drawn below.
    painter.translate(centre);
    painter.scale(pressScale(), pressScale());
    painter.translate(-centre);
    painter.setOpacity(pressOpacity());

    const double radius = style_ == ButtonStyle::compactSecondary ? 8 : 12;
    QPainterPath shape;
    shape.addRoundedRect(plate, radius, radius);

    if (style_ == ButtonStyle::primary) {
        // A soft shadow 1 down, 2 wide: rings of falling strength that add up to black at 10 %.
        for (int ring = 2; ring >= 1; --ring) {
            // The wider ring reaches 2 past the plate at the sides and, moved 1 down, 3 below it,
            // which just fits `kShadowRoom`. Where the rings overlap, alphas of 10 and 16 out of
            // 255 come to about a tenth.
            QPainterPath shadow;
            shadow.addRoundedRect(plate.translated(0, 1).adjusted(-ring, -ring, ring, ring), radius + ring,
                                  radius + ring);
            painter.fillPath(shadow, QColor(0, 0, 0, ring == 2 ? 10 : 16));
        }
    }
    switch (style_) {
        case ButtonStyle::primary:
        case ButtonStyle::secondary: {
            const double top = style_ == ButtonStyle::primary ? 0.8 : 0.4;
            const double bottom = style_ == ButtonStyle::primary ? 0.6 : 0.2;
            QLinearGradient gradient(plate.topLeft(), plate.bottomLeft());
            gradient.setColorAt(0, colours.controlBackground(top));
            gradient.setColorAt(1, colours.controlBackground(bottom));
            painter.fillPath(shape, gradient);
            break;
        }
        case ButtonStyle::compactSecondary:
            painter.fillPath(shape, colours.controlBackground());
            break;
    }
    // Drawn after the fill, since the line straddles the plate's edge and the fill would cover its
    // inner half.
    painter.strokePath(shape, QPen(colours.primary(0.2), 0.5));

    const QFontMetricsF metrics(labelFont());
    const bool hasIcon = !icon().isNull();
    const double iconWidth = hasIcon ? iconSize().width() : 0;
    // The gap counts only between an icon and a text, so either one alone is centred exactly.
    const double gap = hasIcon && !text().isEmpty() ? kIconSpacing : 0;
    const double contentWidth = iconWidth + gap + metrics.horizontalAdvance(text());
    // Icon, gap and text are centred as one block: around a centre of 100, a content of 82 starts
    // at 59, and after an icon of 16 and the gap of 6 the text starts at 81.
    double x = plate.center().x() - contentWidth / 2;
    if (hasIcon) {
        // Rounded because the icon's box takes whole numbers; the text keeps the exact position.
        const QRect iconBox(int(std::round(x)),
                            int(std::round(plate.center().y() - iconSize().height() / 2.0)),
                            iconSize().width(), iconSize().height());
        icon().paint(&painter, iconBox, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        x += iconWidth + gap;
    }
    painter.setFont(labelFont());
    painter.setPen(isEnabled() ? colours.primary()
                               : palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(QRectF(x, plate.top(), plate.right() - x, plate.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

}  // namespace wharfside
