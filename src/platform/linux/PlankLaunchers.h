#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/DesktopDock.h"

namespace wharfside::platform {

// The launchers of a Plank dock: one "<name>.dockitem" file each in ~/.config/plank/<dock>/launchers,
// whose "Launcher" names a desktop entry, a folder or a file by its file URL (docklets such as the
// trash are not launchers). Applications are tiles of "persistent-apps", folders and files of
// "persistent-others", in the order of the dock's "DockItems" setting where its settings file has
// one, else by file name. Watched through the dock's folder and its launchers folder.
class PlankLaunchers final : public DesktopDock {
  public:
    // The dock "dock1" when there is one, else the first by name; none without a launchers folder.
    static std::shared_ptr<PlankLaunchers> find(const std::filesystem::path& configHome);

    explicit PlankLaunchers(std::filesystem::path dockFolder);

    bool synchronize() override;
    std::optional<Json> value(const std::string& key) const override;
    std::string description() const override;
    std::shared_ptr<void> watch(std::function<void()> changed) override;

  private:
    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    Json apps_ = Json::array();
    Json others_ = Json::array();
};

}  // namespace wharfside::platform
