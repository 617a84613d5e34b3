/*
 * Moves real files and folders into the own trash, then restores, deletes or empties them and
 * looks at what is left on disk. The record returned by moveToTrash links the steps: it carries
 * the stored name and the original path, and restore and deletePermanently are given nothing else.
 * Refusals and failures are checked for what they leave untouched as well as for their error.
 * Every test builds its own TrashFolders, so none relies on another. Checks that need user
 * attributes, an ordinary user or a second file system are left out where the machine does not
 * offer them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TrashTestSupport.h"
#include "widgets/trash/TrashFileManager.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

// The value `getfattr` prints of the original-path attribute; nothing when it has none.
std::optional<std::string> originalPathAttribute(const fs::path& path) {
    // The attribute is read with a separate program, so the test does not rely on the manager's
    // own way of reading it.
    QProcess getfattr;
    // With --only-values the output is the bare value, without the attribute's name or a line end,
    // and can be compared with the path as it is.
    getfattr.start("getfattr", {"--only-values", "--absolute-names", "-n", "user.com.wharfside.originalPath",
                                QString::fromStdString(path.string())});
    // A missing program, a timeout and a missing attribute all give nothing, and a comparison with
    // the expected path then fails.
    if (!getfattr.waitForFinished(20000) || getfattr.exitCode() != 0) return std::nullopt;
    return getfattr.readAllStandardOutput().toStdString();
}

// Names of the direct entries only, hidden ones included. A directory is listed in no fixed order,
// so they are sorted to make comparisons stable.
std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TrashFileManager, ItemsMoveInUnderTheirNameAndIdWithTheirOriginalPathInAnAttribute) {
    TrashFolders f;
    TrashFileManager manager(f.support, f.clock);
    EXPECT_EQ(manager.trashFolderURL(), f.support / "Trash");
    // Asked once for the file system the trash is on; without user attributes there, the items
    // must still move and only the attribute check is dropped.
    const bool attributes = userAttributesWork(manager.trashFolderURL());
    fs::create_directories(f.files / "Project" / "src");
    f.write("Project/src/main.cpp", "int main() {}");

    const struct {
        std::string name;
        std::string contents;  // empty: a folder
        // The name is split at its last dot and the id goes between the parts: Report.final.pdf is
        // stored as Report.final_ID.pdf, and Makefile, which has no dot, as Makefile_ID.
        std::string base;
        std::string extension;
        std::string type;
    } cases[] = {
        {"Report.final.pdf", "%PDF-1.4 body", "Report.final", ".pdf", "application/pdf"},
        {"Makefile", "all:\n\ttrue\n", "Makefile", "", "text/x-makefile"},
        {"notes.txt", "first", "notes", ".txt", "text/plain"},
        {"Project", "", "Project", "", "inode/directory"},
    };
    for (const auto& one : cases) {
        const fs::path original = one.contents.empty() ? f.files / one.name : f.write(one.name, one.contents);
        const TrashedFileMetadata record = manager.moveToTrash(original);
        EXPECT_EQ(record.trashedFileName, one.base + "_" + record.id.toString() + one.extension) << one.name;
        EXPECT_EQ(record.fileName, one.name);
        EXPECT_EQ(record.originalPath, original.string());
        // For a folder the contents are empty here, so the expected size is 0 even though Project
        // holds a file: sizes of folders are not added up.
        EXPECT_EQ(record.fileSize, static_cast<std::int64_t>(one.contents.size())) << one.name;
        // The value "none" stands in for a missing type, so that shows as a plain mismatch.
        EXPECT_EQ(record.fileType.value_or("none"), one.type) << one.name;
        EXPECT_FALSE(record.fileIcon);
        // The manager takes the date from the fixture's clock, which does not move by itself, so
        // it can be compared exactly.
        EXPECT_EQ(record.trashedDate, f.clock.now());
        EXPECT_FALSE(fs::exists(original)) << one.name;
        const fs::path stored = manager.trashFolderURL() / record.trashedFileName;
        // For a folder, a file two levels down is read, which shows that the whole tree came
        // along.
        const fs::path sample = one.contents.empty() ? stored / "src" / "main.cpp" : stored;
        EXPECT_EQ(TrashFolders::read(sample), one.contents.empty() ? "int main() {}" : one.contents);
        if (attributes) {
            EXPECT_EQ(originalPathAttribute(stored), original.string()) << one.name;
        }
    }

    // Two items of one name never meet.
    const TrashedFileMetadata again = manager.moveToTrash(f.write("notes.txt", "second"));
    EXPECT_EQ(TrashFolders::read(manager.trashFolderURL() / again.trashedFileName), "second");
    // The four cases and the second notes.txt: the id in the stored name keeps the two of that
    // name apart.
    EXPECT_EQ(entriesOf(manager.trashFolderURL()).size(), 5u);
}

TEST(TrashFileManager, TrashingWhatDoesNotExistFailsAndMovesNothing) {
    TrashFolders f;
    TrashFileManager manager(f.support, f.clock);
    EXPECT_THROW(manager.moveToTrash(f.files / "missing.txt"), std::system_error);
    // The failed move must not leave a half-made entry behind either.
    EXPECT_TRUE(entriesOf(manager.trashFolderURL()).empty());
}

// A number is put before the extension and rises until a name is free: with Report.pdf and Report
// 1.pdf taken, the item comes back as Report 2.pdf.
TEST(TrashFileManager, RestoringPutsTheItemBackUnderTheFirstFreeNameWithItsAttribute) {
    const struct {
        std::string name;
        std::vector<std::string> taken;
        std::string restoredAs;
    } cases[] = {
        {"Report.pdf", {}, "Report.pdf"},
        {"Report.pdf", {"Report.pdf"}, "Report 1.pdf"},
        {"Report.pdf", {"Report.pdf", "Report 1.pdf"}, "Report 2.pdf"},
        {"Makefile", {"Makefile"}, "Makefile 1"},
    };
    for (const auto& one : cases) {
        // New folders for each case; files left by an earlier one would count as taken names.
        TrashFolders f;
        TrashFileManager manager(f.support, f.clock);
        const bool attributes = userAttributesWork(manager.trashFolderURL());
        // The item has to be trashed before the taken names are written, since the first of them
        // can be its own name.
        const TrashedFileMetadata record = manager.moveToTrash(f.write(one.name, "trashed"));
        for (const auto& name : one.taken) f.write(name, "kept " + name);

        manager.restore(record);
        EXPECT_EQ(TrashFolders::read(f.files / one.restoredAs), "trashed") << one.restoredAs;
        for (const auto& name : one.taken)
            EXPECT_EQ(TrashFolders::read(f.files / name), "kept " + name) << "never replaced";
        EXPECT_TRUE(entriesOf(manager.trashFolderURL()).empty()) << one.restoredAs;
        if (attributes) {
            // The attribute keeps the path the item was trashed from, even when it now has a
            // numbered name.
            EXPECT_EQ(originalPathAttribute(f.files / one.restoredAs), record.originalPath);
        }
    }
}

TEST(TrashFileManager, RestoringIntoARemovedFolderFailsAndKeepsTheItem) {
    TrashFolders f;
    TrashFileManager manager(f.support, f.clock);
    const TrashedFileMetadata record = manager.moveToTrash(f.write("gone/Report.pdf", "kept"));
    // Restoring does not make the parent folder again; without it the call is refused before the
    // stored item is touched.
    fs::remove_all(f.files / "gone");
    try {
        manager.restore(record);
        ADD_FAILURE() << "restored into a missing folder";
    } catch (const TrashError& error) {
        EXPECT_EQ(error.kind(), TrashError::Kind::originalDirectoryNotFound);
        EXPECT_EQ(std::string(error.what()),
                  "Original directory no longer exists: " + (f.files / "gone").string());
    }
    EXPECT_EQ(TrashFolders::read(manager.trashFolderURL() / record.trashedFileName), "kept");

    // A stored item that went missing is the move's error.
    fs::create_directories(f.files / "gone");
    fs::remove(manager.trashFolderURL() / record.trashedFileName);
    EXPECT_THROW(manager.restore(record), std::system_error);
    EXPECT_THROW(manager.deletePermanently(record), std::system_error);
}

// Every case starts from a valid record and spoils one field, so the refusal can only come from
// that field. The victim files lie where the bad names would lead, for example ../victim from
// support/Trash to support/victim.
TEST(TrashFileManager, ARecordReachingOutsideTheTrashIsNeverActedOn) {
    TrashFolders f;
    TrashFileManager manager(f.support, f.clock);
    const TrashedFileMetadata real = manager.moveToTrash(f.write("real.txt", "real"));
    f.write("victim", "victim");
    platform::writeFileAtomically(f.support / "victim", "victim");
    fs::create_directories(manager.trashFolderURL() / "sub");
    platform::writeFileAtomically(manager.trashFolderURL() / "sub" / "victim", "victim");

    // The stored name must be one direct entry of the trash. That rules out sub/victim, although
    // it lies inside, as well as an empty name, a dot and two dots. The last three cases have a
    // good stored name and an original path that is relative, the root, or ends in two dots.
    const struct {
        std::string trashedFileName;
        std::string originalPath;
    } cases[] = {
        {"../victim", (f.files / "out.txt").string()},
        {"../../files/victim", (f.files / "out.txt").string()},
        {"sub/victim", (f.files / "out.txt").string()},
        {"..", (f.files / "out.txt").string()},
        {".", (f.files / "out.txt").string()},
        {"", (f.files / "out.txt").string()},
        {real.trashedFileName, "files/out.txt"},
        {real.trashedFileName, "/"},
        {real.trashedFileName, (f.files / "..").string()},
    };
    for (const auto& one : cases) {
        TrashedFileMetadata record = real;
        record.trashedFileName = one.trashedFileName;
        record.originalPath = one.originalPath;
        EXPECT_FALSE(TrashFileManager::isSafeRecord(record))
            << one.trashedFileName << " " << one.originalPath;
        // Both actions must refuse every case. Deleting does not put anything at the original
        // path, yet a bad one stops it too.
        for (auto act : {&TrashFileManager::restore, &TrashFileManager::deletePermanently}) {
            try {
                (manager.*act)(record);
                ADD_FAILURE() << "acted on " << one.trashedFileName << " " << one.originalPath;
            } catch (const TrashError& error) {
                EXPECT_EQ(error.kind(), TrashError::Kind::unsafeRecord);
            }
        }
    }
    EXPECT_EQ(TrashFolders::read(f.support / "victim"), "victim");
    EXPECT_EQ(TrashFolders::read(f.files / "victim"), "victim");
    EXPECT_EQ(TrashFolders::read(manager.trashFolderURL() / "sub" / "victim"), "victim");
    EXPECT_EQ(TrashFolders::read(manager.trashFolderURL() / real.trashedFileName), "real");
    EXPECT_FALSE(fs::exists(f.files / "out.txt"));
    // The unspoilt record still passes and can be deleted, so the check does not simply refuse
    // everything.
    EXPECT_TRUE(TrashFileManager::isSafeRecord(real));

    manager.deletePermanently(real);
    EXPECT_FALSE(fs::exists(manager.trashFolderURL() / real.trashedFileName));
}

TEST(TrashFileManager, EmptyingRemovesAllButHiddenEntriesAndNamesWhatStayed) {
    TrashFolders f;
    TrashFileManager manager(f.support, f.clock);
    manager.moveToTrash(f.write("a.txt"));
    f.write("folder/inner/b.txt");
    manager.moveToTrash(f.files / "folder");
    // The target does not exist yet, so the link is dangling when it is trashed and has to be
    // moved as a link. The file is written afterwards, so that following the link while emptying
    // would destroy something the last check looks for.
    fs::create_symlink(f.files / "elsewhere.txt", f.files / "link");
    manager.moveToTrash(f.files / "link");
    f.write("elsewhere.txt", "not in the trash");
    platform::writeFileAtomically(manager.trashFolderURL() / ".DS_Store", "hidden");

    // Root removes whatever it likes: the entry that cannot go needs an ordinary user.
    std::string locked;
    if (::geteuid() != 0) {
        f.write("locked/inside.txt");
        const TrashedFileMetadata record = manager.moveToTrash(f.files / "locked");
        locked = record.trashedFileName;
        // Without write permission on the folder, an ordinary user cannot remove the file in it,
        // so the folder stays. The permission is taken away only after the move, because moving a
        // folder to another parent needs it as well.
        fs::permissions(manager.trashFolderURL() / locked, fs::perms::owner_read | fs::perms::owner_exec);
    }

    const TrashEmptyResult result = manager.emptyTrash({});
    // The file, the folder and the link. The hidden entry is kept and, unlike the locked one, is
    // not reported as remaining.
    EXPECT_EQ(result.removed.size(), 3u);
    if (locked.empty()) {
        EXPECT_TRUE(result.remaining.empty());
        EXPECT_EQ(entriesOf(manager.trashFolderURL()), std::vector<std::string>{".DS_Store"});
    } else {
        EXPECT_EQ(result.remaining, std::vector<std::string>{locked});
        EXPECT_EQ(entriesOf(manager.trashFolderURL()), (std::vector<std::string>{".DS_Store", locked}));
        // Gives the permission back so that the temporary folders can be removed at the end.
        fs::permissions(manager.trashFolderURL() / locked, fs::perms::owner_all);
    }
    EXPECT_EQ(TrashFolders::read(f.files / "elsewhere.txt"), "not in the trash")
        << "a link goes, not its file";
}

TEST(TrashFileManager, AnItemOnAnotherFileSystemIsCopiedInAndBack) {
    TrashFolders f;
    TrashFileManager manager(f.support, f.clock);
    // On Linux /dev/shm is normally a file system in memory, apart from the one that holds the
    // temporary folders.
    QTemporaryDir other(QStringLiteral("/dev/shm/wharfside-trash-XXXXXX"));
    struct stat a {
    }, b{};
    // Different device numbers show that there really are two file systems. With only one, a plain
    // rename would do and the test would prove nothing.
    if (!other.isValid() || ::stat(other.path().toLocal8Bit().constData(), &a) != 0 ||
        ::stat(manager.trashFolderURL().c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system to trash from";
    const fs::path folder = fs::path(other.path().toStdString()) / "album";
    fs::create_directories(folder / "disc 1");
    platform::writeFileAtomically(folder / "disc 1" / "track.txt", "music");

    // A rename cannot cross file systems, so the tree has to be copied and the original removed;
    // the checks look for both halves, here and on the way back.
    const TrashedFileMetadata record = manager.moveToTrash(folder);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(TrashFolders::read(manager.trashFolderURL() / record.trashedFileName / "disc 1" / "track.txt"),
              "music");
    manager.restore(record);
    EXPECT_EQ(TrashFolders::read(folder / "disc 1" / "track.txt"), "music");
    EXPECT_TRUE(entriesOf(manager.trashFolderURL()).empty());
}

}  // namespace
}  // namespace wharfside::testing
