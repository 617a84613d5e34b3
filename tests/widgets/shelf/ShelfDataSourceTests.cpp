/*
 * Follows a drop from the moment it is made to the saved list, then the states a cloud entry
 * passes through. A drop settles equal names through the alerts and lists its entries at once,
 * while the files travel on a worker; the outcome returns to the main loop and keeps, replaces,
 * removes or marks the entry. Tests therefore call settle before they look at files or outcomes.
 * Delayed work, such as saving the list, runs only when a test advances the manual scheduler.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <memory>

#include "../../support/SpecialFiles.h"
#include "../../support/Spin.h"
#include "ShelfTestSupport.h"
#include "platform/NotificationCenter.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimPathQuestions.h"
#include "widgets/shelf/ShelfCloudSyncing.h"
#include "widgets/shelf/ShelfDataSource.h"
#include "widgets/shelf/ShelfDataSourceStore.h"

namespace wharfside::testing {
namespace {

// Gives each test its folders and collaborators. Sources are made on request and share them, so a
// second source of a kind reads the list an earlier one saved.
class ShelfSource : public ::testing::Test {
  protected:
    ShelfSource() {
        token_ =
            notifications.addObserver(ShelfDataSource::kItemsDidChange, [this](const auto&) { ++posted; });
    }
    // The observer captures this fixture, so it is taken off before the counter it writes to is
    // gone.
    ~ShelfSource() override { notifications.removeObserver(token_); }

    // Returns a fresh set of pointers into the fixture, so a test can change one of them, such as
    // the path questions, without touching the others.
    ShelfDataSource::Collaborators collaborators() {
        return {folders.files, &scheduler, &alerts, &sync, [this] { return account; }, &notifications};
    }
    std::unique_ptr<ShelfDataSource> make(ShelfKind kind = ShelfKind::personal) {
        return std::make_unique<ShelfDataSource>(ShelfScope{kind}, collaborators());
    }
    // Until every transfer handed to the worker has come back to the main loop.
    static void settle(ShelfDataSource& source) {
        // The order matters: the worker first finishes and posts its outcomes, then the event loop
        // runs them. Turned round, an outcome posted during the wait would be left unprocessed.
        source.waitForTransfers();
        QCoreApplication::processEvents();
    }
    static std::vector<std::string> names(const ShelfDataSource& source) {
        std::vector<std::string> names;
        for (const auto& item : source.items()) names.push_back(item.originalName);
        return names;
    }
    // Makes the scope's files folder a plain file: every transfer into it fails.
    void breakFilesFolder(ShelfKind kind) {
        // Files already stored there go with the folder, so afterwards only the list still tells
        // what the shelf held.
        const auto files = folders.storage(kind).filesDirectory();
        fs::remove_all(files);
        folders.write(files, "not a folder");
    }

    ShelfFolders folders;
    platform::sim::ManualScheduler scheduler;
    ScriptedShelfAlerts alerts;
    RecordingShelfCloudSync sync{scheduler};
    platform::NotificationCenter notifications;
    ShelfAccount account;
    // Counts the change notices of whichever source posted them; a test that wants its own count
    // sets it back to 0.
    int posted = 0;

  private:
    platform::NotificationCenter::Token token_;
};

// A drop from a disk that does not answer holds nothing: what was dropped is looked at on a question
// thread, and the user is told once the deadline passed, with nothing added.
TEST_F(ShelfSource, ADropFromADiskThatDoesNotAnswerIsSaidAndAddsNothingLater) {
    platform::SimPathQuestions disk;
    auto given = collaborators();
    given.paths = &disk;
    ShelfDataSource source(ShelfScope{ShelfKind::personal}, given);
    const auto dropped = folders.write("held/a.txt", "a");
    // Held before the drop, so the question about the path stays unanswered until the deadline is
    // passed by hand.
    disk.setHeld(true);
    std::optional<int> added;
    // The count comes through the callback, so the call returns at once with it still unset. When
    // the deadline passes it is 0, not left unset, so a caller is always told the end of this
    // drop.
    source.dropFiles({dropped}, ShelfAction::copy, [&](int count) { added = count; });
    EXPECT_EQ(disk.askedAbout(), std::vector<std::string>{dropped.string()});
    EXPECT_FALSE(added) << "the drop does not wait for the disk";
    EXPECT_TRUE(source.items().empty());

    disk.passDeadline();
    EXPECT_EQ(added, 0);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "Cannot Add to Shelf");
    EXPECT_NE(alerts.shown[0].informativeText.find("The disk of"), std::string::npos)
        << alerts.shown[0].informativeText;
    settle(source);
    EXPECT_TRUE(source.items().empty());
    EXPECT_TRUE(folders.logged("datasource.add_files.skip reason=not_answering count=1"));
}

// The first file is listed before its copy is in, which is why the second of the same drop already
// collides with it. With no answer scripted the question ends in Cancel, button 2 and the default,
// so of 2 requested 1 is added.
TEST_F(ShelfSource, TheSecondOfTwoEqualNamesInOneDropAsksAndCancelStillReportsTheRequestedCount) {
    auto source = make();
    const auto one = folders.write("one/a.txt", "one");
    const auto two = folders.write("two/a.txt", "two");
    EXPECT_EQ(dropNow(*source, {one, two}, ShelfAction::copy), 1);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "\"a.txt\" already exists in the Shelf");
    EXPECT_EQ(alerts.shown[0].buttons, (std::vector<std::string>{"Replace", "Keep Both", "Cancel"}));
    EXPECT_EQ(alerts.shown[0].defaultButton, 2);
    EXPECT_EQ(names(*source), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(posted, 2);  // the entry, then the drop
    const std::string descriptor = ShelfCloudSyncLog::nameDescriptor("a.txt");
    EXPECT_TRUE(folders.logged("datasource.duplicate.cancel " + descriptor));
    EXPECT_TRUE(folders.logged("datasource.add_files.finish requested=2 added=1 totalItems=1"));

    // Nothing at the path, or nothing dropped: logged, nothing added or announced.
    EXPECT_EQ(dropNow(*source, {folders.drops / "missing.txt"}, ShelfAction::copy), 0);
    EXPECT_EQ(dropNow(*source, {}, ShelfAction::move), 0);
    // A drop that adds nothing posts nothing, so the count is still the 2 from the first drop.
    EXPECT_EQ(posted, 2);
    EXPECT_TRUE(folders.logged("datasource.add_files.skip reason=file_missing " +
                               ShelfCloudSyncLog::nameDescriptor("missing.txt")));
    EXPECT_TRUE(folders.logged("datasource.add_files.start count=0 action=Move cloudSyncEnabled=false"));
    EXPECT_TRUE(folders.logged("datasource.add_files.finish requested=0 added=0 totalItems=1"));

    // Keep Both beside "a.txt" and "a (2).txt".
    alerts.answers = {1};
    // This name is free, so nothing is asked and the scripted answer 1, Keep Both, waits for the
    // next drop. There "a.txt" and "a (2).txt" are both taken, which makes it "a (3).txt".
    EXPECT_EQ(dropNow(*source, {folders.write("a (2).txt")}, ShelfAction::copy), 1);
    EXPECT_EQ(dropNow(*source, {two}, ShelfAction::copy), 1);
    EXPECT_EQ(names(*source), (std::vector<std::string>{"a.txt", "a (2).txt", "a (3).txt"}));
    settle(*source);
    EXPECT_EQ(ShelfFolders::read(*source->storage().fileURL(source->items()[2])), "two");
    EXPECT_TRUE(fs::exists(two));  // copied, not moved
}

// A free name comes back as it is; a taken one gets the first free number from 2 up. Only the last
// extension is split off, so "archive.tar.gz" becomes "archive.tar (2).gz", and the leading dot of
// ".profile" does not start an extension. Names count as taken while their files are still on the
// way.
TEST_F(ShelfSource, AFreeNameNumbersTheNameBeforeItsLastExtension) {
    auto source = make();
    for (const char* name : {"report.pdf", "report (2).pdf", "notes", "archive.tar.gz", ".profile"})
        dropNow(*source, {folders.write(name)}, ShelfAction::copy);
    for (const auto& [name, free] :
         std::vector<std::pair<std::string, std::string>>{{"report.pdf", "report (3).pdf"},
                                                          {"notes", "notes (2)"},
                                                          {"archive.tar.gz", "archive.tar (2).gz"},
                                                          {".profile", ".profile (2)"},
                                                          {"new.txt", "new.txt"}})
        EXPECT_EQ(source->uniqueName(name), free) << name;
    settle(*source);
}

TEST_F(ShelfSource, ReplaceDropsTheOldEntryAndItsFileOnlyOnceTheNewFileIsIn) {
    auto source = make();
    dropNow(*source, {folders.write("one/a.txt", "old")}, ShelfAction::copy);
    settle(*source);
    // A copy, because the entry itself leaves the list and its id and stored file are checked
    // afterwards.
    const ShelfItem old = source->items()[0];
    dropNow(*source, {folders.write("b.txt")}, ShelfAction::copy);

    alerts.answers = {0};
    const auto replacement = folders.write("two/a.txt", "new");
    EXPECT_EQ(dropNow(*source, {replacement}, ShelfAction::move), 1);
    // While the new file is on its way both entries are listed. The old one goes when the transfer
    // has succeeded, so a failure cannot cost the user both.
    EXPECT_EQ(names(*source), (std::vector<std::string>{"a.txt", "b.txt", "a.txt"}));
    settle(*source);
    EXPECT_EQ(names(*source), (std::vector<std::string>{"b.txt", "a.txt"}));
    EXPECT_NE(source->items()[1].id, old.id);
    EXPECT_EQ(ShelfFolders::read(*source->storage().fileURL(source->items()[1])), "new");
    EXPECT_FALSE(source->storage().fileExists(old));
    EXPECT_FALSE(fs::exists(replacement));  // moved

    // A replacement whose file never arrives leaves the entry it was to replace.
    breakFilesFolder(ShelfKind::personal);
    alerts.answers = {0};
    // Replace is chosen again, but the transfer fails: the new entry is dropped and the list reads
    // as it did before.
    dropNow(*source, {folders.write("three/a.txt", "newer")}, ShelfAction::copy);
    settle(*source);
    EXPECT_EQ(names(*source), (std::vector<std::string>{"b.txt", "a.txt"}));
    EXPECT_EQ(folders.count("local.pending.error"), 1u);
}

// The personal shelf forgets an entry whose file never came, while the cloud shelf keeps it and
// shows the failure in its state. On either, a move that failed must leave the original where it
// was.
TEST_F(ShelfSource, AFailedTransferDropsAPersonalEntryAndMarksACloudOneFailed) {
    for (const ShelfKind kind : {ShelfKind::personal, ShelfKind::cloud}) {
        auto source = make(kind);
        breakFilesFolder(kind);
        // Still 1, since the count is taken when the entry is listed and the transfer fails later.
        EXPECT_EQ(dropNow(*source, {folders.write("a.txt")}, ShelfAction::move), 1);
        settle(*source);
        if (kind == ShelfKind::personal) {
            EXPECT_TRUE(source->items().empty());
        } else {
            ASSERT_EQ(source->items().size(), 1u);
            EXPECT_EQ(source->items()[0].cloudSyncStatus, ShelfCloudSyncStatus::failed);
        }
        EXPECT_TRUE(fs::exists(folders.drops / "a.txt"));
    }
}

TEST_F(ShelfSource, WhatTheShelfCannotKeepIsRefusedWithAnAlertThatSaysWhy) {
    const fs::path pipe = folders.drops / "a pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Reading this never comes to an end, so the refusal must look at what the link leads to
    // before a copy starts.
    fs::create_symlink("/dev/zero", folders.drops / "zeros");
    // At a short path of its own: in the test's folders a long TMPDIR would put it past a socket's address.
    const SocketFile listener("wharfside-shelf-socket");
    ASSERT_TRUE(listener.bound());
    const fs::path socket = listener.path();
    const std::string refusal =
        "the Shelf keeps files and folders only, and this is (or leads to) a pipe, socket or device.";
    // The message is compared as a prefix. The last case stops at the colon, because what follows
    // there is the reason for a failed copy and not the fixed refusal. It also shows that a line
    // break in a name is written out as \n in the alert.
    const struct {
        fs::path item;
        ShelfAction action;
        std::string message;
    } cases[] = {
        {folders.drops / "zeros", ShelfAction::copy, "\"zeros\" was not added: " + refusal},
        {pipe, ShelfAction::copy, "\"a pipe\" was not added: " + refusal},
        // A move is refused as a copy is, though a rename could take them in.
        {folders.drops / "zeros", ShelfAction::move, "\"zeros\" was not added: " + refusal},
        {pipe, ShelfAction::move, "\"a pipe\" was not added: " + refusal},
        {socket, ShelfAction::move, "\"" + socket.filename().string() + "\" was not added: " + refusal},
        {folders.write("two\nlines.txt"), ShelfAction::copy, "\"two\\nlines.txt\" was not added: "},
    };
    auto source = make();
    for (const auto& c : cases) {
        // This item is an ordinary file and fails only because the folder is broken. It has to
        // come last, as the folder stays broken.
        if (c.message.find("two") != std::string::npos) breakFilesFolder(ShelfKind::personal);
        alerts.shown.clear();
        EXPECT_EQ(dropNow(*source, {c.item}, c.action), 1);
        settle(*source);
        EXPECT_TRUE(source->items().empty()) << c.item;
        ASSERT_EQ(alerts.shown.size(), 1u) << c.item;
        EXPECT_EQ(alerts.shown[0].message, "Cannot Add to Shelf");
        EXPECT_EQ(alerts.shown[0].informativeText.substr(0, c.message.size()), c.message);
        EXPECT_EQ(alerts.shown[0].buttons, std::vector<std::string>{"OK"});
    }
    // The links, pipes and sockets that were to be moved must still be in place after the
    // refusals.
    EXPECT_TRUE(fs::is_symlink(folders.drops / "zeros"));
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_socket(socket));
}

// A drop of many files the shelf cannot keep is one alert, once its last transfer is through: how
// many, the first names and the reason once. What it could keep is kept.
TEST_F(ShelfSource, ADropOfManyFilesTheShelfCannotKeepIsOneAlert) {
    // One file that can be kept and 30 pipes make 31 entries listed at the drop. The alert names
    // the first five pipes and counts the other 25.
    std::vector<fs::path> dropped = {folders.write("kept.txt")};
    for (int i = 0; i < 30; ++i) {
        dropped.push_back(folders.drops / ("pipe-" + std::to_string(i)));
        ASSERT_EQ(::mkfifo(dropped.back().c_str(), 0600), 0);
    }
    auto source = make();
    EXPECT_EQ(dropNow(*source, dropped, ShelfAction::copy), 31);
    settle(*source);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "Cannot Add to Shelf");
    EXPECT_EQ(
        alerts.shown[0].informativeText,
        "30 items could not be added to the Shelf: 'pipe-0', 'pipe-1', 'pipe-2', 'pipe-3', 'pipe-4' and 25 "
        "more.\n\nthe Shelf keeps files and folders only, and this is (or leads to) a pipe, socket or "
        "device.");
    EXPECT_EQ(names(*source), std::vector<std::string>{"kept.txt"});
}

TEST_F(ShelfSource, TheListIsSavedHalfASecondAfterTheLastChangeAndAtTheEnd) {
    auto source = make();
    const auto list = source->storage().metadataFile();
    scheduler.advance(0.49);
    EXPECT_FALSE(fs::exists(list));
    scheduler.advance(0.01);
    EXPECT_EQ(ShelfFolders::read(list), "[]");

    dropNow(*source, {folders.write("a.txt")}, ShelfAction::copy);
    settle(*source);
    scheduler.advance(0.4);
    EXPECT_EQ(ShelfFolders::read(list), "[]");
    scheduler.advance(0.1);
    EXPECT_EQ(decodeJsonText<std::vector<ShelfItem>>(ShelfFolders::read(list)), source->items());

    dropNow(*source, {folders.write("b.txt")}, ShelfAction::copy);
    settle(*source);
    const auto items = source->items();
    // The scheduler is not advanced after the last drop, so the list can only have been written by
    // the source's destruction.
    source.reset();
    EXPECT_EQ(decodeJsonText<std::vector<ShelfItem>>(ShelfFolders::read(list)), items);
    EXPECT_EQ(make()->items(), items);
}

// A cloud shelf with one entry of each kind the connection decides about.
class CloudShelf : public ShelfSource {
  protected:
    // The list is saved before the source is made, so that it loads these three: two entries with
    // remote files belonging to u1 on production, and one that was never uploaded. The notices of
    // the first connection are cleared, so a test counts only its own.
    CloudShelf() {
        auto cloudItem = [&](const char* name, const char* file, ShelfCloudSyncStatus status) {
            ShelfItem item = storedItem(folders, name, ShelfKind::cloud);
            item.cloudFileID = file;
            item.cloudOwnerUserID = "u1";
            item.cloudServer = "production";
            item.cloudSyncStatus = status;
            return item;
        };
        const auto storage = folders.storage(ShelfKind::cloud);
        storage.saveMetadata({cloudItem("synced.txt", "r1", ShelfCloudSyncStatus::synced),
                              cloudItem("failed.txt", "r2", ShelfCloudSyncStatus::failed),
                              storedItem(folders, "local.txt", ShelfKind::cloud)});
        source = make(ShelfKind::cloud);
        source->updateCloudConnection("u1", "production", true);
        posted = 0;
    }
    ShelfCloudSyncStatus status(std::size_t index) const { return source->items()[index].cloudSyncStatus; }

    // A member of the derived class, so it is destroyed before the folders and collaborators in
    // the base that it uses.
    std::unique_ptr<ShelfDataSource> source;
};

TEST_F(CloudShelf, TheConnectionTurnsEntriesOfAnotherAccountOrSignedOutDisconnectedAndBack) {
    EXPECT_EQ(status(0), ShelfCloudSyncStatus::synced);
    // The first connection turns the failed entry disconnected, not synced. A later connection of
    // the same account finds it disconnected and turns it synced, as the end of this test shows.
    // The local entry has no remote file and is left as it is.
    EXPECT_EQ(status(1), ShelfCloudSyncStatus::disconnected);
    EXPECT_EQ(status(2), ShelfCloudSyncStatus::localOnly);

    source->updateCloudConnection(std::nullopt, "test", false);
    EXPECT_EQ(status(0), ShelfCloudSyncStatus::disconnected);
    // One notice for the whole change. The log counts 2 cloud-backed entries, as the local one has
    // no remote file.
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(source->cloudOwnerUserID(), std::nullopt);
    EXPECT_TRUE(
        folders.logged("datasource.cloud_connection isAuthenticated=false server=test userPresent=false "
                       "cloudBackedItems=2"));

    // The server fits but the entries belong to u1, so another user's connection does not bring
    // them back.
    source->updateCloudConnection("u2", "production", true);
    EXPECT_EQ(status(0), ShelfCloudSyncStatus::disconnected);
    source->updateCloudConnection("u1", "production", true);
    EXPECT_EQ(status(0), ShelfCloudSyncStatus::synced);
    EXPECT_EQ(status(1), ShelfCloudSyncStatus::synced);

    // A listing confirms what it names and disconnects the rest.
    source->applyRemoteCloudFileIDs({"r2"});
    EXPECT_EQ(status(0), ShelfCloudSyncStatus::disconnected);
    EXPECT_EQ(status(1), ShelfCloudSyncStatus::synced);
}

TEST_F(CloudShelf, OnlyASyncedEntryOfTheAccountWaitsForItsRemoteCopyToGo) {
    sync.holdDeletions = true;
    // A copy, as the entry changes state and later leaves the list while its stored file is still
    // to be checked.
    const ShelfItem synced = source->items()[0];
    source->removeItem(synced);
    EXPECT_EQ(status(0), ShelfCloudSyncStatus::syncing);
    EXPECT_EQ(sync.calls().back(), "deleteRemoteFile r1");
    // The failure keeps both the entry and its local file, so nothing is lost when the remote copy
    // could not be deleted.
    sync.answerHeldDeletions(false);
    EXPECT_EQ(status(0), ShelfCloudSyncStatus::failed);
    EXPECT_TRUE(source->storage().fileExists(synced));

    // Failed now: it goes at once, and nothing remote is touched.
    const auto calls = sync.calls().size();
    source->removeItem(source->items()[0]);
    EXPECT_EQ(sync.calls().size(), calls);
    EXPECT_EQ(names(*source), (std::vector<std::string>{"failed.txt", "local.txt"}));
    EXPECT_FALSE(source->storage().fileExists(synced));

    // Puts two entries into the state that needs a remote deletion: connecting again turns
    // "failed.txt" from disconnected to synced, and "local.txt" is marked synced as r3. clearAll
    // must then wait for both, and they go only once the sync reports success.
    source->updateCloudConnection("u1", "production", true);
    source->markCloudSynced(source->items()[1].id, "r3");
    source->clearAll();
    EXPECT_EQ(status(0), ShelfCloudSyncStatus::syncing);
    EXPECT_EQ(status(1), ShelfCloudSyncStatus::syncing);
    sync.answerHeldDeletions(true);
    EXPECT_TRUE(source->items().empty());
}

TEST_F(ShelfSource, TheStoreMakesEachScopeOnceAndOnlyACloudShelfSyncs) {
    account = {true, "u1", "production"};
    ShelfDataSourceStore store(collaborators());
    ShelfDataSource& cloud = store.dataSource(ShelfKind::cloud);
    EXPECT_EQ(&store.dataSource(ShelfKind::cloud), &cloud);
    EXPECT_EQ(store.existing(ShelfKind::personal), nullptr);
    // The store tells a cloud shelf about the signed-in account when it makes it, and asking for
    // it a second time does not repeat that.
    EXPECT_EQ(folders.count("datasource.cloud_connection"), 1u);
    EXPECT_EQ(cloud.cloudOwnerUserID(), "u1");

    ShelfDataSource& personal = store.dataSource(ShelfKind::personal);
    // Asked to sync, a personal shelf still stays off and passes false on to the sync.
    personal.applyCloudConfiguration(true);
    EXPECT_FALSE(personal.cloudSyncEnabled());
    EXPECT_TRUE(
        folders.logged("datasource.cloud_config scope=personal widgetID=00000000-0000-0000-0000-000000000001 "
                       "enabled=false itemCount=0"));
    EXPECT_EQ(sync.calls().back(), "configure personal false");

    dropNow(cloud, {folders.write("a.txt")}, ShelfAction::copy);
    settle(cloud);
    store.applyCloudConfigurationToAll();
    EXPECT_TRUE(cloud.isCloudShelfActive());
    const std::string id = cloud.items()[0].id.toString();
    // Brings the deferred upload due. It hands the entry to the sync again, so the calls hold the
    // same upload twice.
    scheduler.advance(ShelfDataSource::kDeferredUploadDelay);
    EXPECT_TRUE(folders.logged("datasource.upload.deferred_start scope=cloud itemID=" + id));
    EXPECT_EQ(std::count(sync.calls().begin(), sync.calls().end(), "enqueueUpload " + id + " cloud"), 2);

    // What a migration stores while the sources live joins them; what they hold stays.
    const ShelfItem migrated = storedItem(folders, "migrated.txt");
    dropNow(personal, {folders.write("pending.txt")}, ShelfAction::copy);
    settle(personal);
    // Puts a new list on disk behind the live source: one entry it already holds and one it does
    // not.
    folders.storage().saveMetadata({personal.items()[0], migrated});
    store.adoptStoredItems();
    // Adopting again must change nothing, since entries the source already holds are passed over;
    // otherwise "migrated.txt" would be listed twice.
    store.adoptStoredItems();
    EXPECT_EQ(names(personal), (std::vector<std::string>{"pending.txt", "migrated.txt"}));

    store.updateCloudConnectionForAll(std::nullopt, "production", false);
    // The account is emptied as well as the connection, as the source asks for it through the
    // collaborators.
    account = {};
    EXPECT_FALSE(cloud.isCloudShelfActive());
}

}  // namespace
}  // namespace wharfside::testing
