#include "Paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace wharfside::platform::Paths {

namespace {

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
    if (!named.isEmpty() && std::filesystem::is_directory(named.toStdString(), error))
        return named.toStdString();
    return home();
}

std::filesystem::path home() {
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
    return fromEnvironment("XDG_RUNTIME_DIR", fromEnvironment("TMPDIR", "/tmp"));
}

namespace {

// "<name>" in $XDG_RUNTIME_DIR, else "<name>-<uid>" in the runtime folder, made 0700 and ours only.
std::optional<std::filesystem::path> privateFolder(const std::string& name) {
    // The user's own runtime folder is private already; a shared temporary folder is not, so the
    // name there carries the user and the folder is checked before it is trusted.
    const bool own = !fromEnvironment("XDG_RUNTIME_DIR", {}).empty();
    return privateFolderAt(runtimeDir() / (own ? name : name + "-" + std::to_string(::geteuid())));
}

}  // namespace

std::filesystem::path rendezvousFolder(const std::filesystem::path& home,
                                       const std::filesystem::path& userRuntimeRoot) {
    const uid_t user = ::getuid();
    const auto normalized = [](const std::filesystem::path& folder) {
        std::error_code error;
        const auto resolved = std::filesystem::weakly_canonical(folder, error);
        return (error ? folder : resolved).lexically_normal();
    };
    const passwd* account = ::getpwuid(user);
    const bool accountHome = account && account->pw_dir && normalized(home) == normalized(account->pw_dir);
    const auto runtime = userRuntimeRoot / std::to_string(user);
    struct stat info {};
    // The login manager's folder of this user, private; another home of the same user (a test's,
    // a profile of its own) meets in that home instead.
    if (accountHome && ::lstat(runtime.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == user &&
        (info.st_mode & 077) == 0)
        return runtime;
    return home / ".local" / "state" / kApplicationFolder / "runtime";
}

std::filesystem::path rendezvousFolder() {
    return rendezvousFolder(home());
}

void createPrivateDirectories(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const auto& component : folder) {
        partial /= component;
        if (partial == partial.root_path()) continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            throw std::system_error(errno, std::generic_category(), "Cannot create " + partial.string());
    }
}

namespace {

// "<hash of wanted><suffix>" in this user's short private folder "<shortRoot>/wharfside-<uid>", or
// none when that folder cannot be had. Not in the runtime folder nor $TMPDIR: either may be long,
// and a program started with a bare environment must find the same name.
std::optional<std::filesystem::path> shortPrivateName(const std::filesystem::path& wanted, const char* suffix,
                                                      const std::filesystem::path& shortRoot) {
    const auto folder = privateFolderAt(shortRoot / ("wharfside-" + std::to_string(::getuid())));
    if (!folder) return std::nullopt;
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(wanted.native()), QCryptographicHash::Sha256);
    return *folder / (digest.toHex().left(24).toStdString() + suffix);
}

}  // namespace

std::filesystem::path reachableSocketPath(const std::filesystem::path& wanted, std::size_t limit,
                                          const std::filesystem::path& shortRoot) {
    if (wanted.native().size() <= limit) return wanted;
    return shortPrivateName(wanted, ".sock", shortRoot).value_or(wanted);
}

std::optional<std::filesystem::path> privateFolderAt(const std::filesystem::path& folder) {
    try {
        createPrivateDirectories(folder);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    struct stat info {};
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
    const auto folder = privateFolder("parley");
    // Its inboxes are sockets, "<pid>.sock": a runtime folder too long for their addresses has the
    // session's applications meet in a short folder named after it instead.
    constexpr std::size_t kLongestInboxName = 16;
    if (!folder || folder->native().size() + 1 + kLongestInboxName <= kMaximumSocketPathBytes) return folder;
    const auto shortFolder = shortPrivateName(*folder, "-parley", "/tmp");
    return shortFolder ? privateFolderAt(*shortFolder) : folder;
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
