#include "platform/MainThreadFileCalls.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "platform/Log.h"

// The test build is the sanitizers' build: there a fault ends the program where it happens.
#if defined(__SANITIZE_ADDRESS__)
#define WHARFSIDE_FILE_CALL_CHECKS 1
#include <sanitizer/common_interface_defs.h>
#endif

namespace wharfside::platform {

namespace {

struct Rule {
    std::mutex mutex;
    std::vector<std::string> ownFolders;
    std::vector<std::string> ownNames;
    std::set<std::string> ownPaths;
    std::set<std::string> logged;
    bool recording = false;
    std::vector<std::string> recorded;
};

// Never destroyed: a thread may make a file call as the process ends.
Rule& rule() {
    static auto* const kept = new Rule;
    return *kept;
}

std::atomic<bool>& keeping() {
    static std::atomic<bool> kept = false;
    return kept;
}

thread_local int answeringForTheGateway = 0;

// The process's first thread, whose id is the process's: the one the application's loop runs on.
bool onMainThread() {
    thread_local const bool main = ::syscall(SYS_gettid) == ::getpid();
    return main;
}

// Paths logged at most, so that a fault met in a loop cannot fill the memory.
constexpr std::size_t kLoggedLimit = 256;

// Whether `path` is `folder` or lies below it, by their text.
bool below(std::string_view path, std::string_view folder) {
    if (folder.empty()) return false;
    if (folder.back() == '/') folder.remove_suffix(1);
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

bool isOwn(const Rule& kept, std::string_view path) {
    // A name in a folder already open (`openat`): the folder was checked as it was opened.
    if (path.empty() || path.front() != '/') return true;
    for (const char* kernel : {"/proc", "/sys", "/dev"})
        if (below(path, kernel)) return true;
    for (const auto& folder : kept.ownFolders)
        if (below(path, folder)) return true;
    if (kept.ownPaths.contains(std::string(path))) return true;
    const std::string_view name = path.substr(path.rfind('/') + 1);
    for (const auto& own : kept.ownNames)
        if (name == own || (name.starts_with("." + own + ".tmp-"))) return true;
    return false;
}

}  // namespace

void MainThreadFileCalls::keep(OwnFiles own) {
    auto& kept = rule();
    {
        std::lock_guard lock(kept.mutex);
        kept.ownFolders.clear();
        kept.ownPaths.clear();
        for (auto& folder : own.folders) {
            if (folder.empty()) continue;
            const auto normal = folder.lexically_normal();
            kept.ownFolders.push_back(normal.string());
            for (auto up = normal.parent_path(); !up.empty() && up != up.root_path(); up = up.parent_path())
                kept.ownPaths.insert(up.string());
        }
        for (auto& path : own.paths) kept.ownPaths.insert(path.lexically_normal().string());
        kept.ownPaths.insert("/");
        kept.ownNames = std::move(own.names);
    }
    keeping() = true;
}

void MainThreadFileCalls::stopKeeping() {
    keeping() = false;
}

bool MainThreadFileCalls::kept() {
    return keeping();
}

void MainThreadFileCalls::check(const char* path) noexcept {
    if (!keeping().load(std::memory_order_relaxed) || answeringForTheGateway > 0 || !onMainThread()) return;
    auto& kept = rule();
    std::unique_lock lock(kept.mutex);
    if (isOwn(kept, path)) return;
    if (kept.recording) {
        kept.recorded.emplace_back(path);
        return;
    }
#if defined(WHARFSIDE_FILE_CALL_CHECKS)
    std::fprintf(stderr,
                 "The main thread asked the file system about %s: a user's path is asked through the "
                 "path questions (platform/PathQuestions.h), on a thread of its volume.\n",
                 path);
    __sanitizer_print_stack_trace();
    std::fflush(stderr);
    std::abort();
#else
    if (kept.logged.size() >= kLoggedLimit || !kept.logged.insert(path).second) return;
    lock.unlock();
    try {
        Log("FileCalls").error(std::string("The main thread asked the file system about ") + path);
    } catch (...) {
    }
#endif
}

MainThreadFileCalls::AnsweringForTheGateway::AnsweringForTheGateway() {
    ++answeringForTheGateway;
}

MainThreadFileCalls::AnsweringForTheGateway::~AnsweringForTheGateway() {
    --answeringForTheGateway;
}

void MainThreadFileCalls::recordInsteadOfEnding(bool record) {
    auto& kept = rule();
    std::lock_guard lock(kept.mutex);
    kept.recording = record;
    kept.recorded.clear();
}

std::vector<std::string> MainThreadFileCalls::takeRecorded() {
    auto& kept = rule();
    std::lock_guard lock(kept.mutex);
    return std::exchange(kept.recorded, {});
}

}  // namespace wharfside::platform
