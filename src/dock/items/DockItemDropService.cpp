#include "dock/items/DockItemDropService.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "dock/views/DockAlerts.h"
#include "platform/Applications.h"
#include "platform/FileCopy.h"
#include "platform/FileIcons.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

const platform::Log dropLog{"DockItemDrop"};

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
        throw;
    } catch (const std::system_error& error) {
        throw fs::filesystem_error("move", from, to, error.code());
    }
}

// A hidden name in the folder that nothing uses; short, so it fits wherever the real name fits.
fs::path privateName(const fs::path& folder, const char* purpose) {
    static std::mt19937_64 random{std::random_device{}()};
    for (;;) {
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
    moveItem(dropped, incoming);
    const fs::path aside = privateName(folder, "replaced");
    std::error_code error;
    fs::rename(destination, aside, error);
    if (error) {
        moveItem(incoming, dropped);
        throw fs::filesystem_error("replace", destination, aside, error);
    }
    fs::rename(incoming, destination, error);
    if (error) {
        std::error_code ignored;
        fs::rename(aside, destination, ignored);
        moveItem(incoming, dropped);
        throw fs::filesystem_error("replace", incoming, destination, error);
    }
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
    }
    return {};
}

DockItemDropService::DockItemDropService(platform::Applications* applications, DockAlertPresenter& alerts,
                                         platform::Scheduler& scheduler)
    : applications_(applications), alerts_(alerts), scheduler_(scheduler) {}

void DockItemDropService::openFiles(const std::vector<std::string>& files,
                                    const std::string& applicationPath) {
    using Kind = DockItemDropError::Kind;
    const fs::path application(applicationPath);
    if (!pathExists(application)) {
        showError({Kind::appLaunchFailed, application.filename().string()});
        return;
    }
    std::vector<std::string> kept;
    for (const auto& file : files)
        if (pathExists(file)) kept.push_back(file);
    if (kept.empty()) {
        showError({Kind::fileNotFound, {}});
        return;
    }
    try {
        if (!applications_)
            throw platform::LaunchError(platform::LaunchError::Code::startFailed, "no applications");
        applications_->launchFile(application, kept);
        dropLog.info("Opened " + std::to_string(kept.size()) + " file(s) with " +
                     application.filename().string());
    } catch (const platform::LaunchError& error) {
        showError({Kind::appLaunchFailed, error.what()});
    }
}

void DockItemDropService::transferFiles(const std::vector<std::string>& files,
                                        const std::string& folderPath) {
    using Kind = DockItemDropError::Kind;
    std::error_code error;
    if (!fs::is_directory(folderPath, error)) {
        showError({Kind::moveFailed, "Destination folder does not exist."});
        return;
    }
    if (files.empty()) return;
    int moved = 0, failed = 0;
    for (const auto& file : files) {
        const fs::path dropped(file);
        if (!pathExists(dropped)) {
            ++failed;
            continue;
        }
        const fs::path destination = fs::path(folderPath) / dropped.filename();
        try {
            if (!pathExists(destination)) {
                try {
                    moveItem(dropped, destination);
                    ++moved;
                } catch (const fs::filesystem_error& failure) {
                    dropLog.info(std::string("Move failed: ") + failure.what());
                    const auto code = failure.code();
                    if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted ||
                        code == std::errc::read_only_file_system)
                        showError({Kind::permissionDenied, {}});
                    else
                        showError({Kind::moveFailed, failure.code().message()});
                    ++failed;
                }
                continue;
            }
            switch (askOnNameClash(dropped.filename().string())) {
                case NameClashChoice::replace:
                    replaceItem(dropped, destination);
                    ++moved;
                    break;
                case NameClashChoice::keepBoth:
                    moveItem(dropped, uniqueDestination(file, folderPath));
                    ++moved;
                    break;
                case NameClashChoice::cancel:
                    break;
            }
        } catch (const fs::filesystem_error& failure) {
            dropLog.info(std::string("Move failed: ") + failure.what());
            ++failed;
        }
    }
    if (moved >= 1) {
        dropLog.info("Moved " + std::to_string(moved) + " file(s) to " + folderPath);
        // The folders' contents changed, and with them the icons the desktop shows for them.
        platform::NotificationCenter::shared().post(platform::FileIcons::kFileOperationNotification);
    }
    if (failed >= 1) dropLog.info("Failed to move " + std::to_string(failed) + " file(s)");
}

NameClashChoice DockItemDropService::askOnNameClash(const std::string& name) {
    const int answer = alerts_.runModal(
        DockAlert::destructive("File Already Exists",
                               "A file named \"" + visibleName(name) +
                                   "\" already exists at this location. What would you like to do?",
                               {"Replace", "Keep Both"}));
    if (answer == 0) return NameClashChoice::replace;
    if (answer == 1) return NameClashChoice::keepBoth;
    return NameClashChoice::cancel;
}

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
    scheduler_.schedule(0, [this, error] {
        alerts_.runModal({"Drop Failed", error.errorDescription(), {"OK"}, DockAlert::Style::warning});
    });
}

}  // namespace wharfside
