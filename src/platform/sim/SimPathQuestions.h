#pragma once

#include <QObject>
#include <QPointer>
#include <string>
#include <utility>
#include <vector>

#include "platform/MainThreadFileCalls.h"
#include "platform/PathQuestions.h"

namespace wharfside::platform {

// Questions about paths answered on the calling thread at once, as a disk that answers does; held
// back while `setHeld` says so, as a hung disk holds them, until the test answers them or lets
// their deadline pass. Joined questions are asked once each all the same: a disk that answers at once
// has nothing out to join.
class SimPathQuestions final : public PathQuestions {
  public:
    void ask(QObject* context, const PathQuestion& about, std::function<Found()> look,
             std::function<void(const Found&)> done, int deadlineMilliseconds,
             std::function<void()> overdue) override {
        (void)deadlineMilliseconds;
        ++asked_;
        askedAbout_.push_back(about.path);
        Held held{QPointer<QObject>(context), context != nullptr, std::move(look), std::move(done),
                  std::move(overdue)};
        if (held_) {
            pending_.push_back(std::move(held));
            return;
        }
        run(held);
    }

    void setHeld(bool held) { held_ = held; }
    std::size_t heldCount() const { return pending_.size(); }
    int askedCount() const { return asked_; }
    // The paths of the questions asked, in order.
    const std::vector<std::string>& askedAbout() const { return askedAbout_; }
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
        std::function<Found()> look;
        std::function<void(const Found&)> done;
        std::function<void()> overdue;
    };
    static void run(Held& held) {
        Found found;
        {
            const MainThreadFileCalls::AnsweringForTheGateway answering;
            found = held.look();
            held.look = nullptr;
        }
        if (!held.hasContext || held.context) held.done(found);
    }

    bool held_ = false;
    int asked_ = 0;
    std::vector<std::string> askedAbout_;
    std::vector<Held> pending_;
};

}  // namespace wharfside::platform
