#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "widgets/shelf/ShelfModel.h"

namespace wharfside {

namespace platform {
class Scheduler;
}  // namespace platform

// The cloud shelf's synchronisation as its data sources call it. Main thread.
class ShelfCloudSyncing {
  public:
    virtual ~ShelfCloudSyncing() = default;
    virtual void configure(ShelfScope scope, bool enabled) = 0;
    virtual void syncNow(ShelfScope scope) = 0;
    virtual void enqueueUpload(const ShelfItem& item, ShelfScope scope) = 0;
    // Answers later, on the main thread, whether the remote file is gone.
    virtual void deleteRemoteFile(const std::string& cloudFileID, std::function<void(bool deleted)> done) = 0;
    virtual bool isEnabled(ShelfScope scope) const = 0;
};

// Stands in until the account's storage is reached: keeps the scopes it was told to enable, notes
// every call ("configure cloud true", "syncNow cloud", "enqueueUpload <id> cloud", "deleteRemoteFile
// <id>") and deletes nothing, which it answers on the scheduler's next turn, unless told to hold
// its answers.
class RecordingShelfCloudSync final : public ShelfCloudSyncing {
  public:
    explicit RecordingShelfCloudSync(platform::Scheduler& scheduler) : scheduler_(scheduler) {}

    void configure(ShelfScope scope, bool enabled) override;
    void syncNow(ShelfScope scope) override;
    void enqueueUpload(const ShelfItem& item, ShelfScope scope) override;
    void deleteRemoteFile(const std::string& cloudFileID, std::function<void(bool deleted)> done) override;
    bool isEnabled(ShelfScope scope) const override { return enabled_.count(scope) > 0; }

    const std::vector<std::string>& calls() const { return calls_; }
    // What deletions answer, and whether they wait for `answerHeldDeletions`.
    bool deletionAnswer = false;
    bool holdDeletions = false;
    void answerHeldDeletions(bool deleted);

  private:
    platform::Scheduler& scheduler_;
    std::set<ShelfScope> enabled_;
    std::vector<std::string> calls_;
    std::vector<std::function<void(bool)>> held_;
};

}  // namespace wharfside
