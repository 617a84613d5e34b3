#include "dock/views/ParticleEmitter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <random>

namespace wharfside {

EffectRandom::EffectRandom(Source source) : source_(std::move(source)) {
    if (!source_) {
        auto engine = std::make_shared<std::mt19937>(std::random_device{}());
        source_ = [engine] {
            return std::uniform_real_distribution<double>(0.0, std::nextafter(1.0, 2.0))(*engine);
        };
    }
}

double EffectRandom::uniform(double a, double b) {
    const double u = std::clamp(source_(), 0.0, 1.0);
    return a + (b - a) * u;
}

std::size_t EffectRandom::index(std::size_t count) {
    if (count == 0) return 0;
    const double u = std::clamp(source_(), 0.0, 1.0);
    return std::min(static_cast<std::size_t>(u * double(count)), count - 1);
}

QImage tintedSprite(const QImage& contents, const Color& color) {
    if (contents.isNull()) return {};
    QImage image = contents.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double r = std::clamp(color.red, 0.0, 1.0), g = std::clamp(color.green, 0.0, 1.0),
                 b = std::clamp(color.blue, 0.0, 1.0), a = std::clamp(color.alpha, 0.0, 1.0);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(int(std::lround(qRed(p) * r * a)), int(std::lround(qGreen(p) * g * a)),
                            int(std::lround(qBlue(p) * b * a)), int(std::lround(qAlpha(p) * a)));
        }
    }
    return image;
}

void clipToBar(QPainter& painter, const QRectF& target, double cornerRadius) {
    QPainterPath path;
    path.addRoundedRect(target, cornerRadius, cornerRadius);
    painter.setClipPath(path, Qt::IntersectClip);
}

void ParticleEmitter::setCells(std::vector<EmitterCell> cells) {
    cells_.clear();
    for (auto& cell : cells) {
        auto sprite = std::make_shared<const QImage>(tintedSprite(cell.contents, cell.color));
        cells_.push_back(LiveCell{std::move(cell), std::move(sprite), 0});
    }
}

std::vector<EmitterCell> ParticleEmitter::cells() const {
    std::vector<EmitterCell> cells;
    for (const auto& live : cells_) cells.push_back(live.cell);
    return cells;
}

void ParticleEmitter::clear() {
    cells_.clear();
    particles_.clear();
}

void ParticleEmitter::spawn(const LiveCell& live, EffectRandom& random) {
    const EmitterCell& c = live.cell;
    Particle p;
    p.position = position;
    if (shape == EmitterShape::line) p.position.rx() += random.uniform(-size.width() / 2, size.width() / 2);
    p.lifetime = std::max(0.0, c.lifetime + random.uniform(-c.lifetimeRange, c.lifetimeRange));
    const double speed = c.velocity + random.uniform(-c.velocityRange, c.velocityRange);
    const double angle = c.emissionLongitude + random.uniform(-c.emissionRange / 2, c.emissionRange / 2);
    p.velocity = QPointF(speed * std::cos(angle), speed * std::sin(angle));
    p.acceleration = QPointF(c.xAcceleration, c.yAcceleration);
    p.scale = c.scale + random.uniform(-c.scaleRange, c.scaleRange);
    p.scaleSpeed = c.scaleSpeed;
    p.alpha = 1;
    p.alphaSpeed = c.alphaSpeed;
    p.spin = c.spin + random.uniform(-c.spinRange, c.spinRange);
    p.sprite = live.sprite;
    particles_.push_back(std::move(p));
}

bool ParticleEmitter::isGone(const Particle& p) const {
    if (p.age >= p.lifetime || p.alpha <= 0 || (p.scale <= 0 && p.scaleSpeed <= 0)) return true;
    // Out of the bounds and heading further out: it can never be seen again. Only for particles that
    // do not grow, whose reach is known.
    if (p.scaleSpeed > 0 || !p.sprite) return false;
    const QSizeF sprite = p.sprite->deviceIndependentSize() * std::max(p.scale, 0.0);
    const double reach = std::hypot(sprite.width(), sprite.height()) / 2;
    const QPointF& at = p.position;
    const QPointF& v = p.velocity;
    const QPointF& a = p.acceleration;
    return (at.y() + reach < 0 && v.y() <= 0 && a.y() <= 0) ||
           (at.y() - reach > bounds.height() && v.y() >= 0 && a.y() >= 0) ||
           (at.x() + reach < 0 && v.x() <= 0 && a.x() <= 0) ||
           (at.x() - reach > bounds.width() && v.x() >= 0 && a.x() >= 0);
}

void ParticleEmitter::advance(double seconds, EffectRandom& random) {
    if (!(seconds > 0)) return;
    for (auto& p : particles_) {
        p.age += seconds;
        p.position += p.velocity * seconds + p.acceleration * (0.5 * seconds * seconds);
        p.velocity += p.acceleration * seconds;
        p.scale += p.scaleSpeed * seconds;
        p.alpha += p.alphaSpeed * seconds;
        p.rotation += p.spin * seconds;
    }
    particles_.erase(
        std::remove_if(particles_.begin(), particles_.end(), [this](const Particle& p) { return isGone(p); }),
        particles_.end());
    for (auto& live : cells_) {
        live.pendingBirths += live.cell.birthRate * seconds;
        while (live.pendingBirths >= 1) {
            live.pendingBirths -= 1;
            if (particles_.size() < capacity) spawn(live, random);
        }
    }
}

void ParticleEmitter::paint(QPainter& painter, const QRectF& target) const {
    if (particles_.empty() || bounds.width() <= 0 || bounds.height() <= 0) return;
    const double sx = target.width() / bounds.width(), sy = target.height() / bounds.height();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (additive) painter.setCompositionMode(QPainter::CompositionMode_Plus);
    const double base = painter.opacity();
    for (const auto& p : particles_) {
        if (!p.sprite || p.sprite->isNull() || p.scale <= 0) continue;
        const QSizeF size = p.sprite->deviceIndependentSize() * p.scale;
        const QPointF centre(target.left() + p.position.x() * sx,
                             target.top() + (bounds.height() - p.position.y()) * sy);
        painter.setOpacity(base * std::clamp(p.alpha, 0.0, 1.0));
        if (p.rotation != 0) {
            painter.save();
            painter.translate(centre);
            painter.rotate(-p.rotation * 180 / M_PI);
            painter.drawImage(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), *p.sprite);
            painter.restore();
        } else {
            painter.drawImage(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), *p.sprite);
        }
    }
    painter.restore();
}

}  // namespace wharfside
