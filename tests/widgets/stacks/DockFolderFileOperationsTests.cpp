/*
 * Runs the folder stack's file operations on real files in a fixture folder built anew by the
 * tests that touch the disk, and checks both the returned result and what is left there. Planning
 * comes first: it either refuses a whole request with one message or pairs sources with targets,
 * and it changes nothing. Transfers and duplicates act item by item, so one failure is listed in
 * the result beside the items that succeeded. The remaining tests cover renaming, tags kept as an
 * extended attribute, and moves between file systems. Some tests skip themselves where the user,
 * the file systems or the installed tools cannot show the behaviour.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "../../support/Locales.h"
#include "StacksTestSupport.h"
#include "widgets/stacks/DockFolderFileOperations.h"

namespace wharfside {
namespace {

using wharfside::testing::systemText;

namespace fs = std::filesystem;
using testing::FixtureFolder;
using testing::readText;

// Turns the outcome of planning into one string, so that a table or a single EXPECT_EQ can compare
// refusals and successes alike. Only DockFolderFileFailure is caught; another exception type
// escapes and fails the test, which keeps an unexpected system error from passing as a refusal.
std::string planFailure(const std::vector<fs::path>& sources, const fs::path& destination, bool moving) {
    try {
        planFileTransfer(sources, destination, moving);
    } catch (const DockFolderFileFailure& failure) {
        return failure.message();
    }
    return "(planned)";
}

// Starts with a blank because the tests put the bare file name in front, as in "taken.txt" +
// kTaken.
const std::string kTaken =
    " already exists at the destination. Rename it or choose another folder; nothing was replaced.";

// Several cases break two rules at once, and the expected message shows which check speaks first:
// destination, then nesting, then missing items, then taken names. Reordering the checks in the
// planner changes these messages even if each check still works.
TEST(DockFolderTransferPlan, RefusesInTheOrderOfItsChecks) {
    FixtureFolder f;
    const auto folder = f.folder("Photos");
    const auto inside = f.file("Photos/cat.jpg");
    const auto notes = f.file("Notes.txt");
    // Sits in another folder so that Notes.txt and notes.txt can both exist as sources while their
    // targets in Out would differ in case alone.
    const auto otherNotes = f.file("other/notes.txt");
    const auto destination = f.folder("Out");
    f.file("Out/taken.txt");
    const auto taken = f.file("taken.txt");
    const auto missing = f.root() / "gone.txt";
    const auto file = f.file("plain.txt");
    struct Case {
        const char* what;
        std::vector<fs::path> sources;
        fs::path destination;
        bool moving;
        std::string expected;
    };
    const std::string unavailable =
        "The destination folder is unavailable or you do not have permission to write to it.";
    const std::string nested = "Select a folder or its contents, rather than both, then try again.";
    const std::string itself = "A folder cannot be placed inside itself or one of its subfolders.";
    // The nested case lists the missing item first and still expects the nesting message, so that
    // check must look at the whole selection before any single item is tested for existence. In
    // the case-differing pair neither name exists in Out: Notes.txt claims its name first, and
    // notes.txt, the later source, is the one reported.
    const std::vector<Case> cases = {
        {"a missing destination comes before all else",
         {folder, inside},
         f.root() / "nowhere",
         false,
         unavailable},
        {"a file is no destination", {notes}, file, true, unavailable},
        {"a folder with its contents, before a missing item",
         {missing, folder, inside},
         destination,
         false,
         nested},
        {"a missing item, before a taken name",
         {missing, taken},
         destination,
         false,
         "gone.txt is missing or cannot be read."},
        {"into the folder itself", {folder}, folder, true, itself},
        {"into its own subfolder", {folder}, f.folder("Photos/2024/May"), false, itself},
        {"the name is taken there", {notes, taken}, destination, true, "taken.txt" + kTaken},
        {"two names differing in case name the second",
         {notes, otherNotes},
         destination,
         false,
         "notes.txt" + kTaken},
        {"back into their own folder", {notes}, f.root(), true, "Notes.txt" + kTaken},
    };
    for (const auto& c : cases)
        EXPECT_EQ(planFailure(c.sources, c.destination, c.moving), c.expected) << c.what;
    // Nothing was touched by any of them.
    EXPECT_TRUE(fs::exists(inside));
    EXPECT_TRUE(fs::exists(notes));
}

TEST(DockFolderTransferPlan, PlansEachItemOnceAndTouchesNothing) {
    FixtureFolder f;
    const auto a = f.file("a.txt");
    const auto destination = f.folder("Out");
    // Three spellings of one file: the path, the same path with a "./" step in it, and the path
    // repeated. They have to collapse into one pair, or the second would meet the first one's
    // target and be refused as taken.
    const auto plan = planFileTransfer({a, f.root() / "./a.txt", a}, destination, true);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].first, a);
    EXPECT_EQ(plan[0].second, destination / "a.txt");
    EXPECT_TRUE(fs::exists(a));
    EXPECT_FALSE(fs::exists(destination / "a.txt"));
    // An empty selection gives an empty plan, not a failure.
    EXPECT_TRUE(planFileTransfer({}, destination, false).empty());
}

TEST(DockFolderTransferPlan, AsksForPermissionsWhereTheUserLacksThem) {
    // Permission bits do not hold root back, so the refusals expected below would not occur.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads and writes whatever the modes say";
    FixtureFolder f;
    const auto locked = f.folder("locked");
    const auto file = f.file("locked/a.txt");
    const auto secret = f.file("secret.txt");
    const auto destination = f.folder("Out");
    fs::permissions(secret, fs::perms::none);
    // Read and execute without write: a.txt can still be opened through the folder, but its entry
    // cannot be removed from it. That is why moving the file is refused below while copying it is
    // planned.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(planFailure({secret}, destination, false), "secret.txt is missing or cannot be read.");
    EXPECT_EQ(planFailure({file}, destination, true), "You do not have permission to move a.txt.");
    EXPECT_EQ(planFailure({file}, destination, false), "(planned)");
    // The source does not exist either, yet the message is about the destination, which is checked
    // first.
    EXPECT_EQ(planFailure({destination / "x"}, locked, false),
              "The destination folder is unavailable or you do not have permission to write to it.");
    // Gives back the write bit, without which an ordinary user cannot delete a.txt from this
    // folder. The checks above are EXPECTs, so a failed comparison still reaches this line.
    fs::permissions(locked, fs::perms::owner_all);
}

TEST(DockFolderTransfer, CopiesAndMovesReportingWhatChanged) {
    FixtureFolder f;
    const auto a = f.file("a.txt", "alpha");
    const auto docs = f.folder("Docs");
    f.file("Docs/inner/b.txt", "beta");
    // The target is relative, so a copy that keeps the link text finds the copied inner/b.txt and
    // does not point back to the original.
    fs::create_symlink("inner/b.txt", docs / "link");
    const auto destination = f.folder("Out");

    const auto copied = transferFileItems({a, docs}, destination, false);
    // Results are in the order of the sources, and a folder counts as one created item, without
    // its contents.
    EXPECT_EQ(copied.created, (std::vector<fs::path>{destination / "a.txt", destination / "Docs"}));
    // A copy leaves the old paths valid, so it reports no replacements; the move further down maps
    // each old path to its new one.
    EXPECT_TRUE(copied.replacements.empty());
    EXPECT_TRUE(copied.failures.empty());
    EXPECT_EQ(readText(destination / "Docs/inner/b.txt"), "beta");
    EXPECT_TRUE(fs::is_symlink(destination / "Docs/link"));  // a link stays a link
    EXPECT_EQ(fs::read_symlink(destination / "Docs/link"), "inner/b.txt");
    EXPECT_EQ(readText(a), "alpha");

    const auto other = f.folder("Other");
    // Uses the same sources again, which works only because the copy left them in place. The
    // target has to be another folder, since Out now holds both names.
    const auto moved = transferFileItems({a, docs}, other, true);
    EXPECT_EQ(moved.created, (std::vector<fs::path>{other / "a.txt", other / "Docs"}));
    EXPECT_EQ(moved.replacements.at(a.string()), other / "a.txt");
    EXPECT_EQ(moved.replacements.at(docs.string()), other / "Docs");
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(readText(other / "a.txt"), "alpha");
    // Copying again where the copies are is refused as a whole.
    EXPECT_THROW(transferFileItems({other / "a.txt"}, destination, false), DockFolderFileFailure);
}

TEST(DockFolderTransfer, AnItemThatCannotBeCopiedFailsAloneAndLeavesNoHalfCopy) {
    FixtureFolder f;
    const auto good = f.file("good.txt");
    const auto bad = f.folder("Bad");
    f.file("Bad/first.txt");
    // A named pipe is an item the copy refuses. Whether first.txt is copied before it depends on
    // the directory order, so the check below asks that no Bad folder remains at all.
    ASSERT_EQ(::mkfifo((bad / "pipe").c_str(), 0600), 0);
    const auto destination = f.folder("Out");
    // The failing folder goes first, so that good.txt arriving shows the loop went on after the
    // failure.
    const auto result = transferFileItems({bad, good}, destination, false);
    EXPECT_EQ(result.created, (std::vector<fs::path>{destination / "good.txt"}));
    ASSERT_EQ(result.failures.size(), 1u);
    // rfind with position 0 tests for a prefix; the rest of the message is left open and printed
    // if the check fails.
    EXPECT_EQ(result.failures[0].rfind("Bad: ", 0), 0u) << result.failures[0];
    EXPECT_FALSE(fs::exists(destination / "Bad"));
}

// What another program makes between the checks and the act is never replaced.
TEST(DockFolderTransfer, ATargetMadeMeanwhileIsNeverReplaced) {
    FixtureFolder f;
    const auto source = f.file("a.txt", "ours");
    const auto folder = f.folder("Docs");
    f.file("Docs/x", "x");
    // Calls the two low-level functions directly, since planning would refuse a taken name before
    // they were reached. Both must make the existence test part of the act itself.
    const std::vector<std::pair<const char*, std::function<void(const fs::path&, const fs::path&)>>> acts = {
        {"move", moveItemWithoutReplacing}, {"copy", copyItemWithoutReplacing}};
    for (const auto& [what, act] : acts) {
        for (const auto& item : {source, folder}) {
            // The name joins item and act, for example "Docs-copy", so each of the four rounds
            // meets a target of its own. The target is a plain file even when the item is a
            // folder.
            const auto target = f.file("theirs/" + item.filename().string() + "-" + what, "theirs");
            try {
                act(item, target);
                ADD_FAILURE() << what << " replaced " << target;
            } catch (const std::system_error& error) {
                // Comparing with std::errc matches the portable condition, whichever category the
                // error code carries.
                EXPECT_EQ(error.code(), std::errc::file_exists) << what;
            }
            EXPECT_EQ(readText(target), "theirs") << what;
            EXPECT_TRUE(fs::exists(item)) << what;
        }
    }
}

TEST(DockFolderTransfer, AMoveToAnotherFileSystemRemovesTheSourceOnlyAfterACompleteCopy) {
    FixtureFolder f;
    const fs::path shm = "/dev/shm";
    // Two different st_dev values mean two file systems, where a plain rename cannot work and the
    // move has to copy and then delete. Without such a pair the test would only repeat the
    // ordinary move, so it is skipped.
    struct stat here {
    }, there{};
    if (::stat(shm.c_str(), &there) != 0 || ::stat(f.root().c_str(), &here) != 0 ||
        here.st_dev == there.st_dev || ::access(shm.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no second file system to move to";
    QTemporaryDir other(QString::fromStdString((shm / "stacks-XXXXXX").string()));
    ASSERT_TRUE(other.isValid());
    const fs::path away = other.path().toStdString();
    const auto folder = f.folder("Album");
    f.file("Album/one.txt", "1");
    fs::create_symlink("one.txt", folder / "link");
    moveItemWithoutReplacing(folder, away / "Album");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(readText(away / "Album/one.txt"), "1");
    EXPECT_TRUE(fs::is_symlink(away / "Album/link"));

    // A folder holding something that cannot be copied stays where it was, whole.
    const auto stuck = f.folder("Stuck");
    f.file("Stuck/keep.txt", "keep");
    ASSERT_EQ(::mkfifo((stuck / "pipe").c_str(), 0600), 0);
    // The pipe makes the copy fail before the source may be deleted; the half-made target has to
    // go and keep.txt has to stay.
    EXPECT_THROW(moveItemWithoutReplacing(stuck, away / "Stuck"), std::system_error);
    EXPECT_EQ(readText(stuck / "keep.txt"), "keep");
    EXPECT_FALSE(fs::exists(away / "Stuck"));
}

TEST(DockFolderRename, RefusesBadAndTakenNamesAndReportsTheMove) {
    FixtureFolder f;
    const auto item = f.file("a.txt", "a");
    f.file("b.txt", "b");
    const std::string bad = "Enter a file name without slashes or colons.";
    // The name with a NUL inside is built with an explicit length of 3; from the literal alone the
    // string would end after "a" and count as a valid name.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"a:b", bad},
        {"a/b", bad},
        {"", bad},
        {".", bad},
        {"..", bad},
        {std::string("a\0b", 3), bad},
        {"b.txt", "That name is already in use. Nothing was replaced."}};
    for (const auto& [name, message] : refused) {
        try {
            renameFileItem(item, name);
            ADD_FAILURE() << "renamed to " << name;
        } catch (const DockFolderFileFailure& failure) {
            EXPECT_EQ(failure.message(), message) << name;
        }
    }
    EXPECT_EQ(readText(f.root() / "b.txt"), "b");
    // Renaming to the present name is a quiet no-op: no refusal for a taken name, and an empty
    // result.
    EXPECT_TRUE(renameFileItem(item, "a.txt").empty());
    const auto result = renameFileItem(item, " c.txt");  // not trimmed
    EXPECT_EQ(result.replacements.at(item.string()), f.root() / " c.txt");
    EXPECT_EQ(readText(f.root() / " c.txt"), "a");
    EXPECT_FALSE(fs::exists(item));
    EXPECT_THROW(renameFileItem(item, "d.txt"), std::system_error);  // gone: the system's own error
}

TEST(DockFolderDuplicate, NamesEachCopyAfterTheFirstFreeOne) {
    FixtureFolder f;
    const auto a = f.file("a.txt", "a");
    const auto docs = f.folder("Docs");
    f.file("Docs/x.txt", "x");
    const auto hidden = f.file(".profile");
    std::vector<fs::path> created;
    for (int i = 0; i < 3; ++i) {
        const auto result = duplicateFileItems({a});
        EXPECT_TRUE(result.failures.empty());
        created.insert(created.end(), result.created.begin(), result.created.end());
    }
    EXPECT_EQ(created, (std::vector<fs::path>{f.root() / "a copy.txt", f.root() / "a copy 2.txt",
                                              f.root() / "a copy 3.txt"}));
    EXPECT_EQ(readText(f.root() / "a copy 3.txt"), "a");
    // The folder is listed twice and copied twice, unlike in a transfer plan, where repeats
    // collapse. The hidden file has no extension, its leading dot being part of the stem, so "
    // copy" goes at the end.
    const auto more = duplicateFileItems({docs, docs, hidden, f.root() / "missing.txt"});
    EXPECT_EQ(more.created, (std::vector<fs::path>{f.root() / "Docs copy", f.root() / "Docs copy 2",
                                                   f.root() / ".profile copy"}));
    EXPECT_EQ(readText(f.root() / "Docs copy 2/x.txt"), "x");
    ASSERT_EQ(more.failures.size(), 1u);
    EXPECT_EQ(more.failures[0], "missing.txt: " + systemText(ENOENT));
    // Report.pdf need not exist; the function only works out the first free name and creates
    // nothing.
    EXPECT_EQ(uniqueSiblingURL(f.root() / "Report.pdf", " copy"), f.root() / "Report copy.pdf");
}

TEST(DockFolderTags, SetsExactlyTheTagsAnotherToolReads) {
    FixtureFolder f;
    const auto file = f.file("tagged.txt");
    const auto result = applyTags(parseTagText(" a , ,b,"), {file, f.root() / "missing.txt"});
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0], "missing.txt: " + systemText(ENOENT));
    if (result.failures.size() == 1 && ::getxattr(file.c_str(), "user.xdg.tags", nullptr, 0) < 0 &&
        errno == ENOTSUP)
        GTEST_SKIP() << "this file system keeps no user attributes";
    const auto read = testing::runProgram(
        "getfattr", {"--only-values", "-n", "user.xdg.tags", QString::fromStdString(file.string())});
    if (!read.ran) GTEST_SKIP() << "getfattr (Debian attr) is not installed";
    EXPECT_EQ(read.out, "a,b");
    EXPECT_TRUE(applyTags({}, {file}).failures.empty());
    // A failing exit code shows that an empty tag list removes the attribute; one left behind with
    // an empty value would still be found.
    EXPECT_NE(testing::runProgram("getfattr", {"-n", "user.xdg.tags", QString::fromStdString(file.string())})
                  .exitCode,
              0);
    // Removing tags that are not there is no failure.
    EXPECT_TRUE(applyTags({}, {file}).failures.empty());
}

TEST(DockFolderTags, TypedTextSplitsAtCommas) {
    // Pieces are trimmed first and dropped if nothing remains: " a , ,b," splits into " a ", " ",
    // "b" and "", leaving a and b. Blanks within a tag stay, as in "green blue".
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {" a , ,b,", {"a", "b"}}, {"", {}}, {"\tred\t,green blue", {"red", "green blue"}}, {",,,", {}}};
    for (const auto& [text, tags] : cases) EXPECT_EQ(parseTagText(text), tags) << text;
}

}  // namespace
}  // namespace wharfside
