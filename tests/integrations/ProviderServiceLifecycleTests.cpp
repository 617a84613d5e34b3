/*
 * Drives the provider service through its start, its stop, incoming messages and contract calls,
 * with fakes for everything outside it. Blocking work is queued in `work` and ends when a test
 * calls finishAll(), so a test can look at, or step into, the time between start() and its
 * completion; started() does both at once. What the service asks of the outside ends up in fields
 * of the fixture, such as companionLookups, hostStops and endpointCalls, which the tests read
 * directly or compare before and after a step. Saved pairings and failures have to be set before
 * the start, which loads them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <future>
#include <thread>

#include "ProviderServiceWorld.h"
#include "model/DockNotifications.h"

namespace wharfside::testing {
namespace {

using parley::ParleyError;

// GoogleTest builds a new fixture for each test, and the world's constructor makes the service, so
// a test begins with one that is built but not started.
class ProviderServiceLifecycle : public ::testing::Test, public ProviderServiceWorld {};

TEST_F(ProviderServiceLifecycle, StartServesTheSavedPairingsAndInstallsTheHost) {
    const auto tidewalk = consumerRecord(1, companionIdentity(), "Tidewalk");
    const auto viewer = consumerRecord(2, parley::AppIdentity{"com.example.viewer", "TEAM123456"}, "Viewer");
    persistence->stored = {tidewalk, viewer};
    // One of the two servers fails, to show that a single bad pairing costs only its own row and
    // not the whole start.
    servers.failing = {viewer.credential.id()};
    int busyChanges = 0;
    QObject::connect(service.get(), &Service::busyChanged, [&] { ++busyChanges; });

    // Only queues the loading: until finishAll() the service is started and busy but not ready.
    service->start();
    EXPECT_TRUE(service->started());
    EXPECT_TRUE(service->busy());
    EXPECT_FALSE(service->isReady());
    work.finishAll();

    EXPECT_TRUE(service->isReady());
    EXPECT_FALSE(service->busy());
    // One change to busy at start() and one back when the work ends; the server that failed adds
    // none.
    EXPECT_EQ(busyChanges, 2);
    EXPECT_EQ(service->startupError(), std::nullopt);
    EXPECT_EQ(service->status(), "");
    ASSERT_EQ(service->integrations().size(), 2u);
    EXPECT_TRUE(service->integrations()[0].isTidewalk);
    EXPECT_EQ(service->integrations()[0].state, ParleyIntegrationRowState::ready);
    EXPECT_EQ(service->integrations()[1].state, ParleyIntegrationRowState::unavailable);
    // Only the pairing that is served has a port.
    ASSERT_EQ(service->endpoints().size(), 1u);
    EXPECT_EQ(service->endpoints().begin()->first, tidewalk.credential.id());
    EXPECT_EQ(hostBundleIDs, std::vector<std::string>{"com.corvane.wharfSide"});
    EXPECT_EQ(service->tideWalkAvailability(), ParleyLibraryAvailability::available);
    // The count is of the pairings loaded, so it is 2 although only one of them is served.
    EXPECT_TRUE(log.contains("parley.provider.restored integrations=2", "Parley"));
    // The served contract, with the observe action as the subscription.
    const auto served = servers.of(tidewalk).back();
    EXPECT_EQ(served->settings.subscriptionAction, "wharfside.docks.observe");
    EXPECT_EQ(served->settings.actions.at("wharfside.docks.visibility"), "wharfside.docks.control");

    // A second start does nothing.
    service->start();
    // Both checks are needed: nothing new is queued, and the one load is still that of the first
    // start.
    EXPECT_EQ(work.pending(), 0u);
    EXPECT_EQ(persistence->loads(), 1);
}

TEST_F(ProviderServiceLifecycle, AFailedStartIsReadyWithItsErrorButServesNothing) {
    persistence->stored = {numberedRecord(1)};
    persistence->loadFailure = ParleyError::credentialLocked;
    started();

    const std::string text = "The desktop's keyring (Secret Service) is locked. Unlock it, then try again.";
    // Ready means that the start has ended, not that it worked; whether it did is told by
    // startupError(), whose text status() repeats after a prefix.
    EXPECT_TRUE(service->isReady());
    EXPECT_FALSE(service->busy());
    EXPECT_EQ(service->startupError(), text);
    EXPECT_EQ(service->status(), "Parley could not start: " + text);
    EXPECT_FALSE(service->hasConnectionHost());
    EXPECT_TRUE(service->endpoints().empty());
    EXPECT_TRUE(service->integrations().empty());
    EXPECT_TRUE(log.contains("parley.provider.restoreFailed error=credentialLocked", "Parley"));
    // Still observing: the companion is looked up again when applications come and go.
    const int lookups = companionLookups;
    // The count is taken after the start, so lookups made by the start itself do not matter: this
    // launch must add exactly one.
    applications.startRunning({4321, "com.brindle.Tidewalk.desktop", "Tidewalk", "", "/opt/tidewalk", ""});
    EXPECT_EQ(companionLookups, lookups + 1);
}

TEST_F(ProviderServiceLifecycle, EarlyMessagesWaitForTheStartAndOnlyFourAreKept) {
    service->start();
    // Five messages for a queue of four: n=5 comes when the queue is full and is dropped, so the
    // earliest are kept, not the latest.
    for (int i = 1; i <= 5; ++i)
        service->handleIncomingURL(
            "parley-spike-provider://integration-connect?n=" + std::to_string(i),
            provedMessage("parley-spike-provider://integration-connect?n=" + std::to_string(i),
                          companionIdentity()));
    EXPECT_EQ(service->queuedMessageCount(), 4u);
    work.finishAll();

    EXPECT_EQ(service->queuedMessageCount(), 0u);
    // No host exists until the start completes; it is then handed the queued messages in the order
    // they came, n=1 to n=4.
    EXPECT_EQ(host().handled, (std::vector<std::string>{"parley-spike-provider://integration-connect?n=1",
                                                        "parley-spike-provider://integration-connect?n=2",
                                                        "parley-spike-provider://integration-connect?n=3",
                                                        "parley-spike-provider://integration-connect?n=4"}));
}

TEST_F(ProviderServiceLifecycle, StopDuringTheStartInstallsNothing) {
    persistence->stored = {numberedRecord(1)};
    service->start();
    // Queued because the start is still pending, so that the stop has a message to discard.
    service->handleIncomingURL("parley-spike-provider://connect", provedMessage("x", companionIdentity()));
    service->stop();
    // The work of the start ends only now, after the stop, and its late result must not bring the
    // service to life.
    work.finishAll();

    EXPECT_FALSE(service->isReady());
    EXPECT_FALSE(service->busy());
    // The host factory was never called, which is stronger than a host that was made and stopped.
    EXPECT_TRUE(hosts.empty());
    EXPECT_TRUE(service->integrations().empty());
    EXPECT_TRUE(service->endpoints().empty());
    EXPECT_EQ(service->queuedMessageCount(), 0u);
    EXPECT_FALSE(log.mentions("parley.provider.restored", "Parley"));
    EXPECT_TRUE(log.contains("parley.provider.stopped", "Parley"));
    // No observer was installed: dock changes publish nothing, launches look nothing up.
    const int lookups = companionLookups;
    // The notification center is shared by the process, so an observer left behind would hear this
    // post and schedule a publication, seen in pendingCount().
    platform::NotificationCenter::shared().post(DockNotifications::dockAdded);
    applications.startRunning({4321, std::nullopt, "x", "", "/bin/x", ""});
    EXPECT_EQ(world.scheduler.pendingCount(), 0u);
    EXPECT_EQ(companionLookups, lookups);

    // For good: neither a start nor a message does anything any more.
    service->start();
    service->handleIncomingURL("parley-spike-provider://connect", provedMessage("y", companionIdentity()));
    EXPECT_EQ(work.pending(), 0u);
    EXPECT_EQ(service->queuedMessageCount(), 0u);
}

TEST_F(ProviderServiceLifecycle, StopEndsEverythingOnceAndLogsOnce) {
    persistence->stored = {numberedRecord(1)};
    started();
    // Fetched before the stop, so that its flag can be read afterwards.
    const auto server = servers.of(numberedRecord(1)).back();
    service->stop();
    // The host is stopped within stop() itself, while the server's flag is looked at only once the
    // queued work has run.
    EXPECT_EQ(hostStops, 1);
    EXPECT_FALSE(service->hasConnectionHost());
    work.finishAll();
    EXPECT_TRUE(server->stopped);
    EXPECT_TRUE(service->endpoints().empty());
    service->stop();
    EXPECT_EQ(work.pending(), 0u);
    const auto messages = log.messages("Parley");
    // Counted rather than looked up with contains(), which would not notice a second line.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "parley.provider.stopped"), 1);
    // Nothing routed after the stop.
    service->handleIncomingURL("parley-spike-provider://connect", provedMessage("z", companionIdentity()));
    EXPECT_TRUE(endpointCalls.empty());
}

TEST_F(ProviderServiceLifecycle, EndpointRequestsAreAnsweredOnlyToTheProvedSenderItself) {
    // Two pairings with a port each, so that an answer with the other pairing's port would show.
    persistence->stored = {numberedRecord(1), numberedRecord(2)};
    started();
    const std::string url = "parley-spike-provider://connect?request=R&pairing=P&callback=com.example.viewer";

    // Without a proved sender nothing is answered and the host sees nothing.
    service->handleIncomingURL(url, std::nullopt);
    EXPECT_TRUE(endpointCalls.empty());
    EXPECT_TRUE(host().handled.empty());

    // A proved sender: each served pairing may answer, only to that sender, for its own callback.
    service->handleIncomingURL(url, provedMessage(url, {"com.example.viewer", "TEAM123456"}));
    // The URL is passed on once per served pairing, two calls here; the service does not choose by
    // the `pairing=P` in it.
    ASSERT_EQ(endpointCalls.size(), 2u);
    for (const auto& call : endpointCalls) {
        EXPECT_EQ(call.url, url);
        EXPECT_EQ(call.port, service->endpoints().at(call.pairing));
        EXPECT_EQ(call.allowedCallbacks, std::set<std::string>{"com.example.viewer"});
        EXPECT_EQ(call.replyTo, "com.example.viewer");
    }
    // The host gets the message once, however many pairings were asked to answer.
    EXPECT_EQ(host().handled, std::vector<std::string>{url});
}

TEST_F(ProviderServiceLifecycle, ApplicationsAndMountsMakeTheCompanionBeLookedUpAgain) {
    started();
    const int lookups = companionLookups;
    // The fake lookup returns this field as it is when called, so the service learns of the change
    // only through the next lookup, which the mount change causes.
    companion = {ParleyLibraryAvailability::notInstalled, std::nullopt};
    mounts.changeMounts();
    EXPECT_EQ(service->tideWalkAvailability(), ParleyLibraryAvailability::notInstalled);
    EXPECT_EQ(service->tideWalkApplicationURL(), std::nullopt);
    applications.startRunning({4321, std::nullopt, "x", "", "/bin/x", ""});
    applications.stopRunning(4321);
    // One lookup each for the mount change, the launch and the exit.
    EXPECT_EQ(companionLookups, lookups + 3);

    service->stop();
    work.finishAll();
    mounts.changeMounts();
    // After the stop even a direct request for a lookup is ignored, not just the observed events.
    service->refreshTidewalkAvailability();
    EXPECT_EQ(companionLookups, lookups + 3);
}

TEST_F(ProviderServiceLifecycle, ContractCallsAreCountedAndChecked) {
    started();
    // An empty `failure` means the call succeeds. Read and observe take no payload but null: even
    // an empty object is refused.
    const struct {
        const char* action;
        parley::JSONValue payload;
        std::optional<ParleyError> failure;
    } calls[] = {
        {"wharfside.docks.read", parley::JSONValue::null(), std::nullopt},
        {"wharfside.docks.observe", parley::JSONValue::null(), std::nullopt},
        {"wharfside.docks.read", parley::JSONValue::object({}), ParleyError::invalidMessage},
        {"wharfside.docks.observe", parley::JSONValue::boolean(false), ParleyError::invalidMessage},
        {"wharfside.docks.delete", parley::JSONValue::null(), ParleyError::unknownAction},
    };
    std::int64_t counted = 0;
    for (const auto& call : calls) {
        EXPECT_EQ(failureOf([&] { service->handleContractCall(call.action, call.payload); }), call.failure)
            << call.action;
        // Refused calls count as well: the unknown action is the fifth call and leaves the counter
        // at 5.
        EXPECT_EQ(service->callCount(), ++counted) << call.action;
    }
    // A visibility request that does not decode fails with the decoder's error, counted too.
    EXPECT_ANY_THROW(
        service->handleContractCall("wharfside.docks.visibility", parley::JSONValue::object({})));
    // A call whose consumer is gone ends before anything.
    std::stop_source gone;
    gone.request_stop();
    EXPECT_THROW(
        service->handleContractCall("wharfside.docks.read", parley::JSONValue::null(), gone.get_token()),
        parley::CancellationError);
    // Five calls from the table and the visibility request make 6; the cancelled call is not
    // counted.
    EXPECT_EQ(service->callCount(), counted + 1);
}

TEST_F(ProviderServiceLifecycle, TheProvidersCallsAreAnsweredOnTheMainThreadWhileTheServiceLives) {
    world.addDock({}, [](DockState& s) { s.setCustomName("Work"); });
    persistence->stored = {numberedRecord(1)};
    started();
    // A copy of the handler, which can still be called below when the service is gone.
    const auto handler = servers.of(numberedRecord(1)).back()->settings.handler;

    // The async policy forces a thread of its own; a deferred call would never become ready and
    // the loop below would not end.
    auto call = std::async(std::launch::async, [handler] {
        return handler("wharfside.docks.read", parley::JSONValue::null(), {});
    });
    // The handler's answer is made on this thread, so waiting in get() without processing events
    // would block both sides.
    while (call.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents();
    const auto snapshot = call.get().decode<parley::contracts::WharfsideDocks::WharfsidesSnapshot>();
    ASSERT_EQ(snapshot.docks.size(), 1u);
    EXPECT_EQ(snapshot.docks[0].name, "Work");
    EXPECT_EQ(service->callCount(), 1);

    // Once the service is gone the provider's calls are refused as unavailable.
    service.reset();
    // failureOf runs on the calling thread and turns the exception into a value, which get() then
    // returns.
    auto late = std::async(std::launch::async, [handler] {
        return failureOf([&] { handler("wharfside.docks.read", parley::JSONValue::null(), {}); });
    });
    while (late.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_EQ(late.get(), ParleyError::unavailable);
}

}  // namespace
}  // namespace wharfside::testing
