/*
 * Gives store tests their own files and time: a temporary folder with the support directory and
 * defaults file below it, and a manual clock that starts at 10:00 local time on 1 May 2024.
 * Managers built by store() within one test share these, so a later one sees the files an earlier
 * one left. The listing helpers sort, because directory order is unspecified.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "ModelTestSupport.h"
#include "model/DockDataV5.h"
#include "model/DockPersistenceManager.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/sim/ManualClock.h"

// A configuration store over a private support folder, defaults file and clock.
namespace wharfside::testing::dockstore {

namespace fs = std::filesystem;

// 2024-05-01 10:00:00 local time, so day stamps do not depend on the machine's zone.
inline Date localNoonish(int year, int month, int day, int hour = 10) {
    // The fields count years from 1900 and months from 0, so 2024, 5, 1 is stored as 124, 4, 1.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    // Lets mktime work out daylight saving; a fixed 0 would be an hour off in summer.
    tm.tm_isdst = -1;
    return Date::fromUnixSeconds(static_cast<double>(std::mktime(&tm)));
}

inline DockDataV5 configurationWithDocks(int count, const std::string& name = "Dock") {
    DockDataV5 data;
    // A count of 2 yields "Dock 1" and "Dock 2" with freshly generated ids; zero yields no docks.
    for (int i = 0; i < count; ++i) {
        DockDataV5::DockConfiguration dock;
        dock.id = Uuid::generate();
        dock.metadata = {name + " " + std::to_string(i + 1), at("2024-05-01T10:00:00Z"),
                         at("2024-05-01T10:00:00Z")};
        dock.appearance.color = {DockDataV5::DockAppearance::Color::Type::hex, "#000000FF"};
        dock.appearance.iconSize = 48;
        dock.behavior.mode = {"floating"};
        dock.behavior.collapse.mode = "none";
        dock.position.coordinates = {100, 100};
        data.docks.push_back(dock);
    }
    return data;
}

class DockStore : public ::testing::Test {
  protected:
    DockStore() : defaults(folder / "defaults.json"), clock(localNoonish(2024, 5, 1)) {}

    DockPersistenceManager store(bool uiTesting = false, std::vector<fs::path> legacy = {}) {
        DockPersistenceManager::Options options;
        options.supportDirectory = support();
        options.legacySupportDirectories = std::move(legacy);
        options.uiTesting = uiTesting;
        return DockPersistenceManager(options, defaults, clock);
    }

    fs::path support() const { return folder / "Wharfside"; }
    fs::path primary() const { return support() / "dockState.json"; }
    fs::path backups() const { return support() / "Backups"; }
    void markExistingInstall() { defaults.set("appSettingsVersion", std::int64_t{3}); }
    std::vector<std::string> backupNames() const {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error code, a missing folder gives an empty list, whereas supportNames throws.
        for (const auto& entry : fs::directory_iterator(backups(), ec))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> supportNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(support())) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Must stay first, since defaults takes its path from it.
    TempFolder folder;
    platform::UserDefaults defaults;
    platform::sim::ManualClock clock;
    platform::LogCapture logs;
};

}  // namespace wharfside::testing::dockstore
