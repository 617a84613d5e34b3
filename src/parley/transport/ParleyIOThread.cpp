/*
 * Runs one epoll loop on a detached thread that serves two sources in turn: descriptor events,
 * passed to the handler kept under the descriptor's number, and work posted by other threads.
 * Posting appends to a list under a lock and writes to an eventfd, which ends the epoll wait.
 * Watching and unwatching take no lock, because the handler table belongs to the loop's thread.
 */
#include "parley/transport/ParleyIOThread.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace wharfside::parley {

ParleyIOThread& ParleyIOThread::shared() {
    // Never destroyed: connections may still be closed from other threads while the process ends.
    static auto* thread = new ParleyIOThread;
    return *thread;
}

ParleyIOThread::ParleyIOThread() {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epoll_ < 0 || wake_ < 0) throw std::system_error(errno, std::generic_category(), "Parley I/O thread");
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wake_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
    std::promise<std::thread::id> started;
    auto id = started.get_future();
    std::thread([this, &started] {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        started.set_value(std::this_thread::get_id());
        loop();
    }).detach();
    // Waiting here sets the id before shared() hands the thread out, so isCurrent() is right from
    // the first work posted.
    threadID_ = id.get();
}

void ParleyIOThread::post(std::function<void()> work) {
    {
        std::lock_guard guard(lock_);
        posted_.push_back(std::move(work));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
}

void ParleyIOThread::watch(int descriptor, std::uint32_t events, Handler handler) {
    handlers_[descriptor] = std::make_shared<Handler>(std::move(handler));
    epoll_event event{};
    event.events = events;
    event.data.fd = descriptor;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, descriptor, &event);
}

void ParleyIOThread::change(int descriptor, std::uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.fd = descriptor;
    epoll_ctl(epoll_, EPOLL_CTL_MOD, descriptor, &event);
}

// Has to come before the descriptor is closed: the kernel may reuse the number, and handlers_ is
// keyed by it.
void ParleyIOThread::unwatch(int descriptor) {
    epoll_ctl(epoll_, EPOLL_CTL_DEL, descriptor, nullptr);
    handlers_.erase(descriptor);
}

void ParleyIOThread::loop() {
    epoll_event events[64];
    for (;;) {
        const int count = epoll_wait(epoll_, events, 64, -1);
        for (int index = 0; index < count; ++index) {
            const int descriptor = events[index].data.fd;
            if (descriptor == wake_) {
                std::uint64_t ignored = 0;
                // The read sets the counter to zero, however many posts raised it. It comes before
                // the swap below, so work posted after the swap leaves the eventfd readable and
                // the next wait returns at once.
                [[maybe_unused]] const auto read = ::read(wake_, &ignored, sizeof ignored);
                continue;
            }
            // A handler may unwatch itself or others; a descriptor unwatched earlier in this round is
            // skipped, and the handler stays alive while it runs.
            const auto found = handlers_.find(descriptor);
            if (found == handlers_.end()) continue;
            const auto handler = found->second;
            (*handler)(events[index].events);
        }
        std::vector<std::function<void()>> work;
        {
            std::lock_guard guard(lock_);
            work.swap(posted_);
        }
        // Items run without the lock, so one may post again; what it posts runs in the next round.
        for (auto& item : work) item();
    }
}

}  // namespace wharfside::parley
