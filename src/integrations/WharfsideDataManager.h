#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WharfsideRecords.h"
#include "platform/DistributedNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Uuid.h"

namespace wharfside {

struct DockContext;
namespace platform {
class Clock;
class UserDefaults;
}  // namespace platform

// The link with the companion application: a snapshot of every dock in the settings suite both
// programs share, refreshed shortly after any dock changes and announced with a notification, and
// the companion's show, hide and toggle commands carried out. Main thread.
class WharfsideDataManager {
  public:
    static constexpr const char* kSuite = "group.com.brindle.quaylink";
    static constexpr const char* kDocksKey = "available_extra_docks";
    static constexpr const char* kLastUpdateKey = "docks_last_update";
    static constexpr const char* kDocksUpdated = "com.corvane.wharfSide.docks_updated";
    static constexpr const char* kCommand = "com.brindle.Tidewalk.command";
    static constexpr double refreshDebounceInterval = 0.15;

    struct Collaborators {
        DockContext& dock;
        platform::NotificationCenter& notifications;
        platform::DistributedNotificationCenter& distributed;
        platform::Scheduler& scheduler;
        platform::Clock& clock;
        // The shared suite; none when it cannot be opened (the notification is still sent).
        platform::UserDefaults* sharedDefaults = nullptr;
        // Where the console lines go; standard output when empty.
        std::function<void(const std::string&)> console;
    };

    explicit WharfsideDataManager(Collaborators collaborators);
    ~WharfsideDataManager();
    WharfsideDataManager(const WharfsideDataManager&) = delete;
    WharfsideDataManager& operator=(const WharfsideDataManager&) = delete;

    // Rebuilds, stores and announces the snapshot now; from another thread it moves to the main one.
    void updateSharedDocks();
    // Publishes once, `refreshDebounceInterval` after the last of a burst of calls.
    void scheduleRefresh();
    // A command notification's object: one command as JSON text.
    void handleCommand(const std::optional<std::string>& object);
    void executeCommand(const std::string& dockId, WharfsideCommand::DockAction action);

    // The last snapshot built.
    const std::vector<WharfsideInfo>& sharedDocks() const { return sharedDocks_; }

  private:
    void setupDockObservers();
    void startListeningForCommands();
    void applyVisibility(bool visible, const Uuid& id, const std::string& name);
    void console(const std::string& line) const;

    Collaborators c_;
    std::vector<platform::ObserverRegistration> dockObservers_;
    platform::DistributedNotificationCenter::Token commandObserver_ = 0;
    platform::Scheduler::Task pendingRefreshWorkItem_;
    std::vector<WharfsideInfo> sharedDocks_;
    // Work handed to later turns checks that the manager still lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside
