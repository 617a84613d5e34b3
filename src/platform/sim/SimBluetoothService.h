#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/BluetoothService.h"
#include "platform/MainQueue.h"

namespace wharfside::platform::sim {

// An object tree the test sets, read from any thread; characteristic values answered from a table
// on a later turn of the main loop (a path without an entry never answers). A test may hold the
// blocking reads until it lets them go, to look at a scan while it runs.
class SimBluetoothService final : public BluetoothService {
  public:
    void setTree(ObjectTree tree) {
        std::lock_guard lock(mutex_);
        tree_ = std::move(tree);
    }
    // What ReadValue of the path answers; none is an error.
    std::map<std::string, std::optional<Bytes>> values;

    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }
    // Blocking reads that have begun (also those held now).
    int blockingReads() const { return blockingReads_.load(); }
    int asyncReads = 0;
    std::vector<std::string> valueReads;

    ObjectTree managedObjects(std::chrono::milliseconds) override {
        ++blockingReads_;
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return !held_; });
        return tree_;
    }
    void managedObjects(std::chrono::milliseconds, std::function<void(ObjectTree)> done) override {
        ++asyncReads;
        ObjectTree tree;
        {
            std::lock_guard lock(mutex_);
            tree = tree_;
        }
        MainQueue::async([done = std::move(done), tree = std::move(tree)] { done(tree); });
    }
    // The watch of the monitor that watches; `announceChange` calls it as a change of BlueZ would.
    std::shared_ptr<void> watch(std::function<void()> changed) override {
        auto watch = std::make_shared<std::function<void()>>(std::move(changed));
        watch_ = watch;
        return watch;
    }
    bool isWatched() const { return !watch_.expired(); }
    void announceChange() const {
        if (const auto watch = watch_.lock()) (*watch)();
    }

    void readValue(const std::string& characteristic, std::chrono::milliseconds,
                   std::function<void(std::optional<Bytes>)> done) override {
        valueReads.push_back(characteristic);
        const auto found = values.find(characteristic);
        if (found == values.end()) return;
        MainQueue::async([done = std::move(done), value = found->second] { done(value); });
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    ObjectTree tree_;
    std::weak_ptr<std::function<void()>> watch_;
    bool held_ = false;
    std::atomic<int> blockingReads_{0};
};

}  // namespace wharfside::platform::sim
