#pragma once

#include <memory>
#include <string>
#include <vector>

namespace wharfside {

namespace platform {
class Applications;
class PathQuestions;
class Scheduler;
}  // namespace platform

class DockAlertPresenter;
struct DockAlert;

// Why files dropped onto an item could not be handled; `errorDescription` is the alert's text.
struct DockItemDropError {
    enum class Kind {
        appLaunchFailed,
        moveFailed,
        invalidItemType,
        fileNotFound,
        permissionDenied,
        fileAlreadyExists,
        cancelled,
        // A path of the drop did not answer in time (a hung network folder, say).
        notResponding
    };
    Kind kind;
    std::string text;  // the payload of appLaunchFailed and moveFailed

    std::string errorDescription() const;
    friend bool operator==(const DockItemDropError&, const DockItemDropError&) = default;
};

enum class NameClashChoice { replace, keepBoth, cancel };

// Files dropped onto a dock item: opened with an application item, moved into a folder item.
// Failures are shown as "Drop Failed" alerts, one for each drop however many of its files failed.
// The paths are looked at and the files moved away from the main thread (`paths`), one file after
// the other; only a clash's question is asked here, and a path that does not answer in time says so.
// Main thread.
class DockItemDropService {
  public:
    DockItemDropService(platform::Applications* applications, DockAlertPresenter& alerts,
                        platform::Scheduler& scheduler, platform::PathQuestions& paths);
    ~DockItemDropService();
    DockItemDropService(const DockItemDropService&) = delete;
    DockItemDropService& operator=(const DockItemDropService&) = delete;

    // Opens the existing files with the application of the desktop entry at the path.
    void openFiles(const std::vector<std::string>& files, const std::string& applicationPath);
    // Moves the files into the folder; a name already there asks the user what to do.
    void transferFiles(const std::vector<std::string>& files, const std::string& folderPath);
    NameClashChoice askOnNameClash(const std::string& name);
    // The first free "name (n).ext" in the folder, from n = 1.
    static std::string uniqueDestination(const std::string& file, const std::string& folder);
    // Shown on a later turn of the main loop, after any alert of another action already up.
    void showError(const DockItemDropError& error);

  private:
    struct Transfer;
    struct OpenFacts;
    void openKnowing(OpenFacts facts, const std::string& applicationPath);
    void transferNext(std::shared_ptr<Transfer> transfer);
    void moveInto(std::shared_ptr<Transfer> transfer, const std::string& file, const std::string& destination,
                  bool replacing, bool reportFailure);
    void finishTransfer(const Transfer& transfer);
    // On a later turn: after any alert of another action already up, or, not `holding`, without
    // holding the program.
    void showAlert(DockAlert alert, bool holding);

    platform::Applications* applications_;
    DockAlertPresenter& alerts_;
    platform::Scheduler& scheduler_;
    platform::PathQuestions& paths_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside
