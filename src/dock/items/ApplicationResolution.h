#pragma once

#include <optional>
#include <string>

#include "model/DockItem.h"
#include "platform/Applications.h"

namespace wharfside {

// Applications are desktop entries: an application's "bundle" is its entry file, its bundle
// identifier the desktop file ID without ".desktop". These turn items and running applications
// into entry files. Callable from any thread when the Applications service is.
namespace ApplicationResolution {

// A readable desktop entry file of type Application.
bool isApplicationFile(const std::string& path);
// The installed entry file of the identifier; none for an empty or unknown one.
std::optional<std::string> applicationPath(const std::optional<std::string>& bundleIdentifier,
                                           const platform::Applications& applications);
// The item's own path when it is an application (also through a symbolic link, which is kept),
// else the installed application of its bundle identifier.
std::optional<std::string> resolveApplicationPath(const std::string& path,
                                                  const std::optional<std::string>& bundleIdentifier,
                                                  const platform::Applications& applications);
std::optional<std::string> resolveApplicationPath(const platform::RunningApplication& application,
                                                  const platform::Applications& applications);

// The desktop file ID without ".desktop"; none when the application was matched to no entry.
std::optional<std::string> bundleIdentifier(const platform::RunningApplication& application);
// The identifier of the application entry file at the path, symbolic links resolved; none when the
// path holds no application entry.
std::optional<std::string> bundleIdentifier(const std::string& path);
// An application item's stored identifier when it has one, else that of the entry at its path.
std::optional<std::string> bundleIdentifier(const DockItem& item);
// The same, read from the item alone (the entry's file name, its link not followed and the file
// not read), for code that may not touch files: a badge drawn for an item whose count was matched
// by `bundleIdentifier`.
std::optional<std::string> storedIdentifier(const DockItem& item);
// Where the application lives on disk: its entry file, else its program.
std::optional<std::string> bundlePath(const platform::RunningApplication& application,
                                      const platform::Applications& applications);
// The path with symbolic links resolved; the path itself when it cannot be resolved.
std::string resolvingSymlinks(const std::string& path);

// The running application an item stands for: by bundle identifier, else by resolved path (only
// for an item whose running flag is set). Folders stand for none.
std::optional<platform::RunningApplication> runningApplication(const DockItem& item,
                                                               const platform::Applications& applications);

}  // namespace ApplicationResolution

}  // namespace wharfside
