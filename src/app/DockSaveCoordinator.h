#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dock/views/DockAlerts.h"
#include "model/DockPersistenceManager.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

namespace wharfside {

// An element of a dock that the dock data file cannot hold (a text of it is not UTF-8): left out of
// the write so that everything else is saved.
struct UnwritableElement {
    Uuid dock;
    Uuid element;
    std::string name;
    friend bool operator==(const UnwritableElement&, const UnwritableElement&) = default;
};

// The elements the configuration cannot be written with, taken out of it; none (and nothing changed)
// when it can be written whole.
std::vector<UnwritableElement> leaveOutUnwritableElements(DockDataV5& configuration,
                                                          const DockPersistenceManager& persistence);

// An automation call that cannot be carried out now; the assistant reports it.
class DockAutomationError : public std::runtime_error {
  public:
    static constexpr const char* domain = "Wharfside.Automation";
    static constexpr int code = 1;
    DockAutomationError()
        : std::runtime_error("Finish dragging the dock before changing its configuration") {}
};

// The one path from the live docks to the disk: a change arms a 0.5 s save, later changes re-arm
// it, nothing is written while a dock is dragged, recovery mode writes to the side file, a write may
// first keep a copy of the file it changes, and the user is told once per run when a write fails. Main
// thread, but `flushPendingSave`.
class DockSaveCoordinator {
  public:
    struct Collaborators {
        DockPersistenceManager& persistence;
        platform::Scheduler& scheduler;
        platform::NotificationCenter& notifications;
        DockAlertPresenter& alerts;
        std::function<bool()> isAnyDockDragging;
        std::function<DockDataV5()> makeConfiguration;
        // Opens the settings window at its import and export page.
        std::function<void()> openImportExport;
        // Told of the elements a write left out, which then leave the live docks too; none: kept.
        std::function<void(const std::vector<UnwritableElement>&)> refuseElements = nullptr;
    };

    static constexpr double kSaveDelay = 0.5;
    static constexpr const char* kPrimaryTarget = "primary_configuration";
    static constexpr const char* kRecoveryTarget = "recovery_snapshot";

    explicit DockSaveCoordinator(Collaborators collaborators);
    ~DockSaveCoordinator();

    void scheduleSaveDocks(bool postChange);
    void saveDocks();
    // Writes now to the target of the current mode and names it; throws what the write throws.
    std::string persistDockConfiguration();
    // Cancels the pending save and saves now; from another thread, on the main loop.
    void flushPendingSave();
    // Drops the pending save without writing.
    void cancelPendingSave();
    // Throws DockAutomationError while a dock is dragged.
    void ensureNoDockIsDragging() const;
    // For the assistant after a change: fails while dragging, else writes now; errors go to the caller.
    std::string flushPendingSaveForAutomation();
    void presentDockSaveFailureAlertIfNeeded(const std::exception& error);

    bool persistenceDisabledDueToRecovery = false;
    // The next write that changes the primary first keeps a copy of it beside it (and writes nothing
    // when it cannot); set while the primary holds more than the docks that are open.
    bool keepCopyOfReplacedPrimary = false;
    bool hasPresentedDockSaveFailureAlert = false;
    bool isSavePending() const { return saveTimer_.isPending(); }

  private:
    void flushOnMainThread();
    void runDockSaveFailureAlert(const std::string& description);

    Collaborators c_;
    platform::Scheduler::Task saveTimer_;
    std::shared_ptr<DockSaveCoordinator*> self_;
    platform::Log logger_{std::string(platform::Log::kSubsystem), "AppDelegate"};
};

}  // namespace wharfside
