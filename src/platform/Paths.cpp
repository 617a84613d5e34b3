/*
 * Works out the program's folders from environment variables and fallbacks, makes the private
 * ones, and clears away sockets without a listener. The base folder functions only compute paths;
 * privateFolder builds on them and hands the result to privateFolderAt, which creates the folder
 * and then checks it through an open descriptor. Both cleaning functions rely on one probe,
 * isListenedOn, and unlink a socket only when it reports no listener.
 */
#include "Paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/FileCallPath.h"
#include "platform/UnixSocketAddress.h"

namespace wharfside::platform::Paths {

namespace {

// Unset, empty and relative values all end in the fallback.
std::filesystem::path fromEnvironment(const char* name, const std::filesystem::path& fallback) {
    const char* value = std::getenv(name);
    // The XDG base directory rules ignore relative paths.
    if (value && *value && value[0] == '/') return value;
    return fallback;
}

constexpr const char* kApplicationFolder = "Wharfside";

}  // namespace

std::filesystem::path pictures() {
    const QString named = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    std::error_code error;
    // With the error code passed in, a folder that cannot be examined counts as absent instead of
    // throwing.
    if (!named.isEmpty() && std::filesystem::is_directory(named.toStdString(), error))
        return named.toStdString();
    return home();
}

std::filesystem::path home() {
    // An empty HOME counts as unset; the account database is asked next, and the root folder is
    // the last resort.
    if (const char* value = std::getenv("HOME"); value && *value) return value;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

std::filesystem::path dataHome() {
    return fromEnvironment("XDG_DATA_HOME", home() / ".local" / "share");
}
std::filesystem::path configHome() {
    return fromEnvironment("XDG_CONFIG_HOME", home() / ".config");
}
std::filesystem::path stateHome() {
    return fromEnvironment("XDG_STATE_HOME", home() / ".local" / "state");
}

std::filesystem::path runtimeDir() {
    // The fallbacks nest: with XDG_RUNTIME_DIR unset and TMPDIR "/var/tmp" the result is
    // "/var/tmp", while a relative TMPDIR gives "/tmp".
    return fromEnvironment("XDG_RUNTIME_DIR", fromEnvironment("TMPDIR", "/tmp"));
}

namespace {

// "<name>" in $XDG_RUNTIME_DIR, else "<name>-<uid>" in the runtime folder, made 0700 and ours only.
std::optional<std::filesystem::path> privateFolder(const std::string& name) {
    // The user's own runtime folder is private already; a shared temporary folder is not, so the
    // name there carries the user and the folder is checked before it is trusted.
    const bool own = !fromEnvironment("XDG_RUNTIME_DIR", {}).empty();
    // For user 1000 and the name "parley" this is "parley" under XDG_RUNTIME_DIR, or
    // "/tmp/parley-1000" when neither variable is set.
    return privateFolderAt(runtimeDir() / (own ? name : name + "-" + std::to_string(::geteuid())));
}

}  // namespace

std::filesystem::path rendezvousFolder(const std::filesystem::path& home,
                                       const std::filesystem::path& userRuntimeRoot) {
    const uid_t user = ::getuid();
    // Resolves links before the comparison, so a home reached through a link still matches the
    // account's. If resolving fails, the path is compared as written, only tidied.
    const auto normalized = [](const std::filesystem::path& folder) {
        std::error_code error;
        const auto resolved = std::filesystem::weakly_canonical(folder, error);
        return (error ? folder : resolved).lexically_normal();
    };
    const passwd* account = ::getpwuid(user);
    const bool accountHome = account && account->pw_dir && normalized(home) == normalized(account->pw_dir);
    const auto runtime = userRuntimeRoot / std::to_string(user);
    // lstat does not follow a link in the last part, so a link there fails the folder test. Mode
    // 0700 passes the mask; 0750 leaves 050 and leads to the path inside the home.
    struct stat info {};
    // The login manager's folder of this user, private; another home of the same user (a test's,
    // a profile of its own) meets in that home instead.
    if (accountHome && ::lstat(platform::fileCallPath(runtime), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == user && (info.st_mode & 077) == 0)
        return runtime;
    return home / ".local" / "state" / kApplicationFolder / "runtime";
}

std::filesystem::path rendezvousFolder() {
    return rendezvousFolder(home());
}

void createPrivateDirectories(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    // Grows the path one part at a time, "/a" and then "/a/b", since mkdir makes a single level.
    // EEXIST is accepted whatever the entry is, so callers that need a real folder must check for
    // one, as privateFolderAt does.
    for (const auto& component : folder) {
        partial /= component;
        if (partial == partial.root_path()) continue;
        if (::mkdir(platform::fileCallPath(partial), 0700) != 0 && errno != EEXIST)
            throw std::system_error(errno, std::generic_category(), "Cannot create " + partial.string());
    }
}

std::optional<std::filesystem::path> privateFolderAt(const std::filesystem::path& folder) {
    try {
        createPrivateDirectories(folder);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    // Owner and mode are read and changed through this descriptor, so they concern the same folder
    // even if the path is replaced meanwhile. O_NOFOLLOW refuses a link in the last part only;
    // earlier links are followed.
    const int descriptor =
        ::open(platform::fileCallPath(folder), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    struct stat info {};
    // The order matters: ownership is settled before any mode change. A mode of 0755 leaves 055
    // under the mask and is set to 0700; 0700 needs no change.
    const bool ours = ::fstat(descriptor, &info) == 0 && info.st_uid == ::getuid() &&
                      ((info.st_mode & 077) == 0 || ::fchmod(descriptor, 0700) == 0);
    ::close(descriptor);
    if (!ours) return std::nullopt;
    return folder;
}

std::optional<std::filesystem::path> privateRuntimeFolder() {
    return privateFolder(kApplicationFolder);
}

std::optional<std::filesystem::path> parleyInboxFolder() {
    return privateFolder("parley");
}

namespace {

// Whether a process listens on the socket now; a refused or missing one is a leftover.
bool isListenedOn(const std::filesystem::path& socket) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Callers delete on false, so when no probe socket can be had the answer is true and the entry
    // stays.
    if (descriptor < 0) return true;
    // The probe does not block; EAGAIN means a listener exists whose queue is full, so it counts
    // as listening.
    const bool listened = connectUnixSocket(descriptor, socket) == 0 || errno == EAGAIN;
    ::close(descriptor);
    return listened;
}

// Removes the sockets nobody listens on in the folder; how many entries stay.
std::size_t removeSocketsOfEndedRuns(const std::filesystem::path& folder,
                                     std::vector<std::filesystem::path>& removed) {
    std::size_t kept = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        // The entry itself is examined, not what it points to: a link to a socket is counted as
        // kept and never probed.
        const auto status = it->symlink_status(error);
        if (status.type() == std::filesystem::file_type::socket && !isListenedOn(it->path()) &&
            ::unlink(platform::fileCallPath(it->path())) == 0)
            removed.push_back(it->path());
        else
            ++kept;
    }
    // A folder that cannot be opened gives zero too, so zero alone does not prove it empty; rmdir,
    // which refuses a folder with entries, decides.
    return kept;
}

}  // namespace

std::vector<std::filesystem::path> removeUnansweredSockets(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> removed;
    // The count is dropped because this folder stays even when emptied.
    removeSocketsOfEndedRuns(folder, removed);
    return removed;
}

std::filesystem::path shortSocketFolder(const std::filesystem::path& shortRoot) {
    return shortRoot / ("wharfside-" + std::to_string(::getuid()));
}

std::vector<std::filesystem::path> sweepShortSocketFolder(const std::filesystem::path& shortRoot) {
    std::vector<std::filesystem::path> removed;
    const auto folder = shortSocketFolder(shortRoot);
    struct stat info {};
    // Only a real folder of this user's: a link or another user's folder is not ours to empty.
    if (::lstat(platform::fileCallPath(folder), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid())
        return removed;
    // Counts what must stay at the top level, which decides whether the folder itself may go.
    std::size_t kept = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const auto status = it->symlink_status(error);
        if (status.type() == std::filesystem::file_type::socket) {
            if (!isListenedOn(it->path()) && ::unlink(platform::fileCallPath(it->path())) == 0)
                removed.push_back(it->path());
            else
                ++kept;
        } else if (status.type() == std::filesystem::file_type::directory &&
                   it->path().native().ends_with("-parley")) {
            // Sockets inside are recorded before their folder. Two dead ones give three removed
            // paths with the folder; one dead and one live give a single path, and the folder
            // counts as kept.
            if (removeSocketsOfEndedRuns(it->path(), removed) == 0 &&
                ::rmdir(platform::fileCallPath(it->path())) == 0)
                removed.push_back(it->path());
            else
                ++kept;
        } else {
            ++kept;
        }
    }
    // An entry that appears after the count makes rmdir fail, and the folder then stays and is not
    // reported.
    if (kept == 0 && ::rmdir(platform::fileCallPath(folder)) == 0) removed.push_back(folder);
    return removed;
}

std::filesystem::path applicationSupport() {
    return dataHome() / kApplicationFolder;
}
std::filesystem::path configFolder() {
    return configHome() / kApplicationFolder;
}
std::filesystem::path stateFolder() {
    return stateHome() / kApplicationFolder;
}

}  // namespace wharfside::platform::Paths
