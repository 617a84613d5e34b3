#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dock/views/ParticleEmitter.h"
#include "platform/Scheduler.h"

class QPainter;

namespace wharfside {

// The frame the three backgrounds a dock can show behind its items share (snow, aurora,
// fireworks). An effect is off or running; it starts once it is enabled and its bounds have an area,
// rebuilds when the orientation changes while it runs or its size changes by more than one point,
// and stops when disabled. The dock's frame timer moves it on (`advance`) while it is on screen.
// Geometry is y-up, the origin at the bottom-left corner of the bounds. Main thread.
class DockBackgroundEffect {
  public:
    virtual ~DockBackgroundEffect() = default;

    // The dock's inputs, applied again on every update of the dock.
    virtual void apply(bool isEnabled, double cornerRadius, bool isVertical) = 0;
    // The effect's bounds became `bounds`.
    virtual void layout(QSizeF bounds) = 0;
    virtual void advance(double seconds) = 0;
    // Draws into `target` (the bar where it is drawn now, y down), clipped to the rounded bar.
    virtual void paint(QPainter& painter, const QRectF& target) const = 0;
    // Has something to draw that moves.
    virtual bool isRunning() const = 0;
    // Seconds between two frames that show its motion smoothly: flakes move a point to three a frame
    // at 20 a second, sparks a point or two at 12 to 16, and the aurora's slow sway two at most at 8.
    virtual double frameInterval() const = 0;
    // What the last `advance` changed, in fractions of the bounds (y down); none: everything.
    virtual std::optional<std::vector<QRectF>> movedParts() const { return std::nullopt; }

    bool isEnabled() const { return isEnabled_; }
    bool isVertical() const { return isVertical_; }
    double cornerRadius() const { return cornerRadius_; }
    QSizeF bounds() const { return bounds_; }
    QSizeF lastBounds() const { return lastBounds_; }

    static bool isUsable(QSizeF bounds) { return bounds.width() > 0 && bounds.height() > 0; }
    // Whether the width or the height moved by more than one point: smaller changes (live resizing,
    // magnification jitter) never rebuild an effect.
    static bool changedMoreThanAPoint(QSizeF from, QSizeF to);

  protected:
    // The layout of an emitter effect: builds once enabled with usable bounds, rebuilds when the
    // size changed by more than a point, and otherwise follows the new bounds.
    void layoutEmitters(QSizeF bounds, const std::function<void()>& build,
                        const std::function<void()>& rebuild, const std::function<void()>& follow);

    double cornerRadius_ = 0;
    bool isVertical_ = false;
    bool isEnabled_ = false;
    QSizeF bounds_;
    QSizeF lastBounds_;
};

// Falling snow: one line emitter along the top edge with a near, a middle and a far layer of flakes.
class SnowEmitterView final : public DockBackgroundEffect {
  public:
    explicit SnowEmitterView(std::shared_ptr<EffectRandom> random);
    ~SnowEmitterView() override;

    void apply(bool isEnabled, double cornerRadius, bool isVertical) override;
    void layout(QSizeF bounds) override;
    void advance(double seconds) override;
    void paint(QPainter& painter, const QRectF& target) const override;
    bool isRunning() const override { return emitterLayer_ != nullptr; }
    double frameInterval() const override { return 1.0 / 20; }
    std::optional<std::vector<QRectF>> movedParts() const override;

    // Present while snow runs.
    const ParticleEmitter* emitterLayer() const { return emitterLayer_.get(); }
    // How many times the emitter was built since creation.
    int buildCount() const { return buildCount_; }

    void startSnow();
    void stopSnow();

    // The base lifetime: 8 s across a horizontal dock; along a vertical one the longer side / 40,
    // at least 12 s.
    static float baseLifetime(QSizeF bounds, bool isVertical);
    // The near, middle and far cells for the base lifetime.
    static std::vector<EmitterCell> cells(float lifetime, bool isVertical);
    // A soft round flake of 16 x 16 points.
    static QImage snowflakeImage();

  private:
    void placeEmitter();

    std::shared_ptr<EffectRandom> random_;
    std::unique_ptr<ParticleEmitter> emitterLayer_;
    int buildCount_ = 0;
};

// Northern lights: seven twinkling stars under three slowly swaying bands of coloured light.
class AuroraEffectView final : public DockBackgroundEffect {
  public:
    struct Star {
        double x, y;  // fractions of the width and height
        double radius;
        double alpha;
        double delay;  // seconds before it starts to twinkle
    };
    // One value for a horizontal dock and one for a vertical one.
    struct Pair {
        double horizontal, vertical;
        double of(bool isVertical) const { return isVertical ? vertical : horizontal; }
    };
    struct Band {
        std::array<QColor, 3> colors;  // at 0.0, 0.48 and 1.0
        Pair angle;                    // degrees
        Pair offsetX, offsetY;         // fractions of the width and height
        double duration, delay;        // seconds
    };
    static const std::array<Star, 7> kStars;
    static const std::array<Band, 3> kBands;

    // A star as built: where it shines and when its twinkle begins on the effect's clock.
    struct StarLayer {
        QRectF frame;  // y-up
        double radius, alpha;
        double beginTime;
        // The star and its glow at full opacity, drawn once when built.
        QImage picture;
        // The opacity the twinkle gives it at `time` (1 before it begins).
        double opacity(double time) const;
    };
    // A band as built: its pill, the sway from one place and tilt to the other, and its timing.
    struct BandLayer {
        QSizeF size;
        QPointF from, to;  // centre positions, y-up
        double angle;      // radians; it tilts from angle to -angle
        std::array<QColor, 3> colors;
        double duration, beginTime;
        // The pill with its colours, unturned, drawn once when built.
        QImage picture;
        // Where it is and how it is turned at `time`.
        QPointF position(double time) const;
        double rotation(double time) const;
    };

    AuroraEffectView();
    ~AuroraEffectView() override;

    void apply(bool isEnabled, double cornerRadius, bool isVertical) override;
    void layout(QSizeF bounds) override;
    void advance(double seconds) override { time_ += seconds; }
    void paint(QPainter& painter, const QRectF& target) const override;
    bool isRunning() const override { return !bandLayers_.empty(); }
    double frameInterval() const override { return 1.0 / 8; }

    const std::vector<BandLayer>& bandLayers() const { return bandLayers_; }
    const std::vector<StarLayer>& starLayers() const { return starLayers_; }
    int buildCount() const { return buildCount_; }
    // Seconds the effect's animations have run.
    double time() const { return time_; }

    void buildAurora();
    void removeAurora();

    // The progress of an animation that began at `beginTime`, runs `duration` one way, reverses and
    // repeats forever, eased in and out: 0 at the start, 1 at the far end.
    static double swing(double time, double beginTime, double duration);

    // What a star and a band look like, drawn once per build: a frame only places and fades them.
    static QImage starPicture(double radius, double alpha);
    static QImage bandPicture(QSizeF size, const std::array<QColor, 3>& colors);

    // The bands as they stand now (`time`) for a target of `size` points at `ratio` device pixels a point,
    // as they are copied onto it: a picture of a quarter of the device pixels each way (their light is
    // soft, and every pixel of a turned band is four reads of its picture), each band at the aurora's
    // opacity.
    QImage bandsPicture(QSizeF size, double ratio) const;

  private:
    void paintFrame(QPainter& painter, const QRectF& target) const;

    std::vector<BandLayer> bandLayers_;
    std::vector<StarLayer> starLayers_;
    double time_ = 0;
    int buildCount_ = 0;
    // The last frame's bands: a frame is painted in a piece for each part of the window it covers.
    struct BandsPicture {
        QImage picture;
        double time = -1;
        QSizeF size;
        double ratio = 0;
        int build = -1;
    };
    mutable BandsPicture bands_;
};

// Fireworks: two bursts of twelve spark jets that jump to new random places with new random colours
// every 3.5 s.
class FireworksEmitterView final : public DockBackgroundEffect {
  public:
    static constexpr double kLaunchInterval = 3.5;
    static constexpr int numEmitters = 2;
    static const std::array<QColor, 8> fireworkColors;

    FireworksEmitterView(std::shared_ptr<EffectRandom> random, platform::Scheduler& scheduler);
    ~FireworksEmitterView() override;

    void apply(bool isEnabled, double cornerRadius, bool isVertical) override;
    void layout(QSizeF bounds) override;
    void advance(double seconds) override;
    void paint(QPainter& painter, const QRectF& target) const override;
    bool isRunning() const override { return !emitterLayers_.empty(); }
    // About a point of a spark's flight a frame: sparks fly at 4.5 % of the dock's length a second,
    // slowly in a small dock; 12 to 16 frames a second.
    double frameInterval() const override;
    std::optional<std::vector<QRectF>> movedParts() const override;

    const std::vector<std::unique_ptr<ParticleEmitter>>& emitterLayers() const { return emitterLayers_; }
    // The relaunch timer runs.
    bool isLaunchTimerRunning() const { return animationTimer_.isPending(); }
    // How many times the bursts were built since creation.
    int buildCount() const { return buildCount_; }

    void buildEmitters();
    void removeEmitters();
    void launchBursts();
    QPointF randomLaunchPoint();
    std::vector<EmitterCell> makeBurstCells();

    // One jet of sparks of the colour along the angle (radians), for bounds w x h.
    static EmitterCell makeSparkCell(const QColor& color, double angle, QSizeF bounds);
    // A spark of 40 x 40 points: a bright head with a tail behind it, turned by `rotation` radians
    // (counter-clockwise; unturned the head points up). Drawn once for each rotation: every
    // relaunch asks for the same twelve.
    static QImage makeSparkImage(double rotation);

  private:
    void applyEnabledState();
    void startLaunchTimer();
    void stopLaunchTimer();

    std::shared_ptr<EffectRandom> random_;
    platform::Scheduler& scheduler_;
    std::vector<std::unique_ptr<ParticleEmitter>> emitterLayers_;
    platform::Scheduler::Task animationTimer_;
    int buildCount_ = 0;
};

}  // namespace wharfside
