/*
 * Checks how dock items get their running flags, and how an item's path is resolved to an
 * application. A pass collects a snapshot of the running applications and the items' resolved
 * paths on a worker, then compares the docks' elements with it and publishes those whose flags
 * differ. Most tracker tests hold the worker's jobs in a queue and move time by hand, so they can
 * look at the state between the start of a pass and its end. The simulated list of applications
 * has to change before the tracker is told or polled, since a pass reads that list.
 */
#include <gtest/gtest.h>

#include "DockViewTestSupport.h"
#include "DockWorld.h"
#include "dock/items/ApplicationResolution.h"
#include "dock/items/DockItemsModel.h"
#include "dock/items/RunningAppsTracker.h"
#include "platform/JsonCoding.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside {
namespace {

using testing::Folder;
using Snapshot = RunningAppsTracker::Snapshot;

// The index has to name an item: a widget has no item to dereference, and an index past the end
// throws.
bool runs(const std::vector<DockElement>& elements, std::size_t index) {
    return elements.at(index).item()->isRunning;
}

// The matching rules are tested on the two static steps alone, with no tracker, timer or worker.
TEST(RunningAppsTracker, MarksItemsByDesktopIdOrByResolvedPath) {
    Folder folder;
    testing::writeApplicationEntry(folder / "real.desktop", "Real");
    std::filesystem::create_symlink(folder / "real.desktop", folder / "link.desktop");
    // One application is known by its id alone, the other by a path alone. The second argument
    // lists the items' paths to resolve; both lead to real.desktop, which is how the link and its
    // target come to match the same application.
    const Snapshot snapshot = RunningAppsTracker::collect(
        {{std::string("org.example.Mail"), std::nullopt}, {std::nullopt, (folder / "link.desktop").string()}},
        {(folder / "link.desktop").string(), (folder / "real.desktop").string()});

    DockItem byId("Mail", "/elsewhere/mail.desktop", DockItemType::application, "org.example.Mail");
    DockItem throughLink("Link", (folder / "link.desktop").string(), DockItemType::application);
    DockItem atTarget("Real", (folder / "real.desktop").string(), DockItemType::application, "unknown.id");
    DockItem folderItem("Folder", (folder / "real.desktop").string(), DockItemType::folder);
    DockItem idle("Idle", "/elsewhere/idle.desktop", DockItemType::application, "org.example.Idle");
    // Starts with a wrong flag, so the pass has to clear flags as well as set them.
    idle.isRunning = true;
    const AnyDockWidget spacer(SpacerWidget{Uuid::generate(), SpacerConfiguration{}});

    // The result is an optional: it holds the whole list when at least one flag differs, and is
    // empty when there is nothing to publish.
    const auto updated = RunningAppsTracker::updatedElements(
        {byId, throughLink, atTarget, folderItem, idle, spacer}, snapshot);
    ASSERT_TRUE(updated);
    EXPECT_TRUE(runs(*updated, 0)) << "by desktop id, wherever its path points";
    EXPECT_TRUE(runs(*updated, 1)) << "through the symbolic link";
    EXPECT_TRUE(runs(*updated, 2)) << "an unknown id falls through to the path";
    EXPECT_TRUE(runs(*updated, 3)) << "folders take the same tests";
    EXPECT_FALSE(runs(*updated, 4));
    EXPECT_TRUE(updated->at(5).isWidget());

    EXPECT_FALSE(RunningAppsTracker::updatedElements(*updated, snapshot)) << "nothing to change";
    EXPECT_FALSE(RunningAppsTracker::updatedElements({}, snapshot));

    // A path the worker did not resolve is taken as written, never looked up here.
    std::filesystem::create_symlink(folder / "real.desktop", folder / "later.desktop");
    // The link does lead to the running application, but the snapshot was made before it existed.
    // Compared as written, later.desktop matches nothing, the flag stays false and no list comes
    // back.
    const DockItem later("Later", (folder / "later.desktop").string(), DockItemType::application);
    EXPECT_FALSE(RunningAppsTracker::updatedElements({later}, snapshot));
}

// One dock with one editor item, and a tracker whose worker is a plain queue. Work handed over
// stays in the queue until runWorker is called, which is how a test sees a pass in flight.
struct TrackerFixture {
    TrackerFixture()
        : model(std::vector<DockElement>{
              DockItem("Editor", "/opt/editor.desktop", DockItemType::application, "org.example.Editor")}),
          tracker(
              applications, scheduler,
              [this] {
                  // Built at each call, so a test can flip busy between the start of a pass and
                  // its end.
                  return std::vector<RunningAppsTracker::TrackedDock>{{&model, busy}};
              },
              [this](std::function<void()> work) { queued.push_back(std::move(work)); }) {
        QObject::connect(&model, &DockItemsModel::elementsChanged, [this] { ++publications; });
    }
    void runWorker() {
        // The queue is emptied before its jobs run, so a job queued meanwhile waits for the next
        // call and does not upset the loop.
        auto work = std::move(queued);
        for (auto& w : work) w();
        // Also runs what is due on the scheduler by now, without moving time forwards.
        scheduler.runPending();
    }
    bool editorRuns() const { return model.elements()[0].item()->isRunning; }
    // An application starts; the tracker hears of it only when told.
    platform::RunningApplication start(int pid, const std::string& desktopId = "org.example.Editor.desktop") {
        platform::RunningApplication app;
        app.pid = pid;
        // Applications report their id with the .desktop suffix while the editor item carries
        // org.example.Editor without it; the tracker has to match the two forms.
        app.desktopId = desktopId;
        applications.startRunning(app);
        return app;
    }
    void startEditor(int pid) { tracker.applicationDidLaunch(start(pid)); }

    // Members are built in this order and destroyed in reverse. The tracker comes after the
    // scheduler, applications, model, flag and queue that it reaches through references and
    // callbacks, so they outlive it.
    platform::sim::ManualScheduler scheduler;
    platform::SimApplications applications;
    DockItemsModel model;
    bool busy = false;
    std::vector<std::function<void()>> queued;
    RunningAppsTracker tracker;
    int publications = 0;
};

TEST(RunningAppsTracker, LaunchAndTerminateReportsRefreshAtOnce) {
    TrackerFixture t;
    t.startEditor(7);
    ASSERT_EQ(t.queued.size(), 1u) << "the launch started a pass";
    EXPECT_TRUE(t.tracker.isUpdating());
    t.runWorker();
    EXPECT_TRUE(t.editorRuns());
    EXPECT_FALSE(t.tracker.isUpdating());
    EXPECT_EQ(t.publications, 1);

    t.tracker.refresh();
    t.runWorker();
    EXPECT_EQ(t.publications, 1) << "a dock whose flags are right is not republished";

    // The list has to lose the application first: the report only prompts a pass, and the pass
    // reads the list.
    t.applications.stopRunning(7);
    t.tracker.applicationDidTerminate({7, std::string("org.example.Editor.desktop"), "", "", "", ""});
    t.runWorker();
    EXPECT_FALSE(t.editorRuns());
}

TEST(RunningAppsTracker, PassesDoNotOverlapAndWaitForDragsToEnd) {
    TrackerFixture t;
    // Even with no application running the first refresh starts a pass, since there is no snapshot
    // yet.
    t.tracker.refresh();
    t.startEditor(7);  // arrives while the first pass is in flight
    EXPECT_EQ(t.queued.size(), 1u);

    // The dock becomes busy after the pass has started. The pass must still come to its end, or
    // the tracker would count as updating and hold back later ones.
    t.busy = true;
    t.runWorker();
    EXPECT_FALSE(t.tracker.isUpdating());
    t.tracker.refresh();
    EXPECT_TRUE(t.queued.empty()) << "skipped while a dock is dragged";
    EXPECT_FALSE(t.tracker.isUpdating());

    t.busy = false;
    // The launch reported during the first pass has not reached the dock yet; this refresh picks
    // it up.
    t.tracker.refresh();
    t.runWorker();
    EXPECT_TRUE(t.editorRuns());
}

// Each tick below finds another application running, so that it has a pass to start.
TEST(RunningAppsTracker, PollsOnOneTimer) {
    TrackerFixture t;
    t.tracker.startTracking(3.0);
    // Starting again replaces the interval and its timer. The first tick is now due at 1.9 + 0.1 =
    // 2 s.
    t.tracker.startTracking(2.0);
    t.scheduler.advance(1.9);
    EXPECT_TRUE(t.queued.empty()) << "no pass at once";
    t.scheduler.advance(0.1);
    EXPECT_EQ(t.queued.size(), 1u);
    t.runWorker();
    t.start(11, "org.example.Mail.desktop");
    // Three seconds have passed since the start, when the first timer would have fired; the next
    // tick of the second one is due at 4 s.
    t.scheduler.advance(1.0);
    EXPECT_TRUE(t.queued.empty()) << "the replaced 3 s timer does not fire";
    t.scheduler.advance(1.0);
    EXPECT_EQ(t.queued.size(), 1u);
    t.runWorker();
    // Left unreported, so that a poll still alive after the stop would find it and queue a pass.
    t.start(12, "org.example.Notes.desktop");
    t.tracker.stopTracking();
    t.scheduler.advance(10);
    EXPECT_TRUE(t.queued.empty());
}

// Where every start and end is announced, the poll takes in the list as it was at start and then
// runs only to catch up on a refresh it had to pass over; elsewhere it runs on and finds what
// nobody announced. A record changed in place is announced apart.
TEST(RunningAppsTracker, AnIdleDesktopThatAnnouncesEveryChangeIsNotPolled) {
    for (const bool announces : {false, true}) {
        SCOPED_TRACE(announces ? "announced" : "not announced");
        TrackerFixture t;
        // Set before tracking starts, since it decides whether the poll goes on after its first
        // look.
        t.applications.announces = announces;
        t.tracker.startTracking(3.0);
        t.start(7);  // before the tracker listens
        t.scheduler.advance(3.0);
        ASSERT_EQ(t.queued.size(), 1u) << "the first poll takes in what runs";
        t.runWorker();
        EXPECT_TRUE(t.editorRuns());
        // With announcements no timer is left waiting; without them the next poll is already
        // scheduled.
        EXPECT_EQ(t.scheduler.pendingCount(), announces ? 0u : 1u);

        // Ended while a dock is dragged: passed over, and caught up on once the drag is over.
        t.busy = true;
        t.applications.stopRunning(7);
        t.tracker.applicationDidTerminate({7, std::string("org.example.Editor.desktop"), "", "", "", ""});
        EXPECT_TRUE(t.queued.empty());
        t.busy = false;
        // With announcements the timer had stopped, so the refresh passed over has to start it
        // again, or the ended application would keep its flag.
        t.scheduler.advance(3.0);
        ASSERT_EQ(t.queued.size(), 1u);
        t.runWorker();
        EXPECT_FALSE(t.editorRuns());
        EXPECT_EQ(t.scheduler.pendingCount(), announces ? 0u : 1u);
        // Tracking is not the same as having a timer: it stays on while the tracker relies on
        // announcements alone.
        EXPECT_TRUE(t.tracker.isTracking());

        t.start(8);
        // The signal starts a pass with no time going by; in the other run only the next tick can
        // find the application.
        if (announces)
            emit t.applications.runningApplicationsChanged();
        else
            t.scheduler.advance(3.0);
        ASSERT_EQ(t.queued.size(), 1u);
        t.runWorker();
        EXPECT_TRUE(t.editorRuns());

        t.tracker.stopTracking();
        EXPECT_FALSE(t.tracker.isTracking());
        EXPECT_EQ(t.scheduler.pendingCount(), 0u);
    }
}

// The poll of an idle desktop finds the same applications and the same items: it starts no pass and
// publishes nothing. New or changed items still get their flags from the snapshot already made.
TEST(RunningAppsTracker, APollThatFindsNothingNewDoesNoWork) {
    TrackerFixture t;
    t.startEditor(7);
    t.runWorker();
    ASSERT_TRUE(t.editorRuns());
    ASSERT_EQ(t.publications, 1);

    t.tracker.refresh();
    EXPECT_TRUE(t.queued.empty()) << "nothing changed: no pass on the worker";
    EXPECT_EQ(t.publications, 1);
    EXPECT_FALSE(t.tracker.isUpdating());

    const DockItem added("Second Editor", "/opt/editor-2.desktop", DockItemType::application,
                         "org.example.Editor");
    // The item is copied with its flag cleared and set again beside a new one with the same id.
    // Both flags are then wrong although the list of applications is unchanged.
    DockItem stale = *t.model.elements()[0].item();
    stale.isRunning = false;
    t.model.setElements({stale, added});
    t.tracker.refresh();
    EXPECT_TRUE(t.queued.empty()) << "the same applications run: the kept snapshot serves";
    EXPECT_TRUE(runs(t.model.elements(), 0)) << "a flag changed behind the tracker's back is put right";
    EXPECT_TRUE(runs(t.model.elements(), 1)) << "an added item gets its flag";

    t.applications.stopRunning(7);
    t.tracker.refresh();
    EXPECT_EQ(t.queued.size(), 1u) << "another list of applications takes a pass";
    t.runWorker();
    EXPECT_FALSE(runs(t.model.elements(), 0));
    EXPECT_FALSE(runs(t.model.elements(), 1));
}

// An item's path is resolved on the worker, never in the pass on the main thread: one added while
// the same applications run takes a pass of its own when an application runs by its path.
TEST(RunningAppsTracker, ItemsPathsAreResolvedOnTheWorker) {
    Folder folder;
    testing::writeApplicationEntry(folder / "editor.desktop", "Editor");
    std::filesystem::create_symlink(folder / "editor.desktop", folder / "alias.desktop");
    TrackerFixture t;
    // Takes the place of the fixture's editor item, so editorRuns now reads the flag of the link.
    t.model.setElements({DockItem("Alias", (folder / "alias.desktop").string(), DockItemType::application)});
    platform::RunningApplication app;
    app.pid = 5;
    // The application gives no desktop id, so only its path can match, and the item's link has to
    // be resolved for that.
    app.executable = folder / "editor.desktop";
    t.applications.startRunning(app);
    t.tracker.refresh();
    ASSERT_EQ(t.queued.size(), 1u);
    t.runWorker();
    EXPECT_TRUE(t.editorRuns()) << "through its link, resolved on the worker";

    // The list of applications stays the same, but this path is not in the kept snapshot, so that
    // snapshot cannot serve the new item.
    std::filesystem::create_symlink(folder / "editor.desktop", folder / "second.desktop");
    t.model.setElements(
        {*t.model.elements()[0].item(),
         DockItem("Second", (folder / "second.desktop").string(), DockItemType::application)});
    t.tracker.refresh();
    ASSERT_EQ(t.queued.size(), 1u) << "the new item's path is resolved on the worker";
    // Until the worker has resolved the path the new item stays unmarked, even though its
    // application runs.
    EXPECT_FALSE(runs(t.model.elements(), 1));
    t.runWorker();
    EXPECT_TRUE(runs(t.model.elements(), 1));
}

// The docks come from the delegate here, and the worker runs its job on the spot, so the flags can
// be checked as soon as refresh returns.
TEST(RunningAppsTracker, FollowsTheDelegatesDocksAndWaitsWhileOneIsDragged) {
    testing::DockWorld world;
    const DockItem editor("Editor", "/opt/editor.desktop", DockItemType::application, "org.example.Editor");
    auto& first = world.addDock({editor});
    auto& second = world.addDock({DockItem(editor.name, editor.path, editor.type, editor.bundleID)});
    platform::sim::ManualScheduler scheduler;
    platform::SimApplications applications;
    RunningAppsTracker tracker(
        applications, scheduler, [&world] { return RunningAppsTracker::delegateDocks(world.context); },
        [](std::function<void()> work) { work(); });
    platform::RunningApplication app;
    app.pid = 9;
    app.desktopId = "org.example.Editor.desktop";
    applications.startRunning(app);

    // The second dock is dragged and the first is checked: one busy dock holds back the flags of
    // both.
    second.window->isDragging = true;
    tracker.refresh();
    EXPECT_FALSE(first.model->items()[0].isRunning) << "no dock changes while one is dragged";
    second.window->isDragging = false;
    // Reordering icons inside a dock holds the pass back just as dragging its window does.
    second.state->setIsReordering(true);
    tracker.refresh();
    EXPECT_FALSE(first.model->items()[0].isRunning);
    second.state->setIsReordering(false);
    tracker.refresh();
    EXPECT_TRUE(first.model->items()[0].isRunning);
    EXPECT_TRUE(second.model->items()[0].isRunning);
}

// The path is tried first and the desktop id serves only as a fallback. The result is empty when
// neither leads to an application.
TEST(ApplicationResolution, SymbolicLinksToApplicationsKeepTheirOwnPath) {
    Folder folder;
    testing::writeApplicationEntry(folder / "tool.desktop", "Tool");
    std::filesystem::create_symlink(folder / "tool.desktop", folder / "alias.desktop");
    // A valid desktop entry, but of type Link and not Application, so the file exists and still
    // does not count as an application.
    testing::write(folder / "notes.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.com/\n");
    platform::SimApplications applications;
    platform::InstalledApplication installed;
    installed.id = "org.example.Tool.desktop";
    installed.file = folder / "tool.desktop";
    applications.setInstalled({installed});

    using ApplicationResolution::resolveApplicationPath;
    // The link is checked through to its target, yet the path that comes back is the link's own.
    EXPECT_EQ(resolveApplicationPath((folder / "alias.desktop").string(), std::nullopt, applications),
              (folder / "alias.desktop").string());
    EXPECT_EQ(resolveApplicationPath((folder / "notes.desktop").string(), "org.example.Tool", applications),
              (folder / "tool.desktop").string())
        << "a path that holds no application falls back to the installed one";
    EXPECT_FALSE(resolveApplicationPath((folder / "notes.desktop").string(), std::nullopt, applications));
    EXPECT_FALSE(resolveApplicationPath((folder / "notes.desktop").string(), "", applications));
    // Here both ways fail: nothing lies at the path, and no installed application has the id.
    EXPECT_FALSE(resolveApplicationPath("/gone.desktop", "org.example.Unknown", applications));
}

}  // namespace
}  // namespace wharfside
