#pragma once

#include <functional>

namespace wharfside::platform::MainQueue {

// Runs work on the thread of the application's event loop, after the current event is handled.
// Needs a running QCoreApplication.
void async(std::function<void()> work);
// Runs work on the main thread once the delay (seconds) has passed.
void asyncAfter(double seconds, std::function<void()> work);
bool isMainThread();

}  // namespace wharfside::platform::MainQueue
