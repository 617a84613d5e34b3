#pragma once

#include <QThreadPool>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>

// How the kit's managers run: every operation leaves its caller's thread for the kit's pool and
// hands back a future; changes of published state are made on the main thread. A caller on the
// main thread must not block on such a future (the operation may be waiting for the main thread):
// it keeps its loop running until the future is ready.
//
// The program quitting stops the kit (`stopKitWork`): its transfers are cancelled, a wait for the
// main thread or the keyring gives up, and every later operation fails at once, so quitting never
// waits for the network or the keyring.
namespace wharfside::kit {

// The kit's own pool, never the application's global one, which the application waits for as it
// ends. Never destroyed.
QThreadPool& kitPool();

template <class T>
std::future<T> runInBackground(std::function<T()> work) {
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    kitPool().start([promise, work = std::move(work)] {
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

// Runs `work` on the main thread and waits until it has run (at once when already there). When the
// kit stops before it began, it never runs and the wait ends with a cancellation.
void runOnMainThread(const std::function<void()>& work);

// A hand-over between threads that the kit's stop also ends: `waitForHandOver` returns once
// `finished(stopped)` holds. It is read under the kit's hand-over lock, so whatever it reads is
// changed inside `handOver`, which wakes the waiters.
void waitForHandOver(const std::function<bool(bool stopped)>& finished);
void handOver(const std::function<void()>& change);

// Ends the kit's work for good: transfers are cancelled, hand-overs end, and running operations
// are given at most `grace` to finish before the caller goes on without them.
void stopKitWork(std::chrono::milliseconds grace);
bool isKitStopped();
// Lets the kit work again after a stop (a test goes on after quitting the kit).
void resumeKitWork();

}  // namespace wharfside::kit
