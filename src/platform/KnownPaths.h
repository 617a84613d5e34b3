#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/PathState.h"
#include "platform/Scheduler.h"

namespace wharfside::platform {

class PathQuestions;

// What the views know of users' paths without the main thread ever looking at one: each read gives
// what a question thread last learnt and, when that is unknown or old, asks again, never waiting.
// A path whose disk does not answer within the deadline is known as not answering and is asked
// again later, once the question it hangs in has ended, so that a hung disk holds one question
// thread per path at most. Main thread.
class KnownPaths : public QObject {
    Q_OBJECT

  public:
    // How long what was learnt stands before a read asks again, unless told otherwise.
    static constexpr double kFreshSeconds = 2.0;
    // How often a path that did not answer is looked at again.
    static constexpr double kRetrySeconds = 5.0;
    // Paths kept at most; those not asked about for longest go first.
    static constexpr std::size_t kCountLimit = 4096;

    KnownPaths(PathQuestions& questions, Scheduler& scheduler, double freshSeconds = kFreshSeconds,
               QObject* parent = nullptr);
    ~KnownPaths() override;

    // The instance the application installed, or one on the disk and the main loop.
    static KnownPaths& shared();
    static void setShared(KnownPaths* paths);

    PathState state(const std::string& path);
    bool isFolder(const std::string& path) { return state(path) == PathState::folder; }
    bool isThere(const std::string& path) {
        const PathState known = state(path);
        return known == PathState::folder || known == PathState::file;
    }

    // What a question thread finds at `path`. Any thread.
    static PathState look(const std::string& path);

  signals:
    // What is known of `path` changed.
    void learnt(const QString& path);

  private:
    struct Entry {
        PathState state = PathState::unknown;
        double learntAt = 0;
        double readAt = 0;
        // Alive while a question about the path is out, answered or not.
        std::weak_ptr<void> question;
        Scheduler::Task retry;
    };

    void ask(const std::string& path, Entry& entry);
    void settle(const std::string& path, PathState state);
    void retryLater(const std::string& path);
    void forgetOldest();

    PathQuestions& questions_;
    Scheduler& scheduler_;
    double freshSeconds_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace wharfside::platform
