/*
 * Runs copying, hard-linking and moving of files and folders on a real disk, and then the opening
 * and emptying of folders that belong to the program. The helpers first build a reference file
 * with a tag, an access list, a mode and an old time, and read those properties back through plain
 * system calls, so the results do not rest on the code under test. Tests compare source with
 * target, count allocated blocks, or listen to folder events while a copy runs. Each test works in
 * a temporary folder, and checks that need holes, a second file system or root rights are skipped
 * where those are lacking.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "../support/MemoryFolder.h"
#include "TestSupport.h"
#include "platform/FileCopy.h"
#include "platform/OwnFolder.h"

namespace wharfside::platform {
namespace {

namespace fs = std::filesystem;
using wharfside::testing::entryNames;
using wharfside::testing::MemoryFolder;
using wharfside::testing::permissionBits;
using wharfside::testing::readText;
using wharfside::testing::TempFolder;
using wharfside::testing::writeText;

constexpr const char* kTags = "user.xdg.tags";
constexpr const char* kAccessList = "system.posix_acl_access";

// Reads the attribute of a link itself, not of what it points to. Every failure becomes nullopt:
// an absent attribute, a file system without attributes, or a value longer than the 512-byte
// buffer. Two files that both lack the attribute therefore compare equal, so the check that
// setting it worked belongs where the file is made.
std::optional<std::string> attribute(const fs::path& file, const char* name) {
    char value[512];
    const ssize_t length = ::lgetxattr(file.c_str(), name, value, sizeof value);
    if (length < 0) return std::nullopt;
    return std::string(value, static_cast<std::size_t>(length));
}

// An access list as the kernel stores it: owner rw, user 12345 r, group r, mask r, others none.
std::string accessList() {
    // Builds 44 bytes in all: a 4-byte header and five entries of 2 + 2 + 4 bytes. That fits well
    // inside the buffer that attribute() reads into.
    std::string bytes;
    const auto put32 = [&](std::uint32_t value) { bytes.append(reinterpret_cast<const char*>(&value), 4); };
    const auto put16 = [&](std::uint16_t value) { bytes.append(reinterpret_cast<const char*>(&value), 2); };
    const auto entry = [&](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
        put16(tag);
        put16(permissions);
        put32(id);
    };
    put32(2);
    // The permission digits are those of a mode: 6 is read and write, 4 is read, 0 is nothing.
    // Entries that name no particular user carry an id of all ones; 12345 is the one real id in
    // the list.
    entry(0x01, 6, ~0u);
    entry(0x02, 4, 12345);
    entry(0x04, 4, ~0u);
    entry(0x10, 4, ~0u);
    entry(0x20, 0, ~0u);
    return bytes;
}

// Gives the disk space taken, not the length. st_blocks counts units of 512 bytes whatever the
// file system's own block size, so 8 blocks are 4096 bytes, and a hole adds nothing.
std::int64_t allocatedBytes(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return static_cast<std::int64_t>(info.st_blocks) * 512;
}

// Uses lstat, so a link reports its own time. The fraction of a second is dropped, which is enough
// for the whole-second times set below.
std::int64_t modificationSeconds(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
    return info.st_mtim.tv_sec;
}

// Sets the access time along with the modification time. A failed ASSERT here leaves only this
// helper; the calling test is marked as failed but runs on.
void setModificationSeconds(const fs::path& file, std::int64_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << file;
}

// A file with what a copy must keep: content, a tag, an access list, a mode and an old time.
fs::path taggedFile(const fs::path& file) {
    // The content is written first because a later write would replace the old time with the
    // current one.
    writeText(file, "report");
    EXPECT_EQ(::setxattr(file.c_str(), kTags, "a,b", 3, 0), 0) << std::strerror(errno);
    // The mode set after this list agrees with it: with a mask present, chmod changes the owner,
    // mask and others entries, and 0640 gives them 6, 4 and 0, the values they already have.
    const std::string list = accessList();
    EXPECT_EQ(::setxattr(file.c_str(), kAccessList, list.data(), list.size(), 0), 0) << std::strerror(errno);
    ::chmod(file.c_str(), 0640);
    setModificationSeconds(file, 1'000'000'000);
    return file;
}

// The tag and the time are compared with the constants that taggedFile() sets, the rest with the
// original itself, so the original has to come from taggedFile(). The checks are EXPECTs, so one
// run reports every property that was lost.
void expectKeptFrom(const fs::path& original, const fs::path& copy) {
    EXPECT_EQ(readText(copy), readText(original));
    EXPECT_EQ(attribute(copy, kTags), std::optional<std::string>("a,b")) << copy;
    EXPECT_EQ(attribute(copy, kAccessList), attribute(original, kAccessList)) << copy;
    EXPECT_EQ(permissionBits(copy), permissionBits(original)) << copy;
    EXPECT_EQ(modificationSeconds(copy), 1'000'000'000) << copy;
}

// A folder of its own on the memory file system, for moves that cross file systems.
std::error_code copyError(const FileLocation& source, const FileLocation& target,
                          FileCopyOptions options = {}) {
    // Turns the thrown error into a value that a table of cases can compare. Anything other than a
    // std::system_error passes through and fails the test.
    try {
        copyFileItem(source, target, options);
    } catch (const std::system_error& error) {
        return error.code();
    }
    // A default error_code, value 0, stands for success, so a case that expects an error fails
    // when the copy goes through.
    return {};
}

TEST(FileCopy, ACopyKeepsDataTagsAccessListsModeAndTimes) {
    TempFolder temp;
    const auto original = taggedFile(temp / "Report.txt");
    // A folder holding it, a link and a nested folder, all copied alike.
    const auto folder = temp / "Work";
    fs::create_directories(folder / "nested");
    // Only the content is relied on from this standard library copy; the tag, the time and the
    // mode are set on the new file by hand in the lines that follow.
    fs::copy_file(original, folder / "nested" / "inside.txt");
    ASSERT_EQ(::setxattr((folder / "nested" / "inside.txt").c_str(), kTags, "a,b", 3, 0), 0);
    setModificationSeconds(folder / "nested" / "inside.txt", 1'000'000'000);
    ::chmod((folder / "nested" / "inside.txt").c_str(), 0640);
    // The link text is relative. Copied as it stands, it leads to the file inside the copied
    // folder; a resolved path would lead back into the source.
    fs::create_symlink("nested/inside.txt", folder / "shortcut");
    ASSERT_EQ(::setxattr(folder.c_str(), kTags, "a,b", 3, 0), 0);

    copyFileItem(original, temp / "Report copy.txt");
    expectKeptFrom(original, temp / "Report copy.txt");

    copyFileItem(folder, temp / "Work copy");
    EXPECT_EQ(attribute(temp / "Work copy", kTags), std::optional<std::string>("a,b"));
    EXPECT_EQ(readText(temp / "Work copy" / "nested" / "inside.txt"), "report");
    EXPECT_EQ(attribute(temp / "Work copy" / "nested" / "inside.txt", kTags),
              std::optional<std::string>("a,b"));
    EXPECT_EQ(modificationSeconds(temp / "Work copy" / "nested" / "inside.txt"), 1'000'000'000);
    EXPECT_TRUE(fs::is_symlink(temp / "Work copy" / "shortcut"));
    EXPECT_EQ(fs::read_symlink(temp / "Work copy" / "shortcut"), "nested/inside.txt");

    // Through a folder open as a descriptor, the way the program's own folders are filled.
    const OwnFolder own = OwnFolder::open(temp / "own", true);
    // The target here is a pair of an open folder's descriptor and a name in it, so the folder's
    // path is not looked up again. The folder object is a named local and outlives the copy that
    // uses its descriptor.
    copyFileItem(original, {own.descriptor(), "stored.txt"});
    expectKeptFrom(original, temp / "own" / "stored.txt");
}

TEST(FileCopy, HolesStayHoles) {
    TempFolder temp;
    const auto sparse = temp / "disk.img";
    {
        const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        // Data at the start, in the middle and at the end of 1 GiB of holes.
        for (const off_t at : {off_t(0), off_t(512) << 20, (off_t(1) << 30) - 4})
            ASSERT_EQ(::pwrite(fd, "data", 4, at), 4);
        ::close(fd);
    }
    // Twelve bytes in three places need a few blocks, while a file filled with zeros would take 1
    // GiB, so 1 MiB parts the two clearly. If the source itself has no holes, the same limit says
    // nothing about the copy and the test is skipped.
    if (allocatedBytes(sparse) > (1 << 20)) GTEST_SKIP() << "this file system keeps no holes";
    const auto copy = temp / "disk copy.img";
    copyFileItem(sparse, copy);
    // The last write began 4 bytes before 1,073,741,824, so both lengths are exactly 1 GiB. Length
    // and allocation are checked apart because either can be right while the other is wrong.
    EXPECT_EQ(fs::file_size(copy), fs::file_size(sparse));
    EXPECT_LT(allocatedBytes(copy), 1 << 20);
    const int fd = ::open(copy.c_str(), O_RDONLY);
    char read[4] = {};
    // Reads at the middle and at the end show that the data kept its offsets and was not moved
    // together when the holes were passed over.
    EXPECT_EQ(::pread(fd, read, 4, off_t(512) << 20), 4);
    EXPECT_EQ(std::string(read, 4), "data");
    EXPECT_EQ(::pread(fd, read, 4, (off_t(1) << 30) - 4), 4);
    EXPECT_EQ(std::string(read, 4), "data");
    ::close(fd);

    // A file that ends in a hole keeps its length.
    const auto tail = temp / "tail.img";
    writeText(tail, "x");
    // Grows a one-byte file to 67,108,864 bytes with no data after the first byte. A copy that
    // only wrote the data it found would end after that byte, so the length has to be set as well.
    ASSERT_EQ(::truncate(tail.c_str(), 64 << 20), 0);
    copyFileItem(tail, temp / "tail copy.img");
    EXPECT_EQ(fs::file_size(temp / "tail copy.img"), 64u << 20);
    EXPECT_LT(allocatedBytes(temp / "tail copy.img"), 1 << 20);
}

TEST(FileCopy, RefusesWhatIsNoDocumentAndReplacesNothing) {
    TempFolder temp;
    const auto pipe = temp / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directories(temp / "Box");
    writeText(temp / "Box" / "a.txt", "a");
    // The folder also holds an ordinary file, so part of the copy may already exist when the pipe
    // is met and has to be cleared away.
    ASSERT_EQ(::mkfifo((temp / "Box" / "z-pipe").c_str(), 0600), 0);
    writeText(temp / "taken.txt", "keep me");

    struct Case {
        const char* what;
        fs::path source;
        fs::path target;
        std::errc error;
    } cases[] = {
        // A pipe is refused without being opened: opening it would wait for a writer.
        {"a pipe", pipe, temp / "pipe copy", std::errc::not_supported},
        // A folder with a pipe deep inside: refused, and what was made so far is removed.
        {"a folder holding a pipe", temp / "Box", temp / "Box copy", std::errc::not_supported},
        {"an existing target", temp / "Box" / "a.txt", temp / "taken.txt", std::errc::file_exists},
        {"a missing source", temp / "gone.txt", temp / "gone copy.txt", std::errc::no_such_file_or_directory},
    };
    for (const auto& c : cases) {
        // Comparing two error_code objects compares their categories too. make_error_code gives
        // the generic category, so an equal number in the system category would not pass.
        EXPECT_EQ(copyError(c.source, c.target), std::make_error_code(c.error)) << c.what;
        if (c.error != std::errc::file_exists) {
            // symlink_status looks at the name itself, so even a dangling link left behind would
            // be noticed. The case with an existing target is left out because its name was there
            // before; its content is checked after the loop.
            EXPECT_FALSE(fs::exists(fs::symlink_status(c.target))) << c.what;
        }
    }
    EXPECT_EQ(readText(temp / "taken.txt"), "keep me");
}

// What the target's folder saw of one copy: each name made in it, and each name a rename gave.
struct FolderEvents {
    std::vector<std::string> created;
    std::vector<std::string> renamedTo;
};
// Runs the copy with a watch on the folder and returns what the kernel queued meanwhile. The watch
// has to stand before copy() starts, or the first names would be missed. It covers the folder's
// direct entries, not what is made deeper down, so a whole copied tree shows up as one created
// name.
template <class Copy>
FolderEvents watchWhile(const fs::path& folder, Copy copy) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    copy();
    FolderEvents events;
    // A read returns whole events, and the buffer is read in place as inotify_event, hence the
    // alignment. The descriptor does not block, so read fails once the queue is empty and that
    // ends the loop.
    alignas(inotify_event) char buffer[16384];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // An event about the watched folder itself has no name and a len of 0. Otherwise the
            // name is padded with zero bytes, and reading it as a C string drops them.
            const std::string name = event->len ? event->name : "";
            (event->mask & IN_CREATE ? events.created : events.renamedTo).push_back(name);
            // Events differ in length: with a 16-byte header and a len of 16, the next one starts
            // 32 bytes further on.
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    return events;
}

TEST(FileCopy, TheTargetsNameIsGivenOnlyToAWholeCopy) {
    TempFolder temp;
    writeText(temp / "from" / "report.pdf", std::string(1 << 20, 'r'));
    writeText(temp / "from" / "Box" / "inner" / "a.txt", "a");
    fs::create_directories(temp / "to");
    const struct {
        const char* what;
        fs::path source;
        std::string target;
    } cases[] = {{"a file", temp / "from" / "report.pdf", "report.pdf"},
                 {"a folder", temp / "from" / "Box", "Box"}};
    // Each call to watchWhile() opens a queue of its own, so the events of the first case cannot
    // appear in the second.
    for (const auto& c : cases) {
        const FolderEvents events =
            watchWhile(temp / "to", [&] { copyFileItem(c.source, temp / "to" / c.target); });
        // Made under a private name, then renamed: a copy cut off part way never stands under the name.
        ASSERT_EQ(events.created.size(), 1u) << c.what;
        EXPECT_TRUE(events.created[0].starts_with(kPartialCopyPrefix)) << c.what << ": " << events.created[0];
        EXPECT_EQ(events.renamedTo, std::vector<std::string>{c.target}) << c.what;
    }
    // Exactly these two names also means that no partial name was left behind.
    EXPECT_EQ(entryNames(temp / "to"), (std::vector<std::string>{"Box", "report.pdf"}));
    EXPECT_EQ(readText(temp / "to" / "report.pdf"), std::string(1 << 20, 'r'));
    EXPECT_EQ(readText(temp / "to" / "Box" / "inner" / "a.txt"), "a");
}

TEST(FileCopy, ALinkIsCopiedAsALinkUnlessItsTargetIsWanted) {
    TempFolder temp;
    writeText(temp / "real.txt", "the content");
    fs::create_symlink(temp / "real.txt", temp / "link.txt");
    copyFileItem(temp / "link.txt", temp / "as link");
    EXPECT_TRUE(fs::is_symlink(temp / "as link"));
    copyFileItem(temp / "link.txt", temp / "as content", {.followTopLink = true});
    EXPECT_FALSE(fs::is_symlink(temp / "as content"));
    // The real file is removed before the read, so the content can only come from data that the
    // copy holds itself.
    fs::remove(temp / "real.txt");
    EXPECT_EQ(readText(temp / "as content"), "the content");
}

TEST(FileCopy, LinkingGivesFilesASecondNameAndMakesFoldersAnew) {
    TempFolder temp;
    writeText(temp / "report.pdf", "the report");
    fs::create_directories(temp / "Box" / "inner");
    writeText(temp / "Box" / "inner" / "a.txt", "a");
    copyFileItem(temp / "report.pdf", temp / "offered.pdf", {.linkFiles = true});
    copyFileItem(temp / "Box", temp / "Box offered", {.linkFiles = true});
    // Returns the inode number and the count of names. Equal inode numbers mean the same file only
    // within one file system, which holds here because everything lies in one temporary folder.
    const auto inode = [](const fs::path& file) {
        struct stat info {};
        EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
        return std::pair(info.st_ino, info.st_nlink);
    };
    // The same data under a second name: nothing copied, no room taken.
    EXPECT_EQ(inode(temp / "offered.pdf").first, inode(temp / "report.pdf").first);
    // One name for the report itself and one for the offered file.
    EXPECT_EQ(inode(temp / "report.pdf").second, 2u);
    EXPECT_EQ(inode(temp / "Box offered" / "inner" / "a.txt").first,
              inode(temp / "Box" / "inner" / "a.txt").first);
    // A folder cannot be given a second name the way a file can, so it is made anew and only the
    // files inside are shared.
    EXPECT_NE(inode(temp / "Box offered" / "inner").first, inode(temp / "Box" / "inner").first);
    EXPECT_EQ(readText(temp / "offered.pdf"), "the report");
    // Nothing is replaced by a link either.
    EXPECT_EQ(copyError(temp / "report.pdf", temp / "offered.pdf", {.linkFiles = true}),
              std::make_error_code(std::errc::file_exists));
}

TEST(FileCopy, AMoveAcrossFileSystemsIsCompleteBeforeTheSourceGoes) {
    MemoryFolder memory;
    if (!memory.path()) GTEST_SKIP() << "no memory file system here";
    TempFolder temp;
    const auto original = taggedFile(*memory.path() / "Report.txt");
    if (!attribute(original, kTags)) GTEST_SKIP() << "the memory file system takes no user attributes";
    struct stat source {
    }, target{};
    ASSERT_EQ(::stat(memory.path()->c_str(), &source), 0);
    ASSERT_EQ(::stat(temp.path().c_str(), &target), 0);
    // On a single device a plain rename could do the move, and the copy followed by removal would
    // not be tested.
    if (source.st_dev == target.st_dev) GTEST_SKIP() << "the test folder is on the memory file system";

    // Read before the move, because the source is gone afterwards and cannot be asked.
    const std::string before = *attribute(original, kAccessList);
    moveFileItem(original, temp / "Report.txt");
    EXPECT_FALSE(fs::exists(original));
    EXPECT_EQ(readText(temp / "Report.txt"), "report");
    EXPECT_EQ(attribute(temp / "Report.txt", kTags), std::optional<std::string>("a,b"));
    EXPECT_EQ(attribute(temp / "Report.txt", kAccessList), before);
    EXPECT_EQ(modificationSeconds(temp / "Report.txt"), 1'000'000'000);

    // A move that cannot complete leaves the source where it was.
    ASSERT_EQ(::mkfifo((*memory.path() / "pipe").c_str(), 0600), 0);
    fs::create_directories(*memory.path() / "Box");
    writeText(*memory.path() / "Box" / "a.txt", "a");
    ASSERT_EQ(::mkfifo((*memory.path() / "Box" / "pipe").c_str(), 0600), 0);
    // The pipe inside cannot be copied, so the move throws. The file beside it must still be in
    // the source, and the target name must not remain.
    EXPECT_THROW(moveFileItem(*memory.path() / "Box", temp / "Box"), std::system_error);
    EXPECT_EQ(readText(*memory.path() / "Box" / "a.txt"), "a");
    EXPECT_FALSE(fs::exists(temp / "Box"));
    // A taken name is never replaced, on one file system or across two.
    writeText(temp / "taken.txt", "keep me");
    writeText(*memory.path() / "taken.txt", "new");
    EXPECT_THROW(moveFileItem(*memory.path() / "taken.txt", temp / "taken.txt"), std::system_error);
    EXPECT_EQ(readText(temp / "taken.txt"), "keep me");
    EXPECT_EQ(readText(*memory.path() / "taken.txt"), "new");
}

TEST(OwnFolder, RefusesALinkOrAFileInItsPlaceAndTouchesNothingThere) {
    TempFolder temp;
    fs::create_directories(temp / "precious");
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeText(temp / "precious" / name, name);
    fs::create_symlink(temp / "precious", temp / "Trash");
    writeText(temp / "Plain", "not a folder");

    // A link is refused whether or not creating is allowed: the create flag must not lead to the
    // link being replaced or followed.
    struct Case {
        fs::path folder;
        bool create;
        UnsafeFolderError::Kind kind;
    } cases[] = {{temp / "Trash", false, UnsafeFolderError::Kind::link},
                 {temp / "Trash", true, UnsafeFolderError::Kind::link},
                 {temp / "Plain", true, UnsafeFolderError::Kind::notFolder}};
    for (const auto& c : cases) {
        try {
            // The call is expected to throw, so the line after it runs only when a folder was
            // wrongly accepted.
            OwnFolder::open(c.folder, c.create);
            ADD_FAILURE() << c.folder << " was taken for a folder of the program's own";
        } catch (const UnsafeFolderError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.folder;
            // The message has to name the folder, so that whoever reads it can tell which path was
            // refused.
            EXPECT_NE(std::string(error.what()).find(c.folder.string()), std::string::npos) << error.what();
        }
    }
    // The folder behind the link keeps its entries, and the link itself stays: refusing does not
    // mean replacing.
    EXPECT_EQ(entryNames(temp / "precious"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_TRUE(fs::is_symlink(temp / "Trash"));

    // Giving a folder to another user takes root rights, so the check of the owner runs only as
    // root and is passed over otherwise.
    if (wharfside::testing::isRoot()) {
        fs::create_directories(temp / "Theirs");
        wharfside::testing::handToUnprivilegedUser(temp / "Theirs");
        try {
            OwnFolder::open(temp / "Theirs");
            ADD_FAILURE() << "another user's folder was taken";
        } catch (const UnsafeFolderError& error) {
            EXPECT_EQ(error.kind(), UnsafeFolderError::Kind::foreignOwner);
        }
    }
}

TEST(OwnFolder, IsKeptPrivateAndRemovesEntriesWithoutFollowingLinks) {
    TempFolder temp;
    // Both levels are missing at first, so opening with the create flag also makes the parent.
    const OwnFolder made = OwnFolder::open(temp / "made" / "here", true);
    EXPECT_EQ(permissionBits(temp / "made" / "here"), 0700u);
    fs::create_directories(temp / "loose");
    ::chmod((temp / "loose").c_str(), 0777);
    // An existing folder is tightened on opening: 0777 becomes 0700 even though nothing is
    // created.
    const OwnFolder loose = OwnFolder::open(temp / "loose");
    EXPECT_EQ(permissionBits(temp / "loose"), 0700u);

    // An entry holding a link to a folder outside, and a read-only folder of its own.
    fs::create_directories(temp / "outside");
    writeText(temp / "outside" / "keep.txt", "keep");
    // Once this folder is set to 0500, an ordinary user cannot unlink the file in it. Removing the
    // entry therefore has to make the folder writable first.
    fs::create_directories(temp / "loose" / "entry" / "locked");
    writeText(temp / "loose" / "entry" / "locked" / "x.txt", "x");
    ::chmod((temp / "loose" / "entry" / "locked").c_str(), 0500);
    fs::create_symlink(temp / "outside", temp / "loose" / "entry" / "to-outside");
    fs::create_symlink(temp / "outside", temp / "loose" / "bare-link");

    EXPECT_TRUE(loose.hasEntry("bare-link"));
    loose.removeEntry("entry");
    // Here the entry itself is a link, so the link goes and the folder it points to keeps its
    // file.
    loose.removeEntry("bare-link");
    EXPECT_TRUE(loose.entryNames().empty());
    EXPECT_EQ(readText(temp / "outside" / "keep.txt"), "keep");
    try {
        loose.removeEntry("entry");
        ADD_FAILURE() << "a missing entry was removed";
    } catch (const std::system_error& error) {
        // Comparing with a std::errc goes through an error condition, so a code from the generic
        // or the system category matches, unlike the comparison of two codes in the copy tests.
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
}

}  // namespace
}  // namespace wharfside::platform
