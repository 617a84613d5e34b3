/*
 * Opens a folder with the chosen application, or with the file manager when that choice is the
 * file manager, is missing or fails. openFolder picks the route and holds the fallback; the
 * default operations read a desktop entry, start its command line and report on the main queue.
 * Without a default folder handler, an opener program is run and judged by its exit status, with
 * several event handlers sharing one completion that the first of them uses up.
 */
#include "FolderOpeningRouter.h"

#include <QProcess>
#include <QTimer>
#include <memory>

#include "platform/CanonicalText.h"
#include "platform/DesktopEntries.h"
#include "platform/DesktopEntriesCatalogue.h"
#include "platform/FileURLs.h"
#include "platform/InstalledOpeners.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace {

std::filesystem::path standardizedFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    // The error_code overload keeps this from throwing; on failure the folder is used as it was
    // given.
    auto absolute = std::filesystem::absolute(folder, ec);
    auto normal = (ec ? folder : absolute).lexically_normal();
    // "/home/a/" becomes "/home/a"; the root has no relative part and stays "/".
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    return normal;
}

const platform::Log routerLog{"FolderOpeningRouter"};

// Starts the application of the entry file with the folder; the error's description on failure.
std::optional<std::string> launch(const std::filesystem::path& entryFile,
                                  const std::filesystem::path& folder) {
    const auto entry = platform::readDesktopEntryFile(entryFile);
    // The messages end without a full stop because the callers build them into a sentence and add
    // it.
    if (!entry) return "The application " + entryFile.string() + " cannot be read";
    const auto arguments = platform::launchArguments(*entry, folder);
    if (!arguments) return "The application " + entryFile.string() + " has no usable command line";
    return platform::launchDetached(*arguments);
}

// Hands the outcome over on the main queue, as every operation of the router reports.
void reportLater(FolderOpeningRouter::Completion done, FolderOpeningRouter::Failure failure) {
    // The caller returns before `done` runs, so both values are moved into the task. An empty
    // completion is allowed and skipped.
    platform::MainQueue::async([done = std::move(done), failure = std::move(failure)] {
        if (done) done(failure);
    });
}

}  // namespace

FolderOpeningRouter::FolderOpeningRouter()
    : FolderOpeningRouter(
          [](const FolderOpenerPreference& preference) {
              // The catalogue's entries are fetched at each call, not when the router is made.
              return preference.resolvedApplicationURL(
                  *platform::DesktopEntriesCatalogue::shared().entries());
          },
          &FolderOpeningRouter::defaultOpenInFinder, &FolderOpeningRouter::defaultOpenWithApplication) {}

// All three operations must be set: openFolder calls them without a check, and an empty
// std::function throws when called.
FolderOpeningRouter::FolderOpeningRouter(ResolveApplication resolve, OpenInFinder finder,
                                         OpenWithApplication openWith)
    : resolveApplicationURL(std::move(resolve)),
      openInFinder(std::move(finder)),
      openWithApplication(std::move(openWith)) {}

void FolderOpeningRouter::openFolder(const std::filesystem::path& folder,
                                     const FolderOpenerPreference& preference, Completion completion) const {
    const auto target = standardizedFolder(folder);
    // Captures copies and not `this`, because an operation may report after the router itself is
    // gone.
    auto fallBack = [openInFinder = openInFinder, target, completion] {
        openInFinder(target, [completion](const Failure& failure) {
            if (completion) completion(failure);
        });
    };
    if (preference.bundleIdentifier == FolderOpenerPreference::kFinderIdentifier) {
        fallBack();
        return;
    }
    const auto application = resolveApplicationURL(preference);
    if (!application) {
        // Why the chosen application was passed over goes to the log only; the completion hears
        // how the file manager fared.
        routerLog.info(preference.applicationPath
                           ? std::string(platform::refusedOpener(platform::kFolderOpenerSetting,
                                                                 *preference.applicationPath)
                                             .what()) +
                                 " The file manager opens the folder."
                           : "Folder opener '" + visibleName(preference.bundleIdentifier) +
                                 "' is unavailable; falling back to the file manager");
        fallBack();
        return;
    }
    // A failure here is dropped in favour of the file manager's outcome. Each branch leads to the
    // completion once, so the caller never gets two reports for one folder.
    openWithApplication(target, *application, [fallBack, completion](const Failure& failure) {
        if (failure) {
            fallBack();
            return;
        }
        if (completion) completion(std::nullopt);
    });
}

void FolderOpeningRouter::defaultOpenInFinder(const std::filesystem::path& folder, Completion done) {
    openInFileManager(folder, *platform::DesktopEntriesCatalogue::shared().entries(), "xdg-open",
                      kOpenerVerdictSeconds, std::move(done));
}

void FolderOpeningRouter::openInFileManager(const std::filesystem::path& folder,
                                            const platform::DesktopEntries& applications,
                                            const std::string& opener, double verdictSeconds,
                                            Completion done) {
    // A handler that fails to start is reported as the failure; the opener program is not tried
    // after it.
    if (auto fileManager = applications.defaultApplicationFor(platform::DesktopEntries::kFolderType)) {
        auto error = launch(fileManager->file, folder);
        if (error) routerLog.info("Failed to open '" + folder.string() + "' in the file manager: " + *error);
        // A successful start counts as opened; what the file manager does afterwards is not
        // watched.
        reportLater(std::move(done), error ? Failure("The file manager '" + fileManager->name() +
                                                     "' could not be started: " + *error + ".")
                                           : std::nullopt);
        return;
    }
    // The opener program tells by its exit status whether anything could open the folder.
    auto* process = new QProcess;
    // The finished, error and timeout handlers hold copies of `report` that share this one
    // completion. Whichever comes first takes it, and later reports find it empty and do nothing.
    auto pending = std::make_shared<Completion>(std::move(done));
    auto report = [pending](const Failure& failure) {
        if (!*pending) return;
        // Moved out and then cleared, since a moved-from std::function is not guaranteed to be
        // empty.
        Completion done = std::move(*pending);
        *pending = nullptr;
        reportLater(std::move(done), failure);
    };
    // Uses the raw process pointer, which holds because it is called only from the process's own
    // signals, before the deferred deletion runs.
    auto fail = [folder, opener, process, report](const std::string& why, const Failure& failure) {
        // The opener's own last word, without the attempts it made on the way.
        const QString said =
            QString::fromLocal8Bit(process->readAllStandardError()).trimmed().split('\n').last().left(300);
        // Logs even when the completion is already used up, so a failure after the time limit
        // still leaves a trace.
        routerLog.info(opener + " could not open '" + folder.string() + "': " + why +
                       (said.isEmpty() ? "" : " (" + said.toStdString() + ")"));
        report(failure);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, opener, fail, report](int code, QProcess::ExitStatus status) {
                         // Deletion is deferred because this runs inside the process's own signal
                         // and its error output is still read below.
                         process->deleteLater();
                         // The exit code means something only after a normal exit, so a crash is
                         // kept apart from, say, status 4, which is logged as "status 4".
                         const bool ended = status == QProcess::NormalExit;
                         if (ended && code == 0)
                             report(std::nullopt);
                         else if (ended && code == 3)
                             fail("no application opens folders", kNoFolderOpener);
                         else if (ended && code == 2)
                             fail("the folder is gone", "The folder could not be found.");
                         else
                             fail(ended ? "status " + std::to_string(code) : "it crashed",
                                  "The desktop's folder opener (" + opener + ") failed.");
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, fail](QProcess::ProcessError error) {
                         // A program that never started emits no finished signal, so it is cleaned
                         // up and reported here. Other errors, such as a crash, are left to the
                         // finished handler.
                         if (error != QProcess::FailedToStart) return;
                         process->deleteLater();
                         fail(process->errorString().toStdString(), kNoFolderOpener);
                     });
    // 15.0 seconds become 15000 ms. Time running out reports success and leaves the process
    // running; it is deleted when it finishes. With the process as context, the timer does nothing
    // once the process is gone.
    QTimer::singleShot(static_cast<int>(verdictSeconds * 1000), process, [report] { report(std::nullopt); });
    // Standard output is discarded; standard error stays readable for the failure message.
    process->setStandardOutputFile(QProcess::nullDevice());
    // The toolkit passes arguments as text: a path that is no UTF-8 would name another folder, so it
    // goes as its file address, which the opener takes as well and which is plain ASCII.
    const std::string target = isUtf8Text(folder.native()) ? folder.string() : platform::fileURLText(folder);
    // Started after the handlers are connected, so an immediate failure to start is not missed. No
    // shell is involved: a folder with spaces stays one argument.
    process->start(QString::fromStdString(opener), {QString::fromStdString(target)});
}

void FolderOpeningRouter::defaultOpenWithApplication(const std::filesystem::path& folder,
                                                     const std::filesystem::path& application,
                                                     Completion done) {
    auto error = launch(application, folder);
    if (error)
        routerLog.info("Failed to open '" + folder.string() + "' with '" + application.string() +
                       "': " + *error);
    // The message for the caller names just the entry's file name, while the log line has the full
    // path. openFolder does not pass this message on; it turns to the file manager.
    reportLater(std::move(done), error ? Failure("'" + application.filename().string() +
                                                 "' could not be started: " + *error + ".")
                                       : std::nullopt);
}

}  // namespace wharfside
