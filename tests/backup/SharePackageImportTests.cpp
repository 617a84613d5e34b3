/*
 * Drives the import of share packages, and the background export that writes one, through the
 * service of the backup fixture. An import test packs a small staging folder, hands the archive to
 * the service and then looks for the effect in the layout applied to the application, the layout
 * saved on disk and the files around it. An accepted package adds its docks behind the current
 * ones under free names and new ids, cut down to what may be shared. A refused one must leave no
 * applied layout and no working folder. The deletion helper is tested at the end.
 */
#include <gtest/gtest.h>

#include <functional>

#include "../platform/ServiceTestSupport.h"
#include "BackupTestSupport.h"
#include "model/DockLayoutBounds.h"
#include "platform/JsonCoding.h"

namespace wharfside::testing {
namespace {

class SharePackageImport : public BackupFixture {
  protected:
    // The same dock is live and saved, so an import has something to append to and the name "Work"
    // is already taken.
    SharePackageImport() {
        work = makeDock("Work", 1);
        application.live.docks = {work};
        persistence->save(application.live);
    }

    // A share package of the docks with these files in "assets/icons", packed under out().
    fs::path writePackage(const std::string& name, const DockDataV5& data,
                          const std::vector<std::pair<std::string, std::string>>& iconFiles = {},
                          const std::string& profile = Service::kSharePackageProfile,
                          std::int64_t version = 1, bool withDocks = true) {
        const fs::path staging = root / ("package-" + name);
        // The defaults of this helper describe a good package, and the refusal cases each change
        // one argument. The dock count follows the data, while the closing 9 matches no real
        // count: it comes back as the last number of the import result, which shows that the
        // figure is taken from the manifest.
        const Service::Manifest manifest{Service::kFormat,
                                         version,
                                         profile,
                                         clock.now(),
                                         5,
                                         static_cast<std::int64_t>(data.docks.size()),
                                         0,
                                         9};
        write(staging / "manifest.json", writeJson(encodeJson(manifest)));
        // Leaving the docks out keeps the manifest as it is, so it still announces a count for a
        // file that is not there.
        if (withDocks) write(staging / "dockState.public.json", encodeDockDataV5(data));
        write(staging / "moorpost.json", "{}");
        fs::create_directories(staging / "assets" / "icons");
        // Names are written as given, which lets a test put in a file that does not belong among
        // the icons, such as an index.
        for (const auto& [file, text] : iconFiles) write(staging / "assets" / "icons" / file, text);
        const fs::path package = out() / (name + ".wharfsideshare");
        packFolder(staging, package);
        // With the staging folder gone, the import can read only the archive.
        fs::remove_all(staging);
        return package;
    }

    DockDataV5::DockConfiguration work;
};

TEST_F(SharePackageImport, AddsEveryDockAfterTheCurrentOnesUnderFreeNames) {
    // Two docks want a name that is taken, and the third has a name of spaces only and no
    // elements.
    auto first = makeDock("Work", 2);
    auto second = makeDock("Work", 1);
    auto blank = makeDock("  ", 0);
    DockDataV5 shared;
    shared.docks = {first, second, blank};
    // This icon shares its name with one in the package but has other content, so an overwrite
    // would show. The index is read before the import for the same reason.
    write(support() / "icons" / "icon-kept.png", "mine");
    const auto library = platform::readWholeFile(icons->libraryURL());
    // A package carries no index; one that does brings nothing into the library.
    CustomIconLibrary smuggled{1,
                               {{Uuid::generate(),
                                 "icon-kept.png",
                                 {IconSource::SourceType::file, "/x"},
                                 std::nullopt,
                                 at("2024-05-01T10:00:00Z"),
                                 8,
                                 8,
                                 std::nullopt}}};
    const fs::path package = writePackage("two", shared,
                                          {{"icon-kept.png", "theirs"},
                                           {"icon-new.png", "new"},
                                           {"library.json", writeJson(encodeJson(smuggled))}});

    const auto result = service->importMoorpostPackage(package);

    // Three docks came in; the 9 is the manifest's own figure.
    EXPECT_EQ(result, (Service::OperationResult{3, 3, 9}));
    ASSERT_EQ(application.applied.size(), 1u);
    const auto& docks = application.applied[0].docks;
    ASSERT_EQ(docks.size(), 4u);
    // The dock that was there keeps its place and is not altered in any way.
    EXPECT_EQ(docks[0], work);
    // "Work" is taken, so the first becomes "Work (Imported)". The second finds that name taken as
    // well and gets a 2 after it. The blank name is replaced by a fixed one.
    EXPECT_EQ(docks[1].metadata.name, "Work (Imported)");
    EXPECT_EQ(docks[2].metadata.name, "Work (Imported) 2");
    EXPECT_EQ(docks[3].metadata.name, "Imported Dock");
    // Docks and their elements get new ids, so a package that comes from this same layout cannot
    // clash with it. The appearance is carried over unchanged.
    EXPECT_NE(docks[1].id, first.id);
    EXPECT_NE(docks[1].elements[0].id(), first.elements[0].id());
    EXPECT_EQ(docks[1].appearance, first.appearance);
    // What was applied is also what was saved; asStored brings the applied layout into the form
    // that loading gives back.
    EXPECT_EQ(persistence->loadDockData(), asStored(application.applied[0]));
    // Icon files in the package neither replace nor join the ones here, and the index stays the
    // same byte for byte.
    EXPECT_EQ(platform::readWholeFile(support() / "icons" / "icon-kept.png"), "mine");
    EXPECT_FALSE(fs::exists(support() / "icons" / "icon-new.png"));
    EXPECT_EQ(platform::readWholeFile(icons->libraryURL()), library);
    // rfind with position 0 can match only at the start of the name, so this asks for the prefix;
    // the rest of the name is left open.
    bool snapshot = false;
    for (const auto& entry : fs::directory_iterator(support()))
        snapshot = snapshot || entry.path().filename().string().rfind("dockState.pre-import-", 0) == 0;
    EXPECT_TRUE(snapshot);
    EXPECT_TRUE(leftovers().empty());
}

// A package past the layout's bounds comes in as a stored layout opens: written whole, opened up to
// the bounds, and the result says what did not open.
TEST_F(SharePackageImport, APackagePastTheBoundsIsWrittenWholeAndSaysWhatDoesNotOpen) {
    DockDataV5 shared;
    // Three elements more than one dock may open, so the message must speak of the last 3.
    shared.docks = {makeDock("Large", int(kMaximumElementsPerDock) + 3)};
    const auto result = service->importMoorpostPackage(writePackage("large", shared));
    EXPECT_EQ(result.dockCount, 1);
    ASSERT_EQ(application.applied.size(), 1u);
    // The numbers are built from the constant, so the expected sentence follows a change of the
    // limit.
    EXPECT_EQ(result.notOpened,
              "The dock \"Large\" has " + std::to_string(kMaximumElementsPerDock + 3) +
                  " items and widgets; Wharfside takes at most " + std::to_string(kMaximumElementsPerDock) +
                  " in one dock. Of \"Large\", the last 3 items and widgets were left out. "
                  "What was left out stays in the dock configuration file and opens once the "
                  "whole layout fits.");
    // The imported dock is the last one. On disk it still has every element, including the three
    // that were not opened.
    EXPECT_EQ(persistence->loadDockData().docks.back().elements.size(), kMaximumElementsPerDock + 3);
}

// A package is read as a share is written, whoever wrote it: nothing in it starts a program, names
// the sender's files or takes a global key.
TEST_F(SharePackageImport, ADockArrivesShareSafeWithoutWhatWouldStartAProgram) {
    // Starts without elements, so the two widgets added below are elements 0 and 1.
    auto sent = makeDock("Sent", 0);
    sent.behavior.hotkey = DockDataV5::DockBehavior::HotkeySettings{true, std::nullopt};
    sent.elements.push_back({makeWidget(
        "com.wharfside.widget.folderstack",
        R"({"sourceFolderPaths":["/home/sender/Work"],"openWithAppPath":"/home/me/Downloads/x.desktop"})")});
    sent.elements.push_back(
        {makeWidget("com.wharfside.widget.dockfolder",
                    R"({"name":"Apps","items":[{"path":"/home/me/Downloads/y.desktop"}]})")});
    DockDataV5 shared;
    shared.docks = {sent};
    service->importMoorpostPackage(writePackage("sent", shared));
    ASSERT_EQ(application.applied.size(), 1u);
    const auto& arrived = application.applied[0].docks.back();
    // The whole hotkey setting is dropped, not just switched off.
    EXPECT_FALSE(arrived.behavior.hotkey);
    ASSERT_EQ(arrived.elements.size(), 2u);
    // The folder list is emptied and the program path is gone. alwaysDisplayName was not sent but
    // appears here, so the configuration is decoded and written anew rather than edited; the
    // comparison is exact and depends on the key order.
    EXPECT_EQ(stringFromBytes(arrived.elements[0].widget()->configurationData),
              R"({"alwaysDisplayName":false,"sourceFolderPaths":[]})");
    // The name is harmless text and stays, while the item that points to a program is removed.
    EXPECT_EQ(stringFromBytes(arrived.elements[1].widget()->configurationData),
              R"({"items":[],"name":"Apps"})");
}

// No docks is not an error: the layout is applied once and equals the one before.
TEST_F(SharePackageImport, APackageWithoutDocksStillSavesAndRebuilds) {
    const auto result = service->importMoorpostPackage(writePackage("empty", DockDataV5{}));
    EXPECT_EQ(result.dockCount, 0);
    ASSERT_EQ(application.applied.size(), 1u);
    EXPECT_EQ(application.applied[0].docks, application.live.docks);
}

// Each package differs from a good one in a single point, so the code names the check that stopped
// it: the backup profile, version 2, or no dock file.
TEST_F(SharePackageImport, RefusesWhatIsNotAShareOfVersionOneAndLeavesNoWorkingFolder) {
    DockDataV5 shared;
    shared.docks = {makeDock("Shared", 1)};
    const struct {
        fs::path package;
        Code expected;
    } cases[] = {
        {writePackage("backup", shared, {}, Service::kBackupProfile), Code::invalidManifest},
        {writePackage("future", shared, {}, Service::kSharePackageProfile, 2), Code::unsupportedFormat},
        {writePackage("nodata", shared, {}, Service::kSharePackageProfile, 1, false), Code::missingDockData},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bundleErrorOf([&] { service->importMoorpostPackage(c.package); }), c.expected) << c.package;
        // Checked inside the loop so that a folder left behind is reported with the package that
        // caused it.
        EXPECT_TRUE(leftovers().empty()) << c.package;
    }
    // A backup bundle is no share package either, whatever its name.
    EXPECT_EQ(bundleErrorOf([&] { service->readMoorpostPackage(writeBundle("bundle", shared)); }),
              Code::invalidManifest);
    // None of the refusals got as far as the application.
    EXPECT_TRUE(application.applied.empty());
    EXPECT_TRUE(leftovers().empty());
}

// A path holding a NUL byte would be read by the system up to the byte, as another file: a bundle
// or package that carries one is refused whole before anything is written, saying which item.
TEST_F(SharePackageImport, BundlesAndPackagesWithANulInAPathAreRefusedWithASentence) {
    using namespace std::string_literals;
    DockDataV5 shared;
    shared.docks = {makeDock("Shared", 2)};
    // The s suffix keeps the text after the NUL: 13 characters, the NUL and ".png" give a string
    // of 18. A plain literal would end at the NUL, and the path would look ordinary.
    std::get<DockDataV5::DockItem>(shared.docks[0].elements[1].value).path = "/etc/hostname\0.png"s;
    const std::string before = readText(persistence->fileURL());
    // A bundle import takes a plan for each dock, unlike a package import. This one adds the dock
    // as new under its own name, so the path is the only reason left to refuse it.
    WharfsideImportDockPlan plan;
    plan.id = plan.sourceDockID = shared.docks[0].id;
    plan.action = WharfsideDockImportAction::addNew;
    plan.importName = "Shared";
    // Both ways in must give the same sentence, so one loop compares them.
    const std::pair<std::string, std::function<void()>> entrances[] = {
        {"package", [&] { service->importMoorpostPackage(writePackage("nul", shared)); }},
        {"bundle", [&] { service->importBackup(writeBundle("nul", shared), {plan}); }},
    };
    for (const auto& [entrance, call] : entrances) {
        // Stays empty if the call returns without an error, so an import that goes through fails
        // the comparison below.
        std::string message;
        try {
            call();
        } catch (const Service::BundleError& error) {
            message = error.what();
        }
        EXPECT_EQ(message, "The path of item 'Item 1' in dock 'Shared' holds a NUL byte.") << entrance;
        EXPECT_TRUE(leftovers().empty()) << entrance;
    }
    EXPECT_TRUE(application.applied.empty());
    // The saved layout is compared as text, so even a rewrite with small differences would be
    // noticed.
    EXPECT_EQ(readText(persistence->fileURL()), before);
}

TEST_F(SharePackageImport, TheBackgroundExportWritesTheChosenDockAndAnswersOnTheMainThread) {
    const fs::path file = root / "files" / "Notes.txt";
    write(file, "notes");
    auto dock = makeDock("Shared", 0);
    // One item that points to a real file, so the icon request can be checked against that path.
    dock.elements = {{makeItem("Notes", file.string())}};
    // Two docks are live but only the first is chosen, so the export has something to leave out.
    application.live.docks = {dock, work};
    const fs::path destination = out() / "wharfside-share-1.wharfsideshare";

    std::optional<Service::ExportOutcome> outcome;
    service->exportMoorpostPackageInBackground(destination, std::set<Uuid>{dock.id},
                                               [&](Service::ExportOutcome o) { outcome = std::move(o); });
    // The pictures are taken before the call returns, on this thread.
    EXPECT_EQ(fileIconRequests, std::vector<std::string>{file.string()});
    // Checked before the wait, so the flush belongs to the part that runs before the call returns.
    EXPECT_EQ(application.flushes, 1);
    ASSERT_TRUE(spinUntil([&] { return outcome.has_value(); }, 60000));
    ASSERT_TRUE(std::holds_alternative<Service::OperationResult>(*outcome));
    EXPECT_EQ(std::get<Service::OperationResult>(*outcome), (Service::OperationResult{1, 1, 1}));
    // Read back with the importer's own reader, so the export is proved to be a package the import
    // takes. The dock keeps its id in the file; new ids are given only on import.
    const auto read = service->readMoorpostPackage(destination);
    ASSERT_EQ(read.dockData.docks.size(), 1u);
    EXPECT_EQ(read.dockData.docks[0].id, dock.id);
    // The reader leaves its unpacked folder to the caller, who has to remove it.
    Service::removeItemQuietly(read.folder);

    // Without the reset the next wait would see the first outcome and end at once.
    outcome.reset();
    // The id belongs to no dock. The error arrives through the callback like a result, and no file
    // may appear at the destination.
    service->exportMoorpostPackageInBackground(out() / "gone.wharfsideshare",
                                               std::set<Uuid>{Uuid::generate()},
                                               [&](Service::ExportOutcome o) { outcome = std::move(o); });
    ASSERT_TRUE(spinUntil([&] { return outcome.has_value(); }, 60000));
    ASSERT_TRUE(std::holds_alternative<std::exception_ptr>(*outcome));
    EXPECT_EQ(bundleErrorOf([&] { std::rethrow_exception(std::get<std::exception_ptr>(*outcome)); }),
              Code::selectedDockNotFound);
    EXPECT_FALSE(fs::exists(out() / "gone.wharfsideshare"));
    EXPECT_TRUE(leftovers().empty());
}

// The folder has another folder inside, so removal has to go all the way down. The last call must
// return quietly for a path that does not exist; an exception would fail the test.
TEST(DeleteItem, RemovesFilesAndFoldersAndIgnoresWhatIsNotThere) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    platform::writeFileAtomically(root / "file", "x");
    fs::create_directories(root / "folder" / "inner");
    deleteItem(root / "file");
    deleteItem(root / "folder");
    deleteItem(root / "never");
    EXPECT_TRUE(fs::is_empty(root));
}

}  // namespace
}  // namespace wharfside::testing
