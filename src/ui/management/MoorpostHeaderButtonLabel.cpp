/*
 * Paints a badge whose look depends on one number, the hover progress. Enter and leave events of
 * the parent reach eventFilter, which calls setHovering; that starts an animation, and each of its
 * values goes through apply. There the progress is stored, the shadow effect is updated and a
 * repaint is requested, and paintEvent then reads scale and outline from the same progress.
 * sizeHint and paintEvent use the same distances and fonts, so a change to one has to be made in
 * the other.
 */
#include "ui/management/MoorpostHeaderButtonLabel.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "ui/settings/SettingsStyle.h"

namespace wharfside {

namespace {

// Room around the badge for its growth while hovered.
constexpr int kMargin = 3;
constexpr double kRadius = 14;

// Sizes are in pixels, so the text keeps its proportion to the fixed 26-pixel disc whatever point
// size the widget's font has.
QFont sized(const QWidget& widget, int pixels, QFont::Weight weight) {
    QFont font = widget.font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// Linear and not clamped: 0 gives from, 1 gives to. The easing curve used here does not overshoot,
// so animated values stay between the two.
double mix(double from, double to, double progress) {
    return from + (to - from) * progress;
}

}  // namespace

MoorpostHeaderButtonLabel::MoorpostHeaderButtonLabel(QWidget* parent) : QWidget(parent) {
    setObjectName("management.moorpostLabel");
    // Mouse events pass through to the parent, so this widget gets no enter or leave of its own;
    // that is why the parent is filtered below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(kAnimationMilliseconds);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { apply(value.toDouble()); });
    shadow_ = new QGraphicsDropShadowEffect(this);
    shadow_->setOffset(0, 4);
    setGraphicsEffect(shadow_);
    // Without a parent there is nothing to watch, and only setHovering changes the state.
    if (parent) parent->installEventFilter(this);
    // Sets the resting look. It needs shadow_, so it comes after the effect is created.
    apply(0);
}

// Adds up what paintEvent draws. With a text width of 75 and heights of 16 and 12, the badge is 13
// + 26 + 9 + 75 + 13 = 136 by 9 + 29 + 9 = 47, and the margins make it 142 by 53.
QSize MoorpostHeaderButtonLabel::sizeHint() const {
    const QFontMetrics title(sized(*this, 13, QFont::Bold));
    const QFontMetrics caption(sized(*this, 10, QFont::DemiBold));
    const int textWidth =
        std::max(title.horizontalAdvance("Share Dock"), caption.horizontalAdvance("Moorpost"));
    const int textHeight = title.height() + 1 + caption.height();
    const int width = 13 + 26 + 9 + textWidth + 13;
    const int height = 9 + std::max(26, textHeight) + 9;
    return {width + 2 * kMargin, height + 2 * kMargin};
}

void MoorpostHeaderButtonLabel::setHovering(bool hovering) {
    // A repeated state must not restart a running animation.
    if (hovering == isHovering_) return;
    isHovering_ = hovering;
    animation_->stop();
    // Starts from the current progress, not from an end, so a reversal does not jump. If the
    // pointer leaves at 0.6, the badge eases from 0.6 to 0 over the full duration.
    animation_->setStartValue(progress_);
    animation_->setEndValue(hovering ? 1.0 : 0.0);
    animation_->start();
}

double MoorpostHeaderButtonLabel::scale() const {
    return mix(1.0, 1.03, progress_);
}
double MoorpostHeaderButtonLabel::outlineOpacity() const {
    return mix(0.18, 0.35, progress_);
}
double MoorpostHeaderButtonLabel::shadowOpacity() const {
    return mix(0.2, 0.35, progress_);
}
double MoorpostHeaderButtonLabel::shadowRadius() const {
    return mix(7, 12, progress_);
}

// The one place that writes progress_, which keeps shadow and painting in step. At 0.5 the shadow
// radius is 9.5, so the blur is 19.
void MoorpostHeaderButtonLabel::apply(double progress) {
    progress_ = progress;
    QColor shadow = SettingsStyle::accent(*this);
    shadow.setAlphaF(static_cast<float>(shadowOpacity()));
    shadow_->setColor(shadow);
    // The effect's radius is a blur; twice the shadow's radius comes closest to the soft edge meant.
    shadow_->setBlurRadius(2 * shadowRadius());
    update();
}

bool MoorpostHeaderButtonLabel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent()) {
        if (event->type() == QEvent::Enter) setHovering(true);
        if (event->type() == QEvent::Leave) setHovering(false);
    }
    // The event is only observed; the base result lets the parent handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void MoorpostHeaderButtonLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QPointF centre = badge.center();
    // Scaling about the centre makes the badge grow evenly on all sides. A 136-pixel badge at 1.03
    // gains about 2 pixels left and right, which fits the margin of 3.
    painter.translate(centre);
    painter.scale(scale(), scale());
    painter.translate(-centre);

    QPainterPath shape;
    shape.addRoundedRect(badge, kRadius, kRadius);
    QLinearGradient gradient(badge.topLeft(), badge.bottomRight());
    gradient.setColorAt(0, QColor::fromRgbF(0.15f, 0.68f, 0.67f));
    gradient.setColorAt(0.5, QColor::fromRgbF(0.09f, 0.48f, 0.95f));
    gradient.setColorAt(1, QColor::fromRgbF(0.54f, 0.24f, 0.96f));
    painter.fillPath(shape, gradient);
    QColor outline = Qt::white;
    outline.setAlphaF(static_cast<float>(outlineOpacity()));
    painter.setPen(QPen(outline, 1));
    // drawPath also fills with the current brush. None is set yet, so the gradient stays visible;
    // the disc's brush has to come later.
    painter.drawPath(shape);

    const QRectF icon(badge.left() + 13, badge.center().y() - 13, 26, 26);
    QColor disc = Qt::white;
    disc.setAlphaF(0.18f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(icon);
    painter.setPen(Qt::white);
    painter.setFont(sized(*this, 12, QFont::Bold));
    painter.drawText(icon, Qt::AlignCenter, QString(QChar(0x2726)));

    const QFont titleFont = sized(*this, 13, QFont::Bold);
    const QFont captionFont = sized(*this, 10, QFont::DemiBold);
    const QFontMetricsF title(titleFont);
    const QFontMetricsF caption(captionFont);
    const double textHeight = title.height() + 1 + caption.height();
    const double left = icon.right() + 9;
    const double top = badge.center().y() - textHeight / 2;
    painter.setFont(titleFont);
    // drawText takes the baseline at a point, hence the ascent. With the badge centred at 26.5 and
    // a text height of 29, the top is 12, and an ascent of 13 puts the baseline at 25.
    painter.drawText(QPointF(left, top + title.ascent()), "Share Dock");
    QColor faded = Qt::white;
    faded.setAlphaF(0.78f);
    painter.setPen(faded);
    painter.setFont(captionFont);
    painter.drawText(QPointF(left, top + title.height() + 1 + caption.ascent()), "Moorpost");
}

}  // namespace wharfside
