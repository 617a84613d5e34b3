/*
 * Checks the rules by which a store keeps its list of pairing records in step with a keyring. The
 * store works on a MemoryPersistence that the tests also hold, so they can set what a load finds,
 * make calls fail, hold a save midway and count saves. Reads and changes are refused until a load
 * has succeeded, and again after a failed save until the next successful load. A change is checked
 * first, then written, and only then seen by readers. One load or save runs at a time, and another
 * is refused as busy rather than queued.
 */
#include <gtest/gtest.h>

#include <future>

#include "../IntegrationTestSupport.h"
#include "../ParleyTestSupport.h"
#include "parley/pairing/IntegrationStore.h"

namespace wharfside::parley {
namespace {

using testing::MemoryPersistence;
using testing::numberedRecord;
using testing::numberedRecords;
using testing::parleyFailureOf;

class IntegrationStoreTest : public ::testing::Test {
  protected:
    // A store loaded from these records.
    void loadWith(std::vector<PairingRecord> records) {
        // Replaces what the keyring holds without going through the store, so the save count stays
        // untouched. It may be called again in one test; the new load replaces the list held
        // before.
        persistence->stored = std::move(records);
        store.load();
    }
    std::vector<PairingRecord> current() const { return store.allRecords(); }

    // Must stay declared before the store, because members are initialized in the order of their
    // declaration and the store's initializer reads this pointer.
    std::shared_ptr<MemoryPersistence> persistence = std::make_shared<MemoryPersistence>();
    IntegrationStore store{persistence};
};

TEST_F(IntegrationStoreTest, servesNothingUntilItLoadedAndAnEmptyKeyringIsAnEmptyList) {
    EXPECT_EQ(parleyFailureOf([&] { store.allRecords(); }), ParleyError::credentialOperationPending);
    EXPECT_EQ(parleyFailureOf([&] { store.add(numberedRecord(1)); }),
              ParleyError::credentialOperationPending);
    EXPECT_EQ(parleyFailureOf([&] { store.remove(numberedRecord(1).credential.id()); }),
              ParleyError::credentialOperationPending);
    // The refused calls ended before anything was written.
    EXPECT_EQ(persistence->saves(), 0);

    // A save before any load is written but does not make the store loaded.
    store.save({numberedRecord(1)});
    EXPECT_EQ(persistence->stored, std::vector{numberedRecord(1)});
    EXPECT_FALSE(store.isLoaded());
    EXPECT_EQ(parleyFailureOf([&] { store.allRecords(); }), ParleyError::credentialOperationPending);

    persistence->stored.clear();
    EXPECT_EQ(store.load(), std::vector<PairingRecord>{});
    EXPECT_EQ(current(), std::vector<PairingRecord>{});
}

// The limit is 16 records: 15 and one more fit, the next is refused. Both the list in memory and
// the stored one are compared, since a refusal must leave the two alike.
TEST_F(IntegrationStoreTest, addsAtTheEndAndRefusesASeventeenthRecordWithoutChange) {
    loadWith(numberedRecords(15));
    store.add(numberedRecord(16));
    EXPECT_EQ(current(), numberedRecords(16));
    EXPECT_EQ(persistence->stored, numberedRecords(16));

    EXPECT_EQ(parleyFailureOf([&] { store.add(numberedRecord(17)); }), ParleyError::credentialStorage);
    EXPECT_EQ(current(), numberedRecords(16));
    // The one save is that of record 16. As the refusal came before a write, the store is not
    // unresolved either and goes on serving its list.
    EXPECT_EQ(persistence->saves(), 1) << "the list is checked before anything is written";
    EXPECT_FALSE(store.isBusy());
    EXPECT_FALSE(store.isUnresolved());
}

// A record may replace another only if provider, consumer bundle id and team all agree. Each case
// starts from a replacement that agrees and changes one thing, so a refusal can be put down to
// that change.
TEST_F(IntegrationStoreTest, replacementRules) {
    auto consumer = numberedRecord(1);
    consumer.consumerIdentity = AppIdentity{"com.brindle.Tidewalk", "TX4Q7LM2HZ"};
    struct Case {
        const char* name;
        std::function<void(PairingRecord&)> change;
        std::optional<ParleyError> failure;
    };
    const Case cases[] = {
        {"the same provider and consumer", [](PairingRecord&) {}, std::nullopt},
        {"another provider", [](PairingRecord& r) { r.providerBundleID = "com.brindleworks.Wharfside"; },
         ParleyError::permissionDenied},
        {"another team", [](PairingRecord& r) { r.consumerIdentity->teamID = "AAAAAAAAAA"; },
         ParleyError::permissionDenied},
        {"another consumer", [](PairingRecord& r) { r.consumerIdentity->bundleID = "com.example.other"; },
         ParleyError::permissionDenied},
        {"no consumer", [](PairingRecord& r) { r.consumerIdentity.reset(); }, ParleyError::permissionDenied},
    };
    for (const auto& c : cases) {
        // Loads afresh for each case, since a successful replacement changes the list.
        loadWith({consumer, numberedRecord(2)});
        auto replacement = numberedRecord(3);
        replacement.consumerIdentity = consumer.consumerIdentity;
        replacement.replacesID = consumer.credential.id();
        c.change(replacement);
        EXPECT_EQ(parleyFailureOf([&] { store.add(replacement); }), c.failure) << c.name;
        // On success the old record is dropped and the new one goes to the end: records 1 and 2,
        // with 3 replacing 1, become 2 and 3. On refusal both records stay in their places.
        const auto expected = c.failure ? std::vector{consumer, numberedRecord(2)}
                                        : std::vector{numberedRecord(2), replacement};
        EXPECT_EQ(current(), expected) << c.name;
        EXPECT_EQ(persistence->stored, expected) << c.name;
    }

    // A replaced record that is gone already: the new one is simply added.
    loadWith({numberedRecord(2)});
    auto late = numberedRecord(3);
    late.replacesID = consumer.credential.id();
    store.add(late);
    EXPECT_EQ(current(), (std::vector{numberedRecord(2), late}));
}

TEST_F(IntegrationStoreTest, aHeldIdIsBusyAndRemovingAnUnknownIdWritesTheListAgain) {
    loadWith(numberedRecords(2));
    // Only the label differs, so it is the id that counts. Adding never overwrites a held record;
    // that takes a new id together with replacesID.
    auto again = numberedRecord(1);
    again.label = "Again";
    EXPECT_EQ(parleyFailureOf([&] { store.add(again); }), ParleyError::busy);
    EXPECT_EQ(persistence->saves(), 0);

    // Removing an id that is not held succeeds, so a repeated removal is harmless, yet it still
    // costs one save of the unchanged list.
    store.remove(numberedRecord(7).credential.id());
    EXPECT_EQ(persistence->saves(), 1);
    EXPECT_EQ(persistence->stored, numberedRecords(2));
    store.remove(numberedRecord(1).credential.id());
    EXPECT_EQ(current(), std::vector{numberedRecord(2)});
}

TEST_F(IntegrationStoreTest, aFailedSaveLeavesTheStoreUnresolvedUntilALoadSucceeds) {
    loadWith(numberedRecords(2));
    // After a failed write the list in memory may no longer match the keyring. The first caller
    // gets the real cause, later callers get credentialOperationPending, and the store is no
    // longer busy, so that a load can start.
    persistence->saveFailure = ParleyError::credentialLocked;
    EXPECT_EQ(parleyFailureOf([&] { store.add(numberedRecord(3)); }), ParleyError::credentialLocked);
    EXPECT_TRUE(store.isUnresolved());
    EXPECT_FALSE(store.isBusy());
    for (const auto& failure : {parleyFailureOf([&] { store.allRecords(); }),
                                parleyFailureOf([&] { store.add(numberedRecord(4)); }),
                                parleyFailureOf([&] { store.remove(numberedRecord(1).credential.id()); })})
        EXPECT_EQ(failure, ParleyError::credentialOperationPending);

    // A save that succeeds does not resolve it: only reading the keyring again tells what it holds.
    persistence->saveFailure.reset();
    store.save(numberedRecords(1));
    EXPECT_TRUE(store.isUnresolved());
    persistence->loadFailure = ParleyError::credentialLocked;
    EXPECT_EQ(parleyFailureOf([&] { store.load(); }), ParleyError::credentialLocked);
    EXPECT_TRUE(store.isUnresolved());
    persistence->loadFailure.reset();
    // Three records differ from the one saved above, so the list seen afterwards can only come
    // from this load.
    persistence->stored = numberedRecords(3);
    EXPECT_EQ(store.load(), numberedRecords(3));
    EXPECT_EQ(current(), numberedRecords(3));
}

// Unlike a failed save, a load that fails the check leaves the store usable: it wrote nothing, so
// the earlier list is still served.
TEST_F(IntegrationStoreTest, aLoadWhoseRecordsFailTheCheckChangesNothing) {
    loadWith(numberedRecords(1));
    persistence->stored = numberedRecords(17);
    EXPECT_EQ(parleyFailureOf([&] { store.load(); }), ParleyError::credentialStorage);
    EXPECT_EQ(current(), numberedRecords(1));
    EXPECT_FALSE(store.isBusy());
}

TEST_F(IntegrationStoreTest, oneLoadOrSaveAtATimeAndReadersSeeTheListFromBefore) {
    loadWith(numberedRecords(1));
    // The save stops inside the persistence until release. Keep to EXPECT until then: an ASSERT
    // that returned early would destroy the future, whose destructor waits for an add that cannot
    // end.
    persistence->holdSaves();
    auto first = std::async(std::launch::async, [&] { store.add(numberedRecord(2)); });
    // Waits until the other thread is inside its save; without this the checks below could run
    // before the store is busy.
    persistence->awaitHeld();
    EXPECT_TRUE(store.isBusy());
    EXPECT_EQ(current(), numberedRecords(1));
    // The second add's own checks run, then its save is refused rather than queued.
    EXPECT_EQ(parleyFailureOf([&] { store.add(numberedRecord(1)); }), ParleyError::busy);
    EXPECT_EQ(parleyFailureOf([&] { store.add(numberedRecord(3)); }), ParleyError::busy);
    EXPECT_EQ(parleyFailureOf([&] { store.load(); }), ParleyError::busy);
    EXPECT_EQ(parleyFailureOf([&] { store.save({}); }), ParleyError::busy);
    persistence->release();
    // Waits for the add and would rethrow a failure from its thread.
    first.get();
    EXPECT_EQ(current(), numberedRecords(2));
    // Only the held save was written; the refused calls reached nothing.
    EXPECT_EQ(persistence->saves(), 1);
}

}  // namespace
}  // namespace wharfside::parley
