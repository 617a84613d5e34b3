#include <gtest/gtest.h>

#include "../parley/IntegrationTestSupport.h"
#include "app/ParleyServiceSetup.h"
#include "bridge/MCPHostError.h"
#include "parley/pairing/IntegrationArchive.h"
#include "platform/sim/SimKeychainItems.h"

namespace wharfside {
namespace {

using testing::numberedRecord;

TEST(ParleyServiceSetup, TheBuildNamesTheProgramByItsDesktopId) {
    const auto identity = ParleyServiceSetup::buildIdentity();
    EXPECT_EQ(identity.identifier, "com.corvane.wharfSide");
    EXPECT_EQ(identity.applicationIdentifier, "local.com.corvane.wharfSide");
}

TEST(ParleyServiceSetup, ThePairingsAreTheProgramsOwnKeyringItemAndALockedOneIsNotOpened) {
    auto keychain = std::make_shared<platform::SimKeychainItems>();
    const std::vector records{numberedRecord(1), numberedRecord(2)};
    keychain
        ->items[{"corvane.wharfSide.parley.provider", "paired-integration", "local.com.corvane.wharfSide"}] =
        parley::IntegrationArchive::encode(records);
    // Another program's item of the same service and account is not ours.
    keychain->items[{"corvane.wharfSide.parley.provider", "paired-integration", "local.com.other"}] =
        parley::IntegrationArchive::encode({numberedRecord(3)});

    const auto store = ParleyServiceSetup::keychainStore(keychain, ParleyServiceSetup::buildIdentity);
    EXPECT_EQ(store->load(), records);

    keychain->locked = true;
    try {
        ParleyServiceSetup::keychainStore(keychain, ParleyServiceSetup::buildIdentity)->load();
        ADD_FAILURE() << "a locked keyring was read";
    } catch (const MCPHostError& error) {
        EXPECT_EQ(parley::parleyErrorOf(error), parley::ParleyError::credentialLocked);
    }
}

}  // namespace
}  // namespace wharfside
