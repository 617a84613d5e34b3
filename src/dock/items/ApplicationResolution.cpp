/*
 * Finds the entry file and identifier behind dock items, paths and running applications, and
 * matches an item with the application running for it. Some functions read entry files or resolve
 * links on disk, while others work from text or earlier answers alone. resolvingSymlinks stores
 * each result in a locked table that knownResolution later reads without touching the disk, so
 * paths compare well only once they have been resolved. learntIdentifier likewise returns what it
 * knows and asks for the rest through the path questions.
 */
#include "dock/items/ApplicationResolution.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/DesktopEntries.h"
#include "platform/PathQuestions.h"

namespace wharfside::ApplicationResolution {

namespace {

std::optional<std::string> passingBundleCheck(const std::string& path) {
    if (isApplicationFile(path)) return path;
    const std::string resolved = resolvingSymlinks(path);
    // The target is tried because a link may lack the ".desktop" ending that its target has. The
    // path is returned as given, not as resolved, so the caller keeps its own spelling.
    if (resolved != path && isApplicationFile(resolved)) return path;
    return std::nullopt;
}

}  // namespace

bool isApplicationFile(const std::string& path) {
    // The ending is tested first so that other files are not opened at all. The test is
    // case-sensitive, unlike the one in applicationBundleName.
    if (!path.ends_with(".desktop")) return false;
    const auto entry = platform::readDesktopEntryFile(path);
    return entry && entry->value("Type") == "Application";
}

std::optional<std::string> applicationPath(const std::optional<std::string>& bundleIdentifier,
                                           const platform::Applications& applications) {
    if (!bundleIdentifier || bundleIdentifier->empty()) return std::nullopt;
    const auto installed = applications.installedApplication(*bundleIdentifier);
    if (!installed) return std::nullopt;
    return installed->file.string();
}

std::optional<std::string> resolveApplicationPath(const std::string& path,
                                                  const std::optional<std::string>& bundleIdentifier,
                                                  const platform::Applications& applications) {
    // A path that is still an application wins, even if the identifier names another one. The
    // identifier only helps when the path no longer leads to an entry.
    if (auto own = passingBundleCheck(path)) return own;
    return applicationPath(bundleIdentifier, applications);
}

std::optional<std::string> resolveApplicationPath(const platform::RunningApplication& application,
                                                  const platform::Applications& applications) {
    const auto identifier = bundleIdentifier(application);
    if (auto installed = applicationPath(identifier, applications)) return installed;
    return std::nullopt;
}

std::optional<std::string> bundleIdentifier(const platform::RunningApplication& application) {
    if (!application.desktopId || application.desktopId->empty()) return std::nullopt;
    std::string id = *application.desktopId;
    // Turns "org.example.App.desktop" into "org.example.App", so identifiers with and without the
    // ending compare as equal.
    if (id.ends_with(".desktop")) id.resize(id.size() - std::string_view(".desktop").size());
    return id;
}

std::optional<std::string> bundleIdentifier(const std::string& path) {
    if (path.empty()) return std::nullopt;
    // The identifier comes from the link's target: a link a.desktop to b.desktop gives "b".
    // storedIdentifier, which does not look at the disk, would give "a" for the same path.
    const std::string resolved = resolvingSymlinks(path);
    if (!isApplicationFile(resolved)) return std::nullopt;
    std::string id = std::filesystem::path(resolved).stem().string();
    if (id.empty()) return std::nullopt;
    return id;
}

std::optional<std::string> learntIdentifier(const DockItem& item, platform::PathQuestions& questions) {
    if (item.type != DockItemType::application) return std::nullopt;
    if (item.bundleID && !item.bundleID->empty()) return item.bundleID;
    if (item.path.empty()) return std::nullopt;
    struct Learnt {
        std::optional<std::string> identifier;
        std::chrono::steady_clock::time_point at;
        bool learnt = false;
        bool asking = false;
    };
    // Main thread only; one entry per path asked about.
    static auto* const known = new std::map<std::string, Learnt>;
    const std::string path = item.path;
    // Creates an empty entry on the first call for a path. References into a std::map stay valid
    // when other paths are added.
    Learnt& entry = (*known)[path];
    const auto now = std::chrono::steady_clock::now();
    const bool due =
        !entry.learnt || now - entry.at >= std::chrono::duration<double>(kLearntIdentifierSeconds);
    // The asking mark keeps repeated calls from queuing the same question while one is under way.
    if (due && !entry.asking) {
        entry.asking = true;
        platform::askAboutPath<std::optional<std::string>>(
            questions, nullptr, platform::joining("identity", path),
            [path] { return bundleIdentifier(path); },
            [path](std::optional<std::string> identifier) {
                Learnt& answered = (*known)[path];
                // An answer without an identifier is stored as learnt too, so such a path is not
                // asked about again until kLearntIdentifierSeconds have passed.
                answered = {std::move(identifier), std::chrono::steady_clock::now(), true, false};
            },
            [path] { (*known)[path].asking = false; });
    }
    // Returns what is known at this moment, which may be nothing on the first call or an older
    // answer while a new one is awaited.
    return known->at(path).identifier;
}

std::optional<std::string> storedIdentifier(const DockItem& item) {
    if (item.type != DockItemType::application) return std::nullopt;
    if (item.bundleID && !item.bundleID->empty()) return item.bundleID;
    // Works on the path's text alone, so it gives an identifier even when the file no longer
    // exists.
    if (!item.path.ends_with(".desktop")) return std::nullopt;
    std::string id = std::filesystem::path(item.path).stem().string();
    if (id.empty()) return std::nullopt;
    return id;
}

std::optional<std::string> bundlePath(const platform::RunningApplication& application,
                                      const platform::Applications& applications) {
    // The entry file is preferred; the executable's path is used when there is no identifier or no
    // installed entry for it.
    if (application.desktopId)
        if (const auto installed = applications.installedApplication(*application.desktopId))
            return installed->file.string();
    if (!application.executable.empty()) return application.executable.string();
    return std::nullopt;
}

namespace {

// What resolving paths found, for the main thread to compare by; the oldest goes past the limit.
struct Resolutions {
    static constexpr std::size_t kLimit = 4096;
    std::mutex mutex;
    std::map<std::string, std::string> found;
    std::deque<std::string> order;
};

Resolutions& resolutions() {
    // Never destroyed: a thread on a hung disk may resolve as the process ends.
    static auto* const kept = new Resolutions;
    return *kept;
}

}  // namespace

std::string resolvingSymlinks(const std::string& path) {
    std::error_code error;
    // weakly_canonical also accepts paths whose last parts do not exist. If it fails, the path is
    // used unchanged, so the caller always gets something to compare. This disk access is done
    // before the lock is taken.
    const auto resolved = std::filesystem::weakly_canonical(path, error);
    std::string result = error || resolved.empty() ? path : resolved.string();
    auto& kept = resolutions();
    std::lock_guard lock(kept.mutex);
    // Only a path new to the table joins the queue; resolving it again replaces its result but not
    // its place. Each path is thus queued once, and the 4097th new path removes the one that was
    // added first.
    if (kept.found.insert_or_assign(path, result).second) {
        kept.order.push_back(path);
        if (kept.order.size() > Resolutions::kLimit) {
            kept.found.erase(kept.order.front());
            kept.order.pop_front();
        }
    }
    return result;
}

std::string knownResolution(const std::string& path) {
    auto& kept = resolutions();
    {
        std::lock_guard lock(kept.mutex);
        if (const auto found = kept.found.find(path); found != kept.found.end()) return found->second;
    }
    // For a path not in the table only the text is tidied, so "/a/b/../c" becomes "/a/c" and links
    // stay unresolved.
    return std::filesystem::path(path).lexically_normal().string();
}

std::optional<platform::RunningApplication> runningApplication(const DockItem& item,
                                                               const platform::Applications& applications) {
    if (item.type != DockItemType::application) return std::nullopt;
    const auto running = applications.runningApplications();
    // An item that has an identifier is matched by it alone. If nothing runs under it, the path is
    // not tried.
    if (item.bundleID) {
        for (const auto& application : running)
            if (bundleIdentifier(application) == item.bundleID) return application;
        return std::nullopt;
    }
    // Only when the running flag, which the tracker sets from paths it resolved on a worker, says an
    // application runs by it: the item's path as that worker resolved it.
    if (!item.isRunning) return std::nullopt;
    if (const auto stored = storedIdentifier(item))
        for (const auto& application : running)
            if (bundleIdentifier(application) == stored) return application;
    // Both sides go through knownResolution, so an item that names a link and an application that
    // names its target can match if both were resolved before.
    const std::string wanted = knownResolution(item.path);
    for (const auto& application : running)
        if (const auto path = bundlePath(application, applications); path && knownResolution(*path) == wanted)
            return application;
    return std::nullopt;
}

}  // namespace wharfside::ApplicationResolution
