/*
 * Tests what the trash can does with dropped files, with emptying and with its menu, for the own
 * trash and the desktop's. TrashCanActions objects are short-lived here; the lasting state is in a
 * TrashDataSource, which runs the disk work one job after another and reports back when a job is
 * done. CanFixture's settle captures the console, starts an action and waits until the source is
 * no longer busy. After that the tests compare alerts, console lines, stored records and folder
 * contents. Failures are provoked with real files: missing items, a pipe or a link in the folder's
 * place, and a records path that cannot exist.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QProcess>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "../../support/Locales.h"
#include "../../support/Spin.h"
#include "TrashTestSupport.h"
#include "dock/views/DockAlerts.h"
#include "platform/CanonicalText.h"
#include "platform/JsonText.h"
#include "platform/OwnFolder.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimApplications.h"
#include "widgets/trash/NativeTrashManager.h"
#include "widgets/trash/TrashCanActions.h"
#include "widgets/trash/TrashDataSource.h"
#include "widgets/trash/TrashFileManager.h"
#include "widgets/trash/TrashMetadataService.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kActionsWait = 20000;

// Answers from a script (-1 when it runs out) and keeps every alert.
class AnsweringAlerts final : public DockAlertPresenter {
  public:
    // Indexes of the buttons to press, used from the front. For the emptying question 0 is
    // "Cancel" and 1 is "Empty".
    std::deque<int> answers;
    std::vector<DockAlert> shown;
    int runModal(const DockAlert& alert) override {
        // Kept before an answer is looked for, so an alert that the script did not foresee shows
        // up in the checks too.
        shown.push_back(alert);
        if (answers.empty()) return -1;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> chooseLocation(const std::string&, const std::string&) override { return {}; }
    std::vector<std::string> chooseItems(const std::string&) override { return {}; }
};

// Returns the lines of a captured output that begin with the prefix, in their order and without
// their line breaks. Tests use it to count console messages or compare them whole.
std::vector<std::string> trashLines(const std::string& output, const std::string& prefix) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < output.size()) {
        const auto end = output.find('\n', start);
        // For a last line without a line break, end is npos. The length is then still larger than
        // what is left, and substr stops at the end of the text.
        const std::string line = output.substr(start, end - start);
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        if (end == std::string::npos) break;
        // If the output ends in a line break, start now equals its size and the loop stops, so no
        // empty last line is looked at.
        start = end + 1;
    }
    return lines;
}

struct CanFixture {
    // The source is declared last because it uses the services, the scheduler and the files above
    // it. It is therefore destroyed first, while they still exist.
    TrashFolders f;
    StubbornTrash files{f.support, f.clock};
    TrashMetadataService records{f.support, f.clock};
    NativeTrashManager native;
    platform::sim::ManualScheduler scheduler;
    AnsweringAlerts alerts;
    TrashDataSource source{TrashServices{&files, &records, &native}, TrashMode::virtual_, scheduler};

    // The returned object shares the fixture's source and alerts, so a fresh one per call sees the
    // state the earlier ones left. With confirmEmpty false an emptying starts without a question.
    TrashCanActions can(TrashMode mode, bool confirmEmpty = true) {
        TrashConfiguration configuration;
        configuration.trashMode = mode;
        configuration.confirmEmpty = confirmEmpty;
        return TrashCanActions(source, configuration, &alerts, nullptr);
    }
    // Runs the action and waits until its disk work and what follows it are done; the console.
    std::string settle(const std::function<void()>& action) {
        ::testing::internal::CaptureStdout();
        action();
        const bool settled = spinUntil([&] { return !source.isBusy(); }, kActionsWait);
        // The capture ends before the check below, so that the text of a failure reaches the
        // console and the next capture can begin.
        std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(settled);
        return output;
    }
    std::vector<TrashedFileMetadata> storedRecords() const {
        const auto document = records.loadMetadata();
        return document ? document->files : std::vector<TrashedFileMetadata>{};
    }
};

TEST(TrashCanActions, DroppedFilesMoveIntoTheOwnTrashWithARecordEachAndAFailureIsItsOwnAlert) {
    CanFixture c;
    const fs::path first = c.f.write("first.txt"), third = c.f.write("third.txt");
    // Never written, so moving it fails with ENOENT while the files before and after it exist.
    const fs::path second = c.f.files / "second-is-gone.txt";
    const std::string output = c.settle([&] {
        c.can(TrashMode::virtual_).moveToTrash({first, second, third});
    });

    // The missing item in the middle stops neither the one before nor the one after it, and the
    // lines come in the order of the drop.
    EXPECT_EQ(trashLines(output, "[TrashWidget] Moved to trash: "),
              (std::vector<std::string>{"[TrashWidget] Moved to trash: " + first.string(),
                                        "[TrashWidget] Moved to trash: " + third.string()}));
    ASSERT_EQ(c.alerts.shown.size(), 1u);
    EXPECT_EQ(c.alerts.shown[0].message, "Cannot Move to Trash");
    EXPECT_EQ(c.alerts.shown[0].buttons, std::vector<std::string>{"OK"});
    // The reason is the system's own text for the error, so the expectation is fetched in the same
    // way and not written out.
    EXPECT_NE(c.alerts.shown[0].informativeText.find(systemText(ENOENT)), std::string::npos)
        << c.alerts.shown[0].informativeText;
    const auto stored = c.storedRecords();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].originalPath, first.string());
    EXPECT_EQ(stored[1].originalPath, third.string());
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(c.files.trashFolderURL() / stored[1].trashedFileName));
    // No count was asked for here: it has to follow the drop on its own.
    ASSERT_TRUE(spinUntil([&] { return c.source.itemCount() == 2; }, kActionsWait));
}

// A drop while the can's worker waits on a disk that does not answer is refused at once, saying so,
// rather than left to wait, silent, behind it; a drop before the worker counts as held waits its turn.
TEST(TrashCanActions, ADropWhileTheTrashWaitsOnADiskIsRefusedAtOnceWithItsReason) {
    CanFixture c;
    const fs::path early = c.f.write("early.txt"), late = c.f.write("late.txt");
    auto release = std::make_shared<std::promise<void>>();
    // The job blocks the source's worker until the promise is set. This stands in for a disk that
    // does not answer.
    c.source.perform([future = release->get_future().share()] { future.wait(); }, {});
    // The worker is already blocked but does not count as held yet, so this drop joins the queue
    // and no alert appears.
    c.can(TrashMode::virtual_).moveToTrash({early});
    EXPECT_TRUE(c.alerts.shown.empty());
    // isHeld turns true only after the job has run for a while. Without this wait the next drop
    // could be queued like the first.
    ASSERT_TRUE(spinUntil([&] { return c.source.isHeld(); }, kActionsWait));
    c.can(TrashMode::virtual_).moveToTrash({late});
    ASSERT_EQ(c.alerts.shown.size(), 1u);
    EXPECT_EQ(c.alerts.shown[0].message, "Cannot Move to Trash");
    EXPECT_NE(c.alerts.shown[0].informativeText.find("a disk that does not answer"), std::string::npos)
        << c.alerts.shown[0].informativeText;
    // Has to happen before the test ends, or the worker would wait for ever and the source could
    // not finish.
    release->set_value();
    ASSERT_TRUE(spinUntil([&] { return !c.source.isBusy(); }, kActionsWait));
    // The queued drop was carried out after the release. The refused one was not kept for later,
    // so its file is still in place.
    EXPECT_FALSE(fs::exists(early));
    EXPECT_TRUE(fs::exists(late));
}

// A drop is one action: its records are written once, whatever its size (the copy then holds the
// records as they were before the drop), and all that failed is one alert.
TEST(TrashCanActions, ADropWritesItsRecordsOnceAndTellsItsFailuresInOneAlert) {
    CanFixture c;
    c.settle([&] { c.can(TrashMode::virtual_).moveToTrash({c.f.write("before.txt")}); });
    ASSERT_EQ(c.storedRecords().size(), 1u);
    // The document with its single record, kept to be compared with the copy after the big drop.
    const std::string recordsBefore = TrashFolders::read(c.records.fileURL());

    std::vector<fs::path> dropped;
    for (int i = 0; i < 60; ++i) dropped.push_back(c.f.write("file-" + std::to_string(i) + ".txt"));
    // One missing item goes into eighth place and another to the end, so the drop has 62 items of
    // which 60 can be moved.
    dropped.insert(dropped.begin() + 7, c.f.files / "gone-a.txt");
    dropped.push_back(c.f.files / "gone-b.txt");
    const std::string output = c.settle([&] { c.can(TrashMode::virtual_).moveToTrash(dropped); });

    // One record from before and 60 from this drop. The two missing items leave none.
    EXPECT_EQ(c.storedRecords().size(), 61u);
    // The copy holds the document as it was before the last save. Had each file been saved on its
    // own, it would hold 60 records here instead of the one from before the drop.
    EXPECT_EQ(TrashFolders::read(c.records.backupURL()), recordsBefore);
    EXPECT_EQ(trashLines(output, "[TrashWidget] Moved to trash: ").size(), 60u);
    ASSERT_EQ(c.alerts.shown.size(), 1u);
    EXPECT_EQ(c.alerts.shown[0].message, "Cannot Move to Trash");
    const std::string missing = std::make_error_code(std::errc::no_such_file_or_directory).message();
    // Both items failed for the same reason, so both names are given but the reason appears once.
    EXPECT_EQ(c.alerts.shown[0].informativeText,
              "2 items could not be moved to the trash: 'gone-a.txt', 'gone-b.txt'.\n\n" + missing);
}

// A trash that refuses everything (its folder swapped for a pipe): one alert for the whole drop,
// nothing moved; and an alert that comes while another is up waits for it instead of opening inside it.
TEST(TrashCanActions, ARefusedTrashTellsAWholeDropInOneAlertAndAlertsNeverNest) {
    CanFixture c;
    fs::remove(c.files.trashFolderURL());
    // The path still exists but is no longer a folder, which no retry or newly made subfolder can
    // get round.
    ASSERT_EQ(::mkfifo(c.files.trashFolderURL().c_str(), 0600), 0);
    std::vector<fs::path> dropped;
    for (int i = 0; i < 150; ++i) {
        // Numbering from 1000 gives names of equal length, f1000.txt to f1149.txt, so the expected
        // text below is easy to work out.
        dropped.push_back(c.f.files / ("f" + std::to_string(1000 + i) + ".txt"));
        std::ofstream(dropped.back()) << "kept";
    }

    // Measures how many alerts are open at once. One that opened inside another would raise depth
    // to 2, and deepest would keep that value after both had closed.
    class NestingAlerts final : public DockAlertPresenter {
      public:
        std::function<void()> whileShown;
        std::vector<DockAlert> shown;
        int depth = 0, deepest = 0;
        int runModal(const DockAlert& alert) override {
            shown.push_back(alert);
            deepest = std::max(deepest, ++depth);
            // The callback is taken out before it runs, so the second alert finds none and does
            // not start a third drop.
            if (auto then = std::exchange(whileShown, nullptr)) then();
            --depth;
            return 0;
        }
        std::optional<std::string> chooseLocation(const std::string&, const std::string&) override {
            return {};
        }
        std::vector<std::string> chooseItems(const std::string&) override { return {}; }
    } alerts;
    TrashConfiguration configuration;
    const TrashCanActions can(c.source, configuration, &alerts, nullptr);
    // While the first alert is up, a second drop fails too; its alert follows once the first closed.
    alerts.whileShown = [&] {
        can.moveToTrash({c.f.write("late.txt")});
        // Spinning inside runModal lets the failure of the second drop arrive while the first
        // alert is still up. This is the moment at which a nested alert would open.
        spinUntil([&] { return !c.source.isBusy(); }, kActionsWait);
    };
    c.settle([&] { can.moveToTrash(dropped); });
    // The second alert is held back until the first has closed, so it may not have been shown yet
    // when settle returns.
    ASSERT_TRUE(spinUntil([&] { return alerts.shown.size() == 2; }, kActionsWait));
    EXPECT_EQ(alerts.deepest, 1);
    const std::string reason =
        platform::UnsafeFolderError(platform::UnsafeFolderError::Kind::notFolder, c.files.trashFolderURL())
            .what();
    // Five names are written out and the rest are counted: 5 + 145 = 150.
    EXPECT_EQ(
        alerts.shown[0].informativeText,
        "150 items could not be moved to the trash: 'f1000.txt', 'f1001.txt', 'f1002.txt', 'f1003.txt', "
        "'f1004.txt' and 145 more.\n\n" +
            reason);
    EXPECT_EQ(alerts.shown[1].informativeText, "'late.txt' could not be moved to the trash.\n\n" + reason);
    // The files have to be where they were: a refused folder must not cost the user a single item,
    // and no record may claim otherwise.
    for (const fs::path& item : dropped) ASSERT_TRUE(fs::exists(item)) << item;
    EXPECT_FALSE(fs::exists(c.records.fileURL()));
}

TEST(TrashCanActions, DroppedFilesGoToTheDesktopsTrashWithoutRecords) {
    CanFixture c;
    // On the home folder's volume, so that the home trash takes them.
    QTemporaryDir folder(QDir::homePath() + "/drops-XXXXXX");
    const fs::path dropped = fs::path(folder.path().toStdString());
    std::vector<fs::path> items;
    for (const char* name : {"one.txt", "missing.txt", "three.txt"}) {
        items.push_back(dropped / name);
        // missing.txt is in the drop but not on the disk, so it gives the one failure among the
        // three.
        if (std::string(name) != "missing.txt") platform::writeFileAtomically(items.back(), "x", 0644);
    }
    const std::string output = c.settle([&] { c.can(TrashMode::native).moveToTrash(items); });
    EXPECT_EQ(trashLines(output, "[TrashWidget] Moved to trash: ").size(), 2u);
    ASSERT_EQ(c.alerts.shown.size(), 1u);
    EXPECT_EQ(c.alerts.shown[0].message, "Cannot Move to Trash");
    // Records belong to the own trash. For the desktop's trash no records file may appear.
    EXPECT_FALSE(fs::exists(c.records.fileURL()));

    // Asks a separate command-line program what the desktop's trash contains, so the entries have
    // to be readable by others and not just by the code that wrote them. The test needs trash-list
    // to be installed.
    QProcess list;
    list.start("trash-list", {});
    ASSERT_TRUE(list.waitForFinished(30000));
    const std::string listed = list.readAllStandardOutput().toStdString();
    EXPECT_NE(listed.find(items[0].string()), std::string::npos) << listed;
    EXPECT_NE(listed.find(items[2].string()), std::string::npos) << listed;
    EXPECT_EQ(listed.find(items[1].string()), std::string::npos) << listed;
}

TEST(TrashCanActions, AnItemWhoseRecordCannotBeSavedIsMovedBack) {
    CanFixture c;
    // Records in a folder below a plain file: no save can succeed, for root neither.
    platform::writeFileAtomically(c.f.root / "plain", "x", 0644);
    TrashMetadataService unsaved(c.f.root / "plain" / "support", c.f.clock);
    // A source of its own that shares the fixture's trash folder but has the records service that
    // cannot save.
    TrashDataSource source(TrashServices{&c.files, &unsaved, &c.native}, TrashMode::virtual_, c.scheduler);
    const fs::path item = c.f.write("kept.txt", "precious");
    TrashConfiguration configuration;
    ::testing::internal::CaptureStdout();
    TrashCanActions(source, configuration, &c.alerts, nullptr).moveToTrash({item});
    // settle would watch the fixture's source, so this test captures the console and waits on its
    // own source by hand.
    ASSERT_TRUE(spinUntil([&] { return !source.isBusy(); }, kActionsWait));
    const std::string output = ::testing::internal::GetCapturedStdout();

    // The item was moved first and the save failed afterwards. Moving it back keeps it from lying
    // in the trash without a record, and its content is unchanged.
    EXPECT_EQ(TrashFolders::read(item), "precious");
    EXPECT_TRUE(fs::is_empty(c.files.trashFolderURL()));
    ASSERT_EQ(c.alerts.shown.size(), 1u);
    EXPECT_EQ(c.alerts.shown[0].message, "Cannot Move to Trash");
    // The line about a moved file must not be printed for an item that went back; the failed save
    // is reported once instead.
    EXPECT_EQ(trashLines(output, "[TrashWidget] Moved to trash: ").size(), 0u);
    EXPECT_EQ(trashLines(output, "[TrashWidget] Failed to update metadata after move: ").size(), 1u);
}

// A name holds any byte but "/" and NUL, UTF-8 or not, up to the longest a name may be: such a name
// goes into the trash with the rest of its drop, its record reads back byte for byte (and still as
// text where a reader knows only text), it is put back under its own name, and emptying takes it.
TEST(TrashCanActions, NamesOfAnyBytesAreTrashedWithTheirDropRestoredByNameAndEmptied) {
    CanFixture c;
    std::string everyByte;
    // Bytes 1 to 255 without the slash make a name of 254 bytes. It contains line breaks and
    // sequences that are not UTF-8.
    for (int byte = 1; byte < 256; ++byte)
        if (byte != '/') everyByte.push_back(static_cast<char>(byte));
    // The second name is split after \xFF because a hex escape takes in all the hex digits that
    // follow, and the b of "byte" is one.
    const std::vector<std::string> names = {everyByte,
                                            "bad\xFF"
                                            "byte.txt",
                                            "a.txt", "b.txt", "c.txt"};
    std::vector<fs::path> dropped;
    // Written in place: a temporary name beside the longest name would be too long.
    for (const std::string& name : names) {
        dropped.push_back(c.f.files / name);
        std::ofstream(dropped.back()) << "kept " << name;
    }
    const auto drop = [&] { return c.settle([&] { c.can(TrashMode::virtual_).moveToTrash(dropped); }); };
    const auto filesLeft = [&] {
        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(c.f.files))
            left.insert(entry.path().filename().string());
        return left;
    };

    const std::string output = drop();
    // The message part is evaluated only when the check fails, so shown[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(c.alerts.shown.empty()) << c.alerts.shown[0].informativeText;
    EXPECT_EQ(trashLines(output, "[TrashWidget] Moved to trash: ").size(), names.size());
    EXPECT_TRUE(filesLeft().empty());

    // The odd names are text in the file, with their bytes beside; the plain ones as before.
    const Json written = parseJson(TrashFolders::read(c.records.fileURL()));
    ASSERT_EQ(written["files"].size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Json& record = written["files"][i];
        const bool odd = i < 2;
        // A reader that knows only text finds valid UTF-8 in fileName, whatever bytes the real
        // name has.
        EXPECT_EQ(record["fileName"], utf8TextOf(names[i]));
        EXPECT_EQ(record.contains("fileNameBytes"), odd) << i;
        // The original path ends in the file's name, so it needs its bytes beside it in the same
        // two cases.
        EXPECT_EQ(record.contains("originalPathBytes"), odd) << i;
        // No bytes are stored beside the name in the trash folder, not even for the odd names.
        EXPECT_FALSE(record.contains("trashedFileNameBytes")) << i;
    }

    // Read anew, each record names its item byte for byte and puts it back under its own name.
    const TrashMetadataService reread(c.f.support, c.f.clock);
    const auto records = reread.loadMetadata();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->files.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(records->files[i].fileName, names[i]) << i;
        EXPECT_EQ(records->files[i].originalPath, dropped[i].string()) << i;
        // Restoring through the file manager moves the file but does not touch the stored records.
        c.files.restore(records->files[i]);
        EXPECT_EQ(TrashFolders::read(dropped[i]), "kept " + names[i]) << i;
    }
    EXPECT_EQ(filesLeft(), std::set<std::string>(names.begin(), names.end()));
    EXPECT_TRUE(fs::is_empty(c.files.trashFolderURL()));

    // The old records still name files that have just been put back. They are cleared so that the
    // second drop leaves five records and not ten.
    c.records.clearMetadata();
    drop();
    ASSERT_EQ(c.storedRecords().size(), names.size());
    c.settle([&] { c.can(TrashMode::virtual_, false).requestEmptyTrash(); });
    EXPECT_TRUE(c.alerts.shown.empty());
    EXPECT_TRUE(fs::is_empty(c.files.trashFolderURL()));
    EXPECT_FALSE(fs::exists(c.records.fileURL()));
}

TEST(TrashCanActions, WhatIsAlreadyInTheOwnTrashIsNotFiledAgain) {
    CanFixture c;
    const fs::path item = c.f.write("item.txt");
    c.settle([&] { c.can(TrashMode::virtual_).moveToTrash({item}); });
    const auto stored = c.storedRecords();
    ASSERT_EQ(stored.size(), 1u);
    const fs::path inside = c.files.trashFolderURL() / stored[0].trashedFileName;
    // Also when reached through a link to the folder.
    fs::create_directory_symlink(c.files.trashFolderURL(), c.f.root / "link");
    // Both paths lead to the same entry, the second through a link. Comparing path text alone
    // would miss that the linked one is in the trash already.
    c.settle([&] {
        c.can(TrashMode::virtual_).moveToTrash({inside, c.f.root / "link" / stored[0].trashedFileName});
    });
    // One drop, one alert, its reason once.
    ASSERT_EQ(c.alerts.shown.size(), 1u);
    EXPECT_EQ(c.alerts.shown[0].informativeText,
              "2 items could not be moved to the trash: '" + stored[0].trashedFileName + "', '" +
                  stored[0].trashedFileName + "'.\n\nThe selected file is already in Wharfside Trash");
    // The records are the same as before, so the refused items were neither recorded a second time
    // nor renamed inside the folder.
    EXPECT_EQ(c.storedRecords(), stored);
    EXPECT_TRUE(fs::exists(inside));
}

TEST(TrashCanActions, EmptyingAsksFirstAndKeepsTheRecordsOfWhatStayed) {
    CanFixture c;
    const fs::path a = c.f.write("a.txt"), b = c.f.write("b.txt");
    c.settle([&] { c.can(TrashMode::virtual_).moveToTrash({a, b}); });
    ASSERT_TRUE(spinUntil([&] { return c.source.itemCount() == 2; }, kActionsWait));

    // "Cancel" changes nothing.
    c.alerts.answers = {0};
    c.settle([&] { c.can(TrashMode::virtual_).requestEmptyTrash(); });
    ASSERT_EQ(c.alerts.shown.size(), 1u);
    EXPECT_EQ(c.alerts.shown[0].message, "Empty Trash?");
    EXPECT_EQ(c.alerts.shown[0].informativeText, "This will permanently delete 2 item(s).");
    EXPECT_EQ(c.alerts.shown[0].buttons, (std::vector<std::string>{"Cancel", "Empty"}));
    EXPECT_EQ(c.storedRecords().size(), 2u);

    // An entry that stays keeps its record, and the failure is shown.
    const auto stored = c.storedRecords();
    // Holds back b.txt by its name in the trash folder, while a.txt can be deleted.
    c.files.kept = {stored[1].trashedFileName};
    c.alerts.answers = {1};
    c.alerts.shown.clear();
    std::string output = c.settle([&] { c.can(TrashMode::virtual_).requestEmptyTrash(); });
    // The first alert is the question and the second tells of the failure.
    ASSERT_EQ(c.alerts.shown.size(), 2u);
    EXPECT_EQ(c.alerts.shown[1].message, "Cannot Empty Trash");
    EXPECT_NE(c.alerts.shown[1].informativeText.find("'" + stored[1].fileName + "'"), std::string::npos)
        << c.alerts.shown[1].informativeText;
    EXPECT_EQ(c.storedRecords(), std::vector<TrashedFileMetadata>{stored[1]});
    // The success line is not printed when something stayed, even though one file was deleted.
    EXPECT_TRUE(trashLines(output, "[TrashWidget] Emptied trash").empty());

    // Without the question, straight away.
    c.files.kept.clear();
    c.alerts.shown.clear();
    output = c.settle([&] { c.can(TrashMode::virtual_, false).requestEmptyTrash(); });
    EXPECT_TRUE(c.alerts.shown.empty());
    // a.txt went in the emptying before, so this one deletes just b.txt and reports 1.
    EXPECT_EQ(trashLines(output, "[TrashWidget] Emptied trash"),
              std::vector<std::string>{"[TrashWidget] Emptied trash: deleted 1 files"});
    EXPECT_TRUE(c.storedRecords().empty());
    ASSERT_TRUE(spinUntil([&] { return c.source.isEmpty(); }, kActionsWait));
}

TEST(TrashCanActions, EmptyingLeavesNoTraceOfTheDeletedInTheRecordsOrTheirCopy) {
    CanFixture c;
    const fs::path a = c.f.write("secret-plans.txt"), b = c.f.write("diary.txt"), d = c.f.write("keep.txt");
    // Two drops, so that the copy holds the records of the first.
    c.settle([&] { c.can(TrashMode::virtual_).moveToTrash({a}); });
    c.settle([&] { c.can(TrashMode::virtual_).moveToTrash({b}); });
    // The document names both files and its copy just the first, so a deleted name could live on
    // in either.
    ASSERT_EQ(c.storedRecords().size(), 2u);
    ASSERT_TRUE(fs::exists(c.records.backupURL()));
    // Tells whether a name occurs anywhere in the text of the records file or its copy, without
    // parsing them, so a trace in any field is found.
    const auto mentions = [&](const std::string& name) {
        for (const auto& file : {c.records.fileURL(), c.records.backupURL()})
            if (TrashFolders::read(file).find(name) != std::string::npos) return true;
        return false;
    };
    c.settle([&] { c.can(TrashMode::virtual_, false).requestEmptyTrash(); });
    // When nothing stays, both files are deleted instead of being written again with no records.
    EXPECT_FALSE(fs::exists(c.records.fileURL()));
    EXPECT_FALSE(fs::exists(c.records.backupURL()));

    // What stays keeps its record, in both; what went is in neither.
    c.f.write("secret-plans.txt");
    c.settle([&] { c.can(TrashMode::virtual_).moveToTrash({a, d}); });
    const auto stored = c.storedRecords();
    ASSERT_EQ(stored.size(), 2u);
    // stored[1] is keep.txt, the second item of the drop.
    c.files.kept = {stored[1].trashedFileName};
    c.settle([&] { c.can(TrashMode::virtual_, false).requestEmptyTrash(); });
    EXPECT_EQ(c.storedRecords(), std::vector<TrashedFileMetadata>{stored[1]});
    EXPECT_TRUE(mentions("keep.txt"));
    // An ordinary save leaves the previous document in the copy, and that one still names
    // secret-plans.txt. Emptying has to replace the copy as well, or the deleted name would remain
    // readable there.
    EXPECT_FALSE(mentions("secret-plans.txt"));
    EXPECT_FALSE(mentions("diary.txt"));
}

TEST(TrashCanActions, AnOwnTrashReplacedByALinkIsRefusedAndWhatItLeadsToStays) {
    CanFixture c;
    TrashFileManager own(c.f.root / "linked-support", c.f.clock);
    TrashMetadataService records(c.f.root / "linked-support", c.f.clock);
    const fs::path elsewhere = c.f.root / "elsewhere";
    fs::create_directories(elsewhere);
    for (const char* name : {"one.txt", "two.txt", "three.txt"})
        platform::writeFileAtomically(elsewhere / name, name);
    // The real folder is removed and a link to a folder with three files takes its place.
    fs::remove(own.trashFolderURL());
    fs::create_directory_symlink(elsewhere, own.trashFolderURL());

    TrashDataSource source(TrashServices{&own, &records, &c.native}, TrashMode::virtual_, c.scheduler);
    source.refreshCount();
    ASSERT_TRUE(spinUntil([&] { return source.unusableReason().has_value(); }, kActionsWait));
    // The three files behind the link are not counted. The count stays 0 and unusableReason says
    // why.
    EXPECT_EQ(source.itemCount(), 0);
    TrashConfiguration configuration;
    const TrashCanActions can(source, configuration, &c.alerts, nullptr);
    // Offered, so that the can says why it cannot be emptied; asked without the question.
    ASSERT_FALSE(can.menuItems().empty());
    EXPECT_TRUE(can.menuItems().front().enabled);
    ::testing::internal::CaptureStdout();
    can.requestEmptyTrash();
    // Watches the source made in this test, as the fixture's settle would look at another one.
    ASSERT_TRUE(spinUntil([&] { return !source.isBusy() && !c.alerts.shown.empty(); }, kActionsWait));
    (void)::testing::internal::GetCapturedStdout();
    // One alert in all: the refusal is told without first asking whether to empty.
    ASSERT_EQ(c.alerts.shown.size(), 1u);
    EXPECT_EQ(c.alerts.shown[0].message, "Cannot Empty Trash");
    EXPECT_NE(c.alerts.shown[0].informativeText.find("is a link to another place"), std::string::npos)
        << c.alerts.shown[0].informativeText;
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(elsewhere)) left.insert(entry.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{"one.txt", "three.txt", "two.txt"}));
    // Nothing moves in through it either.
    const fs::path item = c.f.write("item.txt");
    // Moving in must throw before the file is touched, or it would end up in the folder behind the
    // link.
    EXPECT_THROW(own.moveToTrash(item), platform::UnsafeFolderError);
    EXPECT_EQ(TrashFolders::read(item), "contents");
}

TEST(TrashCanActions, ARefusalIsCheckedAgainAtEveryEmptyingAndAMendedTrashAsksAgain) {
    CanFixture c;
    const fs::path a = c.f.write("keep1.txt"), b = c.f.write("keep2.txt");
    c.settle([&] { c.can(TrashMode::virtual_).moveToTrash({a, b}); });
    c.source.startMonitoring();
    ASSERT_TRUE(spinUntil([&] { return c.source.itemCount() == 2; }, kActionsWait));
    const fs::path folder = c.files.trashFolderURL();
    const fs::path aside = c.f.root / "Trash.real";
    // The real folder is moved aside and not deleted, so swapBack brings back the same entries
    // with their names unchanged.
    const auto swapForLink = [&] {
        fs::rename(folder, aside);
        fs::create_directory_symlink(c.f.files, folder);
    };
    const auto swapBack = [&] {
        // remove on a link takes away the link itself and leaves the folder it points to alone.
        fs::remove(folder);
        fs::rename(aside, folder);
    };

    // The watch follows the folder's place: the badge says so without anyone asking for a count.
    swapForLink();
    ASSERT_TRUE(spinUntil([&] { return c.source.unusableReason().has_value(); }, kActionsWait));
    c.alerts.answers = {1};
    // The scripted answer would have pressed "Empty" if the question had been asked. A single
    // alert with the refusal shows that it was not.
    c.settle([&] { c.can(TrashMode::virtual_).requestEmptyTrash(); });
    ASSERT_EQ(c.alerts.shown.size(), 1u);
    EXPECT_EQ(c.alerts.shown[0].message, "Cannot Empty Trash");

    swapBack();
    // Mending is noticed by the watch as well: the reason goes away and the count returns to 2
    // without a refresh.
    ASSERT_TRUE(
        spinUntil([&] { return !c.source.unusableReason() && c.source.itemCount() == 2; }, kActionsWait));
    // Asked as any emptying is, and "Cancel" keeps everything.
    c.alerts.shown.clear();
    c.alerts.answers = {0};
    c.settle([&] { c.can(TrashMode::virtual_).requestEmptyTrash(); });
    ASSERT_EQ(c.alerts.shown.size(), 1u);
    EXPECT_EQ(c.alerts.shown[0].message, "Empty Trash?");
    EXPECT_EQ(c.alerts.shown[0].informativeText, "This will permanently delete 2 item(s).");
    EXPECT_EQ(c.storedRecords().size(), 2u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);

    // Unwatched, a refusal the last count did not see is found when the user acts.
    c.source.stopMonitoring();
    // With the watch stopped the source does not learn of the swap, so the emptying itself has to
    // look at the folder again.
    swapForLink();
    c.alerts.shown.clear();
    c.alerts.answers = {1};
    c.settle([&] { c.can(TrashMode::virtual_).requestEmptyTrash(); });
    ASSERT_EQ(c.alerts.shown.size(), 1u);
    EXPECT_EQ(c.alerts.shown[0].message, "Cannot Empty Trash");
    // And a refusal the last count saw, mended since, asks as any emptying does.
    swapBack();
    // Still the reason found at the last emptying, since nothing has looked at the folder after
    // the swap back.
    ASSERT_TRUE(c.source.unusableReason());
    c.alerts.shown.clear();
    c.alerts.answers = {0};
    c.settle([&] { c.can(TrashMode::virtual_).requestEmptyTrash(); });
    ASSERT_EQ(c.alerts.shown.size(), 1u);
    EXPECT_EQ(c.alerts.shown[0].message, "Empty Trash?");
    // The check made for this emptying has cleared the old reason, even though the answer was
    // "Cancel".
    EXPECT_FALSE(c.source.unusableReason());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST(TrashCanActions, TheMenuOffersEmptyingOnlyWhileThereIsSomethingToEmpty) {
    CanFixture c;
    // Turns a menu into comparable text: an entry without a title is a separator and becomes
    // "---", a disabled one gets " (off)".
    const auto described = [&](TrashMode mode) {
        std::vector<std::string> entries;
        for (const auto& item : c.can(mode).menuItems())
            entries.push_back(item.title.empty() ? "---" : item.title + (item.enabled ? "" : " (off)"));
        return entries;
    };
    using Entries = std::vector<std::string>;
    // This can was given no browser, so there is no entry for opening the own trash. Nothing has
    // been counted yet, which leaves emptying disabled.
    EXPECT_EQ(described(TrashMode::virtual_), (Entries{"Empty Trash (off)", "---", "Refresh Count"}));
    // The own trash opens in its browser, where there is one.
    int browserOpenings = 0;
    TrashConfiguration own;
    const TrashCanActions withBrowser(c.source, own, &c.alerts, nullptr, [&] { ++browserOpenings; });
    std::vector<std::string> ownEntries;
    for (const auto& item : withBrowser.menuItems()) {
        ownEntries.push_back(item.title.empty() ? "---" : item.title);
        // Performed inside the loop, so this is the first of the two browser openings; openTrash
        // gives the second.
        if (item.title == "Open Wharfside Trash Browser") item.perform();
    }
    EXPECT_EQ(ownEntries, (Entries{"Empty Trash", "Open Wharfside Trash Browser", "---", "Refresh Count"}));
    withBrowser.openTrash();
    EXPECT_EQ(browserOpenings, 2);
    EXPECT_EQ(described(TrashMode::native),
              (Entries{"Empty Trash (off)", "Open Trash in Files", "---", "Refresh Count"}));

    // "Refresh Count" recounts.
    platform::writeFileAtomically(c.files.trashFolderURL() / "item", "x", 0644);
    for (const auto& item : c.can(TrashMode::virtual_).menuItems())
        if (item.title == "Refresh Count") item.perform();
    // The file was written straight into the folder, so the count changes because of the menu
    // entry and the rewritten menu below offers emptying.
    ASSERT_TRUE(spinUntil([&] { return c.source.itemCount() == 1; }, kActionsWait));
    EXPECT_EQ(described(TrashMode::virtual_), (Entries{"Empty Trash", "---", "Refresh Count"}));

    // The desktop's trash opens in the file manager: the home trash's files, made if missing.
    platform::SimApplications applications;
    TrashConfiguration native;
    native.trashMode = TrashMode::native;
    // In C++ before version 23 the temporary TrashCanActions is gone when the loop body runs, so
    // an item's action has to work without the object that made it.
    for (const auto& item : TrashCanActions(c.source, native, &c.alerts, &applications).menuItems())
        if (item.title == "Open Trash in Files") item.perform();
    const fs::path opened = NativeTrashManager::defaultHomeTrash() / "files";
    EXPECT_EQ(applications.opened(), std::vector<std::string>{opened.string()});
    EXPECT_TRUE(fs::is_directory(opened));
    TrashCanActions(c.source, TrashConfiguration{}, &c.alerts, &applications).openTrash();
    // In own-trash mode without a browser openTrash does not fall back on the file manager: the
    // one opening is still that of the desktop's trash.
    EXPECT_EQ(applications.opened().size(), 1u);
}

}  // namespace
}  // namespace wharfside::testing
