/*
 * Paints a countdown as a gauge ring with digits, glyph and caption, and turns pointer events into
 * scale, tooltip and toggling. The run state's changed signal leads to stateChanged, which hands
 * progress, tint and pulsing to the ring base class and asks for a repaint; painting then reads
 * the state again through the display methods. The sizes follow the dock's icon size, so a change
 * of that setting repaints as well. The run state and the dock are held by guarded pointers, and
 * once the run state is gone the view shows itself as idle.
 */
#include "widgets/tools/TimerWidgetView.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "controls/ControlPalette.h"
#include "controls/FrameCaptureView.h"
#include "model/DockState.h"
#include "widgets/core/ShownWidgetViews.h"
#include "widgets/core/WidgetTooltip.h"
#include "widgets/tools/TimerRunState.h"

namespace wharfside {

namespace {

// A play triangle, its corners softened, filling the box's height.
void paintPlayGlyph(QPainter& painter, const QRectF& box, const QColor& color) {
    const double h = box.height(), w = h * 0.86;
    // The triangle sits a twentieth of its width right of the centre, since most of its area lies
    // at the left edge. With a height of 10 the width is 8.6, the left edge 3.87 before the centre
    // and the tip 4.73 past it.
    const double left = box.center().x() - w * 0.45;
    QPainterPath triangle;
    triangle.moveTo(left, box.top());
    triangle.lineTo(left + w, box.center().y());
    triangle.lineTo(left, box.bottom());
    triangle.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline in the fill's colour is what rounds the corners; it reaches half its width
    // beyond the box.
    painter.setPen(QPen(color, std::max(h * 0.12, 0.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(color);
    painter.drawPath(triangle);
    painter.restore();
}

}  // namespace

// For an icon size of 48, a preset factor of 1 and the text 25:00, the five characters give a
// factor of 0.9 and digits of 48 * 0.28 * 0.9 = 12.1. The caption is 48 * 0.155 = 7.44; below an
// icon size of about 45 its floor of 7 takes over.
TimerViewMetrics timerViewMetrics(double iconSize, FontSizePreset preset, const std::string& countdownText) {
    const std::size_t length = countdownText.size();
    const double lengthFactor = length > 6 ? 0.72 : length >= 5 ? 0.9 : 1.0;
    return {iconSize * 0.92,
            iconSize * 0.28 * multiplier(preset) * lengthFactor,
            std::max(iconSize * 0.155, 7.0),
            iconSize * 0.86,
            iconSize * 0.16,
            iconSize * 0.02,
            iconSize * 0.05};
}

TimerWidgetView::TimerWidgetView(const Uuid& widget, TimerWidgetRunState& state,
                                 TimerConfiguration configuration, DockState& dockState, QWidget* parent)
    : WidgetGaugeRing(parent),
      widget_(widget),
      state_(&state),
      configuration_(std::move(configuration)),
      dockState_(&dockState) {
    // Qt's parent ownership deletes the reporter with the view. Its callback fills widgetFrame_,
    // which the tooltip call reads.
    frameReporter_ = new FrameCaptureView([this](const Rect& frame) { widgetFrame_ = frame; }, this);
    connect(&state, &TimerWidgetRunState::changed, this, &TimerWidgetView::stateChanged);
    connect(&dockState, &DockState::propertyWritten, this, [this](DockState::Property property) {
        if (property == DockState::Property::storedIconSize) update();
    });
    ShownWidgetViews<TimerWidgetView>::add(widget_, this);
    // The signal tells only of later changes, so a view built in the middle of a countdown has to
    // take over the present state here.
    stateChanged();
    // After a turn of the loop, the run state learns the configuration this view shows.
    QTimer::singleShot(0, this, [this] {
        // The run state may have been released during that turn of the loop. The view itself is
        // the timer's context, so the call is dropped if the view goes first.
        if (state_) state_->update(configuration_);
    });
}

TimerWidgetView::~TimerWidgetView() {
    ShownWidgetViews<TimerWidgetView>::remove(widget_, this);
}

TimerWidgetView* TimerWidgetView::shown(const Uuid& widget) {
    return ShownWidgetViews<TimerWidgetView>::find(widget);
}

std::int64_t TimerWidgetView::displaySeconds() const {
    if (!state_ || state_->phase() == TimerPhase::idle) return configuration_.duration();
    return state_->remaining();
}

double TimerWidgetView::displayProgress() const {
    if (!state_ || state_->phase() == TimerPhase::idle) return 1.0;
    // The seconds come from the run state but the whole from the view's configuration, and the two
    // can differ after an edit. 90 seconds left of 120 give 0.75; 90 left of 60 would give 1.5 and
    // are held at 1.
    return std::clamp(double(displaySeconds()) / double(configuration_.duration()), 0.0, 1.0);
}

QColor TimerWidgetView::displayTint() const {
    const bool idle = !state_ || state_->phase() == TimerPhase::idle;
    return gaugeColor(configuration_.accentColor, idle ? 0.55 : 1.0);
}

double TimerWidgetView::iconSize() const {
    // Once the dock is gone, the shorter side of the view stands in for its icon size.
    return dockState_ ? dockState_->iconSize() : std::min(width(), height());
}

TimerViewMetrics TimerWidgetView::metrics() const {
    return timerViewMetrics(iconSize(), configuration_.fontSizePreset, countdownText());
}

bool TimerWidgetView::showsPlayGlyph() const {
    return (!state_ || state_->phase() == TimerPhase::idle) && !configuration_.showsLabel();
}

std::string TimerWidgetView::tooltipText() const {
    const TimerPhase phase = state_ ? state_->phase() : TimerPhase::idle;
    std::string text = phase == TimerPhase::running ? "Counting down \u00B7 click to stop"
                       : phase == TimerPhase::finished
                           ? "Done \u00B7 click to dismiss"
                           : "Click to start (" + formatCountdown(configuration_.duration()) + ")";
    if (configuration_.showsLabel()) text = configuration_.label + " \u00B7 " + text;
    return text;
}

double TimerWidgetView::targetScale() const {
    return pressPop_ ? kPressScale : hovered_ ? kHoverScale : 1.0;
}

double TimerWidgetView::opacity() const {
    return !state_ || state_->phase() == TimerPhase::idle ? 0.9 : 1.0;
}

void TimerWidgetView::stateChanged() {
    setProgress(displayProgress());
    setTint(displayTint());
    setPulsing(state_ && state_->phase() == TimerPhase::finished);
    update();
}

void TimerWidgetView::moveScale() {
    moveScaleTo(targetScale());
}

void TimerWidgetView::handleHover(bool hovered) {
    // Set before moveScale, because targetScale reads it.
    hovered_ = hovered;
    moveScale();
    if (!dockState_) return;
    // The frame as it is now: the dock may have moved the widget since it last reported.
    if (hovered) frameReporter_->captureFrame();
    // Comes after the capture, because it passes on the frame that the reporter's callback stores.
    followWidgetTooltipHover(*dockState_, widgetFrame_, hovered, tooltipText());
}

void TimerWidgetView::handleTap() {
    if (dockState_) hideWidgetTooltip(*dockState_);
    pressPop_ = true;
    moveScale();
    // The dip ends by time, not by the release of the button. The target is worked out afresh
    // then, so it goes from 0.92 to 1.08 while the pointer is still over the view and to 1
    // otherwise.
    QTimer::singleShot(kPressPopMilliseconds, this, [this] {
        pressPop_ = false;
        moveScale();
    });
    if (!state_) return;
    // Told before the toggle, so a countdown that starts here does so with the configuration on
    // show, even if the constructor's deferred update has not run yet.
    state_->update(configuration_);
    state_->toggle();
}

void TimerWidgetView::enterEvent(QEnterEvent*) {
    handleHover(true);
}

void TimerWidgetView::leaveEvent(QEvent*) {
    handleHover(false);
}

// The dock's menu opens over the widget and takes the pointer: the tooltip and the hover go first.
void TimerWidgetView::contextMenuEvent(QContextMenuEvent* event) {
    if (hovered_) handleHover(false);
    // An ignored event goes on to the parent widget; accepting it would end it here.
    event->ignore();
}

void TimerWidgetView::resizeEvent(QResizeEvent*) {
    // A child widget does not follow its parent's size by itself, and without this the reporter
    // would keep its old geometry.
    frameReporter_->setGeometry(rect());
}

double TimerWidgetView::ringDiameter() const {
    // The same factor as the ring diameter in timerViewMetrics; the two have to change together.
    return iconSize() * 0.92;
}

void TimerWidgetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    const QRectF box(rect());
    scaleAboutCentre(painter, box, scale());
    const double diameter = ringDiameter();
    const QRectF square(QPointF(box.center().x() - diameter / 2, box.center().y() - diameter / 2),
                        QSizeF(diameter, diameter));
    // This comes on top of the hover and press scale above. Both stay on the painter, so the ring
    // and its centre grow and shrink as one.
    scaleAboutCentre(painter, square, pulseScale(pulse()));
    paintRing(painter, square, diameter, progressToPaint(), displayTint(), pulse());
    paintCenter(painter, square);
}

// Stacks the rows as one block centred in the ring, so their heights are summed before the first
// is drawn. At an icon size of 50 the glyph is 8 and the gap 1; with digits 17 high and no caption
// the total is 26, and the block starts 13 above the centre.
void TimerWidgetView::paintCenter(QPainter& painter, const QRectF& square) {
    const double s = iconSize();
    const TimerViewMetrics m = metrics();
    const double maxWidth = s - 2 * m.sideMargin;
    const QString digits = QString::fromStdString(countdownText());
    const QFont digitFont = fittedGaugeFont(digits, m.digitFontSize, QFont::DemiBold, maxWidth, 0.4);
    const bool finished = state_ && state_->phase() == TimerPhase::finished;
    const QColor accent = gaugeColor(configuration_.accentColor);
    const double digitHeight = QFontMetricsF(digitFont).height();
    // The glyph needs a timer without a caption, so these two flags are never both true and the
    // block has at most two rows.
    const bool glyph = showsPlayGlyph();
    const bool label = configuration_.showsLabel();
    const QString caption = QString::fromStdString(configuration_.label).toUpper();
    QFont labelFont =
        fittedGaugeFont(caption, m.labelFontSize, QFont::Black, std::min(maxWidth, m.labelMaxWidth), 0.8);
    // The spacing is added after the font was fitted and can make the caption wider; the elision
    // below measures with it and shortens what no longer fits.
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    const double labelHeight = label ? QFontMetricsF(labelFont).height() : 0;
    const double total =
        digitHeight + (glyph ? m.glyphSize + m.spacing : 0) + (label ? labelHeight + m.spacing : 0);
    double top = square.center().y() - total / 2;
    painter.save();
    if (glyph) {
        paintPlayGlyph(painter, QRectF(square.center().x() - m.glyphSize / 2, top, m.glyphSize, m.glyphSize),
                       accent);
        top += m.glyphSize + m.spacing;
    }
    painter.setFont(digitFont);
    painter.setPen(finished ? accent : ControlPalette::with(palette().color(QPalette::WindowText), 1));
    painter.drawText(QRectF(square.center().x() - maxWidth / 2, top, maxWidth, digitHeight), Qt::AlignCenter,
                     digits);
    top += digitHeight + m.spacing;
    if (label) {
        const double width = std::min(maxWidth, m.labelMaxWidth);
        painter.setFont(labelFont);
        painter.setPen(accent);
        painter.drawText(QRectF(square.center().x() - width / 2, top, width, labelHeight), Qt::AlignCenter,
                         QFontMetricsF(labelFont).elidedText(caption, Qt::ElideRight, width));
    }
    painter.restore();
}

}  // namespace wharfside
