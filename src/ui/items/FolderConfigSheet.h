#pragma once

#include <QWidget>
#include <functional>

#include "ui/items/ConfigWindowParts.h"
#include "ui/items/FolderConfigViewModel.h"
#include "ui/items/OpenWithAppPicker.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace wharfside {

class ColorWell;
class FolderBrowserOptions;

// What the folder settings window reports: Save once, and each live preview.
struct FolderConfigCallbacks {
    std::function<void(const FolderConfigValues&)> onSave;
    std::function<void(const FolderConfigValues&)> onConfigChange;
};

// The content of a folder settings window: the header with Cancel and Save, then the folder browser
// options, Hover Label, Icon Color, Visible Name and Open With. Its edits touch only its view model;
// the live preview reaches `onConfigChange` from the moment the sheet is first shown.
class FolderConfigSheet : public ConfigSheet {
    Q_OBJECT

  public:
    FolderConfigSheet(DockItem folderItem, FolderConfigCallbacks callbacks, platform::Scheduler& scheduler,
                      FolderPickerServices pickers = {}, QWidget* parent = nullptr);

    FolderConfigViewModel& viewModel() const { return *viewModel_; }
    void save() override;
    // The desktop's picture of the folder, for an item that keeps none; it may come after the window
    // opened.
    void showIcon(const QImage& picture);

    FolderBrowserOptions* browserOptions() const { return browser_; }
    QAbstractButton* modeButton(FolderDisplayNameMode mode) const;
    QLineEdit* customNameField() const { return customName_; }
    QCheckBox* tintSwitch() const { return tint_; }
    QWidget* colorRow() const { return colorRow_; }
    ColorWell* colorWell() const { return colorWell_; }
    QWidget* tintPreviewRow() const { return tintPreview_; }
    QLabel* tintPreviewImage() const { return tintPreviewImage_; }
    QCheckBox* alwaysShowNameSwitch() const { return alwaysShowName_; }
    QLineEdit* visibleNameField() const { return visibleName_; }
    QWidget* visibleNamePreviewRow() const { return namePreview_; }
    QLabel* visibleNamePreviewLabel() const { return namePreviewLabel_; }
    QLabel* visibleNamePreviewIcon() const { return namePreviewIcon_; }
    OpenWithAppPicker* openWithPicker() const { return openWith_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }

  protected:
    void startPreview() override;

  private:
    void showValues();

    FolderConfigCallbacks callbacks_;
    FolderConfigViewModel* viewModel_;
    FolderBrowserOptions* browser_;
    QButtonGroup* mode_;
    QLineEdit* customName_;
    QCheckBox* tint_;
    QWidget* colorRow_;
    ColorWell* colorWell_;
    QWidget* tintPreview_;
    QLabel* tintPreviewImage_;
    QCheckBox* alwaysShowName_;
    QWidget* visibleNameHelp_;
    QLineEdit* visibleName_;
    QWidget* namePreview_;
    QLabel* namePreviewIcon_;
    QLabel* namePreviewLabel_;
    std::optional<QImage> pathIcon_;
    OpenWithAppPicker* openWith_;
    QPushButton* cancel_;
    QPushButton* save_;
};

}  // namespace wharfside
