#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dock/context/DockManagementSelectionRequest.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Uuid.h"
#include "ui/management/AccessibilityPermissionBanner.h"
#include "ui/management/ManagementContext.h"
#include "ui/management/SupportDiagnosticsSheet.h"

class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace wharfside {

class DockDetailView;
class SupportDiagnosticsSheet;
struct DockInfo;

// The management window's body: the list of docks with "Add Dock" and the buttons of the
// application's other windows, and beside it the pane of the selected dock. It owns the selection,
// follows the application's requests to show a dock on a tab, and changes docks only through the
// mirror. Above both it shows the Accessibility reminder while the program is not trusted, the
// reminder was not closed in this view and is not suppressed in the settings; while on screen it
// reads the trust every 2 s. Main thread.
class DockListView : public QWidget {
    Q_OBJECT

  public:
    static constexpr double kSelectNewDockDelay = 0.3;
    static constexpr double kAccessibilityPollInterval = 2.0;
    static constexpr double kAccessibilityRecheckDelay = 0.8;

    explicit DockListView(ManagementContext& context, QWidget* parent = nullptr);
    ~DockListView() override;

    const std::optional<Uuid>& selectedDockID() const { return selectedDockID_; }
    void select(std::optional<Uuid> dock);
    // The pane shown for the selected dock; none while nothing listed is selected.
    DockDetailView* detailView() const;
    QListWidget* list() const { return list_; }

    // Creates a dock and, a moment later, selects the last dock listed.
    void addDock();
    void duplicate(const DockInfo& dock);
    void toggleVisibility(const DockInfo& dock);
    // After the row's own confirmation.
    void remove(const DockInfo& dock);

    bool hasAccessibilityPermission() const { return hasAccessibilityPermission_; }
    bool shouldShowAccessibilityBanner() const;
    // The reminder while it is shown.
    AccessibilityPermissionBanner* accessibilityBanner() const { return banner_; }
    void refreshAccessibilityPermission();
    void requestAccessibilityPermission();
    // Closes the reminder for the life of this view; `permanently` also suppresses it in the settings.
    void dismissAccessibilityBanner(bool permanently);

    // Support: the sheet with the selected dock ticked (when it is listed), and the mail it leads to.
    void openSupportSheet();
    std::set<Uuid> initialSupportSelection() const;
    SupportDiagnosticsSheet* supportSheet() const { return supportSheet_; }
    const std::set<Uuid>& selectedSupportDockIDs() const { return selectedSupportDockIDs_; }
    // The summaries of the docks in order (a dock without a window is skipped), then the mail.
    void composeSupportEmail(const std::vector<Uuid>& dockIDs);
    void openSupportMail(const std::string& to, const std::string& subject, const std::optional<std::string>& body);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void showDocks();
    void showDetail();
    void dismissDetail();
    void handleSelectionRequest(const platform::Notification& notification);
    QWidget* makeRow(const DockInfo& dock);
    // The dock's shortcut as the desktop writes it ("Ctrl+Alt+K"); none while its hot key is off
    // or nothing is recorded.
    std::optional<std::string> hotkeyDescription(const DockInfo& dock) const;
    void showAccessibilityBanner();
    void scheduleAccessibilityPoll();

    ManagementContext& c_;
    std::optional<Uuid> selectedDockID_;
    std::optional<DockManagementDestination> requestedDetailDestination_;
    long long selectionRequestToken_ = 0;
    // The identity of the pane shown: its dock and the request it was opened for.
    std::optional<std::pair<Uuid, long long>> detailIdentity_;
    bool showingDocks_ = false;
    QListWidget* list_;
    QWidget* welcome_;
    QPushButton* addDockButton_;
    QVBoxLayout* detailColumn_;
    QWidget* noSelection_;
    QPointer<DockDetailView> detail_;
    platform::ObserverRegistration selectionObserver_;
    bool hasAccessibilityPermission_ = false;
    bool hideAccessibilityBannerForSession_ = false;
    QPointer<AccessibilityPermissionBanner> banner_;
    QVBoxLayout* bannerSlot_;
    platform::Scheduler::Task accessibilityPoll_;
    std::set<Uuid> selectedSupportDockIDs_;
    QPointer<SupportDiagnosticsSheet> supportSheet_;
    std::shared_ptr<DockListView*> self_ = std::make_shared<DockListView*>(this);
};

}  // namespace wharfside
