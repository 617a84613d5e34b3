#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "platform/MainQueue.h"

namespace wharfside {

// Runs work on the main thread: at once when already there, else on a later turn of the main loop.
// Nothing runs once the object is gone.
template <class T>
void onMainThread(const std::shared_ptr<T*>& owner, std::function<void(std::type_identity_t<T>&)> work) {
    auto run = [object = std::weak_ptr(owner), work = std::move(work)] {
        if (auto self = object.lock()) work(**self);
    };
    if (platform::MainQueue::isMainThread())
        run();
    else
        platform::MainQueue::async(std::move(run));
}

}  // namespace wharfside
