#pragma once

#include <QAbstractButton>

#include "ui/settings/SettingsCategory.h"

class QLabel;

namespace wharfside {

// One entry of the settings sidebar: the page's symbol and title (and "BETA" for App Previews) on
// the accent colour while selected. The whole row takes the click.
class SidebarButton : public QAbstractButton {
    Q_OBJECT

  public:
    SidebarButton(SettingsCategory category, QWidget* parent = nullptr);

    SettingsCategory category() const { return category_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // Whether the entry carries the "BETA" chip.
    bool hasBetaBadge() const { return hasBeta_; }
    // The page's symbol as shown; null when there is none to show.
    QPixmap symbol() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    SettingsCategory category_;
    bool selected_ = false;
    bool hasBeta_ = false;
    QLabel* icon_;
    QLabel* title_;
};

}  // namespace wharfside
