/*
 * Both kinds of drop ask the disk on another thread and act on the answer in a callback. Opening
 * takes one such step. Moving is a loop written as callbacks: `transferFiles` checks the folder,
 * `transferNext` takes a file and looks for a clash, `moveInto` moves it and calls `transferNext`
 * again, until `finishTransfer` sums up the shared `Transfer`. The disk work captures copies and
 * not the service, so it may outlive it; the callbacks check `alive_` before they touch `this`.
 */
#include "dock/items/DockItemDropService.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <system_error>

#include "dock/views/DockAlerts.h"
#include "dock/views/FailureAlert.h"
#include "platform/Applications.h"
#include "platform/DesktopEntries.h"
#include "platform/FileCopy.h"
#include "platform/FileIcons.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/PathQuestions.h"
#include "platform/Scheduler.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

const platform::Log dropLog{"DockItemDrop"};

// Looks at a link itself, not its target: a link whose target is gone can still be dropped, and
// its name still clashes.
bool pathExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// A rename, or across file systems a complete copy (attributes and holes kept) and then the
// original's removal; never over an existing item.
void moveItem(const fs::path& from, const fs::path& to) {
    try {
        platform::moveFileItem(from, to);
    } catch (const fs::filesystem_error&) {
        // `filesystem_error` derives from `system_error`, so it has to be caught first to pass
        // unchanged. The others are wrapped because `moveInto` catches only `filesystem_error`.
        throw;
    } catch (const std::system_error& error) {
        throw fs::filesystem_error("move", from, to, error.code());
    }
}

// A hidden name in the folder that nothing uses; short, so it fits wherever the real name fits.
fs::path privateName(const fs::path& folder, const char* purpose) {
    static std::mt19937_64 random{std::random_device{}()};
    for (;;) {
        // At most 29 characters: 11 for the prefix, 8 for either purpose used here, a dash and up
        // to 9 digits.
        const fs::path candidate =
            folder / (".wharfside-" + std::string(purpose) + "-" + std::to_string(random() % 1000000000));
        if (!pathExists(candidate)) return candidate;
    }
}

// Puts the dropped file in place of the existing one without ever deleting the existing one first:
// the new file is moved into the folder under a private name, the old one is moved aside, the new
// one takes the name, and only then is the old one deleted. A failure on the way puts things back.
void replaceItem(const fs::path& dropped, const fs::path& destination) {
    const fs::path folder = destination.parent_path();
    const fs::path incoming = privateName(folder, "incoming");
    // The one step that may have to copy across file systems on the way in, done while the
    // existing item is untouched. The steps that put the new file in place are then renames within
    // one folder.
    moveItem(dropped, incoming);
    const fs::path aside = privateName(folder, "replaced");
    std::error_code error;
    fs::rename(destination, aside, error);
    if (error) {
        // Nothing was set aside, so only the dropped file goes back. Replacing a file with itself,
        // dropped onto its own folder, ends here too: the first move took it from `destination`,
        // so the rename finds nothing.
        moveItem(incoming, dropped);
        throw fs::filesystem_error("replace", destination, aside, error);
    }
    fs::rename(incoming, destination, error);
    if (error) {
        // A separate code keeps `error` as the one that stopped the replacement, which is what
        // gets thrown below.
        std::error_code ignored;
        fs::rename(aside, destination, ignored);
        moveItem(incoming, dropped);
        throw fs::filesystem_error("replace", incoming, destination, error);
    }
    // The new file already has its name, so a leftover is only logged and the move still counts as
    // done.
    fs::remove_all(aside, error);
    if (error) dropLog.info("Could not delete the replaced " + aside.string() + ": " + error.message());
}

}  // namespace

std::string DockItemDropError::errorDescription() const {
    switch (kind) {
        case Kind::appLaunchFailed:
            return "Failed to open file with " + text + ".";
        case Kind::moveFailed:
            return "Failed to move file: " + text;
        case Kind::invalidItemType:
            return "This item cannot accept dropped files.";
        case Kind::fileNotFound:
            return "The dropped file could not be found.";
        case Kind::permissionDenied:
            return "Permission denied. You may not have access to the destination.";
        case Kind::fileAlreadyExists:
            return "A file with the same name already exists.";
        case Kind::cancelled:
            return "Operation cancelled.";
        case Kind::notResponding:
            return "The folder or a dropped file is on a disk that does not answer, such as a network share "
                   "or removable media that stopped responding.";
    }
    return {};
}

// `applications` may be null, which shows as a failed launch when files are opened. The other
// three are kept as references and must outlive the service.
DockItemDropService::DockItemDropService(platform::Applications* applications, DockAlertPresenter& alerts,
                                         platform::Scheduler& scheduler, platform::PathQuestions& paths)
    : applications_(applications), alerts_(alerts), scheduler_(scheduler), paths_(paths) {}

// Releasing `alive_` would not be enough: a callback still running holds a shared copy, so
// `lock()` could succeed after the service is gone. The value false covers that case.
DockItemDropService::~DockItemDropService() {
    *alive_ = false;
}

// What opening dropped files needs of the disk, found away from the main thread.
struct DockItemDropService::OpenFacts {
    bool applicationExists = false;
    // Empty unless the file was read as an entry of type Application; `openKnowing` turns that
    // into a launch error.
    std::optional<platform::DesktopEntry> entry;
    std::vector<std::string> kept;
};

namespace {

// What one dropped file's move needs to know first.
struct ClashFacts {
    bool droppedExists = false;
    bool destinationExists = false;
};

// How one file's move ended: moved, or the error it failed with.
struct MoveOutcome {
    bool moved = false;
    std::optional<fs::filesystem_error> failure;
};

}  // namespace

// The question is asked under the first file's path, or under the application's when the list is
// empty. An empty list with an existing application ends in the `fileNotFound` alert.
void DockItemDropService::openFiles(const std::vector<std::string>& files,
                                    const std::string& applicationPath) {
    const auto alive = std::weak_ptr<bool>(alive_);
    platform::askAboutPath<OpenFacts>(
        paths_, nullptr, {files.empty() ? applicationPath : files.front()},
        [files, applicationPath] {
            OpenFacts facts;
            facts.applicationExists = pathExists(applicationPath);
            if (!facts.applicationExists) return facts;
            // Missing files are left out without a word as long as one remains: of three with one
            // deleted, two are opened.
            for (const auto& file : files)
                if (pathExists(file)) facts.kept.push_back(file);
            if (auto entry = platform::readDesktopEntryFile(applicationPath);
                entry && entry->value("Type") == "Application")
                facts.entry = std::move(entry);
            return facts;
        },
        [this, alive, applicationPath](OpenFacts facts) {
            if (const auto living = alive.lock(); living && *living)
                openKnowing(std::move(facts), applicationPath);
        },
        [this, alive] {
            if (const auto living = alive.lock(); living && *living)
                showError({DockItemDropError::Kind::notResponding, {}});
        });
}

// The order of the checks picks the message: a missing application is reported before missing
// files.
void DockItemDropService::openKnowing(OpenFacts facts, const std::string& applicationPath) {
    using Kind = DockItemDropError::Kind;
    const fs::path application(applicationPath);
    if (!facts.applicationExists) {
        showError({Kind::appLaunchFailed, application.filename().string()});
        return;
    }
    if (facts.kept.empty()) {
        showError({Kind::fileNotFound, {}});
        return;
    }
    try {
        // This check and the next throw the type a failing launch throws, so one handler words the
        // alert for them all.
        if (!applications_)
            throw platform::LaunchError(platform::LaunchError::Code::startFailed, "no applications");
        if (!facts.entry)
            throw platform::LaunchError(platform::LaunchError::Code::invalidCommand,
                                        application.filename().string() + " is no application");
        applications_->launchEntry(*facts.entry, facts.kept);
        dropLog.info("Opened " + std::to_string(facts.kept.size()) + " file(s) with " +
                     application.filename().string());
    } catch (const platform::LaunchError& error) {
        showError({Kind::appLaunchFailed, error.what()});
    }
}

// One drop onto a folder: its files are taken one at a time, each looked at and moved away from
// the main thread; only the question on a clash is asked here.
struct DockItemDropService::Transfer {
    std::vector<std::string> files;
    std::string folder;
    // Index of the next file to take; the file in hand is `next - 1`.
    std::size_t next = 0;
    // A file the user cancels counts neither here nor in `failed`, so the two may add up to less
    // than the number of files.
    int moved = 0;
    // Also counts failures that are only logged: a dropped file that is gone, or a move that
    // failed after the user answered a clash.
    int failed = 0;
    // The failures the user is told of, in one alert once the drop is through.
    std::vector<ItemFailure> told = {};
};

void DockItemDropService::transferFiles(const std::vector<std::string>& files,
                                        const std::string& folderPath) {
    const auto alive = std::weak_ptr<bool>(alive_);
    auto transfer = std::make_shared<Transfer>(Transfer{files, folderPath});
    platform::askAboutPath<bool>(
        paths_, nullptr, {folderPath},
        [folderPath] {
            std::error_code error;
            return fs::is_directory(folderPath, error) && !error;
        },
        [this, alive, transfer](bool folder) {
            const auto living = alive.lock();
            if (!living || !*living) return;
            if (!folder) {
                showError({DockItemDropError::Kind::moveFailed, "Destination folder does not exist."});
                return;
            }
            transferNext(transfer);
        },
        [this, alive] {
            if (const auto living = alive.lock(); living && *living)
                showError({DockItemDropError::Kind::notResponding, {}});
        });
}

// Settles one file per call; the next one is taken only once this one was moved, failed or was
// skipped. An empty list goes straight to `finishTransfer`, which then shows nothing.
void DockItemDropService::transferNext(std::shared_ptr<Transfer> transfer) {
    if (transfer->next >= transfer->files.size()) return finishTransfer(*transfer);
    const std::string file = transfer->files[transfer->next++];
    const fs::path dropped(file);
    const fs::path destination = fs::path(transfer->folder) / dropped.filename();
    const auto alive = std::weak_ptr<bool>(alive_);
    const auto giveUp = [this, alive, transfer] {
        const auto living = alive.lock();
        if (!living || !*living) return;
        // The rest of the drop waits on the same disk: it is given up with a word.
        const std::string reason =
            DockItemDropError{DockItemDropError::Kind::notResponding, {}}.errorDescription();
        // Starts at the file in hand. With five files and the third in hand, `next` is 3: indexes
        // 2, 3 and 4 are told, and `failed` grows by 5 - 3 + 1 = 3.
        for (std::size_t i = transfer->next - 1; i < transfer->files.size(); ++i)
            transfer->told.push_back({fs::path(transfer->files[i]).filename().string(), reason});
        transfer->failed += int(transfer->files.size() - transfer->next) + 1;
        transfer->next = transfer->files.size();
        finishTransfer(*transfer);
    };
    platform::askAboutPath<ClashFacts>(
        paths_, nullptr, {file},
        [dropped, destination] {
            return ClashFacts{pathExists(dropped), pathExists(destination)};
        },
        [this, alive, transfer, file, destination, giveUp](ClashFacts facts) {
            const auto living = alive.lock();
            if (!living || !*living) return;
            if (!facts.droppedExists) {
                ++transfer->failed;
                return transferNext(transfer);
            }
            // The name was free when looked at. If it is taken before the move runs, the move
            // fails instead of overwriting, and the user is told.
            if (!facts.destinationExists) return moveInto(transfer, file, destination.string(), false, true);
            switch (askOnNameClash(fs::path(file).filename().string())) {
                case NameClashChoice::replace:
                    return moveInto(transfer, file, destination.string(), true, false);
                case NameClashChoice::keepBoth:
                    // The free name is looked for on the folder's disk too, which may have stopped
                    // answering while the question was up.
                    return platform::askAboutPath<std::string>(
                        paths_, nullptr, {transfer->folder},
                        [file, folder = transfer->folder] { return uniqueDestination(file, folder); },
                        [this, alive, transfer, file](std::string free) {
                            if (const auto still = alive.lock(); still && *still)
                                moveInto(transfer, file, free, false, false);
                        },
                        giveUp);
                case NameClashChoice::cancel:
                    return transferNext(transfer);
            }
        },
        giveUp);
}

// `reportFailure` is true only for a move that met no clash; after an answered clash a failure is
// counted and logged but stays out of the alert.
void DockItemDropService::moveInto(std::shared_ptr<Transfer> transfer, const std::string& file,
                                   const std::string& destination, bool replacing, bool reportFailure) {
    using Kind = DockItemDropError::Kind;
    const auto alive = std::weak_ptr<bool>(alive_);
    // A move across file systems copies the whole file: it takes as long as it takes, away from
    // the main thread, with no deadline.
    platform::askAboutPath<MoveOutcome>(
        paths_, nullptr, {file},
        [file, destination, replacing] {
            MoveOutcome outcome;
            try {
                if (replacing)
                    replaceItem(file, destination);
                else
                    moveItem(file, destination);
                outcome.moved = true;
            } catch (const fs::filesystem_error& failure) {
                outcome.failure = failure;
            }
            return outcome;
        },
        [this, alive, transfer, file, reportFailure](MoveOutcome outcome) {
            const auto living = alive.lock();
            if (!living || !*living) return;
            if (outcome.moved) {
                ++transfer->moved;
            } else {
                // Set whenever `moved` is false: the work above either completes the move or
                // stores the failure it caught.
                const auto& failure = *outcome.failure;
                dropLog.info(std::string("Move failed: ") + failure.what());
                if (reportFailure) {
                    // A read-only file system gets the same text as a denied permission; other
                    // codes, such as a full disk, use the system's own message.
                    const auto code = failure.code();
                    const bool denied = code == std::errc::permission_denied ||
                                        code == std::errc::operation_not_permitted ||
                                        code == std::errc::read_only_file_system;
                    transfer->told.push_back(
                        {fs::path(file).filename().string(),
                         denied ? DockItemDropError{Kind::permissionDenied, {}}.errorDescription()
                                : code.message()});
                }
                ++transfer->failed;
            }
            transferNext(transfer);
        },
        {}, 0);
}

void DockItemDropService::finishTransfer(const Transfer& transfer) {
    if (transfer.moved >= 1) {
        dropLog.info("Moved " + std::to_string(transfer.moved) + " file(s) to " + transfer.folder);
        // The folders' contents changed, and with them the icons the desktop shows for them.
        platform::NotificationCenter::shared().post(platform::FileIcons::kFileOperationNotification);
    }
    if (transfer.failed >= 1) dropLog.info("Failed to move " + std::to_string(transfer.failed) + " file(s)");
    // `failed` may be above zero here, since some failures are meant for the log alone.
    if (transfer.told.empty()) return;
    const std::string notAnswering =
        DockItemDropError{DockItemDropError::Kind::notResponding, {}}.errorDescription();
    // Recognised by its text, so `giveUp` and this comparison must keep taking it from the same
    // `errorDescription`. One such entry among ordinary failures is enough to keep the alert from
    // holding the program.
    const bool hung = std::any_of(transfer.told.begin(), transfer.told.end(),
                                  [&](const ItemFailure& failure) { return failure.reason == notAnswering; });
    showAlert(failureAlert("Drop Failed", "could not be moved into the folder", transfer.told), !hung);
}

NameClashChoice DockItemDropService::askOnNameClash(const std::string& name) {
    const int answer = alerts_.runModal(
        DockAlert::destructive("File Already Exists",
                               "A file named \"" + visibleName(name) +
                                   "\" already exists at this location. What would you like to do?",
                               {"Replace", "Keep Both"}));
    // The numbers are positions in the button list above, so its order must match. Any other
    // answer leaves both files as they are.
    if (answer == 0) return NameClashChoice::replace;
    if (answer == 1) return NameClashChoice::keepBoth;
    return NameClashChoice::cancel;
}

// Only the last dot splits the name: `a.tar.gz` gives `a.tar (1).gz`, while `.profile` has no
// extension and gives `.profile (1)`. The name is not reserved; if it is taken before the move,
// `moveItem` fails rather than overwrite.
std::string DockItemDropService::uniqueDestination(const std::string& file, const std::string& folder) {
    const fs::path dropped(file);
    const std::string base = dropped.stem().string();
    const std::string extension = dropped.extension().string();  // with its dot, or empty
    for (unsigned long n = 1;; ++n) {
        const fs::path candidate = fs::path(folder) / (base + " (" + std::to_string(n) + ")" + extension);
        if (!pathExists(candidate)) return candidate.string();
    }
}

void DockItemDropService::showError(const DockItemDropError& error) {
    showAlert({"Drop Failed", error.errorDescription(), {"OK"}, DockAlert::Style::warning},
              error.kind != DockItemDropError::Kind::notResponding);
}

void DockItemDropService::showAlert(DockAlert alert, bool holding) {
    const auto alive = std::weak_ptr<bool>(alive_);
    // The service may be gone by the time this runs, hence the second check inside. The lambda is
    // mutable so that the alert can be moved out of it.
    scheduler_.schedule(0, [this, alive, holding, alert = std::move(alert)]() mutable {
        const auto living = alive.lock();
        if (!living || !*living) return;
        // A disk that does not answer is said without holding the program, whose other docks answer.
        if (!holding)
            alerts_.present(alert, [](int) {});
        else
            presentActionAlert(alerts_, std::move(alert));
    });
}

}  // namespace wharfside
