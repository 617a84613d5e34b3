#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/tools/MetronomeConfiguration.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace wharfside {

class MetronomeTransportButton;
class MetronomeWidgetEngine;
class SubdivisionChip;
class TapTempoPad;
class TimbreCard;
class WidgetColorRow;
class WidgetSettingsHeader;

// The metronome's settings page: "Tempo" (the tempo, its marking, minus and plus, a slider, the
// tap pad and start or stop of the widget's engine), "Feel" (beats per measure, subdivision,
// downbeat accent), "Sound" (the click and its volume), "Appearance" (accent colour, label) and a
// card of tips. Every control writes its field through the binding and hands the whole
// configuration to `onChange`; the tempo only when it changes. The page makes no engine and plays
// nothing itself. Main thread.
class MetronomeConfigView final : public QWidget {
    Q_OBJECT
  public:
    using OnChange = std::function<void(const MetronomeConfiguration&)>;
    // Seconds of a monotonic clock, for the tap pad's estimate.
    using Uptime = std::function<double()>;
    static constexpr std::array<int, 8> kTimeSignatureOptions = {2, 3, 4, 5, 6, 7, 9, 12};

    MetronomeConfigView(ConfigurationBinding<MetronomeConfiguration> configuration, const Uuid& widgetId,
                        OnChange onChange, Uptime uptime = {}, QWidget* parent = nullptr);

    // Clamped to 40...240; an unchanged tempo writes and reports nothing.
    void setBPM(int bpm);
    // A slider position: rounded, halves away from zero.
    void setSliderValue(double value);
    // One tap on the pad, at the uptime's now.
    void handleTempoTap();
    QString tempoMarking() const;
    static QString tempoMarking(int bpm);
    // The caption under the subdivision chips: "Quarter notes · 1 click per beat".
    QString subdivisionCaption() const;
    // The engine registered for the widget; none until a dock has shown it.
    MetronomeWidgetEngine* registeredEngine() const;
    const TapTempoCalculator& tapCalculator() const { return tapCalc_; }

    QLabel* bpmLabel() const { return bpmLabel_; }
    QLabel* markingLabel() const { return markingLabel_; }
    QToolButton* minusButton() const { return minus_; }
    QToolButton* plusButton() const { return plus_; }
    QSlider* tempoSlider() const { return slider_; }
    TapTempoPad* tapPad() const { return pad_; }
    // The transport button while an engine is registered, else none.
    MetronomeTransportButton* transportButton() const { return transport_; }
    // The disabled "Start metronome" shown without an engine, else none.
    QWidget* disabledTransport() const { return disabledTransport_; }
    QComboBox* beatsPicker() const { return beatsPicker_; }
    const std::array<SubdivisionChip*, 4>& subdivisionChips() const { return chips_; }
    QCheckBox* downbeatToggle() const { return downbeat_; }
    const std::array<TimbreCard*, 5>& timbreCards() const { return cards_; }
    QSlider* volumeSlider() const { return volume_; }
    WidgetColorRow* accentRow() const { return accentRow_; }
    QCheckBox* labelToggle() const { return labelToggle_; }
    const std::vector<QString>& sectionTitles() const { return sectionTitles_; }
    static constexpr int kVolumeSteps = 1000;

  private:
    void write(const MetronomeConfiguration& configuration);
    void refresh();
    void refreshTransport();

    ConfigurationBinding<MetronomeConfiguration> configuration_;
    Uuid widgetId_;
    OnChange onChange_;
    Uptime uptime_;
    TapTempoCalculator tapCalc_{6, 2.0};
    WidgetSettingsHeader* header_;
    QLabel* bpmLabel_;
    QLabel* markingLabel_;
    QToolButton* minus_;
    QToolButton* plus_;
    QSlider* slider_;
    TapTempoPad* pad_;
    QVBoxLayout* transportSlot_;
    MetronomeTransportButton* transport_ = nullptr;
    QWidget* disabledTransport_ = nullptr;
    QComboBox* beatsPicker_;
    std::array<SubdivisionChip*, 4> chips_{};
    QLabel* subdivisionCaption_;
    QCheckBox* downbeat_;
    std::array<TimbreCard*, 5> cards_{};
    QSlider* volume_;
    WidgetColorRow* accentRow_;
    QCheckBox* labelToggle_;
    std::vector<QString> sectionTitles_;
    bool refreshing_ = false;
};

// The metronome's row of the widget settings window.
WidgetConfigFamily metronomeConfigFamily();

}  // namespace wharfside
