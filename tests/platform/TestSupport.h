#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/Date.h"

namespace wharfside::testing {

// The moment an ISO 8601 text names.
inline Date at(const char* iso) {
    auto date = Date::parseIso8601(iso);
    if (!date) throw std::invalid_argument(std::string("not a date: ") + iso);
    return *date;
}

// A private folder for one test, removed with its contents afterwards.
class TempFolder {
  public:
    TempFolder() {
        if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
    }
    // Made from a template of its own ("/tmp/name-XXXXXX"): for sockets, which a long $TMPDIR
    // would put past what a socket's address holds.
    explicit TempFolder(const QString& pattern) : dir_(pattern) {
        if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
    }
    // Removed by bytes: the toolkit's removal cannot name entries whose names are no UTF-8.
    ~TempFolder() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path(), ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path path() const { return std::filesystem::path(dir_.path().toStdString()); }
    std::filesystem::path operator/(const std::string& name) const { return path() / name; }

  private:
    QTemporaryDir dir_;
};

inline void writeText(const std::filesystem::path& file, const std::string& text);

// A desktop entry file: its [Desktop Entry] group with these lines.
inline void writeDesktopEntry(const std::filesystem::path& file, const std::string& lines) {
    writeText(file, "[Desktop Entry]\n" + lines);
}

inline void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> entryNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

inline unsigned permissionBits(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) throw std::runtime_error("cannot stat " + file.string());
    return info.st_mode & 07777;
}

// Sets environment variables for one test and puts the previous values back afterwards.
class EnvironmentGuard {
  public:
    EnvironmentGuard(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~EnvironmentGuard() {
        for (const auto& [name, value] : saved_) set(name.c_str(), value);
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

    static void set(const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Root ignores folder and file permissions, so checks that need them run as an ordinary user.
constexpr uid_t kUnprivilegedId = 65534;

inline bool isRoot() {
    return ::geteuid() == 0;
}

// Lets the ordinary user of runWithoutRoot own a path (a no-op when the tests are not root).
inline void handToUnprivilegedUser(const std::filesystem::path& path) {
    if (isRoot() && ::chown(path.c_str(), kUnprivilegedId, kUnprivilegedId) != 0)
        throw std::runtime_error("cannot chown " + path.string());
}

enum class ChildOutcome { passed, failed, unavailable };

// Runs check in a child process, for state that lives as long as a process (function statics).
// The child exits with 77 when it cannot set itself up.
inline ChildOutcome runInChild(
    const std::function<bool()>& check, const std::function<bool()>& setUp = [] { return true; }) {
    const pid_t pid = ::fork();
    if (pid < 0) return ChildOutcome::unavailable;
    if (pid == 0) {
        if (!setUp()) ::_exit(77);
        bool passed = false;
        try {
            passed = check();
        } catch (...) {
        }
        ::_exit(passed ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return ChildOutcome::failed;
    if (WEXITSTATUS(status) == 77) return ChildOutcome::unavailable;
    return WEXITSTATUS(status) == 0 ? ChildOutcome::passed : ChildOutcome::failed;
}

// Runs check as an ordinary user: in this process when it is not root, otherwise in a child that
// gives up root first. `reach` is a folder the check needs; when the child cannot enter it, the
// outcome is `unavailable`.
inline ChildOutcome runWithoutRoot(const std::filesystem::path& reach, const std::function<bool()>& check) {
    if (!isRoot()) return check() ? ChildOutcome::passed : ChildOutcome::failed;
    return runInChild(check, [&] {
        return ::setgroups(0, nullptr) == 0 && ::setgid(kUnprivilegedId) == 0 &&
               ::setuid(kUnprivilegedId) == 0 && ::access(reach.c_str(), X_OK) == 0;
    });
}

}  // namespace wharfside::testing
