// One running copy per profile: a second start hands its arguments over to the first and ends, also
// under a home too long for a socket's address and with the short folder of earlier versions taken by
// another user, and a lock that a killed copy left is taken over.
#include <unistd.h>
#include <QElapsedTimer>
#include <QProcess>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "../desktop/DesktopTestSupport.h"
#include "ProgramOnX.h"
#include "TestPaths.h"
#include "WindowsOnX.h"
#include "model/DockDataV5.h"

namespace wharfside::testing {
namespace {

// "/tmp/wharfside-<uid>", where earlier versions met under a long home, made first as a link to a
// folder of its own, both given to another user where the tests run as root. A folder that is
// already there (another run's) is left as it is.
class ShortFolderSquat {
  public:
    ShortFolderSquat() {
        std::error_code error;
        if (fs::exists(fs::symlink_status(path_, error))) return;
        fs::create_directories(target_.path().toStdString(), error);
        fs::create_symlink(target_.path().toStdString(), path_, error);
        made_ = !error;
        if (made_ && ::geteuid() == 0) {
            constexpr uid_t kNobody = 65534;
            (void)::lchown(path_.c_str(), kNobody, kNobody);
            (void)::chown(target_.path().toStdString().c_str(), kNobody, kNobody);
        }
    }
    ~ShortFolderSquat() {
        std::error_code error;
        if (made_) fs::remove(path_, error);
    }
    ShortFolderSquat(const ShortFolderSquat&) = delete;
    ShortFolderSquat& operator=(const ShortFolderSquat&) = delete;
    // Still the link it was, leading to a folder that stayed empty.
    bool untouched() const {
        std::error_code error;
        if (!made_) return true;
        return fs::is_symlink(path_, error) && fs::is_empty(target_.path().toStdString(), error);
    }

  private:
    const fs::path path_ = "/tmp/wharfside-" + std::to_string(::getuid());
    QTemporaryDir target_;
    bool made_ = false;
};

TEST_F(ProgramOnX, TwoStartsOnOneProfileRunOneCopyThatShowsItsWindow) {
    store(encodeDockDataV5(twoDocks()));
    // Without the hand-over the management window would not open: it is not shown at launch.
    fs::create_directories(home() / "config" / "Wharfside");
    writeText(home() / "config" / "Wharfside" / "defaults.json",
              R"({"showManagementWindowOnLaunch": false, "hasSeenV4Onboarding": true})");
    Program first(home()), second(home());
    first.start();
    spinFor(300);
    second.start();
    // Either may win the profile; the other hands over and ends at once.
    ASSERT_TRUE(spinUntil([&] { return !first.isRunning() || !second.isRunning(); }, 30000))
        << first.output() << second.output();
    Program& running = first.isRunning() ? first : second;
    Program& ended = first.isRunning() ? second : first;
    EXPECT_EQ(ended.exitCode(), 0) << ended.output();
    EXPECT_TRUE(contains(ended.output(), "Wharfside already runs on this profile (process " +
                                             std::to_string(running.pid()) + ")"))
        << ended.output();
    ASSERT_TRUE(waitForWindows("Wharfside Manager", 1)) << running.output();
    EXPECT_TRUE(contains(running.output(), "Another start on this profile handed over its arguments: "))
        << running.output();
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << running.output();
    ASSERT_TRUE(waitForWindows("Beta", 1)) << running.output();
    spinFor(1000);  // a second copy's docks would be up by now
    for (const char* title : {"Alpha", "Beta", "Wharfside Manager"})
        EXPECT_EQ(listedWindows(title), 1u) << title;
    EXPECT_TRUE(running.isRunning());

    // A start after the first has long been up is handed over too, and shows the same window.
    Program third(home());
    third.start();
    ASSERT_TRUE(third.waitForExit(30000)) << third.output();
    EXPECT_EQ(third.exitCode(), 0) << third.output();
    spinFor(500);
    for (const char* title : {"Alpha", "Beta", "Wharfside Manager"})
        EXPECT_EQ(listedWindows(title), 1u) << title;
}

TEST_F(ProgramOnX, AHomeTooLongForASocketStillHandsOverAndReachesTheBridge) {
    // 150 characters, so that the folder where the copies meet is past a socket address's 107 bytes.
    fs::path longHome = home() / "h";
    while (longHome.string().size() < 150) longHome += "o";
    longHome = fs::path(longHome.string().substr(0, 150));
    storeIn(longHome, encodeDockDataV5(twoDocks()));
    writeSettings(longHome, {{"WharfsideMCPEnabled", true}, {"showManagementWindowOnLaunch", false}});
    // Another user got to the short folder where earlier versions met first: here a link of theirs
    // to a folder of their own (another user's only where the tests may give it away).
    const ShortFolderSquat squat;
    Program first(longHome), second(longHome);
    first.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << first.output();
    EXPECT_FALSE(contains(first.output(), "Later starts cannot reach this copy")) << first.output();
    EXPECT_TRUE(first.bridgeListens()) << first.output();
    QElapsedTimer clock;
    clock.start();
    second.start();
    ASSERT_TRUE(second.waitForExit(10000)) << second.output();
    EXPECT_EQ(second.exitCode(), 0) << second.output();
    ASSERT_TRUE(waitForWindows("Wharfside Manager", 1)) << first.output();
    EXPECT_LT(clock.elapsed(), 5000);

    // The assistants' tool reaches the bridge in its long folder, and the Parley inbox is up beside
    // the session's: nothing of the run lies in a shared folder.
    QProcess doctor;
    doctor.setProcessEnvironment(first.environment());
    doctor.setProcessChannelMode(QProcess::MergedChannels);
    doctor.start(WHARFSIDE_MCP_TOOL, {"--app", "v4", "--doctor"});
    ASSERT_TRUE(doctor.waitForFinished(20000));
    const std::string report = doctor.readAll().toStdString();
    EXPECT_EQ(doctor.exitCode(), 0) << report;
    EXPECT_FALSE(contains(report, "ENAMETOOLONG")) << report;
    const fs::path inbox = first.runtime() / "parley" / (std::to_string(first.pid()) + ".sock");
    EXPECT_TRUE(spinUntil([&] { return fs::exists(fs::symlink_status(inbox)); }, 10000)) << first.output();

    // What the runs made goes with them: only the lock stays where the copies meet.
    first.quit();
    EXPECT_TRUE(first.endedCleanly()) << first.output();
    const auto sockets = [&] {
        std::vector<std::string> found;
        for (const fs::path& folder : {first.rendezvous(), first.runtime()})
            for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
                 ++it)
                if (it->symlink_status().type() == fs::file_type::socket)
                    found.push_back(it->path().string());
        return found;
    };
    EXPECT_EQ(sockets(), std::vector<std::string>{});
    EXPECT_TRUE(squat.untouched()) << "nothing went into, or through, the other user's folder";
}

TEST_F(ProgramOnX, ALockLeftByAKilledCopyIsTakenOver) {
    Program killed(home());
    killed.start();
    ASSERT_TRUE(waitForWindows("Dock 1", 1)) << killed.output();
    killed.kill();
    ASSERT_TRUE(waitForWindows("Dock 1", 0));
    std::optional<fs::path> lock;
    for (const auto& entry : fs::directory_iterator(killed.rendezvous() / "Wharfside"))
        if (entry.path().extension() == ".lock") lock = entry.path();
    ASSERT_TRUE(lock) << "the killed copy left its lock";
    // And its socket, beside the lock.
    EXPECT_TRUE(fs::exists(fs::symlink_status(fs::path(*lock).replace_extension(".socket"))));

    Program next(home());
    next.start();
    ASSERT_TRUE(waitForWindows("Dock 1", 1)) << next.output();
    EXPECT_TRUE(next.isRunning()) << next.output();
    EXPECT_FALSE(contains(next.output(), "already runs")) << next.output();
    // And it holds the profile now: a later start hands over to it.
    Program later(home());
    later.start();
    ASSERT_TRUE(later.waitForExit(30000)) << later.output();
    EXPECT_EQ(later.exitCode(), 0) << later.output();
    EXPECT_TRUE(contains(later.output(), "(process " + std::to_string(next.pid()) + ")")) << later.output();
}

}  // namespace
}  // namespace wharfside::testing
