#pragma once

#include <QThreadPool>
#include <exception>
#include <functional>
#include <future>
#include <memory>

// How the kit's managers run: every operation leaves its caller's thread for the shared pool and
// hands back a future; changes of published state are made on the main thread. A caller on the
// main thread must not block on such a future (the operation may be waiting for the main thread):
// it keeps its loop running until the future is ready.
namespace wharfside::kit {

template <class T>
std::future<T> runInBackground(std::function<T()> work) {
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                promise->set_value();
            } else {
                promise->set_value(work());
            }
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return future;
}

// Runs `work` on the main thread and waits until it has run (at once when already there).
void runOnMainThread(const std::function<void()>& work);

}  // namespace wharfside::kit
