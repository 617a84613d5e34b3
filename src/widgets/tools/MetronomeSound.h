#pragma once

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "widgets/tools/MetronomeConfiguration.h"

class QAudioSink;
class QThread;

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

// Where a metronome's clicks sound. `start` and `stop` come from the main thread, `play` from the
// engine's ticking thread; a new click cuts off the one still sounding.
class MetronomeOutput {
  public:
    virtual ~MetronomeOutput() = default;
    // Opens the sound output; false, with the reason, when it cannot.
    virtual bool start(std::string& error) = 0;
    // Closes it, dropping what sounds.
    virtual void stop() = 0;
    // Sounds the click at once; nothing while the output is not started.
    virtual void play(MetronomeClick click) = 0;
};

// The desktop's sound output through Qt Multimedia: one 44.1 kHz mono float stream per started
// output, open only while the metronome plays. Its sink lives on the process's one audio thread,
// which writes the sounding click and then silence.
class MetronomeAudioOutput final : public MetronomeOutput {
  public:
    MetronomeAudioOutput();
    ~MetronomeAudioOutput() override;
    bool start(std::string& error) override;
    void stop() override;
    void play(MetronomeClick click) override;

    // The samples written to the sink since the output was made, clicks and silence together.
    std::uint64_t framesPulled() const;

    class Stream;

  private:
    Stream* stream_;
};

}  // namespace wharfside
