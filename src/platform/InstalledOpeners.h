#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Applications.h"
#include "platform/DesktopEntries.h"
#include "platform/KnownPaths.h"

namespace wharfside::platform {

// What a stored or outside setting may start (a stack's or a folder's "open with" application, as a
// dock file, a bundle, a share link or the assistant names it): only an application installed on this
// computer, an entry of the system's application folders found by its desktop file ID. The setting
// names it by that ID, with or without ".desktop", or by the path of its entry file; a path counts only
// as the very file of the installed entry, so an entry file lying anywhere else (downloaded, unpacked,
// written by another program) is never started, whatever asks: a click, a key, the assistant. Paths are
// compared as written, without asking the disk.
std::optional<InstalledApplication> installedOpener(const Applications& applications,
                                                    const std::string& named);
std::optional<DesktopEntry> installedOpener(const DesktopEntries& installed, const std::string& named);

// The settings that name an application to open something with, as refusals name them.
inline constexpr std::string_view kFolderStackOpenerSetting =
    "folder stack\u2019s \u201cOpen Folders With\u201d application";
inline constexpr std::string_view kFolderOpenerSetting = "folder\u2019s \u201cOpen With\u201d application";

// The refusal of an opener that is no installed application, naming the setting: "The folder stack's
// “Open With” application "/tmp/x.desktop" is not an application installed on this computer, so it was
// not started."
LaunchError refusedOpener(std::string_view setting, const std::string& named);

// What a setting's opener comes to: the installed application it names; none where it names an
// application that is gone (an ID no longer installed, an entry file the disk no longer holds, which
// `namedState` tells), so the desktop's default opens instead; throws `refusedOpener` for anything else.
std::optional<InstalledApplication> settingOpener(const Applications& applications, std::string_view setting,
                                                  const std::string& named, PathState namedState);

}  // namespace wharfside::platform
