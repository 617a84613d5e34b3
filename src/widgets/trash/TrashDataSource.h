#pragma once

#include <QObject>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Scheduler.h"
#include "widgets/trash/TrashConfiguration.h"

class QSocketNotifier;

namespace wharfside {

class NativeTrashManager;
class TrashFileManager;
class TrashMetadataService;
class TrashWorker;

// How many items the own trash holds, or why it cannot be counted (its folder is a link, a file or
// another user's, and so is left alone).
struct OwnTrashCount {
    int count = 0;
    std::optional<std::string> unusable;
    // The volumes whose trash could not be counted: they did not answer in time.
    std::vector<std::filesystem::path> notAnswering = {};
};

// The trash services every trash widget of the program shares. The own trash folder is missing when
// it could not be set up.
struct TrashServices {
    TrashFileManager* fileManager = nullptr;
    TrashMetadataService* metadataService = nullptr;
    NativeTrashManager* nativeTrashManager = nullptr;
};

// How many items the trash of one widget holds, kept current: the kernel reports every entry that
// comes or goes in the trash folders, and a worker counts; the desktop's trash is polled instead
// when none of its folders can be watched. A watch follows the folder's path, not the folder it
// found there: each folder's parent is watched for the folder's name, so a folder moved away,
// replaced (by a link, say) or put back is watched again and counted at once. Counts are published
// on the main thread, the last one finished winning. Main thread, but for the counting.
class TrashDataSource : public QObject {
    Q_OBJECT

  public:
    static constexpr double kFirstPollDelay = 2;
    static constexpr double kPollInterval = 5;

    TrashDataSource(TrashServices services, TrashMode mode,
                    platform::Scheduler& scheduler = platform::Scheduler::main(), QObject* parent = nullptr);
    ~TrashDataSource() override;

    int itemCount() const { return itemCount_; }
    bool isEmpty() const { return isEmpty_; }
    // Why the trash's folder is refused, as the last count found; none while it is usable.
    const std::optional<std::string>& unusableReason() const { return unusableReason_; }
    // The volumes of the desktop's trash that did not answer at the last count; what the count is
    // of is what answered.
    const std::vector<std::filesystem::path>& notAnswering() const { return notAnswering_; }
    TrashMode mode() const { return mode_; }
    // Takes effect at the next start.
    void setMode(TrashMode mode) { mode_ = mode; }
    const TrashServices& services() const { return services_; }

    // Stops, takes the folders of the mode, counts and watches them (polling the desktop's trash
    // when none can be watched).
    void startMonitoring();
    // Ends every watch and the polling; the last count stays.
    void stopMonitoring();
    // Counts on the worker (a count already waiting there serves) and publishes the result.
    void refreshCount();
    // Counts afresh after the work handed in before, publishes the count and then calls `then` on
    // the main thread: what an action decides on is what the trash holds now.
    void recount(std::function<void()> then);

    // The folders watched. The desktop's trash learns them on the worker: empty until then.
    const std::vector<std::filesystem::path>& trashURLs() const { return trashURLs_; }
    // The desktop trash's folders are being learnt.
    bool isLearningFolders() const { return learning_; }
    // The trash folders watched now (a link or a missing folder in a folder's place is not).
    std::size_t watchedFolderCount() const;
    bool isPolling() const { return pollTask_.isPending(); }

    // Runs `work` on the worker after what was handed in before, then `done` on the main thread,
    // unless the data source has gone by then.
    void perform(std::function<void()> work, std::function<void()> done);
    // Work handed to `perform` has not finished yet.
    bool isBusy() const { return pendingWork_ > 0; }
    // The worker has been on one piece of work for `kHeldAfter` seconds or more: a disk it waits for
    // may not answer, and what is handed in now would wait behind it.
    static constexpr double kHeldAfter = 2;
    bool isHeld() const;

  signals:
    // `itemCount` or `isEmpty` changed.
    void countChanged();

  private:
    void readEvents();
    void installWatches(int inotify, std::vector<int> folders,
                        std::vector<std::pair<int, std::size_t>> parents);
    // Watches the folders at the paths of these `trashURLs_` again, whatever is there now.
    void rewatch(const std::set<std::size_t>& moved);
    void schedulePoll(double seconds);
    void publish(const OwnTrashCount& counted);

    TrashServices services_;
    TrashMode mode_;
    platform::Scheduler& scheduler_;
    int itemCount_ = 0;
    bool isEmpty_ = true;
    std::optional<std::string> unusableReason_;
    std::vector<std::filesystem::path> notAnswering_;
    struct LearntFolders;
    // What the worker learns for the starts, until the main thread takes it.
    std::vector<std::shared_ptr<LearntFolders>> unclaimed_;
    // Counts the starts and stops: what the worker learnt for an earlier one is dropped.
    std::uint64_t watchGeneration_ = 0;
    bool learning_ = false;
    std::vector<std::filesystem::path> trashURLs_;
    int inotify_ = -1;
    // One per trash folder, -1 while its path holds no folder to watch.
    std::vector<int> watches_;
    // The watched parents, with the index of each folder whose name they report.
    std::vector<std::pair<int, std::size_t>> parentWatches_;
    QSocketNotifier* notifier_ = nullptr;
    platform::Scheduler::Task pollTask_;
    int pendingWork_ = 0;
    // Shared with the worker's queued counts: set while one waits there.
    std::shared_ptr<std::atomic<bool>> countWaiting_ = std::make_shared<std::atomic<bool>>(false);
    // The mode the waiting count counts, read when it runs: a count asked for after a change of
    // mode is served by the waiting one only if that one counts the new mode's trash.
    std::shared_ptr<std::atomic<TrashMode>> countMode_ = std::make_shared<std::atomic<TrashMode>>(mode_);
    // Last, so that it ends (finishing its work) before anything it uses.
    std::unique_ptr<TrashWorker> worker_;
};

// The entries the program put into the own trash folder (those its browser lists and emptying
// removes); 0 and the reason, logged, when it cannot be listed or is refused.
OwnTrashCount countOwnTrash(const TrashFileManager& fileManager, const TrashMetadataService* records);

}  // namespace wharfside
