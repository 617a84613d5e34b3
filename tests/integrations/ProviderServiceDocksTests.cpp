/*
 * Tests how the service reports docks to a paired consumer and lets that consumer change their
 * visibility. Calls enter through the contract handler or directly on the service, and results
 * come back as return values or as events recorded by the pairing's server. Both the visibility
 * requests and the published events draw on one revision counter, so many expectations depend on
 * the exact order of calls before them. Time is simulated for the publish delay: a test advances
 * the scheduler, then finishes the queued work, before it looks at events. One test uses real
 * threads, because it checks which reads need the main thread.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <future>
#include <stdexcept>

#include "ProviderServiceWorld.h"
#include "model/DockNotifications.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside::testing {
namespace {

namespace docks = parley::contracts::WharfsideDocks;
using docks::DockVisibilityAction;
using docks::DockVisibilityStatus;
using parley::ParleyError;

// The harness base supplies the scheduler, docks, servers, log and service used below; this class
// adds one served pairing and shorthand for talking to it.
class ProviderServiceDocks : public ::testing::Test, public ProviderServiceWorld {
  protected:
    void SetUp() override {
        // The record has to be stored before the start, since events() and the threaded read test
        // look up the server belonging to this same record.
        persistence->stored = {numberedRecord(1)};
        started();
    }
    // The events the served pairing was given, each read back as a snapshot.
    std::vector<docks::WharfsidesSnapshot> events() {
        // The list is cumulative: it holds what the newest server for the record has published so
        // far, so a second event is found at index 1 and not at index 0. Names and payloads are
        // parallel lists, matched by index.
        std::vector<docks::WharfsidesSnapshot> snapshots;
        const auto server = servers.of(numberedRecord(1)).back();
        const auto names = server->published();
        const auto payloads = server->publishedPayloads();
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(names[i], "wharfside.docks.changed");
            snapshots.push_back(payloads[i].decode<docks::WharfsidesSnapshot>());
        }
        return snapshots;
    }
    // A visibility request through the contract, as a consumer sends it.
    docks::SetDockVisibilityResult request(const std::vector<docks::DockVisibilityChange>& changes) {
        // Going through JSON in both directions makes the encoding of requests and outcomes part
        // of what is tested. The limits test calls applyVisibilityChanges directly instead.
        return service
            ->handleContractCall("wharfside.docks.visibility",
                                 parley::JSONValue::encoding(docks::SetDockVisibilityRequest(changes)))
            .decode<docks::SetDockVisibilityResult>();
    }
    void settle() {
        // One simulated second is well past the quarter-second publish delay. The timer has to
        // fire first, because the work it queues is what finishAll then completes.
        world.scheduler.advance(1);
        work.finishAll();
    }
};

TEST_F(ProviderServiceDocks, VisibilityChangesApplyInOrderAndReportEachDock) {
    // These references are used after later addDock calls, so the harness must keep its docks at a
    // fixed address.
    auto& shown = world.addDock();
    auto& hidden = world.addDock();
    hidden.window->isDockVisible = false;
    auto& moving = world.addDock();
    moving.state->setIsDraggingWindow(true);
    const Uuid gone = Uuid::generate();

    // The same dock is toggled twice with another change in between. Applied in order, it goes
    // from visible to hidden and back, which is why outcome 0 reports false and outcome 2 reports
    // true. Merging changes by dock would lose one of the two.
    const auto result = request({{shown.state->id(), DockVisibilityAction::toggle},
                                 {gone, DockVisibilityAction::hide},
                                 {shown.state->id(), DockVisibilityAction::toggle},
                                 {hidden.state->id(), DockVisibilityAction::automatic},
                                 {moving.state->id(), DockVisibilityAction::hide}});
    // The whole batch raises the revision once, not once per change.
    EXPECT_EQ(result.revision, 1);
    ASSERT_EQ(result.outcomes.size(), 5u);
    EXPECT_EQ(result.outcomes[0], docks::DockVisibilityOutcome(
                                      shown.state->id(), DockVisibilityStatus::applied, false, std::nullopt));
    EXPECT_EQ(result.outcomes[1],
              docks::DockVisibilityOutcome(gone, DockVisibilityStatus::notFound, std::nullopt,
                                           "That dock no longer exists in Wharfside."));
    EXPECT_EQ(result.outcomes[2], docks::DockVisibilityOutcome(
                                      shown.state->id(), DockVisibilityStatus::applied, true, std::nullopt));
    EXPECT_EQ(result.outcomes[3], docks::DockVisibilityOutcome(
                                      hidden.state->id(), DockVisibilityStatus::applied, true, std::nullopt));
    // A refused change still reports the dock's present visibility, here true, whereas a dock that
    // was not found has none to report.
    EXPECT_EQ(result.outcomes[4],
              docks::DockVisibilityOutcome(moving.state->id(), DockVisibilityStatus::unavailable, true,
                                           "Dock is being moved"));
    EXPECT_TRUE(shown.window->isDockVisible);
    EXPECT_TRUE(hidden.window->isDockVisible);
    EXPECT_TRUE(moving.window->isDockVisible);
    // The logged number counts changes, not distinct docks: the toggled dock counts twice, and the
    // unknown and refused ones count too.
    EXPECT_TRUE(log.contains("Parley visibility request applied to 5 dock(s)", "Parley"));

    // Every request counts once, also one that found no dock at all.
    EXPECT_EQ(request({{gone, DockVisibilityAction::show}}).revision, 2);
    EXPECT_EQ(request({{shown.state->id(), DockVisibilityAction::hide}}).revision, 3);
    EXPECT_FALSE(shown.window->isDockVisible);
}

TEST_F(ProviderServiceDocks, ARequestHoldsOneToSixtyFourChanges) {
    auto& dock = world.addDock();
    const docks::DockVisibilityChange hide(dock.state->id(), DockVisibilityAction::hide);
    EXPECT_EQ(failureOf([&] { service->applyVisibilityChanges({}); }), ParleyError::invalidMessage);
    EXPECT_EQ(failureOf([&] { service->applyVisibilityChanges(std::vector(65, hide)); }),
              ParleyError::invalidMessage);
    // Both rejected sizes, 0 and 65, leave the revision and the dock untouched, so the size is
    // checked before any change takes effect.
    EXPECT_EQ(service->revision(), 0);
    EXPECT_TRUE(dock.window->isDockVisible);
    // Sixty-four identical changes are within the limit, and each gets its own outcome; duplicates
    // are not collapsed.
    EXPECT_EQ(request(std::vector(64, hide)).outcomes.size(), 64u);
    EXPECT_FALSE(dock.window->isDockVisible);
    std::stop_source gone;
    gone.request_stop();
    // The token is already stopped when the call begins. The revision stays at the 1 left by the
    // accepted batch, so a cancelled request does not count.
    EXPECT_THROW(service->applyVisibilityChanges({hide}, gone.get_token()), parley::CancellationError);
    EXPECT_EQ(service->revision(), 1);
}

TEST_F(ProviderServiceDocks, TheSnapshotIsBoundedAndNamesDocksAndItemsAsTheCompanionSeesThem) {
    DockItem folder("Projects", "/home/u/Projects", DockItemType::folder);
    folder.customVisibleName = "  Work files \n";
    DockItem app("xterm", "/usr/share/applications/xterm.desktop", DockItemType::application, "xterm");
    app.customVisibleName = "Terminal";
    // With the leading slash this path is 512 characters long and is kept. The next one has 513
    // and is reported with no path at all, not a shortened one.
    DockItem longest("long", "/" + std::string(511, 'p'), DockItemType::folder);
    DockItem tooLong("longer", "/" + std::string(512, 'p'), DockItemType::folder);
    DockItem pathless("nowhere", "", DockItemType::application);
    const AnyDockWidget spacer(SpacerWidget{Uuid::generate(), SpacerConfiguration{}});
    // Six special elements plus six plain applications make twelve, more than the eight items a
    // summary lists.
    std::vector<DockElement> twelve{folder, app, longest, tooLong, pathless, spacer};
    for (int i = 0; i < 6; ++i)
        twelve.push_back(DockItem("app" + std::to_string(i), "/a", DockItemType::application));
    auto& first = world.addDock(twelve, [](DockState& s) {
        s.setCustomName(" \t ");
        s.setPinnedEdge(std::nullopt);
    });
    world.addDock({}, [](DockState& s) {
        s.setCustomName(" Work ");
        s.setPinnedEdge(DockEdge::left);
    });
    // This adds 28 docks, so with the two before and the one after there are 31, above the 24 a
    // snapshot carries.
    for (int i = 2; i < 30; ++i) world.addDock();
    auto& bare = world.addDock({}, {}, Rect(0, 0, 200, 100), true);
    world.delegate.models.erase(bare.state->id());

    const auto snapshot = service->makeSnapshot();
    EXPECT_EQ(snapshot.sessionID, service->sessionID());
    EXPECT_EQ(snapshot.revision, 0);
    EXPECT_EQ(snapshot.generation, docks::WharfsideGeneration::wharfSide4);
    EXPECT_EQ(snapshot.appVersion, "4.2");
    ASSERT_EQ(snapshot.docks.size(), 24u);
    const auto& summary = snapshot.docks[0];
    EXPECT_EQ(summary.id, first.state->id());
    EXPECT_EQ(summary.name, "Unnamed Dock");
    EXPECT_TRUE(summary.isVisible);
    EXPECT_TRUE(summary.isEnabled);
    EXPECT_EQ(summary.position, std::nullopt);
    // The count covers all twelve items although only the first eight are listed, so a consumer
    // can tell that the list was cut.
    EXPECT_EQ(summary.itemCount, 12);
    ASSERT_EQ(summary.items.size(), 8u);
    EXPECT_EQ(summary.items[0].name, "Work files");
    EXPECT_EQ(summary.items[0].kind, docks::WharfsideItemKind::folder);
    // The custom name "Terminal" is ignored for an application, while the folder above is shown
    // under its trimmed custom name.
    EXPECT_EQ(summary.items[1].name, "xterm");
    EXPECT_EQ(summary.items[1].kind, docks::WharfsideItemKind::application);
    EXPECT_EQ(summary.items[1].bundleID, "xterm");
    EXPECT_EQ(summary.items[2].path, "/" + std::string(511, 'p'));
    EXPECT_EQ(summary.items[3].path, std::nullopt);
    EXPECT_EQ(summary.items[4].path, std::nullopt);
    EXPECT_EQ(summary.items[5],
              docks::WharfsideItemSummary(spacer.id(), "Spacer", docks::WharfsideItemKind::widget,
                                          std::nullopt, std::nullopt, "arrow.left.and.right"));
    EXPECT_EQ(snapshot.docks[1].name, "Work");
    EXPECT_EQ(snapshot.docks[1].position, docks::WharfsidePosition::left);

    // Read and observe answer with it; a dock without a model counts no items.
    world.delegate.primaryWindows.erase(world.delegate.primaryWindows.begin() + 1,
                                        world.delegate.primaryWindows.end() - 1);
    // Only the first and the last window remain after the erase. The last belongs to the dock
    // without a model, which the limit of 24 had kept out of the earlier snapshot.
    const auto read = service->handleContractCall("wharfside.docks.observe", parley::JSONValue::null())
                          .decode<docks::WharfsidesSnapshot>();
    ASSERT_EQ(read.docks.size(), 2u);
    EXPECT_EQ(read.docks[1].itemCount, 0);
    EXPECT_TRUE(read.docks[1].items.empty());
}

TEST_F(ProviderServiceDocks, ReadsFromTheProviderNeedTheMainThreadOnlyAfterTheDocksChange) {
    auto& dock = world.addDock({}, [](DockState& s) { s.setCustomName("Work"); });
    const auto handler = servers.of(numberedRecord(1)).back()->settings.handler;
    const auto read = [handler] {
        // The async policy is essential: a deferred task would never become ready in wait_for, and
        // would run on the thread that waits for it.
        return std::async(std::launch::async, [handler] {
            return handler("wharfside.docks.read", parley::JSONValue::null(), {})
                .decode<docks::WharfsidesSnapshot>();
        });
    };
    // Waits in one-millisecond slices and runs the Qt event loop between them. A plain get() here
    // would block the main thread while the worker waits for that thread to build the snapshot.
    const auto pumped = [](std::future<docks::WharfsidesSnapshot>& answer) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            if (std::chrono::steady_clock::now() > until) throw std::runtime_error("no answer");
            QCoreApplication::processEvents();
        }
        return answer.get();
    };
    // The first read has its snapshot built on the main thread.
    auto first = read();
    EXPECT_EQ(pumped(first).docks.at(0).name, "Work");
    // The next ones are answered while the main thread does nothing at all.
    for (int i = 0; i < 8; ++i) {
        auto next = read();
        // No events are processed during this wait, so an answer can only come from a snapshot
        // that is already there.
        ASSERT_EQ(next.wait_for(std::chrono::seconds(20)), std::future_status::ready) << i;
        EXPECT_EQ(next.get().docks.at(0).name, "Work");
    }
    // One read built on the main thread plus eight answered without it: both kinds count as calls.
    EXPECT_EQ(service->callCount(), 9);

    // A change of the docks (its notification) and a visibility request (its revision): the next read
    // shows each.
    dock.state->setCustomName("Renamed");
    platform::NotificationCenter::shared().post(DockNotifications::dockConfigurationChanged);
    auto renamed = read();
    EXPECT_EQ(pumped(renamed).docks.at(0).name, "Renamed");
    const auto result = request({{dock.state->id(), DockVisibilityAction::hide}});
    auto hidden = read();
    const auto snapshot = pumped(hidden);
    // The revisions are equal because the scheduler is not advanced after the request; the event
    // that follows a request would raise the number by one.
    EXPECT_EQ(snapshot.revision, result.revision);
    EXPECT_FALSE(snapshot.docks.at(0).isVisible);
}

TEST_F(ProviderServiceDocks, ABurstOfDockChangesIsOneEventAQuarterSecondAfterTheLast) {
    world.addDock();
    auto& center = platform::NotificationCenter::shared();
    const char* names[] = {DockNotifications::dockAdded, DockNotifications::dockRemoved,
                           DockNotifications::dockConfigurationChanged,
                           DockNotifications::dockVisibilityChanged, DockNotifications::dockItemsChanged};
    // The posts fall at 0, 0.02, 0.04, 0.06 and 0.08 s, and the loop leaves the clock at 0.10 s.
    // Counted from the last post, the event is due at 0.33 s; counted from the first it would come
    // at 0.25 s.
    for (const char* name : names) {
        center.post(name);
        world.scheduler.advance(0.02);
    }
    // The last came at 0.08 s.
    world.scheduler.advance(0.229);
    // The clock stands at 0.329 s. Finishing the work before the check ensures that an event sent
    // too early would show up here.
    work.finishAll();
    EXPECT_TRUE(events().empty());
    // Now 0.331 s, just past the due time.
    world.scheduler.advance(0.002);
    work.finishAll();
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].revision, 1);
    EXPECT_EQ(events()[0].docks.size(), 1u);
    EXPECT_EQ(service->revision(), 1);

    // Another notification, another event with a higher revision, though nothing visible changed.
    center.post(DockNotifications::dockItemsChanged);
    settle();
    ASSERT_EQ(events().size(), 2u);
    EXPECT_EQ(events()[1].revision, 2);
}

TEST_F(ProviderServiceDocks, AVisibilityRequestIsFollowedByOneEventOneRevisionAbove) {
    auto& dock = world.addDock();
    const auto result = request({{dock.state->id(), DockVisibilityAction::hide}});
    // The settings service's own notification of the change coalesces with the request's.
    settle();
    ASSERT_EQ(events().size(), 1u);
    // The request takes revision 1 and the event takes 2. Had the two notifications not been
    // merged, there would be a second event.
    EXPECT_EQ(events()[0].revision, result.revision + 1);
    EXPECT_FALSE(events()[0].docks[0].isVisible);
}

TEST_F(ProviderServiceDocks, NothingIsPublishedOnceTheStopBegan) {
    world.addDock();
    platform::NotificationCenter::shared().post(DockNotifications::dockAdded);
    // Stops short of the delay, so a publish is still pending when the service is stopped.
    world.scheduler.advance(0.1);
    service->stop();
    settle();
    platform::NotificationCenter::shared().post(DockNotifications::dockAdded);
    // Scheduling directly shows that the stopped service itself refuses to publish, independently
    // of whether it still receives notifications.
    service->schedulePublish();
    settle();
    EXPECT_TRUE(events().empty());
    // An unchanged revision shows that no publish got as far as taking a number.
    EXPECT_EQ(service->revision(), 0);
}

}  // namespace
}  // namespace wharfside::testing
