/*
 * Checks how network volumes are recognised, awaited and reconnected without touching a real
 * share. Mount sources are turned into share addresses, and paths are matched first to a volume
 * folder and then to a row of a mount table held as text in the fixture. Waiting runs on the
 * fixture's manual scheduler, so a timeout of 15 seconds passes only as the tests advance it, and
 * answers arrive through callbacks that record them.
 */
#include <gtest/gtest.h>

#include "../support/FixturePaths.h"
#include "DockViewTestSupport.h"
#include "dock/items/NetworkVolumeService.h"
#include "platform/Log.h"

namespace wharfside {
namespace {

TEST(NetworkVolumeService, MountSourcesBecomeShareAddresses) {
    struct Case {
        const char* source;
        std::optional<std::string> url;
    };
    // Surrounding blanks are trimmed and the user is cut at the first @ only, so "a@b@server"
    // keeps "b@server". A second ":/" makes an export source ambiguous, and it gives no address.
    const Case cases[] = {
        {"//user@server/share/p", "smb://server/share/p"},
        {"//server/share", "smb://server/share"},
        {"  //a@b@server/s\t", "smb://b@server/s"},
        {"afp://server/Vol", "afp://server/Vol"},
        {"host:/export/x", "nfs://host/export/x"},
        {"host:/a:/b", std::nullopt},
        {"/dev/sda1", std::nullopt},
        {"tmpfs", std::nullopt},
        {"http://server/x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetworkVolumeService::networkURLFromMountSource(c.source), c.url) << c.source;

    EXPECT_TRUE(NetworkVolumeService::isShareAddress("smb://server/share"));
    EXPECT_TRUE(NetworkVolumeService::isShareAddress("NFS://host/x"));
    EXPECT_FALSE(NetworkVolumeService::isShareAddress("file:///usr/bin/xterm"));
    EXPECT_FALSE(NetworkVolumeService::isShareAddress("https://example.com/"));
    EXPECT_FALSE(NetworkVolumeService::isShareAddress("not a url"));
}

TEST(NetworkVolumeService, VolumesLieBelowTheVolumeFolders) {
    testing::ServicesFixture f;
    // Appending an empty component leaves a trailing separator, so the names below can be joined
    // on directly.
    const std::string root = (f.volumes.path() / "").string();
    auto& volumes = f.networkVolumes;
    EXPECT_EQ(volumes.volumeName(root + "Share/Projects"), "Share");
    EXPECT_EQ(volumes.mountPoint(root + "Share/Projects"), root + "Share");
    EXPECT_EQ(volumes.volumeName(root), "") << "the volumes folder itself names the empty volume";
    // No value here, unlike the empty name above: the path lies outside the volumes folder
    // altogether.
    EXPECT_FALSE(volumes.volumeName("/home/user/Share"));
    EXPECT_EQ(volumes.mountPoint("/home/user/Share"), "");

    const std::string field = testing::mountTableField(root);
    // The table writes a space as the octal escape \040. "Media More" comes before "Media", so a
    // plain text prefix match would answer the first lookup with the wrong share.
    f.mountTable = "//me@nas/media " + field + "Media\\040More cifs rw 0 0\n" + "//me@nas/other " + field +
                   "Media cifs rw 0 0\n" + "nas:/export/docs " + field + "Docs nfs4 rw 0 0\n";
    EXPECT_EQ(volumes.networkURL(root + "Media/Films"), "smb://nas/other") << "mount points match whole";
    EXPECT_EQ(volumes.networkURL(root + "Media More/x"), "smb://nas/media");
    EXPECT_EQ(volumes.networkURL(root + "Docs"), "nfs://nas/export/docs");
    EXPECT_FALSE(volumes.networkURL(root + "Unknown/x"));
    EXPECT_FALSE(volumes.networkURL("/home/user"));
    EXPECT_FALSE(volumes.isNetworkVolume(f.volumes.path().string())) << "a local folder";
}

TEST(NetworkVolumeService, WaitsHalfASecondAtATimeUpToTheTimeout) {
    testing::ServicesFixture f;
    const std::string point = (f.volumes.path() / "Share").string();
    std::vector<bool> answers;
    f.networkVolumes.waitForVolume(point, "Share", 15.0, [&](bool ok) { answers.push_back(ok); });
    f.scheduler.advance(14.5);
    EXPECT_TRUE(answers.empty());
    // Created after the tick at 14.5 s, so only the one at 15.0 s, which is also the deadline, can
    // find it.
    std::filesystem::create_directories(point);
    f.scheduler.advance(0.5);
    EXPECT_EQ(answers, std::vector<bool>{true}) << "found on the last tick: existence is checked before time";

    // An empty folder left where a share was mounted is no volume until the share is mounted there.
    answers.clear();
    const std::string kept = (f.volumes.path() / "Kept").string();
    std::filesystem::create_directories(kept);
    // The table now has a row, but none for Kept, so the folder's existence alone no longer
    // counts.
    f.mountTable = "/dev/sda1 / ext4 rw 0 0\n";
    EXPECT_FALSE(f.networkVolumes.isVolumeMounted(kept + "/Reports"));
    EXPECT_TRUE(f.networkVolumes.isVolumeMounted("/home/user/Reports")) << "not on a volume";
    f.networkVolumes.waitForVolume(kept, "Kept", 15.0, [&](bool ok) { answers.push_back(ok); });
    f.scheduler.advance(5);
    EXPECT_TRUE(answers.empty());
    f.mountTable += "//nas/kept " + testing::mountTableField(kept) + " cifs rw 0 0\n";
    f.scheduler.advance(0.5);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_TRUE(f.networkVolumes.isVolumeMounted(kept + "/Reports"));
    f.mountTable.clear();

    answers.clear();
    f.networkVolumes.waitForVolume(point + "-other", "Other", 15.0, [&](bool ok) { answers.push_back(ok); });
    f.scheduler.advance(14.9);
    EXPECT_TRUE(answers.empty());
    // Capturing starts after 14.9 s, so the message has to come from the final step that reaches
    // the timeout.
    platform::LogCapture log;
    f.scheduler.advance(0.1);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(log.mentions("Timeout waiting for volume 'Other'", "NetworkVolumeService"));
}

TEST(NetworkVolumeService, ReconnectingNeedsAVolumeNameAndAShareAddress) {
    testing::ServicesFixture f;
    std::vector<bool> results;
    const auto record = [&](bool ok) { results.push_back(ok); };
    // Fails the test if a mount is attempted; it never calls its completion.
    const auto never = [](const std::string&, NetworkVolumeService::Completion) { FAIL() << "not mounted"; };
    // Each call breaks one condition: the first has a share address but a path on no volume, the
    // second a volume path but an unsupported scheme. Both report failure without the scheduler
    // advancing.
    f.networkVolumes.reconnect("smb://nas/share", "/home/user/x", never, record);
    f.networkVolumes.reconnect("javascript:alert(1)", (f.volumes.path() / "S" / "x").string(), never, record);
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    EXPECT_TRUE(f.applications.opened().empty());
}

}  // namespace
}  // namespace wharfside
