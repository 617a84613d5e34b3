#include "platform/QuitDeadline.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/DiskQuestions.h"
#include "platform/FileReaders.h"
#include "platform/Log.h"

namespace wharfside::platform {

namespace {

using Clock = std::chrono::steady_clock;

struct QuitWatch {
    std::mutex mutex;
    std::condition_variable changed;
    bool begun = false;
    bool saved = false;
    bool ended = false;
    Clock::time_point start;
};

// Never destroyed: the watch may look at it while the process ends.
QuitWatch& quitWatch() {
    static auto* const watch = new QuitWatch;
    return *watch;
}

// Work on a disk still under way on threads of the program's own.
int workLeftOnDisks() {
    return diskWorkUnderWay() + fileReadingsUnderWay();
}

// Whether the process is to end now, `elapsed` into the quit.
bool quitOverdue(const QuitWatch& watch, Clock::duration elapsed) {
    if (!watch.saved) return elapsed >= QuitDeadline::kLongestUnsavedQuit;
    if (elapsed >= QuitDeadline::kLongestQuit) return true;
    return elapsed >= QuitDeadline::kQuitWithDiskWorkLeft && workLeftOnDisks() > 0;
}

void watchQuit() {
    auto& watch = quitWatch();
    std::unique_lock lock(watch.mutex);
    for (;;) {
        // Looked at again every tenth of a second: the work under way is a count, not an event.
        watch.changed.wait_for(lock, std::chrono::milliseconds(100));
        if (watch.ended) return;
        if (quitOverdue(watch, Clock::now() - watch.start)) {
            // Whatever the main thread waits for, the written files are whole: end here, as an ended
            // quit does.
            std::fflush(nullptr);
            ::_exit(0);
        }
    }
}

}  // namespace

void QuitDeadline::begin() {
    auto& watch = quitWatch();
    std::lock_guard lock(watch.mutex);
    if (watch.begun) return;
    watch.begun = true;
    watch.start = Clock::now();
    std::thread(watchQuit).detach();
}

void QuitDeadline::saved() {
    auto& watch = quitWatch();
    std::lock_guard lock(watch.mutex);
    watch.saved = true;
    watch.changed.notify_all();
}

bool QuitDeadline::begun() {
    auto& watch = quitWatch();
    std::lock_guard lock(watch.mutex);
    return watch.begun;
}

QuitDeadline::EndOfMain::~EndOfMain() {
    {
        auto& watch = quitWatch();
        std::lock_guard lock(watch.mutex);
        watch.ended = true;
        watch.changed.notify_all();
    }
    if (workLeftOnDisks() == 0) return;
    Log("Quit").notice("Work on a disk that does not answer is still under way: the program ends without it");
    std::fflush(nullptr);
    ::_exit(status_);
}

}  // namespace wharfside::platform
