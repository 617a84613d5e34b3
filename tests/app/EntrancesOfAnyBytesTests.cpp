// Every place that takes a file's path from outside or gives one back keeps its bytes: a name that
// is no UTF-8, or that holds what an address or a list treats specially, is the file it names.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMimeData>
#include <functional>

#include "../platform/TestSupport.h"
#include "../support/FileNameBytes.h"
#include "platform/DesktopExec.h"
#include "platform/FileURLs.h"
#include "platform/sim/ManualScheduler.h"
#include "widgets/shelf/ShelfDataSource.h"
#include "widgets/shelf/ShelfPanel.h"
#include "widgets/stacks/DockFolderClipboard.h"
#include "widgets/stacks/DockFolderConfiguration.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

// A shelf of the folder, as a start of the program makes it.
std::unique_ptr<ShelfDataSource> shelfIn(const fs::path& support, platform::Scheduler& scheduler) {
    ShelfDataSource::Collaborators collaborators;
    collaborators.files = {support, nullptr, nullptr};
    collaborators.scheduler = &scheduler;
    // The shelf keeps its data under `support`, so a second one made on the same folder reads what
    // the first has saved.
    return std::make_unique<ShelfDataSource>(ShelfScope{ShelfKind::personal}, collaborators);
}

// One way in and out for a file's path. An empty path as the result means that a step failed, and
// since it never equals the file, the test reports it.
struct Entrance {
    const char* what;
    // The file (whose contents are its name) given in; what the entrance gives back for it.
    std::function<fs::path(const fs::path& file, const TempFolder& work)> roundTrip;
};

// The rows are built once and handed out by reference, so they must not hold anything that belongs
// to a single run.
const std::vector<Entrance>& entrances() {
    static const std::vector<Entrance> rows = {
        {"a shelf's Copy and Move, a restart and a drag out",
         [](const fs::path& file, const TempFolder& work) {
             platform::sim::ManualScheduler scheduler;
             const fs::path support = work / "support";
             const fs::path moved = work / "moved" / file.filename();
             // copy_file does not create folders, so the target's parent has to exist first.
             fs::create_directories(moved.parent_path());
             fs::copy_file(file, moved);
             {
                 // The inner block ends the first shelf before the second is made, as a restart
                 // would. What the second one shows can then only come from disk.
                 auto shelf = shelfIn(support, scheduler);
                 shelf->addFiles(ShelfDataSource::lookAtDrop({file}), ShelfAction::copy);
                 shelf->addFiles(ShelfDataSource::lookAtDrop({moved}), ShelfAction::move);
                 // The order matters: the transfers finish, the events they queued are handled,
                 // and only then does the clock pass the save delay. Advanced earlier, the save
                 // could miss the new items.
                 shelf->waitForTransfers();
                 QCoreApplication::processEvents();
                 scheduler.advance(ShelfDataSource::kSaveDelay);
             }
             auto shelf = shelfIn(support, scheduler);
             // The copy and the move under one name: the second is a duplicate, which nobody answers.
             if (shelf->items().size() != 1 || fs::exists(moved) == false) return fs::path();
             // The staging object is kept until the end of the row, so the staged file can still
             // be read below.
             const ShelfDragStaging staging(*shelf, shelf->items());
             if (staging.staged().size() != 1) return fs::path();
             const QUrl offered = platform::fileURL(staging.staged()[0].path);
             const auto back = platform::localFilePath(offered);
             if (!back || readText(*back) != readText(file)) return fs::path();
             // The staged copy lies in another folder, so its name is put back under the original
             // parent. The comparison in the test then depends on the bytes of the name alone.
             return file.parent_path() / back->filename();
         }},
        {"an app stack's new entry, stored and read back",
         [](const fs::path& file, const TempFolder&) {
             // Both the entry's name and its path go through JSON text and back, and both must
             // come out unchanged.
             const auto stack = DockFolderConfiguration{}.addingItems({file}, Date{});
             const auto back = decodeJsonText<DockFolderConfiguration>(writeJson(encodeJson(stack)));
             if (back.items.size() != 1 || back.items[0].name != file.filename().string()) return fs::path();
             return fs::path(back.items[0].path);
         }},
        {"the folder browser's Copy and a paste of it",
         [](const fs::path& file, const TempFolder&) {
             const auto pasted = DockFolderClipboard::localPaths(DockFolderClipboard::uriList({file}));
             return pasted.size() == 1 ? pasted[0] : fs::path();
         }},
        {"a drag out of the folder browser, as another program reads it",
         [](const fs::path& file, const TempFolder&) {
             QMimeData offered;
             offered.setUrls({platform::fileURL(file)});
             QMimeData read;
             // Only the raw bytes are carried over. The second object has to parse the addresses
             // from text, as a separate program would.
             read.setData("text/uri-list", offered.data("text/uri-list"));
             return read.urls().size() == 1 ? platform::localFilePath(read.urls()[0]).value_or(fs::path())
                                            : fs::path();
         }},
        {"an application it is opened with, given the path or the address",
         [](const fs::path& file, const TempFolder&) {
             platform::DesktopEntry entry;
             entry.id = "org.example.Editor.desktop";
             entry.values = {{"Type", "Application"}, {"Name", "Editor"}, {"Exec", "editor %f"}};
             // Two parts are expected, the program and one argument, so a name with spaces or
             // quotes must not be split.
             const auto byPath = platform::execCommands(entry, {file.string()});
             // A program that takes paths is given the path of an address.
             const auto fromAddress = platform::execCommands(entry, {platform::fileURLText(file)});
             // With %u the program receives an address instead of a path. Turned back into a path,
             // it must name the same file as the %f command did.
             entry.values["Exec"] = "editor %u";
             const auto byAddress = platform::execCommands(entry, {platform::fileURLText(file)});
             if (byPath.size() != 1 || fromAddress.size() != 1 || byAddress.size() != 1 ||
                 byPath[0].size() != 2 || fromAddress[0] != byPath[0] || byAddress[0].size() != 2)
                 return fs::path();
             if (platform::localFilePath(byAddress[0][1]) != fs::path(byPath[0][1])) return fs::path();
             return fs::path(byPath[0][1]);
         }},
    };
    return rows;
}

TEST(EntrancesOfAnyBytes, EveryEntranceGivesBackTheBytesOfTheFileItWasGiven) {
    for (const auto& entrance : entrances())
        for (const auto& [what, name] : fileNamesOfAnyBytes()) {
            // Each pair of entrance and name gets a folder of its own, so a shelf saved for one
            // name cannot turn up as a duplicate for the next.
            TempFolder work;
            const fs::path file = work / "files" / name;
            // The name is also the content, which lets an entrance check that it delivered this
            // file and not merely one of the same name.
            writeText(file, name);
            EXPECT_EQ(entrance.roundTrip(file, work), file) << entrance.what << ", " << what;
        }
}

}  // namespace
}  // namespace wharfside::testing
