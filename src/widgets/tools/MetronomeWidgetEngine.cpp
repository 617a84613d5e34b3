/*
 * Plays and counts the clicks of one metronome, either by writing them into an output stream or,
 * when that fails to open, by silent ticks from a MetronomeTicker. Both ways take the next click
 * number under stateMutex_, get the click through clickBuffer() and hand number, beat and accent
 * to publish(), which updates the shown state on the main thread. That mutex is not recursive, so
 * code holding it must not call config(), clickBuffer() or retime(). Each start gets a new run
 * number, by which clicks still on their way from an earlier start are dropped.
 */
#include "widgets/tools/MetronomeWidgetEngine.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

#include "dock/context/DockAppDelegate.h"
#include "platform/Log.h"
#include "widgets/tools/MetronomeTicker.h"

namespace wharfside {

namespace {

const platform::Log metronomeLog{"Metronome"};

}  // namespace

// Opens nothing and starts no thread: the output stays closed until a start or an opening ahead,
// and the ticker is made when silent clicks are first needed.
MetronomeWidgetEngine::MetronomeWidgetEngine(MetronomeConfiguration configuration, const Uuid& widget,
                                             const Uuid& dock, MetronomeClock& clock,
                                             std::unique_ptr<MetronomeOutput> output, DelegateSource delegate,
                                             platform::Scheduler* scheduler, QObject* parent)
    : QObject(parent),
      widgetId_(widget),
      dockId_(dock),
      clock_(clock),
      output_(std::move(output)),
      delegate_(std::move(delegate)),
      scheduler_(scheduler ? *scheduler : platform::Scheduler::main()),
      config_(std::move(configuration)) {}

MetronomeWidgetEngine::~MetronomeWidgetEngine() {
    aheadExpiry_.cancel();
    // The ticking thread and the stream end before anything they read goes.
    ticker_.reset();
    output_->stop();
}

// The function holds a bare pointer to the engine, so the output has to be stopped before the
// engine goes.
SoundRender MetronomeWidgetEngine::renderer() {
    return [this](float* samples, std::size_t frames, std::uint64_t position, double ahead) {
        render(samples, frames, position, ahead);
    };
}

void MetronomeWidgetEngine::prepareStart() {
    if (playing_) return;
    // A repeated call keeps the stream already opened and only begins the waiting time again.
    aheadExpiry_.cancel();
    if (!openedAhead_) {
        const long long generation = ++aheadOpenings_;
        output_->openAhead(renderer(), [this, generation](const std::string& error) {
            // Queued even when the call comes from the main thread, so soundLost() cannot run
            // before openedAhead_ is set below.
            QMetaObject::invokeMethod(
                this, [this, generation, error] { soundLost(generation, error); }, Qt::QueuedConnection);
        });
        openedAhead_ = generation;
    }
    aheadExpiry_ = scheduler_.schedule(kAheadSeconds, [this] {
        if (playing_) return;
        output_->stop();
        openedAhead_.reset();
    });
}

void MetronomeWidgetEngine::soundLost(long long generation, const std::string& error) {
    // Forgetting the failed opening lets the next prepareStart() try again.
    if (openedAhead_ == generation) openedAhead_.reset();
    // Only the stream now playing counts. If opening 3 fails after a stop and a start that opened
    // its own stream, playingAhead_ is empty and the notice is ignored.
    if (!playing_ || !streaming_ || playingAhead_ != generation) return;
    output_->stop();
    streaming_ = false;
    playingAhead_.reset();
    soundError_ = error;
    metronomeLog.error("Failed to start audio engine: " + error);
    emit changed();
    // The next click one interval from now, as a silent start would have it.
    restartTimer();
}

double MetronomeWidgetEngine::clickInterval(const MetronomeConfiguration& configuration) {
    // At 120 BPM and two clicks per beat this is 60 / 120 / 2 = 0.25 seconds. A tempo below 1
    // counts as 1, which keeps the division defined.
    return 60.0 / std::max(configuration.bpm, 1) / clicksPerBeat(configuration.subdivision);
}

MetronomeConfiguration MetronomeWidgetEngine::config() const {
    const std::lock_guard lock(stateMutex_);
    return config_;
}

void MetronomeWidgetEngine::start() {
    if (playing_) return;
    {
        // Reset before the output starts, because the first render call comes before its start()
        // returns. The lock ends with this block, since that render call takes it too.
        const std::lock_guard lock(stateMutex_);
        runningIndex_ = 0;
        ++run_;
        nextFrame_ = 0;
        rendered_ = 0;
        sounding_ = nullptr;
        soundingAt_ = 0;
    }
    playing_ = true;
    aheadExpiry_.cancel();
    std::string error;
    streaming_ = output_->start(renderer(), error);
    // The opening ahead becomes the playing one, so that a late notice of its failure can still be
    // matched in soundLost().
    playingAhead_ = streaming_ ? std::exchange(openedAhead_, std::nullopt) : std::nullopt;
    openedAhead_.reset();
    soundError_ = streaming_ ? std::string() : error;
    emit changed();
    if (streaming_) return;
    metronomeLog.error("Failed to start audio engine: " + error);
    // Click 0 comes at once from this thread; the ticker follows one interval later.
    tick();
    restartTimer();
}

void MetronomeWidgetEngine::stop() {
    // Does not wait for a tick already running; what that tick still publishes is dropped, as
    // playing_ is false by then.
    if (ticker_) ticker_->cancel();
    aheadExpiry_.cancel();
    output_->stop();
    openedAhead_.reset();
    playingAhead_.reset();
    streaming_ = false;
    const bool wasShowing = playing_ || clickIndex_ != -1;
    playing_ = false;
    clickIndex_ = -1;
    if (wasShowing) emit changed();
}

void MetronomeWidgetEngine::restartTimer() {
    if (!ticker_) ticker_ = std::make_unique<MetronomeTicker>(clock_, [this] { tick(); });
    ticker_->restart(clickInterval(config()));
}

void MetronomeWidgetEngine::retime() {
    if (!streaming_) {
        restartTimer();
        return;
    }
    // The next click one interval after the last frame the stream has: what it holds already is heard
    // as it was written.
    const std::lock_guard lock(stateMutex_);
    // With 44100 frames rendered and 120 BPM at one click per beat, the next click starts at 44100
    // + 0.5 * 44100 = 66150. Uses config_ directly because config() would lock the mutex again.
    nextFrame_ = double(rendered_) + clickInterval(config_) * kMetronomeSampleRate;
}

void MetronomeWidgetEngine::tick() {
    long long index = 0;
    long long run = 0;
    MetronomeConfiguration configuration;
    {
        // Number, run and configuration are taken under one lock, so a start or an update in
        // between cannot mix old and new.
        const std::lock_guard lock(stateMutex_);
        index = runningIndex_++;
        run = run_;
        configuration = config_;
    }
    // Silent: the click is made (and cached) all the same, so a later start finds it ready.
    clickBuffer(configuration.accent(index), configuration);
    publish(run, index, configuration.beat(index), configuration.accent(index));
}

// Goes through the block from click to click: it copies what is left of the sounding click up to
// the next one's first frame, then takes up that next click. Frames in which nothing sounds are
// not written, so the block has to arrive silent. For a block of 1000 frames at position 22000 and
// a click due at 22050, the old click is copied up to frame 50 and the new one begins there.
void MetronomeWidgetEngine::render(float* samples, std::size_t frames, std::uint64_t position, double ahead) {
    std::unique_lock lock(stateMutex_);
    const std::uint64_t end = position + frames;
    std::size_t at = 0;
    for (;;) {
        const auto next = std::uint64_t(std::max(0.0, std::round(nextFrame_)));
        // A click due before this block (the schedule moved behind the stream) starts at its first frame.
        const std::size_t until = next >= end ? frames : std::size_t(std::max(next, position) - position);
        if (sounding_) {
            const std::size_t n = std::min(sounding_->samples.size() - soundingAt_, until - at);
            std::copy_n(sounding_->samples.begin() + std::ptrdiff_t(soundingAt_), n, samples + at);
            soundingAt_ += n;
            if (soundingAt_ >= sounding_->samples.size()) sounding_ = nullptr;
        }
        at = until;
        if (until == frames) break;
        const long long index = runningIndex_++;
        const long long run = run_;
        const MetronomeConfiguration configuration = config_;
        // Adds the exact interval, fraction included, so rounding does not pile up. At 130 BPM and
        // one click per beat it is about 20353.85 frames: four intervals give 81415, where four
        // rounded ones would give 81416.
        nextFrame_ += clickInterval(configuration) * kMetronomeSampleRate;
        // clickBuffer() takes the same mutex, and making a new click should not hold up the main
        // thread.
        lock.unlock();
        const MetronomeAccent accent = configuration.accent(index);
        MetronomeClick click = clickBuffer(accent, configuration);
        const int beat = configuration.beat(index);
        // Shown when it is heard.
        const double delay = ahead + double(until) / kMetronomeSampleRate;
        QMetaObject::invokeMethod(
            this,
            [this, run, index, beat, accent, delay] {
                const int milliseconds = int(std::lround(delay * 1000));
                if (milliseconds <= 0) return publish(run, index, beat, accent);
                QTimer::singleShot(milliseconds, Qt::PreciseTimer, this,
                                   [this, run, index, beat, accent] { publish(run, index, beat, accent); });
            },
            Qt::QueuedConnection);
        lock.lock();
        // A new click cuts off the one still sounding.
        sounding_ = std::move(click);
        soundingAt_ = 0;
    }
    rendered_ = end;
}

void MetronomeWidgetEngine::publish(long long run, long long index, int beat, MetronomeAccent accent) {
    // Called from the ticking thread too: the hand-over happens on the main thread.
    QMetaObject::invokeMethod(
        this,
        [this, run, index, beat, accent] {
            // run_ is written only on the main thread, where this runs, so it is read here without
            // the lock.
            if (!playing_ || run != run_) return;
            clickIndex_ = index;
            currentBeat_ = beat;
            currentAccent_ = accent;
            // Rises with each click shown, so two clicks with the same beat and accent can still
            // be told apart.
            ++pulseToken_;
            emit changed();
        },
        Qt::QueuedConnection);
}

// Looks up the click by its key and synthesises it outside the lock when it is missing. The result
// is shared, so a click that is still sounding outlives a clearing of the cache.
MetronomeClick MetronomeWidgetEngine::clickBuffer(MetronomeAccent accent,
                                                  const MetronomeConfiguration& configuration) {
    const std::string key = metronomeClickKey(configuration.timbre, accent, configuration.volume);
    {
        const std::lock_guard lock(stateMutex_);
        if (const auto found = bufferCache_.find(key); found != bufferCache_.end()) return found->second;
    }
    MetronomeClick click =
        synthesizeMetronomeClick(configuration.timbre, accent, static_cast<float>(configuration.volume));
    if (!click) return nullptr;
    const std::lock_guard lock(stateMutex_);
    // The sound may have changed meanwhile; a click of the old sound is not kept.
    if (metronomeClickKey(config_.timbre, accent, config_.volume) == key) bufferCache_[key] = click;
    return click;
}

void MetronomeWidgetEngine::update(const MetronomeConfiguration& configuration, const Uuid& dock) {
    dockId_ = dock;
    bool newInterval = false;
    {
        const std::lock_guard lock(stateMutex_);
        const MetronomeConfiguration old = std::exchange(config_, configuration);
        if (old.timbre != config_.timbre || old.volume != config_.volume) bufferCache_.clear();
        if (playing_) {
            // Compares intervals, not settings: 120 BPM at one click per beat and 60 BPM at two
            // both give 0.5 seconds, so such a switch neither re-times nor restarts the count.
            newInterval = clickInterval(old) != clickInterval(config_);
            // The number counts clicks, not beats, so it would not fit the new subdivision.
            if (newInterval && old.subdivision != config_.subdivision) runningIndex_ = 0;
        }
    }
    if (newInterval) retime();
}

void MetronomeWidgetEngine::tapTempo() {
    const std::optional<int> tapped = tapTempo_.registerTap(clock_.now());
    if (!tapped) return;
    const int tempo =
        std::clamp(*tapped, MetronomeConfiguration::kMinimumBPM, MetronomeConfiguration::kMaximumBPM);
    {
        const std::lock_guard lock(stateMutex_);
        // An unchanged tempo leaves the schedule alone and stores nothing. A tapped 300 is
        // compared, and kept, as 240.
        if (config_.bpm == tempo) return;
        config_.bpm = tempo;
    }
    if (playing_) retime();
    persistConfiguration();
    emit changed();
}

void MetronomeWidgetEngine::persistConfiguration() {
    const MetronomeConfiguration copy = config();
    QMetaObject::invokeMethod(
        this,
        [this, copy] {
            // The delegate is looked up when the call is delivered; without one the tempo stays in
            // the engine only.
            DockAppDelegate* delegate = delegate_ ? delegate_() : nullptr;
            if (delegate) delegate->updateWidgetConfiguration(copy, widgetId_, dockId_);
        },
        Qt::QueuedConnection);
}

std::vector<std::string> MetronomeWidgetEngine::cachedClickKeys() const {
    const std::lock_guard lock(stateMutex_);
    std::vector<std::string> keys;
    for (const auto& entry : bufferCache_) keys.push_back(entry.first);
    return keys;
}

std::optional<double> MetronomeWidgetEngine::nextClickDue() const {
    // The ticker outlives a stop, but a cancelled one has no deadline, so this is empty then too.
    return ticker_ ? ticker_->nextDeadline() : std::nullopt;
}

std::optional<std::uint64_t> MetronomeWidgetEngine::nextClickFrame() const {
    if (!streaming_) return std::nullopt;
    const std::lock_guard lock(stateMutex_);
    return std::uint64_t(std::round(nextFrame_));
}

std::uint64_t MetronomeWidgetEngine::renderedFrames() const {
    const std::lock_guard lock(stateMutex_);
    return rendered_;
}

}  // namespace wharfside
