/*
 * Exercises NativeTrashManager on real folders: which trash folders it finds, how it counts and
 * empties them, and when it turns to an outside trash program. Its Options steer it, with given
 * folders or volumes, a program path and a time limit. A shell script plays the outside program
 * and keeps its state in two files beside itself, which also lets a test see whether and how it
 * was called. A subclass turns chosen folders and entries into errors to reach the failure paths.
 * One test starts this same executable again in a private mount namespace, where a test that is
 * otherwise disabled works on a memory volume.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <cerrno>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "../../support/Locales.h"
#include "TrashTestSupport.h"
#include "platform/DesktopTrash.h"
#include "platform/sim/RecordingSystemDock.h"
#include "widgets/trash/NativeTrashManager.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

// Counts direct children only: a folder with content is one entry, and names starting with a dot
// count too. Throws if the folder does not exist.
std::size_t nativeEntryCount(const fs::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
    return count;
}

// A trash-cli command run on the test's own home trash; its standard output.
std::string runTrashCli(const std::string& program, const QStringList& arguments, const fs::path& dataHome) {
    QProcess process;
    // Starts from the system's environment so that PATH and the rest still apply, and replaces
    // only the data folder, which moves the tool's home trash into the test's folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", QString::fromStdString(dataHome.string()));
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(program), arguments);
    // Also false when the program could not be started, so a missing tool fails here. The checks
    // are EXPECT because gtest's ASSERT macros need a function that returns nothing.
    EXPECT_TRUE(process.waitForFinished(30000)) << program;
    EXPECT_EQ(process.exitCode(), 0) << program << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

// The lines of a trash tool's listing that name something below `folder`: the tools read every
// mounted volume's trash, which other programs of the machine use too.
std::string linesNaming(const std::string& listing, const fs::path& folder) {
    std::istringstream lines(listing);
    std::string ours;
    // The slash after the folder keeps a sibling out: for /tmp/a, a line with /tmp/ab/file does
    // not match.
    for (std::string line; std::getline(lines, line);)
        if (line.find(folder.string() + "/") != std::string::npos) ours += line + "\n";
    return ours;
}

// A stand-in for `gio` that lists `count` trash addresses until `trash --empty` ran, and then
// `after` of them ("fail" makes listing fail from then on). Every call is appended to "calls".
fs::path writeStandInGio(const fs::path& folder, int count, const std::string& after,
                         bool emptyFails = false) {
    const fs::path program = folder / "gio";
    // The script finds its own folder through $0, so its files land beside it whatever the working
    // directory is. It logs its arguments before doing anything else, so failing calls are
    // recorded too.
    std::string script =
        "#!/bin/sh\n"
        "here=$(dirname \"$0\")\n"
        "echo \"$*\" >> \"$here/calls\"\n"
        "if [ \"$1\" = trash ]; then\n";
    // A failing removal leaves before the marker "emptied" is made, so later listings still give
    // the first count.
    script += emptyFails ? "  exit 2\n" : "  touch \"$here/emptied\"; exit 0\n";
    // Any call whose first argument is not "trash" is answered as a listing. With count 7 and
    // after "2" it prints item0 to item6 at first, and only item0 and item1 once the marker
    // exists. For "fail" it exits with 1 before n is set again; the 0 is only there to keep a
    // number in that line.
    script +=
        "fi\n"
        "n=" +
        std::to_string(count) +
        "\n"
        "if [ -e \"$here/emptied\" ]; then\n"
        "  [ \"" +
        after +
        "\" = fail ] && exit 1\n"
        "  n=" +
        (after == "fail" ? std::string("0") : after) +
        "\n"
        "fi\n"
        "i=0; while [ $i -lt $n ]; do echo \"trash:///item$i\"; i=$((i+1)); done\n";
    // The mode makes the script executable, so it can be started directly by its path.
    platform::writeFileAtomically(program, script, 0755);
    return program;
}

// Refuses the listing (or removal) of chosen folders and entries the way the system does, also for
// root, which no file mode refuses.
class RefusingTrashManager final : public NativeTrashManager {
  public:
    using NativeTrashManager::NativeTrashManager;
    // Matched by the whole path, so a test has to name a folder exactly as it does in the options.
    std::set<fs::path> refusedFolders;
    // Matched by file name alone, in whatever folder the entry lies: "busy" does not match
    // "busy.trashinfo".
    std::set<fs::path> busyEntries;

  protected:
    std::vector<fs::path> entriesOf(const fs::path& folder) override {
        // A filesystem_error carries its error code like any system_error, and permission_denied
        // is the kind that makes the manager turn to the trash program.
        if (refusedFolders.contains(folder))
            throw fs::filesystem_error("Cannot list", folder,
                                       std::make_error_code(std::errc::permission_denied));
        return NativeTrashManager::entriesOf(folder);
    }
    void removeEntry(const fs::path& entry) override {
        // A busy entry is a failure but not a refused permission, so it must not lead to the trash
        // program.
        if (busyEntries.contains(entry.filename()))
            throw fs::filesystem_error("Cannot remove", entry,
                                       std::make_error_code(std::errc::device_or_resource_busy));
        NativeTrashManager::removeEntry(entry);
    }
};

// A home trash as the freedesktop.org layout has it, with `names` trashed into it.
fs::path makeHomeTrash(const fs::path& root, const std::vector<std::string>& names) {
    // Each name becomes a pair: "a" gives files/a and info/a.trashinfo. The result is the files
    // folder, the form in which the manager lists trash folders; the info folder is found beside
    // it.
    fs::create_directories(root / "files");
    fs::create_directories(root / "info");
    for (const auto& name : names) {
        platform::writeFileAtomically(root / "files" / name, "x", 0644);
        platform::writeFileAtomically(
            root / "info" / (name + ".trashinfo"),
            "[Trash Info]\nPath=/tmp/" + name + "\nDeletionDate=2024-05-01T10:00:00\n", 0644);
    }
    return root / "files";
}

TEST(NativeTrashManager, FindsTheHomeTrashAndEachWritableVolumesOwnTrashNeverThroughALink) {
    TrashFolders f;
    // The effective user id is part of the folder names on a volume, so the expected paths are
    // built from it.
    const unsigned uid = ::geteuid();
    const std::string user = std::to_string(uid);
    const fs::path home = f.root / "data" / "Trash";
    fs::create_directories(home / "files");

    struct Volume {
        std::string name;
        bool readOnly;
        std::function<void(const fs::path&)> make;
        // Empty when the volume must add nothing to the result.
        std::vector<std::string> found;  // below the volume
    };
    // The mode is set in a separate step because the umask may take bits away when a folder is
    // created. The sticky bit is what tells a usable shared trash from a rejected one: with it,
    // users cannot remove or rename each other's entries there.
    const auto sharedTrash = [&](const fs::path& root, fs::perms mode) {
        fs::create_directories(root / ".Trash" / user / "files");
        fs::permissions(root / ".Trash", mode);
    };
    const std::vector<Volume> volumes = {
        {"sticky",
         false,
         [&](const fs::path& r) { sharedTrash(r, fs::perms::all | fs::perms::sticky_bit); },
         {".Trash/" + user + "/files"}},
        {"notSticky", false, [&](const fs::path& r) { sharedTrash(r, fs::perms::all); }, {}},
        {"own",
         false,
         [&](const fs::path& r) { fs::create_directories(r / (".Trash-" + user) / "files"); },
         {".Trash-" + user + "/files"}},
        {"both",
         false,
         [&](const fs::path& r) {
             // With both kinds on one volume, both are found, the shared one first.
             sharedTrash(r, fs::perms::all | fs::perms::sticky_bit);
             fs::create_directories(r / (".Trash-" + user) / "files");
         },
         {".Trash/" + user + "/files", ".Trash-" + user + "/files"}},
        {"readOnly",
         true,
         [&](const fs::path& r) { fs::create_directories(r / (".Trash-" + user) / "files"); },
         {}},
        {"linked",
         false,
         [&](const fs::path& r) {
             // The link leads to a complete trash with a files folder, so being a link is the only
             // reason left to pass it over.
             fs::create_directories(f.root / "elsewhere" / "files");
             fs::create_directory_symlink(f.root / "elsewhere", r / (".Trash-" + user));
         },
         {}},
        {"linkedFiles",
         false,
         [&](const fs::path& r) {
             fs::create_directories(r / (".Trash-" + user));
             // Here the trash folder is real and only files is a link. Its target was made by the
             // "linked" case, so this case has to come after it.
             fs::create_directory_symlink(f.root / "elsewhere" / "files", r / (".Trash-" + user) / "files");
         },
         {}},
        {"noTrash", false, [](const fs::path&) {}, {}},
    };
    std::vector<NativeTrashManager::Volume> mounted;
    // The home trash comes first, then the volumes in the order in which they are mounted; the
    // vectors are compared with their order.
    std::vector<fs::path> expected = {home / "files"};
    for (const auto& volume : volumes) {
        const fs::path root = f.root / "volumes" / volume.name;
        fs::create_directories(root);
        volume.make(root);
        mounted.push_back({root, volume.readOnly});
        for (const auto& found : volume.found) expected.push_back(root / found);
    }
    // The same volume reached again through a link to it adds nothing.
    fs::create_directory_symlink(f.root / "volumes" / "own", f.root / "ownAgain");
    mounted.push_back({f.root / "ownAgain", false});

    NativeTrashManager::Options options;
    options.homeTrash = home;
    // The lambda holds its own copy of the list, so each manager made from these options sees the
    // same volumes.
    options.volumes = [mounted] { return mounted; };
    options.userID = uid;
    EXPECT_EQ(NativeTrashManager(options).trashDirectories(), expected);

    // Another user's folders are not ours.
    options.userID = uid + 1;
    // No volume has a folder named for uid + 1, while the home trash is given by path and is still
    // found.
    EXPECT_EQ(NativeTrashManager(options).trashDirectories(), std::vector<fs::path>{home / "files"});

    NativeTrashManager::Options given;
    given.trashDirectoryOverrides = std::vector<fs::path>{f.root / "a", f.root / "b"};
    // Given folders come back as they are: neither a nor b was ever created, and nothing else is
    // added.
    EXPECT_EQ(NativeTrashManager(given).trashDirectories(), *given.trashDirectoryOverrides);
}

TEST(NativeTrashManager, CountsAndEmptiesWhatTrashCliPutInTheHomeTrash) {
    TrashFolders f;
    const fs::path dataHome = f.root / "data";
    std::vector<std::string> paths;
    // A plain file, a hidden file and a folder with content. The folder is trashed as one item, so
    // the count below is 3 although it holds more.
    for (const char* name : {"one.txt", ".hidden", "folder"}) {
        const fs::path path = f.files / name;
        if (std::string(name) == "folder") {
            fs::create_directories(path / "inner");
            platform::writeFileAtomically(path / "inner" / "file", "x", 0644);
        } else {
            platform::writeFileAtomically(path, "x", 0644);
        }
        paths.push_back(path.string());
    }
    QStringList arguments;
    for (const auto& path : paths) arguments << QString::fromStdString(path);
    runTrashCli("trash-put", arguments, dataHome);

    // Shared with the manager so that the test can read afterwards which commands were sent.
    auto commands = std::make_shared<platform::sim::RecordingSystemDock>(f.root / "dock.json");
    NativeTrashManager::Options options;
    options.homeTrash = dataHome / "Trash";
    // Without volumes only the home trash is left, and the machine's own mounts cannot change the
    // counts.
    options.volumes = [] { return std::vector<NativeTrashManager::Volume>{}; };
    options.commands = commands;
    NativeTrashManager manager(options);
    EXPECT_EQ(manager.itemCount(), 3);
    EXPECT_EQ(manager.emptyTrash(), 3);
    EXPECT_EQ(nativeEntryCount(dataHome / "Trash" / "files"), 0u);
    // The records in info have to go with the files; a record left behind would describe an item
    // that no longer exists.
    EXPECT_EQ(nativeEntryCount(dataHome / "Trash" / "info"), 0u);
    EXPECT_EQ(manager.itemCount(), 0);
    // The tool that filled the trash is asked again as a second opinion, independent of the
    // manager's own count.
    EXPECT_EQ(linesNaming(runTrashCli("trash-list", {}, dataHome), f.root), "");
    // Every folder could be read: the trash service was never asked.
    EXPECT_TRUE(commands->history().empty());

    // No trash folders at all: nothing to count or empty, and nothing asked.
    NativeTrashManager::Options none;
    // An empty list is not the same as no list: it says there are no trash folders, while leaving
    // it unset makes the manager look for them.
    none.trashDirectoryOverrides = std::vector<fs::path>{};
    none.commands = commands;
    EXPECT_EQ(NativeTrashManager(none).itemCount(), 0);
    EXPECT_EQ(NativeTrashManager(none).emptyTrash(), 0);
    EXPECT_TRUE(commands->history().empty());
}

// Run inside a private mount namespace with a memory file system mounted at WHARFSIDE_TEST_VOLUME (as
// /dev/shm or /run/user/<uid> are): an item there goes to that volume's own trash, which the volumes
// the kernel lists lead to, and is counted and emptied; the desktop's trash tools read it too.
TEST(NativeTrashManager, DISABLED_OnAMemoryVolumeOfItsOwn) {
    const fs::path volume = qEnvironmentVariable("WHARFSIDE_TEST_VOLUME").toStdString();
    // The outer test sets the variable. Without it there is no volume to work on, so the test
    // stops before it writes anything.
    ASSERT_FALSE(volume.empty());
    const std::string user = std::to_string(::geteuid());
    const fs::path item = volume / "on the volume.txt";
    platform::writeFileAtomically(item, "on the volume", 0644);

    NativeTrashManager::Options options;
    // Only this volume of all the kernel lists: the machine's other trashes are not the test's.
    options.volumes = [volume] {
        std::vector<NativeTrashManager::Volume> ours;
        for (const auto& mounted : platform::mountedVolumes())
            if (mounted.root == volume) ours.push_back(mounted);
        return ours;
    };
    NativeTrashManager manager(options);
    manager.moveToTrash(item);
    // A freshly mounted volume has no shared .Trash folder, so the user's own folder at its root
    // is made and used.
    const fs::path trash = volume / (".Trash-" + user);
    EXPECT_FALSE(fs::exists(item));
    EXPECT_TRUE(fs::exists(trash / "files" / "on the volume.txt"));
    const std::string info = TrashFolders::read(trash / "info" / "on the volume.txt.trashinfo");
    // On a volume the path is stored relative to the volume's root and percent-encoded, so the
    // spaces become %20. A find from the back limited to position 0 tests for a prefix, which
    // leaves the changing date out.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=on%20the%20volume.txt\nDeletionDate=", 0), 0u) << info;
    EXPECT_EQ(manager.trashDirectories(), std::vector<fs::path>{trash / "files"});
    EXPECT_EQ(manager.itemCount(), 1);

    const fs::path dataHome = qEnvironmentVariable("XDG_DATA_HOME").toStdString();
    const std::string listed = linesNaming(runTrashCli("trash-list", {}, dataHome), volume);
    // A line of the listing ends with the item's full path after a space. Matching both ends
    // excludes longer paths that only contain this one.
    EXPECT_NE(listed.find(" " + item.string() + "\n"), std::string::npos) << listed;
    EXPECT_EQ(manager.emptyTrash(), 1);
    EXPECT_EQ(manager.itemCount(), 0);
    EXPECT_TRUE(fs::is_empty(trash / "files"));
    EXPECT_TRUE(fs::is_empty(trash / "info"));
}

TEST(NativeTrashManager, AFileOnAMemoryVolumeOfItsOwnIsTrashedThereCountedAndEmptied) {
    // A trial run with the command "true": it shows whether unshare exists and may create the
    // namespaces. A program that cannot be started gives a negative result here, so that case is
    // skipped as well.
    if (QProcess::execute("unshare", {"-rm", "--propagation", "private", "true"}) != 0)
        GTEST_SKIP() << "no private mount namespace can be made here";
    TrashFolders f;
    const fs::path volume = f.root / "volume";
    fs::create_directories(volume);
    QProcess inner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WHARFSIDE_TEST_VOLUME", QString::fromStdString(volume.string()));
    inner.setProcessEnvironment(environment);
    // Both output streams go into one text, so a failure message shows everything the inner run
    // wrote.
    inner.setProcessChannelMode(QProcess::MergedChannels);
    // After sh -c the first argument becomes $0, here the volume, and the rest "$@", the test
    // program with its flags. The mount happens inside the new namespace and vanishes with it.
    // Through exec the test program replaces the shell, so its exit code is the one seen here. The
    // filter repeats the test's name and has to change with it.
    inner.start("unshare",
                {"-rm", "--propagation", "private", "sh", "-c", "mount -t tmpfs tmpfs \"$0\" && exec \"$@\"",
                 QString::fromStdString(volume.string()), QCoreApplication::applicationFilePath(),
                 "--gtest_also_run_disabled_tests",
                 "--gtest_filter=NativeTrashManager.DISABLED_OnAMemoryVolumeOfItsOwn"});
    ASSERT_TRUE(inner.waitForFinished(120000));
    const std::string output = inner.readAll().toStdString();
    EXPECT_EQ(inner.exitCode(), 0) << output;
    // The exit code is not enough: gtest also returns 0 when the filter matches no test. This line
    // proves that one really ran.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(NativeTrashManager, ARefusedFolderIsCountedAndEmptiedByTheTrashService) {
    using Kind = NativeTrashError::Kind;
    struct Case {
        std::string name;
        std::string after;  // what the service lists after emptying: a number or "fail"
        bool emptyFails;
        // Without a value, emptyTrash has to throw an error of the kind named next.
        std::optional<int> emptied;  // the result, or else the error
        Kind error;
    };
    // The trash program lists 7 items at first. Only the case where it then lists none succeeds,
    // with 7 as the result. Items that remain and a failing removal both keep the refusal as the
    // error. If the removal ran but the listing afterwards fails, the outcome is unknown, which
    // has a kind of its own.
    const Case cases[] = {
        {"emptied", "0", false, 7, Kind::permissionDenied},
        {"itemsRemain", "2", false, std::nullopt, Kind::permissionDenied},
        {"emptyFails", "0", true, std::nullopt, Kind::permissionDenied},
        {"unverifiable", "fail", false, std::nullopt, Kind::emptyVerificationUnavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrashFolders f;
        const fs::path readable = makeHomeTrash(f.root / "home", {"a", "b"});
        const fs::path refused = makeHomeTrash(f.root / "volume", {"c"});
        NativeTrashManager::Options options;
        options.trashDirectoryOverrides = std::vector<fs::path>{readable, refused};
        options.trashProgram = writeStandInGio(f.root, 7, c.after, c.emptyFails).string();
        RefusingTrashManager manager(options);
        manager.refusedFolders = {refused};

        // The larger of what could be listed and what the service lists.
        EXPECT_EQ(manager.itemCount(), 7);
        if (c.emptied) {
            EXPECT_EQ(manager.emptyTrash(), *c.emptied);
        } else {
            try {
                manager.emptyTrash();
                // Reached only when nothing was thrown; otherwise control has gone to the handler.
                ADD_FAILURE() << "emptying did not fail";
            } catch (const NativeTrashError& error) {
                EXPECT_EQ(error.kind(), c.error);
                if (c.error == Kind::permissionDenied) {
                    // The message has to keep the system's own text for the refused access, so the
                    // first cause is not lost behind the program's failure.
                    EXPECT_NE(std::string(error.what()).find(systemText(EACCES)), std::string::npos)
                        << error.what();
                }
            }
        }
        // The readable folder was emptied in any case.
        EXPECT_EQ(nativeEntryCount(readable), 0u);
        EXPECT_EQ(nativeEntryCount(f.root / "home" / "info"), 0u);
        // The first 17 characters are one whole logged call with its line end, and the next three
        // begin another listing. So the items are listed at least twice before anything is
        // emptied.
        EXPECT_EQ(TrashFolders::read(f.root / "calls").substr(0, 20), "list -u trash://\nlis");
    }
}

TEST(NativeTrashManager, OtherFailuresAreReportedAfterTheRestWasRemoved) {
    TrashFolders f;
    // The busy entry has others beside it, so the test shows that one failure does not keep the
    // rest from being removed.
    const fs::path folder = makeHomeTrash(f.root / "home", {"a", "busy", "c"});
    NativeTrashManager::Options options;
    options.trashDirectoryOverrides = std::vector<fs::path>{folder};
    // The program is there and would answer, so the missing log file at the end means that it was
    // not called.
    options.trashProgram = writeStandInGio(f.root, 9, "0").string();
    RefusingTrashManager manager(options);
    manager.busyEntries = {"busy"};
    try {
        manager.emptyTrash();
        ADD_FAILURE() << "emptying did not fail";
    } catch (const NativeTrashError& error) {
        EXPECT_EQ(error.kind(), NativeTrashError::Kind::partialEmptyFailure);
        const std::string text = error.what();
        EXPECT_EQ(text.rfind("Some items could not be removed from the trash. (", 0), 0u) << text;
        // The text in brackets names the entry that stayed.
        EXPECT_NE(text.find("busy"), std::string::npos) << text;
    }
    EXPECT_EQ(nativeEntryCount(folder), 1u);
    // The record of an entry that stayed is kept, since it holds the path the entry came from. The
    // record of a removed entry goes with it.
    EXPECT_TRUE(fs::exists(f.root / "home" / "info" / "busy.trashinfo"));
    EXPECT_FALSE(fs::exists(f.root / "home" / "info" / "a.trashinfo"));
    // Not a refusal: the service was not asked.
    EXPECT_FALSE(fs::exists(f.root / "calls"));
}

TEST(NativeTrashManager, AServiceThatOutlivesItsTimeLimitGivesNoCount) {
    TrashFolders f;
    const fs::path folder = makeHomeTrash(f.root / "home", {"a"});
    const fs::path program = f.root / "gio";
    // The script prints one address and then hangs. Through exec the sleep takes the place of the
    // shell, so ending the process ends the sleep too and no child is left holding the output
    // open.
    platform::writeFileAtomically(program, "#!/bin/sh\necho trash:///x\nexec sleep 30\n", 0755);
    NativeTrashManager::Options options;
    // The second folder is never created; the subclass refuses it by name before the disk is
    // looked at, which is what makes the manager ask the program.
    options.trashDirectoryOverrides = std::vector<fs::path>{folder, f.root / "refused"};
    options.trashProgram = program.string();
    options.programTimeout = std::chrono::milliseconds(300);
    RefusingTrashManager manager(options);
    manager.refusedFolders = {f.root / "refused"};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(manager.itemCount(), 1);
    // The bound lies well above the limit of 300 milliseconds, so a slow machine passes, and well
    // below the 30 seconds of the script, so waiting for its end fails.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(NativeTrashManager, APermissionErrorIsFoundUpToFourLevelsDeep) {
    // Built level by level: each error wraps the one before.
    const auto wrapped = [](int levels) {
        // Level 0 is the bare permission error, with nothing around it.
        std::exception_ptr error =
            std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::permission_denied)));
        for (int level = 0; level < levels; ++level) {
            try {
                try {
                    std::rethrow_exception(error);
                } catch (...) {
                    // throw_with_nested takes along the exception being handled, so it has to be
                    // called inside a handler. The outer catch then keeps the new pair as the
                    // start of the next round.
                    std::throw_with_nested(std::runtime_error("wrapped"));
                }
            } catch (...) {
                error = std::current_exception();
            }
        }
        return error;
    };
    EXPECT_TRUE(NativeTrashManager::isPermissionError(wrapped(0)));
    EXPECT_TRUE(NativeTrashManager::isPermissionError(wrapped(4)));
    // Four wrappers are looked through and a fifth is not, so a permission error buried deeper
    // counts as an ordinary failure.
    EXPECT_FALSE(NativeTrashManager::isPermissionError(wrapped(5)));
    // Linux reports a refusal with either of two codes, EACCES or EPERM, and both have to be
    // recognised.
    EXPECT_TRUE(NativeTrashManager::isPermissionError(std::make_exception_ptr(
        std::system_error(std::make_error_code(std::errc::operation_not_permitted)))));
    EXPECT_FALSE(NativeTrashManager::isPermissionError(std::make_exception_ptr(
        std::system_error(std::make_error_code(std::errc::device_or_resource_busy)))));
    // An exception that has neither an error code nor a nested cause is not a refusal.
    EXPECT_FALSE(NativeTrashManager::isPermissionError(std::make_exception_ptr(std::runtime_error("other"))));
}

}  // namespace
}  // namespace wharfside::testing
