#include "platform/QuitDeadline.h"

#include <sys/socket.h>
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

using SteadyClock = std::chrono::steady_clock;

struct QuitWatch {
    std::mutex mutex;
    std::condition_variable changed;
    bool begun = false;
    bool saved = false;
    bool ended = false;
    SteadyClock::time_point start;
    std::function<void()> takeDown;
    int socket = -1;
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

// Ends the process now, with `status`: the display connection is shut first, so that no window of ours
// stays on the screen while threads held in a file system keep the process.
[[noreturn]] void endNow(int socket, int status) {
    if (socket >= 0) ::shutdown(socket, SHUT_RDWR);
    std::fflush(nullptr);
    ::_exit(status);
}

// Whether the process is to end now, `elapsed` into the quit.
bool quitOverdue(const QuitWatch& watch, SteadyClock::duration elapsed) {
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
        if (quitOverdue(watch, SteadyClock::now() - watch.start)) {
            // Whatever the main thread waits for, the written files are whole: end here, as an ended
            // quit does.
            endNow(watch.socket, 0);
        }
    }
}

}  // namespace

void QuitDeadline::begin() {
    auto& watch = quitWatch();
    std::lock_guard lock(watch.mutex);
    if (watch.begun) return;
    watch.begun = true;
    watch.start = SteadyClock::now();
    std::thread(watchQuit).detach();
}

void QuitDeadline::saved() {
    auto& watch = quitWatch();
    std::lock_guard lock(watch.mutex);
    watch.saved = true;
    watch.changed.notify_all();
}

void QuitDeadline::setDisplay(std::function<void()> takeDown, int socket) {
    auto& watch = quitWatch();
    std::lock_guard lock(watch.mutex);
    watch.takeDown = std::move(takeDown);
    watch.socket = socket;
}

void QuitDeadline::takeWindowsDown() {
    std::function<void()> takeDown;
    {
        auto& watch = quitWatch();
        std::lock_guard lock(watch.mutex);
        takeDown = watch.takeDown;
    }
    if (takeDown) takeDown();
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
    // The application object, gone by now, closed the display connection itself.
    endNow(-1, status_);
}

}  // namespace wharfside::platform
