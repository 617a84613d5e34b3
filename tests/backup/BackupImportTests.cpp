/*
 * Checks what importing a backup does to the user's docks, icon library and files. Each fixture
 * test starts with the docks Work and Play, both live in the application and saved to disk. The
 * tests then describe per dock what to do with planFor and either call a single step, such as
 * applyImportPlans or mergeIconLibrary, or write a bundle and run importBackup through all of
 * them. The full import flushes, takes a snapshot, merges icons, and applies and saves the docks.
 * Snapshots are named after the clock's second, so a test that imports twice has to advance the
 * clock.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "BackupTestSupport.h"
#include "model/DockLayoutBounds.h"
#include "platform/JsonCoding.h"

namespace wharfside::testing {
namespace {

using Action = WharfsideDockImportAction;

// The plan finds its dock in the backup by id, so source has to be the same object, or a copy with
// the same id, as the one in the imported data. Without a replacement id the field stays empty,
// which a replace plan treats as nothing to do.
WharfsideImportDockPlan planFor(const DockDataV5::DockConfiguration& source, Action action,
                                std::string importName, std::optional<Uuid> replacement = std::nullopt) {
    WharfsideImportDockPlan plan;
    plan.id = plan.sourceDockID = source.id;
    plan.originalName = source.metadata.name;
    plan.elementCount = static_cast<std::int64_t>(source.elements.size());
    plan.action = action;
    plan.importName = std::move(importName);
    plan.replacementDockID = replacement;
    return plan;
}

// Each call makes a new id, even for the same file name. To get two entries the merge takes for
// the same icon, copy one instead of calling this again.
CustomIconLibraryItem iconEntry(const std::string& filename) {
    return {Uuid::generate(),
            filename,
            {IconSource::SourceType::file, "/tmp/" + filename},
            std::nullopt,
            at("2024-05-01T10:00:00Z"),
            64,
            64,
            std::nullopt};
}

// A small picture as PNG bytes.
std::string pngBytes(Qt::GlobalColor color) {
    // At 4 by 4 pixels it differs from the 8 by 8 icons the tests save, and each colour gives
    // other bytes, so comparing bytes tells which picture ended up in a file.
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string libraryText(const CustomIconLibrary& library) {
    return writeJson(encodeJson(library), {.pretty = true});
}

// Looks only at the folder itself, not below it. rfind with position 0 tests for the prefix, and
// the names are sorted because a directory is listed in no fixed order.
std::vector<std::string> snapshotsIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("dockState.pre-import-", 0) == 0)
            names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class BackupImport : public BackupFixture {
  protected:
    BackupImport() {
        // 10:11:12 UTC; the snapshot's stamp is local time.
        clock.set(at("2025-03-07T10:11:12Z"));
        work = makeDock("Work", 2);
        play = makeDock("Play", 1);
        application.live.docks = {work, play};
        application.live.globalSettings = {40, 1};
        // Puts the live docks on disk as well, so an import has a configuration file to snapshot
        // and a test without a running application finds the same two docks.
        persistence->save(application.live);
    }
    DockDataV5::DockConfiguration work;
    DockDataV5::DockConfiguration play;
};

TEST_F(BackupImport, ReplaceKeepsTheIdTakesTheBackupsDockAndMovesItLast) {
    auto source = makeDock("Work", 3);
    source.appearance.iconSize = 64;
    source.position.coordinates = {5, 6};
    DockDataV5::ScreenAssignmentData assignment;
    assignment.fingerprint = "fingerprint-1";
    source.screenAssignments = std::vector<DockDataV5::ScreenAssignmentData>{assignment};
    DockDataV5 imported;
    imported.docks = {source};
    // Differs from the current {40, 1}, so the last check can tell that the user's global settings
    // are kept while docks exist.
    imported.globalSettings = {99, 3};

    const auto result = service->applyImportPlans(application.live, imported,
                                                  {planFor(source, Action::replace, " Work ", work.id)});

    // Work was first and Play second; the replaced dock is taken out and added at the end, so Play
    // moves up.
    ASSERT_EQ(result.docks.size(), 2u);
    EXPECT_EQ(result.docks[0].id, play.id);
    const auto& replaced = result.docks[1];
    EXPECT_EQ(replaced.id, work.id);
    // The spaces around the planned name are trimmed. It gets no "(Imported)" because the only
    // other dock of that name is the one being replaced.
    EXPECT_EQ(replaced.metadata.name, "Work");
    EXPECT_EQ(replaced.metadata.createdAt, source.metadata.createdAt);
    EXPECT_EQ(replaced.metadata.modifiedAt, clock.now());
    EXPECT_EQ(replaced.appearance, source.appearance);
    EXPECT_EQ(replaced.position, source.position);
    EXPECT_EQ(replaced.elements, source.elements);
    EXPECT_EQ(replaced.screenAssignments, source.screenAssignments);
    EXPECT_EQ(result.version, 5);
    EXPECT_EQ(result.globalSettings, application.live.globalSettings);
}

TEST_F(BackupImport, AddNewGivesNewIdsKeepsConfigurationBytesAndUniqueNames) {
    auto source = makeDock("Work", 1);
    // An id inside the widget's own configuration must survive the renewal of ids, and the keys
    // stand out of alphabetical order, so decoding and writing them again with sorted keys would
    // show in the byte comparison.
    const std::string configuration = R"({"id":"kept inside","b":1})";
    source.elements.push_back({makeWidget("com.wharfside.widget.spacer", configuration)});
    auto other = makeDock("Work", 0);
    DockDataV5 imported;
    imported.docks = {source, other};

    const auto result = service->applyImportPlans(
        application.live, imported,
        {planFor(source, Action::addNew, "Work"), planFor(other, Action::addNew, "Work")});

    ASSERT_EQ(result.docks.size(), 4u);
    EXPECT_EQ(result.docks[0], application.live.docks[0]);
    EXPECT_EQ(result.docks[1], application.live.docks[1]);
    const auto& added = result.docks[2];
    // Work is taken by the live dock, so the first copy becomes "Work (Imported)". The second
    // finds that taken too and gets the number 2; the import at the end of the test gets 3.
    EXPECT_EQ(added.metadata.name, "Work (Imported)");
    EXPECT_EQ(result.docks[3].metadata.name, "Work (Imported) 2");
    EXPECT_NE(added.id, source.id);
    ASSERT_EQ(added.elements.size(), 2u);
    // The elements get new ids too, so the copy shares none with its source; what they hold stays
    // the same.
    for (std::size_t i = 0; i < added.elements.size(); ++i)
        EXPECT_NE(added.elements[i].id(), source.elements[i].id());
    EXPECT_EQ(added.elements[0].item()->path, source.elements[0].item()->path);
    EXPECT_EQ(added.elements[1].widget()->configurationData, bytesFromString(configuration));
    EXPECT_EQ(added.appearance, source.appearance);
    // A second import of the same backup is another independent copy.
    const auto twice = service->applyImportPlans(result, imported, {planFor(source, Action::addNew, "Work")});
    // The second run takes the first one's result as the current docks and still has to give the
    // same source dock another new id.
    EXPECT_NE(twice.docks.back().id, added.id);
    EXPECT_EQ(twice.docks.back().metadata.name, "Work (Imported) 3");
}

TEST_F(BackupImport, PlansWithoutTheirDockOrReplacementAndSkipsChangeNothing) {
    auto source = makeDock("Gone", 1);
    DockDataV5 imported;
    imported.docks = {source};
    const auto unknown = planFor(makeDock("Elsewhere", 0), Action::addNew, "Elsewhere");
    // Three ways to do nothing: a source id the backup doesn't hold, a skip, and a replace without
    // a replacement id. None of them is an error.
    const auto result = service->applyImportPlans(
        application.live, imported,
        {unknown, planFor(source, Action::skip, "Gone"), planFor(source, Action::replace, "Gone")});
    EXPECT_EQ(result.docks, application.live.docks);
    // Replacing an id no dock has adds the dock under that id.
    const Uuid fresh = Uuid::generate();
    const auto added =
        service->applyImportPlans(application.live, imported, {planFor(source, Action::replace, "", fresh)});
    ASSERT_EQ(added.docks.size(), 3u);
    EXPECT_EQ(added.docks[2].id, fresh);
    // The plan's import name was empty, so the fallback name is used rather than the source's
    // "Gone".
    EXPECT_EQ(added.docks[2].metadata.name, "Imported Dock");
}

TEST_F(BackupImport, WithoutCurrentDocksTheBackupsGlobalSettingsAreTaken) {
    auto source = makeDock("Work", 0);
    DockDataV5 imported;
    // The merged data must come out as version 5 whatever the backup says, so a differing number
    // is set here.
    imported.version = 4;
    imported.docks = {source};
    imported.globalSettings = {60, 2};
    DockDataV5 empty;
    empty.globalSettings = {30, 1};
    const auto result = service->applyImportPlans(empty, imported, {planFor(source, Action::addNew, "Work")});
    // With no docks of the user's there is no layout to protect, so {60, 2} replaces {30, 1},
    // unlike in the replace test above.
    EXPECT_EQ(result.globalSettings, imported.globalSettings);
    EXPECT_EQ(result.version, 5);
    EXPECT_EQ(result.docks[0].metadata.name, "Work");
}

TEST_F(BackupImport, NothingSelectedIsRefusedBeforeTheBundleIsRead) {
    auto source = makeDock("Work", 0);
    auto exact = planFor(source, Action::addNew, "Work");
    // An exact match counts as not selected even though its action is addNew, so neither plan asks
    // for anything.
    exact.isExactMatch = true;
    const auto skipped = planFor(source, Action::skip, "Work");
    // The bundle doesn't exist. Getting noDocksSelected instead of a reading error shows that the
    // plans are judged first.
    EXPECT_EQ(bundleErrorOf([&] {
                  service->importBackup(out() / "missing.wharfsidebackup", {exact, skipped});
              }),
              Code::noDocksSelected);
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(application.flushes, 0);
    EXPECT_TRUE(snapshotsIn(support()).empty());
}

TEST_F(BackupImport, ImportsSnapshotsMergesIconsSavesAndRebuilds) {
    auto source = makeDock("Work", 2);
    auto ignored = makeDock("Ignored", 4);
    DockDataV5 backup;
    backup.docks = {source, ignored};
    // The library holds one icon already; the bundle brings it again with a new one.
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const Uuid existing = icons->saveIcon(picture, {IconSource::SourceType::file, "/tmp/red.png"});
    const auto existingEntry = icons->library().items[0];
    const std::string existingBytes = *platform::readWholeFile(support() / "icons" / existingEntry.filename);
    // Same id as the library's own icon but another display name: the user's entry has to win, so
    // the name must stay unset after the merge.
    auto renamedExisting = existingEntry;
    renamedExisting.displayName = "From the backup";
    const auto added = iconEntry("new.png");
    // Version 3 is above the library's own, and the merged index has to take the higher one.
    CustomIconLibrary bundleLibrary{3, {renamedExisting, added}};
    const fs::path bundle = writeBundle("full", backup,
                                        {{existingEntry.filename, pngBytes(Qt::blue)},
                                         {"new.png", pngBytes(Qt::green)},
                                         {".hidden", "x"},
                                         {"library.json", libraryText(bundleLibrary)}},
                                        7);
    // Read before the import, so that comparing it with the snapshot proves the copy was taken
    // before the new docks were saved.
    const std::string before = *platform::readWholeFile(persistence->fileURL());

    const auto result = service->importBackup(
        bundle, {planFor(source, Action::addNew, "Work"), planFor(ignored, Action::skip, "Ignored")});

    // One dock with two elements, as the skipped dock's four don't count. The 7 is the number
    // given to writeBundle, though only one new icon arrives.
    EXPECT_EQ(result, (Service::OperationResult{1, 2, 7}));
    EXPECT_EQ(application.flushes, 1);
    const auto snapshots = snapshotsIn(support());
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(snapshots[0], "dockState.pre-import-" + backupTimeStamp(clock.now()) + ".json");
    EXPECT_EQ(platform::readWholeFile(support() / snapshots[0]), before);

    // The bundle brought a blue picture under this very name, so unchanged bytes mean the user's
    // file was not overwritten.
    EXPECT_EQ(platform::readWholeFile(support() / "icons" / existingEntry.filename), existingBytes);
    EXPECT_FALSE(fs::exists(support() / "icons" / ".hidden"));
    const auto merged = decodeJsonText<CustomIconLibrary>(*platform::readWholeFile(icons->libraryURL()));
    EXPECT_EQ(merged.version, 3);
    ASSERT_EQ(merged.items.size(), 2u);
    EXPECT_EQ(merged.items[0].id, existing);
    EXPECT_EQ(merged.items[0].displayName, std::nullopt);
    EXPECT_EQ(merged.items[1].id, added.id);
    // The new entry's picture arrives under a name of its own.
    EXPECT_NE(merged.items[1].filename, "new.png");
    EXPECT_FALSE(fs::exists(support() / "icons" / "new.png"));
    EXPECT_EQ(platform::readWholeFile(support() / "icons" / merged.items[1].filename), pngBytes(Qt::green));
    // The library in memory has read the merged index.
    ASSERT_EQ(icons->library().items.size(), 2u);
    EXPECT_EQ(icons->library().items[1].id, added.id);

    ASSERT_EQ(application.applied.size(), 1u);
    const auto& applied = application.applied[0];
    // The two live docks and the added one; the skipped dock is absent.
    ASSERT_EQ(applied.docks.size(), 3u);
    EXPECT_EQ(applied.docks[2].metadata.name, "Work (Imported)");
    EXPECT_EQ(persistence->loadDockData(), asStored(applied));
    EXPECT_TRUE(leftovers().empty());
}

// An index names what it likes: the user's own icon file, a file that is no picture, one far too
// large, one outside the folder. Only real pictures travel, each under a fresh name, so deleting an
// imported entry never deletes the user's file; files no entry names stay behind.
TEST_F(BackupImport, AnImportedIndexNeverPointsAtAFileTheLibraryHasOrBringsWhatIsNoPicture) {
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    icons->saveIcon(picture, {IconSource::SourceType::file, "/tmp/red.png"});
    const auto mine = icons->library().items[0];
    const std::string mineBytes = *platform::readWholeFile(support() / "icons" / mine.filename);
    // Claims the name of the user's own icon file under a new id, so the merge can't dismiss it as
    // an entry already known.
    const auto liar = iconEntry(mine.filename);
    const auto notAPicture = iconEntry("notes.png");
    const auto huge = iconEntry("huge.png");
    // Seen from the icons folder, this path leads to the configuration file in the folder above.
    const auto outside = iconEntry("../dockState.json");
    const auto missing = iconEntry("gone.png");
    auto source = makeDock("Work", 1);
    DockDataV5 backup;
    backup.docks = {source};
    const fs::path bundle =
        writeBundle("liar", backup,
                    {{mine.filename, pngBytes(Qt::blue)},
                     {"notes.png", "not a picture"},
                     {"huge.png", std::string(9u << 20, 'x')},
                     {"liar.bin", std::string(1u << 20, 'b')},
                     {"library.json", libraryText({1, {liar, notAPicture, huge, outside, missing}})}});

    service->importBackup(bundle, {planFor(source, Action::addNew, "Work")});

    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(support() / "icons"))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(icons->library().items.size(), 2u);
    const auto imported = icons->library().items[1];
    EXPECT_EQ(imported.id, liar.id);
    EXPECT_NE(imported.filename, mine.filename);
    // The fresh name can't be foreseen, so min and max put the two pictures in sorted order, with
    // library.json expected after both. Any file brought in for the other four entries, or
    // liar.bin, would make the list longer.
    EXPECT_EQ(files, (std::vector<std::string>{std::min(mine.filename, imported.filename),
                                               std::max(mine.filename, imported.filename), "library.json"}));
    EXPECT_EQ(platform::readWholeFile(support() / "icons" / mine.filename), mineBytes);

    // Deleting the imported entry removes the file that entry names; had it kept the name from the
    // bundle, that would be the user's picture.
    ASSERT_TRUE(icons->deleteIcon(liar.id));
    EXPECT_EQ(platform::readWholeFile(support() / "icons" / mine.filename), mineBytes);
    EXPECT_TRUE(icons->loadIcon(mine.id).has_value());
}

// A bundle written before the bounds, with a dock past them: it comes in as a stored layout opens,
// written whole, and the result says what does not open.
TEST_F(BackupImport, ADockPastTheBoundsComesInWholeAndTheResultSaysWhatDoesNotOpen) {
    // One element past the bound, so exactly one is reported as not opened while the count and the
    // stored dock include it.
    auto source = makeDock("Large", int(kMaximumElementsPerDock) + 1);
    DockDataV5 backup;
    backup.docks = {source};
    const fs::path bundle = writeBundle("large", backup, {});
    const auto result = service->importBackup(bundle, {planFor(source, Action::addNew, "Large")});
    EXPECT_EQ(result.elementCount, std::int64_t(kMaximumElementsPerDock) + 1);
    EXPECT_NE(result.notOpened.find("Of \"Large\", the last 1 item or widget was left out."),
              std::string::npos)
        << result.notOpened;
    EXPECT_EQ(persistence->loadDockData().docks.back().elements.size(), kMaximumElementsPerDock + 1);
}

TEST_F(BackupImport, ASecondImportInTheSameSecondFailsAtTheSnapshotAndChangesNothing) {
    auto source = makeDock("Work", 1);
    DockDataV5 backup;
    backup.docks = {source};
    const fs::path bundle = writeBundle("twice", backup, {{"new.png", "picture"}});
    service->importBackup(bundle, {planFor(source, Action::addNew, "Work")});
    // Makes the imported docks the live ones, as they would be after a rebuild, before the second
    // import starts from them.
    application.live = application.applied.back();
    const std::string saved = *platform::readWholeFile(persistence->fileURL());
    fs::remove(support() / "icons" / "new.png");

    // The clock hasn't moved, so the second snapshot would need the name the first one took, and
    // that fails. It comes before icons, saving and rebuilding, which is why everything checked
    // below is as it was.
    EXPECT_THROW(service->importBackup(bundle, {planFor(source, Action::addNew, "Work")}),
                 fs::filesystem_error);

    EXPECT_EQ(application.applied.size(), 1u);
    EXPECT_EQ(platform::readWholeFile(persistence->fileURL()), saved);
    EXPECT_FALSE(fs::exists(support() / "icons" / "new.png"));
    EXPECT_EQ(snapshotsIn(support()).size(), 1u);
    EXPECT_TRUE(leftovers().empty());
    // A second later it goes ahead.
    clock.advance(1);
    service->importBackup(bundle, {planFor(source, Action::addNew, "Work")});
    EXPECT_EQ(snapshotsIn(support()).size(), 2u);
}

TEST_F(BackupImport, WithoutAConfigurationFileOrIconsTheImportStillGoesAhead) {
    fs::remove(persistence->fileURL());
    fs::remove_all(support() / "icons");
    auto source = makeDock("Work", 0);
    DockDataV5 backup;
    backup.docks = {source};
    const fs::path bundle = writeBundle("bare", backup);
    // Without a configuration file there is nothing to copy, and that is reported as no snapshot
    // rather than as an error, so the import below can go on.
    EXPECT_EQ(service->writePreImportSnapshot(), std::nullopt);
    service->importBackup(bundle, {planFor(source, Action::addNew, "Fresh")});
    EXPECT_TRUE(snapshotsIn(support()).empty());
    // The icons folder is created even though the bundle brings no icons, but no index is made up
    // for it.
    EXPECT_TRUE(fs::is_directory(support() / "icons"));
    EXPECT_FALSE(fs::exists(support() / "icons" / "library.json"));
    EXPECT_EQ(application.applied.back().docks.back().metadata.name, "Fresh");
}

// The store may keep its file elsewhere than the service's support folder (the support folder
// override moves it): the snapshot is of the file the store writes, beside it.
TEST_F(BackupImport, TheSnapshotIsOfTheFileTheStoreWrites) {
    DockPersistenceManager::Options options;
    options.supportDirectory = root / "moved";
    // Rebuilds the store inside the fixture's member with the new folder. The checks below hold
    // only if the service asks that store for its file instead of working out the path from its
    // own support folder.
    persistence.emplace(options, defaults, clock);
    persistence->save(application.live);
    // A decoy under the same file name: a snapshot of the wrong file would contain "stale".
    write(support() / "dockState.json", "stale");
    const auto snapshot = service->writePreImportSnapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->parent_path(), root / "moved");
    EXPECT_EQ(platform::readWholeFile(*snapshot), platform::readWholeFile(root / "moved" / "dockState.json"));
    EXPECT_TRUE(snapshotsIn(support()).empty());
}

TEST_F(BackupImport, TheIndexMergeAddsOnlyNewEntriesAndKeepsTheHigherVersion) {
    const fs::path target = root / "merge" / "library.json";
    const fs::path incoming = root / "incoming" / "library.json";
    write(root / "incoming" / "a.png", pngBytes(Qt::red));
    write(root / "incoming" / "b.png", pngBytes(Qt::blue));
    const auto kept = iconEntry("a.png");
    // Keeps the id of the first entry but names the other picture. In the second merge it must be
    // ignored, or the kept entry would start to show b.png.
    auto changed = kept;
    changed.filename = "b.png";
    const auto fresh = iconEntry("b.png");
    // No bundle index: nothing is written.
    Service::mergeIconLibrary(target, incoming);
    EXPECT_FALSE(fs::exists(target));
    // No target index: the bundle's entries, version at least 1.
    write(incoming, libraryText({0, {kept}}));
    Service::mergeIconLibrary(target, incoming);
    auto merged = decodeJsonText<CustomIconLibrary>(*platform::readWholeFile(target));
    EXPECT_EQ(merged.version, 1);
    ASSERT_EQ(merged.items.size(), 1u);
    // The merge chose this name, so it is remembered to check that the second merge leaves the
    // entry alone.
    const std::string keptFile = merged.items[0].filename;
    EXPECT_EQ(platform::readWholeFile(target.parent_path() / keptFile), pngBytes(Qt::red));
    write(incoming, libraryText({2, {changed, fresh}}));
    Service::mergeIconLibrary(target, incoming);
    merged = decodeJsonText<CustomIconLibrary>(*platform::readWholeFile(target));
    // The target is at version 1 and the incoming index at 2, so the higher one is kept.
    EXPECT_EQ(merged.version, 2);
    ASSERT_EQ(merged.items.size(), 2u);
    EXPECT_EQ(merged.items[0].filename, keptFile);
    EXPECT_EQ(merged.items[1].id, fresh.id);
    EXPECT_EQ(platform::readWholeFile(target.parent_path() / merged.items[1].filename), pngBytes(Qt::blue));
    // An unreadable index is an error, and the target stays as it was.
    const std::string before = *platform::readWholeFile(target);
    write(incoming, "{");
    EXPECT_THROW(Service::mergeIconLibrary(target, incoming), DecodeError);
    EXPECT_EQ(platform::readWholeFile(target), before);
}

TEST_F(BackupImport, AnUnreadableLibraryReadsAsEmptyAfterTheImport) {
    auto source = makeDock("Work", 0);
    DockDataV5 backup;
    backup.docks = {source};
    const fs::path bundle = writeBundle("plain", backup);
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    icons->saveIcon(picture, {IconSource::SourceType::file, "/tmp/red.png"});
    // Damages the index on disk while the library in memory still holds the icon, so an empty
    // library afterwards shows that the import read the file again.
    write(icons->libraryURL(), "damaged");
    service->importBackup(bundle, {planFor(source, Action::addNew, "Work")});
    EXPECT_TRUE(icons->library().items.empty());
    EXPECT_EQ(icons->library().version, 1);
    // Reading as empty must not write the empty library back, or the user's damaged file could no
    // longer be rescued.
    EXPECT_EQ(platform::readWholeFile(icons->libraryURL()), "damaged");
}

TEST_F(BackupImport, WithoutARunningApplicationTheStoredDocksAreTheCurrentOnes) {
    running = false;
    auto source = makeDock("Work", 0);
    DockDataV5 backup;
    backup.docks = {source};
    const fs::path bundle = writeBundle("offline", backup);
    service->importBackup(bundle, {planFor(source, Action::addNew, "Work")});
    // No application means nothing to rebuild: the result goes only to the store, where the new
    // dock joins the two the fixture saved.
    EXPECT_TRUE(application.applied.empty());
    const auto stored = persistence->loadDockData();
    ASSERT_EQ(stored.docks.size(), 3u);
    EXPECT_EQ(stored.docks[2].metadata.name, "Work (Imported)");
    // The planning reads the stored docks too, and has no windows.
    const auto planning = service->planningDocks();
    EXPECT_EQ(planning.docks.size(), 3u);
    EXPECT_TRUE(planning.windows.empty());
}

}  // namespace
}  // namespace wharfside::testing
