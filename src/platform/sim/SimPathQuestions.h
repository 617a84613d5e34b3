#pragma once

#include <QObject>
#include <QPointer>
#include <utility>
#include <vector>

#include "platform/PathQuestions.h"

namespace wharfside::platform {

// Questions about paths answered on the calling thread at once, as a disk that answers does; held
// back while `setHeld` says so, as a hung disk holds them, until the test answers them or lets
// their deadline pass.
class SimPathQuestions final : public PathQuestions {
  public:
    void ask(QObject* context, std::function<Answer()> question, int deadlineMilliseconds,
             std::function<void()> overdue) override {
        (void)deadlineMilliseconds;
        ++asked_;
        Held held{QPointer<QObject>(context), context != nullptr, std::move(question), std::move(overdue)};
        if (held_) {
            pending_.push_back(std::move(held));
            return;
        }
        run(held);
    }

    void setHeld(bool held) { held_ = held; }
    std::size_t heldCount() const { return pending_.size(); }
    int askedCount() const { return asked_; }
    // The held questions are answered now.
    void answerHeld() {
        for (auto& held : std::exchange(pending_, {})) run(held);
    }
    // The held questions' deadlines pass: their callers are told the path does not answer, and
    // they stay unanswered.
    void passDeadline() {
        for (auto& held : std::exchange(pending_, {}))
            if (held.overdue && (!held.hasContext || held.context)) held.overdue();
    }

  private:
    struct Held {
        QPointer<QObject> context;
        bool hasContext;
        std::function<Answer()> question;
        std::function<void()> overdue;
    };
    static void run(Held& held) {
        const Answer answer = held.question();
        if (answer && (!held.hasContext || held.context)) answer();
    }

    bool held_ = false;
    int asked_ = 0;
    std::vector<Held> pending_;
};

}  // namespace wharfside::platform
