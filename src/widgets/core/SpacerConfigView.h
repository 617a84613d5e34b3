#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "widgets/core/SpacerWidget.h"
#include "widgets/core/WidgetConfigFamilies.h"

class QLabel;
class QSlider;

namespace wharfside {

class OptionCard;

// The spacer's settings page: one row per size preset, each with its length at the example icon
// size, and while Custom is chosen a slider for the exact length from 1 to 3000. Every choice is
// written through the binding at once and then reported through `onChange` with the configuration
// the binding then holds; choosing the selected row again does the same.
class SpacerConfigView final : public QWidget {
    Q_OBJECT
  public:
    using OnChange = std::function<void(const SpacerConfiguration&)>;

    SpacerConfigView(ConfigurationBinding<SpacerConfiguration> configuration, OnChange onChange,
                     double exampleIconSize, QWidget* parent = nullptr);

    static QString description(SpacerSizePreset preset);
    // The preset's length at the example icon size, or the custom size, as whole pixels: "16px".
    QString presetValueLabel(SpacerSizePreset preset) const;
    void selectPreset(SpacerSizePreset preset);
    // The slider's way into the configuration.
    void setCustomSize(double size);

    OptionCard* presetRow(SpacerSizePreset preset) const;
    QWidget* customSection() const { return customSection_; }
    QLabel* customSizeLabel() const { return customSizeLabel_; }
    QSlider* slider() const { return slider_; }

    // A length rounded to whole pixels, halves away from zero; lengths beyond a whole number's range
    // stop at its ends and a length that is no number reads 0.
    static long long wholePixels(double length);

  private:
    // Shows what the binding holds now.
    void refresh();

    ConfigurationBinding<SpacerConfiguration> configuration_;
    OnChange onChange_;
    double exampleIconSize_;
    std::vector<OptionCard*> rows_;
    QWidget* customSection_;
    QLabel* customSizeLabel_;
    QSlider* slider_;
};

}  // namespace wharfside
