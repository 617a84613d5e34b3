#pragma once

#include <QAction>
#include <memory>

#include "app/AppDelegate.h"
#include "app/UpdaterController.h"

class QApplication;

namespace wharfside {

// The application: makes the one delegate, the update controller (started unless UI testing) and
// the "Check for Updates…" command, prepares the settings for UI testing, configures the account
// services, and runs the event loop with the delegate's launch and quit steps around it.
class WharfsideApp {
  public:
    struct Options {
        AppDelegate::Collaborators delegate;
        // Everything but the feed, which comes from the build settings.
        platform::UserDefaults& defaults;
        platform::Scheduler& scheduler;
        DockAlertPresenter& alerts;
    };

    explicit WharfsideApp(Options options);
    ~WharfsideApp();

    AppDelegate& appDelegate() { return *appDelegate_; }
    StandardUpdaterController& updaterController() { return *updaterController_; }
    // The command of the application menu; enabled while the updater can check.
    QAction& checkForUpdatesCommand() { return checkForUpdates_; }

    // The launch steps, the event loop until the application quits, and the quit steps.
    int run(QApplication& application);
    // The end of the run, after the event loop and while the application object and the services
    // still exist: the delegate goes with its docks, their views and their widgets' live objects,
    // then what they handed the event loop to delete, then whatever the tables of the run still hold
    // (counters, run states and engines of widgets no dock shows any more), then the plugins' objects
    // (the sound outputs with every effect, stream and the sound thread) and what each of those
    // handed the event loop.
    void finish();

  private:
    std::unique_ptr<AppDelegate> appDelegate_;
    UpdaterDelegate updaterDelegate_;
    UpdaterUserDriver userDriverDelegate_;
    std::shared_ptr<StandardUpdaterController> updaterController_;
    std::unique_ptr<CheckForUpdatesViewModel> checkForUpdatesModel_;
    QAction checkForUpdates_{"Check for Updates…"};
};

}  // namespace wharfside
