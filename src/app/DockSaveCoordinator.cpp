/*
 * Gathers changes to the docks into delayed writes and picks the file each one goes to. Timer and
 * flush calls pass through `saveDocks`, which turns a failure into a log entry and an alert, while
 * automation calls `persistDockConfiguration` directly and gets the exception. Both take a new
 * configuration from `makeConfiguration` at the moment of writing, so a delayed save stores the
 * docks as they are then. Deferred callbacks hold a weak reference to `self_` and do nothing once
 * the coordinator is gone.
 */
#include "DockSaveCoordinator.h"

#include "model/DockNotifications.h"
#include "platform/JsonCoding.h"
#include "platform/JsonText.h"
#include "platform/MainQueue.h"
#include "platform/QuitDeadline.h"

namespace wharfside {

DockSaveCoordinator::DockSaveCoordinator(Collaborators collaborators)
    : c_(std::move(collaborators)), self_(std::make_shared<DockSaveCoordinator*>(this)) {}

DockSaveCoordinator::~DockSaveCoordinator() {
    saveTimer_.cancel();
}

void DockSaveCoordinator::scheduleSaveDocks(bool postChange) {
    if (c_.isAnyDockDragging()) {
        platform::Log("Drag").info("scheduleSaveDocks skipped during drag");
        return;
    }
    // Cancelling first makes a burst of changes one write: changes at 0 s and 0.3 s lead to a
    // single save at 0.8 s. The notification below does not wait for it.
    saveTimer_.cancel();
    saveTimer_ = c_.scheduler.schedule(kSaveDelay, [weak = std::weak_ptr(self_)] {
        if (auto self = weak.lock()) (*self)->saveDocks();
    });
    if (postChange) c_.notifications.post(DockNotifications::dockConfigurationChanged);
}

void DockSaveCoordinator::saveDocks() {
    // Checked again here because a drag can begin after the timer was armed.
    if (c_.isAnyDockDragging()) {
        platform::Log("Drag").info("saveDocks skipped during drag");
        return;
    }
    try {
        persistDockConfiguration();
    } catch (const std::exception& error) {
        logger_.error(std::string("Failed to save docks: ") + error.what());
        presentDockSaveFailureAlertIfNeeded(error);
    }
}

std::vector<UnwritableElement> leaveOutUnwritableElements(DockDataV5& configuration,
                                                          const DockPersistenceManager& persistence) {
    // The encoded text is thrown away; this is a trial that spares the usual case the
    // element-by-element pass.
    try {
        (void)persistence.encode(configuration);
        return {};
    } catch (const EncodeError&) {
    }
    // Only now, when the whole cannot be written, is each element written alone to find which.
    std::vector<UnwritableElement> refused;
    // An element is removed when it fails to encode by itself. If the refusal came from elsewhere,
    // such as a dock's own text, the result is empty and the write that follows meets the error.
    for (auto& dock : configuration.docks)
        std::erase_if(dock.elements, [&](const DockDataV5::DockElementData& element) {
            try {
                (void)writeJson(encodeJson(element));
                return false;
            } catch (const EncodeError&) {
                const auto* item = element.item();
                refused.push_back(
                    {dock.id, element.id().value_or(Uuid{}), item ? item->name : std::string()});
                return true;
            }
        });
    return refused;
}

std::string DockSaveCoordinator::persistDockConfiguration() {
    // A quit that begins meanwhile waits for the layout of this save, a large one too.
    const platform::QuitDeadline::Saving saving;
    DockDataV5 configuration = c_.makeConfiguration();
    // One element that cannot be written refuses only itself; the rest is saved.
    if (const auto refused = leaveOutUnwritableElements(configuration, c_.persistence); !refused.empty()) {
        for (const auto& element : refused)
            logger_.error("Left out of the dock data file, which cannot hold its text: element " +
                          element.element.toString() + " of dock " + element.dock.toString());
        // Told before the write, so the live docks lose these elements even if the write then
        // throws.
        if (c_.refuseElements) c_.refuseElements(refused);
    }
    // Recovery is tested before the copy flag, so the primary file is not written and a requested
    // copy stays requested for later.
    if (persistenceDisabledDueToRecovery) {
        c_.persistence.writeRecoveryFile(configuration);
        logger_.error(
            "Recovery mode active; saved dock state to recovery side file instead of primary configuration");
        return kRecoveryTarget;
    }
    if (keepCopyOfReplacedPrimary) {
        // The flag falls only when the call reports true. After false or an exception, the next
        // save asks for the copy again.
        if (c_.persistence.saveKeepingReplacedCopy(configuration)) keepCopyOfReplacedPrimary = false;
        return kPrimaryTarget;
    }
    c_.persistence.save(configuration);
    return kPrimaryTarget;
}

void DockSaveCoordinator::flushPendingSave() {
    if (platform::MainQueue::isMainThread()) {
        flushOnMainThread();
        return;
    }
    platform::MainQueue::async([weak = std::weak_ptr(self_)] {
        if (auto self = weak.lock()) (*self)->flushOnMainThread();
    });
}

void DockSaveCoordinator::flushOnMainThread() {
    cancelPendingSave();
    saveDocks();
}

void DockSaveCoordinator::cancelPendingSave() {
    saveTimer_.cancel();
    saveTimer_ = {};
}

void DockSaveCoordinator::ensureNoDockIsDragging() const {
    if (c_.isAnyDockDragging()) throw DockAutomationError();
}

std::string DockSaveCoordinator::flushPendingSaveForAutomation() {
    // Must come before the cancel: when a drag makes this throw, the save already armed survives.
    ensureNoDockIsDragging();
    saveTimer_.cancel();
    saveTimer_ = {};
    return persistDockConfiguration();
}

void DockSaveCoordinator::presentDockSaveFailureAlertIfNeeded(const std::exception& error) {
    if (hasPresentedDockSaveFailureAlert) return;
    // Set before the alert is scheduled, so further failures in the meantime do not queue a second
    // one.
    hasPresentedDockSaveFailureAlert = true;
    // Never inside the save that failed.
    c_.scheduler.schedule(0, [weak = std::weak_ptr(self_), description = std::string(error.what())] {
        // The description was copied into the callback because the exception is gone by the time
        // it runs.
        if (auto self = weak.lock()) (*self)->runDockSaveFailureAlert(description);
    });
}

void DockSaveCoordinator::runDockSaveFailureAlert(const std::string& description) {
    const std::string text =
        "Your dock configuration could not be written to disk, so recent changes may be lost when the app "
        "quits. "
        "Wharfside will keep retrying automatically.\n\n"
        "You can also export a backup now from Settings > Import / Export.\n\n"
        "Error: " +
        description;
    const auto choice = c_.alerts.runModal({.message = "Wharfside Could Not Save Your Docks",
                                            .informativeText = text,
                                            .buttons = {"Open Import / Export", "OK"},
                                            .style = DockAlert::Style::warning});
    // 0 is the index of the first button, so the order of `buttons` above must match.
    if (choice == 0 && c_.openImportExport) c_.openImportExport();
}

}  // namespace wharfside
