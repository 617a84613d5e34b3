#pragma once

#include <QImage>
#include <cstddef>
#include <functional>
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

    // The kept picture of the path, else what `load` answers: `load` hands the picture to the function
    // it is given, within the call when it is known (that picture is returned), else later, when it
    // is kept and handed to `arrived`; `standIn` is returned meanwhile. Main thread.
    std::shared_ptr<const QImage> findOrLoad(
        const std::string& path, const std::function<void(std::function<void(QImage)>)>& load,
        std::function<void(const std::string& path, const std::shared_ptr<const QImage>& image)> arrived,
        std::shared_ptr<const QImage> standIn) {
        if (auto cached = find(path)) return cached;
        const auto loading = std::make_shared<bool>(true);
        const auto now = std::make_shared<std::shared_ptr<const QImage>>();
        load([this, loading, now, path, arrived = std::move(arrived)](const QImage& image) {
            auto kept = std::make_shared<const QImage>(image);
            store(path, kept);
            if (*loading)
                *now = std::move(kept);
            else if (arrived)
                arrived(path, kept);
        });
        *loading = false;
        return *now ? *now : standIn;
    }

  private:
    const std::size_t countLimit_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const QImage>> images_;
    std::list<std::string> order_;
};

}  // namespace wharfside
