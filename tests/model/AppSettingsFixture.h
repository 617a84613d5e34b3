/*
 * Gives each settings test a fresh AppSettings whose services all belong to the test and can be
 * inspected afterwards. A test first fills the defaults and the keychain set, then calls make(),
 * because creation already reads them. A second make() on the same members acts as the next start
 * of the app.
 */
#pragma once

#include <memory>
#include <set>
#include <string>

#include "../support/KeychainQueries.h"
#include "ModelTestSupport.h"
#include "SettingsTestSupport.h"
#include "model/AppSettings.h"
#include "model/NativeDockManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/sim/RecordingSystemDock.h"
#include "platform/sim/SimLoginItems.h"

namespace wharfside::testing::appsettings {

// Settings over a private defaults file, a recording system dock and login items of their own.
class AppSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { testing::ensureApplication(); }

    std::unique_ptr<AppSettings> make() {
        return std::make_unique<AppSettings>(AppSettings::Collaborators{
            defaults, center, testing::answeredAtOnce([this](const std::string& account) {
                // Looks into the set at each query, so a test changes the answer by inserting or
                // clearing.
                return keychain.count(account) > 0;
            }),
            nativeDock, loginItems});
    }
    std::set<std::string> storedKeys() const {
        auto keys = defaults.keys();
        return {keys.begin(), keys.end()};
    }

    // Members are built in this order: the folder comes before the files in it, and defaults and
    // dock before the manager made from them.
    TempFolder temp;
    platform::UserDefaults defaults{temp / "defaults.json"};
    platform::NotificationCenter center;
    std::set<std::string> keychain;
    platform::sim::RecordingSystemDock dock{temp / "com.apple.dock.json"};
    NativeDockManager nativeDock{defaults, dock, dock};
    platform::SimLoginItems loginItems;
};

}  // namespace wharfside::testing::appsettings
