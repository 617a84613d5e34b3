/*
 * Gives the live dock tests a throwaway dock: tiles in their stored JSON shape, desktop entry
 * files on disk and a preferences file in the same folder. A test writes tiles through the
 * fixture, then passes the sources it hands out to the code under test; both hold the same
 * preferences object. Resulting items are reduced to plain names for comparison.
 */
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../../support/FixturePaths.h"
#include "platform/linux/SystemDockPreferencesFile.h"
#include "widgets/livedock/LiveDockLists.h"

namespace wharfside::testing {

// Tiles as the system dock stores them: applications name desktop entry files.
inline Json applicationTile(const std::string& entryFile, const std::string& label, const std::string& id) {
    // Nested pairs that begin with a string become JSON objects, so this builds an object of
    // objects and not a list.
    return {{"tile-type", "file-tile"},
            {"tile-data",
             {{"file-data", {{"_CFURLString", fileUrl(entryFile)}}},
              {"file-label", label},
              {"bundle-identifier", id}}}};
}
inline Json spacerTile(const std::string& kind = "spacer-tile") {
    return {{"tile-type", kind}, {"tile-data", Json::object()}};
}

// A folder with desktop entry files, and the system dock's domain in a file of its own there.
class DockFixture {
  public:
    // root() reads folder_, so folder_ must stay declared, and thus built, before preferences_.
    DockFixture()
        : preferences_(
              std::make_shared<platform::SystemDockPreferencesFile>(root() / "com.apple.dock.json")) {}

    std::filesystem::path root() const { return std::filesystem::path(folder_.path().toStdString()); }
    // An application entry file "<name>.desktop"; its path.
    std::string entry(const std::string& name) const {
        const auto file = root() / (name + ".desktop");
        // The temporary stream closes at the end of this statement, so the file is complete when
        // its path is returned. A repeated name rewrites the same content.
        std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=true\n";
        return file.string();
    }
    // Written to the file before it returns.
    void setTiles(const char* section, Json tiles) {
        preferences_->defaults().setObject(section, std::move(tiles));
        preferences_->defaults().flush();
    }
    std::shared_ptr<platform::SystemDockPreferencesFile> preferences() const { return preferences_; }

    LiveDockRunningApplication running(const std::string& name, int pid,
                                       std::optional<double> launched = {}) const {
        // The name fills both text fields after the path; a test that needs them to differ changes
        // one afterwards.
        return {pid, entry(name), name, name, true, launched};
    }
    LiveDockSources sources(std::vector<LiveDockRunningApplication> running = {}) const {
        LiveDockSources sources;
        sources.preferences = preferences_;
        sources.running = std::move(running);
        return sources;
    }

  private:
    QTemporaryDir folder_;
    std::shared_ptr<platform::SystemDockPreferencesFile> preferences_;
};

inline std::vector<std::string> namesOf(const std::vector<LiveDockItem>& items) {
    std::vector<std::string> names;
    // A spacer shows as "|" whatever its name, which makes its place in the list visible.
    for (const auto& item : items) names.push_back(item.type == LiveDockItemType::spacer ? "|" : item.name);
    return names;
}

}  // namespace wharfside::testing
