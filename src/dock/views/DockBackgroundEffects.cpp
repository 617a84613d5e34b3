/*
 * Draws the animated backgrounds of a dock's bar: falling snow, an aurora and fireworks. An effect
 * takes its settings through apply() and its size through layout(), in either order, and builds
 * its layers only once it is enabled and has usable bounds. Snow and fireworks step particle
 * emitters in advance(), while the aurora derives positions and opacities from its clock at paint
 * time. Geometry is kept in y-up bounds and mapped onto the painter's target while painting. A
 * change of orientation, or of size by more than a point, replaces the layers, and the build
 * counter goes up with each build.
 */
#include "dock/views/DockBackgroundEffects.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <map>

#include "dock/magnification/BandedPainting.h"
#include "dock/motion/DockAnimation.h"

namespace wharfside {

namespace {

// The aurora's bands are drawn at a quarter of the device pixels each way and copied up, smoothly.
constexpr double kBandsScale = 4;
// Clear pixels around a band's pill in its picture.
constexpr int kBandMargin = 2;

// Sprites are drawn at twice their point size, sharp on dense displays.
constexpr double kSpritePixelRatio = 2;

// The device pixel ratio lets callers draw in points: a canvas of 16 points has 32 pixels a side.
// It is cleared because a new QImage holds uninitialised pixels.
QImage spriteCanvas(double points) {
    const int pixels = int(std::lround(points * kSpritePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kSpritePixelRatio);
    image.fill(Qt::transparent);
    return image;
}

QColor white(double alpha) {
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

// Maps a y-up point of the bounds onto the painter's target.
QPointF onTarget(QPointF point, QSizeF bounds, const QRectF& target) {
    // With bounds of 200 by 50 and a target of 400 by 100 at (10, 5), the point (50, 40) lands on
    // (110, 25): both scales are 2 and y is measured from the top. The bounds must not be empty,
    // as they are divisors.
    const double sx = target.width() / bounds.width(), sy = target.height() / bounds.height();
    return {target.left() + point.x() * sx, target.top() + (bounds.height() - point.y()) * sy};
}

}  // namespace

// Either side alone is enough, and exactly one point does not count: 100 to 101 is no change, 100
// to 101.5 is one.
bool DockBackgroundEffect::changedMoreThanAPoint(QSizeF from, QSizeF to) {
    return std::abs(from.width() - to.width()) > 1.0 || std::abs(from.height() - to.height()) > 1.0;
}

// Shared layout step of the two emitter effects. An enabled effect that is not running yet is
// built; a running one is rebuilt after a larger change of size and otherwise only follows the new
// bounds. The callbacks read bounds_, so it is stored before they run.
void DockBackgroundEffect::layoutEmitters(QSizeF bounds, const std::function<void()>& build,
                                          const std::function<void()>& rebuild,
                                          const std::function<void()>& follow) {
    bounds_ = bounds;
    if (isEnabled_ && !isRunning() && isUsable(bounds_)) {
        // The early return leaves lastBounds_ to the build callback, which records it when it
        // really builds.
        build();
        return;
    }
    if (isRunning()) {
        if (changedMoreThanAPoint(lastBounds_, bounds_) && isUsable(bounds_))
            rebuild();
        else
            follow();
    }
    lastBounds_ = bounds_;
}

// ---- Snow ----

SnowEmitterView::SnowEmitterView(std::shared_ptr<EffectRandom> random) : random_(std::move(random)) {}

SnowEmitterView::~SnowEmitterView() {
    stopSnow();
}

// Settings may arrive before the first layout; startSnow() then does nothing, and layout() starts
// the snow once there are bounds.
void SnowEmitterView::apply(bool isEnabled, double cornerRadius, bool isVertical) {
    cornerRadius_ = cornerRadius;
    const bool orientationChanged = isVertical != isVertical_;
    isVertical_ = isVertical;
    // startSnow() returns at once while an emitter exists, so a turned bar has to stop the old
    // snow first to get cells for its new direction.
    if (isEnabled_ && orientationChanged) {
        stopSnow();
        startSnow();
    }
    isEnabled_ = isEnabled;
    if (isEnabled)
        startSnow();
    else
        stopSnow();
}

// Snow on a vertical bar lives longer the longer the bar is: 800 points give 20 s, and anything up
// to 480 points gives the minimum of 12 s.
float SnowEmitterView::baseLifetime(QSizeF bounds, bool isVertical) {
    if (!isVertical) return 8.0f;
    const double longer = std::max(bounds.width(), bounds.height());
    return float(std::max(longer / 40, 12.0));
}

// Three layers give depth: farther flakes are smaller, fainter and slower, and live longer. With a
// base lifetime of 8 s the far layer gets 8 * 1.5 = 12 s and a range of 3 s.
std::vector<EmitterCell> SnowEmitterView::cells(float lifetime, bool isVertical) {
    struct Layer {
        double lifetimeFactor, velocity, velocityRange, scale, alpha;
    };
    constexpr std::array<Layer, 3> layers{{
        {1.0, 60, 15, 0.3, 1.0},     // near
        {1.2, 40, 10, 0.2, 0.66},    // middle
        {1.5, 25, 6.25, 0.1, 0.33},  // far
    }};
    std::vector<EmitterCell> cells;
    for (const auto& layer : layers) {
        EmitterCell cell;
        cell.birthRate = isVertical ? 12 : 8;
        cell.lifetime = double(lifetime) * layer.lifetimeFactor;
        cell.lifetimeRange = cell.lifetime * 0.25;
        cell.velocity = layer.velocity;
        cell.velocityRange = layer.velocityRange;
        cell.scale = layer.scale;
        cell.scaleRange = layer.scale / 3;
        cell.color = Color{1, 1, 1, layer.alpha};
        // In y-up coordinates minus a quarter turn points straight down. A vertical bar gets a
        // wider spread and more flakes per layer.
        cell.emissionLongitude = -M_PI / 2;
        cell.emissionRange = isVertical ? M_PI / 4 : M_PI / 8;
        cell.xAcceleration = isVertical ? 8 : 5;
        cell.yAcceleration = -5;
        cell.contents = snowflakeImage();
        cells.push_back(std::move(cell));
    }
    return cells;
}

// A soft dot of 12 points centred in a 16-point canvas, so its faded rim stays clear of the
// picture's border.
QImage SnowEmitterView::snowflakeImage() {
    QImage image = spriteCanvas(16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(2, 2, 12, 12);
    QRadialGradient gradient(circle.center(), circle.width() / 2);
    gradient.setColorAt(0.0, white(1.0));
    gradient.setColorAt(0.5, white(0.5));
    gradient.setColorAt(1.0, white(0.0));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(circle);
    return image;
}

// The flakes start from a line along the top edge, which is y = h in the y-up bounds. On a
// vertical bar the line is twice the bar's width: at 60 points wide it runs from -30 to 90.
void SnowEmitterView::placeEmitter() {
    const double w = bounds_.width(), h = bounds_.height();
    emitterLayer_->bounds = bounds_;
    emitterLayer_->position = QPointF(w / 2, h);
    emitterLayer_->size = QSizeF(isVertical_ ? w * 2 : w, 1.0);
}

// Does nothing when snow is already falling or the bounds are unusable, so callers may repeat it
// freely.
void SnowEmitterView::startSnow() {
    if (emitterLayer_ || !isUsable(bounds_)) return;
    emitterLayer_ = std::make_unique<ParticleEmitter>();
    emitterLayer_->shape = EmitterShape::line;
    emitterLayer_->additive = true;
    placeEmitter();
    emitterLayer_->setCells(cells(baseLifetime(bounds_, isVertical_), isVertical_));
    ++buildCount_;
    lastBounds_ = bounds_;
}

void SnowEmitterView::stopSnow() {
    if (!emitterLayer_) return;
    emitterLayer_->clear();
    emitterLayer_.reset();
}

// Small changes of size only move the emitter, which keeps the flakes already in the air; a
// rebuild starts with a new emitter.
void SnowEmitterView::layout(QSizeF bounds) {
    layoutEmitters(
        bounds, [this] { startSnow(); },
        [this] {
            stopSnow();
            startSnow();
        },
        [this] { placeEmitter(); });
}

void SnowEmitterView::advance(double seconds) {
    if (emitterLayer_) emitterLayer_->advance(seconds, *random_);
}

// Without an emitter the answer is an empty list rather than no value.
std::optional<std::vector<QRectF>> SnowEmitterView::movedParts() const {
    if (!emitterLayer_) return std::vector<QRectF>{};
    return emitterLayer_->movedParts();
}

void SnowEmitterView::paint(QPainter& painter, const QRectF& target) const {
    if (!emitterLayer_ || !isUsable(bounds_)) return;
    painter.save();
    clipToBar(painter, target, cornerRadius_);
    emitterLayer_->paint(painter, target);
    painter.restore();
}

// ---- Aurora ----

const std::array<AuroraEffectView::Star, 7> AuroraEffectView::kStars{{
    {0.12, 0.28, 1.0, 0.38, 0.0},
    {0.24, 0.64, 0.8, 0.28, 1.2},
    {0.37, 0.36, 1.2, 0.42, 2.4},
    {0.51, 0.22, 0.9, 0.34, 3.0},
    {0.66, 0.58, 1.3, 0.44, 1.7},
    {0.82, 0.34, 0.8, 0.30, 2.1},
    {0.92, 0.70, 1.0, 0.36, 0.6},
}};

// Angles are in degrees and offsets are fractions of the bar's width and height; the paired values
// are chosen by the bar's orientation. The transparent last colour is replaced in bandPicture() by
// a clear form of the middle one.
const std::array<AuroraEffectView::Band, 3> AuroraEffectView::kBands{{
    {{QColor::fromRgbF(0.1f, 0.9f, 0.78f, 0.34f), QColor::fromRgbF(0.25f, 0.55f, 1.0f, 0.22f),
      Qt::transparent},
     {-12, 28},
     {0.3, 0.35},
     {0.18, 0.22},
     28,
     0},
    {{QColor::fromRgbF(0.85f, 0.35f, 1.0f, 0.26f), QColor::fromRgbF(0.15f, 0.8f, 1.0f, 0.18f),
      Qt::transparent},
     {18, -24},
     {-0.36, -0.28},
     {-0.12, -0.2},
     36,
     4},
    {{QColor::fromRgbF(1, 1, 1, 0.16f), QColor::fromRgbF(0.7f, 1.0f, 0.72f, 0.14f), Qt::transparent},
     {5, 8},
     {0.16, 0.16},
     {0.14, -0.3},
     44,
     8},
}};

// Runs from 0 to 1 and back without end, each way taking the duration, with eased ends. With a
// begin of 4 and a duration of 36, time 49 gives a progress of 1.25: the second leg, a quarter
// done, so the fraction is 1 - 0.25 = 0.75 before easing. Before the begin, or without a positive
// duration, it rests at 0.
double AuroraEffectView::swing(double time, double beginTime, double duration) {
    if (time <= beginTime || duration <= 0) return 0;
    const double progress = (time - beginTime) / duration;
    const double cycle = std::floor(progress);
    double fraction = progress - cycle;
    if (std::fmod(cycle, 2.0) >= 1.0) fraction = 1 - fraction;  // on the way back
    return DockAnimation::ease(DockAnimation::Timing::easeInEaseOut, fraction);
}

double AuroraEffectView::StarLayer::opacity(double time) const {
    // Before its delay the star shows its own opacity; then it twinkles between 0.35 a and a.
    if (time < beginTime) return 1.0;
    const double from = alpha * 0.35;
    // For an alpha of 0.4 this moves between 0.14 and 0.4, taking 6 s each way. The result
    // multiplies the star's picture, which has the alpha drawn in as well.
    return from + (alpha - from) * swing(time, beginTime, 6.0);
}

QPointF AuroraEffectView::BandLayer::position(double time) const {
    const double s = swing(time, beginTime, duration);
    return from + (to - from) * s;
}

// Swings from the angle to its mirror image: a band at 12 degrees passes level at the middle of
// the swing and ends at -12.
double AuroraEffectView::BandLayer::rotation(double time) const {
    const double s = swing(time, beginTime, duration);
    return angle + (-angle - angle) * s;
}

AuroraEffectView::AuroraEffectView() = default;

AuroraEffectView::~AuroraEffectView() {
    removeAurora();
}

void AuroraEffectView::apply(bool isEnabled, double cornerRadius, bool isVertical) {
    cornerRadius_ = cornerRadius;
    const bool orientationChanged = isVertical != isVertical_;
    isVertical_ = isVertical;
    // Builds while isEnabled_ still has its old value, which is true here; if the effect is being
    // switched off, the branch below removes the layers again.
    if (isEnabled_ && orientationChanged) buildAurora();
    isEnabled_ = isEnabled;
    if (isEnabled) {
        if (isUsable(bounds_) && bandLayers_.empty()) buildAurora();
    } else {
        removeAurora();
    }
}

// Replaces all layers. The old ones go first, even when nothing can be built, so no layer outlives
// the bounds it was made for. Delays count from the current clock value, so a rebuild starts the
// motion over.
void AuroraEffectView::buildAurora() {
    removeAurora();
    if (!isEnabled_ || !isUsable(bounds_)) return;
    const double w = bounds_.width(), h = bounds_.height();
    for (const auto& star : kStars) {
        const double r = star.radius;
        starLayers_.push_back(StarLayer{QRectF(star.x * w - r, star.y * h - r, 2 * r, 2 * r), r, star.alpha,
                                        time_ + star.delay, starPicture(r, star.alpha)});
    }
    const QPointF mid(w / 2, h / 2);
    for (const auto& band : kBands) {
        const bool v = isVertical_;
        // Bands are larger than the bar, with minimum sizes for small docks: a horizontal bar of
        // 600 by 60 gets bands of 660 by 93, and one 40 high gets the minimum height of 75.
        const QSizeF size(v ? std::max(w * 3.0, 120.0) : std::max(w * 1.1, 160.0),
                          v ? std::max(h * 0.32, 180.0) : std::max(h * 1.55, 75.0));
        // A band travels between two points that mirror each other about the bar's centre, so the
        // middle of its way is the centre itself.
        const QPointF offset(w * band.offsetX.of(v), h * band.offsetY.of(v));
        bandLayers_.push_back(BandLayer{size, mid - offset, mid + offset, band.angle.of(v) * M_PI / 180,
                                        band.colors, band.duration, time_ + band.delay,
                                        bandPicture(size, band.colors)});
    }
    ++buildCount_;
    lastBounds_ = bounds_;
}

// The cached picture goes too, which frees its memory while the effect is off.
void AuroraEffectView::removeAurora() {
    bandLayers_.clear();
    starLayers_.clear();
    bands_ = {};
}

// Only a build updates lastBounds_ here, so several small changes add up until they exceed a point
// and cause a rebuild.
void AuroraEffectView::layout(QSizeF bounds) {
    bounds_ = bounds;
    if (isEnabled_ && isUsable(bounds_) &&
        (bandLayers_.empty() || changedMoreThanAPoint(lastBounds_, bounds_)))
        buildAurora();
}

void AuroraEffectView::paint(QPainter& painter, const QRectF& target) const {
    if (bandLayers_.empty() || !isUsable(bounds_)) return;
    // The bands fill the whole bar every frame, each a turned picture larger than the bar: bands of
    // a few rows would read all three from memory again for each band.
    paintInSpanBands(painter, target.toAlignedRect(), [&] { paintFrame(painter, target); });
}

void AuroraEffectView::paintFrame(QPainter& painter, const QRectF& target) const {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    clipToBar(painter, target, cornerRadius_);
    const double base = painter.opacity();
    for (const auto& star : starLayers_) {
        // Only the centre is scaled to the target; the star keeps its size in points. Its opacity
        // is multiplied with the one the painter came with, which is put back before the bands are
        // drawn.
        const QPointF centre = onTarget(star.frame.center(), bounds_, target);
        const QSizeF size = star.picture.deviceIndependentSize();
        painter.setOpacity(base * star.opacity(time_));
        painter.drawImage(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), star.picture);
    }
    painter.setOpacity(base);
    // Unantialiased, the copy is a span a row; its picture fades out at the bands' edges itself.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QTransform device = painter.deviceTransform();
    // The scale of the device in pixels per point, at least 1. It sets the resolution of the
    // bands' picture, so a dense display gets a finer one.
    const double ratio = std::max({std::abs(device.m11()), std::abs(device.m22()), 1.0});
    painter.drawImage(target, bandsPicture(target.size(), ratio));
    painter.restore();
}

// Returns the cached picture while clock, size, pixel ratio and build are unchanged, so repeated
// paints of one frame draw the bands once. The build counter catches a rebuild that happens
// without the clock moving.
QImage AuroraEffectView::bandsPicture(QSizeF size, double ratio) const {
    if (bands_.time == time_ && bands_.size == size && bands_.ratio == ratio && bands_.build == buildCount_)
        return bands_.picture;
    // A size of 600 by 60 at ratio 2 gives 300 by 30 pixels. Rounding up and the minimum of 1 keep
    // the image from being null on a tiny target.
    const QSize pixels(std::max(1, int(std::ceil(size.width() * ratio / kBandsScale))),
                       std::max(1, int(std::ceil(size.height() * ratio / kBandsScale))));
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    // A band fades out to clear inside its own picture: its turned edges need no antialiasing, which
    // would give each row a span for every pixel of a nearly level edge, and Qt's raster engine hands
    // fills of many spans to its thread pool.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Uses the rounded pixel size instead of the plain quarter, so the drawing fills the picture
    // to its last column: 601 points at ratio 1 become 151 pixels and a scale of 151 / 601.
    p.scale(pixels.width() / size.width(), pixels.height() / size.height());
    // Each band at the opacity it shows with: the picture is then copied as it is.
    p.setOpacity(0.78);
    const QRectF area(QPointF(0, 0), size);
    // The layers are laid out in the view's bounds; these factors stretch them when the target has
    // another size.
    const double sx = size.width() / bounds_.width(), sy = size.height() / bounds_.height();
    paintInSpanBands(p, area.toAlignedRect(), [&] {
        for (const auto& band : bandLayers_) {
            const QPointF centre = onTarget(band.position(time_), bounds_, area);
            const QSizeF drawn(band.size.width() * sx, band.size.height() * sy);
            p.save();
            p.translate(centre);
            // Counter-clockwise in the y-up bounds is clockwise-negative for the y-down painter.
            p.rotate(-band.rotation(time_) * 180 / M_PI);
            // The picture carries a clear margin around the pill. Enlarging the rectangle by the
            // scaled margin on each side keeps the pill itself at the band's size.
            const QPointF margin(kBandMargin * sx, kBandMargin * sy);
            p.drawImage(QRectF(QPointF(-drawn.width() / 2, -drawn.height() / 2) - margin,
                               drawn + QSizeF(2 * margin.x(), 2 * margin.y())),
                        band.picture);
            p.restore();
        }
    });
    // The painter has to let go of the image before the cache and the caller share it.
    p.end();
    bands_ = {picture, time_, size, ratio, buildCount_};
    return picture;
}

// A radius of 1 point gives a glow of 4 and a canvas of 8 points a side. The glow is drawn first
// so that the solid star lies on top of it.
QImage AuroraEffectView::starPicture(double radius, double alpha) {
    // The glow: a white shadow around the star, fading out at four times its radius.
    const double glow = radius * 4;
    QImage image = spriteCanvas(2 * glow);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPointF centre(glow, glow);
    QRadialGradient shadow(centre, glow);
    shadow.setColorAt(0, white(alpha * 0.7));
    shadow.setColorAt(1, white(0));
    p.setBrush(shadow);
    p.drawEllipse(centre, glow, glow);
    p.setBrush(white(alpha));
    p.drawEllipse(centre, radius, radius);
    return image;
}

QImage AuroraEffectView::bandPicture(QSizeF size, const std::array<QColor, 3>& colors) {
    // A soft gradient: one pixel a point is enough, also on dense displays.
    // A clear margin around the pill: turned and filtered, its edge fades out instead of ending on the
    // picture's border in steps.
    QImage image(QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))) +
                     QSize(2 * kBandMargin, 2 * kBandMargin),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF pill(QPointF(kBandMargin, kBandMargin), size);
    QLinearGradient gradient(pill.left(), 0, pill.right(), 0);
    // "Clear" fades the colour before it out rather than through black.
    QColor clear = colors[1];
    clear.setAlphaF(0);
    gradient.setColorAt(0.0, colors[0]);
    gradient.setColorAt(0.48, colors[1]);
    gradient.setColorAt(1.0, colors[2].alpha() == 0 ? clear : colors[2]);
    p.setBrush(gradient);
    paintInBands(p, image.rect(), [&] { p.drawRoundedRect(pill, size.height() / 2, size.height() / 2); });
    return image;
}

// ---- Fireworks ----

const std::array<QColor, 8> FireworksEmitterView::fireworkColors{
    QColor::fromRgbF(1.0f, 0.1f, 0.1f), QColor::fromRgbF(0.1f, 1.0f, 0.2f),
    QColor::fromRgbF(0.2f, 0.4f, 1.0f), QColor::fromRgbF(1.0f, 0.9f, 0.0f),
    QColor::fromRgbF(1.0f, 0.3f, 0.7f), QColor::fromRgbF(0.7f, 0.1f, 1.0f),
    QColor::fromRgbF(0.0f, 1.0f, 1.0f), QColor::fromRgbF(1.0f, 0.5f, 0.0f),
};

FireworksEmitterView::FireworksEmitterView(std::shared_ptr<EffectRandom> random,
                                           platform::Scheduler& scheduler)
    : random_(std::move(random)), scheduler_(scheduler) {}

FireworksEmitterView::~FireworksEmitterView() {
    stopLaunchTimer();
    removeEmitters();
}

// The orientation is stored before anything is built, because the launch points depend on it.
void FireworksEmitterView::apply(bool isEnabled, double cornerRadius, bool isVertical) {
    cornerRadius_ = cornerRadius;
    const bool orientationChanged = isVertical != isVertical_;
    isVertical_ = isVertical;
    if (isEnabled_ && orientationChanged) {
        removeEmitters();
        buildEmitters();
        startLaunchTimer();
    }
    const bool enabling = isEnabled && !isEnabled_;
    isEnabled_ = isEnabled;
    // An update that changes nothing leaves the relaunch countdown running: a dock that updates
    // more often than every 3.5 s would otherwise never relaunch its bursts.
    if (enabling) stopLaunchTimer();
    applyEnabledState();
}

// Can run on every update: emitters that exist are kept, and a countdown already pending goes on.
void FireworksEmitterView::applyEnabledState() {
    if (isEnabled_) {
        buildEmitters();
        if (!animationTimer_.isPending()) startLaunchTimer();
    } else {
        removeEmitters();
        stopLaunchTimer();
    }
}

// Keeps at most one launch pending by cancelling the previous one. The callback schedules its
// successor itself, which makes the launches repeat; it holds this, so the destructor has to
// cancel it.
void FireworksEmitterView::startLaunchTimer() {
    stopLaunchTimer();
    animationTimer_ = scheduler_.schedule(kLaunchInterval, [this] {
        startLaunchTimer();
        launchBursts();
    });
}

void FireworksEmitterView::stopLaunchTimer() {
    animationTimer_.cancel();
    animationTimer_ = {};
}

// Keeps launches off the bar's ends and near its long axis. A vertical bar of 60 by 800 gets x
// between 15 and 45 and y between 120 and 680.
QPointF FireworksEmitterView::randomLaunchPoint() {
    const double w = bounds_.width(), h = bounds_.height();
    if (isVertical_) {
        const double x = w / 2 + random_->uniform(-0.25 * w, 0.25 * w);
        return {x, random_->uniform(0.15 * h, 0.85 * h)};
    }
    const double x = random_->uniform(0.1 * w, 0.9 * w);
    return {x, h / 2 + random_->uniform(-0.25 * h, 0.25 * h)};
}

// One burst is twelve cells of a single random colour, their directions 30 degrees apart to form a
// full circle.
std::vector<EmitterCell> FireworksEmitterView::makeBurstCells() {
    const QColor& color = fireworkColors[random_->index(fireworkColors.size())];
    std::vector<EmitterCell> cells;
    for (int k = 0; k < 12; ++k) cells.push_back(makeSparkCell(color, 2 * M_PI * k / 12, bounds_));
    return cells;
}

EmitterCell FireworksEmitterView::makeSparkCell(const QColor& color, double angle, QSizeF bounds) {
    EmitterCell cell;
    // Speed follows the longer side, so a burst covers a similar share of any bar: 1000 points
    // give 45 points a second, with a range of 9.
    const double v = 0.045 * std::max(bounds.width(), bounds.height());
    cell.birthRate = 1.5;
    cell.lifetime = 4.0;
    cell.lifetimeRange = 1.0;
    cell.velocity = v;
    cell.velocityRange = v * 0.2;
    cell.emissionLongitude = angle;
    cell.emissionRange = M_PI / 6;
    cell.yAcceleration = -2.0;
    cell.scale = 0.2;
    cell.scaleRange = 0.05;
    cell.scaleSpeed = -0.025;
    cell.color = Color{color.redF(), color.greenF(), color.blueF(), color.alphaF()};
    cell.alphaSpeed = -0.15;
    cell.spin = 0;
    cell.spinRange = 0;
    // The sprite is drawn with its head up, so a spark flying up (a quarter turn) needs no
    // rotation. One flying right gets minus a quarter turn, which the y-down painter below turns
    // into 90 degrees clockwise.
    cell.contents = makeSparkImage(angle - M_PI / 2);
    return cell;
}

QImage FireworksEmitterView::makeSparkImage(double rotation) {
    // Sprites are kept per rotation for the life of the program. The exact comparison of doubles
    // works for bursts because makeBurstCells() computes its twelve angles the same way each time.
    // Colour is not part of the key: the picture is white and the cell carries the colour.
    static std::map<double, QImage> drawn;
    if (const auto found = drawn.find(rotation); found != drawn.end()) return found->second;
    QImage image = spriteCanvas(40);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Drawn y-down: the head above the centre, the tail below it; turned about the centre.
    p.translate(20, 20);
    p.rotate(-rotation * 180 / M_PI);
    p.translate(-20, -20);
    // The tail, brightening towards the head.
    const QRectF tail(18, 40 - 22, 4, 22);
    QLinearGradient fade(0, tail.bottom(), 0, tail.top());
    fade.setColorAt(0.0, white(0.0));
    fade.setColorAt(0.4, white(0.2));
    fade.setColorAt(0.7, white(0.5));
    fade.setColorAt(1.0, white(0.8));
    p.fillRect(tail, fade);
    // The head, its brightest point shifted a little towards the tip.
    const QRectF head(15, 40 - 30, 10, 10);
    QRadialGradient glow(QPointF(head.center().x(), head.center().y() - 0.2 * head.height() / 2),
                         head.width() / 2 * 1.2);
    glow.setColorAt(0.0, white(1.0));
    glow.setColorAt(0.5, white(0.8));
    glow.setColorAt(1.0, white(0.3));
    p.setBrush(glow);
    p.drawEllipse(head);
    p.end();
    drawn.emplace(rotation, image);
    return image;
}

// Does nothing while emitters exist, so a rebuild must remove them first. Each emitter gets its
// own launch point and its own colour.
void FireworksEmitterView::buildEmitters() {
    if (!emitterLayers_.empty() || !isUsable(bounds_)) return;
    for (int i = 0; i < numEmitters; ++i) {
        auto layer = std::make_unique<ParticleEmitter>();
        layer->bounds = bounds_;
        layer->shape = EmitterShape::point;
        layer->additive = true;
        layer->size = QSizeF(1, 1);
        layer->position = randomLaunchPoint();
        layer->setCells(makeBurstCells());
        emitterLayers_.push_back(std::move(layer));
    }
    ++buildCount_;
    lastBounds_ = bounds_;
}

void FireworksEmitterView::removeEmitters() {
    for (auto& layer : emitterLayers_) layer->clear();
    emitterLayers_.clear();
}

// Reuses the emitters and gives them a new place and new cells. The timer may fire before the
// first usable layout, when there is no area to choose a point from.
void FireworksEmitterView::launchBursts() {
    if (!isUsable(bounds_)) return;
    for (auto& layer : emitterLayers_) {
        layer->position = randomLaunchPoint();
        layer->setCells(makeBurstCells());
    }
}

// A rebuild already launches fresh bursts, so the countdown starts over with it. Smaller changes
// only update the bounds, and the launch points stay until the next launch.
void FireworksEmitterView::layout(QSizeF bounds) {
    layoutEmitters(
        bounds, [this] { buildEmitters(); },
        [this] {
            removeEmitters();
            buildEmitters();
            startLaunchTimer();
        },
        [this] {
            for (auto& layer : emitterLayers_) layer->bounds = bounds_;
        });
}

double FireworksEmitterView::frameInterval() const {
    // The fastest sparks: the velocity and its range.
    const double speed = 0.045 * std::max(bounds_.width(), bounds_.height()) * 1.2;
    // The time the fastest spark takes to cross one point, held between 1/16 and 1/12 s. A longer
    // side of 1000 gives 54 points a second and the lower limit; 200 gives 10.8 and the upper one.
    // Without a size the slowest rate applies, which also avoids a division by zero.
    return speed > 0 ? std::clamp(1.0 / speed, 1.0 / 16, 1.0 / 12) : 1.0 / 12;
}

void FireworksEmitterView::advance(double seconds) {
    for (auto& layer : emitterLayers_) layer->advance(seconds, *random_);
}

// Joins the parts of all emitters into one list, which is empty when none are built.
std::optional<std::vector<QRectF>> FireworksEmitterView::movedParts() const {
    std::vector<QRectF> parts;
    for (const auto& layer : emitterLayers_)
        parts.insert(parts.end(), layer->movedParts().begin(), layer->movedParts().end());
    return parts;
}

// The clip to the bar's rounded shape is set once for all emitters, and restore() takes it off the
// caller's painter again.
void FireworksEmitterView::paint(QPainter& painter, const QRectF& target) const {
    if (emitterLayers_.empty() || !isUsable(bounds_)) return;
    painter.save();
    clipToBar(painter, target, cornerRadius_);
    for (const auto& layer : emitterLayers_) layer->paint(painter, target);
    painter.restore();
}

}  // namespace wharfside
