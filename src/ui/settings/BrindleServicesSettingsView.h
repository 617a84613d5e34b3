#pragma once

#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "diagnostics/DiagnosticsExport.h"
#include "platform/Date.h"
#include "services/ShelfCloudSyncLog.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/SettingsStatusPill.h"

class QPushButton;
class QVBoxLayout;

namespace wharfside {

class BrindleServicesCoordinator;

// What the support report of the account page reaches: where to save, how to write, the warning
// shown when writing fails, the file manager, the shelf's sync log and the clock.
struct BrindleServicesDiagnosticsDownload {
    static constexpr const char* kTitle = "Download Brindle Services Diagnostics";
    static constexpr const char* kProposedName = "Wharfside-Brindle-Services-Diagnostics.txt";

    DiagnosticsSaveChooser chooser;
    DiagnosticsFileAccess access = DiagnosticsFileAccess::standard();
    std::function<void(const QString& message, const QString& informativeText)> warn;
    std::function<void(const std::filesystem::path& file)> reveal;
    ShelfCloudSyncLog syncLog;
    std::function<Date()> now;

    // The program's own: the file dialog, a warning box, no reveal.
    static BrindleServicesDiagnosticsDownload standard();
};

// The Brindle Services page of the settings window: whether Wharfside is connected, the browser
// sign-in, who is signed in and the storage plan, the dashboard, refresh and sign-out, and the
// support report. It keeps no account state: everything shown is drawn again from the coordinator
// after each change it announces, one turn of the event loop later, so a button that starts a change
// is never removed while it is being pressed.
class BrindleServicesSettingsView : public SettingsPage {
    Q_OBJECT

  public:
    BrindleServicesSettingsView(BrindleServicesCoordinator& brindle,
                                BrindleServicesDiagnosticsDownload download, QWidget* parent = nullptr);

    // Draws the page for the coordinator's present state now.
    void render();

    // The pill's state for the coordinator's flags.
    static SettingsStatusPill::Status pillStatus(const BrindleServicesCoordinator& brindle);

    // Asks where to save, then writes the report there and shows it in the file manager; a cancelled
    // dialog reads and writes nothing, a failed write shows a warning.
    static void downloadDiagnostics(const BrindleServicesCoordinator& coordinator,
                                    const BrindleServicesDiagnosticsDownload& download);
    // The report: the sign-in events as given and the sync log's last 48 hours, which are read
    // (and older entries dropped from the log files) under the log's lock.
    static std::string diagnosticsReport(const std::vector<std::string>& authEventLines, Date now,
                                         const ShelfCloudSyncLog& syncLog);

  private:
    QWidget* connectionBlock(QWidget* parent);
    QWidget* signInBlock(QWidget* parent);
    QWidget* userBlock(QWidget* parent);
    QWidget* storageBlock(QWidget* parent);
    QWidget* actionsRow(QWidget* parent);
    QWidget* diagnosticsRow(QWidget* parent);

    BrindleServicesCoordinator& brindle_;
    BrindleServicesDiagnosticsDownload download_;
    SettingsStatusPill* pill_ = nullptr;
    QWidget* headerRow_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QTimer renderLater_;
};

}  // namespace wharfside
