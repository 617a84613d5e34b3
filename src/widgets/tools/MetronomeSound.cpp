#include "widgets/tools/MetronomeSound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>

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
    return {880.0f, 0.045f, 2.7f, 0.18f};
}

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
    return static_cast<std::uint32_t>(sampleRate * (decay * 4 + 0.004));
}

MetronomeClick synthesizeMetronomeClick(MetronomeTimbre timbre, MetronomeAccent accent, float volume,
                                        double sampleRate) {
    const std::uint32_t frames = metronomeClickFrames(timbre, sampleRate);
    if (frames == 0) return nullptr;
    const MetronomeTimbreVoice voice = metronomeVoice(timbre);
    auto buffer = std::make_shared<MetronomeClickBuffer>();
    buffer->samples.resize(frames);
    const float f = voice.frequency * metronomeAccentPitch(accent);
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
        if (partial) s = 0.6f * s + 0.4f * std::sin(omega * voice.partial * t);
        if (noisy) {
            const float r = static_cast<float>(steps(random)) / float(1u << 23) - 1.0f;
            s = (1.0f - voice.noise) * s + voice.noise * r;
        }
        buffer->samples[i] = amplitude * (envelope * s);
    }
    return buffer;
}

std::string metronomeClickKey(MetronomeTimbre timbre, MetronomeAccent accent, double volume) {
    return std::string(toRaw(timbre)) + "-" + std::string(toRaw(accent)) + "-" +
           std::to_string(std::lround(volume * 100));
}

namespace {

// The thread every metronome's sink lives on; made on first use and kept for the process.
QThread& metronomeAudioThread() {
    static QThread* const thread = [] {
        auto* made = new QThread;
        made->setObjectName(QStringLiteral("metronome audio"));
        made->start(QThread::TimeCriticalPriority);
        return made;
    }();
    return *thread;
}

}  // namespace

// Feeds the sink: the sounding click from where it has got to, then silence, so the stream stays
// open and a click starts without reopening it. Lives on the audio thread, and writes whenever the
// sink has room, every few milliseconds while it is open.
class MetronomeAudioOutput::Stream final : public QObject {
  public:
    static constexpr int kFeedMilliseconds = 5;

    Stream() : feeder_(new QTimer(this)) {
        feeder_->setTimerType(Qt::PreciseTimer);
        feeder_->setInterval(kFeedMilliseconds);
        connect(feeder_, &QTimer::timeout, this, &Stream::feed);
    }

    // On the audio thread.
    bool openSink(std::string& error) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            error = "no sound output device";
            return false;
        }
        QAudioFormat format;
        format.setSampleRate(static_cast<int>(kMetronomeSampleRate));
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Float);
        if (!device.isFormatSupported(format)) {
            error = "the sound output does not take 44.1 kHz mono float samples";
            return false;
        }
        sink_ = new QAudioSink(device, format, this);
        // 60 ms ahead: every click sounds that much after its tick, and a feed held up by less
        // than that (a busy machine) leaves no gap.
        sink_->setBufferSize(static_cast<qsizetype>(kMetronomeSampleRate * 0.06) * qsizetype(sizeof(float)));
        device_ = sink_->start();
        if (!device_ || sink_->error() != QAudio::NoError) {
            error = "the sound output did not open (error " + std::to_string(int(sink_->error())) + ")";
            closeSink();
            return false;
        }
        feed();
        feeder_->start();
        return true;
    }

    void closeSink() {
        feeder_->stop();
        device_ = nullptr;
        if (!sink_) return;
        sink_->stop();
        delete sink_;
        sink_ = nullptr;
    }

    void sound(MetronomeClick click) {
        const std::lock_guard lock(mutex_);
        click_ = std::move(click);
        position_ = 0;
    }

    std::atomic<std::uint64_t> pulled{0};
    std::atomic<bool> started{false};

  private:
    void feed() {
        if (!sink_ || !device_) return;
        const qsizetype frames = sink_->bytesFree() / qsizetype(sizeof(float));
        if (frames <= 0) return;
        samples_.assign(std::size_t(frames), 0.0f);
        {
            const std::lock_guard lock(mutex_);
            if (click_) {
                const std::size_t n = std::min(click_->samples.size() - position_, samples_.size());
                std::copy_n(click_->samples.begin() + std::ptrdiff_t(position_), n, samples_.begin());
                position_ += n;
                if (position_ >= click_->samples.size()) click_.reset();
            }
        }
        device_->write(reinterpret_cast<const char*>(samples_.data()), frames * qsizetype(sizeof(float)));
        pulled += std::uint64_t(frames);
    }

    QTimer* feeder_;
    QAudioSink* sink_ = nullptr;
    QIODevice* device_ = nullptr;
    std::vector<float> samples_;
    std::mutex mutex_;
    MetronomeClick click_;
    std::size_t position_ = 0;
};

MetronomeAudioOutput::MetronomeAudioOutput() : stream_(new Stream) {
    stream_->moveToThread(&metronomeAudioThread());
}

MetronomeAudioOutput::~MetronomeAudioOutput() {
    stop();
    stream_->deleteLater();
}

bool MetronomeAudioOutput::start(std::string& error) {
    if (stream_->started) return true;
    bool opened = false;
    QMetaObject::invokeMethod(
        stream_, [this, &opened, &error] { opened = stream_->openSink(error); },
        Qt::BlockingQueuedConnection);
    stream_->started = opened;
    return opened;
}

void MetronomeAudioOutput::stop() {
    if (!stream_->started.exchange(false)) return;
    QMetaObject::invokeMethod(
        stream_,
        [this] {
            stream_->closeSink();
            stream_->sound(nullptr);
        },
        Qt::BlockingQueuedConnection);
}

void MetronomeAudioOutput::play(MetronomeClick click) {
    if (stream_->started) stream_->sound(std::move(click));
}

std::uint64_t MetronomeAudioOutput::framesPulled() const {
    return stream_->pulled;
}

}  // namespace wharfside
