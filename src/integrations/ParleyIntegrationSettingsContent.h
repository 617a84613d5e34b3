#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "integrations/ParleyCompanionRefusal.h"
#include "integrations/ParleyIntegrationRow.h"
#include "integrations/ParleyLibraryAvailability.h"
#include "platform/Uuid.h"

class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace wharfside {

class InfoCard;
class ParleyCompanionCard;
class ParleyIntegrationRowView;
class ParleyPermissionsSheet;
class WharfsideParleyProviderService;

// The Parley part of the Integrations page: connecting the companion application Tidewalk, the
// applications that hold access to the docks with their permissions, and the provider service's
// state in plain words. Everything it shows is the service's state, re-read on every change; every
// button calls one operation of the service. Its own state is only what the user has open or
// ticked. Main thread.
class ParleyIntegrationSettingsContent : public QWidget {
    Q_OBJECT

  public:
    explicit ParleyIntegrationSettingsContent(WharfsideParleyProviderService& provider,
                                              QWidget* parent = nullptr);
    ~ParleyIntegrationSettingsContent() override;

    // ---- What the pane derives from the service ----

    // The words for a scope of the docks contract; any other scope as it is.
    static QString scopeDescription(const std::string& scope);
    // Scopes in the order they are listed to the user: read, control, observe (the docks contract's
    // order), then any other in the order given.
    static std::vector<std::string> displayOrder(std::vector<std::string> scopes);
    // The scopes in words, in that order, joined by " · ".
    static QString scopeLine(const std::vector<std::string>& scopes);
    // Why Tidewalk cannot be connected; empty while it is available.
    static QString availabilityGuidance(ParleyLibraryAvailability availability);
    // Why the companion was not proved as it ran, and what the user can change.
    static QString refusalGuidance(const ParleyCompanionRefusal& refusal);
    // The same in the few words of the card's header and the companion's row.
    static QString refusalLabel(const ParleyCompanionRefusal& refusal);
    // The word at the end of the card's header: the saved access when Tidewalk has some, else the
    // availability.
    static QString tideWalkStatusLabel(const std::vector<ParleyIntegrationRow>& rows,
                                       ParleyLibraryAvailability availability);
    static bool hasTidewalkRow(const std::vector<ParleyIntegrationRow>& rows);
    // The row's label, else "App connection " and its position counted from 1.
    static QString rowDisplayName(const ParleyIntegrationRow& row, std::size_t position);

    QString availabilityGuidance() const;
    QString tideWalkStatusLabel() const;
    bool hasTidewalkRow() const;
    // Started without a startup error, Tidewalk available, room for another grant, and nothing under
    // way.
    bool canConnect() const;
    // Whether the rows' buttons may be pressed: nothing under way and the saved connections read.
    bool rowActionsEnabled() const;

    // ---- What the user has open or ticked ----

    bool showsTidewalk() const { return showsTidewalk_; }
    void setShowsTidewalk(bool shows);
    bool allowControl() const { return allowControl_; }
    void setAllowControl(bool allow);
    bool allowObserve() const { return allowObserve_; }
    void setAllowObserve(bool allow);
    const std::optional<ParleyIntegrationRow>& editing() const { return editing_; }
    const std::optional<ParleyIntegrationRow>& revoking() const { return revoking_; }
    bool showsRevokeConfirmation() const { return showsRevokeConfirmation_; }

    // Opens the card when a settings link asked to connect, and clears the request.
    void consumePendingConnectionRequest();

    // ---- The buttons' actions ----

    void connectTidewalk();
    void cancelConnecting();
    // "Permissions…": the checkboxes from the row's scopes, then its sheet.
    void editPermissions(const ParleyIntegrationRow& row);
    // "Remove…": the confirmation for the row.
    void confirmRemoval(const ParleyIntegrationRow& row);
    // The full list's "Remove Older Tidewalk Connections…": the confirmation, then the removal.
    void confirmOlderRemoval();
    // "Save Permissions": a new connection of Tidewalk that replaces the row being edited.
    void savePermissions();
    // The sheet's "Cancel" and "Done", and any other way of closing it.
    void closePermissions();
    // "Remove Access" in the confirmation.
    void removeAccess();
    // The confirmation's "Cancel", and any other way of closing it.
    void dismissRemoval();

    // ---- The pane's parts, for the tests and the accessibility tree ----

    InfoCard* warningCard() const { return warning_; }
    QPushButton* reloadButton() const { return reload_; }
    ParleyCompanionCard* companionCard() const { return card_; }
    // Shown while the list holds as many grants as the provider keeps.
    InfoCard* fullCard() const { return full_; }
    QPushButton* removeOlderButton() const { return removeOlder_; }
    QWidget* progressRow() const { return progress_; }
    QProgressBar* progressIndicator() const { return progressIndicator_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* accessHeading() const { return heading_; }
    // The rows of "Apps with access" in the service's order.
    std::vector<ParleyIntegrationRowView*> rowViews() const { return rows_; }
    QLabel* statusLabel() const { return status_; }
    ParleyPermissionsSheet* permissionsSheet() const { return sheet_; }
    QMessageBox* removalConfirmation() const { return confirmation_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();
    void refreshRows();
    void pendingRequestChanged();
    void closeSheet();

    WharfsideParleyProviderService& provider_;

    bool showsTidewalk_ = false;
    bool allowControl_ = true;
    bool allowObserve_ = true;
    std::optional<ParleyIntegrationRow> editing_;
    std::optional<ParleyIntegrationRow> revoking_;
    bool showsRevokeConfirmation_ = false;
    // The request the pane last saw, to react to a change of it only.
    std::optional<Uuid> seenRequest_;

    InfoCard* warning_ = nullptr;
    QWidget* reloadRow_ = nullptr;
    QPushButton* reload_ = nullptr;
    ParleyCompanionCard* card_ = nullptr;
    InfoCard* full_ = nullptr;
    QWidget* removeOlderRow_ = nullptr;
    QPushButton* removeOlder_ = nullptr;
    QWidget* progress_ = nullptr;
    QProgressBar* progressIndicator_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QWidget* access_ = nullptr;
    QVBoxLayout* accessLayout_ = nullptr;
    QLabel* heading_ = nullptr;
    std::vector<ParleyIntegrationRowView*> rows_;
    QLabel* status_ = nullptr;
    ParleyPermissionsSheet* sheet_ = nullptr;
    QMessageBox* confirmation_ = nullptr;
};

}  // namespace wharfside
