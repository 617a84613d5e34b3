#include "plugins/sound/QtSoundOutputs.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace wharfside {

// One sink on the sound thread, written in push mode so that the first block goes out the moment the
// stream opens (the sink's own pull timer would hold it back a period) and every block's position
// in the stream is known: what is rendered for frame n is heard as frame n.
class PushedStream final : public QObject {
  public:
    // `held`: the stream opens without rendering anything until `play`.
    PushedStream(int sampleRate, double bufferSeconds, SoundRender render, bool held = false)
        : rate_(sampleRate),
          buffer_(bufferSeconds),
          render_(std::move(render)),
          feeder_(new QTimer(this)),
          playing_(!held) {
        feeder_->setTimerType(Qt::PreciseTimer);
        // Half the buffer: the thread sleeps until the server has played half of what it holds, and
        // the other half covers a feed held up that long again.
        feeder_->setInterval(std::max(5, int(bufferSeconds * 500)));
        connect(feeder_, &QTimer::timeout, this, &PushedStream::feed);
    }

    bool open(std::string& error) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            error = "no sound output device";
            return false;
        }
        QAudioFormat format;
        format.setSampleRate(rate_);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Float);
        if (!device.isFormatSupported(format)) {
            error = "the sound output does not take " + std::to_string(rate_) + " Hz mono float samples";
            return false;
        }
        sink_ = new QAudioSink(device, format, this);
        sink_->setBufferSize(qsizetype(rate_ * buffer_) * qsizetype(sizeof(float)));
        device_ = sink_->start();
        if (!device_ || sink_->error() != QAudio::NoError) {
            error = "the sound output did not open (error " + std::to_string(int(sink_->error())) + ")";
            close();
            return false;
        }
        // Held, the stream waits with nothing written: the server plays nothing until it has its
        // first block, which then starts at once.
        if (playing_) startFeeding();
        return true;
    }

    void play() {
        if (playing_) return;
        playing_ = true;
        if (sink_) startFeeding();
    }

    void close() {
        feeder_->stop();
        device_ = nullptr;
        if (!sink_) return;
        sink_->stop();
        delete sink_;
        sink_ = nullptr;
    }

  private:
    void startFeeding() {
        feed();
        feeder_->start();
    }

    // Writes what an earlier feed could not; true when nothing is left over.
    bool writePending() {
        while (pending_ < block_.size()) {
            const qint64 bytes = device_->write(reinterpret_cast<const char*>(block_.data() + pending_),
                                                qint64(block_.size() - pending_) * qint64(sizeof(float)));
            if (bytes <= 0) return false;
            pending_ += std::size_t(bytes) / sizeof(float);
        }
        return true;
    }

    void feed() {
        if (!sink_ || !device_ || !writePending()) return;
        const qsizetype free = sink_->bytesFree();
        const qsizetype frames = free / qsizetype(sizeof(float));
        if (frames <= 0) return;
        block_.assign(std::size_t(frames), 0.0f);
        // What the server still holds is heard before this block: its first frame is that far ahead.
        const qsizetype queued = std::max<qsizetype>(0, sink_->bufferSize() - free);
        const double ahead = double(queued) / double(sizeof(float)) / rate_;
        render_(block_.data(), block_.size(), position_, ahead);
        position_ += block_.size();
        pending_ = 0;
        writePending();
    }

    const int rate_;
    const double buffer_;
    SoundRender render_;
    QTimer* feeder_;
    QAudioSink* sink_ = nullptr;
    QIODevice* device_ = nullptr;
    std::vector<float> block_;
    std::size_t pending_ = 0;
    std::uint64_t position_ = 0;
    bool playing_;
};

// What the plugin and the handles of its streams share: whether the sound thread still runs them.
struct SoundThreadLife {
    std::mutex mutex;
    bool ended = false;
};

namespace {

class ThreadStream final : public SoundStream {
  public:
    ThreadStream(PushedStream* stream, std::shared_ptr<SoundThreadLife> life)
        : stream_(stream), life_(std::move(life)) {}
    // After the opening, which was asked of the same thread first.
    void play() override {
        const std::lock_guard lock(life_->mutex);
        if (life_->ended) return;
        QMetaObject::invokeMethod(
            stream_, [stream = stream_] { stream->play(); }, Qt::QueuedConnection);
    }
    ~ThreadStream() override {
        // Once the plugin has gone, its streams are closed and gone with it.
        const std::lock_guard lock(life_->mutex);
        if (life_->ended) return;
        QMetaObject::invokeMethod(
            stream_,
            [stream = stream_] {
                stream->close();
                stream->deleteLater();
            },
            Qt::BlockingQueuedConnection);
    }

  private:
    PushedStream* stream_;
    std::shared_ptr<SoundThreadLife> life_;
};

}  // namespace

QtSoundOutputs::QtSoundOutputs() : life_(std::make_shared<SoundThreadLife>()) {}

QtSoundOutputs::~QtSoundOutputs() {
    // The effects stop and release their outputs as they go (Qt's sound engine must still be there,
    // so this runs before the application object goes).
    const QList<QSoundEffect*> playing = findChildren<QSoundEffect*>(Qt::FindDirectChildrenOnly);
    for (QSoundEffect* effect : playing) delete effect;
    const std::lock_guard lock(life_->mutex);
    life_->ended = true;
    if (!thread_) return;
    QMetaObject::invokeMethod(
        streams_,
        [streams = streams_] {
            // Its children are the streams, and nothing else.
            for (QObject* stream : streams->children()) static_cast<PushedStream*>(stream)->close();
            delete streams;
        },
        Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

QObject& QtSoundOutputs::streamThread() {
    if (!thread_) {
        thread_ = std::make_unique<QThread>();
        thread_->setObjectName(QStringLiteral("sound"));
        thread_->start(QThread::TimeCriticalPriority);
        streams_ = new QObject;
        streams_->moveToThread(thread_.get());
    }
    return *streams_;
}

PushedStream* QtSoundOutputs::makeStream(int sampleRate, double bufferSeconds, SoundRender render,
                                         bool held) {
    auto* stream = new PushedStream(sampleRate, bufferSeconds, std::move(render), held);
    QObject& streams = streamThread();
    stream->moveToThread(streams.thread());
    // Owned on its thread by what the plugin takes down at its end.
    QMetaObject::invokeMethod(
        &streams, [stream, streams = &streams] { stream->setParent(streams); }, Qt::QueuedConnection);
    return stream;
}

std::unique_ptr<SoundStream> QtSoundOutputs::openStream(int sampleRate, double bufferSeconds,
                                                        SoundRender render, std::string& error) {
    PushedStream* stream = makeStream(sampleRate, bufferSeconds, std::move(render), false);
    bool opened = false;
    QMetaObject::invokeMethod(
        stream,
        [stream, &opened, &error] {
            opened = stream->open(error);
            if (!opened) stream->deleteLater();
        },
        Qt::BlockingQueuedConnection);
    if (!opened) return nullptr;
    return std::make_unique<ThreadStream>(stream, life_);
}

std::unique_ptr<SoundStream> QtSoundOutputs::openStreamAhead(int sampleRate, double bufferSeconds,
                                                             SoundRender render,
                                                             std::function<void(const std::string&)> failed) {
    PushedStream* stream = makeStream(sampleRate, bufferSeconds, std::move(render), true);
    // A stream that did not open stays closed (and plays nothing) until its owner lets it go.
    QMetaObject::invokeMethod(
        stream,
        [stream, failed = std::move(failed)] {
            std::string error;
            if (!stream->open(error) && failed) failed(error);
        },
        Qt::QueuedConnection);
    return std::make_unique<ThreadStream>(stream, life_);
}

void QtSoundOutputs::playFile(const QUrl& file, std::function<void(const std::string&)> failed) {
    // A fresh effect for every play. Qt's PulseAudio output asks the server, each time it is started
    // again, for the buffer the server granted the time before, which the server grants smaller
    // still: a reused effect falls silent after a handful of plays, its stream waiting for more than
    // it will ever be written, and stays "playing" for good. The file's samples are cached by Qt, so
    // a fresh effect is ready at once after the first.
    auto* effect = new QSoundEffect(this);
    const auto fail = [effect, file, failed = std::move(failed)] {
        if (failed)
            failed(QMediaDevices::defaultAudioOutput().isNull()
                       ? std::string("no sound output device")
                       : "the sound " + file.fileName().toStdString() + " could not be played");
        effect->deleteLater();
    };
    // The effect goes once its sound has ended.
    connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying()) effect->deleteLater();
    });
    effect->setSource(file);
    if (effect->status() == QSoundEffect::Error) return fail();
    if (effect->status() == QSoundEffect::Ready) return effect->play();
    // The first play of a file waits for it to load.
    connect(effect, &QSoundEffect::statusChanged, effect, [effect, fail] {
        if (effect->status() == QSoundEffect::Ready && !effect->isPlaying())
            effect->play();
        else if (effect->status() == QSoundEffect::Error)
            fail();
    });
}

}  // namespace wharfside
