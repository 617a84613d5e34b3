#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

namespace wharfside {

// One setting of a window: its name, with an optional chip and an optional line of explanation,
// and its control. The row takes the control over; the control's accessible name becomes the row's
// name when it has none. A row has one of two looks, by the window it serves:
// - `Look::labelColumn` (the dock properties editor): the name in a fixed leading column, the
//   control after it taking the remaining width.
// - `Look::controlColumn` (the settings pages): the name taking the room, the control at the right
//   edge of a fixed trailing column.
class SettingsRow : public QWidget {
    Q_OBJECT

  public:
    enum class Look { labelColumn, controlColumn };

    static constexpr int kLabelColumnWidth = 160;
    static constexpr int kControlColumnWidth = 260;

    // A row of the properties editor: no chip; the help line only when there is one.
    SettingsRow(const QString& label, const std::optional<QString>& helpText, QWidget* control,
                QWidget* parent = nullptr);
    // A row of a settings page: the explanation line is always there, also when empty, so that the
    // page's rows keep one height.
    SettingsRow(const QString& title, std::optional<QString> titleBadge, const QString& subtitle,
                QWidget* control, QWidget* parent = nullptr);

    Look look() const { return look_; }
    QString label() const;
    // Empty when the row has none.
    QString helpText() const;
    QWidget* control() const { return control_; }
    // The fixed column: the names in the label-column look, the control's in the other.
    QWidget* fixedColumn() const { return fixedColumn_; }
    QWidget* controlColumn() const { return look_ == Look::controlColumn ? fixedColumn_ : nullptr; }

  private:
    Look look_;
    QLabel* label_ = nullptr;
    QLabel* help_ = nullptr;
    QWidget* control_;
    QWidget* fixedColumn_ = nullptr;
};

}  // namespace wharfside
