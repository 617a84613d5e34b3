/*
 * Finds a path's mount point by comparing text against a cached list of mount points. The list is
 * shared by all threads under one mutex, which is held through both the refresh and the search.
 */
#include "platform/Volumes.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/DesktopTrash.h"

namespace wharfside::platform {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto kTableLifetime = std::chrono::seconds(1);

struct MountPoints {
    std::mutex mutex;
    // Deepest first.
    std::vector<std::string> points;
    SteadyClock::time_point readAt;
    bool read = false;
};

// Whether `path` is `point` or lies below it.
bool holds(const std::string& point, const std::string& path) {
    // The root needs its own case: in "/home" the character after "/" is "h", so the separator
    // test below would fail.
    if (point == "/") return true;
    // The separator test keeps "/mnt/a" from holding "/mnt/ab".
    return path.starts_with(point) && (path.size() == point.size() || path[point.size()] == '/');
}

}  // namespace

std::string volumeOf(const std::string& path) {
    if (path.empty() || path.front() != '/') return {};
    // Resolves dots by text alone, so "/mnt/a/../b" is looked up as "/mnt/b".
    const std::string normal = std::filesystem::path(path).lexically_normal().string();
    // Never destroyed: a question thread may ask as the process ends.
    static auto* const table = new MountPoints;
    std::lock_guard lock(table->mutex);
    const auto now = SteadyClock::now();
    if (!table->read || now - table->readAt >= kTableLifetime) {
        table->points.clear();
        for (const auto& volume : mountedVolumes()) table->points.push_back(volume.root.string());
        // Mount points holding the same path are prefixes of one another, so the longer is the
        // deeper and the first match is the answer.
        std::sort(table->points.begin(), table->points.end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        table->read = true;
        table->readAt = now;
    }
    for (const auto& point : table->points)
        if (holds(point, normal)) return point;
    return "/";
}

}  // namespace wharfside::platform
