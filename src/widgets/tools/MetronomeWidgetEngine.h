#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dock/context/WidgetMenuServices.h"
#include "platform/Scheduler.h"
#include "platform/Uuid.h"
#include "widgets/tools/MetronomeConfiguration.h"
#include "widgets/tools/MetronomeSound.h"

namespace wharfside {

class DockAppDelegate;
class MetronomeClock;
class MetronomeTicker;

// The live metronome of one widget, shared by its views, its menu, its settings page and the
// assistant. Clicks are numbered from 0 at each start. While the sound output is open its stream
// is the clock: each click is written into the stream at its own frame, one click interval of
// frames after the last (the first at the stream's first frame), whatever the size of the blocks
// the stream asks for, and shown when it is heard. When the output cannot open, the clicks tick
// silently on a thread of their own at absolute deadlines one interval apart. Clicks are
// synthesised once per timbre, accent and volume, then reused; a new click cuts off the one still
// sounding. Their number, beat and accent are published on the main thread, only while the
// metronome still plays. The output can be opened ahead of a start (the pointer on the metronome, a
// press on it, a stop that may be followed by a start again), so that the start only writes the first
// click. Main thread, but for the render calls and the ticks.
class MetronomeWidgetEngine final : public QObject, public MetronomeEngine {
    Q_OBJECT
  public:
    // Where a tapped tempo is stored with the widget; none before the application is ready.
    using DelegateSource = std::function<DockAppDelegate*()>;
    static constexpr std::size_t kTapTempoTaps = 6;
    static constexpr double kTapTempoReset = 2.0;
    // How long an output opened ahead waits for its start before it is closed again.
    static constexpr double kAheadSeconds = 3.0;

    // `scheduler` closes an output opened ahead that no start came for; none: the event loop's.
    MetronomeWidgetEngine(MetronomeConfiguration configuration, const Uuid& widget, const Uuid& dock,
                          MetronomeClock& clock, std::unique_ptr<MetronomeOutput> output,
                          DelegateSource delegate = {}, platform::Scheduler* scheduler = nullptr,
                          QObject* parent = nullptr);
    ~MetronomeWidgetEngine() override;

    bool isPlaying() const override { return playing_; }
    // Opens the sound output and sounds click 0 at once; nothing when playing already.
    void start() override;
    // Closes the output or stops the ticks; the beat and accent shown last stay.
    void stop() override;
    // A start may follow soon: the output opens now, without waiting for the sound server, and is
    // closed again when no start came within kAheadSeconds. Nothing while it plays.
    void prepareStart();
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
    // The clock time of the next click while it plays silently.
    std::optional<double> nextClickDue() const;
    // While it plays into the sound output: the stream frame of the next click, and the frames the
    // stream has had so far.
    std::optional<std::uint64_t> nextClickFrame() const;
    std::uint64_t renderedFrames() const;
    // Says, before a first start and without loading the sound libraries, why it would not be heard.
    void prepareSound() { soundError_ = output_->prepare(); }
    // Why the metronome is not heard ("" while it is, or may be).
    const std::string& soundError() const { return soundError_; }

    // Seconds between two clicks: 60 / bpm (at least 1) / clicks per beat.
    static double clickInterval(const MetronomeConfiguration& configuration);

  signals:
    // Any published value changed.
    void changed();

  private:
    void tick();
    void restartTimer();
    SoundRender renderer();
    // The output opened ahead for `generation`, played by the start since, did not open: the clicks
    // tick silently from now on.
    void soundLost(long long generation, const std::string& error);
    // Fills a block of the stream; on the output's thread.
    void render(float* samples, std::size_t frames, std::uint64_t position, double ahead);
    // Shows a click on the main thread, unless a stop or a newer start came first.
    void publish(long long run, long long index, int beat, MetronomeAccent accent);
    // A new click interval for a playing metronome, from now on.
    void retime();
    MetronomeClick clickBuffer(MetronomeAccent accent, const MetronomeConfiguration& configuration);
    void persistConfiguration();

    const Uuid widgetId_;
    Uuid dockId_;
    MetronomeClock& clock_;
    std::unique_ptr<MetronomeOutput> output_;
    DelegateSource delegate_;
    platform::Scheduler& scheduler_;
    bool playing_ = false;
    bool streaming_ = false;
    // Openings ahead so far; the one the output holds now, and the one the playing stream came from.
    long long aheadOpenings_ = 0;
    std::optional<long long> openedAhead_;
    std::optional<long long> playingAhead_;
    platform::Scheduler::Task aheadExpiry_;
    std::string soundError_;
    long long clickIndex_ = -1;
    int currentBeat_ = 0;
    MetronomeAccent currentAccent_ = MetronomeAccent::medium;
    long long pulseToken_ = 0;
    TapTempoCalculator tapTempo_{kTapTempoTaps, kTapTempoReset};

    // Guards the configuration, the next click's number and the cache, which the ticks read, and the
    // stream's schedule, which its render calls read.
    mutable std::mutex stateMutex_;
    MetronomeConfiguration config_;
    long long runningIndex_ = 0;
    std::map<std::string, MetronomeClick> bufferCache_;
    // Starts so far: a click of an earlier start is never shown.
    long long run_ = 0;
    // The stream frame the next click starts at (kept exact, rounded where it is written), the frames
    // rendered so far, and the click still sounding with how far it has got.
    double nextFrame_ = 0;
    std::uint64_t rendered_ = 0;
    MetronomeClick sounding_;
    std::size_t soundingAt_ = 0;

    std::unique_ptr<MetronomeTicker> ticker_;
};

}  // namespace wharfside
