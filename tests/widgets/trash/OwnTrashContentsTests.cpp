/*
 * Checks that reading, counting, listing and emptying the own trash agree on which folder entries
 * belong to the program. ContentsFixture fills a temporary trash with a mix of entries and returns
 * the names that should be listed. The tests hold that answer against readOwnTrash, the count of a
 * TrashDataSource, emptyOwnTrash and the assistant's control calls. All of them work on the same
 * folder and the same records document, so a difference between two answers means that they choose
 * entries differently. The count arrives some time after it is asked for, so the tests spin until
 * it does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../../support/Spin.h"
#include "TrashTestSupport.h"
#include "bridge/MCPHostError.h"
#include "dock/views/DockAlerts.h"
#include "platform/sim/ManualScheduler.h"
#include "widgets/trash/NativeTrashManager.h"
#include "widgets/trash/OwnTrashContents.h"
#include "widgets/trash/TrashCanActions.h"
#include "widgets/trash/TrashControls.h"
#include "widgets/trash/TrashDataSource.h"
#include "widgets/trash/TrashMetadataService.h"
#include "widgets/trash/TrashWidget.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kContentsWait = 20000;

// Answers any question with button 0, which is "Cancel" when the can asks about emptying, and
// keeps the alerts so that their text can be checked afterwards.
class ContentsCancellingAlerts final : public DockAlertPresenter {
  public:
    std::vector<DockAlert> shown;
    int runModal(const DockAlert& alert) override {
        shown.push_back(alert);
        return 0;
    }
    std::optional<std::string> chooseLocation(const std::string&, const std::string&) override { return {}; }
    std::vector<std::string> chooseItems(const std::string&) override { return {}; }
};

// Reads the folder directly instead of through the code under test, so a reader that wrongly
// passes over an entry cannot hide it here as well. Dot-named entries are included.
std::set<std::string> ownTrashEntryNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

struct ContentsFixture {
    // The order of the members matters: files, records and outside are built from f, and services
    // holds pointers to files and records, so these have to be declared first.
    TrashFolders f;
    StubbornTrash files{f.support, f.clock};
    TrashMetadataService records{f.support, f.clock};
    TrashServices services{&files, &records, nullptr};
    fs::path outside = f.write("outside.txt", "not in the trash");
    std::set<std::string> foreign;  // hidden entries of others

    // No document at all counts as no records, so a test can compare sizes without asking first
    // whether a records file exists.
    std::vector<TrashedFileMetadata> storedRecords() const {
        const auto document = records.loadMetadata();
        return document ? document->files : std::vector<TrashedFileMetadata>{};
    }

    // The trash as a user, a crash and other programs leave it: each entry with the name the
    // browser lists it under; the hidden entries of others are not among them.
    std::multiset<std::string> fill() {
        // A multiset, because an entry listed twice by mistake would vanish in a set and the
        // comparison would pass.
        std::multiset<std::string> listed;
        // Dropped on the can, recorded: dot-named ones too.
        for (const char* name : {".hidden-notes", "report.pdf", "new\nline.txt", ".config.bak"}) {
            // moveIntoOwnTrash does both steps, the move and the saving of the record, unlike the
            // bare move used for the next two files.
            moveIntoOwnTrash(services, f.write(name, std::string("kept ") + name));
            listed.insert(name);
        }
        // Moved in, its record lost (a crash between the move and the save): still the program's.
        for (const char* name : {"lost.txt", ".lost-dot"}) {
            // The file manager's own moveToTrash returns a record but stores none. Dropping the
            // result leaves the entry in the folder without a record.
            files.moveToTrash(f.write(name));
            listed.insert(name);
        }
        // A link put in: it goes, what it leads to stays.
        fs::create_symlink(outside, files.trashFolderURL() / ("link_" + Uuid::generate().toString()));
        // The entry is called link_ followed by an id, and the id with its underscore is not part
        // of the listed name, so "link" is expected.
        listed.insert("link");
        // Put there by hand.
        platform::writeFileAtomically(files.trashFolderURL() / "by hand.txt", "x", 0644);
        // This name carries no id, so it is listed whole, just as it stands in the folder.
        listed.insert("by hand.txt");
        // Others' hidden entries: a desktop's folder settings, a name that only looks like ours.
        for (const std::string& name :
             {std::string(".DS_Store"),
              ".cache_" + QString::fromStdString(Uuid::generate().toString()).toLower().toStdString()}) {
            // The second name has the same name_id shape as the program's entries, but its id is
            // in lower case. It still has to count as foreign.
            platform::writeFileAtomically(files.trashFolderURL() / name, "theirs", 0644);
            foreign.insert(name);
        }
        // A record whose file is gone: nothing to show, nothing to count.
        records.update([](TrashMetadata& document) {
            // The ghost is left out of the expected names. A reader that went by the records
            // instead of the folder would list it and be one too high.
            TrashedFileMetadata ghost;
            ghost.id = Uuid::generate();
            ghost.fileName = "ghost.txt";
            ghost.trashedFileName = "ghost_" + ghost.id.toString() + ".txt";
            ghost.originalPath = "/tmp/ghost.txt";
            document.files.push_back(ghost);
        });
        // Eight names: four recorded files, two without a record, the link and the file put in by
        // hand. The folder holds ten entries with the two foreign ones and the document holds five
        // records with the ghost, so neither total can pass for the right count.
        return listed;
    }
};

// One of the assistant's trash tools on a trash can of the own trash.
bridge::JSONValue assistantTrashCall(const TrashControlContext& context, const std::string& action,
                                     const std::string& parameters = "{}") {
    // The parameters have to be the text of a JSON object, since the result of objectValue is
    // dereferenced at once. The widget is made anew for the call; the trash to work on comes from
    // the context.
    return performTrashControl({action, *bridge::JSONValue::parse(parameters).objectValue(), Uuid::generate(),
                                AnyDockWidget(TrashWidget{Uuid::generate(), {}})},
                               context);
}
// Gives {"content_id":"<id>"}; the inner quotes belong to the raw strings on both sides of the id.
std::string contentParameter(const Uuid& id) {
    return R"({"content_id":")" + id.toString() + R"("})";
}

// The names and ids of what the assistant's "list_items" answers.
std::multiset<std::string> listedNames(const bridge::JSONValue& listed) {
    std::multiset<std::string> names;
    for (const bridge::JSONValue& file : *listed.arrayValue()) names.insert(*file["name"]->stringValue());
    return names;
}
// Takes an array of plain id strings as well as an array of objects with an "id" field, so a list
// and the ids of what was deleted can be compared directly.
std::set<std::string> idsOf(const bridge::JSONValue& values) {
    std::set<std::string> ids;
    for (const bridge::JSONValue& value : *values.arrayValue())
        ids.insert(value.stringValue() ? *value.stringValue() : *value["id"]->stringValue());
    return ids;
}

TEST(OwnTrashContents, TheCountTheListAndEmptyingTakeEveryEntryTheProgramPutThereAndNoOther) {
    // Emptying uses the scene up, so it is built anew for each of the two ways.
    for (const bool byAssistant : {false, true}) {
        SCOPED_TRACE(byAssistant ? "emptied by the assistant" : "emptied from the can");
        ContentsFixture c;
        const std::multiset<std::string> listed = c.fill();

        std::multiset<std::string> names;
        std::set<std::string> ids;
        // This direct reading supplies the ids that the assistant's list and its deletion report
        // are compared with further down.
        for (const auto& item : readOwnTrash(c.files, &c.records).items) {
            names.insert(item.fileName);
            ids.insert(item.id.toString());
        }
        EXPECT_EQ(names, listed);

        platform::sim::ManualScheduler scheduler;
        NativeTrashManager native;
        TrashDataSource source(TrashServices{&c.files, &c.records, &native}, TrashMode::virtual_, scheduler);
        source.refreshCount();
        ASSERT_TRUE(
            spinUntil([&] { return source.itemCount() == static_cast<int>(listed.size()); }, kContentsWait))
            << source.itemCount();

        // The question names that count; Cancel keeps everything.
        ContentsCancellingAlerts alerts;
        // The temporary TrashCanActions is gone when this statement ends, while its question may
        // come later. The wait therefore asks for both a shown alert and a source that is no
        // longer busy.
        TrashCanActions(source, TrashConfiguration{}, &alerts, nullptr).requestEmptyTrash();
        ASSERT_TRUE(spinUntil([&] { return !alerts.shown.empty() && !source.isBusy(); }, kContentsWait));
        EXPECT_EQ(alerts.shown[0].informativeText,
                  "This will permanently delete " + std::to_string(listed.size()) + " item(s).");
        EXPECT_EQ(readOwnTrash(c.files, &c.records).items.size(), listed.size());

        // The assistant lists the same entries, under the same ids at every asking.
        const TrashControlContext context{c.services, &source, nullptr, [&] { source.refreshCount(); }};
        const auto run = [&](const std::string& action) { return assistantTrashCall(context, action); };
        const bridge::JSONValue assistantList = run("list_items");
        EXPECT_EQ(listedNames(assistantList), listed);
        EXPECT_EQ(idsOf(assistantList), ids);
        // Whole answers are compared, so the order of the entries has to be stable too, not just
        // their ids.
        EXPECT_EQ(run("list_items"), assistantList);

        if (byAssistant) {
            const bridge::JSONValue emptied = run("empty_trash");
            EXPECT_EQ(*emptied["status"], bridge::JSONValue::string("completed"));
            EXPECT_EQ(idsOf(*emptied["deleted_ids"]), ids);
            // The ghost's record has to go as well, although no file was deleted for it.
            EXPECT_TRUE(c.storedRecords().empty());
            EXPECT_EQ(run("list_items"), bridge::JSONValue::array({}));
        } else {
            const OwnTrashEmptied emptied = emptyOwnTrash(c.services);
            EXPECT_FALSE(emptied.failure) << *emptied.failure;
            EXPECT_EQ(emptied.removed.size(), listed.size());
            // After a complete emptying from this side neither the records file nor its copy
            // remains.
            EXPECT_FALSE(fs::exists(c.records.fileURL()));
            EXPECT_FALSE(fs::exists(c.records.backupURL()));
        }
        EXPECT_EQ(ownTrashEntryNames(c.files.trashFolderURL()), c.foreign);
        // The link was among the removed entries. The unchanged text shows that the link itself
        // was deleted and not followed.
        EXPECT_EQ(TrashFolders::read(c.outside), "not in the trash");
        source.refreshCount();
        EXPECT_TRUE(spinUntil([&] { return source.isEmpty() && source.itemCount() == 0; }, kContentsWait));
    }
}

TEST(OwnTrashContents, ARecordGoesOnlyWithItsFile) {
    ContentsFixture c;
    const TrashedFileMetadata hidden = moveIntoOwnTrash(c.services, c.f.write(".hidden-notes", "notes"));
    const TrashedFileMetadata plain = moveIntoOwnTrash(c.services, c.f.write("plain.txt"));
    // kept takes the name an entry has inside the trash folder, not the file's original name.
    // StubbornTrash leaves such an entry in place when the trash is emptied.
    c.files.kept = {hidden.trashedFileName};
    const OwnTrashEmptied emptied = emptyOwnTrash(c.services);
    ASSERT_TRUE(emptied.failure);
    // Named as the browser lists it, by its own name.
    EXPECT_EQ(emptied.stayed,
              (std::vector<ItemFailure>{{".hidden-notes", "It is still in the trash folder."}}));
    EXPECT_NE(emptied.failure->find("'.hidden-notes'"), std::string::npos) << *emptied.failure;
    ASSERT_EQ(c.storedRecords().size(), 1u);
    // plain.txt lost its file and its record although the emptying as a whole reports a failure;
    // success is decided entry by entry.
    EXPECT_EQ(c.storedRecords()[0].trashedFileName, hidden.trashedFileName);
    EXPECT_EQ(ownTrashEntryNames(c.files.trashFolderURL()), std::set<std::string>{hidden.trashedFileName});

    // With nothing held back, a second emptying finishes what the first one left, so a partial
    // failure does not block later attempts.
    c.files.kept.clear();
    EXPECT_FALSE(emptyOwnTrash(c.services).failure);
    EXPECT_TRUE(ownTrashEntryNames(c.files.trashFolderURL()).empty());
    EXPECT_TRUE(c.storedRecords().empty());
    (void)plain;
}

TEST(OwnTrashContents, AnEntryWithoutItsRecordGoesBackWhereItsAttributeSaysOrIsOnlyDeleted) {
    ContentsFixture c;
    const fs::path original = c.f.write("lost.txt", "lost and found");
    const TrashedFileMetadata moved = c.files.moveToTrash(original);
    platform::writeFileAtomically(c.files.trashFolderURL() / "by hand.txt", "x", 0644);
    // Reads the trash anew at each call, so two calls for one name compare ids from separate
    // readings.
    const auto named = [&](const std::string& name) {
        const auto items = readOwnTrash(c.files, &c.records).items;
        const auto found = std::find_if(items.begin(), items.end(), [&](const TrashedFileMetadata& item) {
            return item.fileName == name;
        });
        // ASSERT_NE cannot be used in a lambda that returns a value. The check is therefore not
        // fatal, and the next line gives back an empty record instead of dereferencing end.
        EXPECT_NE(found, items.end()) << name;
        return found == items.end() ? TrashedFileMetadata{} : *found;
    };
    const TrashedFileMetadata found = named("lost.txt");
    // These four checks run before the question whether user attributes work, so id, name, size
    // and type must be found without them. The size is the 14 bytes of "lost and found".
    EXPECT_EQ(found.id, moved.id);
    EXPECT_EQ(found.trashedFileName, moved.trashedFileName);
    EXPECT_EQ(found.fileSize, 14);
    EXPECT_EQ(found.fileType.value_or("none"), "text/plain");

    // Put there by hand: it came from nowhere known, and goes by the same id at every reading.
    const TrashedFileMetadata byHand = named("by hand.txt");
    // An empty original path stands for an unknown origin, and restore throws on it.
    EXPECT_EQ(byHand.originalPath, "");
    EXPECT_EQ(byHand.id, TrashFileManager::entryID("by hand.txt"));
    EXPECT_EQ(named("by hand.txt").id, byHand.id);
    EXPECT_NE(TrashFileManager::entryID("by hand 2.txt"), byHand.id);
    EXPECT_THROW(c.files.restore(byHand), TrashError);
    // The assistant is told so, and deletes it by that id as the browser does; no record is written.
    platform::sim::ManualScheduler scheduler;
    TrashDataSource source(c.services, TrashMode::virtual_, scheduler);
    const TrashControlContext context{c.services, &source, nullptr, {}};
    try {
        assistantTrashCall(context, "restore_item", contentParameter(byHand.id));
        // Reached only if the call did not throw; otherwise a restore that wrongly succeeds would
        // pass unnoticed.
        ADD_FAILURE() << "an entry of unknown origin was restored";
    } catch (const MCPHostError& error) {
        EXPECT_EQ(error.code() + ": " + error.message(),
                  "invalid_argument: Where by hand.txt came from is not known, so it cannot be restored.");
    }
    EXPECT_EQ(*assistantTrashCall(context, "delete_item", contentParameter(byHand.id))["completed"],
              bridge::JSONValue::string("delete_item"));
    EXPECT_EQ(ownTrashEntryNames(c.files.trashFolderURL()), std::set<std::string>{moved.trashedFileName});
    EXPECT_FALSE(fs::exists(c.records.fileURL()));

    // Without user attributes the place of origin cannot be recovered, so the entry must behave
    // like the one put in by hand. The rest of the test is then skipped.
    if (!userAttributesWork(c.files.trashFolderURL())) {
        EXPECT_EQ(found.originalPath, "");
        EXPECT_THROW(c.files.restore(found), TrashError);
        GTEST_SKIP() << "no user attributes here to find the original place by";
    }
    EXPECT_EQ(found.originalPath, original.string());
    assistantTrashCall(context, "restore_item", contentParameter(found.id));
    EXPECT_EQ(TrashFolders::read(original), "lost and found");
    EXPECT_TRUE(ownTrashEntryNames(c.files.trashFolderURL()).empty());
}

}  // namespace
}  // namespace wharfside::testing
