#pragma once

#include <QObject>
#include <QString>
#include <map>

#include "widgets/tools/SoundOutputs.h"

class QSoundEffect;

namespace wharfside {

// The sound plugin: streams and short sounds through Qt Multimedia, which plays into the desktop's
// sound server. Streams live on one sound thread of the process, made with the first of them.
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
    void playFile(const QUrl& file) override;

  private:
    std::map<QString, QSoundEffect*> effects_;
};

}  // namespace wharfside
