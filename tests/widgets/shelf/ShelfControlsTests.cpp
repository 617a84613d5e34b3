/*
 * Tests shelves through two doors: direct calls on a data source, whose refusals come as
 * MCPHostError, and named controls with JSON parameters, run either on the caller's thread or with
 * their file work on the shelf's worker. One fixture holds the folders, the hand-advanced
 * scheduler, the scripted alerts and the recording cloud sync that its sources share. A test puts
 * files in the drop folder, runs an operation and compares the answer with the source's items and
 * with what lies on disk. Answers from the worker arrive on the main thread, so those tests must
 * keep its event loop turning until they have come.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <future>
#include <memory>

#include "ShelfTestSupport.h"
#include "bridge/MCPHostError.h"
#include "platform/NotificationCenter.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimApplications.h"
#include "widgets/shelf/ShelfControls.h"
#include "widgets/shelf/ShelfDataSource.h"
#include "widgets/shelf/ShelfDataSourceStore.h"
#include "widgets/shelf/ShelfPanel.h"
#include "widgets/shelf/ShelfWidget.h"

namespace wharfside::testing {
namespace {

using bridge::JSONValue;

// What an operation threw, as code and message; "" when it did not throw MCPHostError.
template <class F>
std::pair<std::string, std::string> hostFailure(F&& operation) {
    // Only MCPHostError is turned into a pair. An exception of another type passes through and
    // fails the test instead of being mistaken for a refusal.
    try {
        operation();
    } catch (const MCPHostError& error) {
        return {error.code(), error.message()};
    }
    return {"", ""};
}

// Holds one source per kind and the collaborators they point to. Sources are made lazily, so a
// test can write a list to disk first and have the source load it.
class ShelfOperations : public ::testing::Test {
  protected:
    // Runs before the members are destroyed, so transfers still on a worker finish while the
    // folders and the scheduler they may use exist.
    ~ShelfOperations() override {
        for (auto& [kind, source] : sources) source->waitForTransfers();
    }
    // The first request for a kind inserts an empty pointer and fills it; later requests give the
    // same source. The reference stays good when another kind is added, because the map holds
    // pointers, so a test can keep a personal and a cloud shelf side by side.
    ShelfDataSource& shelf(ShelfKind kind = ShelfKind::personal) {
        auto& made = sources[kind];
        if (!made)
            made = std::make_unique<ShelfDataSource>(
                ShelfScope{kind}, ShelfDataSource::Collaborators{folders.files, &scheduler, &alerts, &sync,
                                                                 [this] { return account; }, &notifications});
        return *made;
    }
    // Runs a control to its end on the calling thread and returns its answer; a refusal leaves as
    // an exception. The parameters must be the text of a JSON object, as objectValue() is
    // dereferenced straight away. The widget is made to match the kind, with a new id at each
    // call.
    JSONValue perform(ShelfKind kind, const std::string& action, const std::string& parameters = "{}") {
        const AnyDockWidget widget = isCloud(kind) ? AnyDockWidget(ShelfCloudWidget{Uuid::generate(), {}})
                                                   : AnyDockWidget(ShelfWidget{Uuid::generate(), {}});
        ShelfControlContext context;
        context.kind = kind;
        context.dataSource = &shelf(kind);
        context.applications = &applications;
        // Showing a panel only notes which source it was asked for, so show_panel can be checked
        // without a window.
        context.showPanel = [this](ShelfDataSource& source) { panels.push_back(&source); };
        return performShelfControl(
            {action, *JSONValue::parse(parameters).objectValue(), Uuid::generate(), widget}, context);
    }
    std::pair<std::string, std::string> failure(ShelfKind kind, const std::string& action,
                                                const std::string& parameters = "{}") {
        return hostFailure([&] { perform(kind, action, parameters); });
    }
    // The answer of a control as the bridge runs it, its file work on the shelf's worker: set once it
    // has come on the main thread.
    struct AwayAnswer {
        // Stays empty after a refusal, whose code and message go into the next field.
        std::optional<JSONValue> value;
        std::pair<std::string, std::string> refusal;
        // Set last in both callbacks, so once a test sees it true the value or the refusal is
        // already in place.
        bool came = false;
    };
    // Starts a control and returns before its answer has come; the caller spins the event loop
    // until came is set. Both callbacks share ownership of the answer, so a late one still has
    // somewhere to write if the test has stopped early. The context has neither applications nor
    // showPanel, which suits add_file and export_item, the two actions run this way here.
    std::shared_ptr<AwayAnswer> performAway(ShelfKind kind, const std::string& action,
                                            const std::string& parameters) {
        const AnyDockWidget widget = isCloud(kind) ? AnyDockWidget(ShelfCloudWidget{Uuid::generate(), {}})
                                                   : AnyDockWidget(ShelfWidget{Uuid::generate(), {}});
        ShelfControlContext context;
        context.kind = kind;
        context.dataSource = &shelf(kind);
        auto answer = std::make_shared<AwayAnswer>();
        performShelfControlAway(
            {action, *JSONValue::parse(parameters).objectValue(), Uuid::generate(), widget}, context,
            [answer](JSONValue value) {
                // Both callbacks test the same flag, so a value followed by a refusal is caught as
                // well as the same answer given twice.
                EXPECT_FALSE(answer->came) << "answered twice";
                answer->value = std::move(value);
                answer->came = true;
            },
            [answer](std::exception_ptr error) {
                EXPECT_FALSE(answer->came) << "answered twice";
                // Rethrown so that hostFailure can read it: the pair then has the same form as the
                // one from failure(), and the two can be compared directly.
                answer->refusal = hostFailure([&] { std::rethrow_exception(error); });
                answer->came = true;
            });
        return answer;
    }
    // The path is pasted in without escaping, so it must hold no quote, backslash or control
    // character.
    std::string adding(const std::filesystem::path& path, const std::string& mode = "copy") const {
        return R"({"path":")" + path.string() + R"(","mode":")" + mode + R"("})";
    }
    // The extra text goes in before the closing brace and must bring its own comma:
    // ',"destination_directory":"/x"' gives {"content_id":"...","destination_directory":"/x"}.
    std::string contentID(const Uuid& id, const std::string& more = "") const {
        return R"({"content_id":")" + id.toString() + "\"" + more + "}";
    }

    ShelfFolders folders;
    platform::sim::ManualScheduler scheduler;
    ScriptedShelfAlerts alerts;
    // Built from the scheduler, which therefore has to be declared above it.
    RecordingShelfCloudSync sync{scheduler};
    platform::NotificationCenter notifications;
    platform::SimApplications applications;
    // The sources read this through a lambda at each call, so a test may sign in after they have
    // been made.
    ShelfAccount account;
    // Declared below the collaborators, so the sources are destroyed before what they point to.
    std::map<ShelfKind, std::unique_ptr<ShelfDataSource>> sources;
    std::vector<ShelfDataSource*> panels;
};

// One message covers a path in shelf storage, a relative path and a missing file.
const std::string kOutside = "Select an existing file outside Shelf storage";

TEST_F(ShelfOperations, AddingRefusesWhatIsNotAnExistingFileOutsideEveryShelf) {
    auto& personal = shelf();
    auto& cloud = shelf(ShelfKind::cloud);
    // Written straight into the storage folders, with no entry in a list, so the refusal has to
    // come from where a file lies and not from what the shelf knows about it.
    const auto inPersonal = folders.write(personal.storage().filesDirectory() / "X_in.txt");
    const auto inCloud = folders.write(cloud.storage().filesDirectory() / "X_cloud.txt");
    const auto link = folders.drops / "innocent.txt";
    std::filesystem::create_symlink(inCloud, link);
    // The fourth path reaches the shelf's folder by way of "..", and the link has an ordinary name
    // in the drop folder. Comparing the text of a path would let both through; it has to be
    // resolved first.
    const std::vector<std::filesystem::path> refused = {
        inPersonal,
        inCloud,  // another scope's storage is shelf storage too
        link,     // so is what a link outside leads to
        folders.drops / ".." / "support" / "shelves" / "personal",
        "drops/notes.txt",
        folders.drops / "missing.txt",
    };
    for (const auto& path : refused)
        EXPECT_EQ(hostFailure([&] { personal.addFile(path, ShelfAction::copy); }),
                  std::make_pair(std::string("invalid_argument"), kOutside))
            << path;
    EXPECT_TRUE(personal.items().empty());
}

// addFile settles an equal name by itself, where a drop would ask through the alerts: with
// "notes.txt" taken, the second becomes "notes (2).txt". The transfer is over when the call
// returns, so the files are checked without waiting.
TEST_F(ShelfOperations, AddingTheSameNameTwiceNumbersItWithoutAskingAndSavesAtOnce) {
    auto& personal = shelf();
    const auto one = personal.addFile(folders.write("one/notes.txt", "one"), ShelfAction::copy);
    const auto two = personal.addFile(folders.write("two/notes.txt", "two"), ShelfAction::move);
    EXPECT_EQ(one.originalName, "notes.txt");
    EXPECT_EQ(two.originalName, "notes (2).txt");
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(std::filesystem::exists(folders.drops / "one" / "notes.txt"));
    EXPECT_FALSE(std::filesystem::exists(folders.drops / "two" / "notes.txt"));
    EXPECT_EQ(ShelfFolders::read(*personal.storage().fileURL(two)), "two");
    // Saved before the half-second save would have run.
    EXPECT_EQ(folders.storage().loadMetadata().size(), 2u);

    const auto folder = folders.drops / "album";
    std::filesystem::create_directories(folder);
    // The type must be right although the move has taken the folder from its old place by the time
    // the entry is returned.
    EXPECT_EQ(personal.addFile(folder, ShelfAction::move).fileType, ShelfItemType::folder);
}

TEST_F(ShelfOperations, AChangeThatCannotBeSavedStaysInMemoryAndSaysNotToRetry) {
    auto& personal = shelf();
    const auto kept = personal.addFile(folders.write("kept.txt"), ShelfAction::copy);
    // Where the list goes stands a folder, as on a mount that went read-only, for root too.
    std::filesystem::remove(personal.storage().metadataFile());
    // A folder at the list's own path makes the save fail whatever the permissions are: a folder
    // can neither be opened for writing nor be replaced by renaming a file onto it.
    std::filesystem::create_directories(personal.storage().metadataFile() / "blocked");
    // Checks what additions and removals have in common; only the key of the id differs. The
    // result is compared as a whole object, so a missing or an extra member fails. The ASSERT
    // before the dereference leaves just this lambda, not the test.
    const auto expectPersistenceFailed = [](const MCPHostError& error, const std::string& key,
                                            const Uuid& id) {
        EXPECT_EQ(error.code(), "persistence_failed");
        ASSERT_TRUE(error.details());
        const JSONValue& details = *error.details();
        EXPECT_EQ(*details["appliedInMemory"], JSONValue::boolean(true));
        EXPECT_EQ(*details["retry"], JSONValue::boolean(false));
        EXPECT_EQ(*details["result"], JSONValue::object({{key, JSONValue::string(id.toString())},
                                                         {"appliedInMemory", JSONValue::boolean(true)}}));
        EXPECT_TRUE(details["reason"]->stringValue());
    };
    try {
        personal.addFile(folders.write("new.txt"), ShelfAction::copy);
        // Without this line a save that succeeded would skip the catch block, and the test would
        // pass having checked nothing.
        ADD_FAILURE() << "the save did not fail";
    } catch (const MCPHostError& error) {
        // The size is asserted before the index is used. The entry kept from before is at 0, so
        // the unsaved one is at 1.
        ASSERT_EQ(personal.items().size(), 2u);
        expectPersistenceFailed(error, "added_content_id", personal.items()[1].id);
        // The file was taken in too, so the entry in memory is usable and adding the path again
        // would only make a second one.
        EXPECT_TRUE(personal.storage().fileExists(personal.items()[1]));
    }
    try {
        personal.removeItem(kept.id);
        ADD_FAILURE() << "the save did not fail";
    } catch (const MCPHostError& error) {
        expectPersistenceFailed(error, "removed_content_id", kept.id);
        EXPECT_EQ(personal.item(kept.id), nullptr);
    }
}

TEST_F(ShelfOperations, RemovingAndExportingTakeOnlyWhatIsThere) {
    auto& personal = shelf();
    const auto entry = personal.addFile(folders.write("report.pdf", "pdf"), ShelfAction::copy);
    const auto gone = personal.addFile(folders.write("gone.txt"), ShelfAction::copy);
    // Takes the stored file away behind the list's back. The entry remains, and exporting it must
    // answer just as an unknown id does.
    std::filesystem::remove(*personal.storage().fileURL(gone));
    const auto exports = folders.root / "exports";
    std::filesystem::create_directories(exports);
    // The same name is already in this folder. An export neither numbers its copy nor overwrites,
    // so "older" must survive.
    folders.write(exports / "taken" / "report.pdf", "older");
    const std::string gone_ = "Shelf item is not available locally";
    struct Case {
        Uuid id;
        std::filesystem::path folder;
        std::string message;
    };
    // In order: an entry without its file, an unknown id, a folder that is missing, a file where a
    // folder is needed, a relative path and a name already taken.
    const std::vector<Case> cases = {
        {gone.id, exports, gone_},
        {Uuid::generate(), exports, gone_},
        {entry.id, exports / "missing", "Select an existing export directory"},
        {entry.id, folders.drops / "report.pdf", "Select an existing export directory"},
        {entry.id, "exports", "Select an existing export directory"},
        {entry.id, exports / "taken", "Export destination already exists"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hostFailure([&] { personal.exportItem(c.id, c.folder); }).second, c.message) << c.folder;
    EXPECT_EQ(ShelfFolders::read(exports / "taken" / "report.pdf"), "older");
    // The answer is the full path of the copy. An export leaves the entry on the shelf, as the
    // last check of this group shows.
    EXPECT_EQ(personal.exportItem(entry.id, exports), exports / "report.pdf");
    EXPECT_EQ(ShelfFolders::read(exports / "report.pdf"), "pdf");
    EXPECT_NE(personal.item(entry.id), nullptr);

    // A stored file already gone only drops the entry; a second removal finds nothing.
    personal.removeItem(gone.id);
    EXPECT_EQ(hostFailure([&] { personal.removeItem(gone.id); }).second, "Local shelf item no longer exists");
    auto& cloud = shelf(ShelfKind::cloud);
    const auto cloudEntry = cloud.addFile(folders.write("c.txt"), ShelfAction::copy);
    // Removing by id is for local shelves: the cloud source refuses even an entry it holds. A
    // cloud entry goes through the remove_item control, which hands the removal to the sync.
    EXPECT_EQ(hostFailure([&] { cloud.removeItem(cloudEntry.id); }).second,
              "Local shelf item no longer exists");
    EXPECT_EQ(hostFailure([&] { personal.requestCloudSync(); }),
              std::make_pair(
                  std::string("invalid_argument"),
                  std::string("Cloud Shelf is not enabled for the current signed-in account and server")));
}

// Tries the three ways a file leaves the shelf: an export, a copy out of the panel and the staging
// of a drag. The export throws, while the other two pass over the entry and report nothing copied
// or staged.
TEST_F(ShelfOperations, ANameFromTheListNeverLeadsACopyOutOfItsFolder) {
    ShelfItem crafted = storedItem(folders, "x.desktop");
    // Joined to root/a/b/exports, the two ".." climb to root/a, so an unchecked copy would land in
    // root/a/.config/autostart.
    crafted.originalName = "../../.config/autostart/x.desktop";
    // Written before the first call of shelf(), so that the source loads the crafted name from
    // disk as it would any stored list.
    folders.storage().writeMetadata({crafted});
    auto& personal = shelf();
    // Deep enough that a copy climbing two levels would still end inside the test's own root,
    // where the checks below can find it.
    const auto exports = folders.root / "a" / "b" / "exports";
    std::filesystem::create_directories(exports);
    EXPECT_EQ(hostFailure([&] { personal.exportItem(crafted.id, exports); }).first, "invalid_argument");
    ShelfPanelView panel(personal, ShelfKind::personal, 0, nullptr);
    EXPECT_EQ(copiedOut(panel, personal.items(), exports), 0);
    {
        ShelfDragStaging staging(personal, personal.items());
        EXPECT_TRUE(staging.staged().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(folders.root / "a" / ".config"));
    EXPECT_FALSE(std::filesystem::exists(folders.root / ".config"));
}

TEST_F(ShelfOperations, ControlsListAddExportRevealAndRemove) {
    auto& personal = shelf();
    // An empty shelf answers with an empty array, and clearing it completes with empty lists;
    // neither is a refusal.
    EXPECT_EQ(perform(ShelfKind::personal, "list_items"), JSONValue::array({}));
    EXPECT_EQ(perform(ShelfKind::personal, "clear_items"),
              JSONValue::parse(R"({"status":"completed","removed_ids":[],"failures":[],"retry":false})"));

    const auto added = perform(ShelfKind::personal, "add_file",
                               R"({"path":")" + folders.write("a.txt").string() + R"(","mode":"copy"})");
    // The id is made during the addition, so it is taken from the source and then used to build
    // the whole expected answer.
    ASSERT_EQ(personal.items().size(), 1u);
    const Uuid id = personal.items()[0].id;
    EXPECT_EQ(added, JSONValue::object({{"completed", JSONValue::string("add_file")},
                                        {"content_id", JSONValue::string(id.toString())},
                                        {"cloud_upload", JSONValue::string("not_applicable")}}));
    EXPECT_EQ(perform(ShelfKind::personal, "list_items"),
              JSONValue::array({JSONValue::object({{"id", JSONValue::string(id.toString())},
                                                   {"name", JSONValue::string("a.txt")},
                                                   {"available", JSONValue::boolean(true)},
                                                   {"cloud_status", JSONValue::string("localOnly")}})}));
    const auto exports = folders.root / "exports";
    std::filesystem::create_directories(exports);
    EXPECT_EQ(perform(ShelfKind::personal, "export_item",
                      contentID(id, R"(,"destination_directory":")" + exports.string() + "\"")),
              JSONValue::object({{"completed", JSONValue::string("export_item")},
                                 {"content_id", JSONValue::string(id.toString())},
                                 {"exported_path", JSONValue::string((exports / "a.txt").string())}}));
    // Revealing and showing a panel answer "submitted", as they are only handed on, while adding,
    // exporting and removing on a personal shelf answer "completed".
    EXPECT_EQ(perform(ShelfKind::personal, "reveal_item", contentID(id)),
              JSONValue::parse(R"({"submitted":"reveal_item"})"));
    // What is revealed is the shelf's stored copy, not the file the copy was made from.
    EXPECT_EQ(applications.revealed(),
              std::vector<std::filesystem::path>{*personal.storage().fileURL(personal.items()[0])});
    EXPECT_EQ(perform(ShelfKind::personal, "show_panel"), JSONValue::parse(R"({"submitted":"show_panel"})"));
    EXPECT_EQ(panels, std::vector<ShelfDataSource*>{&personal});

    const std::string invalid = "invalid_argument";
    // A control judges its parameters with messages of its own: a relative path is told to be
    // absolute, where addFile would give the text in kOutside. Removing an unknown id also reads
    // differently from removeItem's "Local shelf item no longer exists".
    const std::vector<std::tuple<std::string, std::string, std::string>> refused = {
        {"add_file", R"({"path":"a.txt","mode":"copy"})", "Select an absolute local file path"},
        {"add_file", R"({"path":"/a.txt","mode":"link"})", "Unsupported Shelf mode"},
        {"export_item", contentID(id, R"(,"destination_directory":"exports")"),
         "Select an absolute export directory"},
        {"remove_item", contentID(Uuid::generate()), "Shelf item no longer exists"},
        {"sync_now", "{}", "Cloud Shelf is not enabled for the current signed-in account and server"},
    };
    for (const auto& [action, parameters, message] : refused)
        EXPECT_EQ(failure(ShelfKind::personal, action, parameters), std::make_pair(invalid, message))
            << action;

    // With the stored file gone there is nothing to reveal, yet the entry can still be removed.
    std::filesystem::remove(*personal.storage().fileURL(personal.items()[0]));
    EXPECT_EQ(failure(ShelfKind::personal, "reveal_item", contentID(id)).second,
              "Shelf file is not downloaded or no longer exists");
    // The count is of the entries left: one was there, one is removed, so it is 0.
    EXPECT_EQ(perform(ShelfKind::personal, "remove_item", contentID(id)),
              JSONValue::object({{"completed", JSONValue::string("remove_item")},
                                 {"content_id", JSONValue::string(id.toString())},
                                 {"count", JSONValue::number(0)}}));
}

// As the bridge runs them, an addition and an export look at the file and copy it on the shelf's own
// worker: while that worker is held (a large file, a disk that stalls) the main thread goes on, the
// list is as it was, and the answer comes on the main thread once the work is through.
TEST_F(ShelfOperations, AnAdditionAndAnExportCopyOnTheShelfsWorkerWhileTheMainThreadGoesOn) {
    auto& personal = shelf();
    const auto exports = folders.root / "exports";
    std::filesystem::create_directories(exports);
    // The test alone owns the promise and the job holds just its future. If an assertion ends the
    // test early, destroying the promise makes the future ready, so the worker is let go and the
    // fixture's wait for transfers can end.
    const auto held = std::make_shared<std::promise<void>>();
    const auto entered = std::make_shared<std::atomic<bool>>(false);
    // Occupies the worker with a job that waits for the promise. Spinning until the job has
    // started matters: only then is it certain that whatever is queued next stays behind it.
    const auto holdWorker = [&] {
        personal.perform(
            [future = held->get_future().share(), entered] {
                entered->store(true);
                future.wait();
            },
            {});
        ASSERT_TRUE(spinUntil([&] { return entered->load(); }));
    };

    holdWorker();
    const auto added =
        performAway(ShelfKind::personal, "add_file", adding(folders.write("big.iso", "pretend it is 3 GiB")));
    // A zero timer fires only if the event loop turns, which proves the main thread is not waiting
    // for the worker.
    bool mainTurned = false;
    QTimer::singleShot(0, [&] { mainTurned = true; });
    ASSERT_TRUE(spinUntil([&] { return mainTurned; }));
    EXPECT_FALSE(added->came);
    EXPECT_TRUE(personal.items().empty());
    // Checks the folder as well as the list: no part of the file may be there before the worker
    // gets to it.
    EXPECT_TRUE(std::filesystem::is_empty(personal.storage().filesDirectory()));
    held->set_value();
    ASSERT_TRUE(spinUntil([&] { return added->came; }));
    ASSERT_TRUE(added->value) << added->refusal.second;
    ASSERT_EQ(personal.items().size(), 1u);
    const ShelfItem entry = personal.items()[0];
    EXPECT_EQ(*(*added->value)["content_id"], JSONValue::string(entry.id.toString()));
    EXPECT_EQ(ShelfFolders::read(*personal.storage().fileURL(entry)), "pretend it is 3 GiB");
    EXPECT_EQ(folders.storage().loadMetadata().size(), 1u) << "saved before answering";

    *held = std::promise<void>();
    // The flag is still true from the first hold; left so, holdWorker would return before its new
    // job had the worker. The promise was replaced for a like reason: it can be fulfilled only
    // once.
    entered->store(false);
    holdWorker();
    const auto exported =
        performAway(ShelfKind::personal, "export_item",
                    contentID(entry.id, R"(,"destination_directory":")" + exports.string() + "\""));
    // Something that must not happen cannot be waited for, so the loop is given a short while in
    // which a wrong early answer could arrive.
    spinFor(20);
    EXPECT_FALSE(exported->came);
    EXPECT_FALSE(std::filesystem::exists(exports / "big.iso"));
    held->set_value();
    ASSERT_TRUE(spinUntil([&] { return exported->came; }));
    ASSERT_TRUE(exported->value) << exported->refusal.second;
    EXPECT_EQ(*(*exported->value)["exported_path"], JSONValue::string((exports / "big.iso").string()));
    EXPECT_EQ(ShelfFolders::read(exports / "big.iso"), "pretend it is 3 GiB");
}

// What the disk refuses answers invalid_argument with its reason, from the worker as on the caller's
// thread; nothing is taken in. Two additions of one name on their way at once are numbered apart.
TEST_F(ShelfOperations, TheWorkersRefusalsSayWhyAndNamesTakenMeanwhileAreNumbered) {
    auto& personal = shelf();
    const auto pipe = folders.drops / "pipe";
    // Opening a pipe to read blocks until somebody writes, so it has to be refused by its type
    // before it is opened.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto exports = folders.root / "exports";
    std::filesystem::create_directories(exports);
    const auto kept = personal.addFile(folders.write("kept.txt"), ShelfAction::copy);
    folders.write(exports / "kept.txt", "older");
    const std::string pipeReason =
        "The file could not be added to the Shelf: the Shelf keeps files and folders only, and this is (or "
        "leads to) a pipe, socket or device.";
    struct Case {
        std::string action;
        std::string parameters;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"add_file", adding(folders.drops / "missing.iso"), kOutside},
        {"add_file", adding(pipe, "move"), pipeReason},
        {"add_file", adding(personal.storage().filesDirectory() / kept.storedFileName), kOutside},
        {"export_item", contentID(kept.id, R"(,"destination_directory":")" + exports.string() + "\""),
         "Export destination already exists"},
        {"export_item",
         contentID(kept.id, R"(,"destination_directory":")" + (exports / "none").string() + "\""),
         "Select an existing export directory"},
    };
    // Each case runs twice, first on the worker and then on this thread, and must give the same
    // code and message. That works because a refusal changes nothing the second run depends on.
    for (const Case& c : cases) {
        const auto answer = performAway(ShelfKind::personal, c.action, c.parameters);
        ASSERT_TRUE(spinUntil([&] { return answer->came; })) << c.parameters;
        EXPECT_EQ(answer->refusal, std::make_pair(std::string("invalid_argument"), c.message))
            << c.parameters;
        EXPECT_EQ(failure(ShelfKind::personal, c.action, c.parameters), answer->refusal) << c.parameters;
    }
    // The pipe was to be moved, so a refusal that came too late would show here as a missing
    // source.
    EXPECT_TRUE(std::filesystem::exists(pipe));
    EXPECT_EQ(personal.items().size(), 1u);
    EXPECT_EQ(ShelfFolders::read(exports / "kept.txt"), "older");

    // The second is asked for before the first has come back, so its name cannot be settled from
    // the list as it stood at the call. Entries follow the order of asking: "one" keeps
    // "notes.txt" and "two" becomes "notes (2).txt".
    const auto first =
        performAway(ShelfKind::personal, "add_file", adding(folders.write("one/notes.txt", "one")));
    const auto second =
        performAway(ShelfKind::personal, "add_file", adding(folders.write("two/notes.txt", "two")));
    ASSERT_TRUE(spinUntil([&] { return first->came && second->came; }));
    ASSERT_EQ(personal.items().size(), 3u);
    EXPECT_EQ(personal.items()[1].originalName, "notes.txt");
    EXPECT_EQ(personal.items()[2].originalName, "notes (2).txt");
    EXPECT_EQ(ShelfFolders::read(*personal.storage().fileURL(personal.items()[2])), "two");

    // What an entry is, is read of the item before a move takes it away.
    const auto album = folders.drops / "album";
    std::filesystem::create_directories(album);
    const auto launcher = folders.write("tools.desktop", "[Desktop Entry]\nType=Application\n");
    const auto folder = performAway(ShelfKind::personal, "add_file", adding(album, "move"));
    const auto application = performAway(ShelfKind::personal, "add_file", adding(launcher, "move"));
    // Both are moves, so looking at the old path once the transfer is through would find neither a
    // folder nor a launcher.
    ASSERT_TRUE(spinUntil([&] { return folder->came && application->came; }));
    ASSERT_EQ(personal.items().size(), 5u);
    EXPECT_EQ(personal.items()[3].fileType, ShelfItemType::folder);
    EXPECT_EQ(personal.items()[4].fileType, ShelfItemType::application);
    EXPECT_FALSE(std::filesystem::exists(album));
}

TEST_F(ShelfOperations, CloudControlsHandRemovalsToTheSynchronisation) {
    auto& cloud = shelf(ShelfKind::cloud);
    // A cloud shelf needs all three steps: the account the source asks for, the connection that
    // names the same user and server, and the configuration that turns syncing on.
    account = {true, "u1", "production"};
    cloud.updateCloudConnection("u1", "production", true);
    cloud.applyCloudConfiguration(true);
    // Even with nothing to clear, a cloud shelf answers "submitted" with submitted_ids, where a
    // personal one answers "completed" with removed_ids.
    EXPECT_EQ(perform(ShelfKind::cloud, "clear_items"),
              JSONValue::parse(R"({"status":"submitted","submitted_ids":[],"failures":[],"retry":false})"));
    EXPECT_EQ(perform(ShelfKind::cloud, "sync_now"),
              JSONValue::parse(R"({"submitted":"sync_now","scope":"cloud"})"));
    EXPECT_EQ(sync.calls().back(), "syncNow cloud");

    const auto added = perform(ShelfKind::cloud, "add_file",
                               R"({"path":")" + folders.write("a.txt").string() + R"(","mode":"copy"})");
    EXPECT_EQ(*added["cloud_upload"], JSONValue::string("scheduled"));
    const Uuid id = cloud.items()[0].id;
    // Gives the entry its remote id "r1", so that its removal has a remote file to delete first.
    cloud.markCloudSynced(id, "r1");
    // Keeps the sync's answer back, so the state between asking and answering can be looked at.
    sync.holdDeletions = true;
    const auto removal = perform(ShelfKind::cloud, "remove_item", contentID(id));
    EXPECT_EQ(removal,
              JSONValue::object({{"submitted", JSONValue::string("remove_item")},
                                 {"content_id", JSONValue::string(id.toString())},
                                 {"pending", JSONValue::boolean(true)},
                                 {"verification", JSONValue::string("Poll list_items; a failed cloud_status "
                                                                    "means native deletion failed.")}}));
    EXPECT_EQ(sync.calls().back(), "deleteRemoteFile r1");
    // Still listed until the deletion has gone through; a failed one shows in its state.
    ASSERT_EQ(cloud.items().size(), 1u);
    // False reports that the remote deletion failed: the entry stays in the list, now marked
    // failed.
    sync.answerHeldDeletions(false);
    EXPECT_EQ(*(*perform(ShelfKind::cloud, "list_items").arrayValue())[0]["cloud_status"],
              JSONValue::string("failed"));
}

// The handlers are found by widget identifier in a registry shared by the whole process. No shelf
// has been shown here, so both must refuse, even for the plain list_items.
TEST_F(ShelfOperations, TheProgramsControlsNeedAShownShelfAndASyncNeedsSomeoneSignedIn) {
    registerShelfRuntimeControls();
    auto& runtime = WidgetRuntimeRegistry::shared();
    for (const auto& identifier :
         {ShelfWidget::metadata().identifier, ShelfCloudWidget::metadata().identifier}) {
        const auto* handler = runtime.handler(identifier);
        ASSERT_NE(handler, nullptr) << identifier;
        const AnyDockWidget widget(ShelfWidget{Uuid::generate(), {}});
        EXPECT_EQ(hostFailure([&] {
                      (*handler)({"list_items", {}, Uuid::generate(), widget});
                  }).second,
                  "Show the widget before using runtime controls");
    }
    // The store offers the signed-in account while there is one.
    ShelfDataSourceStore store({folders.files, &scheduler, nullptr, &sync, {}, &notifications});
    store.updateCloudConnectionForAll("u1", "test", true);
    EXPECT_NE(runtime.sharedObject(WidgetRuntimeRole::cloudAccountContext), nullptr);
    // Signing out withdraws the context, which also keeps it from staying behind in the shared
    // registry for later tests.
    store.updateCloudConnectionForAll(std::nullopt, "test", false);
    EXPECT_EQ(runtime.sharedObject(WidgetRuntimeRole::cloudAccountContext), nullptr);
}

}  // namespace
}  // namespace wharfside::testing
