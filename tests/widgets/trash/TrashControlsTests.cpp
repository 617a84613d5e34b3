#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QTimer>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "../../support/Spin.h"
#include "TrashTestSupport.h"
#include "bridge/MCPHostError.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimApplications.h"
#include "widgets/core/SpacerWidget.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/trash/NativeTrashManager.h"
#include "widgets/trash/TrashControls.h"
#include "widgets/trash/TrashDataSource.h"
#include "widgets/trash/TrashMetadataService.h"
#include "widgets/trash/TrashWidget.h"
#include "widgets/trash/TrashWidgetFamily.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;
using bridge::JSONValue;

// Limit handed to each spinUntil call here. Counts and answers can arrive after the call that
// caused them, so tests poll for them up to this limit.
constexpr int kControlsWait = 20000;

// Records that read as the test says and can never be saved: they lie below a plain file.
class UnsavableRecords final : public TrashMetadataService {
  public:
    using TrashMetadataService::TrashMetadataService;
    // Starts without a value, which loadMetadata returns as "no document". A test fills it by hand
    // to make a record visible without any save having succeeded.
    std::optional<TrashMetadata> shown;
    std::optional<TrashMetadata> loadMetadata() const override { return shown; }
};

// The desktop's trash in a folder of the test's own: the real one is shared by the program's tests.
class StandInDesktopTrash final : public NativeTrashManager {
  public:
    // The folder has to exist from the start, since itemCount and emptyTrash open a directory
    // iterator on it and that throws for a missing folder.
    explicit StandInDesktopTrash(fs::path folder) : folder_(std::move(folder)) {
        fs::create_directories(folder_);
    }
    // When set, emptyTrash throws before it removes anything, so the entries stay and a later
    // count still finds them.
    bool emptyFails = false;
    // The item keeps its own file name, with no id added, so a test can look it up by that name. A
    // rename cannot cross file systems, so the folder has to be on the same one as the item.
    void moveToTrash(const fs::path& item) override { fs::rename(item, folder_ / item.filename()); }
    int emptyTrash() override {
        if (emptyFails) throw NativeTrashError::partialEmptyFailure("busy.txt");
        // Counted before the loop, because afterwards the folder is empty and the answer would be
        // 0.
        const int count = itemCount();
        for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
        return count;
    }
    int itemCount() override {
        const auto entries = fs::directory_iterator(folder_);
        // Walks the top level only: a folder counts as one entry, whatever it holds.
        return static_cast<int>(std::distance(fs::begin(entries), fs::end(entries)));
    }

  private:
    fs::path folder_;
};

// Carries the trash's identifier, with a spacer's configuration.
struct TrashLookalike {
    using Configuration = SpacerConfiguration;
    Uuid id;
    SpacerConfiguration configuration;
    // Returns the real trash widget's metadata, so a lookup by identifier takes this for a trash
    // can, and the mismatch shows only in the configuration's type.
    static const WidgetMetadata& metadata() { return TrashWidget::metadata(); }
};

struct ControlsFixture {
    TrashFolders f;
    TrashFileManager files{f.support, f.clock};
    TrashMetadataService records{f.support, f.clock};
    // The tests that move files into a desktop trash or empty one pass a StandInDesktopTrash in
    // place of this manager.
    NativeTrashManager native;
    platform::sim::ManualScheduler scheduler;
    platform::SimApplications applications;
    TrashDataSource source{TrashServices{&files, &records, &native}, TrashMode::virtual_, scheduler};
    // Goes up by one whenever a control calls the callback that context() puts in the context.
    // Tests set it back to 0 to measure a later step alone.
    int recounts = 0;

    // The callback captures this and the pointers lead to members, so a context must not outlive
    // its fixture. The data source is the fixture's own whatever services are passed; a test with
    // another trash has to replace dataSource itself.
    TrashControlContext context(TrashServices services) {
        return {services, &source, &applications, [this] { ++recounts; }};
    }
    TrashControlContext context() { return context({&files, &records, &native}); }

    // Makes a widget with a fresh id and sets nothing but the mode, so the other settings keep
    // their defaults.
    static AnyDockWidget can(TrashMode mode) {
        TrashConfiguration configuration;
        configuration.trashMode = mode;
        return AnyDockWidget(TrashWidget{Uuid::generate(), configuration});
    }
    // Takes the context from the caller, for tests that swap or leave out services. The parameters
    // must be the text of a JSON object, because the result of objectValue() is dereferenced
    // unchecked. Errors are left to propagate; wrap the call in refusal to compare them.
    static JSONValue run(const TrashControlContext& context, const std::string& action,
                         const std::string& parameters = "{}", TrashMode mode = TrashMode::virtual_) {
        return performTrashControl(
            {action, *JSONValue::parse(parameters).objectValue(), Uuid::generate(), can(mode)}, context);
    }
    // Shorthand for the usual case: a new context over the fixture's own services and data source
    // on each call.
    JSONValue run(const std::string& action, const std::string& parameters = "{}",
                  TrashMode mode = TrashMode::virtual_) {
        return run(context(), action, parameters, mode);
    }
    // The message an action is refused with; empty when it is not.
    template <class Run>
    static std::string refusal(Run&& action) {
        // Joins code and message, as in "invalid_argument: Trash item no longer exists". Since
        // success gives an empty string, comparing with an expected message also fails when the
        // action went through. Exceptions of other types are not caught here and fail the test.
        try {
            action();
        } catch (const MCPHostError& error) {
            return error.code() + ": " + error.message();
        }
        return {};
    }
    // Puts the path into the JSON text without escaping, so it must hold no quotation mark or
    // backslash.
    static std::string pathParameter(const fs::path& path) {
        return R"({"path":")" + path.string() + R"("})";
    }
    static std::string contentParameter(const Uuid& id) {
        return R"({"content_id":")" + id.toString() + R"("})";
    }
    // Trashes through the control itself, not through the file manager, so the record is saved
    // too. The id returned is the content_id that restore_item and delete_item accept.
    Uuid trash(const fs::path& path) {
        const JSONValue answer = run("trash_file", pathParameter(path));
        EXPECT_EQ(*answer["completed"], JSONValue::string("trash_file"));
        return *Uuid::parse(*answer["content_id"]->stringValue());
    }
    // Reads the document through the records service again on each call, so it shows what was
    // saved. A missing document gives an empty list, the same as one without records.
    std::vector<TrashedFileMetadata> storedRecords() const {
        const auto document = records.loadMetadata();
        return document ? document->files : std::vector<TrashedFileMetadata>{};
    }
    // A record written by hand, its file (named as stored) in the trash folder.
    TrashedFileMetadata planted(const std::string& storedName) {
        // Writes the record alone; a test that wants a file under storedName has to create it. The
        // name goes in as given, separators and dots included, which is how the unsafe names get
        // into the document.
        TrashedFileMetadata record;
        record.id = Uuid::generate();
        record.fileName = "planted.txt";
        record.trashedFileName = storedName;
        record.originalPath = (f.files / "planted.txt").string();
        record.trashedDate = f.clock.now();
        records.update([&](TrashMetadata& document) { document.files.push_back(record); });
        return record;
    }
};

TEST(TrashControls, TheOwnTrashTakesListsRestoresAndDeletesFilesWithTheirRecords) {
    ControlsFixture c;
    // Emptying before there is any records file writes an empty one.
    ASSERT_FALSE(fs::exists(c.records.fileURL()));
    // Compared as a whole, so an extra member would fail too. The answer to a small emptying has
    // just these four and no deleted_count.
    EXPECT_EQ(c.run("empty_trash"),
              JSONValue::parse(R"({"status":"completed","deleted_ids":[],"failures":[],"retry":false})"));
    const auto document = c.records.loadMetadata();
    ASSERT_TRUE(document);
    EXPECT_EQ(document->metadata.version, 1);
    EXPECT_EQ(document->metadata.totalFiles, 0);
    EXPECT_TRUE(document->files.empty());
    EXPECT_EQ(c.recounts, 1);
    // Drops the call made by the emptying, so that the next check of the counter covers the steps
    // below only.
    c.recounts = 0;

    // The first text is 18 bytes long and the default one, "contents", is 8. The listing below has
    // to report these numbers as the sizes.
    const fs::path report = c.f.write("report.txt", "eighteen bytes ..."), notes = c.f.write("notes.txt");
    const Uuid reportID = c.trash(report);
    const Uuid notesID = c.trash(notes);
    EXPECT_FALSE(fs::exists(report));
    ASSERT_EQ(c.storedRecords().size(), 2u);
    // Items are listed in the order they were trashed. The stored name puts the record's id
    // between stem and extension: report.txt becomes report_<id>.txt, so two files of the same
    // name do not collide in the trash folder.
    EXPECT_EQ(
        c.run("list_items"),
        JSONValue::parse(R"([{"id":")" + reportID.toString() + R"(","name":"report.txt","original_path":")" +
                         report.string() + R"(","size":18,"stored_name":"report_)" + reportID.toString() +
                         R"(.txt"},{"id":")" + notesID.toString() +
                         R"(","name":"notes.txt","original_path":")" + notes.string() +
                         R"(","size":8,"stored_name":"notes_)" + notesID.toString() + R"(.txt"}])"));

    EXPECT_EQ(
        c.run("restore_item", ControlsFixture::contentParameter(reportID)),
        JSONValue::parse(R"({"completed":"restore_item","content_id":")" + reportID.toString() + R"("})"));
    EXPECT_EQ(TrashFolders::read(report), "eighteen bytes ...");
    // Two moves in, a listing and a restore have run since the reset, and the callback was called
    // once in all of them.
    EXPECT_EQ(c.recounts, 1);
    // Another client restored it a moment ago.
    EXPECT_EQ(
        ControlsFixture::refusal([&] { c.run("restore_item", ControlsFixture::contentParameter(reportID)); }),
        "invalid_argument: Trash item no longer exists");

    // A removed original folder fails with the file manager's reason; the item stays, recorded.
    fs::remove_all(c.f.files);
    // The parent folder is not made anew for the restore. The file has to stay in the trash with
    // its record, or it could no longer be found.
    EXPECT_EQ(
        ControlsFixture::refusal([&] { c.run("restore_item", ControlsFixture::contentParameter(notesID)); }),
        "invalid_argument: Original directory no longer exists: " + c.f.files.string());
    ASSERT_EQ(c.storedRecords().size(), 1u);
    // Copied now because the delete below removes the record that holds this name, and the name is
    // needed afterwards to check that the file is gone.
    const std::string stored = c.storedRecords()[0].trashedFileName;
    EXPECT_TRUE(fs::exists(c.files.trashFolderURL() / stored));

    EXPECT_EQ(*c.run("delete_item", ControlsFixture::contentParameter(notesID))["completed"],
              JSONValue::string("delete_item"));
    EXPECT_FALSE(fs::exists(c.files.trashFolderURL() / stored));
    EXPECT_TRUE(c.storedRecords().empty());
    // No records left gives an empty array, not an error.
    EXPECT_EQ(c.run("list_items"), JSONValue::array({}));

    // The data source counts the folder again after each move in.
    ASSERT_TRUE(c.source.isEmpty());
    c.trash(c.f.write("again.txt"));
    // Polled because trash_file may answer before the new count has reached the data source.
    EXPECT_TRUE(spinUntil([&] { return c.source.itemCount() == 1; }, kControlsWait));
}

TEST(TrashControls, RecordsThatNameSomethingOutsideTheFolderAreNeverActedOn) {
    ControlsFixture c;
    // What each unsafe stored name would reach if it were used as a path.
    platform::writeFileAtomically(c.f.support / "x", "outside", 0644);
    // This folder has no record. It gives the name "a/b" a real target and later serves as an
    // entry that emptying has to handle without a record.
    fs::create_directories(c.files.trashFolderURL() / "a");
    platform::writeFileAtomically(c.files.trashFolderURL() / "a" / "b", "nested", 0644);
    // The one planted record with a plain name and a file of its own, as the contrast to the four
    // unsafe ones: emptying must delete it while the others fail.
    const TrashedFileMetadata safe = c.planted("kept.txt");
    platform::writeFileAtomically(c.files.trashFolderURL() / "kept.txt", "k", 0644);
    std::vector<TrashedFileMetadata> unsafe;
    // Seen from the trash folder, "../x" is the outside file written above, "a/b" the nested one,
    // "." the folder itself and ".." its parent. A recursive delete through either of the last two
    // would take far more than one item.
    for (const char* name : {"../x", "a/b", ".", ".."}) unsafe.push_back(c.planted(name));

    // Both actions find the record by its id but must stop at its stored name, before touching the
    // disk.
    for (const auto& record : unsafe) {
        SCOPED_TRACE(record.trashedFileName);
        for (const char* action : {"restore_item", "delete_item"})
            EXPECT_EQ(ControlsFixture::refusal(
                          [&] { c.run(action, ControlsFixture::contentParameter(record.id)); }),
                      "invalid_argument: Invalid native Trash metadata");
    }
    // Has to be checked before the emptying, which removes "a" as a top-level entry together with
    // the file inside.
    EXPECT_EQ(TrashFolders::read(c.files.trashFolderURL() / "a" / "b"), "nested");
    // Emptying takes what the can counts, the folder "a" too (by the id of its name), and no more.
    const JSONValue emptied = c.run("empty_trash");
    // Partial, because two entries are deleted while the four unsafe records are reported as
    // failures.
    EXPECT_EQ(*emptied["status"], JSONValue::string("partial"));
    std::set<std::string> deleted;
    for (const JSONValue& id : *emptied["deleted_ids"]->arrayValue()) deleted.insert(*id.stringValue());
    // kept.txt is reported under its record's id. The folder "a" has none, so its id is worked out
    // from its name by entryID. Comparing as a set leaves the order open.
    EXPECT_EQ(deleted,
              (std::set<std::string>{safe.id.toString(), TrashFileManager::entryID("a").toString()}));
    EXPECT_EQ(*emptied["retry"], JSONValue::boolean(false));
    JSONValue::Array failures;
    for (const auto& record : unsafe)
        failures.push_back(
            JSONValue::object({{"content_id", JSONValue::string(record.id.toString())},
                               {"error", JSONValue::string("Invalid native Trash metadata")}}));
    // Compared as an array, so the failures must come in the order of the records. None of them
    // may abort the emptying of the rest.
    EXPECT_EQ(*emptied["failures"], JSONValue::array(failures));

    // Kept, by id and stored name (dates are stored in whole seconds).
    const auto kept = c.storedRecords();
    // Five records were planted and the safe one went with its file, so four remain. Dropping the
    // unsafe ones would hide entries that were never dealt with.
    ASSERT_EQ(kept.size(), unsafe.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(std::tie(kept[i].id, kept[i].trashedFileName),
                  std::tie(unsafe[i].id, unsafe[i].trashedFileName));
    EXPECT_EQ(TrashFolders::read(c.f.support / "x"), "outside");
    EXPECT_TRUE(fs::is_directory(c.files.trashFolderURL()));
    // The folder itself survives although a record named "." pointed at it; just its contents are
    // gone.
    EXPECT_TRUE(fs::is_empty(c.files.trashFolderURL()));
}

TEST(TrashControls, WhatCannotBeDoneIsRefusedAndMovesNothing) {
    ControlsFixture c;
    const Uuid first = c.trash(c.f.write("first.txt"));
    const fs::path inside = c.files.trashFolderURL() / c.storedRecords()[0].trashedFileName;
    // A second way to reach the trash folder. Comparing path texts would not notice that it leads
    // to the same place, so the cases below need links to be resolved.
    fs::create_directory_symlink(c.files.trashFolderURL(), c.f.root / "shortcut");
    const std::string badPath = "invalid_argument: Select an existing absolute local file path";
    const std::string alreadyIn = "invalid_argument: The selected file is already in Wharfside Trash";
    // The first four are a relative path, an empty one, none at all and a file that does not
    // exist, and they share one message. The other four reach the trash or something in it:
    // directly, through the link, as the link itself and as the folder. Moving the folder into
    // itself must never be tried.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"path":"first.txt"})", badPath},
        {R"({"path":""})", badPath},
        {"{}", badPath},
        {ControlsFixture::pathParameter(c.f.files / "missing.txt"), badPath},
        {ControlsFixture::pathParameter(inside), alreadyIn},
        {ControlsFixture::pathParameter(c.f.root / "shortcut" / inside.filename()), alreadyIn},
        {ControlsFixture::pathParameter(c.f.root / "shortcut"), alreadyIn},
        {ControlsFixture::pathParameter(c.files.trashFolderURL()), alreadyIn},
    };
    for (const auto& [parameters, expected] : cases)
        EXPECT_EQ(ControlsFixture::refusal([&] { c.run("trash_file", parameters); }), expected) << parameters;
    // None of the eight refusals may have added a record or disturbed the one file already in the
    // trash.
    ASSERT_EQ(c.storedRecords().size(), 1u);
    EXPECT_EQ(c.storedRecords()[0].id, first);
    EXPECT_TRUE(fs::exists(inside));

    // Each action needs the shown can and the services of its mode.
    TrashControlContext hidden = c.context();
    // A context without a data source stands for a can that is not on screen.
    hidden.dataSource = nullptr;
    const TrashControlContext noOwnTrash = c.context({nullptr, &c.records, &c.native});
    const TrashControlContext noDesktopTrash = c.context({&c.files, &c.records, nullptr});
    const std::string file = ControlsFixture::pathParameter(c.f.write("a.txt"));
    const std::string virtualGone = "invalid_argument: Virtual Trash unavailable";
    const std::string nativeGone = "invalid_argument: Native Trash unavailable";
    // Holds a pointer to the context, so the contexts above have to live as long as the table.
    struct Case {
        const TrashControlContext* context;
        TrashMode mode;
        std::string action;
        std::string parameters;
        std::string expected;
    };
    // The missing service decides in most rows, but two depend on more. In native mode list_items
    // is refused even though the own trash is there, because there is no listing for that mode.
    // And open_native_trash needs the desktop's manager in virtual mode as well.
    const std::vector<Case> needs = {
        {&hidden, TrashMode::virtual_, "refresh", "{}",
         "invalid_argument: Show the widget before using runtime controls"},
        {&noOwnTrash, TrashMode::virtual_, "trash_file", file, virtualGone},
        {&noOwnTrash, TrashMode::virtual_, "list_items", "{}", virtualGone},
        {&noOwnTrash, TrashMode::virtual_, "empty_trash", "{}", virtualGone},
        {&noDesktopTrash, TrashMode::native, "trash_file", file, nativeGone},
        {&noDesktopTrash, TrashMode::native, "empty_trash", "{}", nativeGone},
        {&noDesktopTrash, TrashMode::native, "open_native_trash", "{}", nativeGone},
        {&noDesktopTrash, TrashMode::native, "list_items", "{}", virtualGone},
        {&noDesktopTrash, TrashMode::virtual_, "open_native_trash", "{}", nativeGone},
    };
    for (const auto& k : needs)
        EXPECT_EQ(ControlsFixture::refusal(
                      [&] { ControlsFixture::run(*k.context, k.action, k.parameters, k.mode); }),
                  k.expected)
            << k.action;
    // The file was offered to trash_file twice, once in each mode, and neither refusal may have
    // moved it.
    EXPECT_TRUE(fs::exists(c.f.files / "a.txt"));

    // A widget of that identifier whose configuration is another type.
    const AnyDockWidget stranger(TrashLookalike{Uuid::generate(), {}});
    EXPECT_EQ(ControlsFixture::refusal([&] {
                  performTrashControl({"refresh", {}, Uuid::generate(), stranger}, c.context());
              }),
              "invalid_argument: Trash configuration unavailable");

    // These two answer "submitted" where the file actions answer "completed": the request was
    // handed on and its outcome is not part of the answer.
    EXPECT_EQ(c.run("refresh"), JSONValue::parse(R"({"submitted":"refresh"})"));
    EXPECT_EQ(c.run("reveal_trash"), JSONValue::parse(R"({"submitted":"reveal_trash"})"));
    EXPECT_EQ(c.applications.revealed(), std::vector<fs::path>{c.files.trashFolderURL()});
}

// What the can refuses, the assistant is refused too, with why, before any prompt (the approval's
// reading is the same) and with nothing touched.
TEST(TrashControls, ARefusedTrashFolderOrUnreadableRecordsRefuseTheAssistantWithWhy) {
    struct Case {
        std::string name;
        std::string expected;
    };
    // The name is more than a label: the code below compares it to choose which damage to do and
    // where to look for the kept file.
    for (const Case& k : std::vector<Case>{
             {"the folder swapped for a link", "is a link to another place, not a folder of Wharfside's own"},
             {"unreadable records", "The Wharfside Trash records cannot be read: "},
         }) {
        SCOPED_TRACE(k.name);
        ControlsFixture c;
        // Trashed while everything still works, so that there is a real record and a real file
        // that the refused actions could harm.
        const Uuid kept = c.trash(c.f.write("kept.txt", "kept"));
        const fs::path elsewhere = c.f.root / "elsewhere";
        fs::create_directories(elsewhere);
        platform::writeFileAtomically(elsewhere / "theirs.txt", "theirs", 0644);
        if (k.name == "unreadable records") {
            platform::writeFileAtomically(c.records.fileURL(), "{ not records", 0600);
        } else {
            // The real folder is moved aside with its item, and a link takes its place. An
            // emptying that followed the link would delete theirs.txt, which does not belong to
            // the trash.
            fs::rename(c.files.trashFolderURL(), c.f.root / "Trash.real");
            fs::create_directory_symlink(elsewhere, c.files.trashFolderURL());
        }
        // Taken after the damage, so in the unreadable case the broken text itself must survive:
        // no action may replace it with a new, empty document.
        const std::string recordsBefore = TrashFolders::read(c.records.fileURL());
        // One parameter text serves all four actions. The id names an existing item, so "no longer
        // exists" cannot be the reason for a refusal.
        for (const char* action : {"list_items", "empty_trash", "delete_item", "restore_item"}) {
            const std::string refused =
                ControlsFixture::refusal([&] { c.run(action, ControlsFixture::contentParameter(kept)); });
            // A search from the back limited to position 0 finds the text only at the very start,
            // so this tests for a prefix.
            EXPECT_EQ(refused.rfind("invalid_argument: ", 0), 0u) << action << ": " << refused;
            EXPECT_NE(refused.find(k.expected), std::string::npos) << action << ": " << refused;
        }
        // Reads the records through the runtime object instead of through an action, and must fail
        // with the same reason.
        EXPECT_NE(ControlsFixture::refusal([&] {
                      trashRecordsRuntimeObject(&c.files, c.records)->entries({});
                  }).find(k.expected),
                  std::string::npos);
        EXPECT_EQ(TrashFolders::read(elsewhere / "theirs.txt"), "theirs");
        EXPECT_EQ(TrashFolders::read(c.records.fileURL()), recordsBefore);
        const fs::path real =
            k.name == "unreadable records" ? c.files.trashFolderURL() : c.f.root / "Trash.real";
        // Counts what is left in the real folder, wherever it is now: the one kept item.
        EXPECT_EQ(std::distance(fs::directory_iterator(real), fs::directory_iterator()), 1);
    }
}

TEST(TrashControls, AChangeWhoseRecordsCannotBeSavedIsUndoneOrReported) {
    ControlsFixture c;
    // A path below a plain file cannot be created, so every save by the service on the next line
    // fails with ENOTDIR. This holds for any user, which a folder with reduced permissions would
    // not ensure.
    platform::writeFileAtomically(c.f.root / "plain", "x", 0644);
    UnsavableRecords unsaved(c.f.root / "plain" / "support", c.f.clock);
    // Real file manager, failing records: files do move, and the failure comes only when the
    // change is to be written.
    const TrashControlContext context = c.context({&c.files, &unsaved, &c.native});

    // Moved in, then back: unrecorded, the next emptying would take it without a trace. The
    // assistant hears the save's own error, as a failed save.
    const fs::path item = c.f.write("precious.txt", "precious");
    // Caught by hand because the error's details are checked, and refusal gives back just code and
    // message.
    try {
        ControlsFixture::run(context, "trash_file", ControlsFixture::pathParameter(item));
        ADD_FAILURE() << "trashing without a records file did not fail";
    } catch (const MCPHostError& error) {
        EXPECT_EQ(error.code(), "persistence_failed");
        EXPECT_NE(error.message().find(std::error_code(ENOTDIR, std::generic_category()).message()),
                  std::string::npos)
            << error.message();
        ASSERT_TRUE(error.details());
        // False tells the caller that the move was undone, so the file is where it was. The two
        // checks after this block confirm it on disk.
        EXPECT_EQ(*(*error.details())["appliedInMemory"], JSONValue::boolean(false));
        EXPECT_EQ(*(*error.details())["reason"], JSONValue::string(error.message()));
    }
    EXPECT_EQ(TrashFolders::read(item), "precious");
    EXPECT_TRUE(fs::is_empty(c.files.trashFolderURL()));

    // A restore that happened but could not be written is reported with its result, not repeated.
    const TrashedFileMetadata record = c.files.moveToTrash(item);
    // The item was moved by the file manager directly, which saves no record, so its record is
    // shown by hand for restore_item to find.
    unsaved.shown = TrashMetadata::empty(c.f.clock.now());
    unsaved.shown->files = {record};
    try {
        ControlsFixture::run(context, "restore_item", ControlsFixture::contentParameter(record.id));
        ADD_FAILURE() << "the failed save was not reported";
    } catch (const MCPHostError& error) {
        EXPECT_EQ(error.code(), "persistence_failed");
        ASSERT_TRUE(error.details());
        // True here, unlike the failed move in: the file is back in its place and stays there.
        // With retry false and the normal answer under "result", the caller learns that repeating
        // the restore is pointless.
        EXPECT_EQ(*(*error.details())["appliedInMemory"], JSONValue::boolean(true));
        EXPECT_EQ(*(*error.details())["retry"], JSONValue::boolean(false));
        EXPECT_EQ(*(*error.details())["result"],
                  JSONValue::parse(R"({"completed":"restore_item","content_id":")" + record.id.toString() +
                                   R"("})"));
    }
    EXPECT_EQ(TrashFolders::read(item), "precious");

    // Emptying answers what it deleted and that nothing was written.
    const TrashedFileMetadata again = c.files.moveToTrash(item);
    // Replaces the restored record, which would otherwise still be shown, with that of the second
    // move.
    unsaved.shown->files = {again};
    const JSONValue emptied = ControlsFixture::run(context, "empty_trash");
    // Unlike the two actions above, emptying returns the failed save as a status instead of
    // throwing, so the ids of what is already deleted still reach the caller.
    EXPECT_EQ(*emptied["status"], JSONValue::string("persistence_failed"));
    EXPECT_EQ(*emptied["appliedInMemory"], JSONValue::boolean(true));
    EXPECT_EQ(*emptied["deleted_ids"], JSONValue::array({JSONValue::string(again.id.toString())}));
    EXPECT_TRUE(emptied["error"]->stringValue());
    EXPECT_TRUE(fs::is_empty(c.files.trashFolderURL()));
}

TEST(TrashControls, TheDesktopsTrashTakesFilesEmptiesAndOpens) {
    ControlsFixture c;
    StandInDesktopTrash desktop(c.f.root / "desktop-trash");
    TrashDataSource source(TrashServices{&c.files, &c.records, &desktop}, TrashMode::native, c.scheduler);
    TrashControlContext context = c.context({&c.files, &c.records, &desktop});
    context.dataSource = &source;
    const auto run = [&](const std::string& action, const std::string& parameters = "{}") {
        return ControlsFixture::run(context, action, parameters, TrashMode::native);
    };

    const fs::path item = c.f.write("old.txt");
    // No content_id in the answer: this mode keeps no record, and a few lines down the records
    // file is checked not to exist.
    EXPECT_EQ(run("trash_file", ControlsFixture::pathParameter(item)),
              JSONValue::parse(R"({"completed":"trash_file","mode":"native"})"));
    EXPECT_FALSE(fs::exists(item));
    EXPECT_TRUE(fs::exists(c.f.root / "desktop-trash" / "old.txt"));
    EXPECT_FALSE(fs::exists(c.records.fileURL()));
    EXPECT_TRUE(spinUntil([&] { return source.itemCount() == 1; }, kControlsWait));
    EXPECT_EQ(run("empty_trash"), JSONValue::parse(R"({"completed":"empty_trash","deleted_count":1})"));
    EXPECT_TRUE(spinUntil([&] { return source.isEmpty(); }, kControlsWait));

    EXPECT_EQ(run("open_native_trash"), JSONValue::parse(R"({"submitted":"open_native_trash"})"));
    // The address under which Linux desktops open their trash in the file manager.
    EXPECT_EQ(c.applications.opened(), std::vector<std::string>{"trash:///"});

    // A failed emptying answers instead of failing, and the count is taken again all the same.
    run("trash_file", ControlsFixture::pathParameter(c.f.write("busy.txt")));
    ASSERT_TRUE(spinUntil([&] { return source.itemCount() == 1; }, kControlsWait));
    // Put there behind the data source's back, so its count stays at 1 until it looks again. The 2
    // awaited at the end, busy.txt and unseen.txt, can therefore only come from a recount after
    // the failure; without this file an old count would look the same.
    platform::writeFileAtomically(c.f.root / "desktop-trash" / "unseen.txt", "x", 0644);
    desktop.emptyFails = true;
    const JSONValue failed = run("empty_trash");
    // On success this member holds the action's name, on failure the boolean false. As entries may
    // already be gone by then, the answer also says that a partial result is possible.
    EXPECT_EQ(*failed["completed"], JSONValue::boolean(false));
    EXPECT_EQ(*failed["partial_possible"], JSONValue::boolean(true));
    EXPECT_EQ(*failed["retry"], JSONValue::boolean(false));
    EXPECT_NE(failed["error"]->stringValue()->find("busy.txt"), std::string::npos);
    EXPECT_TRUE(spinUntil([&] { return source.itemCount() == 2; }, kControlsWait));
}

// The assistant's trash work runs on the can's worker: the call returns at once, the main thread
// goes on answering while the move waits on the disk, and the answer follows on the main thread.
TEST(TrashControls, TheAssistantsFileWorkRunsOnTheCansWorkerWhileTheMainThreadGoesOn) {
    ControlsFixture c;
    // A file manager whose move reports that it has begun and then waits for release, so the test
    // can look at the time in between.
    HeldOwnTrash held(c.f.support, c.f.clock);
    TrashDataSource source(TrashServices{&held, &c.records, &c.native}, TrashMode::virtual_, c.scheduler);
    TrashControlContext context = c.context({&held, &c.records, &c.native});
    context.dataSource = &source;
    const fs::path item = c.f.write("large.iso", "pretend it is 3 GiB");
    std::optional<JSONValue> answered;
    std::thread::id answeredOn;
    // The callbacks write to locals by reference, so the test must not end before the answer is
    // in.
    performTrashControlAway(
        {"trash_file", *JSONValue::parse(ControlsFixture::pathParameter(item)).objectValue(),
         Uuid::generate(), ControlsFixture::can(TrashMode::virtual_)},
        context,
        [&](JSONValue answer) {
            answered = std::move(answer);
            answeredOn = std::this_thread::get_id();
        },
        [](std::exception_ptr) { ADD_FAILURE() << "the move failed"; });
    // The call has returned while the move cannot have finished, as release has not been given
    // yet.
    EXPECT_FALSE(answered);
    // Waits until the worker is inside the move. Otherwise the checks that follow could pass
    // before the work had even started.
    ASSERT_TRUE(spinUntil([&] { return held.entered.load(); }, kControlsWait));
    // The main thread is free meanwhile: a timer of its own fires.
    bool mainTurned = false;
    // A zero timer fires when the main thread's event loop next turns, so it would not fire if
    // that thread were stuck waiting for the move.
    QTimer::singleShot(0, [&] { mainTurned = true; });
    ASSERT_TRUE(spinUntil([&] { return mainTurned; }, kControlsWait));
    EXPECT_FALSE(answered);
    // Lets the move finish; without it the answer never comes. A promise can be fulfilled only
    // once, so this line must not be repeated.
    held.release.set_value();
    ASSERT_TRUE(spinUntil([&] { return answered.has_value(); }, kControlsWait));
    // Read after the answer has arrived, when the worker is done writing it.
    EXPECT_NE(held.ranOn, std::this_thread::get_id());
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(*(*answered)["completed"], JSONValue::string("trash_file"));
    EXPECT_FALSE(fs::exists(item));
}

// Each refusal of the disk is the assistant's to act on, with its own reason: a path that is not there,
// a trash folder or a records file that is a pipe. Nothing moves.
TEST(TrashControls, WhatTheDiskRefusesIsAnInvalidArgumentWithItsReason) {
    const struct {
        const char* name;
        std::string action;
        // Sets up the obstacle in a fresh fixture and returns the parameters as JSON text, since
        // the paths are not known until that fixture exists.
        std::function<std::string(ControlsFixture&)> arrange;  // the parameters
        std::string expected;
    } cases[] = {
        {"a missing path", "trash_file",
         [](ControlsFixture& c) { return ControlsFixture::pathParameter(c.f.files / "missing.txt"); },
         "Select an existing absolute local file path"},
        {"a trash folder that is a pipe", "trash_file",
         [](ControlsFixture& c) {
             // The path has to be free before mkfifo can use it. The plain remove is enough,
             // because nothing has been trashed in this fixture and the folder is empty.
             fs::remove(c.files.trashFolderURL());
             EXPECT_EQ(::mkfifo(c.files.trashFolderURL().c_str(), 0600), 0);
             return ControlsFixture::pathParameter(c.f.write("kept.txt"));
         },
         " is not a folder; nothing in it was touched."},
        {"emptying a trash folder that is a pipe", "empty_trash",
         [](ControlsFixture& c) {
             fs::remove(c.files.trashFolderURL());
             EXPECT_EQ(::mkfifo(c.files.trashFolderURL().c_str(), 0600), 0);
             return std::string("{}");
         },
         " is not a folder; nothing in it was touched."},
        {"a records file that is a pipe", "trash_file",
         [](ControlsFixture& c) {
             // Opening a pipe to read blocks until someone opens it to write, and nobody does
             // here. Code that opened the file before looking at its type would hang, and the wait
             // below would run out.
             EXPECT_EQ(::mkfifo(c.records.fileURL().c_str(), 0600), 0);
             return ControlsFixture::pathParameter(c.f.write("kept.txt"));
         },
         "Cannot read trashMetadata.json: it is a named pipe."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ControlsFixture c;
        const std::string parameters = k.arrange(c);
        std::optional<std::string> refused;
        performTrashControlAway(
            {k.action, *JSONValue::parse(parameters).objectValue(), Uuid::generate(),
             ControlsFixture::can(TrashMode::virtual_)},
            c.context(), [](JSONValue) { ADD_FAILURE() << "answered"; },
            [&](std::exception_ptr error) {
                // Rethrows the stored exception inside refusal, so the asynchronous error is
                // turned into the same "code: message" text as the direct ones.
                refused = ControlsFixture::refusal([&] { std::rethrow_exception(error); });
            });
        ASSERT_TRUE(spinUntil([&] { return refused.has_value(); }, kControlsWait));
        EXPECT_EQ(refused->rfind("invalid_argument: ", 0), 0u) << *refused;
        EXPECT_NE(refused->find(k.expected), std::string::npos) << *refused;
        if (k.action == "trash_file" && fs::exists(c.f.files / "kept.txt")) {
            EXPECT_EQ(TrashFolders::read(c.f.files / "kept.txt"), "contents");
        }
    }
}

// An emptying of more entries than an answer lists names the first of them and says how many went.
TEST(TrashControls, ALargeEmptyingListsTheFirstIdsAndCountsTheRest) {
    ControlsFixture c;
    for (int i = 0; i < 5; ++i) c.trash(c.f.write("item" + std::to_string(i) + ".txt"));
    TrashControlContext context = c.context();
    // Limits how many ids an answer lists. Five items are trashed, so three ids are named,
    // deleted_count says 5 and lists_truncated is true.
    context.answeredEntries = 3;
    const JSONValue emptied = ControlsFixture::run(context, "empty_trash");
    EXPECT_EQ(*emptied["status"], JSONValue::string("completed"));
    EXPECT_EQ(emptied["deleted_ids"]->arrayValue()->size(), 3u);
    EXPECT_EQ(*emptied["deleted_count"], JSONValue::number(5));
    EXPECT_EQ(*emptied["failure_count"], JSONValue::number(0));
    EXPECT_EQ(*emptied["lists_truncated"], JSONValue::boolean(true));
    // The limit shortens the answer, not the work: the two unnamed items are deleted as well.
    EXPECT_TRUE(fs::is_empty(c.files.trashFolderURL()));
}

// The program's own registration: the handler, the shared services once made, the shown can.
TEST(TrashControls, AShownCanOffersItsServicesAndControlsToTheAssistant) {
    // Has to run before the lookup below, which gets the handler from the registry by the widget's
    // identifier.
    registerTrashWidgetViews();
    auto& runtime = WidgetRuntimeRegistry::shared();
    const auto* handler = runtime.handler(TrashWidget::metadata().identifier);
    ASSERT_NE(handler, nullptr);
    const TrashWidget widget{Uuid::generate(), {}};
    const AnyDockWidget any(widget);
    // Calls the registered handler directly. No context is passed in, so the handler must find the
    // services and the data source through the registry, by the widget's id.
    const auto call = [&](const std::string& action, const std::string& parameters = "{}") {
        return (*handler)({action, *JSONValue::parse(parameters).objectValue(), Uuid::generate(), any});
    };
    EXPECT_EQ(ControlsFixture::refusal([&] { call("list_items"); }),
              "invalid_argument: Show the widget before using runtime controls");

    // Appearing registers the data source under this widget's id; until then the handler refuses,
    // as just checked. The services looked up next are shared and are found by role alone.
    widget.onAppear();
    EXPECT_NE(runtime.object(widget.id, WidgetRuntimeRole::trashDataSource), nullptr);
    const auto records = runtime.sharedObject(WidgetRuntimeRole::trashMetadataService);
    ASSERT_NE(records, nullptr);
    EXPECT_NE(runtime.sharedObject(WidgetRuntimeRole::ownTrashFileManager), nullptr);
    EXPECT_NE(runtime.sharedObject(WidgetRuntimeRole::systemTrashManager), nullptr);

    // The program's own records, which earlier runs of this program may have left entries in.
    const auto recordCount = [&] { return records->entries(widget.id).value_or(JSONValue::Array{}).size(); };
    // The shared records may not be empty, so the checks below compare with this number instead of
    // with 0 or 1.
    const std::size_t before = recordCount();
    TrashFolders f;
    const fs::path item = f.write("handed.txt");
    const JSONValue answer = call("trash_file", ControlsFixture::pathParameter(item));
    const std::string id = *answer["content_id"]->stringValue();
    // The records as the approval of a restore is bound to them.
    const auto entries = records->entries(widget.id);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), before + 1);
    // The newest record is the last one, so back() is the item just trashed even when older
    // entries are present.
    EXPECT_EQ(*entries->back()["id"], JSONValue::string(id));
    EXPECT_EQ(*entries->back()["originalPath"], JSONValue::string(item.string()));
    // Also cleans up: it takes the test's entry out of the shared records again, and the count has
    // to return to its starting value.
    call("restore_item", R"({"content_id":")" + id + R"("})");
    EXPECT_TRUE(fs::exists(item));
    EXPECT_EQ(recordCount(), before);

    // Disappearing takes the data source out of the registry, and the handler refuses again as it
    // did before the widget was shown.
    widget.onDisappear();
    EXPECT_EQ(runtime.object(widget.id, WidgetRuntimeRole::trashDataSource), nullptr);
    EXPECT_EQ(ControlsFixture::refusal([&] { call("refresh"); }),
              "invalid_argument: Show the widget before using runtime controls");
}

}  // namespace
}  // namespace wharfside::testing
