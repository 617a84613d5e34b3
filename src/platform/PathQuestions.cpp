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
        askDisk<Answer>(
            context, std::move(question),
            [late](Answer answer) {
                if (!*late && answer) answer();
            },
            deadlineMilliseconds,
            [late, overdue = std::move(overdue)] {
                *late = true;
                if (overdue) overdue();
            });
    }
};

}  // namespace

PathQuestions& PathQuestions::disk() {
    static DiskPathQuestions questions;
    return questions;
}

}  // namespace wharfside::platform
