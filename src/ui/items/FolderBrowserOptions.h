#pragma once

#include <QWidget>
#include <functional>

#include "model/FolderBrowserSettings.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;

namespace wharfside {

// A folder's browser settings, owned elsewhere.
struct FolderBrowserBinding {
    std::function<FolderBrowserSettings()> get;
    std::function<void(const FolderBrowserSettings&)> set;
};

// The options of a folder item's browser: "Folder behavior" with "On click", and while the folder
// browses beside the dock the "Folder browser" section: layout, icon size (24 to 96 in steps of 8),
// for the grid its columns (3 to 8) and file names, the sort and its order, folders first and hidden
// files. Every control writes the binding at once; the view shows what the binding holds.
class FolderBrowserOptions : public QWidget {
    Q_OBJECT

  public:
    explicit FolderBrowserOptions(FolderBrowserBinding binding, QWidget* parent = nullptr);

    // Shows the binding's values again.
    void refresh();

    QComboBox* openModePicker() const { return openMode_; }
    QWidget* browserSection() const { return browserSection_; }
    QAbstractButton* layoutButton(FolderBrowserSettings::Layout layout) const;
    QSlider* iconSizeSlider() const { return iconSize_; }
    QSpinBox* columnsStepper() const { return columns_; }
    QCheckBox* showNamesSwitch() const { return showNames_; }
    QComboBox* sortPicker() const { return sort_; }
    QCheckBox* reverseSwitch() const { return descending_; }
    QCheckBox* foldersFirstSwitch() const { return foldersFirst_; }
    QCheckBox* hiddenFilesSwitch() const { return showHidden_; }

  private:
    void change(const std::function<void(FolderBrowserSettings&)>& edit);

    FolderBrowserBinding binding_;
    QComboBox* openMode_;
    QWidget* browserSection_;
    QButtonGroup* layout_;
    QSlider* iconSize_;
    QLabel* iconSizeValue_;
    QSpinBox* columns_;
    QCheckBox* showNames_;
    QComboBox* sort_;
    QCheckBox* descending_;
    QCheckBox* foldersFirst_;
    QCheckBox* showHidden_;
};

}  // namespace wharfside
