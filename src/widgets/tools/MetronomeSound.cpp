/*
 * Synthesises metronome clicks as buffers of float samples and manages the sound stream that a
 * caller's render function feeds. A timbre picks the voice, an accent scales its pitch and
 * loudness, and the result fades out exponentially. The output holds at most one stream, opened
 * either by start() or beforehand by openAhead(), in which case start() only sets it playing. A
 * small record guarded by a mutex is shared with the failure callback of a stream opened ahead, so
 * that a failure is met by the next start or reported to the listener.
 */
#include "widgets/tools/MetronomeSound.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/Plugins.h"

namespace wharfside {

MetronomeTimbreVoice metronomeVoice(MetronomeTimbre timbre) {
    switch (timbre) {
        case MetronomeTimbre::woodblock:
            return {880.0f, 0.045f, 2.7f, 0.18f};
        case MetronomeTimbre::beep:
            return {784.0f, 0.09f, 0.0f, 0.0f};
        case MetronomeTimbre::click:
            return {2000.0f, 0.02f, 0.0f, 0.55f};
        case MetronomeTimbre::cowbell:
            return {560.0f, 0.14f, 1.48f, 0.08f};
        case MetronomeTimbre::rimshot:
            return {1600.0f, 0.03f, 0.0f, 0.85f};
    }
    // The woodblock's values again, for a value outside the enumerators.
    return {880.0f, 0.045f, 2.7f, 0.18f};
}

// A factor on the voice's frequency: 880 becomes 1320 for a strong click and 739.2 for a weak one.
float metronomeAccentPitch(MetronomeAccent accent) {
    switch (accent) {
        case MetronomeAccent::strong:
            return 1.5f;
        case MetronomeAccent::medium:
            return 1.0f;
        case MetronomeAccent::weak:
            return 0.84f;
    }
    return 1.0f;
}

// Multiplied with the volume: a weak click at 0.85 peaks at no more than 0.3825.
float metronomeAccentGain(MetronomeAccent accent) {
    switch (accent) {
        case MetronomeAccent::strong:
            return 1.0f;
        case MetronomeAccent::medium:
            return 0.72f;
        case MetronomeAccent::weak:
            return 0.45f;
    }
    return 0.72f;
}

std::uint32_t metronomeClickFrames(MetronomeTimbre timbre, double sampleRate) {
    const double decay = metronomeVoice(timbre).decay;
    // After four decay times the envelope is down to about 0.018, so the cut is faint. A decay of
    // 0.05 s at 48000 Hz gives 0.204 s, or 9792 frames.
    return static_cast<std::uint32_t>(sampleRate * (decay * 4 + 0.004));
}

MetronomeClick synthesizeMetronomeClick(MetronomeTimbre timbre, MetronomeAccent accent, float volume,
                                        double sampleRate) {
    const std::uint32_t frames = metronomeClickFrames(timbre, sampleRate);
    // A rate too low for even one frame gives a null click, which callers have to expect.
    if (frames == 0) return nullptr;
    const MetronomeTimbreVoice voice = metronomeVoice(timbre);
    auto buffer = std::make_shared<MetronomeClickBuffer>();
    buffer->samples.resize(frames);
    const float f = voice.frequency * metronomeAccentPitch(accent);
    // NaN is tested first because std::clamp compares with it in vain and would hand it back.
    const float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    const float amplitude = v * metronomeAccentGain(accent);
    const float omega = f * 6.283185f;
    const float rate = static_cast<float>(sampleRate);
    const bool partial = timbre == MetronomeTimbre::woodblock || timbre == MetronomeTimbre::cowbell;
    const bool noisy = timbre != MetronomeTimbre::beep;
    // Noise from -1 to 1 with both ends reachable: a whole number of 2^24 steps.
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<std::uint32_t> steps(0, 1u << 24);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float envelope = std::exp(-t / voice.decay);
        float s = std::sin(omega * t);
        // The weights add up to 1 here and in the noise mix below, so s stays within -1 to 1 and
        // the sample within the amplitude.
        if (partial) s = 0.6f * s + 0.4f * std::sin(omega * voice.partial * t);
        if (noisy) {
            // 0 becomes -1, 2^23 becomes 0 and 2^24 becomes 1; a float holds whole numbers up to
            // 2^24 exactly.
            const float r = static_cast<float>(steps(random)) / float(1u << 23) - 1.0f;
            s = (1.0f - voice.noise) * s + voice.noise * r;
        }
        buffer->samples[i] = amplitude * (envelope * s);
    }
    return buffer;
}

// The volume counts in whole percent, so 0.85 and 0.851 share "woodblock-strong-85". The sample
// rate is not in the key, so clicks of different rates must not be stored together under it.
std::string metronomeClickKey(MetronomeTimbre timbre, MetronomeAccent accent, double volume) {
    return std::string(toRaw(timbre)) + "-" + std::string(toRaw(accent)) + "-" +
           std::to_string(std::lround(volume * 100));
}

namespace {

SoundOutputs* soundOutputs(std::string& error) {
    return platform::loadPlugin<SoundOutputs>(kSoundPluginName, error);
}

}  // namespace

bool MetronomeAudioOutput::start(SoundRender render, std::string& error) {
    if (stream_ && ahead_) {
        std::unique_lock lock(ahead_->mutex);
        if (!ahead_->failed) {
            // Set under the same lock as the check of failed: either this start sees the failure,
            // or the callback sees played and reports it.
            ahead_->played = true;
            lock.unlock();
            stream_->play();
            return true;
        }
        // It did not open: opened again now, which says why if it still does not.
        lock.unlock();
        // Comes after the unlock because stop() lets go of the record that holds the mutex.
        stop();
    }
    // A stream already opened by an earlier start is kept, and the render function passed now goes
    // unused.
    if (stream_) return true;
    SoundOutputs* outputs = soundOutputs(error);
    if (!outputs) return false;
    stream_ = outputs->openStream(int(kMetronomeSampleRate), kBufferSeconds, std::move(render), error);
    return stream_ != nullptr;
}

void MetronomeAudioOutput::openAhead(SoundRender render, Lost lost) {
    if (stream_) return;
    std::string error;
    SoundOutputs* outputs = soundOutputs(error);
    // Without the plugin the start says why.
    if (!outputs) return;
    // Shared with the callback, which can still run after stop() has dropped this object's
    // reference.
    auto ahead = std::make_shared<Ahead>();
    ahead->lost = std::move(lost);
    stream_ = outputs->openStreamAhead(int(kMetronomeSampleRate), kBufferSeconds, std::move(render),
                                       [ahead](const std::string& reason) {
                                           Lost heard;
                                           {
                                               const std::lock_guard lock(ahead->mutex);
                                               ahead->failed = reason;
                                               // Before a start nobody waits for sound, so the
                                               // failure is only recorded, and start() then tries
                                               // again.
                                               if (ahead->played) heard = ahead->lost;
                                           }
                                           // Called without the lock, since the listener may call
                                           // start(), which takes the same mutex.
                                           if (heard) heard(reason);
                                       });
    ahead_ = std::move(ahead);
}

void MetronomeAudioOutput::stop() {
    stream_.reset();
    ahead_.reset();
}

std::string MetronomeAudioOutput::prepare() {
    // The plugin and the sound libraries behind it load with the first start, not before.
    std::string error;
    platform::Plugins::find(kSoundPluginName, error);
    return error;
}

}  // namespace wharfside
