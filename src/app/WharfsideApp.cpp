/*
 * Puts the application's parts together, runs the event loop and takes the parts down again. The
 * constructor settles the settings before it builds the updater that reads them, then ties the
 * menu command to it. run() connects the quit steps before the launch steps begin, and finish()
 * releases things in stages once the loop has ended. The delegate is gone after finish(), so
 * neither run() nor appDelegate() may be used from then on.
 */
#include "WharfsideApp.h"

#include <QApplication>

#include "platform/Plugins.h"
#include "platform/QuitDeadline.h"
#include "platform/RunTables.h"
#include "services/BrindleServicesCoordinator.h"
#include "services/kit/KitTasks.h"
#include "ui/settings/OnboardingWindowController.h"

namespace wharfside {

namespace {

// How long quitting lets account operations end once their transfers were cancelled.
constexpr std::chrono::milliseconds kKitStopGrace{1000};

}  // namespace

WharfsideApp::WharfsideApp(Options options)
    : appDelegate_(std::make_unique<AppDelegate>(options.delegate)),
      updaterDelegate_(options.delegate.bundle),
      checkForUpdates_("Check for Updates…") {
    // The test hook may be unset, which counts as a normal run.
    const bool uiTesting = options.delegate.isUITesting ? options.delegate.isUITesting() : false;
    if (uiTesting) {
        options.defaults.set(OnboardingWindowController::kSeenKey, true);
        options.defaults.set("accessibilityPermissionBannerSuppressed", true);
        options.defaults.set("showManagementWindowOnLaunch", true);
        options.defaults.set("appMode", "dockAppOnly");
        options.defaults.set(Updater::kAutomaticChecksKey, false);
    }
    BrindleServicesCoordinator::shared().configureServices();
    // UI testing leaves the updater unstarted, so no check is scheduled, though the command can
    // still ask for one.
    updaterController_ = std::make_shared<StandardUpdaterController>(
        !uiTesting, updaterDelegate_, userDriverDelegate_,
        Updater::Options{options.delegate.build.updateFeedURL, options.delegate.bundle, options.defaults,
                         options.scheduler, options.alerts, options.delegate.platform.applications.get()});
    UpdaterControllerStorage::controller = updaterController_;

    auto& updater = updaterController_->updater();
    checkForUpdatesModel_ = std::make_unique<CheckForUpdatesViewModel>(updater);
    // Set by hand because the signal tells only of later changes, and the updater may already have
    // started in its constructor.
    checkForUpdates_.setEnabled(checkForUpdatesModel_->canCheckForUpdates());
    QObject::connect(checkForUpdatesModel_.get(), &CheckForUpdatesViewModel::canCheckForUpdatesChanged,
                     &checkForUpdates_, &QAction::setEnabled);
    QObject::connect(&checkForUpdates_, &QAction::triggered, &updater, &Updater::checkForUpdates);
    appDelegate_->setCheckForUpdatesCommand(&checkForUpdates_);
}

WharfsideApp::~WharfsideApp() {
    // The storage shares ownership, and the updater refers to delegates that are members here, so
    // the share must go before they do. The comparison leaves alone a controller that someone else
    // has stored since.
    if (UpdaterControllerStorage::controller == updaterController_)
        UpdaterControllerStorage::controller.reset();
}

void WharfsideApp::finish() {
    appDelegate_.reset();
    // With the event loop over, objects given to deleteLater go only when these events are sent by
    // hand. It is repeated after each release, so that they go before the next stage takes away
    // more.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::RunTables::releaseAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::Plugins::releaseAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int WharfsideApp::run(QApplication& application) {
    auto& delegate = *appDelegate_;
    // First of the quit's steps: from here on, no disk that stopped answering keeps the process.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &application,
                     [] { platform::QuitDeadline::begin(); });
    // Account requests and share downloads end with the program: a request the server answers
    // slowly, or a keyring that waits for its user, never keeps it from quitting.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &application,
                     [] { kit::stopKitWork(kKitStopGrace); });
    // Slots run in the order they were connected, so the delegate's own quit step comes after the
    // deadline has begun and the account work was told to stop.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);
    // The delegate is also the context object, so the connection, and the reference the lambda
    // holds, end when finish() destroys it.
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, &delegate,
                     [&delegate](Qt::ApplicationState state) {
                         // Inactive, hidden and suspended all count as resigning, so one absence
                         // can call this more than once.
                         if (state != Qt::ApplicationActive) delegate.applicationWillResignActive();
                     });
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}

}  // namespace wharfside
