#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace wharfside::testing {

// Runs the event loop until done() holds or the time is up; returns done(). The looks at done()
// start 5 ms apart and spread to 25 ms: many ask the X server or start a tool, and a wait of
// seconds asked back to back cost more processor time than the program under test.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMilliseconds = 5000) {
    QElapsedTimer clock;
    clock.start();
    int pause = 5;
    while (!done() && !clock.hasExpired(timeoutMilliseconds)) {
        QEventLoop loop;
        QTimer::singleShot(pause, &loop, &QEventLoop::quit);
        loop.exec();
        pause = std::min(pause + 5, 25);
    }
    return done();
}

inline void spinFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the main loop's turns from its making: a loop held for a while (a file call on the main
// thread) misses its ticks.
class LoopTurns {
  public:
    explicit LoopTurns(int everyMilliseconds) : every_(everyMilliseconds) {
        QObject::connect(&tick_, &QTimer::timeout, [this] { ++ticks_; });
        tick_.start(every_);
        clock_.start();
    }
    // At least a third of the ticks due since the making came.
    bool turnedAllAlong() const { return ticks_ >= int(clock_.elapsed() / every_ / 3); }

  private:
    int every_;
    int ticks_ = 0;
    QTimer tick_;
    QElapsedTimer clock_;
};

}  // namespace wharfside::testing
