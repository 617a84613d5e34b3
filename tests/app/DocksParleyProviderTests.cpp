/*
 * Starts the provider over a simulated keychain and checks what it serves from the pairings kept
 * there. A test that starts it puts encoded records into the keychain first, then waits for the
 * log line that reports the outcome before it looks at ports or statuses. One test connects a real
 * client to a restored port and finds its call refused as unavailable; another locks the keychain
 * and expects no port at all. The captured log is both the signal to go on and the thing checked
 * for leaked details.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../parley/IntegrationTestSupport.h"
#include "app/DocksParleyProvider.h"
#include "bridge/MCPHostError.h"
#include "parley/contracts/WharfsideParley.h"
#include "parley/core/HandlerCapacity.h"
#include "parley/pairing/IntegrationArchive.h"
#include "platform/Log.h"
#include "platform/sim/SimKeychainItems.h"

namespace wharfside {
namespace {

namespace docks = parley::contracts::WharfsideDocks;
using testing::numberedRecord;

const std::set<std::string> kScopes{"wharfside.docks.read", "wharfside.docks.control",
                                    "wharfside.docks.observe"};

// Asks every 5 ms until the condition holds or the limit has passed. The condition is tried before
// the clock, so one that already holds returns true without a wait.
bool within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class DocksParleyProviderTest : public ::testing::Test {
  protected:
    // The handler count is shared by the whole process, so a handler still running would be
    // counted in the next test. The wait happens while the keychain and the log still exist, and
    // its result is ignored: a slow handler delays the test but does not fail it.
    ~DocksParleyProviderTest() override {
        within(std::chrono::seconds(5), [] { return parley::HandlerCapacity::shared().retained() == 0; });
    }
    // Puts an archive of these records where the program keeps its pairings.
    void store(const std::vector<parley::PairingRecord>& records) {
        // The three parts of the key must be those the provider looks under, so the last one comes
        // from the same buildIdentity that the tests hand to it.
        keychain->items[{DocksParleyProvider::kService, "paired-integration",
                         DocksParleyProvider::buildIdentity().applicationIdentifier}] =
            parley::IntegrationArchive::encode(records);
    }

    std::shared_ptr<platform::SimKeychainItems> keychain = std::make_shared<platform::SimKeychainItems>();
    platform::LogCapture log;
};

TEST_F(DocksParleyProviderTest, theBuildNamesTheProgramByItsDesktopId) {
    const auto identity = DocksParleyProvider::buildIdentity();
    EXPECT_EQ(identity.identifier, "com.corvane.wharfSide");
    EXPECT_EQ(identity.applicationIdentifier, "local.com.corvane.wharfSide");
}

TEST_F(DocksParleyProviderTest, servesEveryKeptPairingAndAnswersCallsUnavailable) {
    const auto first = numberedRecord(1, kScopes);
    const auto second = numberedRecord(2, kScopes);
    store({first, second});
    DocksParleyProvider service(keychain, DocksParleyProvider::buildIdentity);
    service.start();
    ASSERT_TRUE(within(std::chrono::seconds(10),
                       [&] { return log.contains("parley.provider.restored integrations=2", "Parley"); }));
    EXPECT_EQ(service.provider().listeningPorts().size(), 2u);
    for (const auto& status : service.provider().statusList())
        EXPECT_EQ(status.state, parley::IntegrationStatus::State::ready);

    const auto port = service.provider().listeningPorts().at(first.credential.id());
    docks::WharfsideDocksClient client(std::make_shared<parley::ParleyClient>(port, first.credential));
    // Connecting stays outside the try, so a failed connection is not mistaken for the refusal
    // expected of the call.
    client.connect();
    try {
        client.snapshot();
        ADD_FAILURE() << "the call was answered";
    } catch (const MCPHostError& error) {
        EXPECT_EQ(parley::parleyErrorOf(error), parley::ParleyError::unavailable);
    }

    service.stop();
    EXPECT_TRUE(service.provider().listeningPorts().empty());
    // Stopping closes the ports but does not forget the pairings.
    EXPECT_EQ(service.provider().statusList().size(), 2u);
}

TEST_F(DocksParleyProviderTest, aLockedKeyringIsLoggedByItsCaseAndNothingIsServed) {
    store({numberedRecord(1, kScopes)});
    // Locked only after the records are in place, so the failure comes from the lock and not from
    // an empty keychain.
    keychain->locked = true;
    DocksParleyProvider service(keychain, DocksParleyProvider::buildIdentity);
    service.start();
    ASSERT_TRUE(within(std::chrono::seconds(10), [&] {
        return log.contains("parley.provider.restoreFailed error=credentialLocked", "Parley");
    }));
    EXPECT_TRUE(service.provider().listeningPorts().empty());
    // Relies on numberedRecord giving the same id and label for the same number; neither may
    // appear in the log.
    const auto record = numberedRecord(1, kScopes);
    EXPECT_FALSE(log.mentions(record.credential.id().toString()));
    EXPECT_FALSE(log.mentions(*record.label));
}

}  // namespace
}  // namespace wharfside
