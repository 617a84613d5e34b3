/*
 * Exercises the atomic file writer and its companions on real files: replacement, mode, symbolic
 * links, failures, clearing of leftovers, whole-file reads and moving aside. The tests work in a
 * TempFolder of their own, act through the platform functions, then read contents, permission bits
 * and entry names back. Comparing the full list of entry names is what shows that no temporary
 * file stays behind, after a success or a failure. Failures are compared by error code through
 * writeFailure, which turns a thrown std::system_error into a value.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "TestSupport.h"
#include "platform/AtomicFile.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::entryNames;
using wharfside::testing::permissionBits;
using wharfside::testing::readText;
using wharfside::testing::TempFolder;
using wharfside::testing::writeText;

// The error a failed write throws, or nothing when it did not throw.
std::optional<std::error_code> writeFailure(const std::filesystem::path& path, const std::string& contents) {
    try {
        // Only std::system_error becomes a value, which includes
        // std::filesystem::filesystem_error, as it derives from it. An exception of another type
        // passes through and fails the calling test.
        writeFileAtomically(path, contents);
    } catch (const std::system_error& error) {
        return error.code();
    }
    return std::nullopt;
}

TEST(AtomicFile, WritesTheWholeFileAndNothingElse) {
    TempFolder temp;
    const auto path = temp / "docks.json";
    std::string big(1 << 20, 'x');
    // A zero byte inside the 1 MiB text shows up code that treats the contents as a C string: it
    // would stop after 12345 bytes.
    big[12345] = '\0';
    // The order matters, as the same path is written each time. "short" follows a longer text, so
    // bytes left from the earlier version would show, and "" must leave an empty file. The last
    // entry needs its explicit length because it begins with a zero byte.
    const std::string contents[] = {"first version, rather long", "short", "", big,
                                    std::string("\0\xff\n", 3)};
    for (const auto& content : contents) {
        writeFileAtomically(path, content);
        EXPECT_EQ(readText(path), content);
        EXPECT_EQ(permissionBits(path), 0600u);
        EXPECT_EQ(entryNames(temp.path()), std::vector<std::string>{"docks.json"});
    }
}

TEST(AtomicFile, GivesTheRequestedModeWhateverTheUmask) {
    TempFolder temp;
    // With this umask an ordinary creation with 0644 would end as 0600, since 0644 & ~077 is 0600.
    // The umask belongs to the whole process, so it is put back straight after the write.
    const mode_t previous = ::umask(077);
    writeFileAtomically(temp / "shared.json", "{}", 0644);
    ::umask(previous);
    EXPECT_EQ(permissionBits(temp / "shared.json"), 0644u);

    writeText(temp / "loose.json", "old");
    ::chmod((temp / "loose.json").c_str(), 0666);
    // The mode of the replaced file is not carried over: 0666 becomes 0600, the mode given when
    // the caller names none.
    writeFileAtomically(temp / "loose.json", "new");
    EXPECT_EQ(permissionBits(temp / "loose.json"), 0600u);
}

TEST(AtomicFile, MissingFolderFailsWithoutCreatingAnything) {
    TempFolder temp;
    writeText(temp / "plain-file", "x");
    struct Case {
        std::filesystem::path path;
        std::errc error;
    };
    // The parent is missing in the first case and a regular file in the second. The two have
    // different error codes, so a caller can tell them apart.
    const Case cases[] = {
        {temp / "absent" / "docks.json", std::errc::no_such_file_or_directory},
        {temp / "plain-file" / "docks.json", std::errc::not_a_directory},
    };
    for (const auto& c : cases) {
        const auto error = writeFailure(c.path, "data");
        ASSERT_TRUE(error.has_value()) << c.path;
        EXPECT_EQ(*error, std::make_error_code(c.error)) << c.path << ": " << error->message();
    }
    // The one remaining name proves that the writer did not create the folder "absent" to make the
    // write succeed.
    EXPECT_EQ(entryNames(temp.path()), std::vector<std::string>{"plain-file"});
    EXPECT_EQ(readText(temp / "plain-file"), "x");
}

TEST(AtomicFile, FailedReplacementLeavesTheTargetAndNoTemporaryFile) {
    TempFolder temp;
    const auto target = temp / "docks.json";
    // A folder at the target path makes the replacement itself impossible, although its parent is
    // writable. The write must then clear up after itself and leave the folder with its contents.
    std::filesystem::create_directory(target);
    writeText(target / "inside", "kept");
    const auto error = writeFailure(target, "data");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, std::make_error_code(std::errc::is_a_directory)) << error->message();
    EXPECT_EQ(entryNames(temp.path()), std::vector<std::string>{"docks.json"});
    EXPECT_EQ(readText(target / "inside"), "kept");
}

TEST(AtomicFile, ReadOnlyFolderFailsAndKeepsTheOriginal) {
    TempFolder temp;
    const auto folder = temp / "locked";
    std::filesystem::create_directory(folder);
    const auto path = folder / "docks.json";
    // The original is written while the folder still allows it. Mode 0711 on the parent lets
    // another user pass through, and 0500 on the folder then takes away the right to create or
    // rename entries in it.
    writeText(path, "original");
    ::chmod(temp.path().c_str(), 0711);
    testing::handToUnprivilegedUser(folder);
    ::chmod(folder.c_str(), 0500);

    // Root is not held back by permission bits, so the write has to be tried without it for the
    // refusal to happen.
    const auto outcome = testing::runWithoutRoot(folder, [&] {
        const auto error = writeFailure(path, "replacement");
        // An empty optional compares unequal to an error code, so a write that unexpectedly
        // succeeds gives false here, as does a failure for another reason.
        return error == std::make_error_code(std::errc::permission_denied);
    });
    ::chmod(folder.c_str(), 0700);
    // The mode is put back before this early return, so a skipped test also leaves a folder its
    // owner can empty.
    if (outcome == testing::ChildOutcome::unavailable) GTEST_SKIP() << "cannot run as an ordinary user here";
    EXPECT_EQ(outcome, testing::ChildOutcome::passed);
    EXPECT_EQ(readText(path), "original");
    EXPECT_EQ(entryNames(folder), std::vector<std::string>{"docks.json"});
}

TEST(AtomicFile, ASymbolicLinkStaysAndTheFileItLeadsToIsReplaced) {
    TempFolder temp;
    const auto dotfiles = temp / "dotfiles";
    std::filesystem::create_directories(dotfiles);
    struct Case {
        const char* what;
        std::filesystem::path link;  // what the link holds
        std::filesystem::path target;
        std::filesystem::path via;  // a second link in the chain, if any
        bool targetExists = true;
    };
    // Relative link texts are resolved from the folder of the link, not from the working
    // directory. The third case makes a chain: state.json leads to middle.json, which leads to
    // dotfiles/end.json.
    const Case cases[] = {
        {"relative, into another folder", "dotfiles/docks.json", dotfiles / "docks.json", {}},
        {"absolute", dotfiles / "absolute.json", dotfiles / "absolute.json", {}},
        {"through a second link", "middle.json", dotfiles / "end.json", temp / "middle.json"},
        {"to a file not there yet", "dotfiles/new.json", dotfiles / "new.json", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto link = temp / "state.json";
        // Removing a symbolic link removes the link alone, so the target of the previous round
        // stays. In the first round there is nothing to remove, which is no error.
        std::filesystem::remove(link);
        if (!c.via.empty()) std::filesystem::create_symlink(c.target, c.via);
        std::filesystem::create_symlink(c.link, link);
        if (c.targetExists) writeText(c.target, "old");

        writeFileAtomically(link, "new");
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        // The link must hold the same text as before: a relative link may not turn into an
        // absolute one.
        EXPECT_EQ(std::filesystem::read_symlink(link), c.link);
        EXPECT_EQ(readText(c.target), "new");
        // Both folders are searched, because a temporary file could be left beside the link or
        // beside the file it leads to.
        for (const auto& folder : {temp.path(), dotfiles})
            for (const auto& name : entryNames(folder))
                EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    }

    // Links that go round in a loop are refused, and nothing is written.
    std::filesystem::create_symlink("loop-b", temp / "loop-a");
    std::filesystem::create_symlink("loop-a", temp / "loop-b");
    const auto error = writeFailure(temp / "loop-a", "data");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, std::make_error_code(std::errc::too_many_symbolic_link_levels)) << error->message();
}

TEST(AtomicFile, LeftoversOfInterruptedWritesAreRemovedForTheNamedFilesOnly) {
    TempFolder temp;
    const std::vector<std::string> present = {
        "docks.json",
        ".docks.json.tmp-Ab12Cd",     // a write of docks.json cut short
        ".docks.json.tmp-zz99ZZ",     // and another
        ".other.json.tmp-Ab12Cd",     // some other file's
        ".docks.json.tmp-Ab12",       // not a name the writer makes
        "docks.json.tmp-Ab12Cd",      // nor this
        ".docks.json.tmp-Ab12Cd.bak"  // nor this
    };
    for (const auto& name : present) writeText(temp / name, "x");
    // "Folder" has six characters like "Ab12Cd", so this name has the shape of a leftover. It must
    // stay because it is a directory.
    std::filesystem::create_directory(temp / ".docks.json.tmp-Folder");
    // The predicate is given the name of the file being written, not that of the temporary file:
    // for ".docks.json.tmp-Ab12Cd" it has to see "docks.json" to accept it.
    const auto removed =
        removeLeftoverTemporaryFiles(temp.path(), [](std::string_view name) { return name == "docks.json"; });
    EXPECT_EQ(removed.size(), 2u);
    // Eight entries were made and two removed, so six remain, listed here in sorted order.
    EXPECT_EQ(entryNames(temp.path()),
              (std::vector<std::string>{".docks.json.tmp-Ab12", ".docks.json.tmp-Ab12Cd.bak",
                                        ".docks.json.tmp-Folder", ".other.json.tmp-Ab12Cd", "docks.json",
                                        "docks.json.tmp-Ab12Cd"}));
    // The predicate accepts every name, so the empty result comes from the missing folder alone,
    // which is not an error.
    EXPECT_TRUE(removeLeftoverTemporaryFiles(temp / "absent", [](std::string_view) { return true; }).empty());
}

TEST(AtomicFile, ReadWholeFileGivesExactBytesOrNothing) {
    TempFolder temp;
    // The length 6 keeps the bytes after the zero byte. The "\r\n" shows that line ends are not
    // translated.
    const std::string binary("a\0b\r\n\xff", 6);
    writeText(temp / "binary", binary);
    writeText(temp / "empty", "");
    EXPECT_EQ(readWholeFile(temp / "binary"), binary);
    // An empty file gives an empty string, which callers can tell from the std::nullopt of a file
    // that cannot be read.
    EXPECT_EQ(readWholeFile(temp / "empty"), std::string());
    EXPECT_EQ(readWholeFile(temp / "absent"), std::nullopt);
}

TEST(AtomicFile, ReadWholeFileGivesNothingForAFolder) {
    TempFolder temp;
    std::filesystem::create_directory(temp / "folder");
    // On Linux a folder can be opened for reading and only the read itself fails, so a successful
    // open does not prove that there is a file to read.
    EXPECT_EQ(readWholeFile(temp / "folder"), std::nullopt);
}

TEST(AtomicFile, MoveAsideNeverReplacesAnEarlierCopy) {
    TempFolder temp;
    const auto path = temp / "defaults.json";
    const std::string suffix = ".corrupt-2024-05-01T10:00:00Z";
    std::vector<std::filesystem::path> aside;
    // Each round moves a new file of the same name aside with the same suffix, so the second and
    // third meet a name already taken.
    for (const char* content : {"one", "two", "three"}) {
        writeText(path, content);
        const auto moved = moveAside(path, suffix);
        ASSERT_TRUE(moved.has_value()) << content;
        EXPECT_FALSE(std::filesystem::exists(path));
        aside.push_back(*moved);
    }
    // Only the first copy is sure to get exactly this name. The later ones must differ from it and
    // stay in the same folder, but their spelling is left open.
    EXPECT_EQ(aside[0], temp / ("defaults.json" + suffix));
    EXPECT_EQ(readText(aside[0]), "one");
    EXPECT_EQ(readText(aside[1]), "two");
    EXPECT_EQ(readText(aside[2]), "three");
    EXPECT_EQ(entryNames(temp.path()).size(), 3u);
    for (const auto& moved : aside) EXPECT_EQ(moved.parent_path(), temp.path());

    EXPECT_EQ(moveAside(temp / "absent.json", suffix), std::nullopt);
    EXPECT_EQ(entryNames(temp.path()).size(), 3u);
}

}  // namespace
}  // namespace wharfside::platform
