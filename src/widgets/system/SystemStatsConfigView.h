#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "widgets/core/SystemStatsConfigInfo.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/system/GaugeViews.h"
#include "widgets/system/SystemGaugeConfiguration.h"

class QCheckBox;
class QLabel;

namespace wharfside {

class FontSizePresetCard;
class WidgetColorRow;
class WidgetSelectableChip;

// The settings page's preview: the gauge drawn with the edited style at the descriptor's sample level,
// never from a sampler.
class SystemGaugePreview final : public WidgetGaugeRing {
  public:
    SystemGaugePreview(SystemStatsConfigInfo info, double diameter, QWidget* parent = nullptr);
    void display(const SystemGaugeConfiguration& configuration, const QColor& tint);
    // "42%": the sample level's whole percent, cut, not rounded.
    QString percentText() const;
    bool showsLabel() const { return configuration_.showLabel && !info_.isBattery; }
    double numberFontSize() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void paintCenter(QPainter& painter, const QRectF& square) override;

  private:
    SystemStatsConfigInfo info_;
    double diameter_;
    SystemGaugeConfiguration configuration_;
    QColor tint_;
};

// The page shared by the four gauges: header, live preview, then "Color", "Text Color", "Update
// Rate", "Label" (not for the battery) and "Number Size". Every control writes its field through the
// binding and hands the whole configuration to `onChange`; choosing the colour mode or the text colour
// already chosen writes nothing. Main thread.
class SystemStatsConfigView final : public QWidget {
    Q_OBJECT
  public:
    struct IntervalOption {
        QString label;
        double seconds;
    };
    using OnChange = std::function<void(const SystemGaugeConfiguration&)>;
    static std::vector<IntervalOption> defaultIntervals();

    SystemStatsConfigView(ConfigurationBinding<SystemGaugeConfiguration> configuration,
                          SystemStatsConfigInfo info, OnChange onChange, double previewDiameter = 84,
                          std::vector<IntervalOption> intervalOptions = defaultIntervals(),
                          QWidget* parent = nullptr);

    void selectColorMode(SystemGaugeColorMode mode);
    void selectTextColor(SystemGaugeTextColor color);
    void selectRefreshInterval(double seconds);
    QColor previewTint() const;

    SystemGaugePreview* preview() const { return preview_; }
    const std::array<WidgetSelectableChip*, 2>& colorModeChips() const { return colorModeChips_; }
    const std::array<WidgetSelectableChip*, 4>& textColorChips() const { return textColorChips_; }
    const std::vector<WidgetSelectableChip*>& intervalChips() const { return intervalChips_; }
    QWidget* ringColorRow() const;
    QWidget* customTextColorRow() const;
    QLabel* automaticColorNote() const { return automaticNote_; }
    // None on the battery's page.
    QWidget* labelSection() const { return labelSection_; }
    QCheckBox* labelToggle() const { return labelToggle_; }
    const std::array<FontSizePresetCard*, 3>& sizeCards() const { return sizeCards_; }
    std::vector<QString> sectionTitles() const { return sectionTitles_; }

  private:
    void write(const SystemGaugeConfiguration& configuration);
    void refresh();

    ConfigurationBinding<SystemGaugeConfiguration> configuration_;
    SystemStatsConfigInfo info_;
    OnChange onChange_;
    std::vector<IntervalOption> intervals_;
    SystemGaugePreview* preview_;
    std::array<WidgetSelectableChip*, 2> colorModeChips_{};
    std::array<WidgetSelectableChip*, 4> textColorChips_{};
    std::vector<WidgetSelectableChip*> intervalChips_;
    WidgetColorRow* ringColor_;
    QWidget* automaticNoteRow_;
    QLabel* automaticNote_;
    WidgetColorRow* customTextColor_;
    QWidget* textNoteRow_;
    QWidget* labelSection_ = nullptr;
    QCheckBox* labelToggle_ = nullptr;
    std::array<FontSizePresetCard*, 3> sizeCards_{};
    std::vector<QString> sectionTitles_;
};

// The gauges' row of the widget settings window.
WidgetConfigFamily systemStatsConfigFamily();

}  // namespace wharfside
