/*
 * Records each call as a line of text in calls_, in the order received, and transfers nothing. A
 * deletion is also given an answer, either through the scheduler or held until
 * answerHeldDeletions.
 */
#include "widgets/shelf/ShelfCloudSyncing.h"

#include "platform/Scheduler.h"

namespace wharfside {

void RecordingShelfCloudSync::configure(ShelfScope scope, bool enabled) {
    calls_.push_back("configure " + std::string(toRaw(scope.kind)) + (enabled ? " true" : " false"));
    if (enabled)
        enabled_.insert(scope);
    else
        enabled_.erase(scope);
}

void RecordingShelfCloudSync::syncNow(ShelfScope scope) {
    calls_.push_back("syncNow " + std::string(toRaw(scope.kind)));
}

void RecordingShelfCloudSync::enqueueUpload(const ShelfItem& item, ShelfScope scope) {
    calls_.push_back("enqueueUpload " + item.id.toString() + " " + std::string(toRaw(scope.kind)));
}

void RecordingShelfCloudSync::deleteRemoteFile(const std::string& cloudFileID,
                                               std::function<void(bool)> done) {
    calls_.push_back("deleteRemoteFile " + cloudFileID);
    if (holdDeletions) return held_.push_back(std::move(done));
    // The answer is copied now, so changing deletionAnswer later does not affect a deletion
    // already asked for.
    scheduler_.after(0, [done = std::move(done), answer = deletionAnswer] { done(answer); });
}

void RecordingShelfCloudSync::answerHeldDeletions(bool deleted) {
    // The list is emptied before any callback runs, so a deletion requested from a callback can
    // join held_ without disturbing this loop.
    auto held = std::move(held_);
    held_.clear();
    for (auto& done : held) done(deleted);
}

}  // namespace wharfside
