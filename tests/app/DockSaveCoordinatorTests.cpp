// The debounced save: one write per burst, nothing while dragging, recovery mode, the failure alert.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/DockSaveCoordinator.h"
#include "model/DockNotifications.h"
#include "platform/Log.h"

namespace wharfside::testing {
namespace {

DockDataV5 oneDock(const std::string& name) {
    DockDataV5 data;
    DockDataV5::DockConfiguration dock;
    // The id and the dates are fixed, so two snapshots differ only in the name they are given.
    dock.id = *Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    dock.metadata = {name, at("2024-05-01T10:00:00Z"), at("2024-05-01T10:00:00Z")};
    dock.appearance.iconSize = 45;
    dock.behavior.mode = {"floating"};
    dock.behavior.collapse.mode = "none";
    data.docks.push_back(dock);
    return data;
}

// Runs the coordinator against a real store in a test folder and a clock that moves only when a
// test advances it. The drag flag, the dock's name and the counters are plain members that a test
// reads or changes between steps.
class SaveCoordination : public ::testing::Test {
  protected:
    SaveCoordination() : store(fixture.makeStore()) {}

    // Builds the coordinator on first use and returns the same one afterwards, so a pending save
    // survives between calls. Its callbacks read `dragging` and `name` when they are called, which
    // lets a test change either while a save is waiting.
    DockSaveCoordinator& coordinator() {
        if (!coordinator_)
            coordinator_ = std::make_unique<DockSaveCoordinator>(DockSaveCoordinator::Collaborators{
                store, scheduler, notifications, alerts, [this] { return dragging; },
                [this] {
                    // Counts how often the coordinator asks for the docks. A count of zero means
                    // that a save was stopped before it collected anything.
                    ++snapshots;
                    return oneDock(name);
                },
                [this] { ++importExportOpened; }});
        return *coordinator_;
    }
    std::string primaryText() { return readText(fixture.primary()); }

    StoreFixture fixture;
    // Made from the fixture, so it has to stay declared after it.
    DockPersistenceManager store;
    platform::sim::ManualScheduler scheduler;
    platform::NotificationCenter notifications;
    RecordingAlertPresenter alerts;
    bool dragging = false;
    int snapshots = 0;
    int importExportOpened = 0;
    std::string name = "Dock 1";
    // Declared last so that it is destroyed first, ahead of the store, the scheduler and the
    // others it was built with.
    std::unique_ptr<DockSaveCoordinator> coordinator_;
};

TEST_F(SaveCoordination, ABurstOfChangesWritesOnceHalfASecondAfterTheLast) {
    CenterNotificationRecorder changes(notifications, {DockNotifications::dockConfigurationChanged});
    for (int i = 0; i < 10; ++i) {
        coordinator().scheduleSaveDocks(true);
        scheduler.advance(0.03);
    }
    // The last change came at 0.27 s; nothing is written until 0.77 s.
    scheduler.advance(0.49 - 0.03);
    // The ten steps brought the clock to 0.30 s and the advance of 0.46 brings it to 0.76, just
    // short of the deadline.
    EXPECT_EQ(snapshots, 0);
    EXPECT_FALSE(std::filesystem::exists(fixture.primary()));
    // The clock passes to 0.78 s, beyond the deadline at 0.77.
    scheduler.advance(0.02);
    EXPECT_EQ(snapshots, 1);
    EXPECT_NE(primaryText().find("\"Dock 1\""), std::string::npos);
    // Only the write is merged; each of the ten changes is still announced.
    EXPECT_EQ(changes.posted().size(), 10u);
    // Five idle seconds show that the timer does not repeat.
    scheduler.advance(5);
    EXPECT_EQ(snapshots, 1);
}

// The save armed at 0 s is due at 0.5. The drag starts at 0.3, and from then on a new request, a
// direct save and the timer itself all come to nothing.
TEST_F(SaveCoordination, NothingIsArmedOrWrittenWhileADockIsDragged) {
    CenterNotificationRecorder changes(notifications, {DockNotifications::dockConfigurationChanged});
    coordinator().scheduleSaveDocks(true);  // armed before the drag
    scheduler.advance(0.3);
    dragging = true;
    coordinator().scheduleSaveDocks(true);
    EXPECT_EQ(changes.posted().size(), 1u) << "the change during the drag is not announced";
    // A direct call does not get round the drag either.
    coordinator().saveDocks();
    // The earlier timer still fires, and its save is skipped while the drag goes on.
    scheduler.advance(0.2);
    EXPECT_EQ(snapshots, 0);
    EXPECT_FALSE(std::filesystem::exists(fixture.primary()));
    EXPECT_THROW(coordinator().ensureNoDockIsDragging(), DockAutomationError);
    // The request during the drag armed nothing: once the drag ends, no save is left waiting.
    dragging = false;
    scheduler.advance(5);
    EXPECT_EQ(snapshots, 0);
}

// A flush takes its snapshot when it is called, so it writes the name as it is then and not as it
// was when the save was scheduled.
TEST_F(SaveCoordination, FlushWritesAtOnceAndCancelsThePendingSave) {
    coordinator().flushPendingSave();  // nothing pending: still writes
    EXPECT_EQ(snapshots, 1);
    coordinator().scheduleSaveDocks(true);
    name = "Renamed";
    coordinator().flushPendingSave();
    EXPECT_EQ(snapshots, 2);
    EXPECT_NE(primaryText().find("\"Renamed\""), std::string::npos);
    // One second is twice the delay, so a timer that had not been cancelled would have raised the
    // count to 3.
    scheduler.advance(1);
    EXPECT_EQ(snapshots, 2);
}

// The primary file holds text that cannot be read as JSON, and it must stay byte for byte while
// the flag is set. The docks go to the recovery file instead.
TEST_F(SaveCoordination, RecoveryModeWritesTheSideFileAndLeavesThePrimaryAlone) {
    writeText(fixture.primary(), "{ not json");
    coordinator().persistenceDisabledDueToRecovery = true;
    platform::LogCapture log;
    coordinator().scheduleSaveDocks(true);
    scheduler.advance(0.5);
    EXPECT_EQ(primaryText(), "{ not json");
    EXPECT_NE(readText(fixture.recovery()).find("\"Dock 1\""), std::string::npos);
    EXPECT_TRUE(log.contains(
        "Recovery mode active; saved dock state to recovery side file instead of primary configuration"));
    EXPECT_EQ(coordinator().flushPendingSaveForAutomation(), DockSaveCoordinator::kRecoveryTarget);
    // The flag is looked at on each save, so clearing it sends the next one to the primary file
    // without a new coordinator.
    coordinator().persistenceDisabledDueToRecovery = false;
    EXPECT_EQ(coordinator().flushPendingSaveForAutomation(), DockSaveCoordinator::kPrimaryTarget);
}

TEST_F(SaveCoordination, AutomationFlushDuringADragFailsAndKeepsTheTimer) {
    coordinator().scheduleSaveDocks(true);
    dragging = true;
    try {
        coordinator().flushPendingSaveForAutomation();
        // Reached only when nothing was thrown; without it a flush that went through would pass
        // unnoticed.
        FAIL() << "expected an automation error";
    } catch (const DockAutomationError& error) {
        EXPECT_STREQ(error.what(), "Finish dragging the dock before changing its configuration");
        EXPECT_EQ(DockAutomationError::code, 1);
        EXPECT_STREQ(DockAutomationError::domain, "Wharfside.Automation");
    }
    // The refused flush must leave the timer in place, or the change made before the drag would
    // never be written.
    EXPECT_TRUE(coordinator().isSavePending());
    dragging = false;
    EXPECT_EQ(coordinator().flushPendingSaveForAutomation(), DockSaveCoordinator::kPrimaryTarget);
    EXPECT_FALSE(coordinator().isSavePending());
}

TEST_F(SaveCoordination, AFailingSaveAlertsOncePerRunAfterTheSaveReturned) {
    // A file where the support folder should be makes every write fail.
    std::filesystem::remove_all(fixture.support());
    writeText(fixture.support(), "in the way");
    platform::LogCapture log;
    // The answer 0 presses the first button, "Open Import / Export", which is why its callback is
    // expected to have run once.
    alerts.answers = {0};
    coordinator().saveDocks();
    EXPECT_TRUE(alerts.shown.empty());  // never inside the failing save
    // The alert waits in the scheduler as a separate task, and this runs it.
    scheduler.runPending();
    ASSERT_EQ(alerts.shown.size(), 1u);
    const DockAlert& alert = alerts.shown.front();
    EXPECT_EQ(alert.style, DockAlert::Style::warning);
    EXPECT_EQ(alert.message, "Wharfside Could Not Save Your Docks");
    EXPECT_TRUE(
        alert.informativeText.starts_with("Your dock configuration could not be written to disk, so recent "
                                          "changes may be lost when the app quits. "
                                          "Wharfside will keep retrying automatically.\n\nYou can also "
                                          "export a backup now from Settings > Import / "
                                          "Export.\n\nError: "));
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Open Import / Export", "OK"}));
    EXPECT_EQ(importExportOpened, 1);
    bool logged = false;
    // The message ends with the text of the system's error, so only its beginning is compared.
    for (const auto& record : log.records())
        logged = logged || record.message.starts_with("Failed to save docks: ");
    EXPECT_TRUE(logged);

    // A success in between does not bring the alert back.
    std::filesystem::remove(fixture.support());
    coordinator().saveDocks();
    // The successful save has made this a folder with a file in it, which remove() would refuse to
    // delete.
    std::filesystem::remove_all(fixture.support());
    writeText(fixture.support(), "in the way");
    coordinator().saveDocks();
    scheduler.runPending();
    EXPECT_EQ(alerts.shown.size(), 1u);
}

}  // namespace
}  // namespace wharfside::testing
