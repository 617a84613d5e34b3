/*
 * Runs work on the Qt event loop through single-shot timers. A Task and its timer share one State,
 * and whichever comes first, the timeout or cancel, sets its finished flag, so the work runs at
 * most once.
 */
#include "Scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <limits>

namespace wharfside::platform {

void Scheduler::Task::cancel() {
    if (!state_ || state_->finished) return;
    // Set before the callback runs, so a cancel made from inside it returns at once.
    state_->finished = true;
    if (auto onCancel = std::move(state_->onCancel)) onCancel();
}

bool Scheduler::Task::isPending() const {
    return state_ && !state_->finished;
}

namespace {

class MainLoopScheduler final : public Scheduler {
  public:
    // uptime counts from here, which for main() is its first call.
    MainLoopScheduler() { clock_.start(); }

    Task schedule(double seconds, std::function<void()> work) override {
        auto state = std::make_shared<Task::State>();
        // Without an application the work is dropped and the task comes back already finished.
        auto* app = QCoreApplication::instance();
        if (!app) {
            state->finished = true;
            return Task(state);
        }
        // A Qt timer counts milliseconds in an int; nothing here waits that long.
        constexpr double kLongest = std::numeric_limits<int>::max();
        // 0.25 seconds give 250; NaN, infinity and negative delays give 0.
        const double milliseconds =
            std::isfinite(seconds) && seconds > 0 ? std::min(seconds * 1000, kLongest) : 0;
        auto* timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, state, work = std::move(work)] {
            timer->deleteLater();
            if (state->finished) return;
            // Set before the work runs, so inside it isPending is false and cancel does nothing.
            state->finished = true;
            state->onCancel = nullptr;
            work();
        });
        // The application deletes its timers as it ends; a task cancelled after that has none.
        state->onCancel = [timer = QPointer<QTimer>(timer)] {
            if (!timer) return;
            timer->stop();
            timer->deleteLater();
        };
        timer->start(static_cast<int>(std::llround(milliseconds)));
        return Task(state);
    }

    double uptime() const override { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

  private:
    QElapsedTimer clock_;
};

}  // namespace

Scheduler& Scheduler::main() {
    static MainLoopScheduler scheduler;
    return scheduler;
}

}  // namespace wharfside::platform
