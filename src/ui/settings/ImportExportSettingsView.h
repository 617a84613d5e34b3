#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "diagnostics/DiagnosticsExport.h"
#include "model/DockPersistenceManager.h"
#include "ui/settings/SettingsPage.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace wharfside {

class DockAlertPresenter;
class WharfsideBackupBundleService;

namespace platform {
class Clock;
}

// What the Import / Export page works with; the page is shown without its actions when the backup
// service, the store or the alerts are missing.
struct ImportExportServices {
    WharfsideBackupBundleService* backups = nullptr;
    DockPersistenceManager* persistence = nullptr;
    DockAlertPresenter* alerts = nullptr;
    // Asks where to save a file; nothing when cancelled.
    DiagnosticsSaveChooser chooseSaveLocation = {};
    // Shows a folder in the file manager.
    std::function<void(const std::filesystem::path&)> openFolder = {};
    // Opens the backup import wizard; without it the Import button stays disabled.
    std::function<void()> openImportWizard = {};
    // The suggested file name's date; the system clock when absent.
    const platform::Clock* clock = nullptr;
};

// The settings window's Import / Export page: exports a backup of every dock, lists the automatic
// daily backups and restores one over the running docks, and exports a share package of every dock.
// Everything runs on the main thread inside the button actions; results are told in modal alerts,
// and every action button is disabled from the start of an export or restore until its alert closes.
class ImportExportSettingsView : public SettingsPage {
    Q_OBJECT

  public:
    explicit ImportExportSettingsView(ImportExportServices services, QWidget* parent = nullptr);

    bool isProcessing() const { return isProcessing_; }
    const std::vector<DockConfigurationBackup>& automaticBackups() const { return automaticBackups_; }

    void refreshAutomaticBackups();
    void exportBackup();
    void exportMoorpostPackage();
    void restoreAutomaticBackup(const DockConfigurationBackup& backup);
    void revealBackupsFolder();

    // "wharfside-backup-" and the local date as yyyy-MM-dd.
    static QString defaultBackupFileName(Date date);
    // The user's Downloads folder, when there is one.
    static std::optional<std::filesystem::path> defaultExportDirectory();
    // The date of a backup row and of the restore message: medium date, short time, local.
    static QString backupListDate(Date date);
    // "<n> dock(s), <m> item/widget(s), <size>".
    static QString backupDetails(const DockConfigurationBackup& backup);

    // The page's controls, for the tests and the accessibility tree.
    QPushButton* exportBackupButton() const { return exportButton_; }
    QPushButton* importBackupButton() const { return importButton_; }
    QPushButton* refreshButton() const { return refreshButton_; }
    QPushButton* revealButton() const { return revealButton_; }
    QPushButton* exportMoorpostButton() const { return moorpostExportButton_; }
    QPushButton* importSharedDockButton() const { return moorpostImportButton_; }
    const std::vector<QPushButton*>& restoreButtons() const { return restoreButtons_; }
    QLabel* backupCountLabel() const { return countLabel_; }
    QLabel* emptyBackupsLabel() const { return emptyLabel_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void buildLocalBackup();
    void buildAutomaticBackups();
    void buildMoorpost();
    void showBackupRows();
    void setProcessing(bool processing);
    bool canWork() const;
    void showInfoAlert(const QString& title, const QString& message);
    void showErrorAlert(const QString& title, const std::exception& error);

    ImportExportServices s_;
    bool isProcessing_ = false;
    std::vector<DockConfigurationBackup> automaticBackups_;
    QPushButton* exportButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QPushButton* revealButton_ = nullptr;
    QPushButton* moorpostExportButton_ = nullptr;
    QPushButton* moorpostImportButton_ = nullptr;
    std::vector<QPushButton*> restoreButtons_;
    QLabel* countLabel_ = nullptr;
    QLabel* emptyLabel_ = nullptr;
    QWidget* rowsHolder_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
};

}  // namespace wharfside
