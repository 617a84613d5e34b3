#include "KitTasks.h"

#include "platform/MainQueue.h"

namespace wharfside::kit {

void runOnMainThread(const std::function<void()>& work) {
    if (platform::MainQueue::isMainThread()) {
        work();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    platform::MainQueue::async([done, &work] {
        try {
            work();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    finished.get();
}

}  // namespace wharfside::kit
