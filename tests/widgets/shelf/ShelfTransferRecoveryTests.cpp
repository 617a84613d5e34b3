// A file on its way into a shelf's store is never lost, whatever step the program ends at, and a
// start finishes or undoes what the last run left half done.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "../../support/MemoryFolder.h"
#include "ShelfTestSupport.h"
#include "TestPaths.h"
#include "platform/CommandRunner.h"
#include "platform/FileCopy.h"
#include "platform/linux/ProcessCommandRunner.h"
#include "platform/sim/ManualScheduler.h"
#include "widgets/shelf/ShelfDataSource.h"

namespace wharfside::testing {
namespace {

// The program's folders the tests look into.
std::vector<std::string> namesIn(const fs::path& folder) {
    // A folder that is missing or cannot be read gives an empty list, because the error code
    // overload then yields an end iterator instead of throwing. The names come in no particular
    // order.
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename());
    return names;
}

// Compares device numbers. If either path cannot be examined the answer is false, the same as for
// two different file systems.
bool sameFileSystem(const fs::path& a, const fs::path& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev;
}

// What a start of the program makes of the shelf: the list once recovered, saved and settled.
struct Restarted {
    // The list comes from the running source; the other two are read from disk after it is gone,
    // so they show what a further start would find.
    std::vector<ShelfItem> items;
    std::vector<std::string> stored;
    std::vector<std::string> records;
};
Restarted restart(const ShelfFolders& folders) {
    platform::sim::ManualScheduler scheduler;
    ShelfDataSource::Collaborators collaborators;
    collaborators.files = folders.files;
    collaborators.scheduler = &scheduler;
    Restarted seen;
    {
        // The source lives only in this block. Its recovery and its destructor are both over
        // before the folders are read below.
        ShelfDataSource shelf(ShelfScope{ShelfKind::personal}, collaborators);
        // The save waits on a scheduler moved by hand, so it becomes due only through this step.
        // Then the transfers are waited for, and the event loop delivers what they sent to this
        // thread, before the items are copied.
        scheduler.advance(ShelfDataSource::kSaveDelay);
        shelf.waitForTransfers();
        QCoreApplication::processEvents();
        seen.items = shelf.items();
    }
    const auto storage = folders.storage();
    seen.stored = namesIn(storage.filesDirectory());
    seen.records = namesIn(storage.transfersDirectory());
    return seen;
}

// Tries both actions, within one file system and across two, at five steps. That makes 20 rounds
// less the one a rename does not have, so 19; where no second file system is found, the 9 local
// ones remain.
TEST(ShelfTransferRecovery, AnEndAtAnyStepOfADropLosesNothingAndLeavesNoHalfCopy) {
    const MemoryFolder other;
    const std::string contents(256 * 1024, 'x');
    const char* steps[] = {"recorded", "copied", "stored", "listed", "saved"};
    for (const ShelfAction action : {ShelfAction::copy, ShelfAction::move})
        for (const bool across : {false, true})
            for (const char* step : steps) {
                // New folders in each round, so that nothing left by one step can be taken for the
                // result of the next.
                ShelfFolders folders;
                if (across && (!other.path() || sameFileSystem(*other.path(), folders.support))) continue;
                // A move within one file system is a rename: there is no step between copy and removal.
                if (action == ShelfAction::move && !across && std::string(step) == "copied") continue;
                const std::string what = std::string(toRaw(action)) + (across ? " across file systems" : "") +
                                         ", ended when " + step;
                SCOPED_TRACE(what);
                // The byte 0xFF occurs in no UTF-8 text, so the argument, the record and the saved
                // list must all carry the name unchanged as bytes. Across file systems the files
                // go under this round's own temporary name, which keeps the rounds apart.
                const fs::path source = folders.write(
                    (across ? *other.path() / folders.root.filename() : folders.drops) / "odd\xff.txt",
                    contents);
                // The drop runs in a separate process that can end at the named step without
                // ending the test. Only a time-out is a failure here, since stopping part way is
                // the case under test.
                const auto ran = platform::ProcessCommandRunner().run(
                    SHELF_TRANSFER_PROBE,
                    {folders.support.string(), std::string(toRaw(action)), step, source.string()},
                    std::chrono::seconds(60));
                ASSERT_NE(ran.outcome, platform::CommandResult::Outcome::timedOut);

                const Restarted seen = restart(folders);
                const bool onShelf = seen.items.size() == 1;
                ASSERT_LE(seen.items.size(), 1u);
                if (onShelf) {
                    EXPECT_EQ(seen.items[0].originalName, "odd\xff.txt");
                    EXPECT_EQ(ShelfFolders::read(*folders.storage().fileURL(seen.items[0])), contents);
                }
                // Before anything was stored the drop is undone; from the whole copy on it is kept.
                EXPECT_EQ(onShelf, std::string(step) != "recorded");
                const bool original = fs::exists(source);
                if (action == ShelfAction::copy) {
                    EXPECT_TRUE(original);
                } else {
                    // Exactly one of the two holds the file. After "recorded" the original is
                    // still there and the shelf is empty; after "copied" the start takes up the
                    // copy and removes the original.
                    EXPECT_NE(original, onShelf)
                        << "a move is either undone or finished, never lost or doubled";
                }
                if (original) {
                    EXPECT_EQ(ShelfFolders::read(source), contents);
                }
                EXPECT_EQ(seen.stored.size(), onShelf ? 1u : 0u)
                    << "no copy cut off part way, nothing unnamed";
                EXPECT_TRUE(seen.records.empty()) << "every record has done its work";
                // A second start finds nothing more to do.
                const Restarted again = restart(folders);
                EXPECT_EQ(again.items, seen.items);
            }
}

TEST(ShelfTransferRecovery, AStartKeepsFilesNoEntryNamesRemovesCutOffCopiesAndKeepsAChangedOriginal) {
    ShelfFolders folders;
    const auto storage = folders.storage();
    storage.ensureDirectories();
    // What an earlier version could leave: a moved file in the store that the list never named.
    folders.write(storage.filesDirectory() / (Uuid::generate().toString() + "_photo\xfe.jpg"), "photo");
    folders.write(storage.filesDirectory() / (std::string(platform::kPartialCopyPrefix) + "0123"), "half");
    // A move recorded and stored whose original was changed afterwards: the user's newer file stays.
    const fs::path original = folders.write("report.txt", "first");
    ShelfItem entry;
    entry.id = Uuid::generate();
    entry.originalPath = original.string();
    entry.originalName = "report.txt";
    entry.storedFileName = ShelfStorageService::storedNameFor(entry.originalName);
    entry.shelfKind = ShelfKind::personal;
    entry.shelfWidgetID = sharedWidgetID(ShelfKind::personal);
    // A copy of the folder's files object with a hook that throws once the record is written. The
    // transfer thus leaves a record behind without having stored anything.
    ShelfFiles recordOnly = folders.files;
    recordOnly.step = [](ShelfTransferStep step) {
        if (step == ShelfTransferStep::recorded) throw std::runtime_error("ended here");
    };
    // The state of the original is noted here, before its contents change below. The difference is
    // what tells the next start not to remove it.
    const ShelfTransfer move{entry, ShelfAction::move, original, ShelfSourceState::of(original)};
    EXPECT_THROW(ShelfStorageService(ShelfScope{}, recordOnly).transferIntoStore(move), std::runtime_error);
    // Puts the stored file in place by hand, which gives the position between storing a moved file
    // and removing its original.
    platform::copyFileItem(original, storage.filesDirectory() / entry.storedFileName);
    folders.write(original, "changed since");

    const Restarted seen = restart(folders);
    std::vector<std::string> names;
    for (const auto& item : seen.items) names.push_back(item.originalName);
    // Sorted because the test does not depend on the order in which recovery lists entries. The
    // unnamed file appears without the id and underscore before its name in the store.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"photo\xfe.jpg", "report.txt"}));
    // Three files were in the store: the unnamed photo, the partial copy and the report. Only the
    // partial one is removed.
    EXPECT_EQ(seen.stored.size(), 2u) << "the cut-off copy is gone";
    EXPECT_EQ(ShelfFolders::read(original), "changed since");
    EXPECT_TRUE(seen.records.empty());
}

TEST(ShelfTransferRecovery, AnUploadUnderWayWhenTheProgramEndedIsTriedAgainAfterTheNextStart) {
    ShelfFolders folders;
    ShelfItem interrupted = storedItem(folders, "draft.txt", ShelfKind::cloud);
    interrupted.cloudSyncStatus = ShelfCloudSyncStatus::syncing;
    ShelfItem removing = storedItem(folders, "old.txt", ShelfKind::cloud);
    removing.cloudFileID = "remote-1";
    removing.cloudSyncStatus = ShelfCloudSyncStatus::syncing;
    // Written straight to the saved list, so both entries read "syncing" with nothing at work on
    // them, as after a sudden end. Only the second has the id of a remote file.
    folders.storage(ShelfKind::cloud).writeMetadata({interrupted, removing});

    platform::sim::ManualScheduler scheduler;
    RecordingShelfCloudSync sync{scheduler};
    ShelfDataSource::Collaborators collaborators;
    collaborators.files = folders.files;
    collaborators.scheduler = &scheduler;
    collaborators.sync = &sync;
    ShelfDataSource shelf(ShelfScope{ShelfKind::cloud}, collaborators);
    // Tried again from the start, asking first whether the file reached the storage all the same.
    ASSERT_NE(shelf.item(interrupted.id), nullptr);
    EXPECT_EQ(shelf.item(interrupted.id)->cloudSyncStatus, ShelfCloudSyncStatus::failed);
    // Enabling alone is not enough: the upload is put off by kDeferredUploadDelay, so the
    // scheduler has to be moved on before the calls are counted.
    shelf.applyCloudConfiguration(true);
    scheduler.advance(ShelfDataSource::kDeferredUploadDelay);
    const auto& calls = sync.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "enqueueUpload " + interrupted.id.toString() + " cloud"),
              1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "enqueueUpload " + removing.id.toString() + " cloud"), 0)
        << "a file the storage has is not uploaded again";
}

}  // namespace
}  // namespace wharfside::testing
