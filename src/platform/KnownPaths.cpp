/*
 * Answers from memory what is at a path and has the disk looked at elsewhere. A read through
 * `state` returns the last answer and, when that is due, starts a question through `ask`; `settle`
 * stores the result and signals a change, and a question that timed out is repeated by a timer
 * from `retryLater`. Callbacks carry the path and look the entry up again, because it may have
 * been forgotten meanwhile.
 */
#include "platform/KnownPaths.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/FileCallPath.h"
#include "platform/PathQuestions.h"

namespace wharfside::platform {

namespace {

// Not owned: whoever installs an instance keeps it alive, and its destructor clears this pointer.
KnownPaths*& installed() {
    static KnownPaths* paths = nullptr;
    return paths;
}

}  // namespace

KnownPaths::KnownPaths(PathQuestions& questions, Scheduler& scheduler, double freshSeconds, QObject* parent)
    : QObject(parent), questions_(questions), scheduler_(scheduler), freshSeconds_(freshSeconds) {}

KnownPaths::~KnownPaths() {
    // The timers' callbacks hold `this`.
    for (auto& [path, entry] : entries_) entry.retry.cancel();
    if (installed() == this) installed() = nullptr;
}

KnownPaths& KnownPaths::shared() {
    if (KnownPaths* paths = installed()) return *paths;
    // Made only when the program installed none, and never released: answers may still arrive.
    static auto* const fallback = new KnownPaths(PathQuestions::shared(), Scheduler::main());
    return *fallback;
}

void KnownPaths::setShared(KnownPaths* paths) {
    installed() = paths;
}

// Uses no member, so it can run beside the main thread. Whatever is no folder counts as a file,
// and a path neither call can reach, for whatever reason, as missing.
PathState KnownPaths::look(const std::string& path) {
    if (path.empty()) return PathState::missing;
    struct stat status {};
    if (::stat(fileCallPath(path), &status) == 0)
        return S_ISDIR(status.st_mode) ? PathState::folder : PathState::file;
    // A dangling link is an entry all the same, though no folder.
    return ::lstat(fileCallPath(path), &status) == 0 ? PathState::file : PathState::missing;
}

PathState KnownPaths::state(const std::string& path) {
    if (path.empty()) return PathState::missing;
    // Room is made before the new entry exists, so that it cannot be dropped itself while `entry`
    // refers to it.
    if (!entries_.contains(path) && entries_.size() >= kCountLimit) forgetOldest();
    Entry& entry = entries_[path];
    const double now = scheduler_.uptime();
    entry.readAt = now;
    // A path that does not answer is asked again by its own timer, not by every redraw.
    const bool due = entry.state == PathState::unknown ||
                     (entry.state != PathState::notAnswering && now - entry.learntAt >= freshSeconds_);
    // With 2 seconds of freshness, an answer learnt at 10.0 is returned as it is at 11.9 and asked
    // for again at 12.0. The old state stands until the new answer arrives.
    if (due && entry.question.expired()) ask(path, entry);
    return entry.state;
}

void KnownPaths::ask(const std::string& path, Entry& entry) {
    // Only the question's callable keeps this token; the entry watches it weakly. It expires when
    // that callable is destroyed, which for a hung disk can be long after the deadline.
    auto question = std::make_shared<bool>(true);
    entry.question = question;
    askAboutPath<PathState>(
        questions_, this, {path},
        [path, question] {
            (void)question;
            return look(path);
        },
        [this, path](PathState found) { settle(path, found); },
        [this, path] {
            settle(path, PathState::notAnswering);
            retryLater(path);
        });
}

void KnownPaths::settle(const std::string& path, PathState state) {
    const auto found = entries_.find(path);
    if (found == entries_.end()) return;
    Entry& entry = found->second;
    // An unchanged answer counts as fresh again but sends no signal. The signal comes last, as a
    // slot may call `state` and so have entries dropped.
    entry.learntAt = scheduler_.uptime();
    if (std::exchange(entry.state, state) != state) emit learnt(QString::fromStdString(path));
}

void KnownPaths::retryLater(const std::string& path) {
    const auto found = entries_.find(path);
    if (found == entries_.end()) return;
    found->second.retry.cancel();
    found->second.retry = scheduler_.schedule(kRetrySeconds, [this, path] {
        const auto again = entries_.find(path);
        if (again == entries_.end()) return;
        // Still hung in the last question: asking again would hold another thread on the same disk.
        if (!again->second.question.expired()) return retryLater(path);
        ask(path, again->second);
    });
}

void KnownPaths::forgetOldest() {
    std::vector<std::pair<double, std::string>> idle;
    for (const auto& [path, entry] : entries_)
        if (entry.question.expired()) idle.emplace_back(entry.readAt, path);
    // Longest unread first, and up to 1024 go at once, so that not every new path beyond the limit
    // brings a sort. Paths with a question out are kept: forgetting one would allow a second
    // question about it.
    std::sort(idle.begin(), idle.end());
    for (std::size_t i = 0; i < idle.size() && i < kCountLimit / 4; ++i) {
        entries_[idle[i].second].retry.cancel();
        entries_.erase(idle[i].second);
    }
}

}  // namespace wharfside::platform
