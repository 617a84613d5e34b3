// What a click, the menu and a drop do to a dock item.
#include <QUrl>
#include <filesystem>
#include <utility>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/context/DockServices.h"
#include "dock/context/ItemIcons.h"
#include "dock/items/AppWindowToggleService.h"
#include "dock/items/ApplicationResolution.h"
#include "dock/items/DockItemDropService.h"
#include "dock/items/DockItemsModel.h"
#include "dock/items/DragAndDropHandler.h"
#include "dock/items/ItemOpening.h"
#include "dock/items/NetworkVolumeService.h"
#include "dock/views/DockAlerts.h"
#include "dock/views/FolderBrowserPresenting.h"
#include "dock/views/IconPicker.h"
#include "dock/views/IconView.h"
#include "model/AppSettings.h"
#include "model/DockState.h"
#include "model/FolderOpeningRouter.h"
#include "platform/CanonicalText.h"
#include "platform/DesktopEntries.h"
#include "platform/DesktopEntriesCatalogue.h"
#include "platform/FileIcons.h"
#include "platform/FileURLs.h"
#include "platform/Log.h"
#include "platform/PathQuestions.h"
#include "platform/Scheduler.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

const platform::Log iconLog{"IconView"}, networkFolderLog{"NetworkFolder"}, relocateLog{"Relocate"};

// The error_code form of exists does not throw: a path that cannot be looked at, for example for
// want of permission, counts as absent. Links are followed, so a link whose target is gone is
// absent too.
bool fileExists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// True for a directory or a link to one. A missing path, a plain file and a failed look all give
// false, so a caller that must tell a missing path from a file asks fileExists as well.
bool isFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error) && !error;
}

// What a click on an application item needs of the disk, found away from the main thread.
struct LaunchFacts {
    bool exists = false;
    // The entry the item starts: its own, through its links, else the one installed for its bundle
    // identifier; none when neither is an application.
    std::optional<platform::DesktopEntry> entry;
};

// Reads the path itself first and then what its links lead to. A file counts when its name ends in
// ".desktop", it can be parsed and its Type is "Application"; a Link or Directory entry gives
// none.
std::optional<platform::DesktopEntry> applicationEntry(const std::string& path) {
    const auto read = [](const std::string& file) -> std::optional<platform::DesktopEntry> {
        if (!file.ends_with(".desktop")) return std::nullopt;
        auto entry = platform::readDesktopEntryFile(file);
        if (!entry || entry->value("Type") != "Application") return std::nullopt;
        return entry;
    };
    if (auto own = read(path)) return own;
    // A link to an entry starts that entry, under the item's own path.
    const std::string resolved = ApplicationResolution::resolvingSymlinks(path);
    // Without a link there is nothing new to read, so the same file is not parsed a second time.
    if (resolved == path) return std::nullopt;
    auto linked = read(resolved);
    // For a link at /a/x.desktop to /b/y.desktop the values come from y.desktop, while `file`
    // names /a/x.desktop. The launcher and the log then see the path the item has.
    if (linked) linked->file = path;
    return linked;
}

// Runs as the question's work, so it takes copies of the paths and touches no view.
LaunchFacts readLaunchFacts(const std::string& path, const std::optional<std::string>& registered) {
    LaunchFacts facts;
    facts.exists = fileExists(path);
    // A missing item ends the search here, even when an entry is installed for its identifier. The
    // click then leads to the not-found alert instead of starting the installed application.
    if (!facts.exists) return facts;
    facts.entry = applicationEntry(path);
    if (!facts.entry && registered) facts.entry = applicationEntry(*registered);
    return facts;
}

// What a click on a folder item needs of the disk. `exists` without `folder` means that something
// else, such as a plain file, is at the path.
struct FolderFacts {
    bool exists = false;
    bool folder = false;
};

}  // namespace

// The condition is tested at once, so the completion can run before this returns. Otherwise each
// try schedules the next with the same start time. With a start of 100, a timeout of 20 and an
// interval of 0.25, the last try is the first one at an uptime of 120 or more. The completion is
// not told which of the two ended the wait. The scheduler is held by reference and must outlive
// the polling.
void pollUntil(std::function<bool()> condition, double startedAt, double timeout, double interval,
               std::function<void()> completion, platform::Scheduler& scheduler) {
    if (condition() || scheduler.uptime() - startedAt >= timeout) {
        completion();
        return;
    }
    // The lambda is mutable so that the condition and the completion can be moved on into the next
    // try instead of being copied.
    scheduler.schedule(interval, [condition = std::move(condition), startedAt, timeout, interval,
                                  completion = std::move(completion), &scheduler]() mutable {
        pollUntil(std::move(condition), startedAt, timeout, interval, std::move(completion), scheduler);
    });
}

// The click. Nothing here looks at the item's path on the main thread: a path on a hung disk
// would stop every dock. The disk is asked, and the click goes on with its answer.

platform::PathQuestions& IconView::pathQuestions() const {
    return services_.paths ? *services_.paths : platform::PathQuestions::disk();
}

// Starts the click and sets `isLaunching_`, which makes further clicks do nothing until the
// feedback has ended. A folder goes its own way to the disk. An application goes to the window
// toggle service, which may act on its windows or call back `launchOrReopen`; without that service
// the launch is asked for directly.
void IconView::openItem() {
    if (isLaunching_) return;
    emit clickStarted();
    isLaunching_ = true;
    if (item_.type == DockItemType::folder) {
        openFolderItem();
        return;
    }
    const auto running = runningApplication();
    // Cleared before the request is handed over, because the end of this method reads it to learn
    // whether `launchOrReopen` was called in between.
    launchRequested_ = false;
    DockItemActivationRequest request;
    request.source = DockItemActivationSource::regularDock;
    // Minimizing on a second click needs both the settings and the user's choice there; without
    // settings a click opens or focuses.
    request.behavior = services_.appSettings &&
                               services_.appSettings->leftClickBehavior() == LeftClickBehavior::toggleMinimize
                           ? DockItemActivationBehavior::toggleMinimize
                           : DockItemActivationBehavior::openOrFocus;
    request.supportsWindowCycling = true;
    request.spacePolicy = DockItemSpacePolicy::allowSwitchToTargetWindowSpace;
    // Taken and emptied in one step, so the process noted at one press cannot be used for a later
    // click that noted none.
    request.frontmostPidAtPress = std::exchange(frontmostPidAtPress_, std::nullopt);
    // The guarded pointer lets the service hold on to the request longer than the view lives;
    // false tells it that nothing was launched. `wasRunning` is fixed here, at the click, since
    // the application may have started by the time the disk answers.
    request.launchOrReopen = [view = QPointer<IconView>(this), wasRunning = running.has_value()] {
        if (!view) return false;
        view->launchRequested_ = true;
        view->launchOrActivateApplication(wasRunning);
        return true;
    };
    if (services_.windowToggle)
        services_.windowToggle->handleDockItemActivation(running, request);
    else
        request.launchOrReopen();
    // A launch finishes the click's feedback itself, once the disk has answered.
    if (!launchRequested_) finishClickFeedback();
}

std::optional<platform::RunningApplication> IconView::runningApplication() const {
    if (!services_.applications) return std::nullopt;
    return ApplicationResolution::runningApplication(item_, *services_.applications);
}

// Collects on the main thread what needs no disk, then has readLaunchFacts look at the paths and
// hands its answer to launchKnowing. If no answer comes in time, showPathDoesNotAnswer ends the
// click.
void IconView::launchOrActivateApplication(bool wasRunning) {
    // The entry installed for the bundle identifier is known without the disk; whether it and the
    // item's own path are applications is asked of it.
    std::optional<std::string> registered;
    if (services_.applications && item_.bundleID && !item_.bundleID->empty())
        if (const auto installed = services_.applications->installedApplication(*item_.bundleID))
            registered = installed->file.string();
    const std::string path = item_.path;
    platform::askAboutPath<LaunchFacts>(
        pathQuestions(), this, platform::joining("launch", path),
        [path, registered] { return readLaunchFacts(path, registered); },
        [this, path, wasRunning](LaunchFacts facts) {
            if (item_.path != path) return;
            launchKnowing(facts.exists, facts.entry, wasRunning);
        },
        [this] { showPathDoesNotAnswer(); });
}

// Three cases: a missing item gets the not-found alert, an item with an entry is launched, and one
// without an entry is activated if it runs. If it does not run either, the failure is reported
// without a reason, since no launcher was asked.
void IconView::launchKnowing(bool exists, const std::optional<platform::DesktopEntry>& entry,
                             bool wasRunning) {
    if (!exists) {
        handleMissingItem();
        isLaunching_ = false;
        return;
    }
    // What was not running when it was clicked bounces until it runs, also when it cannot start.
    const auto feedback = [this, wasRunning] {
        if (wasRunning)
            finishClickFeedback();
        else
            startLaunchFeedback();
    };
    if (entry && services_.applications) {
        try {
            services_.applications->launchEntry(*entry);
        } catch (const platform::LaunchError& error) {
            iconLog.info("Failed to open " + entry->file.string() + ": " + error.what());
            // The alert is put off to a later turn, so the feedback below begins before the modal
            // alert comes up.
            reportLaunchFailure(error.what());
        }
        return feedback();
    }
    // Also reached with an entry but no application service; runningApplication then gives none,
    // so the branch below that activates the process can use the service without a test of its
    // own.
    const auto running = runningApplication();
    if (!running) {
        reportLaunchFailure();
        return feedback();
    }
    if (services_.windowToggle)
        services_.windowToggle->unhideAndActivate(*running);
    else
        services_.applications->activate(running->pid);
    feedback();
}

// The shared end of the path questions asked here when the disk stays silent. It resets the click
// and bounce state at once instead of after the short delay of finishClickFeedback, so the item
// can be clicked again before the alert is shown.
void IconView::showPathDoesNotAnswer() {
    isLaunching_ = false;
    isBouncing_ = false;
    animateBounce(0, 0.1, false);
    iconLog.notice("'" + item_.name + "' does not answer: " + item_.path);
    if (!services_.alerts) return;
    // Said without holding the program: the other docks and their menus answer while it is up.
    later(0, [](IconView& view) {
        view.services_.alerts->present(
            {view.item_.type == DockItemType::folder ? "Folder Not Responding" : "Item Not Responding",
             "'" + view.item_.name +
                 "' is on a disk that does not answer, such as a network share or removable media that "
                 "stopped responding. Try again once it is back.",
             {"OK"},
             DockAlert::Style::warning},
            [](int) {});
    });
}

// The bounce of a launching application.

void IconView::startLaunchFeedback() {
    if (!isBouncing_) {
        isBouncing_ = true;
        bounceOffset_ = 0;
        bounceUp(0);
    }
    // The time is read before the first delay, so the 20 seconds count from here and not from the
    // first look 0.25 seconds later. An application that never shows up stops bouncing after about
    // 20 seconds.
    const double start = services_.scheduler->uptime();
    later(0.25, [start](IconView& view) {
        QPointer<IconView> guard(&view);
        // The polling belongs to the scheduler and can outlast the view, so both functions go
        // through the guard.
        pollUntil([guard] { return guard && guard->runningApplication().has_value(); }, start, 20.0, 0.25,
                  [guard] {
                      if (guard) guard->finishClickFeedback();
                  },
                  *view.services_.scheduler);
    });
}

// One half of the bounce; bounceDown is the other, and the two schedule each other until
// `isBouncing_` is cleared. A cycle takes 0.18 seconds up, 0.153 down and a rest of 0.05, so the
// next rise starts about 0.383 seconds after this one. The step goes into the height, which lets
// bounces differ as they go on.
void IconView::bounceUp(int step) {
    // The flag is looked at when the step's turn comes: a bounce stopped in the meantime settles
    // at rest and schedules nothing more.
    if (!isBouncing_) {
        animateBounce(0, 0.1, false);
        return;
    }
    animateBounce(IconMetrics::bounceHeight(iconSize_, step), 0.18, false);
    later(0.18, [step](IconView& view) { view.bounceDown(step); });
}

void IconView::bounceDown(int step) {
    if (!isBouncing_) {
        animateBounce(0, 0.1, false);
        return;
    }
    animateBounce(0, 0.18 * 0.85, true);
    // The wait is the fall's own length plus a short rest on the ground, so the next rise does not
    // cut the fall short. The step grows here, once per full cycle.
    later(0.18 * 0.85 + 0.05, [step](IconView& view) { view.bounceUp(step + 1); });
}

// The short delay keeps `isLaunching_` set a moment longer, so the second click of a fast double
// click is ignored.
void IconView::finishClickFeedback() {
    later(0.1, [](IconView& view) { view.stopLaunchFeedback(); });
}

// Ends the click as well as the bounce. The bounce step still scheduled is not cancelled; it finds
// the flag cleared and stops by itself.
void IconView::stopLaunchFeedback() {
    isLaunching_ = false;
    isBouncing_ = false;
    animateBounce(0, 0.1, false);
}

// Folders.

void IconView::openFolderItem() {
    // A share that went away can leave its empty mount folder behind: that is no folder to open.
    const bool shareAway = item_.networkURL && services_.networkVolumes &&
                           !services_.networkVolumes->isVolumeMounted(item_.path);
    const std::string path = item_.path;
    platform::askAboutPath<FolderFacts>(
        pathQuestions(), this, platform::joining("open", path),
        [path] {
            return FolderFacts{fileExists(path), isFolder(path)};
        },
        [this, path, shareAway](FolderFacts facts) {
            if (item_.path != path) return;
            // For a share that is away but left its empty mount folder, `exists` is true and
            // `shareAway` is true, so the folder counts as missing and the click goes on to
            // reconnect instead of showing an empty folder.
            openFolderItemKnowing(facts.exists && !shareAway, facts.folder);
        },
        [this] { showPathDoesNotAnswer(); });
}

// The order of the cases matters: a folder that is there is opened, one with a valid network
// address is reconnected, one whose path gives a volume name gets the network alert, and what is
// left is treated as missing. Each way clears `isLaunching_` itself, the first two when their work
// reports back.
void IconView::openFolderItemKnowing(bool exists, bool folder) {
    if (exists) {
        openFolderKnowing(item_.path, folder, [view = QPointer<IconView>(this)](bool) {
            // The click stays closed for 0.4 seconds after the opener has reported, so an
            // impatient second click does not open the folder again.
            if (view) view->later(0.4, [](IconView& v) { v.isLaunching_ = false; });
        });
        return;
    }
    if (item_.networkURL && QUrl(QString::fromStdString(*item_.networkURL), QUrl::StrictMode).isValid()) {
        networkFolderLog.info("Attempting to reconnect: " + *item_.networkURL);
        reconnectNetworkFolder(*item_.networkURL);
        return;
    }
    if (services_.networkVolumes && services_.networkVolumes->volumeName(item_.path)) {
        showNetworkFolderUnavailableAlert();
        return;
    }
    handleMissingItem();
    isLaunching_ = false;
}

void IconView::openFolder(const std::string& path, std::function<void(bool)> completion) {
    // The answer and the timeout both need the one completion, so it is held in a shared pointer
    // that either callback can reach. An empty completion is allowed and is tested for before it
    // is called.
    auto done = std::make_shared<std::function<void(bool)>>(std::move(completion));
    platform::askAboutPath<bool>(
        pathQuestions(), this, platform::joining("folder", path), [path] { return isFolder(path); },
        [this, path, done](bool folder) { openFolderKnowing(path, folder, std::move(*done)); },
        [this, done] {
            // An unanswered question still reports false, so a caller waiting for the folder, such
            // as a reconnection, is not left hanging.
            showPathDoesNotAnswer();
            if (*done) (*done)(false);
        });
}

// Shows the folder in the dock's own browser when the item is set to browse, the path is a
// directory and there is a browser. In the other cases the router opens it with the chosen opener.
// The completion gets true for the browser and the router's success otherwise.
void IconView::openFolderKnowing(const std::string& path, bool isDirectory,
                                 std::function<void(bool)> completion) {
    if (item_.folderBrowser.openMode == FolderBrowserSettings::OpenMode::browse && isDirectory &&
        services_.folderBrowser) {
        emit hoverEnded(item_.id);
        // A copy with the path asked for: after a reconnection that path comes from the volume
        // service and need not be the item's own. The item itself stays as it is.
        DockItem shown = item_;
        shown.path = path;
        // The frame is taken again just before the anchor is read, so the browser opens where the
        // icon is now.
        captureFrame();
        services_.folderBrowser->show(shown, dockState_.id(),
                                      FolderBrowserAnchor{anchorFrame(), orientation_});
        isLaunching_ = false;
        if (completion) completion(true);
        return;
    }
    // Used when the dock's services bring no router; one instance is shared by all views.
    static const FolderOpeningRouter fallbackRouter;
    const FolderOpeningRouter& router = services_.folderRouter ? *services_.folderRouter : fallbackRouter;
    router.openFolder(path, effectiveFolderOpener(),
                      [view = QPointer<IconView>(this), path,
                       completion = std::move(completion)](const FolderOpeningRouter::Failure& failure) {
                          if (failure) {
                              iconLog.info("Failed to open folder: " + path);
                              // The alert needs the view and is put off to a later turn, so the
                              // completion below runs before the modal alert. The completion runs
                              // even when the view is gone.
                              if (view)
                                  view->later(
                                      0, [why = *failure](IconView& v) { v.showFolderOpenFailedAlert(why); });
                          }
                          if (completion) completion(!failure);
                      });
}

void IconView::showFolderOpenFailedAlert(const std::string& reason) {
    if (!services_.alerts) return;
    services_.alerts->runModal(
        {"Could Not Open Folder",
         "'" + visibleName(item_.name) + "' could not be opened. " + visibleName(reason),
         {"OK"},
         DockAlert::Style::warning});
}

// The item's own application comes first, then the dock's setting, then the file manager default.
// An identifier of blanks alone trims to empty and counts as no choice.
FolderOpenerPreference IconView::effectiveFolderOpener() const {
    if (item_.type == DockItemType::folder && item_.folderOpenWithAppBundleID) {
        const std::string identifier = trimmedText(*item_.folderOpenWithAppBundleID);
        if (!identifier.empty())
            return FolderOpenerPreference::forBundleIdentifier(
                identifier, *platform::DesktopEntriesCatalogue::shared().entries());
    }
    if (services_.appSettings) return services_.appSettings->folderOpenerPreference();
    return FolderOpenerPreference::finder();
}

// Missing items and failed launches.

void IconView::handleMissingItem() {
    // Callers clear their click state after this call. A modal alert shown right here would hold
    // them back until the user answered.
    later(0, [](IconView& view) { view.showItemNotFoundAlert(); });
}

void IconView::showItemNotFoundAlert() {
    if (!services_.alerts) return;
    const int answer = services_.alerts->runModal(DockAlert::destructive(
        item_.type == DockItemType::folder ? "Folder Not Found" : "Application Not Found",
        "'" + visibleName(item_.name) + "' could not be found. It may have been moved or deleted.",
        {"Remove from Dock", "Choose Location"}));
    // The answer is the button's place in the list: 0 removes the item, 1 asks for a new location,
    // and other values leave the item alone. Removing can end this view, so nothing of it is used
    // after that call.
    if (answer == 0) {
        if (removeAction_) removeAction_();
    } else if (answer == 1) {
        // The file dialog waits for a later turn, so it does not open from inside the alert's own
        // handling.
        later(0, [](IconView& view) { view.locateMissingItem(); });
    }
}

void IconView::locateMissingItem() {
    if (!services_.alerts) return;
    if (const auto chosen = services_.alerts->chooseLocation("Locate " + item_.name, "Choose"))
        relocateItem(*chosen);
}

// Static because it runs as a question's work: it gets the path and returns facts without touching
// the view.
IconView::RelocationFacts IconView::lookAtRelocation(const std::string& path) {
    return {isFolder(path), ApplicationResolution::isApplicationFile(path)};
}

// Starts from a copy, so what is not set below is kept. A directory that is no application becomes
// a folder. Everything else becomes an application item, and only a real application gets an
// identifier: a chosen /home/docs directory gives a folder named "docs" without one. The count and
// the running state belonged to the old path and start anew.
DockItem IconView::relocatedItem(const DockItem& item, const std::string& newPath, const QImage& icon,
                                 const RelocationFacts& facts) {
    const bool application = facts.isApplication;
    const bool plainFolder = facts.isDirectory && !application;
    DockItem result = item;
    result.name = fs::path(newPath).filename().string();
    result.path = newPath;
    result.type = plainFolder ? DockItemType::folder : DockItemType::application;
    result.bundleID = application ? std::optional(desktopEntryIdentifier(newPath)) : std::nullopt;
    result.icon = icon;
    result.notificationCount = 0;
    result.isRunning = false;
    return result;
}

void IconView::relocateItem(const std::string& newPath) {
    // What the chosen path is, is asked away from the main thread: it may be on a hung share.
    platform::askAboutPath<RelocationFacts>(
        pathQuestions(), this, platform::joining("relocation", newPath),
        [newPath] { return lookAtRelocation(newPath); },
        [this, newPath](RelocationFacts facts) { relocateItemKnowing(newPath, facts); },
        [this] { showPathDoesNotAnswer(); });
}

// Changes a copy of the dock's elements and hands the whole list to the delegate; the view's own
// `item_` is not written here. A model implies a delegate, so the call at the end needs no test.
void IconView::relocateItemKnowing(const std::string& newPath, const RelocationFacts& facts) {
    DockAppDelegate* delegate = context_.delegate;
    DockItemsModel* model = delegate ? delegate->itemsModel(dockState_.id()) : nullptr;
    if (!model) {
        relocateLog.info("\u26a0\ufe0f Failed to get dock data for item relocation");
        return;
    }
    auto elements = model->elements();
    for (auto& element : elements) {
        // Elements that are no items give null here. The pointer leads into the element, so the
        // log line has to read the old name before the element is replaced.
        const DockItem* found = element.item();
        if (!found || found->id != item_.id) continue;
        // The desktop's picture when it is known; else the view shows it once read.
        const QImage icon =
            services_.icons ? services_.icons->iconIfKept(newPath).value_or(QImage()) : QImage();
        DockItem replacement = relocatedItem(*found, newPath, icon, facts);
        relocateLog.info("\u2705 Updated item '" + found->name + "' path to: " + newPath +
                         " (type: " + std::string(toRaw(replacement.type)) + ")");
        element = DockElement(std::move(replacement));
        break;
    }
    delegate->updateDockElements(std::move(elements), dockState_.id());
}

void IconView::reportLaunchFailure(std::optional<std::string> reason) {
    later(0, [reason = std::move(reason)](IconView& view) { view.showLaunchFailedAlert(reason); });
}

void IconView::showLaunchFailedAlert(const std::optional<std::string>& reason) {
    if (!services_.alerts) return;
    // The reason the launcher gave, as the log has it, where there is one.
    const std::string why =
        reason ? visibleName(*reason) + "." : "The file may be corrupted or incompatible.";
    services_.alerts->runModal({"Failed to Launch",
                                "Could not open '" + visibleName(item_.name) + "'. " + why,
                                {"OK"},
                                DockAlert::Style::warning});
}

// The context menu's actions.

void IconView::openApplicationFromMenu() {
    if (!services_.applications) return;
    try {
        ItemOpening::openPath(*services_.applications, item_.path);
    } catch (const platform::LaunchError& error) {
        iconLog.info("Failed to open " + item_.path + ": " + error.what());
    }
}

void IconView::revealInFileManager() {
    if (!services_.applications) return;
    // The file manager is sent only to a path that answers; one that is gone or hangs says so.
    const std::string path = item_.path;
    platform::askAboutPath<bool>(
        pathQuestions(), this, platform::joining("exists", path), [path] { return fileExists(path); },
        [this, path](bool exists) {
            if (!exists) return handleMissingItem();
            if (services_.applications) services_.applications->reveal(path);
        },
        [this] { showPathDoesNotAnswer(); });
}

void IconView::revealRunningApplicationInFileManager(const platform::RunningApplication& application) {
    if (!services_.applications) return;
    // The path comes from the running process, which may have been started from somewhere other
    // than the item's own path. With no path found, nothing happens.
    if (const auto path = ApplicationResolution::bundlePath(application, *services_.applications))
        services_.applications->reveal(*path);
}

void IconView::openInNewWindow() {
    if (!services_.applications) return;
    try {
        services_.applications->open({item_.path});
    } catch (const platform::LaunchError&) {
        // Ignored: the menu entry has no failure to show.
    }
}

void IconView::hideApplication(const platform::RunningApplication& application) {
    if (services_.applications) services_.applications->hide(application.pid);
}

void IconView::quitApplication(const platform::RunningApplication& application) {
    if (services_.applications) ItemOpening::quitPolitely(*services_.applications, application);
}

void IconView::forceQuitApplication(const platform::RunningApplication& application) {
    if (!services_.applications) return;
    iconLog.info("Force quitting " + application.name);
    // An application can have several processes; each is ended, so none stays behind.
    for (const int pid : platform::applicationProcesses(application))
        services_.applications->terminate(pid, true);
}

void IconView::focusWindowEntry(const PreviewWindowDescriptor& window,
                                const platform::RunningApplication& application) {
    if (services_.windowToggle) services_.windowToggle->focusPreviewWindow(window, application);
}

// Builds the menu from the state at this moment. The actions may be called after the view is gone,
// so they hold a guarded pointer and do nothing then. Folder items get opening entries;
// application items get their windows first and then what fits their running state.
std::vector<MenuEntry> IconView::contextMenuItems() {
    std::vector<MenuEntry> entries;
    const QPointer<IconView> view(this);
    // Wraps a member function without arguments as a menu action that looks whether the view still
    // exists when it is chosen.
    const auto act = [view](auto method) {
        return [view, method] {
            if (view) ((*view).*method)();
        };
    };
    if (item_.type == DockItemType::folder) {
        entries.push_back({"Open", {}, act(&IconView::openFolderItem)});
        entries.push_back({"Open in New Window", {}, act(&IconView::openInNewWindow)});
        entries.push_back({"Show in Files", {}, act(&IconView::revealInFileManager)});
    } else {
        if (const auto running = runningApplication(); running && services_.windowToggle) {
            // The windows known already are used, so opening the menu does not wait for a new look
            // at them. Without windows the entry that closes the group is left out as well.
            const auto windows = services_.windowToggle->cachedPreviewWindows(*running);
            for (const auto& window : windows)
                entries.push_back({windowEntryLabel(window),
                                   window.state.isFocused ? "checkmark" : "macwindow",
                                   [view, window, app = *running] {
                                       if (view) view->focusWindowEntry(window, app);
                                   }});
            if (!windows.empty()) entries.push_back({});
        }
        entries.push_back({"Open", {}, act(&IconView::openApplicationFromMenu)});
        if (const auto running = runningApplication()) {
            // Like `act`, for methods that take the application. The application is copied in, so
            // the action concerns the one that ran when the menu was built.
            const auto with =
                [view, app = *running](void (IconView::*method)(const platform::RunningApplication&)) {
                    return [view, app, method] {
                        if (view) ((*view).*method)(app);
                    };
                };
            entries.push_back({"Show in Files", {}, with(&IconView::revealRunningApplicationInFileManager)});
            entries.push_back({"Hide", {}, with(&IconView::hideApplication)});
            entries.push_back({"Quit", {}, with(&IconView::quitApplication)});
            entries.push_back({"Force Quit", {}, with(&IconView::forceQuitApplication)});
        } else {
            entries.push_back({"Show in Files", {}, act(&IconView::revealInFileManager)});
        }
    }
    entries.push_back({});
    entries.push_back({"Change Icon...", {}, act(&IconView::requestIconPicker)});
    // Offered by the recorded choice, not by the picture, so a choice whose library icon cannot be
    // read can be undone too.
    if (item_.customIconId)
        entries.push_back({"Revert to Original Icon", {}, act(&IconView::revertToOriginalIcon)});
    entries.push_back({});
    entries.push_back({"Remove from Dock", {}, [view] {
                           if (view && view->removeAction_) view->removeAction_();
                       }});
    return entries;
}

// Custom icons.

void IconView::requestIconPicker() {
    showIconPicker_ = true;
    iconPickerRequestChanged(true);
}

// A request to close is ignored. Presenting comes before the flag is cleared, so the flag is set
// while the picker is being opened.
void IconView::iconPickerRequestChanged(bool requested) {
    if (!requested) return;
    presentIconPicker();
    // Only a trigger: the picker lives on its own, so the next request opens another one.
    showIconPicker_ = false;
}

void IconView::presentIconPicker() {
    if (!services_.iconPicker) return;
    const QPointer<IconView> view(this);
    // The header shows the picture the icon shows now, also one read from the item's path.
    std::optional<QImage> current = item_.icon;
    if ((!current || current->isNull()) && !cachedDisplayIcon_.isNull()) current = cachedDisplayIcon_;
    services_.iconPicker->present({item_.name, item_.name, current, item_.customIconId, dockState_.id(),
                                   [view](std::optional<Uuid> iconId) {
                                       if (view) view->applyCustomIcon(iconId);
                                   }});
}

// Finds the item by its id in the dock's list, replaces it there and hands the list to the
// delegate. Without a delegate, a model or the item, nothing changes.
void IconView::applyCustomIcon(const std::optional<Uuid>& iconId) {
    auto* delegate = context_.delegate;
    if (!delegate) return;
    auto* model = delegate->itemsModel(dockState_.id());
    if (!model) return;
    auto elements = model->elements();
    const auto found = std::find_if(elements.begin(), elements.end(), [&](const DockElement& element) {
        // The kind is tested first, so an element that is no item cannot match and `found->item()`
        // below is not null.
        return element.isItem() && element.id() == item_.id;
    });
    if (found == elements.end()) return;
    // The dock's own copy of the item, not the view's, is what changes.
    DockItem replacement = *found->item();
    // With an id the library icon is tried first and the file's icon second; without an id the
    // file's icon is used directly. When there is no icon service the item is left with no picture
    // of its own.
    std::optional<QImage> icon;
    if (iconId && services_.itemIcons) icon = services_.itemIcons->customIcon(*iconId);
    // A library icon that cannot be read shows the file's own, and the choice is still recorded.
    if (!icon && services_.itemIcons) icon = services_.itemIcons->workspaceIcon(replacement.path);
    replacement.icon = std::move(icon);
    replacement.customIconId = iconId;
    if (iconId) {
        replacement.iconTintColor.reset();
        replacement.alwaysDisplayName = false;
    }
    *found = DockElement(std::move(replacement));
    delegate->updateDockElements(std::move(elements), dockState_.id());
}

// Files dropped onto the item.

bool IconView::handleFileDrop(const std::vector<QUrl>& urls) {
    std::vector<std::string> files;
    for (const QUrl& url : urls)
        if (const auto path = platform::localFilePath(url)) files.push_back(path->string());
    later(0, [files](IconView& view) {
        if (files.empty() || !view.services_.itemDrops) return;
        // An application opens the files; another item, such as a folder, receives them at its
        // path. The type and path are read when the work runs, not at the drop.
        if (view.item_.type == DockItemType::application)
            view.services_.itemDrops->openFiles(files, view.item_.path);
        else
            view.services_.itemDrops->transferFiles(files, view.item_.path);
    });
    return true;
}

// Network folders.

void IconView::reconnectNetworkFolder(const std::string& url) {
    networkFolderLog.info("Opening network URL to trigger reconnection: " + url);
    if (!services_.networkVolumes) {
        handleReconnectResult(false);
        return;
    }
    const QPointer<IconView> view(this);
    services_.networkVolumes->reconnect(
        url, item_.path,
        [view](const std::string& path, NetworkVolumeService::Completion completion) {
            // The share is back; a folder that then does not open has an alert of its own.
            if (view)
                view->openFolder(path, [completion](bool) { completion(true); });
            else
                completion(false);
        },
        [view](bool success) {
            if (view) view->handleReconnectResult(success);
        });
}

// On failure the alert is scheduled for a further turn, so `isLaunching_` is cleared before the
// modal alert can hold things up.
void IconView::handleReconnectResult(bool success) {
    later(0, [success](IconView& view) {
        if (!success) view.later(0, [](IconView& v) { v.showConnectionFailedAlert(); });
        view.isLaunching_ = false;
    });
}

void IconView::showConnectionFailedAlert() {
    if (!services_.alerts) return;
    services_.alerts->runModal({"Connection Failed",
                                "Could not reconnect to the network share for '" + visibleName(item_.name) +
                                    "'.\n\nPlease check your network connection and try again.",
                                {"OK"},
                                DockAlert::Style::warning});
}

// The volume name is asked for again, and a path that no longer gives one is treated as a missing
// item. The user's answer decides whether the network browser opens.
void IconView::showNetworkFolderUnavailableAlert() {
    const auto volume =
        services_.networkVolumes ? services_.networkVolumes->volumeName(item_.path) : std::nullopt;
    if (!volume) {
        handleMissingItem();
        isLaunching_ = false;
        return;
    }
    networkFolderLog.info("Legacy reconnection attempt for volume: " + *volume);
    const int answer = services_.alerts
                           ? services_.alerts->runModal(
                                 {"Network Folder Unavailable",
                                  "The folder '" + visibleName(item_.name) +
                                      "' is on a network share that is currently disconnected.\n\nWould you "
                                      "like to open the Network browser to reconnect?",
                                  {"Open Network Browser", "Cancel"},
                                  DockAlert::Style::warning})
                           : -1;
    // Without alerts the answer is -1, which acts like "Cancel": nothing is opened and the click
    // just ends.
    if (answer == 0 && services_.applications) {
        try {
            services_.applications->open({"smb://"});
        } catch (const platform::LaunchError&) {
            // The browser's own failure is not ours to report.
        }
    }
    // Cleared after the alert has closed, so clicks on the item are ignored while the question is
    // up.
    isLaunching_ = false;
}

}  // namespace wharfside
