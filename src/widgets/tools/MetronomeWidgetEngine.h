#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dock/context/WidgetMenuServices.h"
#include "platform/Uuid.h"
#include "widgets/tools/MetronomeConfiguration.h"
#include "widgets/tools/MetronomeSound.h"

namespace wharfside {

class DockAppDelegate;
class MetronomeClock;
class MetronomeTicker;

// The live metronome of one widget, shared by its views, its menu, its settings page and the
// assistant. Clicks are numbered from 0 at each start and tick on a thread of their own at absolute
// deadlines one click interval apart; each tick sounds its click (synthesised once per timbre, accent
// and volume, then reused) and hands its number, beat and accent to the main thread, which publishes
// them only while the metronome still plays. The sound output opens at start and closes at stop;
// when it cannot open, the metronome counts on silently. Main thread, but for the ticks.
class MetronomeWidgetEngine final : public QObject, public MetronomeEngine {
    Q_OBJECT
  public:
    // Where a tapped tempo is stored with the widget; none before the application is ready.
    using DelegateSource = std::function<DockAppDelegate*()>;
    static constexpr std::size_t kTapTempoTaps = 6;
    static constexpr double kTapTempoReset = 2.0;

    MetronomeWidgetEngine(MetronomeConfiguration configuration, const Uuid& widget, const Uuid& dock,
                          MetronomeClock& clock, std::unique_ptr<MetronomeOutput> output,
                          DelegateSource delegate = {}, QObject* parent = nullptr);
    ~MetronomeWidgetEngine() override;

    bool isPlaying() const override { return playing_; }
    // Opens the sound output and sounds click 0 at once; nothing when playing already.
    void start() override;
    // Stops the ticks and closes the output; the beat and accent shown last stay.
    void stop() override;
    int bpm() const override { return config().bpm; }
    // Taps on the engine's clock; a tempo from them (within 40...240) re-times a playing metronome and
    // is stored with the widget.
    void tapTempo() override;
    // A newer configuration or dock: a changed sound empties the cache, a changed interval re-times a
    // playing metronome, and a changed subdivision with it starts the measure again.
    void update(const MetronomeConfiguration& configuration, const Uuid& dock);

    long long clickIndex() const { return clickIndex_; }
    int currentBeat() const { return currentBeat_; }
    MetronomeAccent currentAccent() const { return currentAccent_; }
    long long pulseToken() const { return pulseToken_; }
    MetronomeConfiguration config() const;
    const Uuid& widgetId() const { return widgetId_; }
    const Uuid& dockId() const { return dockId_; }
    // The cached clicks' keys, in key order.
    std::vector<std::string> cachedClickKeys() const;
    // The clock time of the next click while playing.
    std::optional<double> nextClickDue() const;

    // Seconds between two clicks: 60 / bpm (at least 1) / clicks per beat.
    static double clickInterval(const MetronomeConfiguration& configuration);

  signals:
    // Any published value changed.
    void changed();

  private:
    void tick();
    void restartTimer();
    MetronomeClick clickBuffer(MetronomeAccent accent, const MetronomeConfiguration& configuration);
    void persistConfiguration();

    const Uuid widgetId_;
    Uuid dockId_;
    MetronomeClock& clock_;
    std::unique_ptr<MetronomeOutput> output_;
    DelegateSource delegate_;
    bool playing_ = false;
    long long clickIndex_ = -1;
    int currentBeat_ = 0;
    MetronomeAccent currentAccent_ = MetronomeAccent::medium;
    long long pulseToken_ = 0;
    TapTempoCalculator tapTempo_{kTapTempoTaps, kTapTempoReset};

    // Guards the configuration, the next click's number and the cache, which the ticks read.
    mutable std::mutex stateMutex_;
    MetronomeConfiguration config_;
    long long runningIndex_ = 0;
    std::map<std::string, MetronomeClick> bufferCache_;

    std::unique_ptr<MetronomeTicker> ticker_;
};

}  // namespace wharfside
