#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <vector>

#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/trash/TrashConfiguration.h"

class QCheckBox;
class QLabel;
class QToolButton;

namespace wharfside {

class WidgetColorRow;

// One icon style to choose: the selection ring, the style's picture, its name over a description.
// Selected, it takes an accent fill and outline; unselected, a faint fill under the pointer. A click
// calls `onSelect`, also on the selected row.
class IconStyleOptionRow final : public QAbstractButton {
  public:
    IconStyleOptionRow(TrashIconStyle style, bool isSelected, std::function<void()> onSelect,
                       QWidget* parent = nullptr);

    TrashIconStyle style() const { return style_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHovered() const { return hovered_; }
    static QString description(TrashIconStyle style);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    TrashIconStyle style_;
    bool selected_;
    bool hovered_ = false;
};

// The trash widget's settings page: which trash it works on (with what each one is here), the count
// badge and its colour, the icon style and the two confirmations. Every edit is written through the
// binding and then reported once through `onChange` with what the binding holds; the page applies
// nothing itself.
class TrashConfigView final : public QWidget {
  public:
    using OnChange = std::function<void(const TrashConfiguration&)>;

    TrashConfigView(ConfigurationBinding<TrashConfiguration> configuration, OnChange onChange,
                    QWidget* parent = nullptr);

    QCheckBox* modeSwitch() const { return modeSwitch_; }
    QLabel* modeStatus() const { return modeStatus_; }
    QCheckBox* badgeToggle() const { return badgeToggle_; }
    WidgetColorRow* badgeColorRow() const { return badgeColorRow_; }
    QCheckBox* confirmEmptyToggle() const { return confirmEmpty_; }
    QCheckBox* confirmProtectedToggle() const { return confirmProtected_; }
    const std::vector<IconStyleOptionRow*>& iconStyleRows() const { return styleRows_; }
    QToolButton* aboutDisclosure() const { return disclosure_; }
    QWidget* aboutTrashRows() const { return aboutRows_; }

  private:
    // Reads the configuration, changes it, writes it back and reports what the binding then holds.
    void edit(const std::function<void(TrashConfiguration&)>& change);
    // Shows what the binding holds now.
    void refresh();

    ConfigurationBinding<TrashConfiguration> configuration_;
    OnChange onChange_;
    QCheckBox* modeSwitch_ = nullptr;
    QWidget* modeDot_ = nullptr;
    QLabel* modeStatus_ = nullptr;
    QToolButton* disclosure_ = nullptr;
    QWidget* aboutRows_ = nullptr;
    QCheckBox* badgeToggle_ = nullptr;
    WidgetColorRow* badgeColorRow_ = nullptr;
    QCheckBox* confirmEmpty_ = nullptr;
    QCheckBox* confirmProtected_ = nullptr;
    std::vector<IconStyleOptionRow*> styleRows_;
};

}  // namespace wharfside
