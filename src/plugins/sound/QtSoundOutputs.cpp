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
#include <vector>

namespace wharfside {

namespace {

// The thread every stream's sink lives on; made on first use and kept for the process, like the
// object through which work reaches it.
QObject& soundThread() {
    static QObject* const context = [] {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("sound"));
        thread->start(QThread::TimeCriticalPriority);
        auto* made = new QObject;
        made->moveToThread(thread);
        return made;
    }();
    return *context;
}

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

class ThreadStream final : public SoundStream {
  public:
    explicit ThreadStream(PushedStream* stream) : stream_(stream) {}
    // After the opening, which was asked of the same thread first.
    void play() override {
        QMetaObject::invokeMethod(
            stream_, [stream = stream_] { stream->play(); }, Qt::QueuedConnection);
    }
    ~ThreadStream() override {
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
};

}  // namespace

QtSoundOutputs::QtSoundOutputs() = default;

QtSoundOutputs::~QtSoundOutputs() = default;

std::unique_ptr<SoundStream> QtSoundOutputs::openStream(int sampleRate, double bufferSeconds,
                                                        SoundRender render, std::string& error) {
    auto* stream = new PushedStream(sampleRate, bufferSeconds, std::move(render));
    stream->moveToThread(soundThread().thread());
    bool opened = false;
    QMetaObject::invokeMethod(
        stream,
        [stream, &opened, &error] {
            opened = stream->open(error);
            if (!opened) stream->deleteLater();
        },
        Qt::BlockingQueuedConnection);
    if (!opened) return nullptr;
    return std::make_unique<ThreadStream>(stream);
}

std::unique_ptr<SoundStream> QtSoundOutputs::openStreamAhead(int sampleRate, double bufferSeconds,
                                                             SoundRender render,
                                                             std::function<void(const std::string&)> failed) {
    auto* stream = new PushedStream(sampleRate, bufferSeconds, std::move(render), true);
    stream->moveToThread(soundThread().thread());
    // A stream that did not open stays closed (and plays nothing) until its owner lets it go.
    QMetaObject::invokeMethod(
        stream,
        [stream, failed = std::move(failed)] {
            std::string error;
            if (!stream->open(error) && failed) failed(error);
        },
        Qt::QueuedConnection);
    return std::make_unique<ThreadStream>(stream);
}

void QtSoundOutputs::playFile(const QUrl& file) {
    QSoundEffect*& effect = effects_[file.toString()];
    if (!effect) {
        effect = new QSoundEffect(this);
        effect->setSource(file);
    }
    if (effect->status() == QSoundEffect::Ready) {
        effect->play();
        return;
    }
    if (effect->status() == QSoundEffect::Error) return;
    // The first play waits for the file to load; a file that fails to load plays nothing.
    auto* const loading = effect;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(loading, &QSoundEffect::statusChanged, this, [loading, connection] {
        if (loading->status() == QSoundEffect::Loading) return;
        QObject::disconnect(*connection);
        if (loading->status() == QSoundEffect::Ready) loading->play();
    });
}

}  // namespace wharfside
