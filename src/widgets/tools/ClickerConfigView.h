#pragma once

#include <QWidget>
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "model/StoredNumberRanges.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/tools/ClickerConfiguration.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace wharfside {

class FontSizePresetCard;
class WidgetColorRow;

// The page's preview: the chip 1.1 icons wide for the configured colours, caption and size, with
// the stored count and no digit shrinking.
class ClickerConfigPreview final : public QWidget {
  public:
    explicit ClickerConfigPreview(double iconSize, QWidget* parent = nullptr);
    void display(const ClickerConfiguration& configuration);
    double numberFontSize() const;
    // The caption in upper case; empty when none shows.
    QString captionText() const;
    QSizeF chipSize() const { return {iconSize_ * 1.1, iconSize_}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double iconSize_;
    ClickerConfiguration configuration_;
};

// The clicker's settings page: header, live preview, then "Counting", "Label", "Appearance" and
// "Number Size". Every control writes its field through the binding and hands the whole
// configuration to `onChange`. It never changes the count. Main thread.
class ClickerConfigView final : public QWidget {
    Q_OBJECT
  public:
    using OnChange = std::function<void(const ClickerConfiguration&)>;
    static constexpr int kLargestStep = int(storedNumbers::clickerStep.maximum);
    static constexpr std::size_t kCaptionLength = 12;

    ClickerConfigView(ConfigurationBinding<ClickerConfiguration> configuration, OnChange onChange,
                      double previewIconSize = 64, QWidget* parent = nullptr);

    // Within 1...1000.
    void setStep(std::int64_t step);
    // Keeps the first 12 characters as a reader counts them.
    void setLabel(const std::string& text);

    ClickerConfigPreview* preview() const { return preview_; }
    QSpinBox* stepper() const { return stepper_; }
    QCheckBox* decreaseToggle() const { return decreaseToggle_; }
    QCheckBox* captionToggle() const { return captionToggle_; }
    QLineEdit* captionField() const { return captionField_; }
    WidgetColorRow* chipColorRow() const { return chipColorRow_; }
    WidgetColorRow* numberColorRow() const { return numberColorRow_; }
    const std::array<FontSizePresetCard*, 3>& sizeCards() const { return sizeCards_; }
    const std::vector<QString>& sectionTitles() const { return sectionTitles_; }

  private:
    void write(const ClickerConfiguration& configuration);
    void refresh();

    ConfigurationBinding<ClickerConfiguration> configuration_;
    OnChange onChange_;
    ClickerConfigPreview* preview_;
    QSpinBox* stepper_;
    QCheckBox* decreaseToggle_;
    QCheckBox* captionToggle_;
    QLineEdit* captionField_;
    WidgetColorRow* chipColorRow_;
    WidgetColorRow* numberColorRow_;
    std::array<FontSizePresetCard*, 3> sizeCards_{};
    std::vector<QString> sectionTitles_;
    bool refreshing_ = false;
};

// The clicker's row of the widget settings window.
WidgetConfigFamily clickerConfigFamily();

}  // namespace wharfside
