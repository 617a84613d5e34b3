/*
 * Simulates confetti bursts and shows them over a host widget. A new trigger brings the flying
 * bursts up to the present and adds one; a timer then advances the simulation, shapes and shows
 * the window, and asks for a repaint. Emitters work in y-up geometry, while hosts, windows and the
 * covered region are y-down. Times must come from one clock, since each advance covers the span
 * since the last one.
 */
#include "widgets/core/GoalCelebrationView.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "platform/Color.h"
#include "platform/DockWindow.h"
#include "widgets/core/WidgetTooltip.h"

namespace wharfside {

namespace {

// Births and motion are stepped at no more than this, so a late frame still throws particles along
// their paths instead of in one clump.
constexpr double kGoalStepSeconds = 1.0 / 60;

struct GoalPlace {
    double fraction;
    double angle;
};
constexpr GoalPlace kGoalPlaces[] = {{0.18, 0.38 * M_PI}, {0.5, 0.5 * M_PI}, {0.82, 0.62 * M_PI}};

// The order matters: cells() gives pieces all eight colours but sparks only the first five, red to
// purple.
const std::vector<Color>& goalColors() {
    static const std::vector<Color> colors = [] {
        std::vector<Color> result;
        for (const char* name : {"red", "blue", "green", "yellow", "purple", "orange"})
            result.push_back(*Color::systemColor(name));
        // Teal is not among the named colours of the settings.
        result.push_back(Color{0.19, 0.69, 0.78, 1});
        result.push_back(Color::white());
        return result;
    }();
    return colors;
}

QImage goalSprite(bool spark) {
    QImage image(spark ? QSize(10, 10) : QSize(10, 5), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    if (spark)
        painter.drawEllipse(QRectF(0, 0, 10, 10));
    else
        painter.drawRect(QRectF(0, 0, 10, 5));
    return image;
}

double goalSteadySeconds() {
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}

}  // namespace

GoalCelebration::GoalCelebration(EffectRandom random) : random_(std::move(random)) {}

// A host 50 high gives 210; below about 40.5 the lower limit holds, and above about 71.4 the upper
// one.
double GoalCelebration::baseSpeed(double hostHeight) {
    return std::clamp(4.2 * hostHeight, 170.0, 300.0);
}

std::vector<EmitterCell> GoalCelebration::cells(double speed, double angle) {
    const QImage piece = goalSprite(false), spark = goalSprite(true);
    std::vector<EmitterCell> result;
    const auto& colors = goalColors();
    for (const Color& color : colors) {
        EmitterCell cell;
        cell.birthRate = 18;
        // No piece lives longer than 1.7 s, so one born as births stop at 0.28 s is gone by 1.98
        // s, before its burst is dropped at 2.1 s.
        cell.lifetime = 1.35;
        cell.lifetimeRange = 0.35;
        cell.velocity = speed;
        cell.velocityRange = 0.38 * speed;
        cell.emissionLongitude = angle;
        cell.emissionRange = 0.34 * M_PI;
        cell.yAcceleration = -260;
        cell.spin = 8;
        cell.spinRange = 10;
        cell.scale = 0.46;
        cell.scaleRange = 0.22;
        cell.scaleSpeed = -0.12;
        cell.alphaSpeed = -0.45;
        cell.color = color;
        cell.contents = piece;
        result.push_back(std::move(cell));
    }
    // With these the thirteen cells give 8 × 18 + 5 × 14 = 214 births a second, about 60 per
    // emitter in 0.28 s.
    for (std::size_t i = 0; i < 5; ++i) {
        EmitterCell cell;
        cell.birthRate = 14;
        cell.lifetime = 0.85;
        cell.lifetimeRange = 0.18;
        cell.velocity = 1.12 * speed;
        cell.velocityRange = 0.45 * (1.12 * speed);
        cell.emissionLongitude = angle;
        cell.emissionRange = 0.48 * M_PI;
        cell.yAcceleration = -320;
        cell.spin = 12;
        cell.spinRange = 8;
        cell.scale = 0.26;
        cell.scaleRange = 0.12;
        cell.scaleSpeed = -0.18;
        cell.alphaSpeed = -0.9;
        cell.color = colors[i];
        cell.contents = spark;
        result.push_back(std::move(cell));
    }
    return result;
}

bool GoalCelebration::update(int trigger, const QSizeF& area, const QRectF& host, double now) {
    // Any change to a value of 1 or more counts, a lower one too. A value below 1 is not recorded,
    // so 3, 0, 3 starts one burst.
    if (trigger < 1 || trigger == lastTrigger_) return false;
    lastTrigger_ = trigger;
    if (host.width() <= 0 || host.height() <= 0) return false;
    // Must come before fire(), which moves now_ to the present: after it, this call would return
    // at once and older bursts would lose the time since the last frame.
    advanceTo(now);
    fire(area, host, now);
    return true;
}

void GoalCelebration::fire(const QSizeF& area, const QRectF& host, double now) {
    area_ = area;
    now_ = std::max(now_, now);
    const double speed = baseSpeed(host.height());
    auto burst = std::make_unique<Burst>();
    burst->start = now;
    // In an area 500 high, a host 60 high with its top at 300 has its bottom edge at y-up 140, and
    // the emitters sit at 500 - 360 - 3 = 137.
    for (std::size_t i = 0; i < burst->emitters.size(); ++i) {
        ParticleEmitter& emitter = burst->emitters[i];
        emitter.shape = EmitterShape::point;
        emitter.bounds = area;
        emitter.size = QSizeF(1, 1);
        emitter.additive = true;
        // Just below the host's bottom edge, in the area's y-up geometry.
        emitter.position = QPointF(host.left() + kGoalPlaces[i].fraction * host.width(),
                                   area.height() - (host.top() + host.height()) - 3);
        emitter.setCells(cells(speed, kGoalPlaces[i].angle));
    }
    bursts_.push_back(std::move(burst));
}

// Covers the span in steps of 1/60 s and a shorter last one: 0.04 s becomes two full steps and one
// of about 0.0067 s. An empty span does nothing, as when a frame lands exactly on a limit.
void GoalCelebration::step(Burst& burst, double from, double to, EffectRandom& random) {
    for (double at = from; at < to;) {
        const double next = std::min(to, at + kGoalStepSeconds);
        for (ParticleEmitter& emitter : burst.emitters) emitter.advance(next - at, random);
        at = next;
    }
}

void GoalCelebration::advanceTo(double now) {
    if (!(now > now_)) return;
    for (auto& burst : bursts_) {
        const double stopAt = burst->start + kBirthSeconds;
        const double endAt = burst->start + kBurstSeconds;
        double from = std::max(now_, burst->start);
        // Splitting the span at the stop time keeps late frames from adding pieces: with frames at
        // 0.27 and 0.30 s, births run to 0.28 and the last 0.02 s only moves particles.
        if (!burst->birthsStopped && now >= stopAt) {
            step(*burst, from, stopAt, random_);
            // No new particles; those in flight fly on.
            for (ParticleEmitter& emitter : burst->emitters) {
                auto cells = emitter.cells();
                for (auto& cell : cells) cell.birthRate = 0;
                emitter.setCells(std::move(cells));
            }
            burst->birthsStopped = true;
            from = std::max(from, stopAt);
        }
        // A frame after a long stall simulates no further than the burst's end, so at most 2.1 s
        // of steps.
        step(*burst, from, std::min(now, endAt), random_);
    }
    std::erase_if(bursts_, [now](const auto& burst) { return now >= burst->start + kBurstSeconds; });
    now_ = now;
}

std::size_t GoalCelebration::particleCount() const {
    std::size_t count = 0;
    for (const auto& burst : bursts_)
        for (const ParticleEmitter& emitter : burst->emitters) count += emitter.particles().size();
    return count;
}

void GoalCelebration::clear() {
    bursts_.clear();
}

void GoalCelebration::paint(QPainter& painter) const {
    const QRectF target(QPointF(0, 0), area_);
    for (const auto& burst : bursts_)
        for (const ParticleEmitter& emitter : burst->emitters) emitter.paint(painter, target);
}

QRegion GoalCelebration::coverage() const {
    QRegion region;
    for (const auto& burst : bursts_)
        for (const ParticleEmitter& emitter : burst->emitters)
            for (const Particle& p : emitter.particles()) {
                if (!p.sprite || p.scale <= 0) continue;
                const QSizeF size = p.sprite->deviceIndependentSize() * p.scale;
                // Turned any way, a particle stays within the circle of its diagonal.
                const double reach = std::hypot(size.width(), size.height()) / 2 + 1;
                const double x = p.position.x(), y = area_.height() - p.position.y();
                // Flooring the corner can move the box by almost 1 to the left and up; the 1 added
                // to the reach keeps the particle's circle inside it.
                region += QRect(int(std::floor(x - reach)), int(std::floor(y - reach)),
                                int(std::ceil(2 * reach)), int(std::ceil(2 * reach)));
            }
    return region;
}

namespace {

constexpr Qt::WindowFlags kFloatingFlags = Qt::ToolTip | Qt::FramelessWindowHint |
                                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                                           Qt::WindowStaysOnTopHint;

}  // namespace

GoalCelebrationView::GoalCelebrationView(QWidget* host, Clock clock, EffectRandom random)
    : QWidget(host, kFloatingFlags),
      host_(host),
      clock_(clock ? std::move(clock) : Clock(goalSteadySeconds)),
      celebration_(std::move(random)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    frames_.setInterval(16);
    connect(&frames_, &QTimer::timeout, this, [this] { frame(); });
    // The floating view is a window, which Qt does not hide along with its parent widget, so
    // eventFilter() watches for the host being hidden.
    if (host) host->installEventFilter(this);
}

void GoalCelebrationView::followDock(DockState* state) {
    // The state is held weakly, as the query may outlive it. Without a state or a window the
    // answer is true, which chooses the floating window.
    setCompositedQuery([state = QPointer<DockState>(state)] {
        const auto window = state ? customWindowOf(*state) : nullptr;
        return !window || window->platformWindow().isComposited();
    });
}

void GoalCelebrationView::setTrigger(int trigger) {
    QWidget* host = host_.data();
    const bool shown = host && host->isVisible();
    const QSize hostSize = shown ? host->size() : QSize();
    const bool wasActive = celebration_.isActive();
    // Changing parent and flags hides the widget and changes what its coordinates refer to, so it
    // waits until nothing flies; frame() shows the widget again.
    if (!wasActive && host) {
        const bool contained = composited_ && !composited_();
        if (contained != contained_) {
            contained_ = contained;
            setParent(host, contained ? Qt::Widget : kFloatingFlags);
        }
    }
    QRect window = geometry();
    if (contained_) {
        // Inside the host: its own area, in its coordinates.
        if (!hostSize.isEmpty()) hostRect_ = QRect(QPoint(0, 0), hostSize);
        if (!celebration_.update(trigger, QSizeF(hostSize), QRectF(hostSize.isEmpty() ? QRect() : hostRect_),
                                 clock_()))
            return;
        if (!wasActive) setGeometry(hostRect_);
        frames_.start();
        return;
    }
    if (!wasActive && !hostSize.isEmpty()) {
        // Room for the highest throw above the host and the widest to its sides, and some below for
        // the pieces that fall back past it.
        const double speed = GoalCelebration::baseSpeed(hostSize.height());
        // For a host 200 × 50 the speed is 210, so the margins are 273 at the sides and top and
        // 168 below, and the window is 746 × 491.
        const int side = int(std::ceil(1.3 * speed)), top = int(std::ceil(1.3 * speed)),
                  bottom = int(std::ceil(0.8 * speed));
        window = QRect(host->mapToGlobal(QPoint(0, 0)) - QPoint(side, top),
                       QSize(hostSize.width() + 2 * side, hostSize.height() + top + bottom));
    }
    // While older bursts fly the window stays put, so a host that has moved gets a new place
    // inside it, and only new bursts start from there.
    if (!hostSize.isEmpty()) hostRect_ = QRect(host->mapToGlobal(QPoint(0, 0)) - window.topLeft(), hostSize);
    if (!celebration_.update(trigger, QSizeF(window.size()), QRectF(hostSize.isEmpty() ? QRect() : hostRect_),
                             clock_()))
        return;
    if (!wasActive) setGeometry(window);
    frames_.start();
}

void GoalCelebrationView::frame() {
    celebration_.advanceTo(clock_());
    if (!celebration_.isActive()) {
        stop();
        return;
    }
    // Only where particles are is the window: nothing else shows, black or otherwise, where no
    // compositing manager blends it.
    const QRegion covered = celebration_.coverage();
    // The timer keeps running, so a burst whose first particles are not born yet is shown by a
    // later frame.
    if (covered.isEmpty()) {
        hide();
        return;
    }
    if (contained_) {
        // The host's window draws it over the host, blended there: no shape of its own is needed.
        if (!isVisible()) {
            show();
            raise();
        }
        update();
        return;
    }
    setMask(covered);
    if (!isVisible()) {
        show();
        raise();
        // The window handle exists only once the native window has been made, so this follows
        // show().
        if (windowHandle()) windowHandle()->setFlag(Qt::WindowTransparentForInput, true);
    }
    update();
}

// Also ends the bursts when the host is hidden. The last trigger is kept, so the same value does
// not replay once the host is back.
void GoalCelebrationView::stop() {
    frames_.stop();
    celebration_.clear();
    hide();
}

void GoalCelebrationView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    celebration_.paint(painter);
}

bool GoalCelebrationView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_.data() && event->type() == QEvent::Hide) stop();
    return QWidget::eventFilter(watched, event);
}

}  // namespace wharfside
