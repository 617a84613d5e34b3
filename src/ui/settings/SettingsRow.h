#pragma once

#include <QWidget>
#include <optional>

namespace wharfside {

// One setting of a page: the title (with an optional orange chip) and the subtitle on the left, the
// control at the right edge of a column of exactly 260 points.
class SettingsRow : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kControlColumnWidth = 260;

    // The row takes the control over; its accessible name becomes the row's title when it has none.
    SettingsRow(const QString& title, std::optional<QString> titleBadge, const QString& subtitle,
                QWidget* control, QWidget* parent = nullptr);

    QWidget* control() const { return control_; }
    QWidget* controlColumn() const { return controlColumn_; }

  private:
    QWidget* control_;
    QWidget* controlColumn_;
};

}  // namespace wharfside
