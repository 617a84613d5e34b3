#pragma once

#include <string>
#include <vector>

namespace wharfside {

namespace platform {
class Applications;
class Scheduler;
}  // namespace platform

class DockAlertPresenter;

// Why files dropped onto an item could not be handled; `errorDescription` is the alert's text.
struct DockItemDropError {
    enum class Kind {
        appLaunchFailed,
        moveFailed,
        invalidItemType,
        fileNotFound,
        permissionDenied,
        fileAlreadyExists,
        cancelled
    };
    Kind kind;
    std::string text;  // the payload of appLaunchFailed and moveFailed

    std::string errorDescription() const;
    friend bool operator==(const DockItemDropError&, const DockItemDropError&) = default;
};

enum class NameClashChoice { replace, keepBoth, cancel };

// Files dropped onto a dock item: opened with an application item, moved into a folder item.
// Failures are shown as "Drop Failed" alerts. Main thread.
class DockItemDropService {
  public:
    DockItemDropService(platform::Applications* applications, DockAlertPresenter& alerts,
                        platform::Scheduler& scheduler);

    // Opens the existing files with the application of the desktop entry at the path.
    void openFiles(const std::vector<std::string>& files, const std::string& applicationPath);
    // Moves the files into the folder; a name already there asks the user what to do.
    void transferFiles(const std::vector<std::string>& files, const std::string& folderPath);
    NameClashChoice askOnNameClash(const std::string& name);
    // The first free "name (n).ext" in the folder, from n = 1.
    static std::string uniqueDestination(const std::string& file, const std::string& folder);
    // Shown on a later turn of the main loop.
    void showError(const DockItemDropError& error);

  private:
    platform::Applications* applications_;
    DockAlertPresenter& alerts_;
    platform::Scheduler& scheduler_;
};

}  // namespace wharfside
