#pragma once

#include <QObject>
#include <QThread>
#include <memory>

#include "widgets/tools/SoundOutputs.h"

namespace wharfside {

class PushedStream;
struct SoundThreadLife;

// The sound plugin: streams and short sounds through Qt Multimedia, which plays into the desktop's
// sound server. Streams live on one sound thread of the plugin's, made with the first of them; the
// short sounds' effects are its children on the main thread.
class QtSoundOutputs final : public QObject, public SoundOutputs {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WHARFSIDE_SOUND_OUTPUTS_IID)
    Q_INTERFACES(wharfside::SoundOutputs)

  public:
    QtSoundOutputs();
    ~QtSoundOutputs() override;

    std::unique_ptr<SoundStream> openStream(int sampleRate, double bufferSeconds, SoundRender render,
                                            std::string& error) override;
    std::unique_ptr<SoundStream> openStreamAhead(int sampleRate, double bufferSeconds, SoundRender render,
                                                 std::function<void(const std::string&)> failed) override;
    void playFile(const QUrl& file, std::function<void(const std::string&)> failed) override;

  private:
    QObject& streamThread();
    PushedStream* makeStream(int sampleRate, double bufferSeconds, SoundRender render, bool held);

    std::shared_ptr<SoundThreadLife> life_;
    std::unique_ptr<QThread> thread_;
    // On the sound thread: the parent of every stream.
    QObject* streams_ = nullptr;
};

}  // namespace wharfside
