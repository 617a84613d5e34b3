#include "platform/DiskQuestions.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/VisibleName.h"
#include "platform/Volumes.h"

namespace wharfside::platform {

namespace {

// The threads of one volume and its questions waiting for one.
struct Lane {
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    int threads = 0;
    int idle = 0;
};

struct QuestionThreads {
    explicit QuestionThreads(int perVolume) : perVolume(perVolume) {}
    const int perVolume;
    std::mutex mutex;
    // By volume; a lane goes with its last thread.
    std::map<std::string, std::unique_ptr<Lane>> lanes;
};

// Never destroyed: a thread left on a hung disk may still reach them while the process ends.
QuestionThreads& questionThreads() {
    static auto* const threads = new QuestionThreads(kDiskQuestionThreadsPerVolume);
    return *threads;
}
QuestionThreads& pathWorkThreads() {
    static auto* const threads = new QuestionThreads(kPathWorkThreadsPerVolume);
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

void serve(QuestionThreads& pool, std::string volume, Lane& lane) {
    std::unique_lock lock(pool.mutex);
    for (;;) {
        ++lane.idle;
        const bool woken = lane.wake.wait_for(lock, kIdleLifetime, [&] { return !lane.queue.empty(); });
        --lane.idle;
        if (!woken) {
            if (--lane.threads == 0 && lane.queue.empty()) pool.lanes.erase(volume);
            return;
        }
        auto job = std::move(lane.queue.front());
        lane.queue.pop_front();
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

void runOn(QuestionThreads& pool, const std::string& about, std::function<void()> job) {
    watchQuit();
    const std::string volume = volumeOf(about);
    std::lock_guard lock(pool.mutex);
    auto& slot = pool.lanes[volume];
    if (!slot) slot = std::make_unique<Lane>();
    Lane& lane = *slot;
    lane.queue.push_back(std::move(job));
    lane.wake.notify_one();
    // A thread held by a hung path answers nothing else: the volume gets another while it has room.
    if (lane.idle < static_cast<int>(lane.queue.size()) && lane.threads < pool.perVolume) {
        ++lane.threads;
        std::thread([&pool, volume, &lane] { serve(pool, volume, lane); }).detach();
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

void runDiskQuestion(const std::string& about, std::function<void()> job) {
    runOn(questionThreads(), about, std::move(job));
}

void runPathWork(const std::string& about, std::function<void()> job) {
    runOn(pathWorkThreads(), about, std::move(job));
}

VolumeQuestions diskQuestionsOn(const std::string& about) {
    auto& pool = questionThreads();
    const std::string volume = volumeOf(about);
    std::lock_guard lock(pool.mutex);
    const auto found = pool.lanes.find(volume);
    if (found == pool.lanes.end()) return {};
    return {found->second->threads, static_cast<int>(found->second->queue.size())};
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
