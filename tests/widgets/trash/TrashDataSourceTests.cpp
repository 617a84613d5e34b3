/*
 * Runs a TrashDataSource on temporary folders and compares its count with what the folders hold
 * after each change. Counting happens on a worker, so a test makes a change and spins until the
 * expected count shows up or kTrashWait runs out. Where nothing may happen, it spins for a fixed
 * while and checks that the value stayed. Polling runs on the fixture's ManualScheduler, so its
 * time passes only when a test advances it. SourceFixture owns the folders, managers and scheduler
 * that a source is given, and so is declared before the source in every test and outlives it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "../../support/Spin.h"
#include "../../support/StalledDisk.h"
#include "TestPaths.h"
#include "TrashTestSupport.h"
#include "platform/DiskQuestions.h"
#include "platform/sim/ManualScheduler.h"
#include "widgets/trash/NativeTrashManager.h"
#include "widgets/trash/TrashDataSource.h"
#include "widgets/trash/TrashFileManager.h"
#include "widgets/trash/TrashMetadataService.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

// The longest that a spinUntil here may wait. A wait ends once its condition holds, so a generous
// limit costs time only when a test fails.
constexpr int kTrashWait = 20000;

// Each entry of /proc/self/fd is one open descriptor of this process. Listing the folder takes a
// descriptor too, so the number includes that one; it is meant for comparing two calls, where it
// cancels out.
std::size_t openDescriptorCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// The desktop's trash on given folders, its counts counted.
class CountingTrashManager final : public NativeTrashManager {
  public:
    using NativeTrashManager::NativeTrashManager;
    // Atomic because itemCount runs on the source's worker while the test thread reads the number.
    std::atomic<int> counts{0};
    // The number goes up before the real count is made, so seeing it rise tells that a count has
    // begun, not that its result has reached the source.
    int itemCount() override {
        ++counts;
        return NativeTrashManager::itemCount();
    }
};

// Names the trash folders outright instead of having them looked up. A folder that does not exist
// may be given too, which is how the tests get one that cannot be watched.
NativeTrashManager::Options trashOn(std::vector<fs::path> folders) {
    NativeTrashManager::Options options;
    options.trashDirectoryOverrides = std::move(folders);
    return options;
}

// Members are built in the order they are declared: the two services take their folder and clock
// from f, so f has to stay first.
struct SourceFixture {
    TrashFolders f;
    TrashFileManager files{f.support, f.clock};
    TrashMetadataService records{f.support, f.clock};
    platform::sim::ManualScheduler scheduler;

    // Hands out pointers to the fixture's own members. Without a native manager the source has
    // only the own trash to count, which is enough for the virtual_ mode.
    TrashServices services(NativeTrashManager* native = nullptr) { return {&files, &records, native}; }
    // Writes straight into the trash folder, past moveToTrash, so the entry keeps the plain name
    // and gets neither an id nor a record. Tests can then remove it again by that name.
    void putInOwnTrash(const std::string& name) const {
        platform::writeFileAtomically(files.trashFolderURL() / name, "x", 0644);
    }
};

TEST(TrashDataSource, TheOwnTrashIsCountedUnaskedAsEntriesComeAndGo) {
    SourceFixture s;
    TrashDataSource source(s.services(), TrashMode::virtual_, s.scheduler);
    EXPECT_EQ(source.itemCount(), 0);
    EXPECT_TRUE(source.isEmpty());

    s.putInOwnTrash("first");
    // Entries with a leading dot are left out of the count: two files are put in, but the count
    // awaited below is 1.
    s.putInOwnTrash(".hidden");
    source.startMonitoring();
    EXPECT_EQ(source.trashURLs(), std::vector<fs::path>{s.files.trashFolderURL()});
    EXPECT_EQ(source.watchedFolderCount(), 1u);
    EXPECT_FALSE(source.isPolling());
    ASSERT_TRUE(spinUntil([&] { return source.itemCount() == 1; }, kTrashWait));
    EXPECT_FALSE(source.isEmpty());

    int changes = 0;
    QObject::connect(&source, &TrashDataSource::countChanged, [&] { ++changes; });
    s.putInOwnTrash("second");
    ASSERT_TRUE(spinUntil([&] { return source.itemCount() == 2; }, kTrashWait));
    fs::remove(s.files.trashFolderURL() / "first");
    fs::remove(s.files.trashFolderURL() / "second");
    ASSERT_TRUE(spinUntil([&] { return source.itemCount() == 0; }, kTrashWait));
    EXPECT_TRUE(source.isEmpty());
    // Going from 1 to 2 is one change. The two removals may be seen by one count (2 to 0) or by
    // two (2, 1, 0), so the total is two or three and only the lower bound is sure.
    EXPECT_GE(changes, 2);

    // What happens inside an entry's folder is no entry coming or going.
    fs::create_directories(s.files.trashFolderURL() / "folder");
    ASSERT_TRUE(spinUntil([&] { return source.itemCount() == 1; }, kTrashWait));
    // Reset only after the count for the new folder has arrived; otherwise the signal for the
    // folder itself could be taken for one caused by the inner file.
    changes = 0;
    platform::writeFileAtomically(s.files.trashFolderURL() / "folder" / "inner", "x", 0644);
    // That no signal comes cannot be awaited, so the test gives a wrong one time to arrive.
    spinFor(300);
    EXPECT_EQ(changes, 0);

    // A stopped source keeps its count and no longer follows the folder.
    source.stopMonitoring();
    EXPECT_EQ(source.watchedFolderCount(), 0u);
    EXPECT_TRUE(source.trashURLs().empty());
    s.putInOwnTrash("unseen");
    spinFor(300);
    EXPECT_EQ(source.itemCount(), 1);
}

// The steps run on one source and one set of folders, and each starts from what the step before
// left, so their order cannot be changed. The counts run 1 at the start, then 0, 1, 2, 2, 1, 0.
TEST(TrashDataSource, TheWatchFollowsTheFoldersPlaceThroughMovesAndReplacements) {
    SourceFixture s;
    s.putInOwnTrash("one");
    TrashDataSource source(s.services(), TrashMode::virtual_, s.scheduler);
    source.startMonitoring();
    ASSERT_TRUE(spinUntil([&] { return source.itemCount() == 1; }, kTrashWait));
    const fs::path folder = s.files.trashFolderURL();
    const fs::path aside = s.f.root / "aside";
    const fs::path other = s.f.root / "other";
    fs::create_directories(other);
    platform::writeFileAtomically(other / "a", "x", 0644);
    platform::writeFileAtomically(other / "b", "x", 0644);

    // Steps of a user (or another program) and what the count is after each, unasked.
    const struct {
        const char* step;
        std::function<void()> act;
        int count;
        bool refused;
    } steps[] = {
        {"replaced by a link",
         [&] {
             // The link leads to a folder with two entries, yet the count must be 0 and a reason
             // must be given: a link in the trash's place is not followed.
             fs::rename(folder, aside);
             fs::create_directory_symlink(other, folder);
         },
         0, true},
        {"put back",
         [&] {
             // Removing the link leaves its target alone, so other still has both its entries when
             // a later step moves it in.
             fs::remove(folder);
             fs::rename(aside, folder);
         },
         1, false},
        {"an entry added", [&] { s.putInOwnTrash("two"); }, 2, false},
        {"another folder in its place",
         [&] {
             // The count is 2 before and after this swap, so it alone does not show that the new
             // folder is followed. The next step does: removing "a" brings 2 down to 1 only if the
             // watch has moved along.
             fs::rename(folder, aside);
             fs::rename(other, folder);
         },
         2, false},
        {"an entry of the new folder removed", [&] { fs::remove(folder / "a"); }, 1, false},
        // Nothing there holds nothing: it is made again at the next move in.
        {"removed", [&] { fs::remove_all(folder); }, 0, false},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_TRUE(spinUntil(
            [&] {
                // Both parts are needed for a step to pass: a count of 0 is right for a refused
                // folder and for a missing one, and only the reason tells them apart.
                return source.itemCount() == step.count &&
                       source.unusableReason().has_value() == step.refused;
            },
            kTrashWait))
            << step.step << ": " << source.itemCount();
    }
    // What happens in the folder that was moved away is no longer counted.
    platform::writeFileAtomically(aside / "unseen", "x", 0644);
    spinFor(300);
    EXPECT_EQ(source.itemCount(), 0);
    // symlink_status looks at the place itself, so a dangling link there would be noticed too.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder))) << "a count makes nothing";
    // This move makes the folder anew, and the source has to notice although there was no folder
    // to watch just before.
    s.files.moveToTrash(s.f.write("three"));
    EXPECT_TRUE(spinUntil([&] { return source.itemCount() == 1; }, kTrashWait));
}

TEST(TrashDataSource, StartingAgainKeepsOneWatchAndStoppingClosesWhatWasOpened) {
    SourceFixture s;
    const fs::path native = s.f.root / "native";
    fs::create_directories(native);
    CountingTrashManager manager(trashOn({native, s.f.root / "missing"}));
    // Taken after the manager is built and before the source exists, so that any difference later
    // belongs to the source.
    const std::size_t before = openDescriptorCount();
    {
        TrashDataSource source(s.services(&manager), TrashMode::virtual_, s.scheduler);
        source.startMonitoring();
        source.startMonitoring();
        EXPECT_EQ(source.watchedFolderCount(), 1u);
        // The mode changes while the source is watching. The start that follows has to swap the
        // own folder's watch for the desktop's, not add to it.
        source.setMode(TrashMode::native);
        source.startMonitoring();
        // The desktop's trash is learnt on the worker.
        ASSERT_TRUE(spinUntil([&] { return !source.isLearningFolders(); }, kTrashWait));
        // The missing folder cannot be watched; the other one is.
        EXPECT_EQ(source.trashURLs(), (std::vector<fs::path>{native, s.f.root / "missing"}));
        EXPECT_EQ(source.watchedFolderCount(), 1u);
        EXPECT_FALSE(source.isPolling());
        platform::writeFileAtomically(native / "item", "x", 0644);
        ASSERT_TRUE(spinUntil([&] { return source.itemCount() == 1; }, kTrashWait));
        source.stopMonitoring();
        EXPECT_EQ(openDescriptorCount(), before);
        // Started once more so that the source is still watching when the block ends and its
        // destructor has something to close.
        source.startMonitoring();
    }
    // Ending a watching source closes its descriptors too.
    EXPECT_EQ(openDescriptorCount(), before);
}

// The own trash is empty and the desktop's holds one item, so the final count tells which trash
// was counted: 0 for the old mode, 1 for the new one.
TEST(TrashDataSource, ACountWaitingWhenTheModeChangesCountsTheNewModesTrash) {
    SourceFixture s;
    const fs::path native = s.f.root / "native";
    fs::create_directories(native);
    platform::writeFileAtomically(native / "item", "x", 0644);
    CountingTrashManager manager(trashOn({native}));
    TrashDataSource source(s.services(&manager), TrashMode::virtual_, s.scheduler);
    // The worker is held, so the count asked for by the first start still waits when the
    // source starts again in the other mode.
    std::atomic<bool> release{false};
    // Keeps the worker busy until release is set. No ASSERT may stand between here and that line,
    // as its early return would leave the worker looping for good.
    source.perform(
        [&] {
            while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        },
        {});
    source.startMonitoring();
    source.setMode(TrashMode::native);
    source.startMonitoring();
    release = true;
    ASSERT_TRUE(spinUntil([&] { return !source.isBusy() && manager.counts >= 1; }, kTrashWait));
    // Time for a late result of the first start to arrive; it would put the count back to 0.
    spinFor(100);
    EXPECT_EQ(source.itemCount(), 1);
}

TEST(TrashDataSource, TheDesktopsTrashIsPolledWhenNoFolderCanBeWatched) {
    SourceFixture s;
    const fs::path missing = s.f.root / "missing";
    CountingTrashManager manager(trashOn({missing}));
    TrashDataSource source(s.services(&manager), TrashMode::native, s.scheduler);
    source.startMonitoring();
    ASSERT_TRUE(spinUntil([&] { return !source.isLearningFolders(); }, kTrashWait));
    EXPECT_EQ(source.watchedFolderCount(), 0u);
    EXPECT_TRUE(source.isPolling());
    // The start counts once itself.
    ASSERT_TRUE(spinUntil([&] { return manager.counts == 1; }, kTrashWait));
    // The polls are two seconds apart: nothing new is counted at 1.9, and the next 0.1 brings the
    // second count.
    s.scheduler.advance(1.9);
    spinFor(50);
    EXPECT_EQ(manager.counts, 1);
    s.scheduler.advance(0.1);
    ASSERT_TRUE(spinUntil([&] { return manager.counts == 2; }, kTrashWait));
    // Five seconds at a stroke span more than one interval, yet only one more count is expected.
    // The total must still be 3 at the end of the polling part.
    s.scheduler.advance(5);
    ASSERT_TRUE(spinUntil([&] { return manager.counts == 3; }, kTrashWait));
    source.stopMonitoring();
    EXPECT_FALSE(source.isPolling());
    s.scheduler.advance(20);
    spinFor(50);
    EXPECT_EQ(manager.counts, 3);

    // The own trash is never polled: a folder that cannot be watched is just not watched.
    fs::remove_all(s.files.trashFolderURL());
    // This source is given the manager as well, so it could reach the desktop's trash; in virtual_
    // mode it still must not poll.
    TrashDataSource own(s.services(&manager), TrashMode::virtual_, s.scheduler);
    own.startMonitoring();
    EXPECT_EQ(own.watchedFolderCount(), 0u);
    EXPECT_FALSE(own.isPolling());
}

TEST(TrashDataSource, AnOwnTrashThatCannotBeListedCountsZero) {
    SourceFixture s;
    s.putInOwnTrash("item");
    TrashDataSource source(s.services(), TrashMode::virtual_, s.scheduler);
    source.refreshCount();
    // The count has to reach 1 first, so that the zero awaited below is a new result and not the
    // value the source began with.
    ASSERT_TRUE(spinUntil([&] { return source.itemCount() == 1; }, kTrashWait));
    fs::remove_all(s.files.trashFolderURL());
    // A plain file in the folder's place makes the listing itself fail, which is logged and
    // counted as zero.
    platform::writeFileAtomically(s.files.trashFolderURL(), "not a folder", 0644);
    platform::LogCapture log;
    source.refreshCount();
    ASSERT_TRUE(spinUntil([&] { return source.isEmpty(); }, kTrashWait));
    EXPECT_EQ(source.itemCount(), 0);
    EXPECT_TRUE(log.mentions("Failed to count files: ", "TrashFileManager"));
}

// The desktop's trash on a machine where one volume stopped answering (a hung share): the start
// returns at once, the volumes that answered are counted and watched while the other is named, and
// emptying empties what answered and says which disk did not, each within the volumes' deadline.
TEST(TrashDataSource, AVolumeThatStoppedAnsweringHoldsNoStartAndIsLeftOutOfCountAndEmptying) {
    const StalledDisk disk(STALLED_FS_SCRIPT);
    if (!disk.mounted()) GTEST_SKIP() << "no FUSE here (fusepy or /dev/fuse)";
    SourceFixture s;
    const fs::path home = s.f.root / "home-trash", volume = s.f.root / "volume";
    // The trash on a volume carries the user's number in its name: for user 1000 it is
    // .Trash-1000.
    const fs::path volumeTrash = volume / (".Trash-" + std::to_string(::geteuid()));
    for (const fs::path& trash : {home, volumeTrash}) fs::create_directories(trash / "info");
    // One item in the home trash and two on the volume, so the expected count of 3 needs both
    // places and nothing from the stalled disk.
    for (const fs::path& item :
         {home / "files" / "a", volumeTrash / "files" / "b", volumeTrash / "files" / "c"}) {
        fs::create_directories(item.parent_path());
        platform::writeFileAtomically(item, "x", 0644);
    }
    NativeTrashManager::Options options;
    options.homeTrash = home;
    // The paths are captured by value, so the function does not depend on the test's locals
    // whenever it is called.
    options.volumes = [volume, stalled = disk.root()] {
        return std::vector<platform::MountedVolume>{{volume}, {stalled}};
    };
    NativeTrashManager manager(options);
    // The disk stops only now, when it is mounted and all folders are laid out.
    disk.stopAnswering();

    TrashDataSource source(s.services(&manager), TrashMode::native, s.scheduler);
    QElapsedTimer clock;
    clock.start();
    source.startMonitoring();
    EXPECT_LT(clock.elapsed(), 250) << "the start waited on the volumes";
    ASSERT_TRUE(spinUntil([&] { return source.itemCount() == 3; }, kTrashWait));
    const auto deadline = platform::DesktopTrash::kVolumeDeadline.count();
    // The clock has run since before the start, so this limit covers finding the volumes and
    // counting them together. The 1500 on top is slack for the work itself.
    EXPECT_LT(clock.elapsed(), deadline + 1500);
    EXPECT_EQ(source.notAnswering(), std::vector<fs::path>{disk.root()});
    EXPECT_EQ(source.trashURLs(), (std::vector<fs::path>{home / "files", volumeTrash / "files"}));
    EXPECT_EQ(source.watchedFolderCount(), 2u);

    clock.restart();
    try {
        // The call has to throw and still have done its work: the error names the silent disk, and
        // the checks after it find both other trashes empty.
        manager.emptyTrash();
        ADD_FAILURE() << "the disk that does not answer was not said";
    } catch (const NativeTrashError& error) {
        EXPECT_EQ(error.kind(), NativeTrashError::Kind::partialEmptyFailure);
        EXPECT_NE(std::string(error.what()).find(platform::diskDoesNotAnswer(disk.root())), std::string::npos)
            << error.what();
    }
    EXPECT_LT(clock.elapsed(), deadline + 1500);
    EXPECT_TRUE(fs::is_empty(home / "files"));
    EXPECT_TRUE(fs::is_empty(volumeTrash / "files"));
}

}  // namespace
}  // namespace wharfside::testing
