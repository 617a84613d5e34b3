#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QSlider;

namespace wharfside {

// A named value of a preset chooser; the label is also the segment's identity.
struct PresetValue {
    QString label;
    double value = 0;
};

// A number owned elsewhere, read and written through its owner.
struct DoubleBinding {
    std::function<double()> get;
    std::function<void(double)> set;
};

// A segmented chooser of named values with a last "Custom" segment that opens a slider. The chosen
// segment follows the bound value; once the slider is open it stays open, whatever the value, until
// a named segment is picked.
class PresetSliderRow final : public QWidget {
    Q_OBJECT
  public:
    struct Range {
        double lower = 0;
        double upper = 1;
        double step = 0.1;
    };
    static constexpr const char* kCustom = "Custom";
    // A value this close to a preset's selects it.
    static constexpr double kMatchTolerance = 0.001;

    PresetSliderRow(std::vector<PresetValue> presets, DoubleBinding value, Range range,
                    std::function<QString(double)> valueLabel, QWidget* parent = nullptr);

    // Reads the bound value again and shows it.
    void refresh();
    void syncSelection(double value);
    // As if the user picked the segment with this label.
    void applySelection(const QString& selection);

    const QString& selection() const { return selection_; }
    bool isCustom() const { return isCustom_; }
    QSlider* slider() const { return slider_; }
    QString valueText() const;
    // The segment buttons in order, "Custom" last.
    std::vector<QAbstractButton*> segments() const;

  private:
    void show(double value);
    double sliderValue(int position) const;
    int sliderPosition(double value) const;

    std::vector<PresetValue> presets_;
    DoubleBinding value_;
    Range range_;
    std::function<QString(double)> valueLabel_;
    QString selection_;
    bool isCustom_ = false;
    QButtonGroup* segments_;
    QWidget* sliderRow_;
    QSlider* slider_;
    QLabel* sliderText_;
    QLabel* plainText_;
    bool showing_ = false;
};

}  // namespace wharfside
