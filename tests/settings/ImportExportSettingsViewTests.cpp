#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <deque>
#include <functional>

#include "../backup/BackupTestSupport.h"
#include "../support/Spin.h"
#include "PageAlerts.h"
#include "dock/views/DockAlerts.h"
#include "model/DockLayoutBounds.h"
#include "ui/settings/ImportExportSettingsView.h"

namespace wharfside::testing {
namespace {

class ImportExportPage : public BackupFixture {
  protected:
    // The fixed day appears in the proposed export name, and it falls after the dated backups the
    // tests write, so a backup made during a restore sorts ahead of them.
    ImportExportPage() { clock.set(at("2025-03-07T12:00:00Z")); }

    // The services point at fixture members, so the page has to be destroyed before the fixture;
    // the tests hold it in a local variable.
    std::unique_ptr<ImportExportSettingsView> makePage() {
        ImportExportServices services;
        services.backups = service.get();
        services.persistence = &*persistence;
        services.alerts = &alerts;
        // Reads `chosen` when the panel is asked for, so a test can change the answer between
        // clicks on the same page. The request is recorded even when the answer is empty.
        services.chooseSaveLocation = [this](const DiagnosticsSaveRequest& request) {
            requests.push_back(request);
            return chosen;
        };
        services.openFolder = [this](const fs::path& folder) { opened.push_back(folder); };
        // Handed over while the page is built, unlike `chosen`: a test that wants a wizard must
        // set `openWizard` before calling makePage().
        services.openImportWizard = openWizard;
        services.clock = &clock;
        auto page = std::make_unique<ImportExportSettingsView>(services);
        page->resize(700, 900);
        page->show();
        return page;
    }

    // A dated automatic backup of this many docks.
    void writeAutomaticBackup(const std::string& day, int docks) {
        DockDataV5 data;
        // Each dock holds one element, so the dock and element counts of such a backup are equal.
        for (int i = 0; i < docks; ++i) data.docks.push_back(makeDock("Dock " + std::to_string(i), 1));
        write(support() / "Backups" / ("dockState-" + day + ".json"), encodeDockDataV5(data));
    }

    // Whether every action button was disabled when each alert was shown.
    void watchButtonsDuringAlerts(ImportExportSettingsView& page) {
        // Replaces any earlier callback and adds one entry per alert from here on; alerts shown
        // before the call leave none. An entry is true if at least one button was enabled, so
        // false means all were disabled. The search is recursive and takes in the Restore buttons
        // of the list.
        alerts.onAlert = [this, &page] {
            bool anyEnabled = false;
            for (auto* button : page.findChildren<QPushButton*>())
                anyEnabled = anyEnabled || button->isEnabled();
            buttonsEnabledAtAlert.push_back(anyEnabled);
        };
    }

    PageAlerts alerts;
    std::function<void()> openWizard;
    // Empty stands for a cancelled save panel, which is the state every test starts in.
    std::optional<fs::path> chosen;
    std::vector<DiagnosticsSaveRequest> requests;
    std::vector<fs::path> opened;
    std::vector<bool> buttonsEnabledAtAlert;
};

// Counts the lines between rows: one backup gives 0, two give 1. The shape check matters because
// QLabel is a QFrame too and would otherwise be counted.
int dividersIn(QWidget* holder) {
    int count = 0;
    for (auto* frame : holder->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
        if (frame->frameShape() == QFrame::HLine) ++count;
    return count;
}

TEST_F(ImportExportPage, ListsTheAutomaticBackupsNewestFirst) {
    auto page = makePage();
    EXPECT_EQ(page->backupCountLabel()->text(), "0 backups available");
    EXPECT_TRUE(page->emptyBackupsLabel()->isVisible());

    writeAutomaticBackup("20250301", 2);
    // The file was written after the page was built, so the list has to be read again.
    page->refreshButton()->click();
    EXPECT_EQ(page->backupCountLabel()->text(), "1 backup available");
    EXPECT_FALSE(page->emptyBackupsLabel()->isVisible());
    ASSERT_EQ(page->restoreButtons().size(), 1u);
    // Climbs from the button to its row and from there to the holder of all rows, where the
    // dividers are direct children. Another layer of layout widgets would break this.
    EXPECT_EQ(dividersIn(page->restoreButtons()[0]->parentWidget()->parentWidget()), 0);

    writeAutomaticBackup("20250305", 3);
    page->refreshButton()->click();
    EXPECT_EQ(page->backupCountLabel()->text(), "2 backups available");
    ASSERT_EQ(page->automaticBackups().size(), 2u);
    EXPECT_EQ(page->automaticBackups()[0].dockCount, 3);
    EXPECT_EQ(dividersIn(page->restoreButtons()[0]->parentWidget()->parentWidget()), 1);
    // The first 19 characters are exactly the two counts; the text after them is not compared.
    EXPECT_EQ(ImportExportSettingsView::backupDetails(page->automaticBackups()[1]).left(19),
              "2 docks, 2 elements");
}

TEST_F(ImportExportPage, ExportsABackupWhereChosenAndTellsTheCounts) {
    application.live.docks = {makeDock("Work", 2)};
    auto page = makePage();
    watchButtonsDuringAlerts(*page);
    // Given without an extension; the export adds its own, giving "My Backup.wharfsidebackup".
    chosen = out() / "My Backup";
    page->exportBackupButton()->click();
    ASSERT_TRUE(spinUntil([&] { return !page->isProcessing(); }, 60000)) << "written on a worker";

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Export Wharfside Backup");
    EXPECT_EQ(requests[0].proposedName, "wharfside-backup-2025-03-07");
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0], (DockAlert{"Backup Exported",
                                          "Exported 1 dock, 2 elements and 0 custom icons.",
                                          {"OK"},
                                          DockAlert::Style::informational}));
    EXPECT_TRUE(fs::exists(out() / "My Backup.wharfsidebackup"));
    // One alert, shown while the buttons were still disabled; they are enabled again only
    // afterwards, as the checks below confirm.
    EXPECT_EQ(buttonsEnabledAtAlert, std::vector<bool>{false});
    EXPECT_FALSE(page->isProcessing());
    EXPECT_TRUE(page->exportBackupButton()->isEnabled());
}

TEST_F(ImportExportPage, ReportsFailuresAndIgnoresACancelledPanel) {
    auto page = makePage();
    page->exportBackupButton()->click();  // cancelled: no location
    page->exportMoorpostButton()->click();
    ASSERT_TRUE(spinUntil([&] { return !page->isProcessing(); }, 60000)) << "written on a worker";
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_FALSE(page->isProcessing());

    // Now a location is given but there are no live docks, so both exports get past the panel and
    // fail.
    chosen = out() / "Nothing";
    page->exportBackupButton()->click();
    // Clicking a disabled QPushButton does nothing, so the two alerts expected below require this
    // button to be usable right after the first export failed.
    page->exportMoorpostButton()->click();
    ASSERT_TRUE(spinUntil([&] { return !page->isProcessing(); }, 60000)) << "written on a worker";
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(
        alerts.shown[0],
        (DockAlert{
            "Export Failed", "No dock state is available to export.", {"OK"}, DockAlert::Style::critical}));
    EXPECT_EQ(alerts.shown[1].message, "Moorpost Export Failed");
    // A failed export must not leave a partial file behind.
    EXPECT_TRUE(fs::is_empty(out()));
}

TEST_F(ImportExportPage, ExportsAMoorpostPackageOfEveryDock) {
    application.live.docks = {makeDock("Work", 2), makeDock("Play", 1)};
    auto page = makePage();
    chosen = out() / "Share";
    page->exportMoorpostButton()->click();
    ASSERT_TRUE(spinUntil([&] { return !page->isProcessing(); }, 60000)) << "written on a worker";
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Export Moorpost Package");
    EXPECT_EQ(requests[0].proposedName, "Wharfside Moorpost.wharfsideshare");
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "Moorpost Package Exported");
    EXPECT_EQ(alerts.shown[0].informativeText, "Exported 2 docks, 3 elements and 0 icon assets.");
    EXPECT_TRUE(fs::exists(out() / "Share.wharfsideshare"));

    // Widgets of a type this version cannot read go without their settings, and the summary says so.
    auto later = makeDock("Later", 0);
    later.elements = {{makeWidget("com.example.widget.future", "{}")}};
    // The page was built with the earlier two docks; the expected "1 dock, 1 element" shows that
    // an export takes the docks as they are at the click.
    application.live.docks = {later};
    chosen = out() / "Later";
    page->exportMoorpostButton()->click();
    ASSERT_TRUE(spinUntil([&] { return !page->isProcessing(); }, 60000)) << "written on a worker";
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[1].informativeText,
              "Exported 1 dock, 1 element and 0 icon assets. This version of Wharfside cannot "
              "read widgets of the type(s) com.example.widget.future: they are in the package without their "
              "settings.");
}

TEST_F(ImportExportPage, RestoresABackupOverTheRunningDocksOnlyAfterConfirmation) {
    DockDataV5 current;
    current.docks = {makeDock("Current", 1)};
    // Gives the store something to lose: one dock against the two in the backup, so the counts
    // tell which configuration is in place.
    persistence->save(current);
    writeAutomaticBackup("20250301", 2);
    auto page = makePage();
    ASSERT_EQ(page->restoreButtons().size(), 1u);

    // Answers are indices into the alert's buttons, here "Restore" at 0 and "Cancel" at 1.
    alerts.answers = {1};  // Cancel
    page->restoreButtons()[0]->click();
    EXPECT_TRUE(application.applied.empty());
    EXPECT_EQ(persistence->loadDockData().docks.size(), 1u);

    // Installed after the cancelled attempt, so only the next two alerts are recorded.
    watchButtonsDuringAlerts(*page);
    // The first 0 confirms the restore, the second dismisses the message that reports it.
    alerts.answers = {0, 0};
    page->restoreButtons()[0]->click();
    // The cancelled question, the repeated question and the result.
    ASSERT_EQ(alerts.shown.size(), 3u);
    EXPECT_EQ(alerts.shown[1].message, "Restore Backup?");
    EXPECT_EQ(alerts.shown[1].buttons, (std::vector<std::string>{"Restore", "Cancel"}));
    EXPECT_EQ(alerts.shown[1].style, DockAlert::Style::warning);
    ASSERT_EQ(application.applied.size(), 1u);
    EXPECT_EQ(application.applied[0].docks.size(), 2u);
    EXPECT_EQ(persistence->loadDockData().docks.size(), 2u);
    EXPECT_EQ(alerts.shown[2].message, "Backup Restored");
    // The list is newest first and has gained today's entry, so the restored backup of 1 March is
    // now the last one.
    EXPECT_EQ(alerts.shown[2].informativeText,
              "Restored 2 docks from " +
                  ImportExportSettingsView::backupListDate(page->automaticBackups().back().createdAt)
                      .toStdString() +
                  ".");
    // The question comes while the page is still usable; by the time of the result the buttons are
    // disabled.
    EXPECT_EQ(buttonsEnabledAtAlert, (std::vector<bool>{true, false}));
    // The configuration it replaced is kept as today's backup.
    EXPECT_EQ(page->automaticBackups().size(), 2u);
}

// The program's own daily backup of a layout past the bounds comes back as the stored file would open:
// whole, and the message says what of it does not open.
TEST_F(ImportExportPage, ABackupPastTheBoundsIsRestoredAndTheMessageSaysWhatDoesNotOpen) {
    DockDataV5 current;
    current.docks = {makeDock("Current", 1)};
    persistence->save(current);
    DockDataV5 large;
    // Two elements over the limit in one dock, next to a dock within it, so the message has to
    // name the right one.
    large.docks = {makeDock("Large", int(kMaximumElementsPerDock) + 2), makeDock("Small", 1)};
    write(support() / "Backups" / "dockState-20250301.json", encodeDockDataV5(large));
    auto page = makePage();
    alerts.answers = {0, 0};
    page->restoreButtons()[0]->click();
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[1].message, "Backup Restored");
    EXPECT_NE(alerts.shown[1].informativeText.find(
                  "Restored 2 docks from " +
                  ImportExportSettingsView::backupListDate(page->automaticBackups().back().createdAt)
                      .toStdString() +
                  ". The dock \"Large\" has " + std::to_string(kMaximumElementsPerDock + 2) +
                  " items and widgets; Wharfside takes at most " + std::to_string(kMaximumElementsPerDock) +
                  " in one dock. Of \"Large\", the last 2 items and widgets were left out."),
              std::string::npos)
        << alerts.shown[1].informativeText;
    ASSERT_EQ(application.applied.size(), 1u);
    // All the elements reach both the application and the store, including the two the message
    // calls left out; the restore itself does not trim.
    EXPECT_EQ(application.applied[0].docks[0].elements.size(), kMaximumElementsPerDock + 2);
    EXPECT_EQ(persistence->loadDockData().docks[0].elements.size(), kMaximumElementsPerDock + 2);
}

TEST_F(ImportExportPage, TheSharedDockImportOnlyTellsItIsNotReadyAndTheFolderIsRevealed) {
    auto page = makePage();
    // This test leaves `openWizard` empty, which disables the import button.
    EXPECT_FALSE(page->importBackupButton()->isEnabled());  // nothing to open
    page->importSharedDockButton()->click();
    // The second click shows that the notice comes up every time, not just once.
    page->importSharedDockButton()->click();
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[1].message, "Shared dock import is not ready yet");
    EXPECT_TRUE(requests.empty());

    page->revealButton()->click();
    EXPECT_EQ(opened, std::vector<fs::path>{support() / "Backups"});
    EXPECT_TRUE(fs::is_directory(support() / "Backups"));
}

TEST_F(ImportExportPage, ImportOpensTheWizard) {
    // Hides the fixture's list of opened folders; here it counts wizard launches.
    int opened = 0;
    openWizard = [&opened] { ++opened; };
    auto page = makePage();
    ASSERT_TRUE(page->importBackupButton()->isEnabled());
    page->importBackupButton()->click();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(alerts.shown.empty());
}

}  // namespace
}  // namespace wharfside::testing
