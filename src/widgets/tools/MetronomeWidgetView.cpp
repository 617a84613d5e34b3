/*
 * Draws a metronome in a dock and animates it from the state its engine publishes. Each engine
 * change signal is compared with the values seen at the previous one; a difference starts the arm,
 * dot or pulse motion, and one shared timer then advances whatever is moving and repaints the part
 * that went stale. Painting reads the engine's current state together with the motion fields, and
 * takes the costlier shapes and the tempo text from a picture cache. Geometry derives from the
 * icon size, so the painted arm and its computed dirty area have to use the same fractions. The
 * engine and the dock state are held by guarded pointers and may go before the view does.
 */
#include "widgets/tools/MetronomeWidgetView.h"

#include <QContextMenuEvent>
#include <QEasingCurve>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "controls/ControlPalette.h"
#include "controls/FrameCaptureView.h"
#include "controls/TextStyle.h"
#include "dock/magnification/MagnifiedViews.h"
#include "model/DockState.h"
#include "widgets/core/ShownWidgetViews.h"
#include "widgets/core/WidgetTooltip.h"
#include "widgets/system/GaugeViews.h"
#include "widgets/tools/MetronomeWidgetEngine.h"

namespace wharfside {

namespace {

// The body: a trapezoid whose top edge is 52 % of its bottom edge.
QPainterPath metronomeBodyPath(const QRectF& r) {
    // Taking 0.24 of the width off both sides leaves 0.52: a body 100 wide has its top edge from
    // 24 to 76.
    const double inset = 0.24 * r.width();
    QPainterPath path;
    path.moveTo(r.left() + inset, r.top());
    path.lineTo(r.right() - inset, r.top());
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    return path;
}

// A soft glow of the colour around a path: wider, fainter strokes under it.
void paintMetronomeGlow(QPainter& painter, const QPainterPath& path, QColor color, double radius) {
    painter.save();
    painter.setBrush(Qt::NoBrush);
    const double alpha = color.alphaF();
    // The widest stroke goes first and the narrower ones pile up on it, so the glow is densest at
    // the path. With radius 5 the pens are 10, 6.7 and 3.3 wide; half of a pen lies outside the
    // path, so the glow reaches exactly `radius` beyond it. A radius above kLayerMargin would be
    // cut off at the edge of a cached picture.
    for (int step = 3; step >= 1; --step) {
        color.setAlphaF(alpha * 0.25);
        painter.setPen(QPen(color, radius * step / 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    painter.restore();
}

// Room around the pendulum's square for the glow.
constexpr double kLayerMargin = 6;

QColor metronomeGrey(double white, double opacity = 1) {
    return QColor::fromRgbF(float(white), float(white), float(white), float(opacity));
}

// t = 0 gives a and t = 1 gives b. Alpha is mixed as well, so a lit dot fades into the translucent
// resting colour without a jump.
QColor mixMetronomeColors(const QColor& a, const QColor& b, double t) {
    auto mix = [t](float x, float y) { return float(x + (y - x) * t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

}  // namespace

MetronomeViewMetrics metronomeViewMetrics(double s) {
    // The values fill the struct by position, so their order has to follow the order of its
    // fields.
    return {0.92 * s, 0.12 * s, 0.06 * s, 0.34 * s, 0.14 * s, 0.05 * s, 0.11 * s, 0.165 * s, 0.06 * s};
}

double metronomeDotsWidth(double iconSize, int beats) {
    // Zero or negative beats count as one dot, which keeps the width positive. For an icon size of
    // 100 and 4 beats: 4 * 16.5 + 3 * 6 = 84.
    const int n = std::max(beats, 1);
    const MetronomeViewMetrics m = metronomeViewMetrics(iconSize);
    return m.dotSquare * n + m.dotSpacing * (n - 1);
}

double metronomeSwingDuration(int bpm) {
    // At 120 BPM a beat lasts 0.5 s and the swing 0.3 s. At 60 BPM the 0.6 s are cut to 0.35, and
    // above 450 BPM the lower bound of 0.08 holds. A tempo below 1 is taken as 1, so nothing
    // divides by zero.
    return std::clamp(60.0 / std::max(bpm, 1) * 0.6, 0.08, 0.35);
}

MetronomeWidgetView::MetronomeWidgetView(const Uuid& widget, MetronomeWidgetEngine& engine,
                                         MetronomeConfiguration configuration, DockState& dockState,
                                         QWidget* parent)
    : QWidget(parent),
      widget_(widget),
      engine_(&engine),
      configuration_(std::move(configuration)),
      dockState_(&dockState),
      hover_(*this, kHoverScale),
      motionFrames_(new QTimer(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    frameReporter_ = new FrameCaptureView([this](const Rect& frame) { widgetFrame_ = frame; }, this);
    motionFrames_->setInterval(kSwingFrameMilliseconds);
    connect(motionFrames_, &QTimer::timeout, this, &MetronomeWidgetView::advanceMotion);
    connect(&engine, &MetronomeWidgetEngine::changed, this, &MetronomeWidgetView::engineChanged);
    // The view is the context object, so the connection ends with it. Every measure derives from
    // the icon size, hence a repaint of the whole view.
    connect(&dockState, &DockState::propertyWritten, this, [this](DockState::Property property) {
        if (property == DockState::Property::storedIconSize) update();
    });
    // The engine may already be playing when the view is made. Taking its state as already seen
    // puts the arm straight at its target, and keeps the first change signal from looking like a
    // start or a fresh click.
    lastPulse_ = engine.pulseToken();
    lastBeat_ = engine.currentBeat();
    lastPlaying_ = engine.isPlaying();
    armAngle_ = swingAngle();
    // -1 matches no dot index: no dot was lit before.
    previousActive_ = lastPlaying_ ? lastBeat_ : -1;
    ShownWidgetViews<MetronomeWidgetView>::add(widget_, this);
}

MetronomeWidgetView::~MetronomeWidgetView() {
    // Without this, shown() could hand out a pointer to a destroyed view.
    ShownWidgetViews<MetronomeWidgetView>::remove(widget_, this);
}

MetronomeWidgetView* MetronomeWidgetView::shown(const Uuid& widget) {
    return ShownWidgetViews<MetronomeWidgetView>::find(widget);
}

bool MetronomeWidgetView::playing() const {
    // The guarded pointer turns null when the engine is destroyed, and the view then draws as
    // stopped. Callers that read the engine after `playing() &&` rely on this null check.
    return engine_ && engine_->isPlaying();
}

double MetronomeWidgetView::iconSize() const {
    // Without a dock the shorter side of the view stands in for the icon size.
    return dockState_ ? dockState_->iconSize() : std::min(width(), height());
}

bool MetronomeWidgetView::showsLabel() const {
    return configuration_.showBpmLabel &&
           (!dockState_ || dockState_->orientation() == DockOrientation::horizontal);
}

void MetronomeWidgetView::togglePlayback() {
    if (!engine_) return;
    // The tooltip names the action that is about to happen, so its text is out of date after the
    // toggle.
    if (dockState_) hideWidgetTooltip(*dockState_);
    if (engine_->isPlaying()) {
        engine_->stop();
        // Stopped from the dock, it is often started again soon (a tempo tried, a pause).
        engine_->prepareStart();
    } else {
        engine_->start();
    }
}

void MetronomeWidgetView::mousePressEvent(QMouseEvent* event) {
    // Hovering, pressing and stopping all ask for preparation, so prepareStart can be called
    // several times before one start.
    if (event->button() == Qt::LeftButton && engine_ && !engine_->isPlaying()) engine_->prepareStart();
    // The dock's host tells the click from a drag.
    event->ignore();
}

std::string MetronomeWidgetView::tooltipText() const {
    std::string text = (playing() ? "Stop \u00B7 " : "Start metronome \u00B7 ") +
                       std::to_string(configuration_.bpm) + " BPM";
    if (engine_ && !engine_->soundError().empty()) text += "\nNo sound: " + engine_->soundError();
    return text;
}

double MetronomeWidgetView::swingAngle() const {
    if (!playing()) return 0;
    // The side depends on parity alone. Going from beat 2 to beat 0, both even, the target stays
    // at -26 and the arm rests there. Positive angles turn clockwise, so odd beats lean right.
    return engine_->currentBeat() % 2 != 0 ? kSwingDegrees : -kSwingDegrees;
}

bool MetronomeWidgetView::isAccentFlash() const {
    // The glow lasts as long as the engine's current accent is strong, unlike the pulse, which
    // ends by its own clock.
    return playing() && engine_->currentAccent() == MetronomeAccent::strong;
}

double MetronomeWidgetView::beatDotDiameter(int index) const {
    const double d = metronomeViewMetrics(iconSize()).dot;
    // Being lit wins over being first. For an icon size of 100 the dot is 11, the resting first
    // dot 12.65 and a lit one 16.5, which exactly fills its dotSquare cell.
    if (playing() && engine_->currentBeat() == index) return 1.5 * d;
    return index == 0 ? 1.15 * d : d;
}

QColor MetronomeWidgetView::beatDotColor(int index) const {
    if (playing() && engine_->currentBeat() == index) return gaugeColor(configuration_.accentColor);
    // paintLabel repeats these resting opacities, and the diameters of beatDotDiameter, for the
    // state before a change. They have to stay equal, or a dot jumps when its blend begins.
    return ControlPalette{palette()}.primary(index == 0 ? 0.45 : 0.22);
}

void MetronomeWidgetView::engineChanged() {
    if (!engine_) return;
    const bool isPlaying = engine_->isPlaying();
    const int beat = engine_->currentBeat();
    const long long pulse = engine_->pulseToken();
    // Starting and stopping take precedence over a beat change that arrives in the same signal, so
    // the arm moves to or from upright at the fixed 250 ms rather than at the tempo's speed.
    if (isPlaying != lastPlaying_) {
        moveArm(kPlayChangeMilliseconds);
    } else if (beat != lastBeat_) {
        moveArm(metronomeSwingDuration(engine_->config().bpm) * 1000);
    }
    if (isPlaying != lastPlaying_ || beat != lastBeat_) {
        // Has to run before the last values are overwritten below: it records which dot was lit
        // until now, and the blend from 0 to 1 starts from there.
        previousActive_ = lastPlaying_ ? lastBeat_ : -1;
        dotBlend_ = 0;
        dotsMoving_ = true;
        dotsClock_.start();
        startMotion();
    }
    // A click that leaves the beat number unchanged, as in a bar of one beat, shows only through
    // this token.
    if (pulse != lastPulse_) {
        // A newer click keeps its own pulse: it ends on the frame timer, kPulseMilliseconds on.
        pulse_ = true;
        pulseClock_.start();
        startMotion();
    }
    // A click changes nothing of the dock's outline: only starting and stopping shape it anew.
    const bool started = isPlaying != lastPlaying_;
    // Written only after every comparison above, as those need the earlier values.
    lastPlaying_ = isPlaying;
    lastBeat_ = beat;
    lastPulse_ = pulse;
    if (started)
        update();
    else
        MagnificationStage::repaintFrame(this, rect());
}

void MetronomeWidgetView::moveArm(double milliseconds) {
    // Starts from the angle drawn now, not from the old target, so a swing interrupted halfway
    // goes on without a jump. The target is not stored: advanceMotion asks swingAngle() on every
    // frame.
    armFrom_ = armAngle_;
    // advanceMotion divides by this, so it is never zero.
    armMilliseconds_ = std::max(1.0, milliseconds);
    armMoving_ = true;
    armClock_.start();
    startMotion();
}

void MetronomeWidgetView::startMotion() {
    // Starting a running QTimer begins its interval anew, so motions that begin in quick
    // succession would keep putting off the next frame.
    if (!motionFrames_->isActive()) motionFrames_->start();
}

void MetronomeWidgetView::advanceMotion() {
    // Unseen, the arm and the dots are where they are heading and the pulse is over: the next paint
    // shows them so.
    const bool seen = isVisible();
    QRect stale;
    if (armMoving_) {
        // Progress comes from the clock, not from a count of frames: a late frame skips ahead and
        // the motion still ends on time.
        const double t = seen ? std::min(1.0, double(armClock_.elapsed()) / armMilliseconds_) : 1.0;
        const double eased = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t);
        const double before = armAngle_;
        // From -26 to 26, a quarter of the time gives an eased 0.125 and an angle of -26 + 52 *
        // 0.125 = -19.5.
        armAngle_ = armFrom_ + (swingAngle() - armFrom_) * eased;
        armMoving_ = t < 1;
        // A swing moves nothing but the arm, over the dock's bar: a frame of it changes nothing of the
        // dock's outline.
        if (armAngle_ != before) stale = armArea(before).united(armArea(armAngle_));
    }
    if (dotsMoving_) {
        const double t = seen ? std::min(1.0, double(dotsClock_.elapsed()) / kDotMilliseconds) : 1.0;
        dotBlend_ = QEasingCurve(QEasingCurve::OutQuad).valueForProgress(t);
        dotsMoving_ = t < 1;
        // The whole view replaces the arm's area here and contains what shows of it, so nothing
        // stale is lost.
        stale = rect();
    }
    // The pulse is checked once per frame: with frames 40 ms apart, one that started together with
    // the timer ends at about 80 ms, not at 70.
    if (pulse_ && (!seen || pulseClock_.elapsed() >= kPulseMilliseconds)) {
        pulse_ = false;
        stale = rect();
    }
    // Comes after all three updates, so the timer runs through the frame that settles the last
    // motion and then stops.
    if (!armMoving_ && !dotsMoving_ && !pulse_) motionFrames_->stop();
    if (seen && !stale.isEmpty()) MagnificationStage::repaintFrame(this, stale);
}

void MetronomeWidgetView::handleHover(bool hovered) {
    hover_.setHovered(hovered);
    // The pointer on a stopped metronome is often on its way to a click: its sound opens now.
    if (hovered && engine_ && !engine_->isPlaying()) engine_->prepareStart();
    if (!dockState_) return;
    // The view may have moved in the dock since the last hover, so its frame is asked for anew
    // before the tooltip is given widgetFrame_.
    if (hovered) frameReporter_->captureFrame();
    followWidgetTooltipHover(*dockState_, widgetFrame_, hovered, tooltipText());
}

void MetronomeWidgetView::enterEvent(QEnterEvent*) {
    handleHover(true);
}

void MetronomeWidgetView::leaveEvent(QEvent*) {
    handleHover(false);
}

// The dock's menu opens over the widget and takes the pointer: the tooltip and the hover go first.
void MetronomeWidgetView::contextMenuEvent(QContextMenuEvent* event) {
    // A leave event may still follow and call handleHover(false) a second time, so that call has
    // to tolerate repeats.
    if (isHovered()) handleHover(false);
    event->ignore();
}

void MetronomeWidgetView::resizeEvent(QResizeEvent*) {
    // No layout manages this child; it is stretched by hand so that it keeps covering the view.
    frameReporter_->setGeometry(rect());
}

QRectF MetronomeWidgetView::contentRect() const {
    const double s = iconSize();
    const QRectF box(rect());
    // Full width, but only one icon high: in a view 120 high with an icon size of 100, the content
    // runs from 10 to 110.
    return QRectF(box.left(), box.center().y() - s / 2, box.width(), s);
}

QRectF MetronomeWidgetView::pendulumSquare() const {
    const MetronomeViewMetrics m = metronomeViewMetrics(iconSize());
    const QRectF content = contentRect();
    // With a label the square stands one margin from the left and leaves the rest to the text;
    // alone, it is centred.
    const double left = showsLabel() ? content.left() + m.margin : content.center().x() - m.pendulum / 2;
    return QRectF(left, content.center().y() - m.pendulum / 2, m.pendulum, m.pendulum);
}

QRect MetronomeWidgetView::armArea(double angle) const {
    const QRectF square = pendulumSquare();
    const double p = square.width();
    // The arm and its bob about the pivot, turned, with room for the glow.
    const QPointF pivot(square.center().x(), square.center().y() + 0.06 * p);
    QTransform turn;
    turn.translate(pivot.x(), pivot.y());
    turn.rotate(angle);
    // The box is as wide as the bob, 0.16 p, and reaches 0.5 p up from the pivot. These fractions
    // and the pivot's offset mirror paintArm; if they drift apart, the swing leaves traces behind.
    const QRectF arm = turn.mapRect(QRectF(-0.08 * p, -0.5 * p, 0.16 * p, 0.5 * p));
    // Grown about the content's centre under the pointer, and by a pulse about the square's.
    const auto grow = [](const QRectF& r, QPointF centre, double scale) {
        return QRectF(centre + (r.topLeft() - centre) * scale, r.size() * scale);
    };
    // The order follows paintEvent, where the pulse is nested inside the hover scale. The pulse is
    // counted in even when none is showing, so the area also covers a frame on which it has just
    // begun or ended.
    const QRectF shown =
        grow(grow(arm, square.center(), kPulseScale), contentRect().center(), hover_.scale());
    return shown.adjusted(-kLayerMargin, -kLayerMargin, kLayerMargin, kLayerMargin).toAlignedRect();
}

void MetronomeWidgetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = iconSize();
    const MetronomeViewMetrics m = metronomeViewMetrics(s);
    // The content is one icon high, centred, and grows about its centre under the pointer.
    const QRectF content = contentRect();
    // Moving the centre to the origin, scaling and moving back keeps the centre in place while
    // everything else grows around it.
    painter.translate(content.center());
    painter.scale(hover_.scale(), hover_.scale());
    painter.translate(-content.center());
    const bool label = showsLabel();
    const QRectF square = pendulumSquare();
    // The pulse stays within this save and restore, so the label beside the pendulum does not jump
    // with each click.
    painter.save();
    painter.translate(square.center());
    const double pulse = pulse_ ? kPulseScale : 1.0;
    painter.scale(pulse, pulse);
    painter.translate(-square.center());
    paintPendulum(painter, square);
    painter.restore();
    if (label)
        paintLabel(painter,
                   QRectF(square.right() + m.margin, content.top(), content.right() - square.right(), s), s);
}

// The returned reference is valid until the cache is next cleared, which any later call may do, so
// draw the picture before asking for another. What changes a picture and is not part of the
// generation belongs in its key.
const QImage& MetronomeWidgetView::layer(const QString& key, const QSizeF& size,
                                         const std::function<void(QPainter&)>& paint) const {
    const double ratio = devicePixelRatioF();
    // A new size, ratio or colour makes every picture new; a full cache starts again.
    const QString generation = QStringLiteral("%1/%2/%3/%4")
                                   .arg(iconSize())
                                   .arg(ratio)
                                   .arg(gaugeColor(configuration_.accentColor).name(QColor::HexArgb))
                                   .arg(ControlPalette{palette()}.primary().name(QColor::HexArgb));
    // The limit is checked before a picture is made, so the cache may exceed it by one picture and
    // is emptied on the next call. At an icon size of 100 and a ratio of 2, a pendulum picture is
    // 208 by 208 pixels, about 173 kB, so some twelve fit.
    if (generation != layerGeneration_ || layerBytes_ > kMaximumLayerBytes) {
        layers_.clear();
        layerBytes_ = 0;
        layerGeneration_ = generation;
    }
    const auto found = layers_.find(key);
    if (found != layers_.end()) return found->second;
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Lets `paint` work in points and makes drawImage show the picture at its size in points
    // rather than in pixels.
    image.setDevicePixelRatio(ratio);
    // The memory of a new QImage is uninitialised.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Puts the origin inside the margin, leaving room for glow on every side. Callers make up for
    // it by drawing the picture one margin up and to the left.
    painter.translate(kLayerMargin, kLayerMargin);
    paint(painter);
    // The painter has to let go of the image before it is moved into the cache.
    painter.end();
    layerBytes_ += std::size_t(image.sizeInBytes());
    return layers_.emplace(key, std::move(image)).first->second;
}

// The body and the arm come from pictures made once per state (and per whole degree of the arm):
// what a frame of the swing draws is two pictures, not a dozen anti-aliased paths.
void MetronomeWidgetView::paintPendulum(QPainter& painter, const QRectF& square) const {
    const double p = square.width();
    const bool isPlaying = playing();
    const bool flash = isAccentFlash();
    const QSizeF room(p + 2 * kLayerMargin, p + 2 * kLayerMargin);
    const QRectF local(0, 0, p, p);
    const QPointF at = square.topLeft() - QPointF(kLayerMargin, kLayerMargin);
    // Gives "pf", "pn" or "sn"; a stopped metronome never flashes.
    const auto state = QStringLiteral("%1%2").arg(isPlaying ? 'p' : 's').arg(flash ? 'f' : 'n');
    painter.drawImage(at, layer(QStringLiteral("body/") + state, room, [&](QPainter& layerPainter) {
                          paintBody(layerPainter, local, isPlaying, flash);
                      }));
    // A plain arm is a few small paths; a glowing one (the downbeat) is drawn once per whole degree.
    if (!flash) {
        painter.save();
        painter.translate(square.topLeft());
        paintArm(painter, local, armAngle_, isPlaying, flash);
        painter.restore();
        return;
    }
    // Whole degrees keep the number of glowing arms small: from -26 to 26 there are at most 53.
    // The picture is painted at the rounded angle too, so it fits every angle that shares its key.
    const int degrees = int(std::lround(armAngle_));
    painter.drawImage(
        at, layer(QStringLiteral("arm/%1/").arg(degrees) + state, room,
                  [&](QPainter& layerPainter) { paintArm(layerPainter, local, degrees, isPlaying, flash); }));
}

void MetronomeWidgetView::paintBody(QPainter& painter, const QRectF& square, bool isPlaying,
                                    bool flash) const {
    const double p = square.width();
    const QColor accent = gaugeColor(configuration_.accentColor);
    const QPointF centre = square.center();
    painter.save();
    painter.setOpacity(isPlaying ? 1.0 : 0.82);
    // The shift by 0.13 p stands the body on the square's bottom edge: for p = 100 it runs from 26
    // to 100, and the upright arm's tip, at 6, rises above it.
    const QRectF bodyFrame(centre.x() - 0.33 * p, centre.y() - 0.37 * p + 0.13 * p, 0.66 * p, 0.74 * p);
    const QPainterPath body = metronomeBodyPath(bodyFrame);
    // Painted before the body, whose fill then covers the inner half of the glow.
    if (flash) {
        QColor glow = accent;
        glow.setAlphaF(0.6f);
        paintMetronomeGlow(painter, body, glow, 5);
    }
    QLinearGradient fill(bodyFrame.topLeft(), bodyFrame.bottomLeft());
    fill.setColorAt(0, metronomeGrey(0.3));
    fill.setColorAt(1, metronomeGrey(0.16));
    painter.setBrush(fill);
    painter.setPen(QPen(flash ? accent : metronomeGrey(1, 0.14), flash ? 1.6 : 1.0));
    painter.drawPath(body);

    const double pivot = 0.07 * p;
    painter.setPen(Qt::NoPen);
    painter.setBrush(metronomeGrey(1, 0.5));
    // The same offset of 0.06 p as in paintArm, so the arm turns about this dot.
    painter.drawEllipse(QPointF(centre.x(), centre.y() + 0.06 * p), pivot / 2, pivot / 2);
    painter.restore();
}

void MetronomeWidgetView::paintArm(QPainter& painter, const QRectF& square, double angle, bool isPlaying,
                                   bool flash) const {
    const double p = square.width();
    const QColor accent = gaugeColor(configuration_.accentColor);
    const QPointF centre = square.center();
    painter.save();
    painter.setOpacity(isPlaying ? 1.0 : 0.82);
    // The arm turns about its bottom centre, which sits on the pivot.
    painter.translate(centre.x(), centre.y() + 0.06 * p);
    painter.rotate(angle);
    const double rodWidth = 0.055 * p, length = 0.5 * p, bob = 0.16 * p;
    QPainterPath arm;
    arm.addRoundedRect(QRectF(-rodWidth / 2, -length, rodWidth, length), rodWidth / 2, rodWidth / 2);
    QPainterPath bobPath;
    // Up the arm is negative y. The bob begins 0.08 p below the tip and covers -0.42 p to -0.26 p.
    bobPath.addEllipse(QRectF(-bob / 2, -length + 0.08 * p, bob, bob));
    if (flash) {
        QColor glow = accent;
        glow.setAlphaF(0.7f);
        // One united outline keeps the glow from tracing the edges where rod and bob overlap.
        paintMetronomeGlow(painter, arm.united(bobPath), glow, 4);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(isPlaying ? accent : metronomeGrey(0.6));
    painter.drawPath(arm);
    painter.setBrush(isPlaying ? accent : metronomeGrey(0.55));
    painter.drawPath(bobPath);
    painter.restore();
}

void MetronomeWidgetView::paintLabel(QPainter& painter, const QRectF& area, double s) const {
    const MetronomeViewMetrics m = metronomeViewMetrics(s);
    const ControlPalette colors{palette()};
    const QFont tempoFont = systemFont(m.tempoFont, QFont::Bold);
    const QFont unitFont = systemFont(m.unitFont, QFont::DemiBold);
    const QFontMetricsF tempoMetrics(tempoFont), unitMetrics(unitFont);
    const QString tempo = QString::number(configuration_.bpm);
    const double tempoHeight = tempoMetrics.ascent() + tempoMetrics.descent();
    const double columnHeight = tempoHeight + m.columnSpacing + m.dotSquare;
    const double top = area.center().y() - columnHeight / 2;
    // Tempo, gap and dots are centred as one column; text is drawn from its baseline, hence the
    // ascent.
    const double baseline = top + tempoMetrics.ascent();
    // The tempo's text is laid out once per tempo.
    const QSizeF room(area.width() + 2 * kLayerMargin, area.height() + 2 * kLayerMargin);
    painter.drawImage(area.topLeft() - QPointF(kLayerMargin, kLayerMargin),
                      layer(QStringLiteral("label/") + tempo, room, [&](QPainter& text) {
                          // Inside the picture the origin is the area's top left corner, so the
                          // baseline is made relative to it.
                          const double line = baseline - area.top();
                          text.setFont(tempoFont);
                          text.setPen(colors.primary());
                          text.drawText(QPointF(0, line), tempo);
                          text.setFont(unitFont);
                          text.setPen(colors.secondary());
                          text.drawText(QPointF(tempoMetrics.horizontalAdvance(tempo) + m.unitSpacing, line),
                                        QStringLiteral("BPM"));
                      }));
    painter.save();

    const double dotsTop = top + tempoHeight + m.columnSpacing;
    painter.setPen(Qt::NoPen);
    const int n = configuration_.beatCount();
    for (int i = 0; i < n; ++i) {
        // From how the dot looked before the last change to how it looks now.
        const double d = metronomeViewMetrics(s).dot;
        // The same cases as in beatDotDiameter, with the dot lit before in place of the current
        // one. At rest the blend is 1 and this earlier look has no effect.
        const double before = previousActive_ == i ? 1.5 * d : i == 0 ? 1.15 * d : d;
        const QColor beforeColor = previousActive_ == i ? gaugeColor(configuration_.accentColor)
                                                        : colors.primary(i == 0 ? 0.45 : 0.22);
        // For an icon size of 100, a dot being lit grows from 11 to 16.5 and is 13.75 at a blend
        // of 0.5, while the one lit before shrinks by the same path.
        const double diameter = before + (beatDotDiameter(i) - before) * dotBlend_;
        painter.setBrush(mixMetronomeColors(beforeColor, beatDotColor(i), dotBlend_));
        // The cells have a fixed pitch, so a growing dot does not push its neighbours: at size
        // 100, dot 2 is centred at 2 * 22.5 + 8.25 = 53.25 from the left.
        const QPointF c(area.left() + i * (m.dotSquare + m.dotSpacing) + m.dotSquare / 2,
                        dotsTop + m.dotSquare / 2);
        painter.drawEllipse(c, diameter / 2, diameter / 2);
    }
    painter.restore();
}

}  // namespace wharfside
