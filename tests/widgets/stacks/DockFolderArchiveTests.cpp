/*
 * Checks that chosen files and folders are packed into a zip beside them, and that others reach
 * the Trash, with real files in a fixture folder. Archives are read back with the unzip and
 * zipinfo programs instead of the code that wrote them. RecordingArchiver sits in front of the
 * real packer to note its input or refuse the work, which shows what stays on disk after a
 * failure. A compress call reports items it had to leave out next to the archive it made, but
 * throws when nothing can be packed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "StacksTestSupport.h"
#include "widgets/stacks/DockFolderArchive.h"

namespace wharfside {
namespace {

namespace fs = std::filesystem;
using testing::FixtureFolder;

// The entry names of a zip archive as unzip lists them.
std::vector<std::string> zipEntries(const fs::path& archive) {
    const auto listed = testing::runProgram("unzip", {"-Z1", QString::fromStdString(archive.string())});
    // These checks do not end the function. If unzip is missing or fails, the caller still gets
    // whatever was printed and its own comparison fails too.
    EXPECT_TRUE(listed.ran) << "unzip is not installed";
    EXPECT_EQ(listed.exitCode, 0) << archive;
    std::vector<std::string> names;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) names.push_back(line);
    // Sorted so that callers compare the contents and not the order of packing.
    std::sort(names.begin(), names.end());
    return names;
}

// Counts one level only, but includes names that start with a dot, so a temporary file left behind
// is noticed.
std::size_t entriesIn(const fs::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
    return count;
}

// Sees where the archive is written and what goes in, and can refuse it.
class RecordingArchiver final : public DockFolderArchiver {
  public:
    bool fails = false;
    fs::path archive;
    std::vector<fs::path> items;

    std::vector<std::string> pack(const std::vector<fs::path>& given, const fs::path& target) override {
        // Recorded before the refusal, so a test can see the target and the items of a failed
        // attempt. It also means that an empty archive path proves pack() was not called.
        archive = target;
        items = given;
        if (fails) throw std::runtime_error("refused");
        return DockFolderArchiver::zip().pack(given, target);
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
    // The first archive is still there, and a taken name leads to a copy beside it, not to an
    // overwrite.
    const auto again = compressFileItems({photos});
    EXPECT_EQ(again.created, (std::vector<fs::path>{f.root() / "Photos copy.zip"}));
    // Several items make one "Archive.zip" beside the first, each at the archive's top.
    const auto a = f.file("a.txt");
    const auto b = f.file("sub/b.txt");
    const auto several = compressFileItems({a, b});
    EXPECT_EQ(several.created, (std::vector<fs::path>{f.root() / "Archive.zip"}));
    EXPECT_EQ(zipEntries(f.root() / "Archive.zip"), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(DockFolderCompress, WritesBesideTheArchiveFromTheItemsThemselvesAndLeavesNothingWhenItFails) {
    FixtureFolder f;
    const auto a = f.file("a.txt");
    RecordingArchiver archiver;
    compressFileItems({a}, archiver);
    // No copy anywhere first, and no room taken outside the archive's own folder.
    EXPECT_EQ(archiver.items, (std::vector<fs::path>{a}));
    EXPECT_EQ(archiver.archive.parent_path(), f.root());
    // The packer writes under a dot name in the destination folder, and a.txt.zip only comes into
    // being in a later step. An archive that is still being written therefore does not carry the
    // final name. The count of 2 shows that the dot name is gone afterwards.
    EXPECT_EQ(archiver.archive.filename().string().front(), '.');
    EXPECT_EQ(entriesIn(f.root()), 2u);  // a.txt and a.txt.zip

    // The first a.txt.zip is kept, so a success here would have made "a.txt copy.zip". The
    // archiver's runtime_error must come out as a DockFolderFileFailure with a readable message,
    // and the folder must still hold two entries.
    archiver.fails = true;
    try {
        compressFileItems({a}, archiver);
        ADD_FAILURE() << "a refused archive was reported as made";
    } catch (const DockFolderFileFailure& failure) {
        EXPECT_EQ(failure.message(),
                  "The archive could not be created. Check that every selected item is readable.");
    }
    EXPECT_EQ(entriesIn(f.root()), 2u);
    EXPECT_FALSE(fs::exists(f.root() / "a.txt copy.zip"));

    // A chosen item that cannot go into an archive stays out and is named; the rest is archived.
    const auto pipe = f.root() / "pipe";
    // Opening a pipe for reading normally blocks until someone writes to it, so it has to be
    // sorted out by its type before the packer gets the items. The recorded list confirms that
    // only b.txt was handed over.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    archiver.fails = false;
    archiver.archive.clear();
    const auto packed = compressFileItems({pipe, f.file("b.txt")}, archiver);
    EXPECT_EQ(archiver.items, std::vector<fs::path>{f.root() / "b.txt"});
    ASSERT_EQ(packed.created.size(), 1u);
    EXPECT_EQ(zipEntries(packed.created.front()), std::vector<std::string>{"b.txt"});
    EXPECT_EQ(packed.failures,
              std::vector<std::string>{"pipe: left out of " + packed.created.front().filename().string() +
                                       "; only files, folders and links go into an archive"});
    fs::remove(packed.created.front());
    // Nothing but such items: nothing is written, and each is named.
    archiver.archive.clear();
    try {
        compressFileItems({pipe}, archiver);
        ADD_FAILURE() << "a pipe was archived";
    } catch (const DockFolderFileFailure& failure) {
        // With nothing left to pack, the reason for the item becomes the message of the exception,
        // as there is no result to carry it.
        EXPECT_EQ(failure.message(), "pipe: " + std::make_error_code(std::errc::not_supported).message());
    }
    EXPECT_TRUE(archiver.archive.empty());
    // The checks of a copy come through unchanged.
    EXPECT_THROW(compressFileItems({f.root() / "missing"}, archiver), DockFolderFileFailure);
    // A folder chosen together with a file inside it is refused here, while trashFileItems accepts
    // the same pair.
    EXPECT_THROW(compressFileItems({f.root() / "sub", f.file("sub/in.txt")}, archiver),
                 DockFolderFileFailure);
    EXPECT_TRUE(archiver.archive.empty());
    // An empty choice is not an error: the result is empty and the packer is not called.
    EXPECT_TRUE(compressFileItems({}, archiver).empty());
    EXPECT_TRUE(archiver.archive.empty());
}

// What zipinfo says of each entry: its name and its type letter ("-" file, "d" folder, "l" link).
std::map<std::string, char> zipEntryTypes(const fs::path& archive) {
    const auto listed = testing::runProgram("zipinfo", {QString::fromStdString(archive.string())});
    EXPECT_EQ(listed.exitCode, 0) << listed.out;
    std::map<std::string, char> types;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
        // Keeps only lines that start with a ten character mode such as "-rw-r--r--" followed by a
        // space, which drops the heading and the totals. The length is tested first, so that the
        // characters at 0 and 10 exist.
        if (line.size() < 11 || std::string("-dl").find(line[0]) == std::string::npos || line[10] != ' ')
            continue;
        // The name is what follows the last space, so this works for entry names without spaces,
        // like those used here. A line "lrwxrwxrwx ... file-link" stores 'l' under "file-link".
        types[line.substr(line.rfind(' ') + 1)] = line[0];
    }
    return types;
}

TEST(DockFolderCompress, LinksGoInAsLinksAndWhatCannotGoInIsNamed) {
    FixtureFolder f;
    const auto target = f.file("target.txt", "the target");
    const auto folder = f.folder("Folder");
    f.file("Folder/inner.txt", "inner");
    const fs::path mixed = f.folder("Mixed");
    f.file("Mixed/plain.txt", "plain");
    ASSERT_EQ(::mkfifo((mixed / "pipe").c_str(), 0600), 0);
    // Reading /dev/zero never ends, so a packer that followed this link would not finish. The
    // folder now holds a plain file, a pipe and a link, of which only the pipe must be missing
    // from the archive.
    fs::create_symlink("/dev/zero", mixed / "zeros");
    // For each case, make creates the item at the path called name, entries is the complete
    // listing expected and failures the exact messages.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::map<std::string, char> entries;
        std::vector<std::string> failures;
    } cases[] = {
        {"file-link", [&](const fs::path& at) { fs::create_symlink(target, at); }, {{"file-link", 'l'}}, {}},
        {"folder-link",
         [&](const fs::path& at) { fs::create_directory_symlink(folder, at); },
         {{"folder-link", 'l'}},
         {}},
        // A device is never opened: the link to it is what goes in.
        {"device-link",
         [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
         {{"device-link", 'l'}},
         {}},
        {"dangling-link",
         [&](const fs::path& at) { fs::create_symlink(f.root() / "nowhere", at); },
         {{"dangling-link", 'l'}},
         {}},
        {"Mixed",
         {},
         {{"Mixed/", 'd'}, {"Mixed/plain.txt", '-'}, {"Mixed/zeros", 'l'}},
         {"Mixed/pipe: left out of Mixed.zip; only files, folders and links go into an archive"}},
    };
    for (const auto& c : cases) {
        const fs::path item = f.root() / c.name;
        // An empty std::function tests false, and calling one would throw. Mixed has none because
        // its folder was filled above.
        if (c.make) c.make(item);
        const auto result = compressFileItems({item});
        // A link's archive is named after the link and not after what it points to, and a dangling
        // link is packed like the others.
        ASSERT_EQ(result.created, (std::vector<fs::path>{f.root() / (std::string(c.name) + ".zip")}))
            << c.name;
        EXPECT_EQ(zipEntryTypes(result.created[0]), c.entries) << c.name;
        EXPECT_EQ(result.failures, c.failures) << c.name;
    }
    // Unpacked by unzip, a link is a link again, pointing where it did.
    const fs::path out = f.folder("out");
    testing::runProgram("unzip", {"-q", QString::fromStdString((f.root() / "file-link.zip").string()), "-d",
                                  QString::fromStdString(out.string())});
    EXPECT_TRUE(fs::is_symlink(out / "file-link"));
    EXPECT_EQ(fs::read_symlink(out / "file-link"), target);
}

TEST(DockFolderCompress, NeedsNoRuntimeFolder) {
    // The runtime folder is a small memory file system on most desktops: the archive never uses it.
    FixtureFolder f;
    const auto photos = f.folder("Photos");
    f.file("Photos/cat.jpg", std::string(1 << 20, 'c'));
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // Points at a folder that does not exist, so relying on it would either fail or create it, and
    // the last check rules out the second. The old value is set again before the ASSERT below,
    // which returns on failure and would otherwise leave the false path to later tests.
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString((f.root() / "no-such-runtime").string()));
    const auto made = compressFileItems({photos});
    qputenv("XDG_RUNTIME_DIR", runtime);
    ASSERT_EQ(made.created.size(), 1u);
    // With -t unzip reads each entry and compares its checksum, so a cut or damaged archive gives
    // a nonzero exit code.
    const auto tested =
        testing::runProgram("unzip", {"-tq", QString::fromStdString(made.created[0].string())});
    EXPECT_EQ(tested.exitCode, 0) << tested.out;
    EXPECT_FALSE(fs::exists(f.root() / "no-such-runtime"));
}

// The Trash as the desktop's file manager lists it (gio, through gvfs on a session bus of its own),
// with the bytes beyond ASCII that it writes as "\\xc3" put back.
std::string trashListing() {
    const auto listed = testing::runProgram("dbus-run-session", {"--", "gio", "trash", "--list"});
    // Marks a listing that could not be made, which the caller must tell apart from an empty
    // Trash.
    if (!listed.ran || listed.exitCode != 0) return "(no listing)";
    std::string text;
    for (std::size_t i = 0; i < listed.out.size(); ++i) {
        // Takes four characters at once: backslash, x and two hex digits. "\xc3" becomes the
        // single byte 0xC3, and i += 3 with the loop's own step passes all four. An escape cut off
        // at the end is copied as it stands. The casts are needed because isxdigit is undefined
        // for negative char values.
        if (listed.out.compare(i, 2, "\\x") == 0 && i + 3 < listed.out.size() &&
            std::isxdigit(static_cast<unsigned char>(listed.out[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(listed.out[i + 3]))) {
            text += static_cast<char>(std::stoi(listed.out.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            text += listed.out[i];
        }
    }
    return text;
}

TEST(DockFolderTrash, AFolderAndAFileInItBothReachTheTrash) {
    FixtureFolder f;
    const auto album = f.folder("Album");
    const auto photo = f.file("Album/photo.png");
    // The photo lies inside the album, so once the album has gone there is nothing left at the
    // photo's path. Both are expected among the removed paths and the photo under its own path in
    // the Trash, so it has to go before its folder, whatever the order given.
    const auto result = trashFileItems({album, photo});
    EXPECT_TRUE(result.failures.empty()) << (result.failures.empty() ? "" : result.failures[0]);
    EXPECT_EQ(result.removed, (std::set<std::string>{album.string(), photo.string()}));
    EXPECT_FALSE(fs::exists(album));
    const std::string listing = trashListing();
    // Skipping returns from the test: the checks on the result and the disk have already counted
    // by then, and the ones below do not run.
    if (listing == "(no listing)") GTEST_SKIP() << "gio cannot list the Trash here (gvfs is not installed)";
    EXPECT_NE(listing.find(photo.string()), std::string::npos) << listing;
    EXPECT_NE(listing.find(album.string()), std::string::npos) << listing;

    // A missing item is reported in the result and does not throw, unlike a missing item given to
    // compressFileItems.
    const auto missing = trashFileItems({f.root() / "never.txt"});
    ASSERT_EQ(missing.failures.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the beginning of the
    // message, the bare file name, and leaves the reason after it open.
    EXPECT_EQ(missing.failures[0].rfind("never.txt: ", 0), 0u) << missing.failures[0];
    EXPECT_TRUE(missing.removed.empty());
}

}  // namespace
}  // namespace wharfside
