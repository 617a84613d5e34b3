// The screen registry behind the dock settings' interface of known screens.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "../displays/DisplaysTestSupport.h"
#include "../model/DockStateTestSupport.h"
#include "displays/ScreenIdentityKeys.h"
#include "displays/ScreenRegistry.h"
#include "dock/screens/RegistryKnownScreens.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimScreens.h"

namespace wharfside {
namespace {

TEST(RegistryKnownScreens, RestoredDocksTeachTheRegistryTheirLabelsAndOlderKeys) {
    const auto studio =
        testing::monitor("2", "DP-2", {0, 0, 2560, 1440}, testing::makeEdid(0x4000, 7, "", "S1"));
    platform::SimScreens screens({studio});
    QTemporaryDir folder;
    // The defaults file lies in a temporary folder that is declared first, so the folder outlives
    // the defaults that use it.
    platform::UserDefaults defaults(folder.filePath("defaults.json").toStdString());
    platform::NotificationCenter notifications;
    platform::sim::ManualScheduler scheduler;
    platform::sim::ManualClock clock;
    ScreenRegistry registry({screens, defaults, notifications, scheduler, clock});
    RegistryKnownScreens known(registry);
    // The optional is dereferenced unchecked, so the made EDID has to yield a fingerprint. The
    // registry files the monitor's record under this key.
    const std::string fp = *edidFingerprint(studio);

    // One dock remembers a display that is away, another its monitor under an older key.
    auto away = testing::makeDockState();
    away->setScreenAssignments({{"edid-v1:GONE-1-X", std::string("Projector"), {}, {}, {}}});
    auto moved = testing::makeDockState();
    // This dock knows the connected monitor only by an older heuristic key. The registry has to
    // tie that key to the monitor before both keys can answer with one label.
    moved->preferredScreenFingerprint = *heuristicFingerprintV2(studio);
    moved->preferredScreenName = "Studio";
    EXPECT_TRUE(known.registerStoredAssignments({away.get(), moved.get()}));
    EXPECT_EQ(known.label("edid-v1:GONE-1-X"), "Projector");
    EXPECT_EQ(known.label(fp), "Studio");
    EXPECT_EQ(known.label(*heuristicFingerprintV2(studio)), "Studio");

    const auto rows = known.knownScreens();
    // Three keys have been seen but two rows come back: the older key belongs to the connected
    // monitor's row and makes none of its own.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, fp);
    EXPECT_TRUE(rows[0].isConnected);
    EXPECT_EQ(rows[1].id, "edid-v1:GONE-1-X");
    known.forgetScreen("edid-v1:GONE-1-X");
    EXPECT_EQ(known.knownScreens().size(), 1u);

    // The key forgotten above answers again, now as another name for the connected monitor, whose
    // record takes the confirmed mark.
    known.addUserConfirmedAlias("edid-v1:GONE-1-X", studio, "Desk");
    EXPECT_EQ(known.label("edid-v1:GONE-1-X"), "Desk");
    EXPECT_TRUE(registry.identityRecords().at(fp).isUserConfirmed);
}

}  // namespace
}  // namespace wharfside
