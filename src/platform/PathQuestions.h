#pragma once

#include <functional>
#include <memory>
#include <utility>

class QObject;

namespace wharfside::platform {

// Where clicks, drops and trackers ask about paths (whether one is there, what it is, what its
// entry says) without the main thread ever waiting on it: a path may lie on a hung network folder
// or removable media that stopped answering. The desktop's asks the disk question threads
// (platform/DiskQuestions.h); tests answer at once or hold a question back.
class PathQuestions {
  public:
    virtual ~PathQuestions() = default;

    // The answer to run on the main thread, made by the question on its own thread.
    using Answer = std::function<void()>;
    // Runs `question` away from the main thread (it makes system calls and plain values only) and
    // the answer it made on the main thread; when no answer came `deadlineMilliseconds` after the
    // question, `overdue` runs once first on the main thread, and the answer, should it still come,
    // is dropped. Nothing runs once `context` is gone. Main thread.
    virtual void ask(QObject* context, std::function<Answer()> question, int deadlineMilliseconds,
                     std::function<void()> overdue) = 0;

    // The disk's, for the desktop.
    static PathQuestions& disk();
    // The ones the program installed (test programs: a disk that answers at once), else the disk's.
    static PathQuestions& shared();
    static void setShared(PathQuestions* questions);
};

// How long a click or a drop waits for a path before it says the path does not answer.
inline constexpr int kPathDeadlineMilliseconds = 2000;

// The same with a typed result: `look` runs away from the main thread, `done` with what it gave on
// the main thread.
template <class T>
void askAboutPath(PathQuestions& questions, QObject* context, std::function<T()> look,
                  std::function<void(T)> done, std::function<void()> overdue,
                  int deadlineMilliseconds = kPathDeadlineMilliseconds) {
    questions.ask(
        context,
        [look = std::move(look), done = std::move(done)]() -> PathQuestions::Answer {
            auto found = std::make_shared<T>(look());
            return [done, found] { done(std::move(*found)); };
        },
        deadlineMilliseconds, std::move(overdue));
}

}  // namespace wharfside::platform
