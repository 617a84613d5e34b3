/*
 * Drives a provider through start, add, revoke, publish and stop, and compares what it reports
 * with what persistence holds and what its servers saw. The fixture's cases work on two shared
 * fakes: a case sets the stored records, held loads and failures on the persistence, and names in
 * the servers' failing set the pairings whose server must not start. Those settings have to be in
 * place before the provider call they are meant to affect. The last case leaves the fakes for
 * servers out and connects real clients over loopback.
 */
#include <gtest/gtest.h>

#include <future>

#include "../IntegrationTestSupport.h"
#include "FakeServers.h"
#include "MessagingTestSupport.h"
#include "parley/core/HandlerCapacity.h"
#include "parley/messaging/ParleyProvider.h"

namespace wharfside::parley {
namespace {

using testing::FakeServer;
using testing::FakeServers;
using testing::MemoryPersistence;
using testing::numberedRecord;
using testing::numberedRecords;
using testing::parleyFailureOf;
using State = IntegrationStatus::State;

// GoogleTest builds a new fixture for each case, so nothing set on the fakes carries over. The
// member order matters: the store is built from persistence, and provider_ comes last so that it
// is destroyed first, while the store and servers it was given still exist.
class ParleyProviderTest : public ::testing::Test {
  protected:
    // Builds the provider on the first call and returns the same one after that. The check takes
    // no lock, so two threads must not both make the first call.
    ParleyProvider& provider() {
        if (!provider_)
            provider_ = std::make_unique<ParleyProvider>(
                store, testing::docksContract(), "wharfside.docks.observe",
                [](const std::string&, const JSONValue&, std::stop_token) { return JSONValue::null(); },
                servers.factory());
        return *provider_;
    }
    // The state of every status, in the provider's order.
    std::vector<std::pair<Uuid, State>> states() {
        std::vector<std::pair<Uuid, State>> list;
        for (const auto& status : provider().statusList()) list.emplace_back(status.id, status.state);
        return list;
    }
    // Relies on numberedRecord giving the same id for the same number each time; the expected
    // states are written in terms of it.
    static Uuid idOf(int n) { return numberedRecord(n).credential.id(); }

    std::shared_ptr<MemoryPersistence> persistence = std::make_shared<MemoryPersistence>();
    std::shared_ptr<IntegrationStore> store = std::make_shared<IntegrationStore>(persistence);
    FakeServers servers;
    std::unique_ptr<ParleyProvider> provider_;
};

TEST_F(ParleyProviderTest, startsOneServerPerStoredRecordAndGoesOnPastOneThatFails) {
    // An empty store is no failure: the provider runs with no statuses and no ports. The starts
    // below come without a stop in between, so start also serves as a reload.
    provider().start();
    EXPECT_TRUE(provider().isRunning());
    EXPECT_TRUE(provider().statusList().empty());
    EXPECT_TRUE(provider().listeningPorts().empty());

    persistence->stored = numberedRecords(2);
    servers.failing = {idOf(1)};
    provider().start();
    // Record 1's server fails, yet start does not throw and record 2 is still served. The failed
    // pairing keeps a status but gets no port, hence two statuses and one port.
    EXPECT_EQ(states(),
              (std::vector<std::pair<Uuid, State>>{{idOf(1), State::unavailable}, {idOf(2), State::ready}}));
    const auto ports = provider().listeningPorts();
    ASSERT_EQ(ports.size(), 1u);
    // Taken now because the next start makes another server for the same record, and back() would
    // then return that one.
    const auto second = servers.of(numberedRecord(2)).back();
    EXPECT_EQ(ports.at(idOf(2)), second->port());
    // Each server gets the contract's actions and the provider's limits.
    EXPECT_EQ(second->settings.actions, testing::kDocksActions);
    EXPECT_EQ(second->settings.subscriptionAction, "wharfside.docks.observe");
    EXPECT_EQ(second->settings.idleTimeout, 300);
    EXPECT_EQ(second->settings.handlerTimeout, 30);
    const auto status = provider().statusList().back();
    EXPECT_EQ(status, IntegrationStatus::of(numberedRecord(2), State::ready));

    // Starting again stops every server of the last start and builds every status afresh.
    servers.failing.clear();
    // Record 1 is gone from the store, so its unavailable status would show up below if start
    // merged new statuses into the old ones.
    persistence->stored = {numberedRecord(2)};
    provider().start();
    EXPECT_TRUE(second->stopped);
    EXPECT_EQ(states(), (std::vector<std::pair<Uuid, State>>{{idOf(2), State::ready}}));
    EXPECT_FALSE(provider().isBusy());
}

TEST_F(ParleyProviderTest, aFailedLoadLeavesTheStatusesAndServesNothing) {
    persistence->stored = numberedRecords(1);
    provider().start();
    const auto first = servers.of(numberedRecord(1)).back();
    persistence->loadFailure = ParleyError::credentialLocked;
    // The old server is stopped although the load fails, while its status still reads ready. After
    // such a failure the ports, not the statuses, tell what is being served.
    EXPECT_EQ(parleyFailureOf([&] { provider().start(); }), ParleyError::credentialLocked);
    EXPECT_TRUE(first->stopped);
    EXPECT_TRUE(provider().listeningPorts().empty());
    EXPECT_EQ(states(), (std::vector<std::pair<Uuid, State>>{{idOf(1), State::ready}}));
    // The failure path must clear the busy mark too, or later calls would be refused as busy.
    EXPECT_FALSE(provider().isBusy());
}

TEST_F(ParleyProviderTest, aStopWhileTheStoreLoadsEndsTheStartWithoutAServer) {
    persistence->stored = numberedRecords(2);
    persistence->holdLoads();
    // The failure is caught on the thread and returned as the future's value, so get() below
    // yields it to compare instead of rethrowing it.
    auto starting =
        std::async(std::launch::async, [&] { return parleyFailureOf([&] { provider().start(); }); });
    // Waits until the start is inside its load. Without this the busy checks could run before the
    // start does, and both threads could be building the fixture's provider at once.
    persistence->awaitHeld();
    EXPECT_EQ(parleyFailureOf([&] { provider().start(); }), ParleyError::busy);
    EXPECT_EQ(parleyFailureOf([&] { provider().revoke(idOf(1)); }), ParleyError::busy);
    // Unlike start and revoke, stop is not refused while a start runs. It returns while the load
    // is still held, and the start finds out once the load is released.
    provider().stop();
    // Stops raise the generation, starts do not: one stop gives 1 here, and one start with two
    // stops gives 2 in the publish case.
    EXPECT_EQ(provider().generation(), 1u);
    persistence->release();
    EXPECT_EQ(starting.get(), ParleyError::disconnected);
    // The load did return two records after the release, but the start gave up before making a
    // server for either.
    EXPECT_EQ(servers.made(), 0u);
    EXPECT_FALSE(provider().isRunning());
    EXPECT_FALSE(provider().isBusy());
}

TEST_F(ParleyProviderTest, addServesAnApprovedRecordOnlyWhileServing) {
    EXPECT_EQ(parleyFailureOf([&] { provider().add(numberedRecord(1)); }), ParleyError::unavailable);
    provider().start();
    provider().add(numberedRecord(1));
    EXPECT_EQ(states(), (std::vector<std::pair<Uuid, State>>{{idOf(1), State::ready}}));
    EXPECT_EQ(persistence->stored, numberedRecords(1));

    struct Case {
        const char* name;
        PairingRecord record;
        ParleyError failure;
    };
    auto unknownScope = numberedRecord(2, {"wharfside.docks.read", "wharfside.docks.write"});
    auto malformed = numberedRecord(2);
    malformed.label = std::string(200, 'x');
    auto shortSecret = numberedRecord(2);
    // Eight bytes of secret, where the credentials this file builds through the constructor have
    // 32.
    shortSecret.credential = PairingCredential::unchecked(idOf(2), Bytes(8));
    auto otherProvider = numberedRecord(2);
    // Pairing 1 does have a status, so what is refused here is the differing provider bundle id
    // and not a missing pairing.
    otherProvider.replacesID = idOf(1);
    otherProvider.providerBundleID = "com.brindleworks.Wharfside";
    auto unknownReplaced = numberedRecord(2);
    unknownReplaced.replacesID = idOf(9);
    const Case cases[] = {
        {"a scope no action has", unknownScope, ParleyError::permissionDenied},
        {"a malformed record", malformed, ParleyError::invalidMessage},
        {"a malformed credential", shortSecret, ParleyError::invalidInvitation},
        {"replacing another provider's pairing", otherProvider, ParleyError::pairingRequired},
        {"replacing a pairing without a status", unknownReplaced, ParleyError::pairingRequired},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parleyFailureOf([&] { provider().add(c.record); }), c.failure) << c.name;
        // The one save is that of the successful add above. It stays at 1 through all five cases,
        // so each refusal comes before anything is saved.
        EXPECT_EQ(persistence->saves(), 1) << c.name << ": the store is not touched";
        EXPECT_EQ(states(), (std::vector<std::pair<Uuid, State>>{{idOf(1), State::ready}})) << c.name;
    }
}

TEST_F(ParleyProviderTest, aReplacementStopsTheOldServerAndServesTheNewRecord) {
    auto old = numberedRecord(1);
    old.consumerIdentity = AppIdentity{"com.brindle.Tidewalk", "TX4Q7LM2HZ"};
    persistence->stored = {old};
    provider().start();
    const auto oldServer = servers.of(old).back();

    auto stranger = numberedRecord(2);
    stranger.replacesID = old.credential.id();
    EXPECT_EQ(parleyFailureOf([&] { provider().add(stranger); }), ParleyError::permissionDenied)
        << "another consumer may not take a pairing over";
    // The consumer is checked before the old server is touched, so a refused takeover does not
    // interrupt the existing pairing.
    EXPECT_FALSE(oldServer->stopped);

    // Copied from the refused record and changed only in its consumer identity, which shows that
    // the identity alone decided the refusal.
    auto replacement = stranger;
    replacement.consumerIdentity = old.consumerIdentity;
    provider().add(replacement);
    EXPECT_TRUE(oldServer->stopped);
    EXPECT_EQ(states(), (std::vector<std::pair<Uuid, State>>{{idOf(2), State::ready}}));
    EXPECT_EQ(provider().listeningPorts().size(), 1u);
    EXPECT_TRUE(provider().listeningPorts().contains(idOf(2)));
    EXPECT_EQ(persistence->stored, std::vector{replacement});
}

TEST_F(ParleyProviderTest, aReplacementTheStoreRefusesLeavesTheOldPairingPending) {
    auto old = numberedRecord(1);
    persistence->stored = {old};
    provider().start();
    auto replacement = numberedRecord(2);
    replacement.replacesID = old.credential.id();
    persistence->saveFailure = ParleyError::credentialLocked;
    // The old server is already stopped when the save fails. The old pairing therefore stays
    // listed as revocationPending with no port, and the new record gets no status.
    EXPECT_EQ(parleyFailureOf([&] { provider().add(replacement); }), ParleyError::credentialLocked);
    EXPECT_EQ(states(), (std::vector<std::pair<Uuid, State>>{{idOf(1), State::revocationPending}}));
    EXPECT_TRUE(provider().listeningPorts().empty());
}

TEST_F(ParleyProviderTest, aServerThatDoesNotStartLeavesTheAddedRecordStoredAndUnavailable) {
    provider().start();
    servers.failing = {idOf(1)};
    EXPECT_EQ(parleyFailureOf([&] { provider().add(numberedRecord(1)); }), ParleyError::unavailable);
    // The record is saved before its server is started, so the failure does not undo the save, and
    // a later start will find the record again.
    EXPECT_EQ(persistence->stored, numberedRecords(1));
    EXPECT_EQ(states(), (std::vector<std::pair<Uuid, State>>{{idOf(1), State::unavailable}}));
}

TEST_F(ParleyProviderTest, theStoresRefusalOfASeventeenthRecordReachesTheCaller) {
    persistence->stored = numberedRecords(16);
    provider().start();
    const auto before = provider().statusList();
    // The limit is the store's, not the provider's. Its refusal passes through unchanged, and the
    // 16 servers already running are left alone.
    EXPECT_EQ(parleyFailureOf([&] { provider().add(numberedRecord(17)); }), ParleyError::credentialStorage);
    EXPECT_EQ(provider().statusList(), before);
    EXPECT_EQ(provider().listeningPorts().size(), 16u);
}

TEST_F(ParleyProviderTest, addWhileAStartRunsIsBusy) {
    // This completed start makes the provider serve, so the refusal below comes from the second
    // start being under way and not from a provider that was never started.
    provider().start();
    persistence->holdLoads();
    auto starting = std::async(std::launch::async, [&] { provider().start(); });
    persistence->awaitHeld();
    EXPECT_EQ(parleyFailureOf([&] { provider().add(numberedRecord(1)); }), ParleyError::busy);
    // Has to come before get(), which would otherwise wait for a load that stays held.
    persistence->release();
    starting.get();
}

TEST_F(ParleyProviderTest, revokeStopsTheServerAndAsksTheStoreEvenForAnUnknownPairing) {
    persistence->stored = numberedRecords(2);
    provider().start();
    const auto server = servers.of(numberedRecord(1)).back();
    provider().revoke(idOf(1));
    EXPECT_TRUE(server->stopped);
    EXPECT_EQ(states(), (std::vector<std::pair<Uuid, State>>{{idOf(2), State::ready}}));
    EXPECT_EQ(persistence->stored, std::vector{numberedRecord(2)});

    // A record that reached the store after the start has no status; it is removed all the same, so it
    // is not served at the next start.
    store->add(numberedRecord(3));
    provider().revoke(idOf(3));
    EXPECT_EQ(persistence->stored, std::vector{numberedRecord(2)});
    provider().start();
    EXPECT_EQ(states(), (std::vector<std::pair<Uuid, State>>{{idOf(2), State::ready}}));

    // The store's own failure reaches the caller, also for an id the provider does not know.
    ParleyProvider fresh(std::make_shared<IntegrationStore>(persistence), testing::docksContract(),
                         std::nullopt, nullptr, servers.factory());
    // Id 2 is in persistence, but this store is a new one that the test has not loaded, and the
    // provider on it was never started.
    EXPECT_EQ(parleyFailureOf([&] { fresh.revoke(idOf(2)); }), ParleyError::credentialOperationPending);
}

TEST_F(ParleyProviderTest, aFailedRemovalLeavesThePairingPendingWithoutItsServer) {
    persistence->stored = numberedRecords(1);
    provider().start();
    persistence->saveFailure = ParleyError::credentialLocked;
    EXPECT_EQ(parleyFailureOf([&] { provider().revoke(idOf(1)); }), ParleyError::credentialLocked);
    EXPECT_EQ(states(), (std::vector<std::pair<Uuid, State>>{{idOf(1), State::revocationPending}}));
    EXPECT_TRUE(provider().listeningPorts().empty());
    EXPECT_FALSE(provider().isBusy());
    // Revoking works whether or not the provider serves.
    provider().stop();
    persistence->saveFailure.reset();
    // The provider is stopped, so no start loads the store again after the failed save; the test
    // does it directly before it retries the removal.
    store->load();
    provider().revoke(idOf(1));
    EXPECT_TRUE(provider().statusList().empty());
}

TEST_F(ParleyProviderTest, statusesAreOrderedByTheTextOfTheirIds) {
    auto lower = numberedRecord(1);
    lower.credential = PairingCredential(*Uuid::parse("0AAAAAAA-0000-4000-8000-000000000000"), Bytes(32, 1));
    auto upper = numberedRecord(2);
    upper.credential = PairingCredential(*Uuid::parse("F0000000-0000-4000-8000-000000000000"), Bytes(32, 2));
    auto middle = numberedRecord(3);
    middle.credential = PairingCredential(*Uuid::parse("A0000000-0000-4000-8000-000000000000"), Bytes(32, 3));
    // The stored order is F, 0, A and the record numbers run 0, F, A. Neither matches the expected
    // 0, A, F, so only sorting by id passes.
    persistence->stored = {upper, lower, middle};
    provider().start();
    std::vector<std::string> ids;
    for (const auto& status : provider().statusList()) ids.push_back(status.id.toString());
    EXPECT_EQ(ids, (std::vector<std::string>{"0AAAAAAA-0000-4000-8000-000000000000",
                                             "A0000000-0000-4000-8000-000000000000",
                                             "F0000000-0000-4000-8000-000000000000"}));
}

TEST_F(ParleyProviderTest, publishReachesEveryServerAndStopEndsThemButKeepsTheStatuses) {
    persistence->stored = numberedRecords(2);
    servers.failing = {idOf(2)};
    provider().start();
    provider().publish("wharfside.docks.changed", testing::docksSnapshot());
    EXPECT_EQ(servers.of(numberedRecord(1)).back()->published(),
              std::vector<std::string>{"wharfside.docks.changed"});
    EXPECT_TRUE(servers.of(numberedRecord(2)).back()->published().empty()) << "it never started";

    const auto before = provider().statusList();
    provider().stop();
    // A second stop does no harm, but it still counts, which is why the generation below is 2.
    provider().stop();
    EXPECT_TRUE(servers.of(numberedRecord(1)).back()->stopped);
    EXPECT_TRUE(provider().listeningPorts().empty());
    // Record 1 still reads ready and record 2 unavailable after the stop; only the ports and
    // isRunning show that nothing is served.
    EXPECT_EQ(provider().statusList(), before);
    EXPECT_EQ(provider().generation(), 2u);
    EXPECT_FALSE(provider().isRunning());
    EXPECT_EQ(parleyFailureOf([&] { provider().add(numberedRecord(3)); }), ParleyError::unavailable);
}

// With the servers the program runs: each pairing on its own loopback port, reachable only with its
// own credential.
TEST(ParleyProviderOnLoopback, eachPairingIsServedOnItsOwnPortToItsOwnConsumer) {
    auto persistence = std::make_shared<MemoryPersistence>();
    const auto first = testing::pairingRecord(PairingCredential::random(), testing::kDocksScopes);
    const auto second = testing::pairingRecord(PairingCredential::random(), testing::kDocksScopes);
    persistence->stored = {first, second};
    std::vector<std::string> calls;
    // Guards calls, which the handler fills from whatever thread it runs on. Both are declared
    // before the provider because the handler holds references to them and they must outlive it.
    std::mutex lock;
    // No server factory is passed here, so the provider makes its own real servers.
    ParleyProvider provider(std::make_shared<IntegrationStore>(persistence), testing::docksContract(),
                            "wharfside.docks.observe",
                            [&](const std::string& action, const JSONValue&, std::stop_token) {
                                const std::lock_guard guard(lock);
                                calls.push_back(action);
                                return testing::docksSnapshot(3);
                            });
    provider.start();
    const auto ports = provider.listeningPorts();
    ASSERT_EQ(ports.size(), 2u);
    const auto firstPort = ports.at(first.credential.id());
    const auto secondPort = ports.at(second.credential.id());
    EXPECT_NE(firstPort, secondPort);

    const ContractRequirement requirement(testing::docksContract());
    {
        ParleyClient client(firstPort, first.credential);
        client.connect(requirement);
        EXPECT_EQ(client.request("wharfside.docks.read", JSONValue::null(), 10, requirement),
                  testing::docksSnapshot(3));
    }
    {
        ParleyClient client(secondPort, first.credential);
        // Only checks that connecting fails, with some text to describe it: the first pairing's
        // credential does not open the second pairing's port.
        EXPECT_NE(testing::outcomeOf([&] { client.connect(requirement); }), "");
    }
    // A single entry shows that the second client never reached the handler. Reading without the
    // lock works because the only request has already been answered.
    EXPECT_EQ(calls, std::vector<std::string>{"wharfside.docks.read"});
    provider.stop();
    EXPECT_TRUE(provider.listeningPorts().empty());
    // The handler capacity is shared by the whole process, so the case waits until nothing is
    // retained and leaves none of it taken for cases that run later.
    testing::eventually([] { return HandlerCapacity::shared().retained() == 0; });
}

}  // namespace
}  // namespace wharfside::parley
