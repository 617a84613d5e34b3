#include "platform/DiskQuestions.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/VisibleName.h"

namespace wharfside::platform {

namespace {

struct QuestionThreads {
    explicit QuestionThreads(int limit) : limit(limit) {}
    const int limit;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    int threads = 0;
    int idle = 0;
};

// Never destroyed: a thread left on a hung disk may still reach them while the process ends.
QuestionThreads& questionThreads() {
    static auto* const threads = new QuestionThreads(kDiskQuestionThreads);
    return *threads;
}
QuestionThreads& pathWorkThreads() {
    static auto* const threads = new QuestionThreads(kPathWorkThreads);
    return *threads;
}

struct Answering {
    std::mutex mutex;
    // Cleared as the program quits: from then on no thread of ours hands the main thread anything.
    bool answering = true;
    bool watchingQuit = false;
};
Answering& answering() {
    static auto* const state = new Answering;
    return *state;
}

std::atomic<int>& workUnderWay() {
    static auto* const count = new std::atomic<int>(0);
    return *count;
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
        {
            const DiskWorkUnderWay underWay;
            job();
            job = nullptr;
        }
        lock.lock();
    }
}

// The first work, handed in on the main thread once the application exists, ties the answers to
// its life.
void watchQuit() {
    auto& state = answering();
    std::lock_guard lock(state.mutex);
    if (state.watchingQuit) return;
    auto* application = QCoreApplication::instance();
    if (!application) return;
    state.watchingQuit = true;
    const auto stopAnswering = [] {
        auto& quitting = answering();
        std::lock_guard lock(quitting.mutex);
        quitting.answering = false;
    };
    QObject::connect(application, &QCoreApplication::aboutToQuit, application, stopAnswering);
    QObject::connect(application, &QObject::destroyed, stopAnswering);
}

void runOn(QuestionThreads& pool, std::function<void()> job) {
    watchQuit();
    std::lock_guard lock(pool.mutex);
    pool.queue.push_back(std::move(job));
    pool.wake.notify_one();
    // A thread held by a hung path answers nothing else: the queue gets another while there is room.
    if (pool.idle < static_cast<int>(pool.queue.size()) && pool.threads < pool.limit) {
        ++pool.threads;
        std::thread([&pool] { serve(pool); }).detach();
    }
}

}  // namespace

DiskWorkUnderWay::DiskWorkUnderWay() {
    ++workUnderWay();
}

DiskWorkUnderWay::~DiskWorkUnderWay() {
    --workUnderWay();
}

int diskWorkUnderWay() {
    return workUnderWay().load();
}

void runDiskQuestion(std::function<void()> job) {
    runOn(questionThreads(), std::move(job));
}

void runPathWork(std::function<void()> job) {
    runOn(pathWorkThreads(), std::move(job));
}

std::string diskDoesNotAnswer(const std::filesystem::path& path) {
    return "The disk of " + visibleName(path.string()) + " does not answer.";
}

bool answerOnMainThread(std::function<void()> answer) {
    auto& state = answering();
    // Held while the answer is queued, so the application cannot be quitting meanwhile.
    std::lock_guard lock(state.mutex);
    auto* application = QCoreApplication::instance();
    if (!state.answering || !application) return false;
    QMetaObject::invokeMethod(application, std::move(answer), Qt::QueuedConnection);
    return true;
}

}  // namespace wharfside::platform
