#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/stacks/FolderStackConfiguration.h"
#include "widgets/stacks/StackSettings.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QMessageBox;
class QVBoxLayout;

namespace wharfside {

class ColorWell;
class FolderStackAppearanceCard;
class FolderStackModeCard;
class SettingsSymbolView;
class SourceFolderRow;

// The configuration's text in the console: its fields, the folders counted.
std::string describe(const FolderStackConfiguration& configuration);

// The settings page of one folder stack: how its panel shows the folders, which application opens
// them (the file manager unless one is chosen), its custom icon, its name under the icon and an
// optional tint, and the folders themselves, added and chosen in a folder dialog, removed one by one
// or all at once after a question. It keeps no copy of the configuration: every edit writes the
// whole configuration through the binding, then reports what the binding holds, also when nothing
// changed. Main thread.
class FolderStackConfigView final : public QWidget {
    Q_OBJECT

  public:
    using OnChange = std::function<void(const FolderStackConfiguration&)>;

    FolderStackConfigView(ConfigurationBinding<FolderStackConfiguration> configuration, OnChange onChange,
                          StackSettingsServices services, QWidget* parent = nullptr);

    // The page's ways into the configuration, as its controls use them.
    void selectMode(FolderStackDisplayMode mode);
    void useFinder();
    void chooseApplication();
    void setAlwaysDisplayName(bool on);
    void setCustomVisibleName(const QString& text);
    void setTintEnabled(bool on);
    void pickTintColor(const Color& color);
    void revertCustomIcon();
    void showIconPicker();
    void selectCustomIcon(const std::optional<Uuid>& id);
    void addFolders();
    void selectFolders();
    void removeFolder(const std::string& path);
    // Asks "Clear all folders?"; only its "Clear All" clears them.
    void requestClearAll();
    void clearAllFolders();

    const Color& selectedTintColor() const { return selectedTintColor_; }
    // The folder icon, tinted when the tint reads as a colour.
    QImage folderStackIcon() const;
    // The custom icon, else the folder icon.
    QImage previewIcon() const;

    FolderStackModeCard* modeCard(FolderStackDisplayMode mode) const;
    QLabel* applicationName() const { return appName_; }
    QLabel* applicationDetail() const { return appDetail_; }
    QAbstractButton* useFinderButton() const { return useFinderButton_; }
    QAbstractButton* chooseApplicationButton() const { return chooseAppButton_; }
    QLabel* applicationHint() const { return appHint_; }
    QLabel* customIconStatus() const { return iconStatus_; }
    QAbstractButton* revertButton() const { return revertButton_; }
    QAbstractButton* changeIconButton() const { return changeIconButton_; }
    FolderStackAppearanceCard* nameCard() const { return nameCard_; }
    FolderStackAppearanceCard* tintCard() const { return tintCard_; }
    QLineEdit* nameField() const { return nameField_; }
    ColorWell* tintWell() const { return tintWell_; }
    // The folder list's buttons: "Add Folders" of the empty card, of the header, and "Clear All";
    // none while their card is not shown.
    QAbstractButton* selectFoldersButton() const { return selectFoldersButton_; }
    QAbstractButton* addFoldersButton() const { return addFoldersButton_; }
    QAbstractButton* clearAllButton() const { return clearAllButton_; }
    QLabel* foldersTitle() const { return foldersTitle_; }
    SettingsSymbolView* foldersTileSymbol() const { return foldersTileSymbol_; }
    const std::vector<SourceFolderRow*>& folderRows() const { return rows_; }
    // The clear-all question while it is open.
    QMessageBox* clearConfirmation() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void write(const FolderStackConfiguration& configuration);
    void refresh();
    void syncSelectedTintColor(const FolderStackConfiguration& configuration);
    void rebuildFolders(const FolderStackConfiguration& configuration);

    // The chosen application's entry and its name, as a question thread read it.
    std::optional<std::pair<std::string, std::string>> openerName_;
    ConfigurationBinding<FolderStackConfiguration> configuration_;
    OnChange onChange_;
    StackSettingsServices services_;
    Color selectedTintColor_;
    std::optional<std::optional<std::string>> syncedTint_;
    std::optional<std::pair<std::vector<std::string>, std::vector<std::string>>> shownFolders_;
    std::vector<std::pair<FolderStackDisplayMode, FolderStackModeCard*>> modeCards_;
    QLabel* appIcon_ = nullptr;
    QLabel* appName_ = nullptr;
    QLabel* appDetail_ = nullptr;
    QLabel* appHint_ = nullptr;
    QAbstractButton* useFinderButton_ = nullptr;
    QAbstractButton* chooseAppButton_ = nullptr;
    QLabel* previewIcon_ = nullptr;
    QLabel* iconStatus_ = nullptr;
    QAbstractButton* revertButton_ = nullptr;
    QAbstractButton* changeIconButton_ = nullptr;
    FolderStackAppearanceCard* nameCard_ = nullptr;
    FolderStackAppearanceCard* tintCard_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QLabel* tintIcon_ = nullptr;
    ColorWell* tintWell_ = nullptr;
    QWidget* foldersCard_ = nullptr;
    QVBoxLayout* foldersLayout_ = nullptr;
    QWidget* foldersContent_ = nullptr;
    QAbstractButton* selectFoldersButton_ = nullptr;
    QAbstractButton* addFoldersButton_ = nullptr;
    QAbstractButton* clearAllButton_ = nullptr;
    QLabel* foldersTitle_ = nullptr;
    SettingsSymbolView* foldersTileSymbol_ = nullptr;
    std::vector<SourceFolderRow*> rows_;
    QPointer<QMessageBox> clearConfirmation_;
};

}  // namespace wharfside
