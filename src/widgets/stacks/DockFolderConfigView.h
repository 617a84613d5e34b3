#pragma once

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/stacks/DockFolderConfiguration.h"
#include "widgets/stacks/StackSettings.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace wharfside {

class ColorWell;
class DockFolderConfigIconPreview;
class DockFolderConfigItemRow;
class SegmentedPicker;

// The list-move rule: the entries at `fromOffsets` leave their places and, in their order, go
// before the entry that was at `toOffset` in the list as it was before the move (to the end for
// the list's size or more). Offsets past the end are ignored.
template <class T>
std::vector<T> moveItems(const std::vector<T>& list, std::vector<std::size_t> fromOffsets,
                         std::size_t toOffset) {
    std::sort(fromOffsets.begin(), fromOffsets.end());
    fromOffsets.erase(std::unique(fromOffsets.begin(), fromOffsets.end()), fromOffsets.end());
    std::erase_if(fromOffsets, [&](std::size_t offset) { return offset >= list.size(); });
    const auto moving = [&](std::size_t index) {
        return std::binary_search(fromOffsets.begin(), fromOffsets.end(), index);
    };
    std::vector<T> result;
    result.reserve(list.size());
    for (std::size_t i = 0; i < std::min(toOffset, list.size()); ++i)
        if (!moving(i)) result.push_back(list[i]);
    for (const std::size_t offset : fromOffsets) result.push_back(list[offset]);
    for (std::size_t i = toOffset; i < list.size(); ++i)
        if (!moving(i)) result.push_back(list[i]);
    return result;
}

// The configuration's text in the console: its fields, the entries counted.
std::string describe(const DockFolderConfiguration& configuration);

// The settings page of one app stack: its name and colour with a preview of its dock icon, the
// icon's style, the name toggle, the panel's grid density and size, a custom icon, and the entries,
// which are added through the item chooser, revealed, removed and reordered by dragging their rows.
// It keeps no copy of the configuration: every edit writes the whole configuration through the
// binding, then reports what the binding holds, also when nothing changed. Main thread.
class DockFolderConfigView final : public QWidget {
    Q_OBJECT

  public:
    using OnChange = std::function<void(const DockFolderConfiguration&)>;

    DockFolderConfigView(ConfigurationBinding<DockFolderConfiguration> configuration, OnChange onChange,
                         StackSettingsServices services, QWidget* parent = nullptr);

    // The page's ways into the configuration, as its controls use them.
    void setName(const QString& text);
    void pickColor(const Color& color);
    void setIconStyle(DockFolderIconStyle style);
    void setAlwaysDisplayName(bool on);
    void setGridDensity(DockFolderGridDensity density);
    void setGridSize(std::int64_t size);
    void revertCustomIcon();
    void selectCustomIcon(const std::optional<Uuid>& id);
    void showIconPicker();
    void addItems();
    void removeItem(const Uuid& id);
    void revealItem(const DockFolderItem& item);
    void moveItems(const std::vector<std::size_t>& fromOffsets, std::size_t toOffset);

    // The colour in the well: the stored colour, or the system blue while it reads as none.
    const Color& selectedColor() const { return selectedColor_; }
    // The name trimmed, "App stack" when blank: the chooser's and the icon sheet's title.
    QString displayName() const;
    // The custom icon, else the folder silhouette in the selected colour.
    QImage displayIcon() const;

    QLineEdit* nameField() const { return nameField_; }
    ColorWell* colorWell() const { return colorWell_; }
    DockFolderConfigIconPreview* preview() const { return preview_; }
    SegmentedPicker* stylePicker() const { return stylePicker_; }
    QCheckBox* nameToggle() const { return nameToggle_; }
    SegmentedPicker* densityPicker() const { return densityPicker_; }
    QComboBox* gridSizePicker() const { return gridSizePicker_; }
    QLabel* customIconStatus() const { return customIconStatus_; }
    QAbstractButton* revertButton() const { return revertButton_; }
    QAbstractButton* changeIconButton() const { return changeIconButton_; }
    QLabel* countLabel() const { return countLabel_; }
    QAbstractButton* addItemsButton() const { return addItemsButton_; }
    // The notice shown while the stack is empty; none while it has entries.
    QWidget* emptyNotice() const { return emptyNotice_; }
    const std::vector<DockFolderConfigItemRow*>& itemRows() const { return rows_; }
    // The list of rows, which takes the drags that reorder them.
    QWidget* itemList() const { return itemList_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void report(const DockFolderConfiguration& configuration);
    void refresh();
    void syncSelectedColor(const DockFolderConfiguration& configuration);
    void rebuildItems(const DockFolderConfiguration& configuration);

    ConfigurationBinding<DockFolderConfiguration> configuration_;
    OnChange onChange_;
    StackSettingsServices services_;
    Color selectedColor_;
    std::optional<std::string> syncedColorHex_;
    std::optional<std::vector<DockFolderItem>> shownItems_;
    QLineEdit* nameField_ = nullptr;
    ColorWell* colorWell_ = nullptr;
    DockFolderConfigIconPreview* preview_ = nullptr;
    SegmentedPicker* stylePicker_ = nullptr;
    QCheckBox* nameToggle_ = nullptr;
    SegmentedPicker* densityPicker_ = nullptr;
    QComboBox* gridSizePicker_ = nullptr;
    QLabel* customIconStatus_ = nullptr;
    QAbstractButton* revertButton_ = nullptr;
    QAbstractButton* changeIconButton_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QAbstractButton* addItemsButton_ = nullptr;
    QWidget* itemsArea_ = nullptr;
    QVBoxLayout* itemsLayout_ = nullptr;
    QWidget* emptyNotice_ = nullptr;
    QWidget* itemList_ = nullptr;
    std::vector<DockFolderConfigItemRow*> rows_;
};

}  // namespace wharfside
