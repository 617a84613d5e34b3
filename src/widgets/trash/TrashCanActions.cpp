/*
 * Moves files into the own trash or the desktop's, empties either and reports how it went. The
 * free functions do the disk work on the calling thread; TrashCanActions hands them to the data
 * source's perform, whose second function recounts, logs and shows at most one alert. Services and
 * mode are copied before the work starts, and the callbacks hold a copy of the actions object, so
 * that object may go away earlier, but the data source and the presenter it points to may not. For
 * the own trash, file and record are kept in step: a move whose record cannot be saved is undone
 * where possible.
 */
#include "widgets/trash/TrashCanActions.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "dock/views/DockAlerts.h"
#include "platform/Applications.h"
#include "platform/Log.h"
#include "platform/VisibleName.h"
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
    // A path that cannot be resolved counts as outside, so the item goes on to the move, which
    // then succeeds or gives its own reason.
    if (ec) return false;
    const fs::path outer = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    // Compares whole path components, not text: for the folder /t/files, /t/files/a is inside and
    // /t/files2 is not. The folder itself counts as inside.
    auto [end, _] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return end == outer.end();
}

constexpr const char* kOwnTrashNotSetUp = "The Wharfside Trash folder could not be set up.";
constexpr const char* kEntryStayed = "It is still in the trash folder.";

std::string trashItemName(const fs::path& item) {
    const fs::path normal = item.lexically_normal();
    // A path with a trailing slash has an empty filename: /a/b/ is named through its parent path
    // and gives b.
    return (normal.has_filename() ? normal : normal.parent_path()).filename().string();
}

}  // namespace

OwnTrashEmptied emptyOwnTrash(const TrashServices& services, bool clearRecordsWhenEmpty) {
    OwnTrashEmptied outcome;
    if (!services.fileManager || !services.metadataService) {
        outcome.failure = kOwnTrashNotSetUp;
        return outcome;
    }
    // Loaded before anything is removed, because the names in these records are still needed
    // below, after forgetRecords has dropped some of them from the file.
    const OwnTrashRecords records = loadOwnTrashRecords(services.metadataService);
    std::map<std::string, std::string> reasons;
    try {
        TrashEmptyResult result = services.fileManager->emptyTrash(records.storedNames());
        outcome.removed = std::move(result.removed);
        outcome.remaining = std::move(result.remaining);
        reasons = std::move(result.reasons);
    } catch (const std::exception& error) {
        // listed stays false on this path, which tells the view model not to read the folder
        // again.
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
                // With records for a and b and only b still in the folder, a's record goes and b's
                // stays. A name that isBareName refuses keeps its record whatever the folder
                // holds.
                return TrashFileManager::isBareName(record.trashedFileName) &&
                       !present.contains(record.trashedFileName);
            },
            clearRecordsWhenEmpty);
    } catch (const std::exception& error) {
        // The files are already gone, so removed keeps its entries. If some entries stayed as
        // well, their message takes the place of this one in failure, and recordsFailure still
        // holds the reason.
        outcome.recordsFailure = error.what();
        outcome.failure = std::string("The trash records could not be updated: ") + error.what();
    }
    if (outcome.remaining.empty()) return outcome;
    // Named as the browser lists them: by their own names, not the stored ones.
    std::map<std::string, std::string> ownNames;
    // When two records share a stored name, try_emplace keeps the own name of the first.
    for (const TrashedFileMetadata& record : records.records)
        ownNames.try_emplace(record.trashedFileName, record.fileName);
    for (const auto& name : outcome.remaining) {
        const auto own = ownNames.find(name);
        const auto parsed = TrashFileManager::parseStoredName(name);
        const auto why = reasons.find(name);
        // The name comes from the record if there is one, else from the parsed stored name, else
        // it is the stored name itself. An entry without a reported reason gets the general one.
        outcome.stayed.push_back({own != ownNames.end() ? own->second
                                  : parsed              ? parsed->fileName
                                                        : name,
                                  why != reasons.end() ? why->second : kEntryStayed});
    }
    // Only the alert's text is wanted here, so its title is left empty.
    outcome.failure =
        failureAlert("", "could not be removed from Wharfside Trash", outcome.stayed).informativeText;
    return outcome;
}

std::vector<ItemFailure> TrashMoveOutcome::itemFailures() const {
    std::vector<ItemFailure> shown;
    for (const Failure& failure : failures) shown.push_back({trashItemName(failure.item), failure.reason});
    return shown;
}

TrashMoveOutcome moveIntoOwnTrash(const TrashServices& services, const std::vector<fs::path>& items) {
    using Kind = TrashMoveOutcome::Failure::Kind;
    TrashMoveOutcome outcome;
    if (!services.fileManager || !services.metadataService) {
        // Each item gets its own failure, so the alert can name them all.
        for (const fs::path& item : items)
            outcome.failures.push_back({item, Kind::refused, kOwnTrashNotSetUp});
        return outcome;
    }
    // Runs parallel to outcome.records: moved[i] is the item behind records[i]. Both grow only
    // after moveToTrash has returned, and the retry below relies on this. outcome.moved is filled
    // only once records are saved.
    std::vector<fs::path> moved;
    for (const fs::path& item : items) {
        if (isInsideTrashFolder(item, services.fileManager->trashFolderURL())) {
            outcome.failures.push_back(
                {item, Kind::alreadyInTrash, TrashError::alreadyInTrash(item.string()).what()});
            continue;
        }
        try {
            outcome.records.push_back(services.fileManager->moveToTrash(item));
            moved.push_back(item);
        } catch (const std::exception& error) {
            outcome.failures.push_back({item, Kind::refused, failureReason(error)});
        }
    }
    // With nothing moved, the records file is not written at all.
    if (outcome.records.empty()) return outcome;
    // Takes a range, so the write for all items and the later write for one share the same code.
    const auto record = [&](const auto first, const auto last) {
        services.metadataService->update(
            [&](TrashMetadata& document) { document.files.insert(document.files.end(), first, last); });
    };
    try {
        record(outcome.records.begin(), outcome.records.end());
        outcome.moved = std::move(moved);
        return outcome;
    } catch (const std::exception& error) {
        trashWidgetLine(std::string("Failed to update metadata after move: ") + error.what());
    }
    // One record the file cannot take refuses only its own item: each is tried on its own, and what
    // still fails is moved back.
    std::vector<TrashedFileMetadata> recorded;
    std::vector<fs::path> recordedItems;
    // Say three items were moved and only the second record is refused: the first and third are
    // saved here one by one, and the second is moved back as notSaved, or becomes lost if that
    // fails too.
    for (std::size_t i = 0; i < outcome.records.size(); ++i) {
        const TrashedFileMetadata& each = outcome.records[i];
        std::string why;
        try {
            record(outcome.records.begin() + static_cast<std::ptrdiff_t>(i),
                   outcome.records.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            recorded.push_back(each);
            recordedItems.push_back(moved[i]);
            continue;
        } catch (const std::exception& error) {
            why = error.what();
        }
        try {
            services.fileManager->restore(each);
            outcome.failures.push_back({moved[i], Kind::notSaved, why});
        } catch (const std::exception& restoreError) {
            // The record travels with the failure because outcome.records will hold only saved
            // ones. Its presence is also how moveToTrash knows that the folder gained an item and
            // must be counted again.
            outcome.failures.push_back({moved[i], Kind::lost,
                                        why + " The item stays in Wharfside Trash as " +
                                            each.trashedFileName + " (" + restoreError.what() + ").",
                                        each});
        }
    }
    // Replaced only after the loop, which still reads every moved record from outcome.records.
    outcome.records = std::move(recorded);
    outcome.moved = std::move(recordedItems);
    return outcome;
}

// Both services must be present: they are used here without the check that the form for several
// items makes.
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
        // Reached only when the restore succeeded, so the item is back in its place and the text
        // is that of the failed save.
        throw TrashRecordNotSaved(error.what());
    }
}

TrashMoveOutcome moveIntoDesktopTrash(const TrashServices& services, const std::vector<fs::path>& items) {
    TrashMoveOutcome outcome;
    for (const fs::path& item : items) {
        try {
            // Tested inside the loop's try, so a missing manager becomes one failure per item
            // instead of an exception that ends the call.
            if (!services.nativeTrashManager) throw std::runtime_error("The trash is unavailable.");
            services.nativeTrashManager->moveToTrash(item);
            outcome.moved.push_back(item);
        } catch (const std::exception& error) {
            outcome.failures.push_back(
                {item, TrashMoveOutcome::Failure::Kind::refused, failureReason(error)});
        }
    }
    return outcome;
}

fs::path nativeTrashFolderToOpen() {
    const fs::path folder = NativeTrashManager::defaultHomeTrash() / "files";
    std::error_code ec;
    fs::create_directories(folder, ec);
    // This replaces the permissions of the home trash, the parent of "files", with full access for
    // the owner alone, even when the folder already existed. Errors from both steps are ignored
    // and the path is returned regardless.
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
    showAlert({title, message, {"OK"}, DockAlert::Style::warning, 0, 0});
}

void TrashCanActions::showAlert(DockAlert alert) const {
    // Without a presenter the alert is dropped, and the caller is not told.
    if (alerts_) presentActionAlert(*alerts_, std::move(alert));
}

void TrashCanActions::moveToTrash(const std::vector<fs::path>& items) const {
    if (items.empty()) return;
    // Said at once rather than left to wait, silent, behind work that waits on a disk.
    if (dataSource_->isHeld())
        return showAlert("Cannot Move to Trash",
                         "The trash is still waiting for a disk that does not answer. Nothing was moved; "
                         "drop the items again once the disk answers.");
    const TrashServices services = dataSource_->services();
    const TrashMode mode = configuration_.trashMode;
    // Shared by both functions below: the worker fills it, and the main thread reads it only after
    // the work is done, so it needs no lock.
    auto outcome = std::make_shared<TrashMoveOutcome>();
    dataSource_->perform(
        [services, mode, items, outcome] {
            *outcome = mode == TrashMode::virtual_ ? moveIntoOwnTrash(services, items)
                                                   : moveIntoDesktopTrash(services, items);
        },
        [actions = *this, outcome] {
            // What went into the own trash unrecorded is there all the same.
            const bool lost = std::any_of(outcome->failures.begin(), outcome->failures.end(),
                                          [](const auto& failure) { return failure.record.has_value(); });
            if (!outcome->moved.empty() || lost) actions.dataSource_->refreshCount();
            for (const fs::path& item : outcome->moved) trashWidgetLine("Moved to trash: " + item.string());
            if (outcome->failures.empty()) return;
            actions.showAlert(failureAlert("Cannot Move to Trash", "could not be moved to the trash",
                                           outcome->itemFailures()));
        });
}

void TrashCanActions::requestEmptyTrash() const {
    // Decided on what the trash holds now: a refusal that was mended since the last count asks as
    // any emptying does, and one that came since is shown rather than asked about.
    dataSource_->recount([actions = *this] { actions.askAndEmpty(); });
}

void TrashCanActions::askAndEmpty() const {
    // Tested before isEmpty, so a refused trash that also counts as empty still says why instead
    // of returning in silence.
    if (const auto& refused = dataSource_->unusableReason())
        return showAlert("Cannot Empty Trash", visibleName(*refused));
    if (dataSource_->isEmpty()) return;
    if (!configuration_.confirmEmpty) return emptyTrash();
    // A confirmation that cannot be asked counts as not given, so nothing is deleted.
    if (!alerts_) return;
    DockAlert question{
        "Empty Trash?",
        "This will permanently delete " + std::to_string(dataSource_->itemCount()) + " item(s).",
        {"Cancel", "Empty"},
        DockAlert::Style::warning,
        0,
        0};
    // The answer is an index into the buttons: 0 is "Cancel" and 1 is "Empty". Only 1 deletes.
    if (alerts_->runModal(question) == 1) emptyTrash();
}

void TrashCanActions::emptyTrash() const {
    const TrashServices services = dataSource_->services();
    const TrashMode mode = configuration_.trashMode;
    // Both functions hold the same two values, written on the worker and read afterwards on the
    // main thread. The count stays 0 when the desktop's emptying throws.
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
                *failure = visibleName(error.what());
            }
        },
        [actions = *this, removed, failure] {
            // Counted again even after a failure, since some entries may have been removed before
            // it.
            actions.dataSource_->refreshCount();
            if (*failure) return actions.showAlert("Cannot Empty Trash", **failure);
            trashWidgetLine("Emptied trash: deleted " + std::to_string(*removed) + " files");
        });
}

void TrashCanActions::openTrash() const {
    // The own trash returns within this branch, so it opens without applications_, which only the
    // desktop's trash needs.
    if (configuration_.trashMode == TrashMode::virtual_) {
        // The badge follows what the browser is about to read.
        dataSource_->refreshCount();
        if (openBrowser_) openBrowser_();
        return;
    }
    if (!applications_) return;
    try {
        // Only a LaunchError becomes a log line; any other exception leaves the method.
        applications_->open({nativeTrashFolderToOpen().string()});
    } catch (const platform::LaunchError& error) {
        trashWidgetLine(std::string("Could not open the trash: ") + error.what());
    }
}

std::vector<WidgetMenuItem> TrashCanActions::menuItems() const {
    std::vector<WidgetMenuItem> items;
    // With no items but a refusal, the entry stays enabled, so that choosing it shows the reason;
    // with no items and no refusal it is disabled. A busy data source disables it in either case.
    const bool emptiable = !dataSource_->isEmpty() || dataSource_->unusableReason();
    items.push_back({"Empty Trash", "trash", emptiable && !dataSource_->isBusy(),
                     [actions = *this] { actions.requestEmptyTrash(); }});
    // The own trash gets an opening entry only when there is a browser to open, as openTrash would
    // show nothing without one.
    if (configuration_.trashMode == TrashMode::native)
        items.push_back({"Open Trash in Files", "folder", true, [actions = *this] { actions.openTrash(); }});
    else if (openBrowser_)
        items.push_back(
            {"Open Wharfside Trash Browser", "folder", true, [actions = *this] { actions.openTrash(); }});
    items.push_back({});
    // Captures the data source pointer alone, since counting needs nothing else from the actions.
    items.push_back(
        {"Refresh Count", "arrow.clockwise", true, [source = dataSource_] { source->refreshCount(); }});
    return items;
}

}  // namespace wharfside
