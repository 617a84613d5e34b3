/*
 * Runs the service that switches local AI access on and off against a real bridge in a temporary
 * folder. Services made by one test share a preferences store and a bridge directory, so a choice
 * stored by one is found by the next, and a bridge left running in that directory blocks another
 * from starting. Starting opens the socket and writes a token; stopping takes both away and drops
 * the confirmations that the adapter's consent object has gathered.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>

#include "assistant/WharfsideMCPService.h"
#include "bridge/MCPHostError.h"
#include "bridge/WharfsideMCPBridge.h"
#include "platform/AtomicFile.h"
#include "platform/UserDefaults.h"

namespace wharfside {
namespace {

namespace fs = std::filesystem;

class MCPService : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    std::unique_ptr<WharfsideMCPService> make(bool uiTesting = false) {
        return std::make_unique<WharfsideMCPService>(
            WharfsideMCPService::Collaborators{defaults, [uiTesting] { return uiTesting; }, directory});
    }

    // Declared first because the paths below are computed from it while the fixture is built.
    // Members are destroyed in reverse order, so the folder is removed after the store that lives
    // in it is gone.
    QTemporaryDir root;
    fs::path home = root.path().toStdString();
    fs::path directory = home / "bridge" / "v4";
    platform::UserDefaults defaults{home / "defaults.json"};
};

TEST_F(MCPService, WithNothingStoredAIControlIsOffAndStartDoesNothing) {
    auto service = make();
    EXPECT_FALSE(service->isEnabled());
    EXPECT_FALSE(service->skipsApproval());
    service->start();
    EXPECT_FALSE(service->isRunning());
    EXPECT_EQ(service->status(), "AI control is off.");
    // The missing directory shows that start() gave up before it touched the disk, not that it
    // opened a bridge and closed it again.
    EXPECT_FALSE(fs::exists(directory));
}

TEST_F(MCPService, TheStoredSwitchStartsTheBridgeUnlessUnderUITesting) {
    defaults.set(WharfsideMCPService::kEnabledKey, true);
    auto testing = make(true);
    testing->start();
    EXPECT_FALSE(testing->isRunning());
    EXPECT_EQ(testing->status(), "AI control is off.");

    auto service = make();
    int changes = 0;
    // Connected before start(), so the count covers the signals of the start itself.
    QObject::connect(service.get(), &WharfsideMCPService::changed, [&] { ++changes; });
    service->start();
    EXPECT_TRUE(service->isRunning());
    EXPECT_TRUE(service->bridge()->isRunning());
    EXPECT_EQ(service->bridge()->identity(), bridge::MCPAppIdentity::v4);
    EXPECT_EQ(service->status(),
              "Ready for local AI clients. Keep Wharfside open while using the connection.");
    EXPECT_TRUE(fs::exists(bridge::socketPathIn(directory)));
    EXPECT_GT(changes, 0);

    service->stop();
    EXPECT_FALSE(service->isRunning());
    EXPECT_EQ(service->bridge(), nullptr);
    EXPECT_EQ(service->status(), "AI control is off.");
    // The token goes with the bridge, while the lock file stays behind after a stop. Its presence
    // alone therefore does not mean that a bridge is running.
    EXPECT_FALSE(fs::exists(directory / "mcp.token"));
    EXPECT_TRUE(fs::exists(directory / "bridge.lock"));
}

TEST_F(MCPService, ABridgeHeldElsewhereLeavesTheServiceFailedButEnabled) {
    bridge::WharfsideMCPBridge other(bridge::MCPAppIdentity::v4, std::make_shared<WharfsideMCPAdapter>(),
                                     directory);
    other.start();
    defaults.set(WharfsideMCPService::kEnabledKey, true);
    auto service = make();
    service->start();
    EXPECT_FALSE(service->isRunning());
    // A failed start leaves the stored switch on. That is why the plain start() further down
    // succeeds once the other bridge has released the directory, with no second setEnabled(true).
    EXPECT_TRUE(service->isEnabled());
    EXPECT_EQ(service->status(), "Could not start AI control: A bridge for this app is already running");
    other.stop();
    service->start();
    EXPECT_TRUE(service->isRunning());
}

TEST_F(MCPService, SwitchingStoresTheChoiceAndAlwaysBeginsWithAFreshBridge) {
    auto service = make();
    service->setEnabled(true);
    EXPECT_EQ(defaults.boolValue(WharfsideMCPService::kEnabledKey), true);
    ASSERT_TRUE(service->isRunning());
    const auto firstToken = platform::readWholeFile(directory / "mcp.token");
    service->setEnabled(true);  // stops the running bridge first, so the new one does not collide
    EXPECT_TRUE(service->isRunning());
    EXPECT_NE(platform::readWholeFile(directory / "mcp.token"), firstToken);
    service->setEnabled(false);
    EXPECT_EQ(defaults.boolValue(WharfsideMCPService::kEnabledKey), false);
    EXPECT_FALSE(service->isRunning());
    EXPECT_FALSE(fs::exists(bridge::socketPathIn(directory)));

    service->setSkipsApproval(true);
    EXPECT_EQ(defaults.boolValue(WharfsideMCPService::kSkipsApprovalKey), true);
    EXPECT_TRUE(make()->skipsApproval());
}

}  // namespace
}  // namespace wharfside

namespace wharfside {
namespace {

namespace fs = std::filesystem;

TEST(MCPServiceConsent, TheSkipSwitchLetsGuardedCallsThroughAndStoppingForgetsConfirmations) {
    QTemporaryDir root;
    platform::UserDefaults defaults{fs::path(root.path().toStdString()) / "defaults.json"};
    WharfsideMCPService service(
        {defaults, [] { return false; }, fs::path(root.path().toStdString()) / "bridge"});
    auto& consent = service.adapter()->consent();
    const bridge::MCPRequestContext context{Uuid::generate()};
    // The refused call leaves one record waiting for an answer. stop() clears it before the skip
    // switch is set, so the final count of zero shows that a skipped approval adds no record of
    // its own.
    EXPECT_THROW(consent.authorize("wharfside_delete_dock", bridge::JSONValue::object({}), context),
                 MCPHostError);
    EXPECT_EQ(consent.recordCount(), 1u);
    service.stop();
    EXPECT_EQ(consent.recordCount(), 0u);
    service.setSkipsApproval(true);
    EXPECT_NO_THROW(consent.authorize("wharfside_delete_dock", bridge::JSONValue::object({}), context));
    EXPECT_EQ(consent.recordCount(), 0u);
}

}  // namespace
}  // namespace wharfside
