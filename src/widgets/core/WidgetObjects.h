#pragma once

#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/Uuid.h"

namespace wharfside {

// The objects that widget views observe beyond their configuration (data sources, samplers,
// counters), in the three sharings the widget families use. Each is made the first time it is
// asked for and then handed out again; none is ever handed to a widget it was not made for.
// Main thread.

// One object per key: per widget id (`PerWidgetObjects`) or per kind of a family (a shelf's kind).
// A widget rebuilt with the same id in the same run, after a configuration change, finds its object
// again; two ids never share one.
template <class Key, class T>
class WidgetObjectRegistry {
  public:
    using Make = std::function<std::unique_ptr<T>()>;

    // The key's object, made by `make` if the key has none yet.
    T& object(const Key& key, const Make& make) {
        auto found = objects_.find(key);
        if (found == objects_.end()) found = objects_.emplace(key, make()).first;
        return *found->second;
    }
    T& object(const Key& key) requires std::default_initializable<T> {
        return object(key, [] { return std::make_unique<T>(); });
    }
    // The key's object if it has one; asking makes none.
    T* existing(const Key& key) const {
        const auto found = objects_.find(key);
        return found == objects_.end() ? nullptr : found->second.get();
    }
    // Ends the key's object, for a widget that left its dock for good.
    void release(const Key& key) { objects_.erase(key); }
    std::size_t size() const { return objects_.size(); }

  private:
    std::unordered_map<Key, std::unique_ptr<T>> objects_;
};

template <class T>
using PerWidgetObjects = WidgetObjectRegistry<Uuid, T>;

// The one object of its type for the whole process, made by `make` on first use and kept until the
// process ends; every widget of every dock sees the same one. `make` of later calls is not used.
template <class T>
T& processWideObject(const std::function<std::unique_ptr<T>()>& make) {
    static T* const object = make().release();
    return *object;
}

}  // namespace wharfside
