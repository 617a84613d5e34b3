#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "widgets/clock/ClockConfiguration.h"
#include "widgets/core/WidgetConfigFamilies.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;

namespace wharfside {

class ClockLayoutPresetPicker;
class ClockThemePicker;
class ClockTimezonePicker;
class SegmentedPicker;
class WidgetColorRow;

// What the option tabs edit, and what follows an edit: `written` after every write through the
// binding (the page shows it), `applyChange` once per change the page hands on.
struct ClockOptionsContext {
    ConfigurationBinding<ClockConfiguration> configuration;
    std::function<void()> written;
    std::function<void()> applyChange;
};

// The content of one tab. It shows what the binding holds each time `refresh` is called; a block
// that hides keeps the fields it edits as they are.
class ClockOptionsTab : public QWidget {
    Q_OBJECT
  public:
    explicit ClockOptionsTab(ClockOptionsContext context, QWidget* parent = nullptr);
    virtual void refresh() = 0;

  protected:
    ClockConfiguration current() const { return context_.configuration.get(); }
    // Writes the edited configuration; only a change of value is handed on, as a field's change
    // observer would.
    void edit(const std::function<void(ClockConfiguration&)>& change);
    // Writes and hands on whatever the value, as the layout cards and the colour wells do.
    void write(const ClockConfiguration& configuration);

  private:
    ClockOptionsContext context_;
};

// The Display tab: the time format, the layout preset and, for the custom layout, the toggles with
// the date and time zone options under them.
class ClockDisplayOptions final : public ClockOptionsTab {
    Q_OBJECT
  public:
    explicit ClockDisplayOptions(ClockOptionsContext context, QWidget* parent = nullptr);
    void refresh() override;

    SegmentedPicker* timeFormat() const { return timeFormat_; }
    ClockLayoutPresetPicker* layoutPicker() const { return layoutPicker_; }
    QWidget* customLayoutOptions() const { return customOptions_; }
    // Seconds, weekday, date, time zone, its label, its offset.
    const std::array<QCheckBox*, 6>& toggles() const { return toggles_; }
    QWidget* dateFormatOptions() const { return dateOptions_; }
    SegmentedPicker* dateFormat() const { return dateFormat_; }
    QLineEdit* customDateFormat() const { return customFormat_; }
    QWidget* timezoneDisplayOptions() const { return timezoneOptions_; }

  private:
    SegmentedPicker* timeFormat_;
    ClockLayoutPresetPicker* layoutPicker_;
    QWidget* customOptions_;
    std::array<QCheckBox*, 6> toggles_{};
    QWidget* dateOptions_;
    SegmentedPicker* dateFormat_;
    QLineEdit* customFormat_;
    QWidget* timezoneOptions_;
};

// The Appearance tab: font family and weight, theme, corners and, for the custom theme, the colours
// and the shadow.
class ClockAppearanceOptions final : public ClockOptionsTab {
    Q_OBJECT
  public:
    explicit ClockAppearanceOptions(ClockOptionsContext context, QWidget* parent = nullptr);
    void refresh() override;

    // "999px radius - pill corners".
    static QString cornerRadiusCaption(ClockCornerRadiusPreset preset);
    // "Shadow Intensity: 7.5".
    static QString shadowIntensityCaption(double intensity);

    QComboBox* fontFamily() const { return fontFamily_; }
    QComboBox* fontWeight() const { return fontWeight_; }
    ClockThemePicker* themePicker() const { return themePicker_; }
    SegmentedPicker* cornerRadius() const { return cornerRadius_; }
    QLabel* cornerRadiusLabel() const { return cornerCaption_; }
    QWidget* customColorsSection() const { return customColors_; }
    // Primary text, secondary text, shadow.
    const std::array<WidgetColorRow*, 3>& colorRows() const { return colorRows_; }
    QSlider* shadowSlider() const { return shadowSlider_; }
    QLabel* shadowLabel() const { return shadowCaption_; }

  private:
    QComboBox* fontFamily_;
    QComboBox* fontWeight_;
    ClockThemePicker* themePicker_;
    SegmentedPicker* cornerRadius_;
    QLabel* cornerCaption_;
    QWidget* customColors_;
    std::array<WidgetColorRow*, 3> colorRows_{};
    QSlider* shadowSlider_;
    QLabel* shadowCaption_;
};

// The Advanced tab: the time zone, inline, and what a click on the clock does.
class ClockAdvancedOptions final : public ClockOptionsTab {
    Q_OBJECT
  public:
    explicit ClockAdvancedOptions(ClockOptionsContext context, QWidget* parent = nullptr);
    void refresh() override;

    ClockTimezonePicker* timezonePicker() const { return timezonePicker_; }
    // In the order of the actions.
    const std::array<QRadioButton*, 3>& clickActions() const { return clickActions_; }

  private:
    ClockTimezonePicker* timezonePicker_;
    std::array<QRadioButton*, 3> clickActions_{};
};

}  // namespace wharfside
