#pragma once

#include <optional>
#include <string>

#include "model/DockItem.h"
#include "platform/Applications.h"

namespace wharfside {

namespace platform {
class PathQuestions;
}

// Applications are desktop entries: an application's "bundle" is its entry file, its bundle
// identifier the desktop file ID without ".desktop". These turn items and running applications
// into entry files. Callable from any thread when the Applications service is; those that read a
// user's path (marked) only where the disk is asked, never on the main thread.
namespace ApplicationResolution {

// A readable desktop entry file of type Application. Reads the path.
bool isApplicationFile(const std::string& path);
// The installed entry file of the identifier, as the catalogue of installed applications read it;
// none for an empty or unknown one.
std::optional<std::string> applicationPath(const std::optional<std::string>& bundleIdentifier,
                                           const platform::Applications& applications);
// The item's own path when it is an application (also through a symbolic link, which is kept),
// else the installed application of its bundle identifier. Reads the path.
std::optional<std::string> resolveApplicationPath(const std::string& path,
                                                  const std::optional<std::string>& bundleIdentifier,
                                                  const platform::Applications& applications);
std::optional<std::string> resolveApplicationPath(const platform::RunningApplication& application,
                                                  const platform::Applications& applications);

// The desktop file ID without ".desktop"; none when the application was matched to no entry.
std::optional<std::string> bundleIdentifier(const platform::RunningApplication& application);
// The identifier of the application entry file at the path, symbolic links resolved; none when the
// path holds no application entry. Reads the path.
std::optional<std::string> bundleIdentifier(const std::string& path);
// An application item's stored identifier when it has one, else the one its entry's file name gives
// (its link not followed and the file not read): what the main thread knows of an item without
// asking its disk (its badge, its live face).
std::optional<std::string> storedIdentifier(const DockItem& item);
// An application item's stored identifier, else the one `bundleIdentifier` found for its path on a
// question thread of the path's volume (asked through `questions` when not learnt yet, or learnt more
// than `kLearntIdentifierSeconds` ago): none while it is not learnt, or when the path holds no
// application entry. What the main thread counts an item as (its badge) without asking its disk.
// Main thread.
inline constexpr double kLearntIdentifierSeconds = 30;
std::optional<std::string> learntIdentifier(const DockItem& item, platform::PathQuestions& questions);
// Where the application lives on disk: its entry file, else its program.
std::optional<std::string> bundlePath(const platform::RunningApplication& application,
                                      const platform::Applications& applications);
// The path with symbolic links resolved; the path itself when it cannot be resolved. Reads the path;
// what it found is kept for `knownResolution`.
std::string resolvingSymlinks(const std::string& path);
// What `resolvingSymlinks` last found for the path, else the path as written, normalised: asks no
// disk.
std::string knownResolution(const std::string& path);

// The running application an item stands for: by bundle identifier, else by its entry's file name,
// else by its path as last resolved (only for an item whose running flag is set). Asks no disk.
// Folders stand for none.
std::optional<platform::RunningApplication> runningApplication(const DockItem& item,
                                                               const platform::Applications& applications);

}  // namespace ApplicationResolution

}  // namespace wharfside
