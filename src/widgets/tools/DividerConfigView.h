#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/tools/DividerWidget.h"

class QLabel;
class QSlider;

namespace wharfside {

class ColorWell;

// The divider's settings page: "Appearance" with the line colour and "Spacing" with the side spacing
// from 1 to 32. Each change writes its field through the binding and hands the whole configuration
// to `onChange`; showing the page writes nothing. Main thread.
class DividerConfigView final : public QWidget {
    Q_OBJECT
  public:
    using OnChange = std::function<void(const DividerConfiguration&)>;

    DividerConfigView(ConfigurationBinding<DividerConfiguration> configuration, OnChange onChange,
                      QWidget* parent = nullptr);

    // "5 px each side": the stored spacing rounded, halves away from zero.
    static QString spacingText(double spacing);

    ColorWell* colorWell() const { return colorWell_; }
    QSlider* slider() const { return slider_; }
    QLabel* valueLabel() const { return valueLabel_; }
    const std::vector<QString>& sectionTitles() const { return sectionTitles_; }

  private:
    void write(const DividerConfiguration& configuration);
    void refresh();

    ConfigurationBinding<DividerConfiguration> configuration_;
    OnChange onChange_;
    ColorWell* colorWell_;
    QSlider* slider_;
    QLabel* valueLabel_;
    std::vector<QString> sectionTitles_;
    bool refreshing_ = false;
};

// The divider's row of the widget settings window.
WidgetConfigFamily dividerConfigFamily();

}  // namespace wharfside
