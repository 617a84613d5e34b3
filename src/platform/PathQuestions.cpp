#include "platform/PathQuestions.h"

#include <QObject>

#include "platform/DiskQuestions.h"

namespace wharfside::platform {

namespace {

class DiskPathQuestions final : public PathQuestions {
  public:
    void ask(QObject* context, std::function<Answer()> question, int deadlineMilliseconds,
             std::function<void()> overdue) override {
        // Once overdue, the caller has said the path does not answer: a late answer would act on a
        // click the user has given up on.
        auto late = std::make_shared<bool>(false);
        // A question without `overdue` has no deadline (a move across file systems takes as long
        // as the file does): its answer is never given up on.
        std::function<void()> giveUp;
        if (overdue)
            giveUp = [late, overdue = std::move(overdue)] {
                *late = true;
                overdue();
            };
        askDisk<Answer>(
            context, std::move(question),
            [late](Answer answer) {
                if (!*late && answer) answer();
            },
            deadlineMilliseconds, std::move(giveUp));
    }
};

}  // namespace

namespace {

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
    static DiskPathQuestions questions;
    return questions;
}

}  // namespace wharfside::platform
