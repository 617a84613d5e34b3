#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/StoredNumberRanges.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/system/GaugeViews.h"
#include "widgets/tools/TimerConfiguration.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace wharfside {

class FontSizePresetCard;
class TimerSoundPlaying;
class WidgetColorRow;
class WidgetSelectableChip;

// The page's preview: a full ring in the accent colour around the configured duration and caption,
// never a running countdown.
class TimerConfigPreview final : public WidgetGaugeRing {
  public:
    TimerConfigPreview(double diameter, QWidget* parent = nullptr);
    void display(const TimerConfiguration& configuration);
    QString timeText() const;
    // The caption in upper case; empty when none shows.
    QString captionText() const;
    double timeFontSize() const { return diameter_ * 0.24; }

  protected:
    void paintCenter(QPainter& painter, const QRectF& square) override;

  private:
    double diameter_;
    TimerConfiguration configuration_;
};

// The timer's settings page: header, live preview, then "Duration", "When it finishes", "Label",
// "Appearance" and "Time Size". Every control writes its field through the binding and hands the
// whole configuration to `onChange`, also when the value is the one stored. It never touches a
// running countdown. Main thread.
class TimerConfigView final : public QWidget {
    Q_OBJECT
  public:
    using OnChange = std::function<void(const TimerConfiguration&)>;
    static constexpr std::array<std::int64_t, 6> kDurationPresets = {60, 300, 600, 900, 1500, 2700};
    static constexpr int kMaximumMinutes = int(storedNumbers::timerDuration.maximum / 60);
    static constexpr int kSecondsStep = 5;
    static constexpr std::size_t kCaptionLength = 12;

    TimerConfigView(ConfigurationBinding<TimerConfiguration> configuration, OnChange onChange,
                    TimerSoundPlaying& sounds, double previewDiameter = 84, QWidget* parent = nullptr);

    void selectDuration(std::int64_t seconds);
    // The duration's whole minutes and the seconds left over (of the sign of the duration).
    std::int64_t minutesPart() const;
    std::int64_t secondsPart() const;
    // Negative minutes count as none; the duration is at least one second.
    void setMinutes(std::int64_t minutes);
    // Seconds are kept within 0...59; the duration is at least one second.
    void setSeconds(std::int64_t seconds);
    // Stores the name, reports, then plays the chime once.
    void selectFinishSound(const std::string& name);
    // Keeps the first 12 characters.
    void setLabel(const std::string& text);

    // One step of the steppers, within their ranges.
    void stepMinutes(int direction);
    void stepSeconds(int direction);

    TimerConfigPreview* preview() const { return preview_; }
    const std::array<WidgetSelectableChip*, 6>& durationChips() const { return durationChips_; }
    QSpinBox* minutesStepper() const { return minutesStepper_; }
    QSpinBox* secondsStepper() const { return secondsStepper_; }
    QCheckBox* soundToggle() const { return soundToggle_; }
    QWidget* soundRow() const { return soundRow_; }
    QComboBox* soundPicker() const { return soundPicker_; }
    QCheckBox* repeatToggle() const { return repeatToggle_; }
    QCheckBox* captionToggle() const { return captionToggle_; }
    QLineEdit* captionField() const { return captionField_; }
    WidgetColorRow* accentRow() const { return accentRow_; }
    const std::array<FontSizePresetCard*, 3>& sizeCards() const { return sizeCards_; }
    const std::vector<QString>& sectionTitles() const { return sectionTitles_; }

  private:
    void write(const TimerConfiguration& configuration);
    void refresh();

    ConfigurationBinding<TimerConfiguration> configuration_;
    OnChange onChange_;
    TimerSoundPlaying& sounds_;
    TimerConfigPreview* preview_;
    std::array<WidgetSelectableChip*, 6> durationChips_{};
    QSpinBox* minutesStepper_;
    QSpinBox* secondsStepper_;
    QCheckBox* soundToggle_;
    QWidget* soundRow_;
    QComboBox* soundPicker_;
    QWidget* repeatRow_;
    QCheckBox* repeatToggle_;
    QCheckBox* captionToggle_;
    QLineEdit* captionField_;
    WidgetColorRow* accentRow_;
    std::array<FontSizePresetCard*, 3> sizeCards_{};
    std::vector<QString> sectionTitles_;
};

// The timer's row of the widget settings window.
WidgetConfigFamily timerConfigFamily();

}  // namespace wharfside
