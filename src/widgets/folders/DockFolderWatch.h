#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QSocketNotifier;

namespace wharfside {

namespace platform {
class PathQuestions;
}

// What a folder said changed during one batch: the names of its entries created, removed, written,
// touched or renamed (both ends of a rename); the renames within it; whether the kernel dropped
// news (then only reading the whole folder again is sure), and whether the folder itself went
// (removed, moved away, unmounted).
struct DockFolderWatchBatch {
    std::set<std::string> names;
    std::map<std::string, std::string> renames;
    bool overflow = false;
    bool folderGone = false;

    bool empty() const { return names.empty() && !overflow && !folderGone; }
    // Both batches as one; later renames follow earlier ones.
    void merge(DockFolderWatchBatch later);
};

// Follows one folder with one inotify watch, read through a socket notifier on the main thread. The
// first change opens a batch of `kBatchMilliseconds`; the kernel holds (and merges) what comes
// meanwhile, so a folder that keeps changing costs a read per batch, and a quiet one nothing.
// Main thread.
class DockFolderWatch final : public QObject {
  public:
    static constexpr int kBatchMilliseconds = 200;

    // `questions`: where the folder's watch is set up; the program's path questions when none.
    explicit DockFolderWatch(std::function<void(DockFolderWatchBatch)> onChanges, QObject* parent = nullptr,
                             platform::PathQuestions* questions = nullptr);
    ~DockFolderWatch() override;
    DockFolderWatch(const DockFolderWatch&) = delete;
    DockFolderWatch& operator=(const DockFolderWatch&) = delete;

    // Follows the folder (the one followed already: nothing changes). Its watch is set up on a question
    // thread of the folder's volume, as looking the folder up waits on its disk. `done` gets false, with
    // the reason in the log, when it cannot be followed (no inotify instance or watch left, no such
    // folder, no right, a disk that does not answer), true once it is followed; on the main thread, at
    // once where the disk answers at once. A later `follow` or `stop` drops what an earlier one would
    // still have done.
    void follow(const std::filesystem::path& folder, std::function<void(bool following)> done = {});
    void stop();
    // The folder followed; none while its watch is still being set up.
    const std::optional<std::filesystem::path>& folder() const { return folder_; }
    // The folder being set up.
    const std::optional<std::filesystem::path>& settingUp() const { return settingUp_; }
    // Why the last `follow` failed ("No space left on device" for the watch limit); none after a
    // success.
    const std::optional<std::string>& failure() const { return failure_; }

  private:
    bool failed(const std::filesystem::path& folder, const std::string& reason);
    void read();
    // Takes what the kernel holds into the batch.
    void drain();
    void deliver();

    std::function<void(DockFolderWatchBatch)> onChanges_;
    platform::PathQuestions* questions_;
    int fd_ = -1;
    std::uint64_t generation_ = 0;
    std::optional<std::filesystem::path> settingUp_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::optional<std::filesystem::path> folder_;
    std::optional<std::string> failure_;
    std::optional<std::filesystem::path> failedFolder_;
    DockFolderWatchBatch batch_;
    // Renames seen half (the name left) in this batch, by the kernel's cookie.
    std::map<std::uint32_t, std::string> leaving_;
    QTimer batchTimer_;
};

}  // namespace wharfside
