#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
    virtual ~MetronomeOutput() = default;
    // Opens the stream; false, with the reason, when it cannot.
    virtual bool start(SoundRender render, std::string& error) = 0;
    // Closes it: no render call runs after this returns. Harmless when closed.
    virtual void stop() = 0;
    // Gets ready for a first start without opening the stream; the reason when it will not open.
    virtual std::string prepare() { return {}; }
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

  private:
    std::unique_ptr<SoundStream> stream_;
};

}  // namespace wharfside
