/*
 * Paints the world cup's vector artwork: tinted single-colour icons, round team badges and a
 * football that turns. The icons go through paintWCIcon(), which takes its renderer from one cache
 * shared by the widgets, while flags come from the asset manager and keep their own colours. The
 * ball holds an angle that a frame timer advances through step() and paintEvent() reads. Showing
 * the ball starts that timer when there is motion to draw, and hiding it stops the timer.
 */
#include "widgets/worldcup/WCAssetViews.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <map>

#include "widgets/worldcup/FlagAssetManager.h"
#include "widgets/worldcup/WCDrawing.h"

namespace wharfside {

namespace {

// The six icons are asked for on every paint: read once each, misses included.
WCImage wcIconImage(const QString& name) {
    // A missing icon is stored as null, so it is not looked up again. The map has no lock: callers
    // stay on the GUI thread, where widgets paint.
    static std::map<QString, WCImage> icons;
    if (const auto found = icons.find(name); found != icons.end()) return found->second;
    return icons.emplace(name, worldCupResourceImage(name.toStdString())).first->second;
}

// The secondary colour of the world cup's dark surfaces.
QColor wcSecondary(double opacity) {
    return QColor::fromRgbF(1, 1, 1, 0.55 * opacity);
}

// Counts from the first call, so only differences between two readings mean anything.
double wcSteadySeconds() {
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The largest rectangle of the content's proportions, centred in the box: 60 by 40 in a 20 by 20
// box gives 20 by 13.3, starting 3.3 down. An empty size has no proportions and takes the whole
// box.
QRectF wcFitted(QSizeF content, const QRectF& box) {
    if (content.isEmpty()) return box;
    content.scale(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(content.width() / 2, content.height() / 2), content);
}

}  // namespace

bool hasWCIcon(const QString& name) {
    return wcIconImage(name) != nullptr;
}

void paintWCIcon(QPainter& painter, const QString& name, const QRectF& box, const QColor& tint) {
    const WCImage icon = wcIconImage(name);
    if (!icon || box.isEmpty()) return;
    // A template: the shape is rendered, then only its coverage is kept and filled with the tint.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Sized in device pixels to stay sharp on dense screens: an edge of 14.5 at ratio 1.5 is
    // 21.75, rounded up to 22.
    QImage shape(QSize(int(std::ceil(box.width() * ratio)), int(std::ceil(box.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the tinting below depends on their alpha.
    shape.fill(Qt::transparent);
    {
        QPainter onShape(&shape);
        onShape.setRenderHint(QPainter::Antialiasing);
        // Set before each render because the cached renderer is shared and keeps the mode it was
        // last given.
        icon->setAspectRatioMode(Qt::IgnoreAspectRatio);
        icon->render(&onShape, QRectF(QPointF(0, 0), QSizeF(shape.size())));
        // SourceIn multiplies the tint by the alpha already there: an edge pixel half covered,
        // under a tint of alpha 0.55, ends at 0.275.
        onShape.setCompositionMode(QPainter::CompositionMode_SourceIn);
        onShape.fillRect(shape.rect(), tint);
    }
    // Set only after the drawing above, which works in raw pixels; from here the image measures
    // its size divided by the ratio.
    shape.setDevicePixelRatio(ratio);
    painter.drawImage(box.topLeft(), shape);
}

// The asset manager is held by reference, so one passed in must outlive the view. Whether there is
// a flag is settled here for showsFlag() and the tooltip, while paintEvent() asks again.
FlagView::FlagView(WCTeam team, double size, QWidget* parent, FlagAssetManager* assets)
    : QWidget(parent),
      team_(std::move(team)),
      size_(size),
      assets_(assets ? *assets : FlagAssetManager::shared()) {
    const int edge = int(std::ceil(size_));
    setFixedSize(edge, edge);
    hasFlag_ = assets_.image(team_.isoCode) != nullptr;
    const QString name = QString::fromStdString(team_.displayName);
    const bool placeholderLook = !hasFlag_ && team_.isPlaceholder;
    setToolTip(placeholderLook ? QStringLiteral("To be decided: ") + name : name);
    setAccessibleName(placeholderLook ? QStringLiteral("To be decided") : name);
}

// The floor takes over below a size of 20; at 40 the ring is 1.4 wide.
double FlagView::ringWidth() const {
    return std::max(0.035 * size_, 0.7);
}

double FlagView::placeholderTextSize() const {
    return std::max(0.28 * size_, 6.0);
}

double FlagView::fallbackIconEdge() const {
    return 0.58 * size_;
}

void FlagView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square((width() - size_) / 2, (height() - size_) / 2, size_, size_);
    const double ring = ringWidth();
    // Asked each time: a flag found once comes from the cache.
    if (const WCImage flag = assets_.image(team_.isoCode)) {
        QPainterPath circle;
        circle.addEllipse(square);
        // The clip must be gone before the ring is drawn, or it would cut the ring's outer edge.
        painter.save();
        painter.setClipPath(circle);
        flag->setAspectRatioMode(Qt::IgnoreAspectRatio);
        flag->render(&painter, wcFitted(flag->defaultSize(), square));
        painter.restore();
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.22), ring));
        painter.setBrush(Qt::NoBrush);
        // A pen straddles its path, so moving in by half its width keeps the whole stroke inside
        // the square.
        painter.drawEllipse(square.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(wcSecondary(0.18));
    painter.drawEllipse(square);
    painter.setPen(QPen(wcSecondary(0.28), ring));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(square.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    if (team_.isPlaceholder) {
        WCFontStyle style{placeholderTextSize(), QFont::Bold, true};
        const QString text = QStringLiteral("TBD");
        // Down to half its size inside the ring before it is cut.
        const double room = size_ - 2 * ring;
        const double full = QFontMetricsF(wcFont(style)).horizontalAdvance(text);
        // At size 20 the room is 18.6: a text 24 wide shrinks to 0.775 of its size, one 40 wide
        // stops at half.
        if (full > room && full > 0) style.size *= std::max(0.5, room / full);
        painter.setFont(wcFont(style));
        painter.setPen(wcSecondary(1));
        painter.drawText(square, Qt::AlignCenter | Qt::TextSingleLine, text);
        return;
    }
    const double icon = fallbackIconEdge();
    paintWCIcon(painter, QStringLiteral("wcicon-flag"),
                QRectF(square.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)), wcSecondary(1));
}

WCIcon::WCIcon(const QString& name, double size, QColor tint, QWidget* parent)
    : QWidget(parent), name_(name), size_(size), tint_(tint) {
    const int edge = int(std::ceil(size_));
    setFixedSize(edge, edge);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WCIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintWCIcon(painter, name_, QRectF((width() - size_) / 2, (height() - size_) / 2, size_, size_), tint_);
}

// No frames run yet: showEvent() starts the motion.
SpinningBallView::SpinningBallView(double size, bool spinning, QWidget* parent, Clock clock)
    : QWidget(parent),
      size_(size),
      spinning_(spinning),
      clock_(clock ? std::move(clock) : Clock(wcSteadySeconds)) {
    const int edge = int(std::ceil(size_));
    setFixedSize(edge, edge);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Thirty frames a second turn a ball of a dozen points smoothly.
    frames_.setInterval(33);
    QObject::connect(&frames_, &QTimer::timeout, this, [this] { step(); });
}

// While hidden only the flag changes, and showEvent() acts on it later.
void SpinningBallView::setSpinning(bool spinning) {
    if (spinning == spinning_) return;
    spinning_ = spinning;
    if (isVisible()) startMotion();
}

// Takes the present angle and time as the new origin, so a change of motion never makes the ball
// jump. A stopped ball that is still turned needs frames too, to get back to 0.
void SpinningBallView::startMotion() {
    motionStart_ = clock_();
    angleAtStart_ = angle_;
    if (spinning_ || angle_ != 0)
        frames_.start();
    else
        frames_.stop();
}

// Works from the time since the origin, not from a count of frames, so late ticks do not slow the
// ball. Spinning from 90 degrees, 0.55 s adds half a turn and gives 270. Returning from 270, half
// the rest time leaves a quarter of the angle, 67.5.
void SpinningBallView::step() {
    const double elapsed = std::max(0.0, clock_() - motionStart_);
    if (spinning_) {
        angle_ = std::fmod(angleAtStart_ + elapsed / kTurnSeconds * 360.0, 360.0);
    } else {
        // A clock's sum of steps may fall a hair short of the rest time.
        const double progress = elapsed >= kRestSeconds - 1e-9 ? 1.0 : elapsed / kRestSeconds;
        // Eases out: quick at first, settling at rest.
        angle_ = angleAtStart_ * (1 - progress) * (1 - progress);
        if (progress >= 1) {
            // Exactly 0, since startMotion() compares with it to decide whether frames are needed.
            angle_ = 0;
            frames_.stop();
        }
    }
    update();
}

void SpinningBallView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startMotion();
}

void SpinningBallView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The angle stays, so the ball resumes from it when shown; hidden time is not counted.
    frames_.stop();
}

void SpinningBallView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    // Rotating after moving the origin to the centre turns the ball about its own middle.
    painter.rotate(angle_);
    // White, as everything in front of the world cup's dark surfaces.
    paintWCIcon(painter, QStringLiteral("wcicon-ball-football"), QRectF(-size_ / 2, -size_ / 2, size_, size_),
                Qt::white);
}

}  // namespace wharfside
