#pragma once

#include <QDialog>
#include <vector>

#include "integrations/ParleyIntegrationRow.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace wharfside {

class ParleyIntegrationSettingsContent;
class ParleyScopeChoices;
class WharfsideParleyProviderService;

// The sheet of one row's permissions. Tidewalk's can be changed here: the same checkboxes as the
// card, and "Save Permissions" asks for a new connection that replaces the old one. Any other
// application's are listed read-only with "Done": they change only when that application connects
// again. Escape closes it; Return presses "Save Permissions" (when it may be pressed) or "Done".
class ParleyPermissionsSheet : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kWidth = 430;

    ParleyPermissionsSheet(ParleyIntegrationSettingsContent& pane, WharfsideParleyProviderService& provider,
                           ParleyIntegrationRow row, QWidget* parent = nullptr);

    // Shows the pane's checkboxes and what may be pressed now.
    void refresh();

    const ParleyIntegrationRow& row() const { return row_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* guidanceLabel() const { return guidance_; }
    // The scopes listed with check marks (the read scope's "(required)" line for Tidewalk).
    const std::vector<QLabel*>& scopeLabels() const { return scopeLabels_; }
    // Tidewalk's checkboxes; none for another application.
    QCheckBox* controlBox() const;
    QCheckBox* observeBox() const;
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* doneButton() const { return done_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    ParleyIntegrationSettingsContent& pane_;
    WharfsideParleyProviderService& provider_;
    ParleyIntegrationRow row_;
    QLabel* title_ = nullptr;
    QLabel* guidance_ = nullptr;
    std::vector<QLabel*> scopeLabels_;
    ParleyScopeChoices* choices_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* done_ = nullptr;
};

}  // namespace wharfside
