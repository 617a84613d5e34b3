#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/Color.h"

class QPainter;

namespace wharfside {

// Uniform numbers for the dock's background effects; tests hand in their own source.
class EffectRandom {
  public:
    // A number in [0, 1] per call; none: a generator seeded from the system.
    using Source = std::function<double()>;
    explicit EffectRandom(Source source = {});

    // A number of the closed range [a, b].
    double uniform(double a, double b);
    // An index below `count` (0 when `count` is 0).
    std::size_t index(std::size_t count);

  private:
    Source source_;
};

// What one kind of particle looks like and how it moves. Angles in radians, counted
// counter-clockwise from the positive x axis; lengths in points; rates per second. The geometry of
// an emitter is y-up: (0, 0) is the bottom-left corner of its bounds.
struct EmitterCell {
    double birthRate = 0;
    double lifetime = 0;
    double lifetimeRange = 0;
    double velocity = 0;
    double velocityRange = 0;
    double emissionLongitude = 0;
    // The particles leave within half this angle on either side of the longitude.
    double emissionRange = 0;
    double xAcceleration = 0;
    double yAcceleration = 0;
    double scale = 1;
    double scaleRange = 0;
    double scaleSpeed = 0;
    double alphaSpeed = 0;
    double spin = 0;
    double spinRange = 0;
    // Multiplies the contents.
    Color color{1, 1, 1, 1};
    // The particle's picture at scale 1, sized in points by its device pixel ratio.
    QImage contents;
};

enum class EmitterShape { point, line };

// One live particle.
struct Particle {
    QPointF position;
    QPointF velocity;
    QPointF acceleration;
    double age = 0;
    double lifetime = 0;
    double scale = 1;
    double scaleSpeed = 0;
    double alpha = 1;
    double alphaSpeed = 0;
    double rotation = 0;
    double spin = 0;
    // The cell's contents tinted by its colour; shared by every particle of the cell.
    std::shared_ptr<const QImage> sprite;
    // What the sprite shows: the contents' cache key and the colour. Cells made again with the same
    // look (a burst relaunched in a colour it had before) find their scaled copies again.
    std::pair<qint64, quint64> look;
};

// A source of particles stepped by the caller's frame timer and painted with QPainter: a point or a
// horizontal line that gives birth to the particles of its cells. Particles already in flight keep
// flying when the cells change.
class ParticleEmitter {
  public:
    EmitterShape shape = EmitterShape::point;
    // The bounds the emitter lives in (its frame), y up.
    QSizeF bounds;
    QPointF position;
    QSizeF size{1, 1};
    // Particles add their light to what lies below.
    bool additive = true;
    // Particles at most alive at once; births wait while the emitter is full.
    std::size_t capacity = 4000;

    void setCells(std::vector<EmitterCell> cells);
    std::vector<EmitterCell> cells() const;
    // Removes the cells and every particle.
    void clear();

    // Moves time on by `seconds`: births, motion, fading, deaths.
    void advance(double seconds, EffectRandom& random);
    // Draws the particles with the bounds mapped onto `target` (y down, as the painter draws).
    void paint(QPainter& painter, const QRectF& target) const;
    const std::vector<Particle>& particles() const { return particles_; }
    // What the last `advance` changed: the room the particles took before and after it, in fractions
    // of the bounds (y down, as the bounds are drawn), within the bounds; empty when none is seen.
    QRectF movedBounds() const { return moved_; }
    // The same particle by particle: each one's room before and after, where it is seen.
    const std::vector<QRectF>& movedParts() const { return movedParts_; }

  private:
    struct LiveCell {
        EmitterCell cell;
        std::shared_ptr<const QImage> sprite;
        std::pair<qint64, quint64> look;
        double pendingBirths = 0;
    };
    void spawn(const LiveCell& cell, EffectRandom& random);
    bool isGone(const Particle& particle) const;
    // Where a particle is drawn, in fractions of the bounds (y down).
    QRectF part(const Particle& particle) const;
    // A particle's sprite scaled to this many device pixels, made once for each look and size.
    QImage spriteAt(const Particle& particle, QSize pixels) const;

    std::vector<LiveCell> cells_;
    std::vector<Particle> particles_;
    QRectF moved_;
    std::vector<QRectF> movedParts_;
    mutable std::map<std::tuple<qint64, quint64, int, int>, QImage> scaledSprites_;
};

// The contents multiplied by the colour, alpha included.
QImage tintedSprite(const QImage& contents, const Color& color);

// Where the rounded bar of `target` clips an effect.
void clipToBar(QPainter& painter, const QRectF& target, double cornerRadius);

}  // namespace wharfside
