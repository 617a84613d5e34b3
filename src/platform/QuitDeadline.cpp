#include "platform/QuitDeadline.h"

#include <pthread.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/DiskQuestions.h"
#include "platform/FileReaders.h"
#include "platform/Log.h"
#include "platform/ReleasedAtForcedEnd.h"

namespace wharfside::platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

struct QuitWatch {
    std::mutex mutex;
    std::condition_variable changed;
    bool begun = false;
    bool saved = false;
    bool ended = false;
    QuitDeadline::Bounds bounds;
    SteadyClock::time_point start;
    // Saves under way, the first of them since when, and when the last one ended.
    int saving = 0;
    SteadyClock::time_point savingSince;
    SteadyClock::time_point lastSaveEnd;
    // The main thread's processor time, when it was last looked at and how much it was then, and
    // when the main thread last worked.
    std::optional<clockid_t> mainThreadClock;
    SteadyClock::time_point lookedAt;
    std::chrono::nanoseconds workDone{0};
    SteadyClock::time_point lastWork;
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
// stays on the screen while threads held in a file system keep the process, and what tells other
// processes that we run is let go, so that a later start takes the profile at once.
[[noreturn]] void endNow(int socket, int status) {
    if (socket >= 0) ::shutdown(socket, SHUT_RDWR);
    ReleasedAtForcedEnd::releaseAll();
    std::fflush(nullptr);
    ::_exit(status);
}

std::chrono::nanoseconds processorTime(clockid_t clock) {
    timespec time{};
    if (::clock_gettime(clock, &time) != 0) return {};
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// Notes when the main thread last worked, by the share of a processor it used since the last look:
// a tenth or more is work even on a loaded machine, while one held in a file call or waiting for a
// thread uses none, and one that polls next to none.
void lookAtMainThread(QuitWatch& watch, SteadyClock::time_point now) {
    if (!watch.mainThreadClock) return;
    const auto interval = now - watch.lookedAt;
    if (interval < std::chrono::milliseconds(100)) return;
    const auto done = processorTime(*watch.mainThreadClock);
    if ((done - watch.workDone) * 10 >= interval) watch.lastWork = now;
    watch.workDone = done;
    watch.lookedAt = now;
}

// Whether the process is to end now.
bool quitOverdue(const QuitWatch& watch, SteadyClock::time_point now) {
    const auto& bounds = watch.bounds;
    // A save under way when the quit came has the longest bound from the quit's start.
    if (watch.saving > 0) return now - std::max(watch.start, watch.savingSince) >= bounds.longestBusy;
    const auto since = std::max(watch.start, watch.lastSaveEnd);
    if (!watch.saved) {
        if (now - since >= bounds.longestBusy) return true;
        return now - std::max(since, watch.lastWork) >= bounds.longest;
    }
    const auto elapsed = now - since;
    if (elapsed >= bounds.longest) return true;
    return elapsed >= bounds.withDiskWorkLeft && workLeftOnDisks() > 0;
}

void watchQuit() {
    auto& watch = quitWatch();
    std::unique_lock lock(watch.mutex);
    for (;;) {
        // Looked at again every tenth of a second: the work under way is a count, not an event.
        watch.changed.wait_for(lock, std::chrono::milliseconds(100));
        if (watch.ended) return;
        const auto now = SteadyClock::now();
        lookAtMainThread(watch, now);
        if (quitOverdue(watch, now)) {
            // Whatever the main thread waits for, the written files are whole (a save given up leaves
            // the file it was to replace as it was): end here, as an ended quit does.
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
    watch.lookedAt = watch.start;
    if (watch.mainThreadClock) watch.workDone = processorTime(*watch.mainThreadClock);
    std::thread(watchQuit).detach();
}

void QuitDeadline::setBounds(Bounds bounds) {
    auto& watch = quitWatch();
    std::lock_guard lock(watch.mutex);
    watch.bounds = bounds;
}

void QuitDeadline::saved() {
    auto& watch = quitWatch();
    std::lock_guard lock(watch.mutex);
    watch.saved = true;
    watch.lastSaveEnd = SteadyClock::now();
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

QuitDeadline::Saving::Saving() {
    auto& watch = quitWatch();
    std::lock_guard lock(watch.mutex);
    if (watch.saving++ == 0) watch.savingSince = SteadyClock::now();
}

QuitDeadline::Saving::~Saving() {
    auto& watch = quitWatch();
    std::lock_guard lock(watch.mutex);
    if (--watch.saving == 0) watch.lastSaveEnd = SteadyClock::now();
    watch.changed.notify_all();
}

QuitDeadline::EndOfMain::EndOfMain() {
    clockid_t clock{};
    if (::pthread_getcpuclockid(::pthread_self(), &clock) != 0) return;
    auto& watch = quitWatch();
    std::lock_guard lock(watch.mutex);
    watch.mainThreadClock = clock;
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
