#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dock/context/WidgetMenuServices.h"
#include "dock/views/FailureAlert.h"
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
// the recount and the alerts follow on the main thread. Each action tells its failures in one alert,
// however many items failed, and the trash cans' alerts come one after the other, never one inside
// another. Main thread.
class TrashCanActions {
  public:
    // `openBrowser` shows the own trash's browser window; without it the own trash opens nothing.
    TrashCanActions(TrashDataSource& dataSource, TrashConfiguration configuration, DockAlertPresenter* alerts,
                    platform::Applications* applications, std::function<void()> openBrowser = {});

    // Moves the items into the trash of the mode, one after the other, as one action: the own trash's
    // records are written once for all of them, and what could not be moved is one "Cannot Move to
    // Trash" alert.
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
    void showAlert(DockAlert alert) const;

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
    // The entries that stayed by their own names, each with why it stayed.
    std::vector<ItemFailure> stayed;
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

// What moving items into a trash came to: the items moved (with their records, for the own trash) and
// those that were not, each with why. An item of the own trash whose record could not be saved was
// moved back (`notSaved`), or, when that failed too, lies in the folder unrecorded (`lost`).
struct TrashMoveOutcome {
    struct Failure {
        enum class Kind { refused, alreadyInTrash, notSaved, lost };
        std::filesystem::path item;
        Kind kind = Kind::refused;
        std::string reason;
        // The record of a `lost` item.
        std::optional<TrashedFileMetadata> record = {};
    };
    std::vector<std::filesystem::path> moved;
    std::vector<TrashedFileMetadata> records;
    std::vector<Failure> failures;

    // The failures as an alert lists them: each item's name and reason.
    std::vector<ItemFailure> itemFailures() const;
};

// Moves the items into the own trash one after the other and records all that moved in one change of
// the records file, however many they are: the file is written once per action. When that write
// fails, each record is written on its own, and each item whose record cannot be written is moved
// back (unrecorded, the next emptying would take it without a trace). An item inside the own trash,
// or one the folder refuses, is not moved. On the caller's thread.
TrashMoveOutcome moveIntoOwnTrash(const TrashServices& services,
                                  const std::vector<std::filesystem::path>& items);
// One item, as above; gives its record. Throws TrashError (alreadyInTrash), the move's error,
// TrashRecordNotSaved or TrashRecordLost.
TrashedFileMetadata moveIntoOwnTrash(const TrashServices& services, const std::filesystem::path& item);
// Moves the items into the desktop's trash one after the other. On the caller's thread.
TrashMoveOutcome moveIntoDesktopTrash(const TrashServices& services,
                                      const std::vector<std::filesystem::path>& items);

// The folder that opens for the desktop's trash: the home trash's "files", made when missing.
std::filesystem::path nativeTrashFolderToOpen();

}  // namespace wharfside
