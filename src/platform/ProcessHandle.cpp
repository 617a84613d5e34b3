#include "ProcessHandle.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "ProcessStarts.h"
#include "platform/FileCallPath.h"

#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77
#endif

namespace wharfside::platform {

namespace {

int openPidfd(int pid) {
    if (pid < 1) return -1;
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

std::string procPath(int pid, const char* entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

// What a process's /proc files may hold before they count as unreadable: a start environment is at
// most a few pages of the stack, a mappings list a few thousand lines.
constexpr std::size_t kMaximumProcText = 4 * 1024 * 1024;

// A mappings list with each mapping's page counts: a few dozen lines for each of a few thousand.
constexpr std::size_t kMaximumMappingsText = 32 * 1024 * 1024;

// The whole of a /proc file; none when it cannot be read to its end or is longer than the bound.
std::optional<std::string> procText(int pid, const char* entry, std::size_t bound = kMaximumProcText) {
    const int descriptor = ::open(platform::fileCallPath(procPath(pid, entry)), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 || text.size() + static_cast<std::size_t>(std::max<ssize_t>(count, 0)) > bound) {
            ::close(descriptor);
            return std::nullopt;
        }
        if (count == 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return text;
}

// The next field of a line at `at`, after the spaces before it.
std::string_view nextField(std::string_view line, std::size_t& at) {
    while (at < line.size() && line[at] == ' ') ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ') ++at;
    return line.substr(start, at - start);
}

template <class Number>
bool parsedNumber(std::string_view text, int base, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Each line of a text.
template <class Visit>
void eachLine(std::string_view text, char separator, Visit visit) {
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find(separator, from), text.size());
        visit(text.substr(from, end - from));
        from = end + 1;
    }
}

}  // namespace

std::optional<FileIdentity> fileIdentity(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(platform::fileCallPath(file), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

std::optional<unsigned long long> processStartTime(int pid) {
    const auto stat = procText(pid, "stat");
    if (!stat) return std::nullopt;
    // The name in parentheses may hold anything, spaces and parentheses too: the fields follow the
    // last ")". The start time is the 22nd field, the 20th after the name.
    const auto named = stat->rfind(')');
    if (named == std::string::npos) return std::nullopt;
    const std::string_view fields = std::string_view(*stat).substr(named + 1);
    std::size_t at = 0;
    std::string_view field;
    for (int index = 0; index < 20; ++index) field = nextField(fields, at);
    unsigned long long ticks = 0;
    if (!parsedNumber(field, 10, ticks)) return std::nullopt;
    return ticks;
}

ProcessHandle::~ProcessHandle() {
    ::close(pidfd_);
}

std::shared_ptr<ProcessHandle> ProcessHandle::open(int pid) {
    const int pidfd = openPidfd(pid);
    if (pidfd < 0) return nullptr;
    return std::shared_ptr<ProcessHandle>(new ProcessHandle(pid, pidfd));
}

std::shared_ptr<ProcessHandle> ProcessHandle::peerOf(int socket) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.pid < 1)
        return nullptr;
    // The kernel's own pidfd of the peer names the process that connected even when it has ended
    // and its id went to another; older kernels have only the id, opened as soon as possible.
    int pidfd = -1;
    size = sizeof pidfd;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERPIDFD, &pidfd, &size) != 0 || pidfd < 0)
        pidfd = openPidfd(credentials.pid);
    if (pidfd < 0) return nullptr;
    ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);
    return std::shared_ptr<ProcessHandle>(new ProcessHandle(credentials.pid, pidfd));
}

bool ProcessHandle::isAlive() const {
    // A pidfd turns readable when its process ends.
    struct pollfd ended {
        pidfd_, POLLIN, 0
    };
    return ::poll(&ended, 1, 0) == 0;
}

std::optional<uid_t> ProcessHandle::user() const {
    std::ifstream status(procPath(pid_, "status"));
    std::string line;
    std::optional<uid_t> user;
    while (std::getline(status, line)) {
        if (!line.starts_with("Uid:")) continue;
        std::istringstream fields(line.substr(4));
        long long real = -1, effective = -1;
        if (fields >> real >> effective && real >= 0 && real == effective) user = static_cast<uid_t>(real);
        break;
    }
    if (!isAlive()) return std::nullopt;
    return user;
}

std::optional<FileIdentity> ProcessHandle::executable() const {
    auto identity = fileIdentity(procPath(pid_, "exe"));
    if (!isAlive()) return std::nullopt;
    return identity;
}

std::optional<ProcessImage> ProcessHandle::image() const {
    const auto runs = fileIdentity(procPath(pid_, "exe"));
    const auto started = processStartTime(pid_);
    if (!runs || !started || !isAlive()) return std::nullopt;
    return ProcessImage{*runs, *started};
}

int ProcessHandle::openExecutable() const {
    return ::open(platform::fileCallPath(procPath(pid_, "exe")), O_RDONLY | O_CLOEXEC);
}

bool CodeTrust::trusts(const std::filesystem::path& path) const {
    char resolved[PATH_MAX];
    if (!::realpath(platform::fileCallPath(path), resolved)) return false;
    std::filesystem::path at(resolved);
    // What others may write into a folder on the way up is no matter when it is sticky: the entry the
    // path goes through belongs to root or the trusted owner, whom a sticky folder keeps it for.
    bool named = true;
    for (;;) {
        struct stat info {};
        if (::lstat(platform::fileCallPath(at), &info) != 0 ||
            !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) ||
            !(info.st_uid == 0 || info.st_uid == trustedOwner))
            return false;
        const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        const bool sticky = S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0;
        if (othersWrite && (named || !sticky)) return false;
        if (at == at.root_path()) return true;
        named = false;
        at = at.parent_path();
    }
}

std::vector<std::string> foreignLoaderVariables(std::string_view environment, const CodeTrust& trust) {
    // The variables that make the dynamic loader run code the program's file does not hold, and what
    // separates the entries of each list.
    struct LoaderList {
        std::string_view name;
        std::string_view separators;
        bool ofFolders;
    };
    // Those after them name folders or files a toolkit, a graphics or media driver loads code from.
    static constexpr LoaderList kLists[] = {{"LD_PRELOAD", " :", false},
                                            {"LD_AUDIT", ":", false},
                                            {"LD_LIBRARY_PATH", ":;", true},
                                            {"LIBGL_DRIVERS_PATH", ":", true},
                                            {"QT_PLUGIN_PATH", ":", true},
                                            {"QT_QPA_PLATFORM_PLUGIN_PATH", ":", true},
                                            {"GTK_PATH", ":", true},
                                            {"GIO_MODULE_DIR", ":", true},
                                            {"GIO_EXTRA_MODULES", ":", true},
                                            {"__EGL_VENDOR_LIBRARY_FILENAMES", ":", true},
                                            {"__EGL_VENDOR_LIBRARY_DIRS", ":", true},
                                            {"VK_ICD_FILENAMES", ":", true},
                                            {"VK_DRIVER_FILES", ":", true},
                                            {"VK_ADD_DRIVER_FILES", ":", true},
                                            {"VK_LAYER_PATH", ":", true},
                                            {"VK_ADD_LAYER_PATH", ":", true},
                                            {"LIBVA_DRIVERS_PATH", ":", true},
                                            {"GST_PLUGIN_PATH", ":", true},
                                            {"GST_PLUGIN_SYSTEM_PATH", ":", true}};
    std::vector<std::string> found;
    eachLine(environment, '\0', [&](std::string_view entry) {
        for (const auto& list : kLists) {
            if (!entry.starts_with(list.name) || entry.size() == list.name.size() ||
                entry[list.name.size()] != '=')
                continue;
            const std::string_view value = entry.substr(list.name.size() + 1);
            // A set one that is empty is not ours to read: what the loader makes of it may change.
            bool foreign = value.empty();
            for (std::size_t from = 0; !foreign;) {
                const std::size_t end = std::min(value.find_first_of(list.separators, from), value.size());
                const std::string_view element = value.substr(from, end - from);
                if (element.empty() || element.find('/') == std::string_view::npos)
                    // An empty or relative folder of a search path is taken from the current one; a
                    // bare library name is searched for in the library folders.
                    foreign = list.ofFolders;
                else
                    foreign = element.front() != '/' || element.find('$') != std::string_view::npos ||
                              !trust.trusts(std::string(element));
                if (end == value.size()) break;
                from = end + 1;
            }
            if (foreign && std::find(found.begin(), found.end(), list.name) == found.end())
                found.emplace_back(list.name);
        }
    });
    return found;
}

ForeignCode tracerOf(std::string_view status) {
    static constexpr std::string_view kTracer = "TracerPid:";
    std::optional<ForeignCode> traced;
    eachLine(status, '\n', [&](std::string_view line) {
        if (traced || !line.starts_with(kTracer)) return;
        const auto value = line.substr(kTracer.size());
        const auto digits = value.find_first_not_of(" \t");
        if (digits == std::string_view::npos)
            traced = ForeignCode::unknown;
        else
            traced = value.substr(digits) == "0" ? ForeignCode::none : ForeignCode::tracer;
    });
    // A status without the line says nothing of a tracer.
    return traced.value_or(ForeignCode::unknown);
}

bool mapsOnlyTrustedCode(std::string_view maps, const FileIdentity& executable, const CodeTrust& trust,
                         CompiledCode compiled) {
    std::map<std::string, bool, std::less<>> trusted;
    bool only = true;
    // The mapping that the attribute lines of a smaps text are about is code of a file.
    bool fileCode = false;
    eachLine(maps, '\n', [&](std::string_view line) {
        if (!only || line.empty()) return;
        std::size_t at = 0;
        const auto range = nextField(line, at);
        if (range.ends_with(':')) {
            // A page of a file's code that is no longer the file's was written since it was mapped.
            if (fileCode && range == "Anonymous:" && nextField(line, at) != "0") only = false;
            return;
        }
        fileCode = false;
        const auto permissions = nextField(line, at);
        nextField(line, at);  // the offset
        const auto device = nextField(line, at);
        const auto inode = nextField(line, at);
        while (at < line.size() && line[at] == ' ') ++at;
        const std::string_view path = line.substr(at);
        if (permissions.size() < 3) {
            only = false;
            return;
        }
        if (permissions[2] != 'x') return;
        // The kernel's own code; and, where declared, code the program compiled into memory of no
        // file. Any other special mapping is nobody's.
        if (path == "[vdso]" || path == "[vsyscall]") return;
        if (path.empty() && device == "00:00" && inode == "0") {
            only = compiled == CompiledCode::declared;
            return;
        }
        const auto colon = device.find(':');
        unsigned major = 0, minor = 0;
        ino_t number = 0;
        struct stat info {};
        if (path.empty() || path.front() != '/' || path.ends_with(" (deleted)") ||
            colon == std::string_view::npos || !parsedNumber(device.substr(0, colon), 16, major) ||
            !parsedNumber(device.substr(colon + 1), 16, minor) || !parsedNumber(inode, 10, number) ||
            ::stat(platform::fileCallPath(std::string(path)), &info) != 0 || major != ::major(info.st_dev) ||
            minor != ::minor(info.st_dev) || number != info.st_ino) {
            only = false;
            return;
        }
        fileCode = true;
        if (FileIdentity{info.st_dev, info.st_ino} == executable) return;
        auto known = trusted.find(path);
        if (known == trusted.end())
            known = trusted.emplace(std::string(path), trust.trusts(std::string(path))).first;
        only = known->second;
    });
    return only;
}

ForeignCode ProcessHandle::foreignCode(const CodeTrust& trust, CompiledCode compiled) const {
    const auto status = procText(pid_, "status");
    const auto maps = procText(pid_, "smaps", kMaximumMappingsText);
    const auto runs = fileIdentity(procPath(pid_, "exe"));
    if (!isAlive() || !status || !maps || !runs) return ForeignCode::unknown;
    if (const auto traced = tracerOf(*status); traced != ForeignCode::none) return traced;
    if (mapsOnlyTrustedCode(*maps, *runs, trust)) return ForeignCode::none;
    // Code of no file is what remains: the program's own only as declared, in a process whose start
    // this program made; where it did not, a library loaded at the start may have moved itself there.
    if (compiled != CompiledCode::declared || !mapsOnlyTrustedCode(*maps, *runs, trust, compiled))
        return ForeignCode::mappedCode;
    return ProcessStarts::shared().startedHere(*this) ? ForeignCode::none : ForeignCode::compiledCode;
}

std::vector<std::string> ProcessHandle::foreignLoaderVariables(const CodeTrust& trust) const {
    const auto environment = procText(pid_, "environ");
    if (!environment || !isAlive()) return {};
    return platform::foreignLoaderVariables(*environment, trust);
}

}  // namespace wharfside::platform
