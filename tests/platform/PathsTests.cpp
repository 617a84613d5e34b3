/*
 * Checks where the program's folders and sockets lie, and which of them it agrees to use. The
 * first tests only compare paths computed from environment variables and the account; the later
 * ones make real folders, links and sockets inside a temporary folder. The environment is shared
 * by the whole process, so each test sets the variables it depends on just before calling Paths.
 * Refusals are expected as an empty result, or as an error code for sockets, not as an exception.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "TestSupport.h"
#include "platform/Paths.h"
#include "platform/UnixSocketAddress.h"

namespace wharfside::platform {
namespace {

using std::filesystem::path;
using wharfside::testing::EnvironmentGuard;

class PathsTest : public ::testing::Test {
  protected:
    // Every variable that the tests below set is named here. A value left behind by one test would
    // otherwise reach the next one in the same process.
    EnvironmentGuard guard{"HOME",           "XDG_DATA_HOME",   "XDG_CONFIG_HOME",
                           "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"};
    // Never a real home: only the texts of paths are compared, nothing is created.
    const path home = "/nonexistent/wharfside-test-home";

    // Runs before each test body, so the fallbacks built from `home` agree with what Paths reads
    // from HOME.
    void SetUp() override { EnvironmentGuard::set("HOME", home.string()); }
};

TEST_F(PathsTest, BaseFoldersHonourAbsoluteVariablesOnly) {
    struct Base {
        const char* variable;
        std::function<path()> base;
        std::function<path()> application;
        path fallback;
    };
    // Each row ties a variable to the base folder it moves, the application's folder below that
    // base, and the place used without the variable, such as .config under the test home.
    const Base bases[] = {
        {"XDG_DATA_HOME", Paths::dataHome, Paths::applicationSupport, home / ".local" / "share"},
        {"XDG_CONFIG_HOME", Paths::configHome, Paths::configFolder, home / ".config"},
        {"XDG_STATE_HOME", Paths::stateHome, Paths::stateFolder, home / ".local" / "state"},
    };
    struct Value {
        std::optional<std::string> text;
        std::optional<path> expected;  // nothing: the fallback
    };
    // Only a text that begins with a slash is taken. An empty or relative one counts as unset, and
    // a tilde is not expanded, so "~/xdg" gives the fallback. The trailing slash of "/srv/with
    // space/" must survive, because path comparison tells the two forms apart.
    const Value values[] = {
        {"/srv/xdg", path("/srv/xdg")}, {"/srv/with space/", path("/srv/with space/")},
        {std::nullopt, std::nullopt},   {"", std::nullopt},
        {"relative/xdg", std::nullopt}, {"./xdg", std::nullopt},
        {"~/xdg", std::nullopt},
    };
    for (const auto& b : bases)
        for (const auto& v : values) {
            SCOPED_TRACE(std::string(b.variable) + "=" + v.text.value_or("(unset)"));
            // The variable changes between calls within one process, so a Paths function that
            // remembered its first answer would fail from the second value on.
            EnvironmentGuard::set(b.variable, v.text);
            const path expected = v.expected.value_or(b.fallback);
            EXPECT_EQ(b.base(), expected);
            EXPECT_EQ(b.application(), expected / "Wharfside");
        }
}

// Three different values are set at once, so a function that read a neighbour's variable would
// return the wrong letter.
TEST_F(PathsTest, EachVariableMovesOnlyItsOwnFolder) {
    EnvironmentGuard::set("XDG_DATA_HOME", "/d");
    EnvironmentGuard::set("XDG_CONFIG_HOME", "/c");
    EnvironmentGuard::set("XDG_STATE_HOME", "/s");
    EXPECT_EQ(Paths::applicationSupport(), path("/d/Wharfside"));
    EXPECT_EQ(Paths::configFolder(), path("/c/Wharfside"));
    EXPECT_EQ(Paths::stateFolder(), path("/s/Wharfside"));
}

TEST_F(PathsTest, RuntimeFolderPrefersXdgThenTmpdirThenTmp) {
    struct Case {
        std::optional<std::string> runtime;
        std::optional<std::string> tmpdir;
        path expected;
    };
    // Each variable is judged by itself: a relative or empty one is passed over and the next is
    // asked. With "relative" and "" both fail, which leaves /tmp. No application name is added to
    // the result.
    const Case cases[] = {
        {"/run/user/1000", "/var/tmp/mine", "/run/user/1000"},
        {std::nullopt, "/var/tmp/mine", "/var/tmp/mine"},
        {"", "/var/tmp/mine", "/var/tmp/mine"},
        {"run/user", "/var/tmp/mine", "/var/tmp/mine"},
        {std::nullopt, std::nullopt, "/tmp"},
        {std::nullopt, "tmp", "/tmp"},
        {"relative", "", "/tmp"},
    };
    for (const auto& c : cases) {
        EnvironmentGuard::set("XDG_RUNTIME_DIR", c.runtime);
        EnvironmentGuard::set("TMPDIR", c.tmpdir);
        EXPECT_EQ(Paths::runtimeDir(), c.expected)
            << c.runtime.value_or("(unset)") << " / " << c.tmpdir.value_or("(unset)");
    }
}

TEST_F(PathsTest, HomeComesFromTheVariableOrElseTheAccount) {
    EXPECT_EQ(Paths::home(), home);
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    // getpwuid returns storage that a later call may overwrite, so the home is copied into a path
    // before Paths::home may look up the account itself.
    const path accountHome = account->pw_dir;
    // Unset and empty must behave alike: an empty HOME taken literally would turn every folder
    // below it into a relative path.
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        EnvironmentGuard::set("HOME", value);
        EXPECT_EQ(Paths::home(), accountHome);
    }
}

TEST_F(PathsTest, ThePrivateRuntimeFolderIsOnlyEverOurs) {
    wharfside::testing::TempFolder temp;
    // lstat describes a link itself, not its target. The mask keeps the set-id and sticky bits
    // too, so a stray one would fail the comparison with 0700; -1 means nothing is there.
    const auto mode = [](const path& folder) {
        struct stat info {};
        return ::lstat(folder.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
    };
    const path runtime = temp.path() / "runtime";
    std::filesystem::create_directories(runtime);
    EnvironmentGuard::set("XDG_RUNTIME_DIR", runtime.string());
    EXPECT_EQ(Paths::privateRuntimeFolder(), runtime / "Wharfside");
    EXPECT_EQ(mode(runtime / "Wharfside"), 0700);

    // In a shared temporary folder the name carries the user, and what is there is checked.
    EnvironmentGuard::set("XDG_RUNTIME_DIR", std::nullopt);
    EnvironmentGuard::set("TMPDIR", temp.path().string());
    // The effective user id is part of the name, as in Wharfside-1000, so users sharing one
    // temporary folder do not meet in the same place.
    const path shared = temp.path() / ("Wharfside-" + std::to_string(::geteuid()));
    EXPECT_EQ(Paths::privateRuntimeFolder(), shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    EXPECT_EQ(Paths::privateRuntimeFolder(), shared) << "a folder of ours is made private again";
    EXPECT_EQ(mode(shared), 0700);

    // Removing the folder works because it is empty. The link that replaces it leads to a folder
    // of the same user, so a check of the target's owner alone would pass; the refusal has to come
    // from its being a link.
    std::filesystem::remove(shared);
    const path elsewhere = temp.path() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directory_symlink(elsewhere, shared);
    EXPECT_EQ(Paths::privateRuntimeFolder(), std::nullopt) << "a link put there is not followed";

    // Giving a folder to another user needs root, so this part runs only there. The remove call
    // takes away the link, not the folder it leads to.
    if (::geteuid() == 0) {
        std::filesystem::remove(shared);
        std::filesystem::create_directories(shared);
        ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
        EXPECT_EQ(Paths::privateRuntimeFolder(), std::nullopt) << "another user's folder is not used";
    }
}

// A socket of this test at the path, listening (or, when `listen` is false, left as a killed
// run leaves one: bound, then closed).
struct TestSocket {
    // After the constructor `bound` tells whether both bind and listen succeeded, also for a
    // socket closed at once. Closing does not remove the socket's file, which is what makes a dead
    // one.
    explicit TestSocket(const path& at, bool listen = true)
        : fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        bound = bindUnixSocket(fd, at) == 0 && ::listen(fd, 4) == 0;
        if (!listen) {
            ::close(fd);
            // Marks the descriptor as gone, so the destructor does not close a number that may
            // since have been given to another file.
            fd = -1;
        }
    }
    ~TestSocket() {
        if (fd >= 0) ::close(fd);
    }
    // Left open to change so that a test can take the descriptor and end the socket early.
    int fd;
    bool bound = false;
};

TEST_F(PathsTest, ASocketPathTooLongForAnAddressIsBoundAndReachedInItsOwnFolder) {
    wharfside::testing::TempFolder temp;
    // One folder name of 120 bytes is already longer than the 107 that fit in a socket address
    // with its closing zero, so the full path cannot be used directly.
    const path folder = temp.path() / std::string(120, 'h') / ".local/state/Wharfside/runtime";
    std::filesystem::create_directories(folder);
    const path socket = folder / "profile-0123456789abcdef.socket";
    ASSERT_GT(socket.native().size(), 107u);

    const TestSocket listening(socket);
    ASSERT_TRUE(listening.bound) << std::strerror(errno);
    struct stat info {};
    // Looking the file up by its full path proves that it was not bound under some shorter path
    // elsewhere.
    ASSERT_EQ(::lstat(socket.c_str(), &info), 0) << "the socket lies in its own folder";
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // Nobody accepts here: the connection completes in the listening socket's queue, so one thread
    // can play both sides.
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(connectUnixSocket(client, socket), 0) << std::strerror(errno);
    ::close(client);

    // Only a name that does not fit even through the folder is refused.
    const int refused = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A name of 100 bytes would fit an address alone, but not together with the way through the
    // folder.
    EXPECT_NE(bindUnixSocket(refused, folder / std::string(100, 's')), 0);
    EXPECT_EQ(errno, ENAMETOOLONG);
    ::close(refused);
}

TEST_F(PathsTest, TheShortSocketFolderOfEarlierRunsLosesWhatEndedAndOnlyIfItIsOurs) {
    wharfside::testing::TempFolder temp;
    // This name begins with a small letter and carries the real user id, unlike the private
    // runtime folder above, so the two are different folders.
    const path own = temp.path() / ("wharfside-" + std::to_string(::getuid()));
    std::filesystem::create_directories(own / "0123abcd-parley");
    const TestSocket dead(own / "0123abcd.sock", false),
        deadInbox(own / "0123abcd-parley" / "41.sock", false);
    // Not const, because its descriptor is taken from it below to turn it into a dead socket.
    TestSocket live(own / "4567ef01.sock");
    ASSERT_TRUE(dead.bound && deadInbox.bound && live.bound);

    auto removed = Paths::sweepShortSocketFolder(temp.path());
    // The three are 0123abcd.sock, 41.sock and the folder 0123abcd-parley. The outer folder stays
    // because the live socket is still in it.
    EXPECT_EQ(removed.size(), 3u) << "two dead sockets and the inbox folder they emptied";
    EXPECT_TRUE(std::filesystem::exists(own / "4567ef01.sock")) << "a socket that answers stays";
    EXPECT_FALSE(std::filesystem::exists(own / "0123abcd-parley"));

    ::close(std::exchange(live.fd, -1));
    removed = Paths::sweepShortSocketFolder(temp.path());
    // Now the last socket has no listener, so it goes and the folder it emptied goes with it: two.
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(own)) << "an emptied folder goes";

    // A link in its place, as someone else may make one first, is not followed into.
    const path elsewhere = temp.path() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    // This socket is dead, so a sweep that followed the link would remove it. Its survival is the
    // proof that the link was not entered.
    const TestSocket theirs(elsewhere / "x.sock", false);
    std::filesystem::create_directory_symlink(elsewhere, own);
    EXPECT_TRUE(Paths::sweepShortSocketFolder(temp.path()).empty());
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "x.sock"));
}

TEST_F(PathsTest, TheRendezvousDependsOnTheUserAndTheHomeOnly) {
    wharfside::testing::TempFolder temp;
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const path accountHome = account->pw_dir;
    // Passed in place of the system's folder of per-user runtime folders, so the test decides
    // whether one exists and with which mode.
    const path root = temp.path() / "run-user";
    const path own = root / std::to_string(::getuid());
    const path otherHome = temp.path() / "home";
    const auto inState = [](const path& home) { return home / ".local/state/Wharfside/runtime"; };
    struct Case {
        const char* what;
        path home;
        int runtimeMode;  // -1: no such folder
        path expected;
    };
    // The runtime folder is chosen only for the account's own home and only with mode 0700. It
    // belongs to the user, not to a home, so another home gets a place of its own below it. A
    // trailing slash must not make the account's home look like another.
    const Case cases[] = {
        {"the account's home with its private runtime folder", accountHome, 0700, own},
        {"the same home written with a trailing slash", accountHome.string() + "/", 0700, own},
        {"a runtime folder others may enter", accountHome, 0755, inState(accountHome)},
        {"no runtime folder", accountHome, -1, inState(accountHome)},
        {"another home of the same user", otherHome, 0700, inState(otherHome)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case afresh, or the folder made for one case would still exist in the case
        // that wants none.
        std::filesystem::remove_all(root);
        if (c.runtimeMode >= 0) {
            std::filesystem::create_directories(own);
            // The mode is set explicitly because the one given at creation depends on the
            // process's umask.
            ASSERT_EQ(::chmod(own.c_str(), static_cast<mode_t>(c.runtimeMode)), 0);
        }
        // Whatever the caller's environment says.
        for (const auto& runtime : {std::optional<std::string>(), std::optional<std::string>("/elsewhere")}) {
            // Both are absolute paths, which the other functions of Paths honour; here they must
            // change nothing, so that programs started with different environments arrive at the
            // same folder.
            EnvironmentGuard::set("XDG_RUNTIME_DIR", runtime);
            EnvironmentGuard::set("XDG_STATE_HOME", runtime);
            EXPECT_EQ(Paths::rendezvousFolder(c.home, root), c.expected);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(inState(otherHome))) << "only the path is computed";
    EnvironmentGuard::set("HOME", otherHome.string());
    // Without arguments the home comes from HOME. XDG_STATE_HOME still says /elsewhere from the
    // last round and is ignored here as well.
    EXPECT_EQ(Paths::rendezvousFolder(), inState(otherHome));
}

TEST_F(PathsTest, APrivateFolderIsMadeWithItsParentsAndOnlyEverOurs) {
    wharfside::testing::TempFolder temp;
    const auto mode = [](const path& folder) {
        struct stat info {};
        return ::lstat(folder.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
    };
    const path folder = temp.path() / "a" / "b" / "c";
    EXPECT_EQ(Paths::privateFolderAt(folder), folder);
    // The parents made on the way are as closed as the folder itself.
    for (const path& made : {temp.path() / "a", temp.path() / "a" / "b", folder}) EXPECT_EQ(mode(made), 0700);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(Paths::privateFolderAt(folder), folder);
    EXPECT_EQ(mode(folder), 0700);
    const path linked = temp.path() / "linked";
    // The link leads to a folder that was accepted a moment ago, so only its being a link can
    // cause the refusal.
    std::filesystem::create_directory_symlink(folder, linked);
    EXPECT_EQ(Paths::privateFolderAt(linked), std::nullopt);
    // The unnamed stream is closed at the end of the statement, so the file exists before a folder
    // is asked for below it, which cannot be made.
    std::ofstream(temp.path() / "file") << "x";
    EXPECT_EQ(Paths::privateFolderAt(temp.path() / "file" / "below"), std::nullopt);
}

}  // namespace
}  // namespace wharfside::platform
