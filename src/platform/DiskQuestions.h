#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <utility>

namespace wharfside::platform {

// Questions to the disk that may never be answered: a path on a hung network folder, removable
// media that went to sleep, a stopped FUSE daemon. Each is asked on a thread of a small set of our
// own (at most `kDiskQuestionThreads`, made when needed, ended after a minute idle) and answered on
// the main thread, so that no click, drop or start waits on a path. Nothing ever waits for a
// question: one still open when the program quits is left with its thread, which ends with the
// process; its answer is then dropped. The asked work therefore makes system calls and uses plain
// values only (no Qt object, nothing the main thread owns).
inline constexpr int kDiskQuestionThreads = 4;

// Runs `job` on a question thread. Any thread.
void runDiskQuestion(std::function<void()> job);
// Hands `answer` to the main thread, unless the program is quitting; whether it will run there.
// Any thread.
bool answerOnMainThread(std::function<void()> answer);

// Asks `work` on a question thread and hands what it gave to `done` on the main thread. When
// `overdue` is given and no answer came `deadlineMilliseconds` after the question, `overdue` runs
// once first (the answer still follows when it comes; callers that gave up ignore it). Neither runs
// once `context` is gone. Main thread.
template <class T>
void askDisk(QObject* context, std::function<T()> work, std::function<void(T)> done,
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
    runDiskQuestion([work = std::move(work), question, receiver, hasContext]() mutable {
        auto answer = std::make_shared<T>(work());
        answerOnMainThread([question, receiver, hasContext, answer] {
            question->answered = true;
            if (!hasContext || receiver) question->done(std::move(*answer));
        });
    });
}

}  // namespace wharfside::platform
