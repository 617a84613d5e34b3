/*
 * Shared base for tests of the settings service: a call queues work on the manual scheduler,
 * settle() runs it, and the recorder and the world's delegate then show what was announced and
 * saved.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "DockWorld.h"
#include "bridge/MCPHostError.h"
#include "dock/settings/DockSettingsService.h"

// A settings service over a world of docks with a manual scheduler, and what it announces.
namespace wharfside::testing::settingsservice {

inline constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

inline std::vector<DockElement> items(int count) {
    std::vector<DockElement> result;
    for (int i = 0; i < count; ++i) result.emplace_back(appItem("app" + std::to_string(i)));
    return result;
}

class SettingsService : public ::testing::Test {
  protected:
    DockWorld world;
    NotificationRecorder recorder{{DockNotifications::dockConfigurationChanged,
                                   DockNotifications::dockAutohideStateChanged,
                                   DockNotifications::dockCollapsedStateChanged}};

    // Runs what the main queue holds.
    void settle() { world.scheduler.advance(0); }
    std::size_t configurationPosts() const {
        return recorder.count(DockNotifications::dockConfigurationChanged);
    }
    // Clears only what was recorded. Work still queued is not dropped and would count afterwards,
    // so settle first.
    void forget() {
        recorder.posted.clear();
        world.delegate.scheduledSaves.clear();
    }
    // Returns an empty string when nothing is thrown. Exceptions other than MCPHostError pass
    // through to the test.
    std::string errorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const MCPHostError& error) {
            EXPECT_EQ(error.code(), "invalid_argument");
            return error.message();
        }
        return {};
    }
};

}  // namespace wharfside::testing::settingsservice
