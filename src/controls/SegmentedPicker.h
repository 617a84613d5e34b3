#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;

namespace wharfside {

// A segmented chooser: one checkable button per option, the current one checked. A click on an
// option calls `onSelect` with its index; the owner shows the new choice with `setCurrent`.
class SegmentedPicker final : public QWidget {
    Q_OBJECT
  public:
    SegmentedPicker(const QStringList& options, const QString& accessibilityLabel,
                    std::function<void(int)> onSelect, QWidget* parent = nullptr);
    // None checks no option.
    void setCurrent(std::optional<int> index);
    std::optional<int> current() const;
    void setOptionText(int index, const QString& text);
    QStringList options() const;
    QAbstractButton* option(int index) const;

  private:
    std::vector<QAbstractButton*> buttons_;
    std::function<void(int)> onSelect_;
    std::optional<int> current_;
};

}  // namespace wharfside
