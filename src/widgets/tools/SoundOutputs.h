#pragma once

#include <QUrl>
#include <QtPlugin>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace wharfside {

// Fills the next `frames` samples of a stream: mono, 32-bit float, zeroed beforehand. `position` is
// the number of frames the stream held before them; `ahead` how many seconds from now the first of
// them is heard.
using SoundRender =
    std::function<void(float* samples, std::size_t frames, std::uint64_t position, double ahead)>;

// One open stream of the desktop's sound output; it closes when it goes, and no render call runs
// after that.
class SoundStream {
  public:
    virtual ~SoundStream() = default;
    // Starts a stream opened ahead: its first block renders at once, or as soon as it is open.
    virtual void play() {}
};

// The desktop's sound output, as the sound plugin offers it; the program loads the plugin (and the
// sound libraries behind it) only when a widget that sounds needs it. Made on the main thread, and
// deleted there before the application object goes: every stream it opened and every sound it plays
// stops and is released with it, and its sound thread ends; a stream handle let go of later does
// nothing.
class SoundOutputs {
  public:
    virtual ~SoundOutputs() = default;
    // Opens a stream of `sampleRate` frames a second that is kept about `bufferSeconds` ahead of
    // what is heard and renders its first block before this returns; later blocks render on the
    // plugin's sound thread whenever the stream has room. None, with the reason, when it cannot open.
    virtual std::unique_ptr<SoundStream> openStream(int sampleRate, double bufferSeconds, SoundRender render,
                                                    std::string& error) = 0;
    // The same stream opened ahead of its playing: it opens on the sound thread while this returns
    // at once, and renders nothing until `SoundStream::play`, which then only writes its first block
    // (opening it takes the sound server a few answers, each a while on a busy machine). `failed`
    // hears, on the sound thread, why it did not open.
    virtual std::unique_ptr<SoundStream> openStreamAhead(int sampleRate, double bufferSeconds,
                                                         SoundRender render,
                                                         std::function<void(const std::string&)> failed) = 0;
    // Plays a WAV file (a resource, "qrc:/...", or a local file) once, on an output of its own that
    // goes when the sound ends: no play depends on how an earlier one went. `failed` hears, on the
    // main thread, why this play is not heard. Main thread.
    virtual void playFile(const QUrl& file, std::function<void(const std::string&)> failed) = 0;
};

// The module that offers it: "lib" + this + ".so" in the program's plugin folder.
inline constexpr const char* kSoundPluginName = "wharfside-sound";

}  // namespace wharfside

#define WHARFSIDE_SOUND_OUTPUTS_IID "com.wharfside.SoundOutputs/3"
Q_DECLARE_INTERFACE(wharfside::SoundOutputs, WHARFSIDE_SOUND_OUTPUTS_IID)
