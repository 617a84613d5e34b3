#pragma once

#include <QWidget>
#include <functional>

#include "ui/items/ConfigWindowParts.h"
#include "ui/items/ItemConfigViewModel.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace wharfside {

// What the item settings window reports: Save once, each live preview, and the two icon requests.
struct ItemConfigCallbacks {
    std::function<void(const ItemConfigValues&)> onSave;
    std::function<void(const ItemConfigValues&)> onConfigChange;
    std::function<void()> onChangeIcon;
    std::function<void()> onRevertIcon;
};

// The content of an item settings window: the header with Cancel and Save, and the sections Icon,
// Display Name and, for a file with an extension, File Extension. Its edits touch only its view
// model; the live preview reaches `onConfigChange` from the moment the sheet is first shown. The
// header, the title and the "Will display as:" caption show the item as it was at opening.
class ItemConfigSheet : public ConfigSheet {
    Q_OBJECT

  public:
    ItemConfigSheet(DockItem item, Uuid dockId, ItemConfigCallbacks callbacks, platform::Scheduler& scheduler,
                    platform::NotificationCenter& notifications, DockItemLookup lookup,
                    QWidget* parent = nullptr);

    ItemConfigViewModel& viewModel() const { return *viewModel_; }
    const Uuid& dockId() const { return dockId_; }

    // The header's picture of the item, which may come after the window opened.
    void showIcon(const QImage& picture);
    QLabel* headerIcon() const { return icon_; }

    // Hands the values to `onSave`; then the sheet asks to be dismissed.
    void save() override;

    QAbstractButton* modeButton(FolderDisplayNameMode mode) const;
    QLineEdit* customNameField() const { return customName_; }
    QCheckBox* hideExtensionBox() const { return hideExtension_; }
    QLabel* resultCaption() const { return result_; }
    QWidget* fileExtensionSection() const { return extensionSection_; }
    QPushButton* changeIconButton() const { return changeIcon_; }
    QPushButton* revertIconButton() const { return revertIcon_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }

  protected:
    void startPreview() override;

  private:
    void showValues();
    QString standInIcon() const;

    Uuid dockId_;
    ItemConfigCallbacks callbacks_;
    ItemConfigViewModel* viewModel_;
    QLabel* icon_;
    QButtonGroup* mode_;
    QLineEdit* customName_;
    QWidget* extensionSection_;
    QCheckBox* hideExtension_;
    QLabel* result_;
    QPushButton* changeIcon_;
    QPushButton* revertIcon_;
    QPushButton* cancel_;
    QPushButton* save_;
};

}  // namespace wharfside
