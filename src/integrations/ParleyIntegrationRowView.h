#pragma once

#include <QWidget>
#include <cstddef>

#include "integrations/ParleyIntegrationRow.h"

class QLabel;
class QPushButton;

namespace wharfside {

class ParleyIntegrationSettingsContent;
class WharfsideParleyProviderService;

// One application with access to the docks under "Apps with access": its name, whether its access
// is served (for the companion while it is refused, why not), what it may do, and "Check Again",
// "Retry", "Permissions…" and "Remove…".
class ParleyIntegrationRowView : public QWidget {
    Q_OBJECT

  public:
    ParleyIntegrationRowView(ParleyIntegrationSettingsContent& pane, WharfsideParleyProviderService& provider,
                             QWidget* parent = nullptr);

    // The row at `position` (from 0) of the service's list.
    void setRow(const ParleyIntegrationRow& row, std::size_t position);
    // Shows the state again, as the companion's refusal may have changed.
    void refreshState();
    const ParleyIntegrationRow& row() const { return row_; }
    void setActionsEnabled(bool enabled);

    QLabel* nameLabel() const { return name_; }
    QLabel* stateLabel() const { return state_; }
    QLabel* scopeLabel() const { return scopes_; }
    QWidget* actions() const { return actions_; }
    QPushButton* retryButton() const { return retry_; }
    QPushButton* checkAgainButton() const { return checkAgain_; }
    QPushButton* permissionsButton() const { return permissions_; }
    QPushButton* removeButton() const { return remove_; }

  private:
    ParleyIntegrationSettingsContent& pane_;
    WharfsideParleyProviderService& provider_;
    ParleyIntegrationRow row_;
    QLabel* name_ = nullptr;
    QLabel* state_ = nullptr;
    QLabel* scopes_ = nullptr;
    QWidget* actions_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* checkAgain_ = nullptr;
    QPushButton* permissions_ = nullptr;
    QPushButton* remove_ = nullptr;
};

}  // namespace wharfside
