#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../../support/Spin.h"
#include "platform/sim/ManualScheduler.h"
#include "widgets/tools/MetronomeSound.h"
#include "widgets/tools/MetronomeTicker.h"
#include "widgets/tools/MetronomeWidget.h"
#include "widgets/tools/MetronomeWidgetEngine.h"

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

// What an engine's output was asked to do and what its stream held, shared with the test after the
// engine took the output. The test renders the stream's blocks itself, on its own thread, as the
// output's thread would.
struct MetronomeOutputLog {
    std::mutex mutex;
    int starts = 0;
    int stops = 0;
    bool failStart = false;
    // Streams opened ahead of a start, how many of them a start played, and what the open one tells
    // when it turns out not to open (the test calls it, as the sound thread would).
    int openedAhead = 0;
    int playedAhead = 0;
    bool heldAhead = false;
    SoundRender aheadRender;
    MetronomeOutput::Lost lost;
    // Frames the stream renders as it opens, and how far ahead of what is heard its blocks are.
    std::size_t firstBlock = 441;
    double ahead = 0;
    // The open stream's render call and every frame it rendered since it opened.
    SoundRender render;
    std::vector<float> heard;

    bool started() {
        const std::lock_guard lock(mutex);
        return bool(render);
    }
    // Renders the next `frames` frames of the open stream; nothing while it is closed.
    void pull(std::size_t frames) {
        SoundRender renderer;
        std::size_t at = 0;
        {
            const std::lock_guard lock(mutex);
            if (!render) return;
            renderer = render;
            at = heard.size();
            heard.resize(at + frames, 0.0f);
        }
        std::vector<float> block(frames, 0.0f);
        renderer(block.data(), frames, at, ahead);
        const std::lock_guard lock(mutex);
        std::copy(block.begin(), block.end(), heard.begin() + std::ptrdiff_t(at));
    }
    // `length` frames of the stream from `frame` on.
    std::vector<float> at(std::size_t frame, std::size_t length) {
        const std::lock_guard lock(mutex);
        if (frame + length > heard.size()) return {};
        return {heard.begin() + std::ptrdiff_t(frame), heard.begin() + std::ptrdiff_t(frame + length)};
    }
};

class RecordingMetronomeOutput final : public MetronomeOutput {
  public:
    explicit RecordingMetronomeOutput(std::shared_ptr<MetronomeOutputLog> log) : log_(std::move(log)) {}
    // Like the real output, the stream's first block is rendered before this returns: a stream opened
    // ahead only starts, through what it was opened with.
    bool start(SoundRender render, std::string& error) override {
        std::size_t first = 0;
        {
            const std::lock_guard lock(log_->mutex);
            ++log_->starts;
            if (log_->heldAhead) {
                ++log_->playedAhead;
                log_->heldAhead = false;
                render = std::move(log_->aheadRender);
            } else if (log_->failStart) {
                error = "no device";
                return false;
            }
            log_->render = std::move(render);
            log_->heard.clear();
            first = log_->firstBlock;
        }
        log_->pull(first);
        return true;
    }
    void stop() override {
        const std::lock_guard lock(log_->mutex);
        ++log_->stops;
        log_->render = nullptr;
        log_->heldAhead = false;
        log_->aheadRender = nullptr;
    }
    void openAhead(SoundRender render, Lost lost) override {
        const std::lock_guard lock(log_->mutex);
        if (log_->render || log_->heldAhead) return;
        ++log_->openedAhead;
        log_->heldAhead = true;
        log_->aheadRender = std::move(render);
        log_->lost = std::move(lost);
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
        e.scheduler = &scheduler;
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

    // One click further, once it was shown: the stream rendered up to the next click's frame and then
    // a block that begins with it (heard `log->ahead` from now), or the clock moved to the next tick
    // of a silent metronome.
    void nextClick(MetronomeWidgetEngine& engine) {
        const long long shown = engine.pulseToken();
        if (const auto frame = engine.nextClickFrame()) {
            log->pull(std::size_t(*frame - engine.renderedFrames()));
            log->pull(1);
        } else {
            const auto due = engine.nextClickDue();
            ASSERT_TRUE(due);
            clock.advance(*due - clock.now());
        }
        ASSERT_TRUE(spinUntil([&] { return engine.pulseToken() > shown; }));
    }

    ManualMetronomeClock clock;
    // Where an output opened ahead waits for its start.
    platform::sim::ManualScheduler scheduler;
    std::shared_ptr<MetronomeOutputLog> log = std::make_shared<MetronomeOutputLog>();
    std::vector<Uuid> widgets;
};

}  // namespace wharfside::testing
