#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DesktopEntries.h"
#include "platform/SystemDockPreferences.h"

namespace wharfside::platform {

// A dock the desktop keeps of its own (GNOME's favourite applications, another dock program's
// launchers), read in the tile form of the system dock's preferences: "persistent-apps" holds its
// applications in order, "persistent-others" its files and folders. `synchronize` reads the dock
// again; both may run on any thread, one at a time.
class DesktopDock : public SystemDockPreferences {
  public:
    // Whose dock it is, as the Live Dock's page names it: "GNOME's favorite apps".
    virtual std::string description() const = 0;
    // Calls `changed` on the main thread after the dock's items changed, for as long as the returned
    // watch is kept. Main thread.
    virtual std::shared_ptr<void> watch(std::function<void()> changed) = 0;
};

// Where the desktop's own dock may be found, cheapest first.
struct DesktopDockSearch {
    // The desktop says it is GNOME (XDG_CURRENT_DESKTOP).
    bool gnomeDesktop = false;
    // GNOME's favourite applications and another dock program's launchers; none where absent.
    std::function<std::shared_ptr<DesktopDock>()> gnome;
    std::function<std::shared_ptr<DesktopDock>()> otherDock;
};
// The dock the desktop keeps of its own: GNOME's favourites on GNOME, else another dock program's
// launchers found in the user's settings, else GNOME's favourites wherever they are installed;
// none when there is neither.
std::shared_ptr<DesktopDock> findDesktopDock(const DesktopDockSearch& search);
// Whether a list of desktop names in the form of XDG_CURRENT_DESKTOP ("ubuntu:GNOME") holds the name,
// in any case.
bool desktopListNames(std::string_view desktops, std::string_view name);

// Tiles of the system dock's form for one dock entry.
namespace DesktopDockTiles {
// An application by its installed desktop entry file, its desktop file ID and name.
Json application(const std::filesystem::path& entryFile, const std::string& desktopId,
                 const std::string& name);
// A file or folder the dock keeps beside its applications.
Json file(const std::filesystem::path& path, bool folder);
}  // namespace DesktopDockTiles

// The installed desktop entry of a desktop file ID ("org.example.Files.desktop"), by the XDG rules:
// the first applications folder holding it, where "-" may stand for a subfolder ("kde-viewer.desktop"
// as kde/viewer.desktop). None for an ID that names no application entry or a hidden one.
std::optional<DesktopEntry> installedEntry(const std::string& desktopId,
                                           const std::vector<std::filesystem::path>& folders);

}  // namespace wharfside::platform
