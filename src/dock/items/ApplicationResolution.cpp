#include "dock/items/ApplicationResolution.h"

#include <filesystem>

#include "platform/DesktopEntries.h"

namespace wharfside::ApplicationResolution {

namespace {

std::optional<std::string> passingBundleCheck(const std::string& path) {
    if (isApplicationFile(path)) return path;
    const std::string resolved = resolvingSymlinks(path);
    if (resolved != path && isApplicationFile(resolved)) return path;
    return std::nullopt;
}

}  // namespace

bool isApplicationFile(const std::string& path) {
    if (!path.ends_with(".desktop")) return false;
    const auto entry = platform::readDesktopEntryFile(path);
    return entry && entry->value("Type") == "Application";
}

std::optional<std::string> applicationPath(const std::optional<std::string>& bundleIdentifier,
                                           const platform::Applications& applications) {
    if (!bundleIdentifier || bundleIdentifier->empty()) return std::nullopt;
    const auto installed = applications.installedApplication(*bundleIdentifier);
    if (!installed) return std::nullopt;
    return passingBundleCheck(installed->file.string());
}

std::optional<std::string> resolveApplicationPath(const std::string& path,
                                                  const std::optional<std::string>& bundleIdentifier,
                                                  const platform::Applications& applications) {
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
    if (id.ends_with(".desktop")) id.resize(id.size() - std::string_view(".desktop").size());
    return id;
}

std::optional<std::string> bundleIdentifier(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const std::string resolved = resolvingSymlinks(path);
    if (!isApplicationFile(resolved)) return std::nullopt;
    std::string id = std::filesystem::path(resolved).stem().string();
    if (id.empty()) return std::nullopt;
    return id;
}

std::optional<std::string> bundleIdentifier(const DockItem& item) {
    if (item.type != DockItemType::application) return std::nullopt;
    if (item.bundleID && !item.bundleID->empty()) return item.bundleID;
    return bundleIdentifier(item.path);
}

std::optional<std::string> storedIdentifier(const DockItem& item) {
    if (item.type != DockItemType::application) return std::nullopt;
    if (item.bundleID && !item.bundleID->empty()) return item.bundleID;
    if (!item.path.ends_with(".desktop")) return std::nullopt;
    std::string id = std::filesystem::path(item.path).stem().string();
    if (id.empty()) return std::nullopt;
    return id;
}

std::optional<std::string> bundlePath(const platform::RunningApplication& application,
                                      const platform::Applications& applications) {
    if (application.desktopId)
        if (const auto installed = applications.installedApplication(*application.desktopId))
            return installed->file.string();
    if (!application.executable.empty()) return application.executable.string();
    return std::nullopt;
}

std::string resolvingSymlinks(const std::string& path) {
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical(path, error);
    return error || resolved.empty() ? path : resolved.string();
}

std::optional<platform::RunningApplication> runningApplication(const DockItem& item,
                                                               const platform::Applications& applications) {
    if (item.type != DockItemType::application) return std::nullopt;
    const auto running = applications.runningApplications();
    if (item.bundleID) {
        for (const auto& application : running)
            if (bundleIdentifier(application) == item.bundleID) return application;
        return std::nullopt;
    }
    // The item's own path may lie on a hung disk: it is looked at only when the running flag, which
    // the tracker sets from paths it resolved on a worker, says an application runs by it.
    if (!item.isRunning) return std::nullopt;
    const std::string wanted = resolvingSymlinks(item.path);
    for (const auto& application : running)
        if (const auto path = bundlePath(application, applications);
            path && resolvingSymlinks(*path) == wanted)
            return application;
    return std::nullopt;
}

}  // namespace wharfside::ApplicationResolution
