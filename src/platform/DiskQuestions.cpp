#include "platform/DiskQuestions.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace wharfside::platform {

namespace {

struct QuestionThreads {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    int threads = 0;
    int idle = 0;
    // Cleared as the program quits: from then on no question thread touches Qt.
    bool answering = true;
    bool watchingQuit = false;
};

// Never destroyed: a thread left on a hung disk may still reach it while the process ends.
QuestionThreads& questionThreads() {
    static auto* const threads = new QuestionThreads;
    return *threads;
}

constexpr auto kIdleLifetime = std::chrono::seconds(60);

void serve(QuestionThreads& pool) {
    std::unique_lock lock(pool.mutex);
    for (;;) {
        ++pool.idle;
        const bool woken = pool.wake.wait_for(lock, kIdleLifetime, [&] { return !pool.queue.empty(); });
        --pool.idle;
        if (!woken) {
            --pool.threads;
            return;
        }
        auto job = std::move(pool.queue.front());
        pool.queue.pop_front();
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
    }
}

// The first question, asked on the main thread once the application exists, ties the answers to
// its life.
void watchQuit(QuestionThreads& pool) {
    auto* application = QCoreApplication::instance();
    if (!application) return;
    pool.watchingQuit = true;
    const auto stopAnswering = [] {
        auto& threads = questionThreads();
        std::lock_guard lock(threads.mutex);
        threads.answering = false;
    };
    QObject::connect(application, &QCoreApplication::aboutToQuit, application, stopAnswering);
    QObject::connect(application, &QObject::destroyed, stopAnswering);
}

}  // namespace

void runDiskQuestion(std::function<void()> job) {
    auto& pool = questionThreads();
    std::lock_guard lock(pool.mutex);
    if (!pool.watchingQuit) watchQuit(pool);
    pool.queue.push_back(std::move(job));
    pool.wake.notify_one();
    // A thread held by a hung path answers nothing else: the queue gets another while there is room.
    if (pool.idle < static_cast<int>(pool.queue.size()) && pool.threads < kDiskQuestionThreads) {
        ++pool.threads;
        std::thread([&pool] { serve(pool); }).detach();
    }
}

bool answerOnMainThread(std::function<void()> answer) {
    auto& pool = questionThreads();
    // Held while the answer is queued, so the application cannot be quitting meanwhile.
    std::lock_guard lock(pool.mutex);
    auto* application = QCoreApplication::instance();
    if (!pool.answering || !application) return false;
    QMetaObject::invokeMethod(application, std::move(answer), Qt::QueuedConnection);
    return true;
}

}  // namespace wharfside::platform
