#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "platform/Geometry.h"
#include "widgets/core/WidgetHoverSpring.h"
#include "widgets/tools/MetronomeConfiguration.h"

class QTimer;

namespace wharfside {

class DockState;
class FrameCaptureView;
class MetronomeWidgetEngine;

// The sizes of a metronome in a dock of icon size s, all fractions of s.
struct MetronomeViewMetrics {
    double pendulum;       // 0.92 s, the pendulum's square
    double margin;         // 0.12 s on either side, and between the pendulum and the label
    double columnSpacing;  // 0.06 s between the tempo and the dots
    double tempoFont;      // 0.34 s
    double unitFont;       // 0.14 s
    double unitSpacing;    // 0.05 s
    double dot;            // 0.11 s
    double dotSquare;      // 0.165 s
    double dotSpacing;     // 0.06 s
};
MetronomeViewMetrics metronomeViewMetrics(double iconSize);
// The width of the line of beat dots.
double metronomeDotsWidth(double iconSize, int beats);
// How long the arm takes to swing to the other side: 60 % of a beat, 0.08 s to 0.35 s.
double metronomeSwingDuration(int bpm);

// A metronome in a dock: a pendulum on a trapezoid body whose arm swings 26 degrees to the other
// side on every beat and which pulses on every click, glowing in the accent colour on an accented
// downbeat; beside it in a horizontal dock the tempo and one dot per beat, the current one lit. Every
// motion follows what the widget's engine publishes. A click starts or stops the engine. Main thread.
class MetronomeWidgetView final : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kSwingDegrees = 26.0;
    static constexpr double kHoverScale = 1.05;
    static constexpr double kPulseScale = 1.08;
    static constexpr int kPulseMilliseconds = 70;
    static constexpr int kDotMilliseconds = 80;
    static constexpr int kPlayChangeMilliseconds = 250;
    static constexpr int kSwingFrameMilliseconds = 40;

    MetronomeWidgetView(const Uuid& widget, MetronomeWidgetEngine& engine,
                        MetronomeConfiguration configuration, DockState& dockState,
                        QWidget* parent = nullptr);
    ~MetronomeWidgetView() override;

    // The view of a widget on screen, for its clicks; none when it shows nowhere.
    static MetronomeWidgetView* shown(const Uuid& widget);

    // Stops a playing engine, starts a stopped one.
    void togglePlayback();
    std::string tooltipText() const;
    // The angle the arm is moving to: 0 when stopped, -26 on even beats and +26 on odd ones.
    double swingAngle() const;
    // The angle drawn now.
    double armAngle() const { return armAngle_; }
    bool isAccentFlash() const;
    bool isPulsing() const { return pulse_; }
    bool showsLabel() const;
    // A beat dot's settled diameter and colour.
    double beatDotDiameter(int index) const;
    QColor beatDotColor(int index) const;
    double scale() const { return hover_.scale() * (pulse_ ? kPulseScale : 1.0); }
    bool isHovered() const { return hover_.isHovered(); }
    const MetronomeConfiguration& configuration() const { return configuration_; }

    // The pointer came onto the view or left it; onto a stopped metronome, its sound opens ahead of
    // the click that may follow.
    void handleHover(bool hovered);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // A press is the start of a click that starts a stopped metronome: its sound opens now.
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void engineChanged();
    void moveArm(double milliseconds);
    // The arm, the dots and the pulse move on one frame timer, a picture every
    // kSwingFrameMilliseconds while any of them moves, and none while all rest.
    void startMotion();
    void advanceMotion();
    // The content: one icon high, centred, and the pendulum's square in it.
    QRectF contentRect() const;
    QRectF pendulumSquare() const;
    // The part of the view the arm may paint at this angle (grown under the pointer and by a pulse,
    // with its glow).
    QRect armArea(double angle) const;
    void paintPendulum(QPainter& painter, const QRectF& square) const;
    void paintBody(QPainter& painter, const QRectF& square, bool isPlaying, bool flash) const;
    void paintArm(QPainter& painter, const QRectF& square, double angle, bool isPlaying, bool flash) const;
    // The picture of `key`, made by `paint` (in a room of `size` points, the square at the margin) the
    // first time it is asked for.
    const QImage& layer(const QString& key, const QSizeF& size,
                        const std::function<void(QPainter&)>& paint) const;
    void paintLabel(QPainter& painter, const QRectF& column, double iconSize) const;
    double iconSize() const;
    bool playing() const;

    Uuid widget_;
    QPointer<MetronomeWidgetEngine> engine_;
    MetronomeConfiguration configuration_;
    QPointer<DockState> dockState_;
    FrameCaptureView* frameReporter_;
    Rect widgetFrame_;
    WidgetHoverSpring hover_;
    bool pulse_ = false;
    QElapsedTimer pulseClock_;
    long long lastPulse_ = 0;
    int lastBeat_ = 0;
    bool lastPlaying_ = false;
    double armAngle_ = 0;
    double armFrom_ = 0;
    double armMilliseconds_ = 1;
    bool armMoving_ = false;
    QElapsedTimer armClock_;
    // 0 to 1 while the dots move from their last state to the current one.
    double dotBlend_ = 1;
    int previousActive_ = -1;
    bool dotsMoving_ = false;
    QElapsedTimer dotsClock_;
    QTimer* motionFrames_;
    // The pictures of the pendulum (paintPendulum), for one size, pixel ratio and colour; at most
    // this much memory before they are made again.
    static constexpr std::size_t kMaximumLayerBytes = 2 << 20;
    mutable std::map<QString, QImage> layers_;
    mutable std::size_t layerBytes_ = 0;
    mutable QString layerGeneration_;
};

}  // namespace wharfside
