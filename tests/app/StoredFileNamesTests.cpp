// Every store that keeps a file's name or path keeps its bytes, whatever they are.
#include <gtest/gtest.h>

#include <functional>

#include "../support/FileNameBytes.h"
#include "AppDelegateTestSupport.h"
#include "dock/items/DockItemsModel.h"
#include "model/DockDataV5.h"
#include "model/FolderOpenerPreference.h"
#include "platform/JsonCoding.h"
#include "platform/JsonText.h"
#include "platform/StoredNames.h"
#include "widgets/folders/FinderConfiguration.h"
#include "widgets/shelf/ShelfModel.h"
#include "widgets/stacks/DockFolderConfiguration.h"
#include "widgets/stacks/FolderStackConfiguration.h"
#include "widgets/trash/TrashMetadata.h"

namespace wharfside::testing {
namespace {

// Through the program's one writer and back: what the file holds after a save and a start.
template <class T>
T stored(const T& value) {
    // Decoding starts from the written text and not from the Json value, so bytes that only the
    // writer would lose or change are caught too.
    return decodeJsonText<T>(writeJson(encodeJson(value), {.pretty = true}));
}

// One row for each kind of stored value. The function builds the value around the given path,
// sends it through stored() and compares; what only names the row when a test fails.
struct Store {
    const char* what;
    // The path written with that file name, and whether it came back byte for byte.
    std::function<bool(const std::string& path)> roundTrips;
};

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
const std::vector<Store>& stores() {
    static const std::vector<Store> rows = {
        {"a dock item",
         [](const std::string& path) {
             DockDataV5::DockItem item;
             item.id = Uuid::generate();
             // The name is what follows the last slash, so the odd bytes at the end of the path
             // land in name and bundleID as well, and three fields are tested at once.
             item.name = std::filesystem::path(path).filename();
             item.path = path;
             item.bundleID = item.name;
             const auto back = stored(item);
             return back.path == path && back.name == item.name && back.bundleID == item.bundleID;
         }},
        {"an app stack entry",
         [](const std::string& path) {
             DockFolderConfiguration stack;
             stack.items.push_back({Uuid::generate(), std::filesystem::path(path).filename(), path,
                                    DockFolderItemKind::file, Date{}});
             const auto back = stored(stack);
             // The size is compared first, so a list that came back empty gives false instead of a
             // read past its end.
             return back.items.size() == 1 && back.items[0].path == path &&
                    back.items[0].name == stack.items[0].name;
         }},
        {"a folder stack's folders and opener",
         [](const std::string& path) {
             FolderStackConfiguration stack;
             // A plain path stands beside the tested one: the list must keep both, in order, when
             // only one of them needs its bytes stored.
             stack.sourceFolderPaths = {"/plain/folder", path};
             stack.openWithAppPath = path;
             const auto back = stored(stack);
             return back.sourceFolderPaths == stack.sourceFolderPaths && back.openWithAppPath == path;
         }},
        {"a file manager widget's place",
         [](const std::string& path) {
             FinderConfiguration place;
             place.customPath = path;
             return stored(place).customPath == path;
         }},
        {"a shelf entry",
         [](const std::string& path) {
             ShelfItem item;
             item.originalPath = path;
             item.originalName = std::filesystem::path(path).filename();
             // A fixed prefix plus the original name, which makes this a third field that carries
             // the odd bytes.
             item.storedFileName = "B1A2C3D4-0000-4000-8000-000000000000_" + item.originalName;
             const auto back = stored(item);
             return back.originalPath == path && back.originalName == item.originalName &&
                    back.storedFileName == item.storedFileName;
         }},
        {"an own trash record",
         [](const std::string& path) {
             TrashedFileMetadata record;
             record.fileName = std::filesystem::path(path).filename();
             // Plain text that plays no part in the comparison; the original name and path are
             // what is tested.
             record.trashedFileName = "kept";
             record.originalPath = path;
             const auto back = stored(record);
             return back.originalPath == path && back.fileName == record.fileName;
         }},
        {"a folder opener",
         [](const std::string& path) {
             const FolderOpenerPreference opener("Files", "org.example.Files", path);
             return stored(opener).applicationPath == path;
         }},
    };
    return rows;
}

TEST(StoredFileNames, EveryStoreKeepsTheBytesOfEveryName) {
    // Each store meets each name. A failed expectation does not end the loop, and its message
    // gives both the store and the kind of name.
    for (const auto& store : stores())
        for (const auto& [what, name] : fileNamesOfAnyBytes())
            EXPECT_TRUE(store.roundTrips("/home/user/" + name)) << store.what << ", " << what;
}

TEST(StoredFileNames, TextStaysReadableAndBytesThatDoNotReadBackLeaveTheText) {
    JsonObject object;
    // The byte FF never occurs in valid UTF-8. In these literals a hex escape takes in every hex
    // digit that follows, so it must be followed by a character such as the dot; an "a" there
    // would become part of the number.
    setStoredName(object, "path", "/a/odd\xff.txt");
    const Json written = std::move(object);
    // What an earlier reader, or a person, reads: text with the odd byte as U+FFFD.
    EXPECT_EQ(written.at("path"), "/a/odd\xef\xbf\xbd.txt");
    // The exact bytes go into a second key, the name with "Bytes" added, because the text alone
    // can no longer give them back.
    EXPECT_TRUE(written.contains("pathBytes"));
    JsonObject plain;
    // C3 A9 is valid UTF-8 for é, so no second key is needed.
    setStoredName(plain, "path", "/a/caf\xc3\xa9.txt");
    EXPECT_EQ(writeJson(Json(std::move(plain))), R"({"path":"\/a\/café.txt"})")
        << "text is stored as it is, with nothing beside";

    const auto read = [](const char* text) {
        const JsonDocument document = JsonDocument::parse(text);
        const CodingPath path;
        return requiredStoredName(ObjectReader(document.root(), path), "path");
    };
    // Readable Base64 wins over the text beside it: the result ends in FF although "path" does
    // not.
    EXPECT_EQ(read(R"({"path":"/a/x","pathBytes":"L2EveP8="})"), "/a/x\xff");
    // Base64 that cannot be decoded, and below it a value that is no string, are passed over
    // without an error, and the text is used.
    EXPECT_EQ(read(R"({"path":"/a/x","pathBytes":"not base64!"})"), "/a/x");
    EXPECT_EQ(read(R"({"path":"/a/x","pathBytes":7})"), "/a/x");
}

TEST(StoredFileNames, ADockItemThatCannotBeWrittenRefusesOnlyItselfAndIsNamed) {
    AppHarness app;
    auto& delegate = app.make();
    delegate.makeNewDock(false);
    auto& window = *delegate.docks()[0];
    auto* model = delegate.itemsModel(window.dockState().id());
    // This item's name and path are no valid UTF-8 either, yet both have a place for their bytes
    // in the file, so it has to survive next to the one that is refused.
    const DockItem odd("odd\xff.txt", "/home/user/odd\xff.txt", DockItemType::application);
    // A share's address as the mount table gives it: bytes the dock file has no place for.
    DockItem share("Share", "/mnt/share", DockItemType::folder);
    // A lone E9 at the end is not valid UTF-8.
    share.networkURL = "smb://host/caf\xe9";
    model->setElements({DockElement(odd), DockElement(share)});
    // Saving runs on the harness's scheduler, so the test moves its time by hand and runs the
    // pending work before it looks at the file.
    app.scheduler.advance(0.5);
    app.scheduler.runPending();
    app.scheduler.advance(0.5);

    // Read back from storage and not from the model, so this shows what a new start would find.
    const DockDataV5 saved = app.persistence.loadDockData();
    ASSERT_EQ(saved.docks.size(), 1u);
    ASSERT_EQ(saved.docks[0].elements.size(), 1u);
    ASSERT_NE(saved.docks[0].elements[0].item(), nullptr);
    EXPECT_EQ(saved.docks[0].elements[0].item()->path, odd.path);
    EXPECT_EQ(saved.docks[0].elements[0].item()->name, odd.name);
    // The refused item leaves the running dock as well, not just the file.
    ASSERT_EQ(model->items().size(), 1u) << "the dock shows what its file holds";
    EXPECT_EQ(model->items()[0].path, odd.path);
    const auto messages = app.alerts.messages();
    EXPECT_EQ(messages, std::vector<std::string>{"Item Not Kept"});
    // Guards the index below: without an alert the test ends here.
    ASSERT_FALSE(app.alerts.shown.empty());
    EXPECT_NE(app.alerts.shown[0].informativeText.find("\"Share\""), std::string::npos)
        << app.alerts.shown[0].informativeText;
}

}  // namespace
}  // namespace wharfside::testing
