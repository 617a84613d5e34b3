#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../../support/Spin.h"
#include "TrashTestSupport.h"
#include "dock/views/DockAlerts.h"
#include "platform/sim/ManualScheduler.h"
#include "widgets/trash/NativeTrashManager.h"
#include "widgets/trash/OwnTrashContents.h"
#include "widgets/trash/TrashCanActions.h"
#include "widgets/trash/TrashDataSource.h"
#include "widgets/trash/TrashMetadataService.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kContentsWait = 20000;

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

std::set<std::string> ownTrashEntryNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

struct ContentsFixture {
    TrashFolders f;
    StubbornTrash files{f.support, f.clock};
    TrashMetadataService records{f.support, f.clock};
    TrashServices services{&files, &records, nullptr};
    fs::path outside = f.write("outside.txt", "not in the trash");
    std::set<std::string> foreign;  // hidden entries of others

    std::vector<TrashedFileMetadata> storedRecords() const {
        const auto document = records.loadMetadata();
        return document ? document->files : std::vector<TrashedFileMetadata>{};
    }

    // The trash as a user, a crash and other programs leave it: each entry with the name the
    // browser lists it under; the hidden entries of others are not among them.
    std::multiset<std::string> fill() {
        std::multiset<std::string> listed;
        // Dropped on the can, recorded: dot-named ones too.
        for (const char* name : {".hidden-notes", "report.pdf", "new\nline.txt", ".config.bak"}) {
            moveIntoOwnTrash(services, f.write(name, std::string("kept ") + name));
            listed.insert(name);
        }
        // Moved in, its record lost (a crash between the move and the save): still the program's.
        for (const char* name : {"lost.txt", ".lost-dot"}) {
            files.moveToTrash(f.write(name));
            listed.insert(name);
        }
        // A link put in: it goes, what it leads to stays.
        fs::create_symlink(outside, files.trashFolderURL() / ("link_" + Uuid::generate().toString()));
        listed.insert("link");
        // Put there by hand.
        platform::writeFileAtomically(files.trashFolderURL() / "by hand.txt", "x", 0644);
        listed.insert("by hand.txt");
        // Others' hidden entries: a desktop's folder settings, a name that only looks like ours.
        for (const std::string& name :
             {std::string(".DS_Store"),
              ".cache_" + QString::fromStdString(Uuid::generate().toString()).toLower().toStdString()}) {
            platform::writeFileAtomically(files.trashFolderURL() / name, "theirs", 0644);
            foreign.insert(name);
        }
        // A record whose file is gone: nothing to show, nothing to count.
        records.update([](TrashMetadata& document) {
            TrashedFileMetadata ghost;
            ghost.id = Uuid::generate();
            ghost.fileName = "ghost.txt";
            ghost.trashedFileName = "ghost_" + ghost.id.toString() + ".txt";
            ghost.originalPath = "/tmp/ghost.txt";
            document.files.push_back(ghost);
        });
        return listed;
    }
};

TEST(OwnTrashContents, TheCountTheListAndEmptyingTakeEveryEntryTheProgramPutThereAndNoOther) {
    ContentsFixture c;
    const std::multiset<std::string> listed = c.fill();

    std::multiset<std::string> names;
    for (const auto& item : readOwnTrash(c.files, &c.records).items) names.insert(item.fileName);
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
    TrashCanActions(source, TrashConfiguration{}, &alerts, nullptr).requestEmptyTrash();
    ASSERT_TRUE(spinUntil([&] { return !alerts.shown.empty() && !source.isBusy(); }, kContentsWait));
    EXPECT_EQ(alerts.shown[0].informativeText,
              "This will permanently delete " + std::to_string(listed.size()) + " item(s).");
    EXPECT_EQ(readOwnTrash(c.files, &c.records).items.size(), listed.size());

    const OwnTrashEmptied emptied = emptyOwnTrash(c.services);
    EXPECT_FALSE(emptied.failure) << *emptied.failure;
    EXPECT_EQ(emptied.removed, static_cast<int>(listed.size()));
    EXPECT_EQ(ownTrashEntryNames(c.files.trashFolderURL()), c.foreign);
    EXPECT_FALSE(fs::exists(c.records.fileURL()));
    EXPECT_FALSE(fs::exists(c.records.backupURL()));
    EXPECT_EQ(TrashFolders::read(c.outside), "not in the trash");
}

TEST(OwnTrashContents, ARecordGoesOnlyWithItsFile) {
    ContentsFixture c;
    const TrashedFileMetadata hidden = moveIntoOwnTrash(c.services, c.f.write(".hidden-notes", "notes"));
    const TrashedFileMetadata plain = moveIntoOwnTrash(c.services, c.f.write("plain.txt"));
    c.files.kept = {hidden.trashedFileName};
    const OwnTrashEmptied emptied = emptyOwnTrash(c.services);
    ASSERT_TRUE(emptied.failure);
    EXPECT_NE(emptied.failure->find(hidden.trashedFileName), std::string::npos) << *emptied.failure;
    ASSERT_EQ(c.storedRecords().size(), 1u);
    EXPECT_EQ(c.storedRecords()[0].trashedFileName, hidden.trashedFileName);
    EXPECT_EQ(ownTrashEntryNames(c.files.trashFolderURL()), std::set<std::string>{hidden.trashedFileName});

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
    const auto items = readOwnTrash(c.files, &c.records).items;
    ASSERT_EQ(items.size(), 1u);
    const TrashedFileMetadata& found = items[0];
    EXPECT_EQ(found.id, moved.id);
    EXPECT_EQ(found.fileName, "lost.txt");
    EXPECT_EQ(found.trashedFileName, moved.trashedFileName);
    EXPECT_EQ(found.fileSize, 14);
    EXPECT_EQ(found.fileType.value_or("none"), "text/plain");
    if (!userAttributesWork(c.files.trashFolderURL())) {
        EXPECT_EQ(found.originalPath, "");
        EXPECT_THROW(c.files.restore(found), TrashError);
        GTEST_SKIP() << "no user attributes here to find the original place by";
    }
    EXPECT_EQ(found.originalPath, original.string());
    c.files.restore(found);
    EXPECT_EQ(TrashFolders::read(original), "lost and found");
}

}  // namespace
}  // namespace wharfside::testing
