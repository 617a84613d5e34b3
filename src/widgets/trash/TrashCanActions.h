#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dock/context/WidgetMenuServices.h"
#include "widgets/trash/TrashConfiguration.h"
#include "widgets/trash/TrashMetadata.h"

namespace wharfside {

class DockAlertPresenter;
class TrashDataSource;
struct TrashServices;

namespace platform {
class Applications;
}

// What a trash can does when files are dropped on it, when it is clicked and from its menu, for its
// view and the dock's widget menu alike. The disk work runs on the data source's worker; the lines,
// the recount and the alerts follow on the main thread. Main thread.
class TrashCanActions {
  public:
    // `openBrowser` shows the own trash's browser window; without it the own trash opens nothing.
    TrashCanActions(TrashDataSource& dataSource, TrashConfiguration configuration, DockAlertPresenter* alerts,
                    platform::Applications* applications, std::function<void()> openBrowser = {});

    // Moves each item into the trash of the mode, one after the other; each failure is its own
    // "Cannot Move to Trash" alert.
    void moveToTrash(const std::vector<std::filesystem::path>& items) const;
    // Counts again, then shows why a refused trash cannot be emptied, or asks first when the
    // configuration says so ("Empty Trash?", with that count) and empties.
    void requestEmptyTrash() const;
    void emptyTrash() const;
    // The desktop's trash in the file manager; the own trash opens in its browser.
    void openTrash() const;
    // "Empty Trash" (while the trash holds items and no move is under way), the mode's opening
    // entry, a divider and "Refresh Count".
    std::vector<WidgetMenuItem> menuItems() const;

  private:
    void askAndEmpty() const;
    void showAlert(const std::string& title, const std::string& message) const;

    TrashDataSource* dataSource_;
    TrashConfiguration configuration_;
    DockAlertPresenter* alerts_;
    platform::Applications* applications_;
    std::function<void()> openBrowser_;
};

// What emptying the own trash did: the stored names of the entries removed and of those that stayed,
// whether the folder could be listed at all, and why it fell short (for the user: the folder's
// refusal, the entries that stayed, the records that could not be updated). The records of entries
// that stayed are kept, and so are those whose stored name names no entry of the folder.
struct OwnTrashEmptied {
    std::vector<std::string> removed;
    std::vector<std::string> remaining;
    bool listed = false;
    std::optional<std::string> recordsFailure;
    std::optional<std::string> failure;
};
// With `clearRecordsWhenEmpty`, records file and copy go once no record is left; otherwise both hold
// an empty document. On the caller's thread.
OwnTrashEmptied emptyOwnTrash(const TrashServices& services, bool clearRecordsWhenEmpty = true);

// An item moved into the own trash whose record could not be saved and which could not be moved
// back either: it lies in the folder unrecorded. The description says both failures.
class TrashRecordLost : public std::runtime_error {
  public:
    TrashRecordLost(TrashedFileMetadata record, const std::string& description)
        : std::runtime_error(description), record_(std::move(record)) {}
    const TrashedFileMetadata& record() const { return record_; }

  private:
    TrashedFileMetadata record_;
};

// An item moved into the own trash whose record could not be saved, and which went back to its place:
// nothing changed. The description is the save's own.
class TrashRecordNotSaved : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Moves one item into the own trash (both services must exist) and records it; gives the record.
// An item whose record cannot be saved is moved back (TrashRecordNotSaved): unrecorded, the next
// emptying would take it without a trace. Throws TrashError (alreadyInTrash), the move's error,
// TrashRecordNotSaved or TrashRecordLost. On the caller's thread.
TrashedFileMetadata moveIntoOwnTrash(const TrashServices& services, const std::filesystem::path& item);

// The folder that opens for the desktop's trash: the home trash's "files", made when missing.
std::filesystem::path nativeTrashFolderToOpen();

}  // namespace wharfside
