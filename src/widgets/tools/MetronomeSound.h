#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "widgets/tools/MetronomeConfiguration.h"
#include "widgets/tools/SoundOutputs.h"

namespace wharfside {

// One synthesised click: mono samples at `kMetronomeSampleRate`.
struct MetronomeClickBuffer {
    std::vector<float> samples;
};
using MetronomeClick = std::shared_ptr<const MetronomeClickBuffer>;

inline constexpr double kMetronomeSampleRate = 44100.0;

// What a timbre sounds like: a decaying sine at the base frequency, an optional second partial (a
// factor of the base frequency; 0 for none) and a share of white noise.
struct MetronomeTimbreVoice {
    float frequency;
    float decay;
    float partial;
    float noise;
};
MetronomeTimbreVoice metronomeVoice(MetronomeTimbre timbre);
// The pitch factor and the gain of an accent.
float metronomeAccentPitch(MetronomeAccent accent);
float metronomeAccentGain(MetronomeAccent accent);

// Four decay time constants and 4 ms at the sample rate; 0 for a sample rate of 0.
std::uint32_t metronomeClickFrames(MetronomeTimbre timbre, double sampleRate = kMetronomeSampleRate);
// The click in single precision, its noise drawn once; none when it would have no frames.
MetronomeClick synthesizeMetronomeClick(MetronomeTimbre timbre, MetronomeAccent accent, float volume,
                                        double sampleRate = kMetronomeSampleRate);
// The cache key of a click: timbre, accent and the volume in whole percent ("woodblock-strong-85").
std::string metronomeClickKey(MetronomeTimbre timbre, MetronomeAccent accent, double volume);

// Where a metronome's clicks sound: a stream that the engine fills sample by sample, so that every
// click starts at its own frame. `start` and `stop` come from the main thread; the render calls
// from the output's own thread, the first of them before `start` returns.
class MetronomeOutput {
  public:
    // Why a stream opened ahead did not open after all; from any thread.
    using Lost = std::function<void(const std::string& error)>;

    virtual ~MetronomeOutput() = default;
    // Opens the stream; false, with the reason, when it cannot. A stream opened ahead only starts
    // playing, rendering through the function it was opened with.
    virtual bool start(SoundRender render, std::string& error) = 0;
    // Closes it (also one opened ahead): no render call runs after this returns. Harmless when closed.
    virtual void stop() = 0;
    // Gets ready for a first start without opening the stream; the reason when it will not open.
    virtual std::string prepare() { return {}; }
    // Opens the stream ahead of a start that may follow soon, without waiting for it and rendering
    // nothing until that start. When it turns out not to open, `lost` hears why (the start may have
    // come already). Nothing when a stream is open.
    virtual void openAhead(SoundRender render, Lost lost) {
        (void)render;
        (void)lost;
    }
};

// The desktop's sound output through the sound plugin: one 44.1 kHz mono float stream per started
// output, open only while the metronome plays, kept `kBufferSeconds` ahead of what is heard.
class MetronomeAudioOutput final : public MetronomeOutput {
  public:
    // The stream is fed each time half of it was played: a busy machine that holds a feed up for less
    // than the other half leaves no gap (a gap would move every later click). A new tempo is heard up
    // to this much later; the first click is heard at once.
    static constexpr double kBufferSeconds = 0.5;

    bool start(SoundRender render, std::string& error) override;
    void stop() override;
    // Whether the sound plugin is there, without loading it.
    std::string prepare() override;
    // Loads the sound plugin (the first time) and opens the stream on its sound thread.
    void openAhead(SoundRender render, Lost lost) override;

  private:
    // What the sound thread says of a stream opened ahead, and whether a start has played it.
    struct Ahead {
        std::mutex mutex;
        std::optional<std::string> failed;
        bool played = false;
        Lost lost;
    };

    std::unique_ptr<SoundStream> stream_;
    std::shared_ptr<Ahead> ahead_;
};

}  // namespace wharfside
