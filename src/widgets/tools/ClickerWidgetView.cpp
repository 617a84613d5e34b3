/*
 * Draws the clicker's chip and animates it. The view holds no count of its own: it reads the
 * shared store, whose signal starts the pop and the ring and asks the dock for a new layout. Two
 * animations feed the current scale and ring opacity into the painting, each step asking for a
 * repaint. Hovering uses the same scale animation and also drives the dock's tooltip. The dock is
 * held weakly, so sizes and hover have a fallback for when it is gone.
 */
#include "widgets/tools/ClickerWidgetView.h"

#include <QContextMenuEvent>
#include <QEasingCurve>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "controls/FrameCaptureView.h"
#include "controls/TextStyle.h"
#include "dock/magnification/BandedPainting.h"
#include "model/DockState.h"
#include "widgets/core/GoalCelebrationView.h"
#include "widgets/core/WidgetTooltip.h"
#include "widgets/system/GaugeViews.h"
#include "widgets/tools/ClickerWidget.h"
#include "widgets/tools/ClickerWidgetStore.h"

namespace wharfside {

namespace {

// The rounded face the chip's digits are drawn in, where the desktop has one.
QFont clickerRoundedFont(QFont font) {
    // Qt takes the first of these families that is installed, ending with the font's default one.
    font.setFamilies({QStringLiteral("Nunito"), QStringLiteral("Quicksand"), font.defaultFamily()});
    return font;
}

QPainterPath clickerChipPath(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

ClickerWidgetView::ClickerWidgetView(const Uuid& widget, std::shared_ptr<ClickerWidgetStore> store,
                                     ClickerConfiguration configuration, DockState& dockState,
                                     QWidget* parent)
    : QWidget(parent),
      widget_(widget),
      store_(std::move(store)),
      configuration_(std::move(configuration)),
      dockState_(&dockState) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Remembers the frame last reported, which handleHover passes on to the tooltip.
    frameReporter_ = new FrameCaptureView([this](const Rect& frame) { widgetFrame_ = frame; }, this);
    celebration_ = new GoalCelebrationView(this);
    celebration_->followDock(dockState_);
    scaleAnimation_ = new QVariantAnimation(this);
    connect(scaleAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toDouble();
        update();
    });
    flashAnimation_ = new QVariantAnimation(this);
    flashAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(flashAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        flashOpacity_ = value.toDouble();
        update();
    });
    connect(store_.get(), &ClickerWidgetStore::countChanged, this, &ClickerWidgetView::countChanged);
    // A view made again for a count that already celebrated throws nothing: only new tokens do.
    connect(store_.get(), &ClickerWidgetStore::celebrationTokenChanged, this,
            [this] { celebration_->setTrigger(static_cast<int>(store_->celebrationToken() & 0x7fffffff)); });
    // The size hint is a multiple of the icon size, so a new icon size makes the old hint stale.
    connect(&dockState, &DockState::propertyWritten, this, [this](DockState::Property property) {
        if (property == DockState::Property::storedIconSize) updateGeometry();
    });
    // Qt's own tooltip stays empty; the dock's is shown from handleHover instead.
    setToolTip({});
}

ClickerWidgetView::~ClickerWidgetView() = default;

double ClickerWidgetView::iconSize() const {
    // Once the dock's state is destroyed, the shorter side of the view stands for the icon size.
    return dockState_ ? dockState_->iconSize() : std::min(width(), height());
}

QSize ClickerWidgetView::sizeHint() const {
    const double s = iconSize();
    const DockOrientation orientation = dockState_ ? dockState_->orientation() : DockOrientation::horizontal;
    const double along = ClickerWidget::chipLength(configuration_, store_->count(), orientation, s);
    // A chip 92 long with 50-point icons asks for 92 by 50 in a horizontal dock. In a vertical one
    // the length is one icon, so it asks for 50 by 50.
    const int a = int(std::lround(along)), b = int(std::lround(s));
    return orientation == DockOrientation::horizontal ? QSize(a, b) : QSize(b, a);
}

// With the caption "Laps" and a step of 5 this reads "Laps · Click to count (+5) · Right-click for
// options". Without a caption it starts at "Click".
std::string ClickerWidgetView::helpText() const {
    std::string text;
    if (configuration_.showsLabel()) text = configuration_.label + " \u00B7 ";
    return text + "Click to count (+" + std::to_string(configuration_.effectiveStep()) +
           ") \u00B7 Right-click for options";
}

double ClickerWidgetView::numberFontSize() const {
    return ClickerWidget::numberFontSize(configuration_, store_->count(), iconSize());
}

QColor ClickerWidgetView::flashColor() const {
    return store_->lastDirection() < 0 ? QColor::fromRgbF(1.0f, 0.38f, 0.42f)
                                       : QColor::fromRgbF(0.31f, 0.92f, 0.55f);
}

double ClickerWidgetView::targetScale() const {
    // The pop wins over the hover; when it ends under the pointer, the chip settles at the hover
    // scale and not at 1.
    return pop_ ? kPopScale : hovered_ ? kHoverScale : 1.0;
}

QRectF ClickerWidgetView::chipRect() const {
    const double s = iconSize();
    const QRectF box(rect());
    const DockOrientation orientation = dockState_ ? dockState_->orientation() : DockOrientation::horizontal;
    // The chip's own width, within the frame the dock gave less its 0.12 s on either side.
    const double inner =
        ClickerWidget::chipLength(configuration_, store_->count(), DockOrientation::horizontal, s) - s * 0.24;
    // With 50-point icons and a chip length of 92, the inner width is 80. A horizontal frame of 92
    // leaves 80, so the chip is 80 by 43. In a vertical dock a frame 50 high leaves 38, and the
    // chip narrows to that.
    const double frame = orientation == DockOrientation::horizontal ? box.width() : box.height();
    const double width = std::clamp(std::min(inner, frame - s * 0.24), 0.0, box.width());
    const double height = s * 0.86;
    return {box.center().x() - width / 2, box.center().y() - height / 2, width, height};
}

void ClickerWidgetView::moveScale() {
    // Starts from the scale reached so far, so a pop that interrupts a hover does not jump. A
    // scale still above the hover's means the chip is coming down from a pop, and it keeps the
    // pop's shorter time.
    const double target = targetScale();
    scaleAnimation_->stop();
    // The pop is a stiff, bouncy spring; the hover a softer one.
    scaleAnimation_->setDuration(pop_ || scale_ > kHoverScale ? 140 : 220);
    // This curve runs a little past its end before settling, which gives the bounce.
    scaleAnimation_->setEasingCurve(QEasingCurve::OutBack);
    scaleAnimation_->setStartValue(scale_);
    scaleAnimation_->setEndValue(target);
    scaleAnimation_->start();
}

void ClickerWidgetView::fadeFlash(double to, int milliseconds) {
    flashAnimation_->stop();
    flashAnimation_->setDuration(milliseconds);
    // Begins at the opacity the ring has now, so quick changes do not make it flicker back to
    // nothing.
    flashAnimation_->setStartValue(flashOpacity_);
    flashAnimation_->setEndValue(to);
    flashAnimation_->start();
}

void ClickerWidgetView::pulse() {
    // Each change takes a number that its later timer compares. With changes at 0 and 200 ms, the
    // timer at 280 ms finds a newer number and leaves the ring lit; the one at 480 ms fades it.
    // Both timers belong to the view and end with it.
    const int pulse = ++pulses_;
    pop_ = true;
    moveScale();
    fadeFlash(0.9, 120);
    QTimer::singleShot(90, this, [this] {
        pop_ = false;
        moveScale();
    });
    // Only the latest change fades the ring out.
    QTimer::singleShot(280, this, [this, pulse] {
        if (pulse == pulses_) fadeFlash(0, 350);
    });
}

void ClickerWidgetView::countChanged() {
    pulse();
    updateGeometry();
    // A changed token is what tells the dock to lay out again. The sum is made unsigned so that
    // the largest value wraps round instead of overflowing.
    if (dockState_)
        dockState_->setLayoutRefreshToken(
            static_cast<int>(static_cast<unsigned>(dockState_->layoutRefreshToken()) + 1u));
}

void ClickerWidgetView::handleHover(bool hovered) {
    hovered_ = hovered;
    // The scale follows the pointer even without a dock; the tooltip needs one. On entering, the
    // frame is asked for before the tooltip uses it, as the widget may have moved since.
    moveScale();
    if (!dockState_) return;
    if (hovered) frameReporter_->captureFrame();
    followWidgetTooltipHover(*dockState_, widgetFrame_, hovered, helpText());
}

void ClickerWidgetView::enterEvent(QEnterEvent*) {
    handleHover(true);
}

void ClickerWidgetView::leaveEvent(QEvent*) {
    handleHover(false);
}

// The dock's menu opens over the widget and takes the pointer: the tooltip and the hover go first.
void ClickerWidgetView::contextMenuEvent(QContextMenuEvent* event) {
    if (hovered_) handleHover(false);
    // An ignored event passes on to the parent widget.
    event->ignore();
}

void ClickerWidgetView::resizeEvent(QResizeEvent*) {
    // The reporter covers the whole view, so the frame it reports is the view's.
    frameReporter_->setGeometry(rect());
}

void ClickerWidgetView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Drawn whole each time the dock works out its outline: in bands, so that its soft shadow and
    // plate stay on this thread.
    paintInBands(painter, event->rect(), [&] {
        // The chip is scaled by changing the painter. Without the restore, that scale would add up
        // from one band to the next.
        painter.save();
        paintChip(painter);
        painter.restore();
    });
}

void ClickerWidgetView::paintChip(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = iconSize();
    const QRectF chip = chipRect();
    // Scales what is drawn from here on, texts included; the sizes below stay unscaled.
    scaleAboutCentre(painter, chip, scale_);
    const double radius = s * 0.24;
    const QPainterPath face = clickerChipPath(chip, radius);

    // A soft shadow a point below.
    for (int ring = 3; ring >= 1; --ring) {
        // The widest ring reaches 1.5 out and the narrowest 0.5. Near the chip the three overlap
        // to an opacity of about 0.25, and the outer edge keeps about 0.09.
        const double spread = ring;
        painter.fillPath(
            clickerChipPath(chip.adjusted(-spread / 2, 1 - spread / 2, spread / 2, 1 + spread / 2),
                            radius + spread / 2),
            QColor::fromRgbF(0, 0, 0, float(0.28 / 3)));
    }
    painter.fillPath(face, gaugeColor(configuration_.backgroundColor));
    // The sheen ends at half height; below that the gradient goes on fully transparent.
    QLinearGradient sheen(chip.topLeft(), QPointF(chip.left(), chip.center().y()));
    sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.16f));
    sheen.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    painter.fillPath(face, sheen);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.1f), 1));
    // Moved in by half the pen's width, so the line stays inside the face. The ring below, 2 wide,
    // moves in by 1 for the same reason.
    painter.drawPath(clickerChipPath(chip.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
    if (flashOpacity_ > 0) {
        QColor flash = flashColor();
        flash.setAlphaF(float(flashOpacity_));
        painter.setPen(QPen(flash, 2));
        painter.drawPath(clickerChipPath(chip.adjusted(1, 1, -1, -1), radius - 1));
    }

    // The count over the caption, each cut to one line and shrunk down to half size to fit.
    const double room = std::max(chip.width() - s * 0.4, 1.0);
    // The room takes off the 0.4 icon that chipLength added round the text: a chip 80 wide with
    // 50-point icons leaves 60.
    const QString digits = QString::number(store_->count());
    QFont number = clickerRoundedFont(fittedGaugeFont(digits, numberFontSize(), QFont::DemiBold, room, 0.5));
    const bool caption = configuration_.showsLabel();
    const QString captionText = QString::fromStdString(configuration_.label).toUpper();
    QFont captionFont = clickerRoundedFont(
        fittedGaugeFont(captionText, ClickerWidget::captionFontSize(s), QFont::Bold, room, 0.5));
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    const double numberHeight = QFontMetricsF(number).height();
    // The caption's height includes the gap above it, and is 0 without a caption, so the count is
    // then centred alone. With a count 30 high and a caption of 10, the pair starts 20 above the
    // centre.
    const double captionHeight = caption ? QFontMetricsF(captionFont).height() + s * 0.02 : 0;
    double top = chip.center().y() - (numberHeight + captionHeight) / 2;
    painter.setFont(number);
    painter.setPen(gaugeColor(configuration_.textColor));
    painter.drawText(QRectF(chip.center().x() - room / 2, top, room, numberHeight), Qt::AlignCenter,
                     QFontMetricsF(number).elidedText(digits, Qt::ElideRight, room));
    if (!caption) return;
    top += numberHeight + s * 0.02;
    painter.setFont(captionFont);
    painter.setPen(gaugeColor(configuration_.textColor, 0.6));
    painter.drawText(QRectF(chip.center().x() - room / 2, top, room, captionHeight), Qt::AlignCenter,
                     QFontMetricsF(captionFont).elidedText(captionText, Qt::ElideRight, room));
}

}  // namespace wharfside
