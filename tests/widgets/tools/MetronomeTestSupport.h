#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "widgets/tools/MetronomeSound.h"
#include "widgets/tools/MetronomeTicker.h"
#include "widgets/tools/MetronomeWidget.h"

namespace wharfside::testing {

// A clock that moves only when the test says so; a waiting ticker wakes at each move.
class ManualMetronomeClock final : public MetronomeClock {
  public:
    double now() const override { return now_; }
    void waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, double) override {
        wake.wait(lock);
    }
    void subscribe(const void* key, std::function<void()> moved) override {
        const std::lock_guard lock(mutex_);
        listeners_[key] = std::move(moved);
    }
    void unsubscribe(const void* key) override {
        const std::lock_guard lock(mutex_);
        listeners_.erase(key);
    }
    void advance(double seconds) {
        const std::lock_guard lock(mutex_);
        now_ = now_ + seconds;
        for (const auto& [key, moved] : listeners_) moved();
    }

  private:
    // The time is read by a ticker holding its own lock, so it takes none; the lock guards the
    // listeners, whose calls take the tickers' locks.
    std::atomic<double> now_ = 1000;
    std::mutex mutex_;
    std::map<const void*, std::function<void()>> listeners_;
};

// What an engine's output was asked to do, shared with the test after the engine took the output.
struct MetronomeOutputLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<MetronomeClick> clicks;
    int starts = 0;
    int stops = 0;
    bool started = false;
    bool failStart = false;

    // Waits (on the ticking thread's work, not a fixed time) until `count` clicks sounded.
    bool waitForClicks(std::size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return clicks.size() >= count; });
    }
    std::size_t clickCount() {
        const std::lock_guard lock(mutex);
        return clicks.size();
    }
};

class RecordingMetronomeOutput final : public MetronomeOutput {
  public:
    explicit RecordingMetronomeOutput(std::shared_ptr<MetronomeOutputLog> log) : log_(std::move(log)) {}
    bool start(std::string& error) override {
        const std::lock_guard lock(log_->mutex);
        ++log_->starts;
        if (log_->failStart) {
            error = "no device";
            return false;
        }
        log_->started = true;
        return true;
    }
    void stop() override {
        const std::lock_guard lock(log_->mutex);
        ++log_->stops;
        log_->started = false;
    }
    // Like the real output, a click played while stopped is not heard; it is still counted, so a
    // test sees that the tick ran.
    void play(MetronomeClick click) override {
        {
            const std::lock_guard lock(log_->mutex);
            log_->clicks.push_back(log_->started ? std::move(click) : nullptr);
        }
        log_->changed.notify_all();
    }

  private:
    std::shared_ptr<MetronomeOutputLog> log_;
};

// New engines count on a manual clock and sound into a log while this lives; the engines of the
// widgets it handed out are released when it goes.
class MetronomeTestEnvironment {
  public:
    MetronomeTestEnvironment() {
        auto& e = MetronomeWidget::environment();
        e.clock = &clock;
        e.makeOutput = [this] { return std::make_unique<RecordingMetronomeOutput>(log); };
    }
    ~MetronomeTestEnvironment() {
        for (const Uuid& id : widgets) MetronomeWidget::releaseEngine(id);
        // The released engines go now, while the clock they tick on still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MetronomeWidget::environment() = {};
    }
    MetronomeTestEnvironment(const MetronomeTestEnvironment&) = delete;
    MetronomeTestEnvironment& operator=(const MetronomeTestEnvironment&) = delete;

    MetronomeWidget widget(MetronomeConfiguration configuration = {}) {
        return {widgets.emplace_back(Uuid::generate()), configuration};
    }

    ManualMetronomeClock clock;
    std::shared_ptr<MetronomeOutputLog> log = std::make_shared<MetronomeOutputLog>();
    std::vector<Uuid> widgets;
};

}  // namespace wharfside::testing
