#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "backup/WharfsideBackupBundleService.h"
#include "backup/WharfsideImportDockPlan.h"

class QComboBox;
class QLabel;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace wharfside {

class DockAlertPresenter;
class SymbolView;

// The modal window that restores docks from a backup bundle dock by dock, in four steps: choose the
// file, review how its docks compare with the current ones (and how many can come in under the
// layout's bound), choose per dock what to do, confirm and import; choices past the bound are not
// imported. The bundle is read, and planned, on a file reader with a deadline, the window answering
// meanwhile; only applying an import is the main thread's. Each window starts afresh at the file
// step; closing it drops everything.
class WharfsideImportWizardView : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kWidth = 760;
    static constexpr int kHeight = 620;
    // How long a bundle may take to read before the wizard says it takes too long.
    static constexpr int kReadDeadlineMilliseconds = 10000;

    struct Services {
        WharfsideBackupBundleService& backups;
        DockAlertPresenter& alerts;
        // Asks for the backup to read; nothing when cancelled. A modal file dialog when absent.
        std::function<std::optional<std::filesystem::path>()> chooseFile = {};
        // Reads a bundle, on a file reader; the service's `readBackup` when absent.
        std::function<WharfsideBackupBundleService::ReadBackup(const std::filesystem::path&)> readBundle = {};
        int readDeadlineMilliseconds = kReadDeadlineMilliseconds;
    };

    explicit WharfsideImportWizardView(Services services, QWidget* parent = nullptr);

    WharfsideImportWizardStep step() const { return step_; }
    const std::optional<WharfsideBackupPreview>& preview() const { return preview_; }
    const ImportDockPlans& dockPlans() const { return dockPlans_; }
    bool isLoading() const { return isLoading_; }
    bool isImporting() const { return isImporting_; }
    bool canContinue() const;
    // The colour of a step's circle: green before the current step, the accent at it, faded after.
    QColor stepColor(WharfsideImportWizardStep step) const;

    void chooseBackupFile();
    void goToNextStep();
    void goToPreviousStep();
    void dismissWizard();
    void performImport();
    // The options step's bulk buttons, its row pickers and name fields.
    void setActionForChangedPlans(WharfsideDockImportAction action);
    void replaceChangedMatches();
    void setAction(WharfsideDockImportAction action, std::size_t planIndex);
    void setImportName(std::size_t planIndex, const std::string& name);

    // The controls, for the tests and the accessibility tree.
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* chooseFileButton() const { return chooseFile_; }
    QLabel* selectionCountLabel() const { return selectionCount_; }
    // The option rows' pickers and name fields, by plan index; null where the plan has no row.
    QComboBox* actionPicker(std::size_t planIndex) const;
    QLineEdit* nameField(std::size_t planIndex) const;
    // The texts the current step shows, top to bottom.
    QStringList contentTexts() const;

  protected:
    // Return never closes the wizard (it would have pressed the first button, "Cancel"); Escape asks
    // before it drops a plan that has been read.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    struct OptionRow {
        std::size_t planIndex = 0;
        QComboBox* picker = nullptr;
        QWidget* nameLine = nullptr;
        QLabel* nameLabel = nullptr;
        QLineEdit* nameField = nullptr;
    };

    QWidget* makeHeader();
    QWidget* makeNavigationBar();
    QWidget* makeFileStep();
    QWidget* makeReviewStep();
    QWidget* makeOptionsStep();
    QWidget* makeConfirmStep();
    QLabel* planName(const WharfsideImportDockPlan& plan, QWidget* parent) const;
    // "<items> apps, <widgets> widgets", never made singular.
    QLabel* planCounts(const WharfsideImportDockPlan& plan, QWidget* parent) const;
    QWidget* changedPlanRow(const WharfsideImportDockPlan& plan, QWidget* parent);
    QWidget* exactMatchRow(const WharfsideImportDockPlan& plan, QWidget* parent);
    QWidget* exactMatchHeader(QWidget* parent);
    QWidget* optionRow(std::size_t planIndex, QWidget* parent);
    // Shows the current step's content afresh, and the header and buttons for it.
    void showStep();
    // Brings the options rows, the count and the buttons in line with the plans.
    void refreshOptions();
    void refreshConfirm();
    void refreshControls();
    // Shows the "Import Error" alert for a pending message and clears it.
    void presentError();
    std::vector<std::string> windowDockNames() const;
    std::function<WharfsideBackupBundleService::ReadBackup(const std::filesystem::path&)> bundleReader()
        const;

    Services s_;
    WharfsideImportWizardStep step_ = WharfsideImportWizardStep::file;
    std::optional<WharfsideBackupPreview> preview_;
    ImportDockPlans dockPlans_;
    bool isLoading_ = false;
    // A reading whose number is no longer the latest (the wizard was cancelled, or gave up on it at
    // its deadline) is dropped when it ends.
    struct ReadBundle {
        WharfsideBackupPreview preview;
        ImportDockPlans plans;
    };
    using ReadOutcome = std::variant<ReadBundle, std::string>;
    void finishReading(int generation, ReadOutcome outcome);
    int readGeneration_ = 0;
    bool isImporting_ = false;
    std::optional<std::string> errorMessage_;
    // The docks there were when the backup was chosen: the room under the layout's bound is counted
    // from them.
    std::size_t currentDockCount_ = 0;

    QPushButton* cancel_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* chooseFile_ = nullptr;
    QWidget* busy_ = nullptr;
    QLabel* selectionCount_ = nullptr;
    SymbolView* confirmSymbol_ = nullptr;
    QLabel* confirmTitle_ = nullptr;
    QLabel* confirmProblem_ = nullptr;
    std::vector<QWidget*> stepCircles_;
    std::vector<QLabel*> stepTitles_;
    std::vector<OptionRow> optionRows_;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentHolder_ = nullptr;
};

}  // namespace wharfside
