#pragma once

#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "dock/views/ParticleEmitter.h"

class QPainter;

namespace wharfside {

class DockState;

// Bursts of confetti: three emitters below a host's bottom edge throw pieces and sparks upward for
// 0.28 s, and each burst is gone 2.1 s after it began. Time is what the caller says it is; the area
// is the painted surface (y down, as Qt draws), the host a rectangle inside it.
class GoalCelebration {
  public:
    static constexpr double kBirthSeconds = 0.28;
    static constexpr double kBurstSeconds = 2.1;

    struct Burst {
        double start = 0;
        bool birthsStopped = false;
        std::array<ParticleEmitter, 3> emitters;
    };

    explicit GoalCelebration(EffectRandom random = EffectRandom());

    // A new trigger of 1 or more starts a burst over `host` at `now`; true when it did. A host without
    // size starts none but takes the value, so the same trigger never fires later.
    bool update(int trigger, const QSizeF& area, const QRectF& host, double now);
    int lastTrigger() const { return lastTrigger_; }

    // Moves every burst on to `now`: births stop at 0.28 s, bursts end at 2.1 s.
    void advanceTo(double now);
    bool isActive() const { return !bursts_.empty(); }
    const std::vector<std::unique_ptr<Burst>>& bursts() const { return bursts_; }
    std::size_t particleCount() const;
    // Drops every burst; the last trigger stays.
    void clear();
    void paint(QPainter& painter) const;
    // The pixels the particles cover, in the area's coordinates: what a window without a compositing
    // manager shows of itself.
    QRegion coverage() const;

    // Points per second: 4.2 × the host's height, kept within 170...300.
    static double baseSpeed(double hostHeight);
    // The thirteen cells of one emitter: a piece in each of eight colours, then a spark in each of the
    // first five.
    static std::vector<EmitterCell> cells(double speed, double angle);

  private:
    void fire(const QSizeF& area, const QRectF& host, double now);
    static void step(Burst& burst, double from, double to, EffectRandom& random);

    EffectRandom random_;
    int lastTrigger_ = 0;
    QSizeF area_;
    double now_ = 0;
    std::vector<std::unique_ptr<Burst>> bursts_;
};

// Confetti over a host widget: a transparent window larger than the host, laid over it while a burst
// flies and hidden otherwise. Where no compositing manager blends such a window (the query says so)
// the confetti flies inside the host instead, drawn by the host's own window within the dock's shape.
// It never takes the pointer or the focus, and draws frames only while particles live.
class GoalCelebrationView : public QWidget {
  public:
    // Seconds of a steady clock.
    using Clock = std::function<double()>;

    explicit GoalCelebrationView(QWidget* host, Clock clock = {}, EffectRandom random = EffectRandom());

    // Each new value of 1 or more starts one burst; 0 and negative values never do.
    void setTrigger(int trigger);
    // Whether transparent windows are blended with what lies below; asked as each burst begins.
    // Always when none is given.
    void setCompositedQuery(std::function<bool()> composited) { composited_ = std::move(composited); }
    // The query of the dock window that shows the host.
    void followDock(DockState* state);
    // Whether the bursts fly inside the host rather than in a window of their own.
    bool isContained() const { return contained_; }
    const GoalCelebration& celebration() const { return celebration_; }
    // Where the host lies in the window.
    QRect hostRect() const { return hostRect_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void frame();
    void stop();

    QPointer<QWidget> host_;
    Clock clock_;
    GoalCelebration celebration_;
    QTimer frames_;
    QRect hostRect_;
    std::function<bool()> composited_;
    bool contained_ = false;
};

}  // namespace wharfside
