/*
 * Mirrors the updater's permission to check into a local flag, through one setter that serves both
 * the starting value and later changes.
 */
#include "CheckForUpdatesViewModel.h"

#include "platform/SoftwareUpdater.h"

namespace wharfside {

CheckForUpdatesViewModel::CheckForUpdatesViewModel(platform::SoftwareUpdater& updater, QObject* parent)
    : QObject(parent) {
    connect(&updater, &platform::SoftwareUpdater::canCheckForUpdatesChanged, this,
            &CheckForUpdatesViewModel::set);
    set(updater.canCheckForUpdates());
}

void CheckForUpdatesViewModel::set(bool canCheck) {
    // Repeated equal values stop here, so the signal marks real changes.
    if (canCheck == canCheckForUpdates_) return;
    canCheckForUpdates_ = canCheck;
    emit canCheckForUpdatesChanged(canCheck);
}

}  // namespace wharfside
