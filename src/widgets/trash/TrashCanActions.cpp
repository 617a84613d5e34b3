#include "widgets/trash/TrashCanActions.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

#include "controls/VisibleName.h"
#include "dock/views/DockAlerts.h"
#include "platform/Applications.h"
#include "platform/Log.h"
#include "widgets/trash/NativeTrashManager.h"
#include "widgets/trash/OwnTrashContents.h"
#include "widgets/trash/TrashDataSource.h"
#include "widgets/trash/TrashFileManager.h"
#include "widgets/trash/TrashMetadataService.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

void trashWidgetLine(const std::string& text) {
    platform::writeConsoleLine("[TrashWidget] " + text);
}

// The item lies in the folder or below it, links resolved.
bool isInsideTrashFolder(const fs::path& item, const fs::path& folder) {
    std::error_code ec;
    const fs::path inner = fs::weakly_canonical(item, ec);
    if (ec) return false;
    const fs::path outer = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    auto [end, _] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return end == outer.end();
}

// Moves one item into the own trash with its record; gives the failure's text.
std::optional<std::string> moveToOwnTrash(const TrashServices& services, const fs::path& item) {
    if (!services.fileManager || !services.metadataService)
        return "The Wharfside Trash folder could not be set up.";
    try {
        moveIntoOwnTrash(services, item);
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

}  // namespace

OwnTrashEmptied emptyOwnTrash(const TrashServices& services, bool clearRecordsWhenEmpty) {
    OwnTrashEmptied outcome;
    if (!services.fileManager || !services.metadataService) {
        outcome.failure = "The Wharfside Trash folder could not be set up.";
        return outcome;
    }
    const OwnTrashRecords records = loadOwnTrashRecords(services.metadataService);
    try {
        TrashEmptyResult result = services.fileManager->emptyTrash(records.storedNames());
        outcome.removed = std::move(result.removed);
        outcome.remaining = std::move(result.remaining);
    } catch (const std::exception& error) {
        outcome.failure = std::string(error.what());
        return outcome;
    }
    outcome.listed = true;
    try {
        // A record goes only with its file, and then from the copy too: neither keeps the names and
        // places of what is gone for good. One that names no entry of the folder had none to go with.
        const std::vector<std::string> stillThere = services.fileManager->storedNames(records.storedNames());
        const std::set<std::string> present(stillThere.begin(), stillThere.end());
        services.metadataService->forgetRecords(
            [&](const TrashedFileMetadata& record) {
                return TrashFileManager::isBareName(record.trashedFileName) &&
                       !present.contains(record.trashedFileName);
            },
            clearRecordsWhenEmpty);
    } catch (const std::exception& error) {
        outcome.recordsFailure = error.what();
        outcome.failure = std::string("The trash records could not be updated: ") + error.what();
    }
    if (outcome.remaining.empty()) return outcome;
    std::string names;
    for (const auto& name : outcome.remaining) names += (names.empty() ? "" : ", ") + visibleName(name);
    outcome.failure = std::to_string(outcome.remaining.size()) +
                      " item(s) could not be removed from Wharfside Trash: " + names;
    return outcome;
}

TrashedFileMetadata moveIntoOwnTrash(const TrashServices& services, const fs::path& item) {
    if (isInsideTrashFolder(item, services.fileManager->trashFolderURL()))
        throw TrashError::alreadyInTrash(item.string());
    const TrashedFileMetadata record = services.fileManager->moveToTrash(item);
    try {
        services.metadataService->update([&](TrashMetadata& document) { document.files.push_back(record); });
        return record;
    } catch (const std::exception& error) {
        trashWidgetLine(std::string("Failed to update metadata after move: ") + error.what());
        try {
            services.fileManager->restore(record);
        } catch (const std::exception& restoreError) {
            throw TrashRecordLost(record, std::string(error.what()) +
                                              " The item stays in Wharfside Trash as " +
                                              record.trashedFileName + " (" + restoreError.what() + ").");
        }
        throw TrashRecordNotSaved(error.what());
    }
}

fs::path nativeTrashFolderToOpen() {
    const fs::path folder = NativeTrashManager::defaultHomeTrash() / "files";
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::permissions(folder.parent_path(), fs::perms::owner_all, ec);
    return folder;
}

TrashCanActions::TrashCanActions(TrashDataSource& dataSource, TrashConfiguration configuration,
                                 DockAlertPresenter* alerts, platform::Applications* applications,
                                 std::function<void()> openBrowser)
    : dataSource_(&dataSource),
      configuration_(std::move(configuration)),
      alerts_(alerts),
      applications_(applications),
      openBrowser_(std::move(openBrowser)) {}

void TrashCanActions::showAlert(const std::string& title, const std::string& message) const {
    if (alerts_) alerts_->runModal({title, message, {"OK"}, DockAlert::Style::warning, 0, 0});
}

void TrashCanActions::moveToTrash(const std::vector<fs::path>& items) const {
    const TrashServices services = dataSource_->services();
    const TrashMode mode = configuration_.trashMode;
    for (const auto& item : items) {
        auto failure = std::make_shared<std::optional<std::string>>();
        dataSource_->perform(
            [services, mode, item, failure] {
                if (mode == TrashMode::virtual_) {
                    *failure = moveToOwnTrash(services, item);
                    return;
                }
                try {
                    if (!services.nativeTrashManager) throw std::runtime_error("The trash is unavailable.");
                    services.nativeTrashManager->moveToTrash(item);
                } catch (const std::exception& error) {
                    *failure = error.what();
                }
            },
            [actions = *this, item, failure] {
                if (*failure) return actions.showAlert("Cannot Move to Trash", **failure);
                actions.dataSource_->refreshCount();
                trashWidgetLine("Moved to trash: " + item.string());
            });
    }
}

void TrashCanActions::requestEmptyTrash() const {
    // Decided on what the trash holds now: a refusal that was mended since the last count asks as
    // any emptying does, and one that came since is shown rather than asked about.
    dataSource_->recount([actions = *this] { actions.askAndEmpty(); });
}

void TrashCanActions::askAndEmpty() const {
    if (const auto& refused = dataSource_->unusableReason()) return showAlert("Cannot Empty Trash", *refused);
    if (dataSource_->isEmpty()) return;
    if (!configuration_.confirmEmpty) return emptyTrash();
    if (!alerts_) return;
    DockAlert question{
        "Empty Trash?",
        "This will permanently delete " + std::to_string(dataSource_->itemCount()) + " item(s).",
        {"Cancel", "Empty"},
        DockAlert::Style::warning,
        0,
        0};
    if (alerts_->runModal(question) == 1) emptyTrash();
}

void TrashCanActions::emptyTrash() const {
    const TrashServices services = dataSource_->services();
    const TrashMode mode = configuration_.trashMode;
    auto removed = std::make_shared<std::size_t>(0);
    auto failure = std::make_shared<std::optional<std::string>>();
    dataSource_->perform(
        [services, mode, removed, failure] {
            if (mode == TrashMode::virtual_) {
                const OwnTrashEmptied outcome = emptyOwnTrash(services);
                *removed = outcome.removed.size();
                *failure = outcome.failure;
                return;
            }
            try {
                *removed = services.nativeTrashManager
                               ? static_cast<std::size_t>(services.nativeTrashManager->emptyTrash())
                               : 0;
            } catch (const std::exception& error) {
                *failure = error.what();
            }
        },
        [actions = *this, removed, failure] {
            actions.dataSource_->refreshCount();
            if (*failure) return actions.showAlert("Cannot Empty Trash", **failure);
            trashWidgetLine("Emptied trash: deleted " + std::to_string(*removed) + " files");
        });
}

void TrashCanActions::openTrash() const {
    if (configuration_.trashMode == TrashMode::virtual_) {
        // The badge follows what the browser is about to read.
        dataSource_->refreshCount();
        if (openBrowser_) openBrowser_();
        return;
    }
    if (!applications_) return;
    try {
        applications_->open({nativeTrashFolderToOpen().string()});
    } catch (const platform::LaunchError& error) {
        trashWidgetLine(std::string("Could not open the trash: ") + error.what());
    }
}

std::vector<WidgetMenuItem> TrashCanActions::menuItems() const {
    std::vector<WidgetMenuItem> items;
    const bool emptiable = !dataSource_->isEmpty() || dataSource_->unusableReason();
    items.push_back({"Empty Trash", "trash", emptiable && !dataSource_->isBusy(),
                     [actions = *this] { actions.requestEmptyTrash(); }});
    if (configuration_.trashMode == TrashMode::native)
        items.push_back({"Open Trash in Files", "folder", true, [actions = *this] { actions.openTrash(); }});
    else if (openBrowser_)
        items.push_back(
            {"Open Wharfside Trash Browser", "folder", true, [actions = *this] { actions.openTrash(); }});
    items.push_back({});
    items.push_back(
        {"Refresh Count", "arrow.clockwise", true, [source = dataSource_] { source->refreshCount(); }});
    return items;
}

}  // namespace wharfside
