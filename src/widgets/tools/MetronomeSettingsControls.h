#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/tools/MetronomeConfiguration.h"

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace wharfside {

class MetronomeWidgetEngine;

// "Same as clicking the metronome in your dock.", centred, under the start and stop button.
QLabel* metronomeTransportCaption(QWidget* parent);

// "Start metronome" or "Stop metronome" over "Same as clicking the metronome in your dock.", following
// the engine's playing state wherever it was changed. A click stops a playing engine and starts a
// stopped one.
class MetronomeTransportButton final : public QWidget {
    Q_OBJECT
  public:
    explicit MetronomeTransportButton(MetronomeWidgetEngine& engine, QWidget* parent = nullptr);
    void toggle();
    QPushButton* button() const { return button_; }

  private:
    void follow();

    QPointer<MetronomeWidgetEngine> engine_;
    QPushButton* button_;
};

// The pad's expanding ring: from the pad's edge to 1.7 times its size while fading out, once.
class RippleRing final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kMilliseconds = 600;
    RippleRing(QColor accent, double diameter, QWidget* parent = nullptr);
    // From 0 (at the pad's edge, 0.6 opaque) to 1 (1.7 times as large, gone).
    double progress() const { return progress_; }
    // Starts the ring again from the edge.
    void replay();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor accent_;
    double diameter_;
    double progress_ = 0;
    QVariantAnimation* animation_;
};

// A round pad to tap a tempo on, over a hint: "Tap along to the beat (3–4 times)" until two taps of
// a run are in, then "Keep tapping to refine…"; a pause of more than 2 s starts a new run. Only the
// circle takes taps; each one runs `onTap` first, then plays a new ripple and dips the pad.
class TapTempoPad final : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kPressScale = 0.9;
    static constexpr int kPressMilliseconds = 80;
    static constexpr double kRunPause = 2.0;

    // The hint counts taps by this clock (seconds of the wall clock unless a test gives its own).
    using Clock = std::function<double()>;

    TapTempoPad(QColor accent, std::function<void()> onTap, double diameter = 128, QWidget* parent = nullptr);
    void setClock(Clock clock) { clock_ = std::move(clock); }
    // One tap on the pad.
    void handleTap();
    int taps() const { return taps_; }
    int rippleID() const { return rippleID_; }
    double scale() const { return scale_; }
    QString hint() const;
    QWidget* pad() const { return pad_; }
    RippleRing* ripple() const { return ripple_; }
    // Whether a point of the pad's square (its own coordinates) lies in its circle.
    bool hits(const QPointF& point) const;

  private:
    void moveScale(double to, int milliseconds);

    QColor accent_;
    std::function<void()> onTap_;
    double diameter_;
    double scale_ = 1.0;
    int rippleID_ = 0;
    int taps_ = 0;
    double lastTap_ = -1e300;
    Clock clock_;
    QWidget* pad_;
    RippleRing* ripple_;
    QLabel* hint_;
    QVariantAnimation* press_;
};

// A subdivision's glyph over "×" and its clicks per beat, 52 points tall; selected, it takes the
// widget's accent colour.
class SubdivisionChip final : public QAbstractButton {
    Q_OBJECT
  public:
    SubdivisionChip(MetronomeSubdivision subdivision, bool isSelected, QColor accent,
                    std::function<void()> onSelect, QWidget* parent = nullptr);
    MetronomeSubdivision subdivision() const { return subdivision_; }
    bool isSelected() const { return selected_; }
    bool isHovered() const { return hovered_; }
    void setSelected(bool selected);
    void setAccent(QColor accent);
    // "♩", "♫", "♪³", "♬".
    static QString glyph(MetronomeSubdivision subdivision);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void nextCheckState() override {}

  private:
    MetronomeSubdivision subdivision_;
    bool selected_;
    bool hovered_ = false;
    QColor accent_;
};

// A click sound's card: the radio mark, its name over its description, in the desktop's accent
// colour when selected.
class TimbreCard final : public OptionCard {
    Q_OBJECT
  public:
    TimbreCard(MetronomeTimbre timbre, bool isSelected, std::function<void()> onSelect,
               QWidget* parent = nullptr);
    MetronomeTimbre timbre() const { return timbre_; }
    static QString name(MetronomeTimbre timbre);
    static QString description(MetronomeTimbre timbre);

  private:
    MetronomeTimbre timbre_;
};

}  // namespace wharfside
