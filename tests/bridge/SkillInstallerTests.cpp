/*
 * Exercises the skill installer on real folders, files, links and locks, with expected results
 * given as outcomes, exact messages and what is left on disk. A fixture builds an application
 * folder with a small shipped skill and an empty home beside it; tests change one of these,
 * install, and look at the copy under the home. The rename step is passed in as a function, so a
 * test can edit files or fail at the moment the new copy changes places with the old one. Most
 * checks after a refusal come in pairs: the message, then proof that the user's files are
 * unchanged and no staging folder remains. Later tests call the installer's lower-level steps, the
 * frontmatter check and the per-client entry points directly.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <cerrno>
#include <climits>
#include <functional>
#include <numeric>

#include "../platform/TestSupport.h"
#include "../support/Locales.h"
#include "bridge/WharfsideAssistantSkill.h"
#include "bridge/WharfsideSkillInstaller.h"
#include "platform/JsonText.h"

namespace wharfside::bridge {
namespace {

using wharfside::testing::systemText;

namespace fs = std::filesystem;
using wharfside::testing::permissionBits;
using wharfside::testing::readText;
using wharfside::testing::writeText;
using Outcome = WharfsideSkillInstaller::Result::Outcome;

// Serves both as the shipped SKILL.md and as the expected installed text, and its digest is
// compared with the manifest. The name line must stay valid, or installations in nearly every test
// would be refused as an invalid bundled skill.
constexpr const char* kSkill = "---\nname: wharfside-assistant\ndescription: Docks.\n---\n\n# Wharfside\n";
// Expected when the copy carries an acceptable manifest but its files no longer match it. A copy
// whose manifest is absent, unreadable or belongs to something else gets the other message, so the
// two constants tell apart the reasons for refusal.
constexpr const char* kModified =
    "The installed Wharfside Assistant skill has user modifications. It was left unchanged; move your custom "
    "copy "
    "before installing or removing the managed version.";
constexpr const char* kUnmanaged =
    "An unmanaged Wharfside Assistant skill already exists here. It was left unchanged.";

// Resolves links in the temporary folder's own path. The installer refuses links outside the home,
// so a temporary folder reached through one would make ordinary installations fail. If the path
// cannot be resolved it is returned as it was given.
fs::path resolved(const fs::path& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? fs::path(buffer) : path;
}

// The message of what `call` threw, or "" when it threw nothing.
std::string failure(const std::function<void()>& call) {
    // Exceptions not derived from std::exception pass through and fail the test by themselves. An
    // exception with an empty message would look the same as success.
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// Names in a folder that start with the staging prefix.
int stagingFolders(const fs::path& folder) {
    int count = 0;
    // Searching backwards from position 0 can match only at the start of the name, so this is a
    // prefix test that does not scan the rest.
    for (const auto& name : wharfside::testing::entryNames(folder))
        if (name.rfind(WharfsideSkillInstaller::kStagingPrefix, 0) == 0) ++count;
    return count;
}

// An application folder with the shipped skill, and a home with the clients' folders, both in a
// private temporary folder.
class SkillInstall : public ::testing::Test {
  protected:
    // Only the home itself is created, not the client folder below it. Tests rely on that to check
    // the modes of folders the installer makes, and to check that a refused package leaves no such
    // folder behind.
    SkillInstall() {
        fs::create_directories(shipped());
        fs::create_directories(home());
        writeText(shipped() / "SKILL.md", kSkill);
        fs::create_directories(shipped() / "references");
        writeText(shipped() / "references" / "guide.md", "Use the docks group.\n");
        writeText(shipped() / "run.sh", "#!/bin/sh\n");
        // The one executable file in the package. Its 0755 should arrive as 0700, which shows that
        // the execute bit is carried over while access for group and others is dropped.
        fs::permissions(shipped() / "run.sh", fs::perms(0755));
        fs::create_directories(shipped() / "empty");
    }

    fs::path root() const { return rootPath_; }
    fs::path application() const { return root() / "Wharfside"; }
    fs::path source() const { return application() / "Resources" / "MCPSkills"; }
    fs::path shipped() const { return source() / WharfsideSkillInstaller::kSkillName; }
    fs::path home() const { return root() / "home"; }
    // This is the folder handed to install(); the skill lands one level below it, in installed().
    // The lock file and staging folders also live here, as neighbours of the skill.
    fs::path parent() const { return home() / ".claude" / "skills"; }
    fs::path installed() const { return parent() / WharfsideSkillInstaller::kSkillName; }

    // A fresh installer is built for each call, so nothing carries over between two installations
    // except what is on disk. The home is passed in explicitly, which keeps the tests away from
    // the real one.
    WharfsideSkillInstaller installer(SkillRename rename = WharfsideSkillInstaller::systemRename) const {
        return WharfsideSkillInstaller(std::move(rename), home());
    }
    Outcome install(SkillRename rename = WharfsideSkillInstaller::systemRename) const {
        return installer(std::move(rename)).install(source(), parent()).outcome;
    }
    // Drops the outcome, so an empty string means that the installation finished, whether it
    // installed, updated or found nothing to do.
    std::string installFailure(SkillRename rename = WharfsideSkillInstaller::systemRename) const {
        return failure([&] { install(std::move(rename)); });
    }

    // The installed copy's files and their contents.
    std::map<std::string, std::string> installedFiles() const {
        // Keys are relative paths, so two snapshots can be compared even after the folder was
        // swapped. The manifest is included; empty folders and file modes do not show up here and
        // need their own checks.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(installed()))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), installed())] = readText(entry.path());
        return files;
    }

    wharfside::testing::TempFolder temp;
    // Must stay below temp: members are initialised in declaration order, and this one reads the
    // temporary folder's path. The constructor body then builds its folders under the resolved
    // result.
    fs::path rootPath_ = resolved(temp.path());
};

TEST_F(SkillInstall, InstallsPrivatelyThenFindsTheCopyUpToDateWithoutWritingAnything) {
    EXPECT_EQ(installer().install(source(), parent()),
              (WharfsideSkillInstaller::Result{Outcome::installed, installed()}));

    EXPECT_EQ(readText(installed() / "SKILL.md"), kSkill);
    EXPECT_EQ(readText(installed() / "references" / "guide.md"), "Use the docks group.\n");
    EXPECT_TRUE(fs::is_directory(installed() / "empty")) << "an empty folder is recreated";
    // The fixture made none of these four folders, so their modes come from the installer alone.
    for (const auto& folder : {home() / ".claude", parent(), installed(), installed() / "references"})
        EXPECT_EQ(permissionBits(folder), 0700u) << folder;
    EXPECT_EQ(permissionBits(installed() / "SKILL.md"), 0600u);
    EXPECT_EQ(permissionBits(installed() / "run.sh"), 0700u) << "executable files stay executable";
    EXPECT_EQ(permissionBits(installed() / WharfsideSkillInstaller::kManifestName), 0600u);
    EXPECT_EQ(permissionBits(parent() / WharfsideSkillInstaller::kLockName), 0600u);
    EXPECT_EQ(stagingFolders(parent()), 0);

    // The manifest lists what was written, each file with its digest and execute bit.
    const Json manifest = parseJson(readText(installed() / WharfsideSkillInstaller::kManifestName));
    EXPECT_EQ(manifest["version"], 1);
    EXPECT_EQ(manifest["owner"], "com.brindleworks.WharfsideMCP");
    EXPECT_EQ(manifest["skill"], "wharfside-assistant");
    // Compares the whole object, so a folder's entry may hold nothing besides its kind.
    EXPECT_EQ(manifest["entries"]["references"], (Json{{"kind", "directory"}}));
    EXPECT_EQ(manifest["entries"]["run.sh"]["executable"], true);
    EXPECT_EQ(manifest["entries"]["SKILL.md"]["digest"],
              QCryptographicHash::hash(QByteArray(kSkill), QCryptographicHash::Sha256).toHex().toStdString());
    // Folders count as entries too: SKILL.md, references, references/guide.md, run.sh and empty
    // make five. The manifest does not list itself, as the next check confirms.
    EXPECT_EQ(manifest["entries"].size(), 5u);
    EXPECT_FALSE(manifest["entries"].contains(WharfsideSkillInstaller::kManifestName));

    // The second installation creates nothing in the skill folder, not even a staging folder.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Non-blocking mode is essential: with no events queued, a blocking read would wait forever
    // instead of failing with EAGAIN, which is the result wanted here.
    ASSERT_GE(watch, 0);
    // The watch starts after the first installation and covers names directly in this folder. The
    // lock file exists by then, so opening it again raises no creation event, while a staging
    // folder made and removed again would still be noticed.
    ASSERT_GE(::inotify_add_watch(watch, parent().c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE), 0);
    EXPECT_EQ(install(), Outcome::unchanged);
    char events[4096];
    EXPECT_EQ(::read(watch, events, sizeof events), -1) << "an event in the skill folder";
    // EAGAIN means that the event queue was empty; another error would also make read() return -1
    // but would prove nothing.
    EXPECT_EQ(errno, EAGAIN);
    ::close(watch);
}

TEST_F(SkillInstall, ANewShippedVersionReplacesTheManagedCopyAndLeavesItsNeighboursAlone) {
    ASSERT_EQ(install(), Outcome::installed);
    fs::create_directories(parent() / "other-skill");
    writeText(parent() / "other-skill" / "SKILL.md", "theirs");
    writeText(shipped() / "references" / "guide.md", "Version two.\n");
    // Dropping a file from the new version shows whether the update replaces the folder as a
    // whole. If the new files were merely copied over the old ones, run.sh would survive and the
    // map below would have an extra key.
    fs::remove(shipped() / "run.sh");

    EXPECT_EQ(install(), Outcome::updated);
    // The manifest's expected text is read from the copy itself, so this requires only that the
    // file is there. The installation at the end checks its content indirectly, since a manifest
    // that did not fit the files would not give "unchanged".
    EXPECT_EQ(installedFiles(), (std::map<std::string, std::string>{
                                    {"SKILL.md", kSkill},
                                    {"references/guide.md", "Version two.\n"},
                                    {WharfsideSkillInstaller::kManifestName,
                                     readText(installed() / WharfsideSkillInstaller::kManifestName)}}));
    EXPECT_EQ(stagingFolders(parent()), 0);
    EXPECT_EQ(readText(parent() / "other-skill" / "SKILL.md"), "theirs");
    EXPECT_EQ(install(), Outcome::unchanged);
}

TEST_F(SkillInstall, ACopyThatIsNotManagedOrWasEditedIsRefusedAndLeftAsItIs) {
    // Builds an edit that changes one top-level manifest field and leaves the rest valid, so the
    // refusal can be traced to that field. The key and value are captured by copy because the
    // returned function runs after this call has ended.
    const auto manifestWith = [](const char* key, Json value) {
        return [key, value](const fs::path& copy) {
            const fs::path file = copy / WharfsideSkillInstaller::kManifestName;
            Json manifest = parseJson(readText(file));
            manifest[key] = value;
            writeText(file, writeJson(manifest));
        };
    };
    const struct {
        const char* name;
        std::function<void(const fs::path& copy)> change;
        std::string message;
    } cases[] = {
        {"a hidden file added", [](const fs::path& copy) { writeText(copy / ".DS_Store", "x"); }, kModified},
        {"a file edited", [](const fs::path& copy) { writeText(copy / "SKILL.md", "mine"); }, kModified},
        {"a file removed", [](const fs::path& copy) { fs::remove(copy / "references" / "guide.md"); },
         kModified},
        {"an execute bit", [](const fs::path& copy) { fs::permissions(copy / "SKILL.md", fs::perms(0700)); },
         kModified},
        {"no manifest",
         [](const fs::path& copy) { fs::remove(copy / WharfsideSkillInstaller::kManifestName); }, kUnmanaged},
        {"version 2", manifestWith("version", 2), kUnmanaged},
        {"another owner", manifestWith("owner", "com.example.other"), kUnmanaged},
        {"another skill", manifestWith("skill", "other-skill"), kUnmanaged},
        {"a manifest that is no JSON",
         [](const fs::path& copy) { writeText(copy / WharfsideSkillInstaller::kManifestName, "{"); },
         kUnmanaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from a fresh first installation; otherwise the previous case's damaged
        // copy would be refused here.
        fs::remove_all(parent());
        ASSERT_EQ(install(), Outcome::installed);
        // Makes the shipped skill differ from the copy, so an installer that overlooked the damage
        // would go on to update. The snapshot below is taken after the damage, because it is the
        // user's altered state that has to survive.
        writeText(shipped() / "references" / "guide.md", std::string("Newer for ") + c.name);
        c.change(installed());
        const auto before = installedFiles();
        EXPECT_EQ(installFailure(), c.message);
        EXPECT_EQ(installedFiles(), before);
        EXPECT_EQ(stagingFolders(parent()), 0);
        writeText(shipped() / "references" / "guide.md", "Use the docks group.\n");
    }
}

TEST_F(SkillInstall, ALinkOrFileInTheSkillsPlaceIsRefusedAndItsTargetUntouched) {
    const fs::path target = root() / "elsewhere";
    fs::create_directories(target);
    writeText(target / "SKILL.md", "someone else's");
    fs::create_directories(parent());
    // The link leads to a real folder with a SKILL.md, so a check that followed links would take
    // it for an existing skill. The target's listing then shows that nothing was written through
    // the link.
    fs::create_directory_symlink(target, installed());
    EXPECT_EQ(installFailure(),
              "The existing Wharfside skill path is not a regular directory. It was left unchanged.");
    EXPECT_EQ(wharfside::testing::entryNames(target), (std::vector<std::string>{"SKILL.md"}));
    EXPECT_TRUE(fs::is_symlink(installed()));

    // Removes only the link, which frees the name for the second case, a regular file in the
    // skill's place.
    fs::remove(installed());
    writeText(installed(), "a file");
    EXPECT_EQ(installFailure(),
              "The existing Wharfside skill path is not a regular directory. It was left unchanged.");
    EXPECT_EQ(readText(installed()), "a file");
}

TEST_F(SkillInstall, AShippedSkillMustBeValidPlainAndWithinThePackageLimits) {
    // The six other entries are fixed by the loop below, so the argument sets the total: 250 files
    // give 256 entries, which fit until the manifest makes 257, while 251 files give 257 before
    // any manifest is added. Hence the two different messages.
    const auto fill = [this](int files) {
        for (int i = 0; i < files; ++i) writeText(shipped() / "many" / std::to_string(i), "x");
    };
    const struct {
        const char* name;
        std::function<void()> change;
        std::string message;
    } cases[] = {
        {"a manifest of its own",
         [this] { writeText(shipped() / WharfsideSkillInstaller::kManifestName, "{}"); },
         "The bundled Wharfside Assistant skill is invalid."},
        {"no SKILL.md", [this] { fs::remove(shipped() / "SKILL.md"); },
         "The bundled Wharfside Assistant skill is invalid."},
        {"SKILL.md not UTF-8",
         [this] { writeText(shipped() / "SKILL.md", "---\nname: wharfside-assistant\n---\n\xff"); },
         "The bundled Wharfside Assistant skill is invalid."},
        {"another name", [this] { writeText(shipped() / "SKILL.md", "---\nname: other\n---\n"); },
         "The bundled Wharfside Assistant skill is invalid."},
        {"a hard-linked file", [this] { fs::create_hard_link(shipped() / "SKILL.md", root() / "link"); },
         "Linked or oversized skill files are not supported."},
        {"a symbolic link", [this] { fs::create_symlink("SKILL.md", shipped() / "alias.md"); },
         "Symlinks and special files are not permitted inside managed skills."},
        {"a pipe", [this] { ::mkfifo((shipped() / "pipe").c_str(), 0600); },
         "Symlinks and special files are not permitted inside managed skills."},
        // SKILL.md, references, references/guide.md, run.sh, empty, many, and the files in "many".
        {"256 entries", [&] { fill(250); },
         "The bundled skill plus its management manifest exceeds the supported package limits."},
        {"257 entries", [&] { fill(251); }, "The skill contains too many files."},
        {"17 folder levels",
         [this] { fs::create_directories(shipped() / "a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q"); },
         "The skill exceeds the supported directory depth."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the package from nothing, so each case differs from a valid one by its single
        // change. Removing the link name on the next line is no error when no such link exists.
        fs::remove_all(shipped());
        fs::remove(root() / "link");
        fs::create_directories(shipped() / "references");
        fs::create_directories(shipped() / "empty");
        fs::create_directories(shipped() / "many");
        writeText(shipped() / "SKILL.md", kSkill);
        writeText(shipped() / "references" / "guide.md", "g");
        writeText(shipped() / "run.sh", "r");
        c.change();
        EXPECT_EQ(installFailure(), c.message);
        // The package has to be read and checked before any folder is made under the home. This
        // holds for every case because no earlier one leaves the client folder behind.
        EXPECT_FALSE(fs::exists(home() / ".claude")) << "nothing made before the shipped skill is known good";
    }

    // 255 entries are one fewer: that package installs.
    fs::remove_all(shipped() / "a");
    fs::remove_all(shipped() / "many");
    fs::create_directories(shipped() / "many");
    // 249 files and the six other entries make 255, and the manifest brings the installed copy to
    // 256, exactly the limit. The second installation reads that copy back, so the limit must
    // allow for the manifest there as well.
    fill(249);
    EXPECT_EQ(install(), Outcome::installed);
    EXPECT_EQ(install(), Outcome::unchanged) << "its copy with the manifest reads back within the limits";
}

TEST_F(SkillInstall, FilesAreReadUpToEightMegabytesEachAndInAll) {
    // Writes one file for each given size into a new folder and returns the message from reading
    // it, or "" when the read succeeds and the counted bytes equal the sum of the sizes.
    const auto read = [this](const std::vector<std::size_t>& sizes) {
        const fs::path folder = root() / "tree";
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (std::size_t i = 0; i < sizes.size(); ++i)
            writeText(folder / std::to_string(i), std::string(sizes[i], 'a'));
        return failure([&] {
            const auto tool = installer();
            const int descriptor = tool.openDirectory(folder, false, false);
            WharfsideSkillInstaller::Tree tree;
            try {
                // readTree works on an open descriptor that the caller still owns, so it is closed
                // on both paths here before the exception travels on to failure().
                tool.readTree(descriptor, "", 0, false, tree);
            } catch (...) {
                ::close(descriptor);
                throw;
            }
            ::close(descriptor);
            // A wrong count is thrown rather than asserted, so it reaches the caller as a message
            // that matches none of the expected ones. The typed zero makes the sum run in size_t
            // instead of int.
            if (tree.contentBytes != std::accumulate(sizes.begin(), sizes.end(), std::size_t(0)))
                throw std::runtime_error("wrong total");
        });
    };
    // 8,388,608 bytes is 8 times 1024 times 1024, and one byte more breaks the limit for a single
    // file. Two files of 4,194,304 reach the same total exactly; two of 4,194,305 are each small
    // enough but add up to 8,388,610, so only the limit on the total can refuse them.
    EXPECT_EQ(read({8'388'608}), "");
    EXPECT_EQ(read({8'388'609}), "Linked or oversized skill files are not supported.");
    EXPECT_EQ(read({4'194'304, 4'194'304}), "");
    EXPECT_EQ(read({4'194'305, 4'194'305}), "The skill exceeds the 8 MB content limit.");
}

TEST_F(SkillInstall, AnEditBetweenInspectionAndExchangeIsPutBackWithTheUsersFiles) {
    ASSERT_EQ(install(), Outcome::installed);
    writeText(shipped() / "references" / "guide.md", "Version two.\n");
    // Wraps the real rename so that a callback runs just before an exchange, after the installer
    // has inspected the copy but before the folders trade places. Renames with other flags go
    // straight through.
    const auto exchangeAfter = [](std::function<void()> meanwhile) {
        return [meanwhile](int from, const char* fromName, int to, const char* toName, unsigned flags) {
            if (flags == WharfsideSkillInstaller::kRenameExchange && meanwhile) meanwhile();
            return WharfsideSkillInstaller::systemRename(from, fromName, to, toName, flags);
        };
    };

    // An edit made after the copy was inspected.
    bool edited = false;
    EXPECT_EQ(installFailure(exchangeAfter([&] {
                  // The flag lets the edit happen at the first exchange only. A later exchange in
                  // the same run, such as one that puts the old copy back, must not write the file
                  // again.
                  if (!std::exchange(edited, true)) writeText(installed() / "notes.md", "mine");
              })),
              kModified);
    EXPECT_EQ(readText(installed() / "notes.md"), "mine") << "the edited copy is back in its place";
    EXPECT_EQ(readText(installed() / "references" / "guide.md"), "Use the docks group.\n");
    EXPECT_EQ(stagingFolders(parent()), 0);

    // Another complete managed copy put in its place meanwhile.
    fs::remove(installed() / "notes.md");
    // Sets aside a complete copy of version one, manifest included. Removing notes.md first
    // matters, because with it the copy would count as modified and give the other message.
    const fs::path other = root() / "other";
    fs::copy(installed(), other, fs::copy_options::recursive);
    writeText(shipped() / "references" / "guide.md", "Version one and a half.\n");
    // Three versions are now in play: the installer inspects "one and a half", the callback puts
    // version one in its place, and version two is being installed. The copy that comes out of the
    // exchange is properly managed, yet not the one inspected.
    ASSERT_EQ(install(), Outcome::updated);
    writeText(shipped() / "references" / "guide.md", "Version two.\n");
    bool replaced = false;
    EXPECT_EQ(installFailure(exchangeAfter([&] {
                  // Without this return, a second exchange would delete the folder again and then
                  // fail, because "other" has already been moved.
                  if (std::exchange(replaced, true)) return;
                  fs::remove_all(installed());
                  fs::rename(other, installed());
              })),
              "The installed skill changed during the update. Its previous content will be restored.");
    EXPECT_EQ(readText(installed() / "references" / "guide.md"), "Use the docks group.\n")
        << "the copy found after the exchange is put back";
    EXPECT_EQ(stagingFolders(parent()), 0);
}

TEST_F(SkillInstall, AFailingSwapBackKeepsThePreviousFilesInTheNamedRecoveryFolder) {
    ASSERT_EQ(install(), Outcome::installed);
    writeText(shipped() / "references" / "guide.md", "Version two.\n");
    int exchanges = 0;
    const std::string message =
        installFailure([&](int from, const char* fromName, int to, const char* toName, unsigned flags) {
            // Lets the first exchange through after adding a user file, then fails every other
            // rename with EIO. The edit is therefore found only once the new version is in place,
            // and the attempt to swap back cannot succeed.
            if (flags == WharfsideSkillInstaller::kRenameExchange && ++exchanges == 1) {
                writeText(installed() / "notes.md", "mine");
                return WharfsideSkillInstaller::systemRename(from, fromName, to, toName, flags);
            }
            errno = EIO;
            return -1;
        });
    const std::string prefix =
        "Could not restore the previous skill after an update conflict. Your previous files are preserved "
        "at ";
    // Stops the test on a mismatch, because the recovery path is cut out of the message by the
    // lengths of the fixed text before and after it.
    ASSERT_EQ(message.rfind(prefix, 0), 0u) << message;
    const std::string suffix = ". Do not remove that recovery directory.";
    const fs::path recovery = message.substr(prefix.size(), message.size() - prefix.size() - suffix.size());
    EXPECT_EQ(message.substr(message.size() - suffix.size()), suffix);
    EXPECT_EQ(recovery.parent_path(), parent());
    EXPECT_EQ(readText(recovery / "notes.md"), "mine") << "the user's files are kept";
    // With the swap back failed, the new version stays in the skill's place and the user's edited
    // copy exists only in the recovery folder. That is why one staging folder must remain here,
    // where other failures leave none.
    EXPECT_EQ(readText(installed() / "references" / "guide.md"), "Version two.\n");
    EXPECT_EQ(stagingFolders(parent()), 1);
}

TEST_F(SkillInstall, AFileSystemWithoutExchangeIsReportedAndTheOldCopyKept) {
    ASSERT_EQ(install(), Outcome::installed);
    writeText(shipped() / "references" / "guide.md", "Version two.\n");
    EXPECT_EQ(installFailure([](int from, const char* fromName, int to, const char* toName, unsigned flags) {
                  if (flags == WharfsideSkillInstaller::kRenameExchange) {
                      // EINVAL is what Linux reports when a file system does not support a rename
                      // flag. Only the exchange fails, so the message can be tied to that step,
                      // and the old copy has not moved when it does.
                      errno = EINVAL;
                      return -1;
                  }
                  return WharfsideSkillInstaller::systemRename(from, fromName, to, toName, flags);
              }),
              "Replace managed skill failed: " + systemText(EINVAL) + ".");
    EXPECT_EQ(readText(installed() / "references" / "guide.md"), "Use the docks group.\n");
    EXPECT_EQ(stagingFolders(parent()), 0);
}

TEST_F(SkillInstall, ANameThatAppearsBeforeTheFirstRenameIsNotOverwritten) {
    const std::string message =
        installFailure([&](int from, const char* fromName, int to, const char* toName, unsigned flags) {
            // Creates the skill folder after the installer has found the name free and just before
            // its rename. A rename that replaced its target would destroy "appeared"; the prefix
            // check leaves the system's reason at the end open.
            fs::create_directories(installed());
            writeText(installed() / "SKILL.md", "appeared");
            return WharfsideSkillInstaller::systemRename(from, fromName, to, toName, flags);
        });
    EXPECT_EQ(message.rfind("Install skill without overwriting an existing directory failed: ", 0), 0u)
        << message;
    EXPECT_EQ(readText(installed() / "SKILL.md"), "appeared");
    EXPECT_EQ(stagingFolders(parent()), 0);
}

TEST_F(SkillInstall, TheLockHoldsOffASecondInstallationAlsoInThisProcess) {
    fs::create_directories(parent());
    const auto tool = installer();
    const int folder = tool.openDirectory(parent(), false, true);
    // The lock lasts as long as this descriptor stays open. Both attempts below come from the same
    // process and must still be refused, which a lock owned by the process as a whole, like a
    // classic fcntl record lock, would not do.
    const int held = tool.lock(folder);
    const std::string busy =
        "Another skill installation is running, or the installation lock is not a safe regular file.";
    EXPECT_EQ(failure([&] { ::close(tool.lock(folder)); }), busy);
    EXPECT_EQ(installFailure(), busy);
    ::close(held);
    EXPECT_EQ(install(), Outcome::installed) << "closing the descriptor releases it";

    // A lock file that is a link is not opened.
    fs::remove(parent() / WharfsideSkillInstaller::kLockName);
    // The link points to a file that does not exist. If opening the lock followed it, the file
    // would be created there, so its absence at the end shows that the link was not followed.
    fs::create_symlink(root() / "elsewhere.lock", parent() / WharfsideSkillInstaller::kLockName);
    EXPECT_EQ(failure([&] {
                  ::close(tool.lock(folder));
              }).rfind("Open private skill installation lock failed: ", 0),
              0u);
    EXPECT_FALSE(fs::exists(root() / "elsewhere.lock"));
    ::close(folder);
}

TEST_F(SkillInstall, WalksFromTheResolvedHomeAndFollowsNoLinkElsewhere) {
    // A home reached through a link of the user's is fine.
    const fs::path linkedHome = root() / "linked-home";
    fs::create_directory_symlink(home(), linkedHome);
    const WharfsideSkillInstaller throughLink(WharfsideSkillInstaller::systemRename, linkedHome);
    // The destination is spelled through the link as well, and the next check finds the skill
    // under the real home, so both spellings reach the same folder.
    EXPECT_EQ(throughLink.install(source(), linkedHome / ".claude" / "skills").outcome, Outcome::installed);
    EXPECT_TRUE(fs::exists(installed() / "SKILL.md"));

    // Below it, or anywhere outside it, a link on the way is refused.
    fs::create_directory_symlink(home() / ".claude", home() / ".agents");
    const std::string linked =
        "The skill directory contains a symlink, non-directory, or inaccessible path. Choose a regular "
        "directory.";
    EXPECT_EQ(failure([&] { installer().install(source(), home() / ".agents" / "skills"); }), linked);
    fs::create_directory_symlink(source(), root() / "linked-source");
    EXPECT_EQ(failure([&] { installer().install(root() / "linked-source", parent()); }), linked);
    EXPECT_EQ(failure([&] { installer().install(fs::path("relative"), parent()); }),
              "A local skill directory is required.");
    EXPECT_FALSE(failure([&] { installer().install(root() / "missing", parent()); }).empty());
}

TEST_F(SkillInstall, FoldersAndFilesOfAnotherUserAreRefused) {
    // Handing files to another user takes root privileges, so an ordinary run skips the test
    // instead of failing.
    if (!wharfside::testing::isRoot()) GTEST_SKIP() << "giving a folder to another user needs root";
    fs::create_directories(parent());
    ASSERT_EQ(
        ::chown(parent().c_str(), wharfside::testing::kUnprivilegedId, wharfside::testing::kUnprivilegedId),
        0);
    EXPECT_EQ(installFailure(), "The skill directory must be owned by the current user.");
    EXPECT_FALSE(fs::exists(installed()));

    // Gives the folder back to root, the current user in this test, so that the installation
    // succeeds and the second half can concern one file alone.
    ASSERT_EQ(::chown(parent().c_str(), 0, 0), 0);
    ASSERT_EQ(install(), Outcome::installed);
    // Only the owner changes; content and mode still match the manifest. The expected message is
    // therefore about ownership and not about user modifications.
    ASSERT_EQ(::lchown((installed() / "SKILL.md").c_str(), wharfside::testing::kUnprivilegedId,
                       wharfside::testing::kUnprivilegedId),
              0);
    writeText(shipped() / "references" / "guide.md", "Version two.\n");
    EXPECT_EQ(installFailure(), "Skill files must be owned by the current user.");
}

TEST_F(SkillInstall, RemovingATreeRemovesALinkAndNeverItsTarget) {
    fs::create_directories(parent() / "gone" / "deep");
    writeText(parent() / "gone" / "deep" / "file", "x");
    const fs::path target = root() / "target";
    fs::create_directories(target);
    writeText(target / "keep", "x");
    // A link to a folder is the risky case: a removal that descended into it would delete "keep"
    // outside the tree. Only the link itself may go.
    fs::create_directory_symlink(target, parent() / "gone" / "link");
    const auto tool = installer();
    const int folder = tool.openDirectory(parent(), false, true);
    EXPECT_EQ(failure([&] { tool.removeTree(folder, "gone"); }), "");
    // A name that does not exist counts as already removed and raises no error, so callers need
    // not check for it first.
    EXPECT_EQ(failure([&] { tool.removeTree(folder, "never-there"); }), "");
    ::close(folder);
    EXPECT_FALSE(fs::exists(parent() / "gone"));
    EXPECT_EQ(readText(target / "keep"), "x");
}

TEST(SkillFrontmatter, NeedsBothFencesAndExactlyOneNameLine) {
    // Accepted are CRLF line ends, a missing space after the colon, and tabs, spaces or a no-break
    // space around the value. Refused are a repeated name line even with the right value, an
    // indented one, a missing closing fence, and a blank line before the first fence. In the last
    // case the block closes at once, so the name below it belongs to the body and does not count.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"---\nname: wharfside-assistant\n---\n", true},
        {"---\r\nname: wharfside-assistant\r\ndescription: x\r\n---\r\nbody", true},
        {"---\nname:\twharfside-assistant \u00a0\n---\n", true},
        {"---\nname:wharfside-assistant\n---\n", true},
        {"---\nname: wharfside-assistant\nname: wharfside-assistant\n---\n", false},
        {"---\n name: wharfside-assistant\n---\n", false},
        {"---\nname: wharfside-assistant\n", false},
        {"---\nname: other\n---\n", false},
        {"\n---\nname: wharfside-assistant\n---\n", false},
        {"---\n---\nname: wharfside-assistant\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WharfsideSkillInstaller::validFrontmatter(c.text), c.valid) << c.text;
}

TEST_F(SkillInstall, TheClientsSkillFoldersAndTheOneCallInstallation) {
    namespace Skill = WharfsideAssistantSkill;
    EXPECT_EQ(allCases<Skill::Client>(), (std::vector{Skill::Client::codex, Skill::Client::claudeCode}));
    EXPECT_EQ(Skill::title(Skill::Client::codex), "Codex");
    EXPECT_EQ(Skill::title(Skill::Client::claudeCode), "Claude Code");
    EXPECT_EQ(toRaw(Skill::Client::claudeCode), "claudeCode");
    EXPECT_EQ(fromRaw<Skill::Client>("gemini"), std::nullopt);
    // The destination names the skill's own folder, one level below what the installer's install()
    // takes as its second argument.
    EXPECT_EQ(Skill::destination(Skill::Client::codex, home()),
              home() / ".agents/skills/wharfside-assistant");
    EXPECT_EQ(Skill::destination(Skill::Client::claudeCode, home()),
              home() / ".claude/skills/wharfside-assistant");
    EXPECT_FALSE(fs::exists(home() / ".agents")) << "computing the path creates nothing";

    EXPECT_EQ(Skill::install(Skill::Client::codex, application(), home()),
              "Installed Wharfside Assistant. Start a new chat to load the skill.");
    EXPECT_EQ(Skill::install(Skill::Client::codex, application(), home()),
              "Wharfside Assistant is already up to date.");
    // Adds to the body only, so the frontmatter stays valid while the file's digest changes, which
    // is enough to turn "up to date" into an update.
    writeText(shipped() / "SKILL.md", std::string(kSkill) + "More.\n");
    EXPECT_EQ(Skill::install(Skill::Client::codex, application(), home()),
              "Updated Wharfside Assistant. Start a new chat to load the new version.");
    EXPECT_EQ(failure([&] { Skill::install(Skill::Client::codex, root() / "no-application", home()); }),
              "Wharfside's bundled skill is missing. Reinstall Wharfside and try again.");
}

TEST_F(SkillInstall, TheShippedSkillIsFoundInTheApplicationsResources) {
    EXPECT_EQ(WharfsideSkillInstaller::bundledSkillsDirectory(application()), source());
    EXPECT_EQ(WharfsideSkillInstaller::bundledSkillsDirectory({}), std::nullopt);
    const fs::path nested = root() / "Nested";
    fs::create_directories(nested / "Resources" / "Resources");
    // Moves the skills folder instead of copying it, which serves two checks: it is found one
    // Resources level deeper in the new application folder, and the old one, whose Resources
    // folder is now empty, yields nothing.
    fs::rename(application() / "Resources" / "MCPSkills", nested / "Resources" / "Resources" / "MCPSkills");
    EXPECT_EQ(WharfsideSkillInstaller::bundledSkillsDirectory(nested),
              nested / "Resources" / "Resources" / "MCPSkills");
    EXPECT_EQ(WharfsideSkillInstaller::bundledSkillsDirectory(application()), std::nullopt);
}

}  // namespace
}  // namespace wharfside::bridge
