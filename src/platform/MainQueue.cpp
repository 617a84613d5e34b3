#include "MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <limits>

namespace wharfside::platform::MainQueue {

void async(std::function<void()> work) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

namespace {

// A Qt timer counts milliseconds in an int; longer delays wait in several steps.
void startTimer(double milliseconds, std::function<void()> work) {
    constexpr double kLongestStep = std::numeric_limits<int>::max();
    if (milliseconds > kLongestStep) {
        QTimer::singleShot(static_cast<int>(kLongestStep), QCoreApplication::instance(),
                           [rest = milliseconds - kLongestStep, work = std::move(work)]() mutable {
                               startTimer(rest, std::move(work));
                           });
        return;
    }
    QTimer::singleShot(static_cast<int>(std::llround(milliseconds)), QCoreApplication::instance(),
                       std::move(work));
}

}  // namespace

void asyncAfter(double seconds, std::function<void()> work) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    const double milliseconds = std::isfinite(seconds) && seconds > 0 ? seconds * 1000 : 0;
    // Timers belong to the thread that starts them, so start this one from the main thread.
    async([milliseconds, work = std::move(work)]() mutable { startTimer(milliseconds, std::move(work)); });
}

bool isMainThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace wharfside::platform::MainQueue
