#include "widgets/tools/MetronomeWidgetEngine.h"

#include <algorithm>

#include "dock/context/DockAppDelegate.h"
#include "platform/Log.h"
#include "widgets/tools/MetronomeTicker.h"

namespace wharfside {

namespace {

const platform::Log metronomeLog{"Metronome"};

}  // namespace

MetronomeWidgetEngine::MetronomeWidgetEngine(MetronomeConfiguration configuration, const Uuid& widget,
                                             const Uuid& dock, MetronomeClock& clock,
                                             std::unique_ptr<MetronomeOutput> output, DelegateSource delegate,
                                             QObject* parent)
    : QObject(parent),
      widgetId_(widget),
      dockId_(dock),
      clock_(clock),
      output_(std::move(output)),
      delegate_(std::move(delegate)),
      config_(std::move(configuration)) {}

MetronomeWidgetEngine::~MetronomeWidgetEngine() {
    // The ticking thread ends before anything it reads goes.
    ticker_.reset();
    if (playing_) output_->stop();
}

double MetronomeWidgetEngine::clickInterval(const MetronomeConfiguration& configuration) {
    return 60.0 / std::max(configuration.bpm, 1) / clicksPerBeat(configuration.subdivision);
}

MetronomeConfiguration MetronomeWidgetEngine::config() const {
    const std::lock_guard lock(stateMutex_);
    return config_;
}

void MetronomeWidgetEngine::start() {
    if (playing_) return;
    std::string error;
    if (!output_->start(error)) metronomeLog.error("Failed to start audio engine: " + error);
    {
        const std::lock_guard lock(stateMutex_);
        runningIndex_ = 0;
    }
    playing_ = true;
    emit changed();
    tick();
    restartTimer();
}

void MetronomeWidgetEngine::stop() {
    if (ticker_) ticker_->cancel();
    output_->stop();
    const bool wasShowing = playing_ || clickIndex_ != -1;
    playing_ = false;
    clickIndex_ = -1;
    if (wasShowing) emit changed();
}

void MetronomeWidgetEngine::restartTimer() {
    if (!ticker_) ticker_ = std::make_unique<MetronomeTicker>(clock_, [this] { tick(); });
    ticker_->restart(clickInterval(config()));
}

void MetronomeWidgetEngine::tick() {
    long long index = 0;
    MetronomeConfiguration configuration;
    {
        const std::lock_guard lock(stateMutex_);
        index = runningIndex_++;
        configuration = config_;
    }
    const MetronomeAccent accent = configuration.accent(index);
    const int beat = configuration.beat(index);
    if (MetronomeClick click = clickBuffer(accent, configuration)) output_->play(std::move(click));
    // A tick that overlapped a stop shows nothing.
    QMetaObject::invokeMethod(
        this,
        [this, index, beat, accent] {
            if (!playing_) return;
            clickIndex_ = index;
            currentBeat_ = beat;
            currentAccent_ = accent;
            ++pulseToken_;
            emit changed();
        },
        Qt::QueuedConnection);
}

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
    bool retime = false;
    {
        const std::lock_guard lock(stateMutex_);
        const MetronomeConfiguration old = std::exchange(config_, configuration);
        if (old.timbre != config_.timbre || old.volume != config_.volume) bufferCache_.clear();
        if (playing_) {
            retime = clickInterval(old) != clickInterval(config_);
            if (retime && old.subdivision != config_.subdivision) runningIndex_ = 0;
        }
    }
    if (retime) restartTimer();
}

void MetronomeWidgetEngine::tapTempo() {
    const std::optional<int> tapped = tapTempo_.registerTap(clock_.now());
    if (!tapped) return;
    const int tempo =
        std::clamp(*tapped, MetronomeConfiguration::kMinimumBPM, MetronomeConfiguration::kMaximumBPM);
    {
        const std::lock_guard lock(stateMutex_);
        if (config_.bpm == tempo) return;
        config_.bpm = tempo;
    }
    if (playing_) restartTimer();
    persistConfiguration();
    emit changed();
}

void MetronomeWidgetEngine::persistConfiguration() {
    const MetronomeConfiguration copy = config();
    QMetaObject::invokeMethod(
        this,
        [this, copy] {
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
    return ticker_ ? ticker_->nextDeadline() : std::nullopt;
}

}  // namespace wharfside
