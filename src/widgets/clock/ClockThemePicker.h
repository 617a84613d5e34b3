#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "widgets/clock/ClockTheme.h"

namespace wharfside {

// One card of the theme grid: a preview of the theme's colours and weights with its caption, or,
// for no preset, the custom card.
class ClockThemeCard final : public QAbstractButton {
  public:
    ClockThemeCard(std::optional<ClockThemePreset> preset, QWidget* parent = nullptr);

    std::optional<ClockThemePreset> preset() const { return preset_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::optional<ClockThemePreset> preset_;
    bool selected_ = false;
};

// The theme cards in a grid of two columns: the seven presets in their order, then Custom. A choice
// sets the selection (none for Custom) and then calls `onChange`, also when it was already chosen.
class ClockThemePicker final : public QWidget {
  public:
    using Selection = std::optional<ClockThemePreset>;

    ClockThemePicker(Selection selected, std::function<void(Selection)> onChange, QWidget* parent = nullptr);

    Selection selection() const { return selection_; }
    // Shows the selection without calling `onChange`.
    void setSelection(Selection selection);
    const std::vector<ClockThemeCard*>& cards() const { return cards_; }

  private:
    Selection selection_;
    std::function<void(Selection)> onChange_;
    std::vector<ClockThemeCard*> cards_;
};

}  // namespace wharfside
