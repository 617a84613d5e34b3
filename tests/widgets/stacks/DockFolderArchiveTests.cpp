#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "StacksTestSupport.h"
#include "platform/Paths.h"
#include "widgets/stacks/DockFolderArchive.h"

namespace wharfside {
namespace {

namespace fs = std::filesystem;
using testing::FixtureFolder;

// The entry names of a zip archive as unzip lists them.
std::vector<std::string> zipEntries(const fs::path& archive) {
    const auto listed = testing::runProgram("unzip", {"-Z1", QString::fromStdString(archive.string())});
    EXPECT_TRUE(listed.ran) << "unzip is not installed";
    EXPECT_EQ(listed.exitCode, 0) << archive;
    std::vector<std::string> names;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) names.push_back(line);
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t entriesIn(const fs::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
    return count;
}

// Sees where the work happens, and can refuse it.
class RecordingArchiver final : public DockFolderArchiver {
  public:
    bool fails = false;
    fs::path folder;
    mode_t workMode = 0;
    std::vector<std::string> inputs;

    void pack(const fs::path& inputsFolder, const fs::path& archive) override {
        folder = inputsFolder;
        struct stat info {};
        ::stat(inputsFolder.parent_path().c_str(), &info);
        workMode = info.st_mode & 07777;
        for (const auto& entry : fs::directory_iterator(inputsFolder))
            inputs.push_back(entry.path().filename());
        if (fails) throw std::runtime_error("refused");
        DockFolderArchiver::zip().pack(inputsFolder, archive);
    }
};

TEST(DockFolderCompress, OneFolderBecomesItsOwnArchiveAndAgainACopy) {
    FixtureFolder f;
    const auto photos = f.folder("Photos");
    f.file("Photos/cat.jpg", "meow");
    f.file("Photos/2024/dog.jpg", "woof");
    const auto first = compressFileItems({photos});
    EXPECT_EQ(first.created, (std::vector<fs::path>{f.root() / "Photos.zip"}));
    EXPECT_EQ(zipEntries(f.root() / "Photos.zip"),
              (std::vector<std::string>{"Photos/", "Photos/2024/", "Photos/2024/dog.jpg", "Photos/cat.jpg"}));
    const auto again = compressFileItems({photos});
    EXPECT_EQ(again.created, (std::vector<fs::path>{f.root() / "Photos copy.zip"}));
    // Several items make one "Archive.zip" beside the first, each at the archive's top.
    const auto a = f.file("a.txt");
    const auto b = f.file("sub/b.txt");
    const auto several = compressFileItems({a, b});
    EXPECT_EQ(several.created, (std::vector<fs::path>{f.root() / "Archive.zip"}));
    EXPECT_EQ(zipEntries(f.root() / "Archive.zip"), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(DockFolderCompress, WorksInAPrivateFolderItRemovesWhateverHappens) {
    FixtureFolder f;
    const auto workRoot = f.folder("work");
    const auto a = f.file("a.txt");
    RecordingArchiver archiver;
    compressFileItems({a}, archiver, workRoot);
    EXPECT_EQ(archiver.workMode, 0700u);
    EXPECT_EQ(archiver.inputs, (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(archiver.folder.filename(), "Inputs");
    EXPECT_EQ(entriesIn(workRoot), 0u);

    archiver.fails = true;
    try {
        compressFileItems({a}, archiver, workRoot);
        ADD_FAILURE() << "a refused archive was reported as made";
    } catch (const DockFolderFileFailure& failure) {
        EXPECT_EQ(failure.message(),
                  "The archive could not be created. Check that every selected item is readable.");
    }
    EXPECT_EQ(entriesIn(workRoot), 0u);
    EXPECT_FALSE(fs::exists(f.root() / "a copy.zip"));

    // Items that cannot be copied in are named, one line each, and nothing is archived.
    const auto pipe = f.root() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    try {
        compressFileItems({pipe, f.file("b.txt")}, archiver, workRoot);
        ADD_FAILURE() << "an item that cannot be copied was archived";
    } catch (const DockFolderFileFailure& failure) {
        EXPECT_EQ(failure.message(), "pipe: Operation not supported");
    }
    EXPECT_EQ(entriesIn(workRoot), 0u);
    // The plan's own refusals come through unchanged.
    EXPECT_THROW(compressFileItems({f.root() / "missing"}, archiver, workRoot), DockFolderFileFailure);
    EXPECT_EQ(entriesIn(workRoot), 0u);

    archiver.folder.clear();
    EXPECT_TRUE(compressFileItems({}, archiver, workRoot).empty());
    EXPECT_TRUE(archiver.folder.empty());
}

TEST(DockFolderCompress, TheWorkingCopyIsInThisUsersOwnRuntimeFolder) {
    FixtureFolder f;
    RecordingArchiver archiver;
    compressFileItems({f.file("a.txt")}, archiver);
    const auto runtime = platform::Paths::privateRuntimeFolder();
    ASSERT_TRUE(runtime);
    EXPECT_EQ(archiver.folder.parent_path().parent_path(), *runtime);
    EXPECT_EQ(archiver.workMode, 0700u);
    EXPECT_FALSE(fs::exists(archiver.folder.parent_path()));
}

// The Trash as the desktop's file manager lists it (gio, through gvfs on a session bus of its own).
std::string trashListing() {
    const auto listed = testing::runProgram("dbus-run-session", {"--", "gio", "trash", "--list"});
    return listed.ran && listed.exitCode == 0 ? listed.out : std::string("(no listing)");
}

TEST(DockFolderTrash, AFolderAndAFileInItBothReachTheTrash) {
    FixtureFolder f;
    const auto album = f.folder("Album");
    const auto photo = f.file("Album/photo.png");
    const auto result = trashFileItems({album, photo});
    EXPECT_TRUE(result.failures.empty()) << (result.failures.empty() ? "" : result.failures[0]);
    EXPECT_EQ(result.removed, (std::set<std::string>{album.string(), photo.string()}));
    EXPECT_FALSE(fs::exists(album));
    const std::string listing = trashListing();
    if (listing == "(no listing)") GTEST_SKIP() << "gio cannot list the Trash here (gvfs is not installed)";
    EXPECT_NE(listing.find(photo.string()), std::string::npos) << listing;
    EXPECT_NE(listing.find(album.string()), std::string::npos) << listing;

    const auto missing = trashFileItems({f.root() / "never.txt"});
    ASSERT_EQ(missing.failures.size(), 1u);
    EXPECT_EQ(missing.failures[0].rfind("never.txt: ", 0), 0u) << missing.failures[0];
    EXPECT_TRUE(missing.removed.empty());
}

}  // namespace
}  // namespace wharfside
