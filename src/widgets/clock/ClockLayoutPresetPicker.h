#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "widgets/clock/ClockConfiguration.h"

namespace wharfside {

class ClockWidgetView;
class DockState;

// A clock in a settings page, drawn as a horizontal dock with 64-point icons would show it: on a
// dock model of its own that no window, list or store knows, over that dock's background colour
// (the light themes' text would not read on a settings page's plate). It takes no clicks and offers no
// settings; another configuration builds a new clock, the same one keeps the clock it has. The clock
// is built once the preview is shown. Main thread.
class ClockPreview final : public QWidget {
  public:
    static constexpr double kIconSize = 64;

    explicit ClockPreview(QWidget* parent = nullptr);
    ~ClockPreview() override;

    void display(const ClockConfiguration& configuration);
    ClockWidgetView* clock() const { return clock_; }
    const std::optional<ClockConfiguration>& configuration() const { return configuration_; }
    QSize sizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void build();

    std::optional<ClockConfiguration> configuration_;
    std::unique_ptr<DockState> dock_;
    QPointer<ClockWidgetView> clock_;
};

// One card of the layout grid: a live preview of the clock with the preset, or for Custom a caption,
// over the preset's title; tinted and outlined while selected.
class ClockLayoutCard final : public QAbstractButton {
  public:
    ClockLayoutCard(ClockLayoutPreset preset, QWidget* parent = nullptr);

    ClockLayoutPreset preset() const { return preset_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // None for the custom card.
    ClockPreview* preview() const { return preview_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ClockLayoutPreset preset_;
    bool selected_ = false;
    ClockPreview* preview_ = nullptr;
};

// The four presets as cards with previews in two columns, then Custom. A click on a card calls
// `onChoose` with its preset, also when it is already chosen; the host writes it and shows the
// result with `setConfiguration`. Main thread.
class ClockLayoutPresetPicker final : public QWidget {
  public:
    ClockLayoutPresetPicker(const ClockConfiguration& configuration,
                            std::function<void(ClockLayoutPreset)> onChoose, QWidget* parent = nullptr);

    // The configuration a card's preview shows: the one edited with the card's preset and its date
    // format, everything else kept.
    static ClockConfiguration previewConfiguration(const ClockConfiguration& configuration,
                                                   ClockLayoutPreset preset);
    // Selects the configuration's preset and brings the previews up to date.
    void setConfiguration(const ClockConfiguration& configuration);
    const std::vector<ClockLayoutCard*>& cards() const { return cards_; }

  private:
    std::function<void(ClockLayoutPreset)> onChoose_;
    std::vector<ClockLayoutCard*> cards_;
};

}  // namespace wharfside
