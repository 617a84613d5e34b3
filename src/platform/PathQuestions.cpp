#include "platform/PathQuestions.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <map>
#include <vector>

#include "platform/DiskQuestions.h"

namespace wharfside::platform {

namespace {

// One question out, and everyone waiting for its answer. Main thread.
struct OpenQuestion {
    struct Waiter {
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void(const PathQuestions::Found&)> done;
        // Once overdue the caller has said the path does not answer: a late answer would act on a
        // click the user has given up on.
        bool gaveUp = false;
    };
    std::vector<std::shared_ptr<Waiter>> waiters;
};

class DiskPathQuestions final : public PathQuestions {
  public:
    void ask(QObject* context, const PathQuestion& about, std::function<Found()> look,
             std::function<void(const Found&)> done, int deadlineMilliseconds,
             std::function<void()> overdue) override {
        auto waiter = std::make_shared<OpenQuestion::Waiter>();
        waiter->context = context;
        waiter->hasContext = context != nullptr;
        waiter->done = std::move(done);
        // A question without `overdue` has no deadline: its answer is never given up on.
        if (overdue)
            QTimer::singleShot(deadlineMilliseconds, context, [waiter, overdue = std::move(overdue)] {
                if (!waiter->done || (waiter->hasContext && !waiter->context)) return;
                waiter->gaveUp = true;
                overdue();
            });
        if (!about.join.empty())
            if (const auto out = open_.find(about.join); out != open_.end()) {
                out->second->waiters.push_back(std::move(waiter));
                return;
            }
        auto question = std::make_shared<OpenQuestion>();
        question->waiters.push_back(std::move(waiter));
        if (!about.join.empty()) open_[about.join] = question;
        askDisk<Found>(
            nullptr, about.path, std::move(look), [this, question, join = about.join](Found found) {
                if (!join.empty())
                    if (const auto out = open_.find(join); out != open_.end() && out->second == question)
                        open_.erase(out);
                for (const auto& waiter : question->waiters) {
                    auto answer = std::exchange(waiter->done, nullptr);
                    if (!waiter->gaveUp && answer && (!waiter->hasContext || waiter->context)) answer(found);
                }
            });
    }

  private:
    // By name, while out.
    std::map<std::string, std::shared_ptr<OpenQuestion>> open_;
};

PathQuestions*& installedQuestions() {
    static PathQuestions* questions = nullptr;
    return questions;
}

}  // namespace

PathQuestions& PathQuestions::shared() {
    PathQuestions* questions = installedQuestions();
    return questions ? *questions : disk();
}

void PathQuestions::setShared(PathQuestions* questions) {
    installedQuestions() = questions;
}

PathQuestions& PathQuestions::disk() {
    // Never destroyed: answers may arrive as the program ends.
    static auto* const questions = new DiskPathQuestions;
    return *questions;
}

}  // namespace wharfside::platform
