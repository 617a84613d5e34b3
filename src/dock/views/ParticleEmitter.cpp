/*
 * Simulates particles and paints them with QPainter. setCells tints each cell's picture once;
 * advance moves the living particles, removes finished ones and then has spawn add new ones,
 * noting the area touched as fractions of the bounds so that a caller can repaint just that. paint
 * maps the y-up bounds onto a y-down target. Particles share ownership of their sprite, so they
 * outlive a change of cells. paint is const but fills the cache of scaled sprites without a lock,
 * so one emitter must not be painted from two threads at once.
 */
#include "dock/views/ParticleEmitter.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace wharfside {

EffectRandom::EffectRandom(Source source) : source_(std::move(source)) {
    if (!source_) {
        // std::function needs a copyable callable, so the engine sits behind a shared pointer;
        // copies of this object then draw from one sequence.
        auto engine = std::make_shared<std::mt19937>(std::random_device{}());
        source_ = [engine] {
            // The distribution leaves out its upper end; the next double above 1 as that end lets
            // 1 itself come up.
            return std::uniform_real_distribution<double>(0.0, std::nextafter(1.0, 2.0))(*engine);
        };
    }
}

double EffectRandom::uniform(double a, double b) {
    // A source that strays outside [0, 1] is held to it, so the result stays between a and b.
    const double u = std::clamp(source_(), 0.0, 1.0);
    return a + (b - a) * u;
}

std::size_t EffectRandom::index(std::size_t count) {
    if (count == 0) return 0;
    const double u = std::clamp(source_(), 0.0, 1.0);
    // The source may give exactly 1: with a count of 5 that makes 5, which is brought back to the
    // last index, 4.
    return std::min(static_cast<std::size_t>(u * double(count)), count - 1);
}

QImage tintedSprite(const QImage& contents, const Color& color) {
    if (contents.isNull()) return {};
    QImage image = contents.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double r = std::clamp(color.red, 0.0, 1.0), g = std::clamp(color.green, 0.0, 1.0),
                 b = std::clamp(color.blue, 0.0, 1.0), a = std::clamp(color.alpha, 0.0, 1.0);
    // Each channel's 256 values, multiplied once: a burst's twelve sprites are tinted at every relaunch.
    std::array<std::array<uchar, 256>, 4> scaled;
    // Pixels are premultiplied, so the colour channels take the tint's alpha as well as their own
    // factor, and the alpha channel takes the alpha alone. With red 0.5 and alpha 0.5, a pixel of
    // red 200 and alpha 200 becomes red 50 and alpha 100.
    const std::array<double, 4> factors{r, g, b, 1};
    for (std::size_t c = 0; c < 4; ++c)
        for (int v = 0; v < 256; ++v) scaled[c][std::size_t(v)] = uchar(std::lround(v * factors[c] * a));
    for (int y = 0; y < image.height(); ++y) {
        // The image may still share its data with the contents when the format already matched;
        // the non-const scanLine detaches it, so the caller's picture stays as it was.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            if (p == 0) continue;  // most of a sprite is clear
            line[x] = qRgba(scaled[0][std::size_t(qRed(p))], scaled[1][std::size_t(qGreen(p))],
                            scaled[2][std::size_t(qBlue(p))], scaled[3][std::size_t(qAlpha(p))]);
        }
    }
    return image;
}

// Narrows the painter's clip and leaves it so: a caller that wants the old clip back has to save
// and restore around the call.
void clipToBar(QPainter& painter, const QRectF& target, double cornerRadius) {
    // A frame clips to the same bar as the one before: the rounded shape is turned into whole pixels
    // once, for far less than rasterising it each frame. Main thread.
    struct Shape {
        QRectF target;
        // No real radius is negative, so the first call builds the shape.
        double radius = -1;
        QTransform device;
        QRegion region;
    };
    // Just one shape is kept, so bars painted in turn with different geometry rebuild it at each
    // change.
    static Shape last;
    // A piece of a frame clear of the rounded corners needs no clip of its own.
    if (painter.hasClipping()) {
        const QRectF piece = painter.clipBoundingRect();
        // Each test takes the bar less the strips at two opposite sides that hold the corners. For
        // a bar 400 wide with radius 20, a piece between x 20 and 380 within the bar's height
        // cannot touch a corner.
        if (target.adjusted(cornerRadius, 0, -cornerRadius, 0).contains(piece) ||
            target.adjusted(0, cornerRadius, 0, -cornerRadius).contains(piece))
            return;
    }
    const QTransform device = painter.deviceTransform();
    // The device transform belongs to the key because the region is in device pixels: the same bar
    // moved or at another scale is another region.
    if (last.target != target || last.radius != cornerRadius || last.device != device) {
        QPainterPath path;
        path.addRoundedRect(target, cornerRadius, cornerRadius);
        last = {target, cornerRadius, device,
                QRegion(device.map(path).toFillPolygon().toPolygon(), Qt::WindingFill)};
    }
    painter.save();
    // With the world transform reset, what is left is the painter's own mapping to the device,
    // such as its pixel ratio; its inverse cancels that.
    painter.resetTransform();
    const QTransform toDevice = painter.deviceTransform().inverted();
    painter.restore();
    // The region is in device pixels: set it with a transform that maps them to themselves.
    const QTransform world = painter.worldTransform();
    painter.setWorldTransform(toDevice);
    painter.setClipRegion(last.region, Qt::IntersectClip);
    // The clip keeps the place it was given in device pixels; only later drawing follows the
    // restored transform.
    painter.setWorldTransform(world);
}

void ParticleEmitter::setCells(std::vector<EmitterCell> cells) {
    cells_.clear();
    for (auto& cell : cells) {
        auto sprite = std::make_shared<const QImage>(tintedSprite(cell.contents, cell.color));
        const auto tint = QColor::fromRgbF(float(cell.color.red), float(cell.color.green),
                                           float(cell.color.blue), float(cell.color.alpha))
                              .rgba64();
        // Copies of one QImage share a cache key, so the same picture in the same tint gives the
        // same look; a picture made anew gets a new key.
        const std::pair<qint64, quint64> look(cell.contents.cacheKey(), tint);
        // The cell is moved from here on, so sprite and look are worked out before. Births start
        // from 0: a fraction gathered by the former cells is dropped.
        cells_.push_back(LiveCell{std::move(cell), std::move(sprite), look, 0});
    }
}

std::vector<EmitterCell> ParticleEmitter::cells() const {
    std::vector<EmitterCell> cells;
    for (const auto& live : cells_) cells.push_back(live.cell);
    return cells;
}

void ParticleEmitter::clear() {
    // The scaled sprites stay, so a relaunch with the same looks need not scale them again.
    cells_.clear();
    particles_.clear();
    moved_ = QRectF();
    movedParts_.clear();
}

void ParticleEmitter::spawn(const LiveCell& live, EffectRandom& random) {
    // Random numbers are drawn in a fixed order, which a scripted source depends on: reordering
    // these lines changes what it yields.
    const EmitterCell& c = live.cell;
    Particle p;
    p.position = position;
    if (shape == EmitterShape::line) p.position.rx() += random.uniform(-size.width() / 2, size.width() / 2);
    // A range wider than the lifetime could go below zero; such a particle gets 0 and is removed
    // at the next advance.
    p.lifetime = std::max(0.0, c.lifetime + random.uniform(-c.lifetimeRange, c.lifetimeRange));
    const double speed = c.velocity + random.uniform(-c.velocityRange, c.velocityRange);
    // The emission range is a full width and is halved, while the other ranges count to either
    // side: a velocity of 100 with range 20 gives 80 to 120, an emission range of 1 gives half a
    // radian each way.
    const double angle = c.emissionLongitude + random.uniform(-c.emissionRange / 2, c.emissionRange / 2);
    p.velocity = QPointF(speed * std::cos(angle), speed * std::sin(angle));
    p.acceleration = QPointF(c.xAcceleration, c.yAcceleration);
    p.scale = c.scale + random.uniform(-c.scaleRange, c.scaleRange);
    p.scaleSpeed = c.scaleSpeed;
    p.alpha = 1;
    p.alphaSpeed = c.alphaSpeed;
    p.spin = c.spin + random.uniform(-c.spinRange, c.spinRange);
    p.sprite = live.sprite;
    p.look = live.look;
    particles_.push_back(std::move(p));
}

bool ParticleEmitter::isGone(const Particle& p) const {
    // A particle of no size is kept while it grows, as one may be born at scale 0.
    if (p.age >= p.lifetime || p.alpha <= 0 || (p.scale <= 0 && p.scaleSpeed <= 0)) return true;
    // Out of the bounds and heading further out: it can never be seen again. Only for particles that
    // do not grow, whose reach is known.
    if (p.scaleSpeed > 0 || !p.sprite) return false;
    const QSizeF sprite = p.sprite->deviceIndependentSize() * std::max(p.scale, 0.0);
    const double reach = std::hypot(sprite.width(), sprite.height()) / 2;
    const QPointF& at = p.position;
    const QPointF& v = p.velocity;
    const QPointF& a = p.acceleration;
    // Speed and acceleration must both lead away: a spark above the top that gravity pulls down
    // may return, so it stays.
    return (at.y() + reach < 0 && v.y() <= 0 && a.y() <= 0) ||
           (at.y() - reach > bounds.height() && v.y() >= 0 && a.y() >= 0) ||
           (at.x() + reach < 0 && v.x() <= 0 && a.x() <= 0) ||
           (at.x() - reach > bounds.width() && v.x() >= 0 && a.x() >= 0);
}

QRectF ParticleEmitter::part(const Particle& p) const {
    if (!p.sprite || bounds.width() <= 0 || bounds.height() <= 0) return {};
    QSizeF size = p.sprite->deviceIndependentSize() * std::max(p.scale, 0.0);
    // A turned sprite stays within its diagonal.
    if (p.rotation != 0) size = QSizeF(1, 1) * std::hypot(size.width(), size.height());
    // Flips y: in bounds 100 high, a sprite 10 high centred at y 30 has its top edge at 100 - 30 -
    // 5 = 65, which is 0.65 of the height.
    const QRectF drawn(p.position.x() - size.width() / 2,
                       bounds.height() - p.position.y() - size.height() / 2, size.width(), size.height());
    const QRectF unit(drawn.x() / bounds.width(), drawn.y() / bounds.height(), drawn.width() / bounds.width(),
                      drawn.height() / bounds.height());
    return unit.intersected(QRectF(0, 0, 1, 1));
}

void ParticleEmitter::advance(double seconds, EffectRandom& random) {
    moved_ = QRectF();
    movedParts_.clear();
    // Written this way round so that NaN is turned away too. The record is already emptied, so a
    // step of no time reports no change.
    if (!(seconds > 0)) return;
    for (auto& p : particles_) {
        const QRectF before = part(p);
        p.age += seconds;
        // Position goes first, as the formula needs the speed from the start of the step. At speed
        // 10 and acceleration -20, half a second moves it 5 - 2.5 = 2.5 and leaves the speed at 0.
        p.position += p.velocity * seconds + p.acceleration * (0.5 * seconds * seconds);
        p.velocity += p.acceleration * seconds;
        p.scale += p.scaleSpeed * seconds;
        p.alpha += p.alphaSpeed * seconds;
        p.rotation += p.spin * seconds;
        // The old place counts too, as it must be repainted to wipe the particle there.
        const QRectF travelled = before | part(p);
        if (travelled.isEmpty()) continue;
        moved_ |= travelled;
        movedParts_.push_back(travelled);
    }
    // Done after the areas are noted, so the last place of a dying particle is among them; new
    // ones come later and are not aged in this step.
    particles_.erase(
        std::remove_if(particles_.begin(), particles_.end(), [this](const Particle& p) { return isGone(p); }),
        particles_.end());
    for (auto& live : cells_) {
        // Fractions carry over: 30 births a second in steps of 1/60 s add 0.5 each, so one is born
        // every second step.
        live.pendingBirths += live.cell.birthRate * seconds;
        while (live.pendingBirths >= 1) {
            // Taken off even when the emitter is full: that birth is used up, and no backlog
            // bursts out once there is room.
            live.pendingBirths -= 1;
            if (particles_.size() < capacity) {
                spawn(live, random);
                if (const QRectF born = part(particles_.back()); !born.isEmpty()) {
                    moved_ |= born;
                    movedParts_.push_back(born);
                }
            }
        }
    }
}

QImage ParticleEmitter::spriteAt(const Particle& particle, QSize pixels) const {
    const auto key = std::tuple(particle.look.first, particle.look.second, pixels.width(), pixels.height());
    if (const auto found = scaledSprites_.find(key); found != scaledSprites_.end()) return found->second;
    // Sizes change as particles shrink; old ones go now and then. A few hundred small copies of each
    // of the looks a burst takes.
    if (scaledSprites_.size() > 2048) scaledSprites_.clear();
    QImage scaled = particle.sprite->scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // At a higher ratio the painter would shrink the picture again; at 1 its pixels match the
    // device's.
    scaled.setDevicePixelRatio(1);
    return scaledSprites_.emplace(key, std::move(scaled)).first->second;
}

void ParticleEmitter::paint(QPainter& painter, const QRectF& target) const {
    if (particles_.empty() || bounds.width() <= 0 || bounds.height() <= 0) return;
    const double sx = target.width() / bounds.width(), sy = target.height() / bounds.height();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (additive) painter.setCompositionMode(QPainter::CompositionMode_Plus);
    // setOpacity replaces the painter's value, so the caller's opacity is kept and multiplied into
    // each particle's.
    const double base = painter.opacity();
    // Unturned particles are copied as pictures of their size in device pixels, to whole pixels: far
    // cheaper than scaling each one as it is drawn, and a fading flake or spark that moves by whole
    // pixels looks the same.
    const QTransform device = painter.deviceTransform();
    // Whole-pixel copies work only under a transform that shifts and scales; any rotation or shear
    // needs the painter's own drawing.
    const bool copies = device.type() <= QTransform::TxScale;
    // World transform and clip are read before the transform is replaced below, since the clip is
    // given in the coordinates of the moment.
    const QTransform world = painter.worldTransform();
    // A frame may be painted in many small pieces: each draws only the particles over it.
    const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
    QTransform toDevice;
    if (copies) {
        painter.setWorldTransform(QTransform());
        toDevice = painter.deviceTransform().inverted();
        painter.setWorldTransform(toDevice);
    }
    for (const auto& p : particles_) {
        if (!p.sprite || p.sprite->isNull() || p.scale <= 0) continue;
        const QSizeF size = p.sprite->deviceIndependentSize() * p.scale;
        const QPointF centre(target.left() + p.position.x() * sx,
                             target.top() + (bounds.height() - p.position.y()) * sy);
        if (!clip.isNull()) {
            // Turned, a sprite reaches at most half its diagonal from its centre.
            const double reach = (size.width() + size.height()) / 2 + 1;
            if (!clip.intersects(QRectF(centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach))))
                continue;
        }
        painter.setOpacity(base * std::clamp(p.alpha, 0.0, 1.0));
        if (copies && p.rotation == 0) {
            const QSize pixels(int(std::lround(size.width() * device.m11())),
                               int(std::lround(size.height() * device.m22())));
            // A sprite that rounds to nothing is skipped: 0.2 points at twofold scale is 0.4 of a
            // pixel, thus 0.
            if (pixels.width() <= 0 || pixels.height() <= 0) continue;
            const QPointF at = device.map(centre);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(QPoint(int(std::lround(at.x() - pixels.width() / 2.0)),
                                     int(std::lround(at.y() - pixels.height() / 2.0))),
                              spriteAt(p, pixels));
            continue;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Turned sprites are placed in the caller's coordinates, so its transform comes back for
        // them and is swapped out again afterwards.
        if (copies) painter.setWorldTransform(world);
        if (p.rotation != 0) {
            painter.save();
            painter.translate(centre);
            // Rotation is counted counter-clockwise in radians, while the painter turns clockwise
            // in degrees.
            painter.rotate(-p.rotation * 180 / M_PI);
            painter.drawImage(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), *p.sprite);
            painter.restore();
        } else {
            painter.drawImage(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), *p.sprite);
        }
        if (copies) painter.setWorldTransform(toDevice);
    }
    painter.restore();
}

}  // namespace wharfside
