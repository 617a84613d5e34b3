#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

class QObject;

namespace wharfside::platform {

// What a question to the disk is about: the path it looks at, whose volume decides where it waits,
// and, where callers may share one answer, the name of the question: one asked while another of the
// same name is still out joins it (a second click on an item whose disk is slow holds no second
// thread), instead of asking again.
struct PathQuestion {
    std::string path;
    std::string join = {};
};

// Where clicks, drops and trackers ask about paths (whether one is there, what it is, what its
// entry says) without the main thread ever waiting on it: a path may lie on a hung network folder
// or removable media that stopped answering. It is the one road from the main thread to a user's
// path. The desktop's asks the disk question threads of the path's volume (platform/DiskQuestions.h);
// tests answer at once or hold a question back.
class PathQuestions {
  public:
    virtual ~PathQuestions() = default;

    // What a question found, made on its own thread; given to every caller it answers.
    using Found = std::shared_ptr<const void>;
    // Runs `look` away from the main thread (it makes system calls and plain values only) and hands
    // what it found to `done` on the main thread; when nothing came `deadlineMilliseconds` after the
    // question, `overdue` runs once first on the main thread, and what is found, should it still
    // come, is dropped for this caller. Nothing runs once `context` is gone. A deadline of 0 without
    // `overdue` waits as long as the work takes (a move across file systems). Main thread.
    virtual void ask(QObject* context, const PathQuestion& about, std::function<Found()> look,
                     std::function<void(const Found&)> done, int deadlineMilliseconds,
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
// the main thread. Questions join by their name and the type of what they find.
template <class T>
void askAboutPath(PathQuestions& questions, QObject* context, PathQuestion about, std::function<T()> look,
                  std::function<void(T)> done, std::function<void()> overdue,
                  int deadlineMilliseconds = kPathDeadlineMilliseconds) {
    if (!about.join.empty()) about.join = std::string(typeid(T).name()) + '\n' + about.join;
    questions.ask(
        context, about,
        [look = std::move(look)]() -> PathQuestions::Found { return std::make_shared<const T>(look()); },
        [done = std::move(done)](const PathQuestions::Found& found) {
            done(*static_cast<const T*>(found.get()));
        },
        deadlineMilliseconds, std::move(overdue));
}

// A question about `path` that joins one of the same `kind` still out for it.
inline PathQuestion joining(const std::string& kind, const std::string& path) {
    return {path, kind + ':' + path};
}

}  // namespace wharfside::platform
