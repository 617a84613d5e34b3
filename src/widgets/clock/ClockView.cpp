/*
 * Paints the clock and keeps its texts in step with the time. A new configuration or system zone
 * runs through rebuildFormatter and restyle to relayout, which places the lines again and asks for
 * a repaint. While the view is shown, tick compares the texts, repaints what changed and has
 * scheduleTick set one timer for the next change; showEvent starts this chain and hideEvent ends
 * it. Other methods restart the timer only if one is pending, so a hidden clock stays idle.
 */
#include "widgets/clock/ClockView.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "dock/magnification/BandedPainting.h"
#include "dock/magnification/MagnifiedViews.h"

namespace wharfside {

namespace {

// The pointer over the clock dims its text a little.
constexpr double kHoverOpacity = 0.8;
// Looked at just after the change, never just before it.
constexpr double kTickMargin = 0.002;

double unixMilliseconds(const platform::Clock& clock) {
    return clock.now().unixSeconds() * 1000;
}

// A QPointer turns null when its object is destroyed, so systemTimeEvents then returns null and
// not a dangling pointer.
QPointer<platform::TimeEvents>& sharedTimeEvents() {
    static QPointer<platform::TimeEvents> time;
    return time;
}

}  // namespace

void ClockView::setSystemTimeEvents(platform::TimeEvents* time) {
    sharedTimeEvents() = time;
}

platform::TimeEvents* ClockView::systemTimeEvents() {
    return sharedTimeEvents().data();
}

// The formatter is built from configuration_ and systemZone_, so both have to be initialised
// before it. Without time events the clock still ticks, with no system zone until setSystemZone
// gives one.
ClockView::ClockView(ClockConfiguration configuration, double iconSize, DockOrientation orientation,
                     std::function<void()> onTap, QWidget* parent, platform::Clock& clock,
                     platform::Scheduler& scheduler, platform::TimeEvents* time)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      iconSize_(iconSize),
      orientation_(orientation),
      clock_(clock),
      scheduler_(scheduler),
      time_(time),
      systemZone_(time ? time->systemZone() : std::nullopt),
      formatter_(configuration_, systemZone_) {
    if (time) {
        connect(time, &platform::TimeEvents::timeZoneChanged, this,
                [this] { setSystemZone(time_ ? time_->systemZone() : std::nullopt); });
        connect(time, &platform::TimeEvents::clockChanged, this, &ClockView::timeMoved);
        connect(time, &platform::TimeEvents::dayChanged, this, &ClockView::timeMoved);
    }
    setOnTap(std::move(onTap));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        textOpacity_ = value.toDouble();
        update();
    });
    // Makes the first texts and face. No timer is pending yet, so none starts before the view is
    // shown.
    restyle();
}

ClockView::~ClockView() {
    // The scheduled call captures this view, so it must not stay pending after it.
    tick_.cancel();
}

void ClockView::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    if (onTap_)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void ClockView::setSystemZone(std::optional<std::string> zone) {
    systemZone_ = std::move(zone);
    rebuildFormatter();
}

void ClockView::updateConfiguration(const ClockConfiguration& configuration) {
    configuration_ = configuration;
    rebuildFormatter();
}

void ClockView::updateOrientation(DockOrientation orientation) {
    if (orientation == orientation_) return;
    orientation_ = orientation;
    // Seconds show on one orientation only.
    texts_ = formatter_.texts(unixMilliseconds(clock_), orientation_);
    relayout();
    // Whether the clock ticks every second depends on the orientation, so the pending wait may no
    // longer fit.
    if (tick_.isPending()) scheduleTick();
}

void ClockView::updateIconSize(double iconSize) {
    if (iconSize == iconSize_) return;
    iconSize_ = iconSize;
    relayout();
}

// The formatter is replaced first because restyle asks it for the texts.
void ClockView::rebuildFormatter() {
    formatter_ = ClockFormatter(configuration_, systemZone_);
    restyle();
}

void ClockView::restyle() {
    theme_ = resolvedTheme(configuration_);
    glass_ = themeIdentifier(configuration_) == toRaw(ClockThemePreset::liquidGlass);
    texts_ = formatter_.texts(unixMilliseconds(clock_), orientation_);
    relayout();
    if (tick_.isPending()) scheduleTick();
}

// Takes the larger of widget and content for each side: a width of 48 with content 61.5 wide gives
// 61.5.
QSizeF ClockView::measuredSize() const {
    return QSizeF(std::max<double>(width(), face_.contentSize.width()),
                  std::max<double>(height(), face_.contentSize.height()));
}

void ClockView::refresh() {
    ClockTexts texts = formatter_.texts(unixMilliseconds(clock_), orientation_);
    if (texts == texts_) return;
    texts_ = std::move(texts);
    relayout();
}

void ClockView::relayout() {
    layoutFace();
    update();
}

// Starts from a newly laid out face each time, so the colour changes made by legibleOn do not pile
// up.
void ClockView::layoutFace() {
    // Lines whose text stayed keep their glows.
    face_ = ClockFace::layout(texts_, theme_, orientation_, iconSize_, QSizeF(size()));
    if (!plate_) return;
    // The theme's own background lies between the plate and the text, so it is drawn over both
    // grounds before the line colours are fitted to them.
    PlateGrounds under = *plate_;
    if (theme_.backgroundColor) {
        const QColor fill = paintColor(*theme_.backgroundColor);
        under = {drawnOver(fill, under.overBlack), drawnOver(fill, under.overWhite)};
    }
    for (ClockFaceLine& line : face_.lines) line.color = legibleOn(line.color, under);
}

void ClockView::setPlate(std::optional<PlateGrounds> plate) {
    if (plate == plate_) return;
    plate_ = std::move(plate);
    relayout();
}

// Does not go through refresh, which would repaint the whole view. The old face is copied before
// layoutFace replaces it, so that the two can be compared.
void ClockView::tick() {
    ClockTexts texts = formatter_.texts(unixMilliseconds(clock_), orientation_);
    if (texts != texts_) {
        texts_ = std::move(texts);
        const ClockFace before = face_;
        layoutFace();
        // Only the digits that changed, where nothing else moved.
        const auto changed = changedTextArea(before, face_);
        // Rounding outwards takes in pixels that are only partly covered. Without a changed area
        // to go by, the whole view is repainted.
        const QRect area = changed ? changed->toAlignedRect() & rect() : rect();
        // A new time on a plate of its own leaves the dock's outline as it is; text alone may be
        // what a see-through dock shows of itself there.
        if (theme_.backgroundColor && theme_.backgroundColor->alpha >= 0.5)
            MagnificationStage::repaintFrame(this, area);
        else
            update(area);
    }
    // Needed also when the texts are the same, or a call that came too early would stop the clock.
    scheduleTick();
}

// Cancelling first keeps at most one timer running. The wait is worked out from the clock each
// time, so delays do not add up: 400 ms to the next change gives 0.402 s.
void ClockView::scheduleTick() {
    tick_.cancel();
    const auto wait = ClockFormatter::millisecondsToNextChange(unixMilliseconds(clock_),
                                                               formatter_.ticksEverySecond(orientation_));
    tick_ = scheduler_.schedule(static_cast<double>(wait) / 1000 + kTickMargin, [this] { tick(); });
}

// A pending wait was worked out from the time before the jump, so it is replaced.
void ClockView::timeMoved() {
    refresh();
    if (tick_.isPending()) scheduleTick();
}

void ClockView::showEvent(QShowEvent*) {
    // Time went on while it was hidden.
    refresh();
    scheduleTick();
}

void ClockView::hideEvent(QHideEvent*) {
    tick_.cancel();
}

void ClockView::resizeEvent(QResizeEvent*) {
    relayout();
}

void ClockView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF frame(rect());
    const double radius = clampedCornerRadius(cornerRadius(configuration_.cornerRadiusPreset), frame.size());
    QPainterPath clip;
    clip.addRoundedRect(frame, radius, radius);
    // Painted again on every tick: in bands, so that each fill stays on this thread.
    paintInBands(painter, event->rect(), [&] {
        painter.save();
        // Narrows the clip the painter already has and does not replace it.
        painter.setClipPath(clip, Qt::IntersectClip);
        paintClockPlate(painter, frame, theme_, glass_, radius);
        // Set after the plate is painted, so hovering dims the text alone.
        painter.setOpacity(textOpacity_);
        glows_.paint(painter, face_.lines);
        painter.restore();
    });
}

void ClockView::enterEvent(QEnterEvent*) {
    fadeTextTo(kHoverOpacity);
}

void ClockView::leaveEvent(QEvent*) {
    fadeTextTo(1);
}

// A fade starts from the opacity reached so far, so a pointer that leaves midway turns it back
// without a jump. A transitionSpeed of 0.25 gives 250 ms; 0.0004 rounds to 0 and changes at once.
void ClockView::fadeTextTo(double opacity) {
    fade_.stop();
    // The configuration's transition time; none (or a negative one) changes at once.
    const int milliseconds =
        static_cast<int>(std::lround(std::max(0.0, configuration_.transitionSpeed) * 1000));
    if (milliseconds <= 0 || !std::isfinite(configuration_.transitionSpeed)) {
        textOpacity_ = opacity;
        update();
        return;
    }
    fade_.setDuration(milliseconds);
    fade_.setEasingCurve(QEasingCurve::InOutQuad);
    fade_.setStartValue(textOpacity_);
    fade_.setEndValue(opacity);
    fade_.start();
}

void ClockView::mousePressEvent(QMouseEvent* event) {
    // Without an action the press is the dock's: the clock drags like an icon.
    if (!onTap_ || event->button() != Qt::LeftButton) return event->ignore();
    pressed_ = true;
}

// The press is forgotten before the position is tested, so a release outside the clock gives up
// the click.
void ClockView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) return event->ignore();
    pressed_ = false;
    if (!rect().contains(event->position().toPoint())) return;
    // After the click's own turn of the event loop, which may be the clock's last.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The queued call is dropped if the view is gone by then. The action is read only now,
            // so one cleared since the release is not called.
            if (onTap_) onTap_();
        },
        Qt::QueuedConnection);
}

}  // namespace wharfside
