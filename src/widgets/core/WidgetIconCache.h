#pragma once

#include <QImage>
#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace wharfside {

// Application and file pictures by path, shared by a data source's main thread and its workers:
// at most `countLimit` of them, the oldest stored going first. Any thread.
class WidgetIconCache {
  public:
    explicit WidgetIconCache(std::size_t countLimit = 100) : countLimit_(countLimit) {}

    std::shared_ptr<const QImage> find(const std::string& path) const {
        std::lock_guard lock(mutex_);
        const auto found = images_.find(path);
        return found != images_.end() ? found->second : nullptr;
    }
    void store(const std::string& path, std::shared_ptr<const QImage> image) {
        std::lock_guard lock(mutex_);
        if (images_.insert_or_assign(path, std::move(image)).second) order_.push_back(path);
        while (images_.size() > countLimit_) {
            images_.erase(order_.front());
            order_.pop_front();
        }
    }

  private:
    const std::size_t countLimit_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const QImage>> images_;
    std::list<std::string> order_;
};

}  // namespace wharfside
