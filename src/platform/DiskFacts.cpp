#include "platform/DiskFacts.h"

#include <algorithm>

namespace wharfside::platform {

namespace {

struct Learning {
    PathQuestions& questions;
    QPointer<QObject> context;
    bool hasContext = false;
    std::chrono::steady_clock::time_point until;
    std::function<void(DiskFacts&)> work;
    std::function<void(const std::string&)> unanswered;
    DiskFacts facts;
    bool ended = false;
};

void attempt(const std::shared_ptr<Learning>& learning) {
    if (learning->ended || (learning->hasContext && !learning->context)) return;
    try {
        learning->work(learning->facts);
        learning->ended = true;
        return;
    } catch (DiskFacts::Needed& needed) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            learning->until - std::chrono::steady_clock::now());
        const int deadline = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 1));
        const std::string about = needed.about;
        learning->questions.ask(
            learning->context, {needed.about, needed.key}, std::move(needed.look),
            [learning, key = needed.key](const PathQuestions::Found& found) {
                if (learning->ended) return;
                learning->facts.learn(key, found);
                attempt(learning);
            },
            deadline,
            [learning, about] {
                if (std::exchange(learning->ended, true)) return;
                learning->unanswered(about);
            });
    }
}

}  // namespace

void runLearning(PathQuestions& questions, QObject* context, std::chrono::milliseconds deadline,
                 std::function<void(DiskFacts&)> work,
                 std::function<void(const std::string& path)> unanswered) {
    auto learning = std::make_shared<Learning>(Learning{questions,
                                                        context,
                                                        context != nullptr,
                                                        std::chrono::steady_clock::now() + deadline,
                                                        std::move(work),
                                                        std::move(unanswered),
                                                        {},
                                                        false});
    attempt(learning);
}

}  // namespace wharfside::platform
