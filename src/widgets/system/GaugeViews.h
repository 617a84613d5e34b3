#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <tuple>

#include "widgets/core/CachedPicture.h"
#include "widgets/system/SystemGaugeConfiguration.h"
#include "widgets/system/SystemUsageSampler.h"

class QTimer;
class QVariantAnimation;

namespace wharfside {

class DockState;
class SystemUsageSampler;

// The measures of a gauge in a dock of icon size s: the ring 0.92 s across with a stroke of 0.11 of
// that (at least 2), the value at 0.3 s times the size preset's factor, the label at 0.12 s (at
// least 6), at most 0.7 s wide.
struct GaugeRingMetrics {
    double diameter;
    double stroke;
    double valueFontSize;
    double labelFontSize;
    double labelMaxWidth;
};
GaugeRingMetrics gaugeRingMetrics(double iconSize, FontSizePreset preset);

// The number's and the label's colours for a text colour choice; `primary` and `secondary` are the
// palette's, for the automatic choice.
struct GaugeTextColors {
    QColor number;
    QColor label;
};
GaugeTextColors gaugeTextColors(SystemGaugeTextColor choice, const Color& custom, const QPalette& palette);
QColor gaugeColor(const Color& color, double opacity = 1);
// The rounded face at the size, shrunk (down to `least` of it) until the text fits the width.
QFont fittedGaugeFont(const QString& text, double size, QFont::Weight weight, double maxWidth, double least);
// Scales what the painter draws next about the box's centre.
void scaleAboutCentre(QPainter& painter, const QRectF& box, double scale);

// A ring of `tint`: a faint full track and, from the top clockwise, the arc of the progress with a
// glow. A change of progress moves the arc over 0.45 s, drawn only as its end moves two whole pixels
// (at most 30 times a second); a change of less than three pixels is taken without a frame. A pulsing ring
// breathes: it grows by 8% and its glow brightens and widens, and back, every 1.8 s, while it is shown. The
// centre is the owner's to draw.
class WidgetGaugeRing : public QWidget {
  public:
    static constexpr double kLineWidthRatio = 0.11;

    explicit WidgetGaugeRing(QWidget* parent = nullptr);
    void setProgress(double progress);
    void setTint(const QColor& tint);
    void setPulsing(bool pulsing);
    bool isPulsing() const { return pulsing_; }
    // How far the breath has gone, 0 to 1; none while the ring does not pulse.
    std::optional<double> pulse() const;
    // The scale the owner draws at (1 until it moves it).
    double scale() const { return scale_; }
    // The progress the arc shows now (moving towards the last one set).
    double shownProgress() const { return shown_; }
    double progress() const { return progress_; }
    // The arc is on its way to the progress set last.
    bool isMoving() const;
    // The length of the arc's path at the drawn size, in device pixels.
    double arcPixels() const;
    static constexpr int kMotionMilliseconds = 450;
    // How much a breath that far grows the ring: 1.0 to 1.08 (1 without a pulse).
    static double pulseScale(std::optional<double> pulse);
    // Draws a ring of the diameter centred in the box; with a pulse, its glow breathed that far.
    static void paintRing(QPainter& painter, const QRectF& box, double diameter, double progress,
                          const QColor& tint, std::optional<double> pulse = std::nullopt);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Moves the scale to the target with a short spring (under the pointer, on a press).
    void moveScaleTo(double target);
    // The arc's progress for the frame being drawn (the owner's own paint events take it here).
    double progressToPaint() {
        painted_ = shown_;
        return shown_;
    }
    // The centre content, in the ring's square.
    virtual void paintCenter(QPainter& painter, const QRectF& square);
    virtual double ringDiameter() const;

  private:
    void followPulse();
    // Draws the motion's current point and waits for its next whole pixel.
    void stepMotion();

    double progress_ = 0;
    double shown_ = 0;
    // Where the arc was last drawn, and where the running motion began.
    double painted_ = 0;
    double from_ = 0;
    QColor tint_;
    QTimer* motion_;
    QElapsedTimer motionClock_;
    bool pulsing_ = false;
    QVariantAnimation* breath_ = nullptr;
    double scale_ = 1;
    QVariantAnimation* scaleMotion_ = nullptr;
};

// A battery: its body filled to the charge in `fillColor` (grey when the reading is unavailable),
// a bolt while charging, the cap, and the percentage under it.
struct BatteryGlyphStyle {
    QColor fillColor;
    FontSizePreset fontSizePreset = FontSizePreset::medium;
    SystemGaugeTextColor textColor = SystemGaugeTextColor::automatic;
    Color textCustomColor = Color::white();
};
void paintBatteryGlyph(QPainter& painter, const QRectF& box, double diameter,
                       const SystemUsageReading& reading, const BatteryGlyphStyle& style,
                       const QPalette& palette);

// A gauge in a dock: the ring (value and label inside) or the battery of its sampler's reading,
// sized by the dock's icon size, grown a little under the pointer, with the reading in its tooltip.
// While shown it keeps its sampler running at the configured interval. Main thread.
class SystemStatsGaugeView final : public WidgetGaugeRing {
    Q_OBJECT
  public:
    SystemStatsGaugeView(SystemUsageSampler& sampler, DockState& dockState, SystemGaugeStyle style,
                         double refreshInterval, QWidget* parent = nullptr);
    ~SystemStatsGaugeView() override;

    // "CPU · CPU 43%", or the label alone without a detail.
    QString tooltipText() const;
    const SystemGaugeStyle& style() const { return style_; }
    SystemUsageReading reading() const;
    QColor tint() const;
    bool isHovered() const { return hovered_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void paintCenter(QPainter& painter, const QRectF& square) override;
    double ringDiameter() const override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    // What the gauge draws besides the ring's arc.
    struct Look {
        std::string text;
        bool available = true;
        bool charging = false;
        std::string symbol;
        QColor tint;
        long chargePixels = 0;
        friend bool operator==(const Look&, const Look&) = default;
    };
    Look look() const;
    void readingChanged();
    void setShown(bool shown);

    QPointer<SystemUsageSampler> sampler_;
    QPointer<DockState> dockState_;
    SystemGaugeStyle style_;
    double refreshInterval_;
    bool shown_ = false;
    bool hovered_ = false;
    Look shownLook_;
    // The battery as drawn for its reading, tint, icon size and text colour.
    CachedPicture<std::tuple<SystemUsageReading, QRgb, double, QRgb>> battery_;
    // The ring as drawn for its progress, tint and diameter; its middle for its text, symbol,
    // colours and diameter.
    CachedPicture<std::tuple<double, QRgb, double>> ring_;
    CachedPicture<std::tuple<std::string, std::string, QRgb, QRgb, QRgb, double>> centre_;
};

}  // namespace wharfside
