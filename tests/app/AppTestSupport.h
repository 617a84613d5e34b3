#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "../model/ModelTestSupport.h"
#include "../model/SettingsTestSupport.h"
#include "../platform/TestSupport.h"
#include "dock/views/DockAlerts.h"
#include "model/DockDataV5.h"
#include "model/DockPersistenceManager.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"

namespace wharfside::testing {

// Records every alert and answers with the scripted choices in turn (the last button when the
// script runs out).
class RecordingAlertPresenter final : public DockAlertPresenter {
  public:
    int runModal(const DockAlert& alert) override {
        shown.push_back(alert);
        if (answers.empty()) return static_cast<int>(alert.buttons.size()) - 1;
        const auto choice = answers.front();
        answers.pop_front();
        return choice;
    }
    std::optional<std::string> chooseLocation(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::vector<std::string> chooseItems(const std::string& title) override {
        chooserTitles.push_back(title);
        return chosenItems;
    }
    void withdraw(const std::string& message) override { withdrawn.push_back(message); }
    std::vector<std::string> messages() const {
        std::vector<std::string> result;
        for (const auto& alert : shown) result.push_back(alert.message);
        return result;
    }

    std::vector<DockAlert> shown;
    std::deque<int> answers;
    std::vector<std::string> withdrawn;
    // What the item chooser answers, and the titles it was shown with.
    std::vector<std::string> chosenItems;
    std::vector<std::string> chooserTitles;
};

// A private support folder, defaults file and clock for a configuration store.
struct StoreFixture {
    TempFolder folder;
    platform::UserDefaults defaults{folder / "defaults.json"};
    platform::sim::ManualClock clock{*Date::parseIso8601("2024-05-01T10:00:00Z")};

    std::filesystem::path support() const { return folder / "Wharfside"; }
    std::filesystem::path primary() const { return support() / "dockState.json"; }
    std::filesystem::path recovery() const { return support() / "dockState.recovery.json"; }
    DockPersistenceManager makeStore() {
        DockPersistenceManager::Options options;
        options.supportDirectory = support();
        return DockPersistenceManager(options, defaults, clock);
    }
};

// A stored item under "/apps/", added long ago and used a few times.
inline DockDataV5::DockItem storedItem(const std::string& name, DockDataV5::DockItem::ItemType type) {
    DockDataV5::DockItem item;
    item.id = Uuid::generate();
    item.name = name;
    item.path = "/apps/" + name;
    item.type = type;
    item.metadata = {at("2021-01-02T03:04:05Z"), at("2023-01-01T00:00:00Z"), 7};
    return item;
}

}  // namespace wharfside::testing
