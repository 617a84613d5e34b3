#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace wharfside::platform {

// Questions to the disk that may never be answered: a path on a hung network folder, removable
// media that went to sleep, a stopped FUSE daemon. Each is asked on a thread of our own and answered
// on the main thread, so that no click, drop or start waits on a path. Questions are queued by the
// volume (the mount) of the path they are about, each volume with threads of its own (at most
// `kDiskQuestionThreadsPerVolume`, made when needed, ended after a minute idle): a disk that stopped
// answering holds that many threads at most, and questions about other volumes never wait behind
// it. Nothing ever waits for a question: one still open when the program quits is left with its
// thread, which ends with the process; its answer is then dropped. The asked work therefore makes
// system calls and uses plain values only (no Qt object, nothing the main thread owns).
inline constexpr int kDiskQuestionThreadsPerVolume = 3;

// Work on users' paths that may take a while (a folder's listing, the links of the running
// applications, a package written to a folder the user chose) runs on a second set of such threads,
// queued by volume the same way (at most `kPathWorkThreadsPerVolume` each) and left the same way: no
// pool the program waits for as it quits (Qt's global one) ever holds it.
inline constexpr int kPathWorkThreadsPerVolume = 4;

// "The disk of <path> does not answer.", the path shown as `visibleName` shows it.
std::string diskDoesNotAnswer(const std::filesystem::path& path);

// Runs `job`, a question about `about` (a path: its volume chooses the queue), on a question thread.
// Any thread.
void runDiskQuestion(const std::string& about, std::function<void()> job);
// Runs `job`, work on `about`, on a path work thread. Any thread.
void runPathWork(const std::string& about, std::function<void()> job);

// The threads of the volume of `about` (held in a question or idle), and its questions waiting for one;
// for the program's own checks. Any thread.
struct VolumeQuestions {
    int threads = 0;
    int waiting = 0;
};
VolumeQuestions diskQuestionsOn(const std::string& about);

// Marks work on the disk under way on a thread of the program's own (the question and path work
// threads, the file readers, the trash's workers) for as long as it lives: such work may never end,
// and the process does not wait for it as it quits.
class DiskWorkUnderWay {
  public:
    DiskWorkUnderWay();
    ~DiskWorkUnderWay();
    DiskWorkUnderWay(const DiskWorkUnderWay&) = delete;
    DiskWorkUnderWay& operator=(const DiskWorkUnderWay&) = delete;
};
// How much such work is under way now. Any thread.
int diskWorkUnderWay();
// Hands `answer` to the main thread, unless the program is quitting; whether it will run there.
// Any thread.
bool answerOnMainThread(std::function<void()> answer);

// Asks `work` about `about` on a question thread and hands what it gave to `done` on the main
// thread. When `overdue` is given and no answer came `deadlineMilliseconds` after the question,
// `overdue` runs once first (the answer still follows when it comes; callers that gave up ignore it).
// Neither runs once `context` is gone. Main thread.
template <class T>
void askDisk(QObject* context, const std::string& about, std::function<T()> work, std::function<void(T)> done,
             int deadlineMilliseconds = 0, std::function<void()> overdue = {}) {
    struct Question {
        bool answered = false;
        std::function<void(T)> done;
        std::function<void()> overdue;
    };
    auto question = std::make_shared<Question>(Question{false, std::move(done), std::move(overdue)});
    const QPointer<QObject> receiver(context);
    const bool hasContext = context != nullptr;
    if (question->overdue)
        QTimer::singleShot(deadlineMilliseconds, context, [question, receiver, hasContext] {
            if (!question->answered && (!hasContext || receiver)) question->overdue();
        });
    runDiskQuestion(about, [work = std::move(work), question, receiver, hasContext]() mutable {
        auto answer = std::make_shared<T>(work());
        // What the work holds goes before the answer is seen: a caller that marks a question as out
        // by what it holds sees it ended with the answer.
        work = nullptr;
        answerOnMainThread([question, receiver, hasContext, answer] {
            question->answered = true;
            if (!hasContext || receiver) question->done(std::move(*answer));
        });
    });
}

// The answer of a question to the disk that a thread may wait for (a worker's, never the main
// thread's): see `askKeyed`.
template <class T>
class PendingDiskAnswer {
  public:
    struct State {
        std::mutex mutex;
        std::condition_variable answered;
        std::optional<T> answer;
        std::chrono::steady_clock::time_point asked = std::chrono::steady_clock::now();
    };
    explicit PendingDiskAnswer(std::shared_ptr<State> state) : state_(std::move(state)) {}
    // The answer, waited for until `deadline` at most, and no longer than `patience` after the
    // question was asked (one asked earlier by another that has not answered since does not answer
    // now either); none when it did not come in time.
    std::optional<T> waitUntil(std::chrono::steady_clock::time_point deadline,
                               std::chrono::milliseconds patience) const {
        std::unique_lock lock(state_->mutex);
        state_->answered.wait_until(lock, std::min(deadline, state_->asked + patience),
                                    [&] { return state_->answer.has_value(); });
        return state_->answer;
    }

  private:
    std::shared_ptr<State> state_;
};

// Asks `look`, a question about `about`, on a question thread. A question of the same `key` asked
// while one is still open shares that one's answer instead of asking again, so a disk that stopped
// answering holds one thread however often it is asked about; once it answered, the next question
// asks afresh. Any thread.
template <class T>
PendingDiskAnswer<T> askKeyed(const std::string& key, const std::string& about, std::function<T()> look) {
    using State = typename PendingDiskAnswer<T>::State;
    struct Open {
        std::mutex mutex;
        std::map<std::string, std::shared_ptr<State>> questions;
    };
    // Never destroyed: a thread on a hung disk may reach it as the process ends.
    static auto* const open = new Open;
    std::lock_guard lock(open->mutex);
    auto& slot = open->questions[key];
    if (!slot) {
        slot = std::make_shared<State>();
        runDiskQuestion(about, [state = slot, key, look = std::move(look)] {
            T found = look();
            {
                std::lock_guard openLock(open->mutex);
                if (const auto at = open->questions.find(key);
                    at != open->questions.end() && at->second == state)
                    open->questions.erase(at);
            }
            std::lock_guard answerLock(state->mutex);
            state->answer = std::move(found);
            state->answered.notify_all();
        });
    }
    return PendingDiskAnswer<T>(slot);
}

// Asks as `askKeyed` does and waits at most `deadline` for the answer; none when it did not come in
// time. Not on the main thread.
template <class T>
std::optional<T> askWithin(const std::string& key, const std::string& about,
                           std::chrono::milliseconds deadline, std::function<T()> look) {
    return askKeyed<T>(key, about, std::move(look))
        .waitUntil(std::chrono::steady_clock::now() + deadline, deadline);
}

}  // namespace wharfside::platform
