#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../../support/Spin.h"
#include "../../support/PrivateSoundServer.h"
#include "platform/Log.h"
#include "platform/Plugins.h"
#include "widgets/tools/SoundOutputs.h"
#include "widgets/tools/TimerSounds.h"

namespace wharfside {
namespace {

using testing::PrivateSoundServer;
using testing::SinkRecording;
using testing::spinFor;
using testing::spinUntil;

// A WAV file of a tone of `seconds`, at half the full scale, and `quiet` seconds of silence after it:
// mono, 16-bit, 44.1 kHz.
QString writeTone(const QTemporaryDir& folder, const QString& name, double seconds, double quiet = 0) {
    const auto sounding = std::uint32_t(seconds * SinkRecording::kRate);
    const auto frames = sounding + std::uint32_t(quiet * SinkRecording::kRate);
    QByteArray wav;
    const auto put32 = [&wav](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.append(char((v >> (8 * i)) & 0xff));
    };
    const auto put16 = [&wav](std::uint16_t v) {
        wav.append(char(v & 0xff));
        wav.append(char(v >> 8));
    };
    wav.append("RIFF");
    put32(36 + frames * 2);
    wav.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(SinkRecording::kRate);
    put32(SinkRecording::kRate * 2);
    put16(2);
    put16(16);
    wav.append("data");
    put32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i)
        put16(i < sounding
                  ? std::uint16_t(std::int16_t(16000 * std::sin(2 * M_PI * 880.0 * i / SinkRecording::kRate)))
                  : std::uint16_t(0));
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size()) return {};
    return path;
}

// Where each sound in the recording begins: the first sample above 0.02 after at least 50 ms below.
std::vector<std::size_t> soundsIn(const std::vector<float>& samples) {
    std::vector<std::size_t> onsets;
    const std::size_t gap = SinkRecording::kRate / 20;
    std::size_t quiet = gap;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) < 0.02f) {
            ++quiet;
            continue;
        }
        if (quiet >= gap) onsets.push_back(i);
        quiet = 0;
    }
    return onsets;
}

SoundOutputs* soundPlugin(PrivateSoundServer& server) {
    // Qt's sound engine connects to the server on its first use in the program, which comes after this.
    qputenv("PULSE_SERVER", server.address().toUtf8());
    std::string error;
    SoundOutputs* outputs = platform::loadPlugin<SoundOutputs>(kSoundPluginName, error);
    EXPECT_NE(outputs, nullptr) << error;
    return outputs;
}

// The same short sound played one play after another, as a chime that repeats until it is stopped:
// every play reaches the sink (reusing one effect, the sixth and every later play were silent), and
// none leaves a stream open at the server.
TEST(SoundOutputs, EveryOneOfFiftyPlaysOfAShortSoundReachesTheSink) {
    PrivateSoundServer& server = PrivateSoundServer::ofThisProgram();
    if (!server.isReady()) GTEST_SKIP() << "no PulseAudio server to play into";
    SoundOutputs* outputs = soundPlugin(server);
    ASSERT_NE(outputs, nullptr);
    QTemporaryDir folder;
    // Qt's effect ends its stream once the file's last block is written, and what the server still
    // holds of it (a fifth of a second) goes unheard: the tone comes before that much quiet.
    const QString tone = writeTone(folder, "tone.wav", 0.03, 0.25);
    ASSERT_FALSE(tone.isEmpty());
    SinkRecording recording(server);
    ASSERT_TRUE(recording.isRecording());

    std::vector<std::string> failures;
    for (std::size_t play = 1; play <= 50; ++play) {
        outputs->playFile(QUrl::fromLocalFile(tone),
                          [&](const std::string& why) { failures.push_back(why); });
        ASSERT_TRUE(spinUntil([&] { return soundsIn(recording.samples()).size() >= play; }, 3000))
            << "play " << play << " was not heard";
        // The tone and a quiet gap after it, so that the next play is told apart.
        const std::size_t begun = soundsIn(recording.samples()).back();
        spinUntil([&] { return recording.samples().size() > begun + SinkRecording::kRate / 10; }, 3000);
    }
    EXPECT_EQ(soundsIn(recording.samples()).size(), 50u);
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_TRUE(spinUntil([&] { return server.streams() == 0; }, 5000)) << "a finished play left its stream";
}

// A file that is no sound says so, to the one play that asked, and plays nothing.
TEST(SoundOutputs, AFileThatIsNoSoundIsReportedAsNotPlayed) {
    PrivateSoundServer& server = PrivateSoundServer::ofThisProgram();
    if (!server.isReady()) GTEST_SKIP() << "no PulseAudio server to play into";
    SoundOutputs* outputs = soundPlugin(server);
    ASSERT_NE(outputs, nullptr);
    QTemporaryDir folder;
    QFile text(folder.filePath("notes.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a sound at all, only words");
    text.close();
    std::vector<std::string> failures;
    outputs->playFile(QUrl::fromLocalFile(text.fileName()),
                      [&](const std::string& why) { failures.push_back(why); });
    ASSERT_TRUE(spinUntil([&] { return !failures.empty(); }, 5000));
    spinFor(100);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "the sound notes.wav could not be played");
    EXPECT_EQ(server.streams(), 0);
}

// A sound output that fails the way it is told to, at once or as the sound plays.
class FailingOutputs final : public SoundOutputs {
  public:
    std::unique_ptr<SoundStream> openStream(int, double, SoundRender, std::string&) override { return {}; }
    std::unique_ptr<SoundStream> openStreamAhead(int, double, SoundRender,
                                                 std::function<void(const std::string&)>) override {
        return {};
    }
    void playFile(const QUrl& file, std::function<void(const std::string&)> failed) override {
        played.push_back(file);
        if (!reason.empty()) failed(reason);
    }
    std::string reason;
    std::vector<QUrl> played;
};

// A chime that repeats every two seconds and is never heard is told of in the log once, with why;
// the timer's tooltip reads the same reason until a chime plays.
TEST(TimerSoundEffects, AChimeNotHeardIsLoggedOnceWithItsReason) {
    FailingOutputs outputs;
    bool pluginThere = true;
    TimerSoundEffects sounds([&](std::string& error) -> SoundOutputs* {
        if (pluginThere) return &outputs;
        error = "the plugin libwharfside-sound.so is missing";
        return nullptr;
    });
    std::vector<std::string> logged;
    const std::size_t observer = platform::Log::addObserver([&](const platform::LogRecord& record) {
        if (record.level == platform::LogLevel::error) logged.push_back(record.message);
    });
    outputs.reason = "no sound output device";
    for (int chime = 0; chime < 5; ++chime) sounds.play("Glass");
    EXPECT_EQ(outputs.played.size(), 5u) << "each chime is asked for";
    EXPECT_EQ(outputs.played.front(), QUrl("qrc:/wharfside/timer/glass.wav"));
    EXPECT_EQ(sounds.error(), "no sound output device");
    pluginThere = false;
    sounds.play("Glass");
    sounds.play("Glass");
    EXPECT_EQ(sounds.error(), "the plugin libwharfside-sound.so is missing");
    sounds.play("No Such Chime");
    EXPECT_EQ(outputs.played.size(), 5u) << "a name that is no chime asks for nothing";
    pluginThere = true;
    outputs.reason.clear();
    sounds.play("Ping");
    EXPECT_EQ(sounds.error(), "") << "heard again";
    platform::Log::removeObserver(observer);
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "A timer's chime is not heard: no sound output device",
                          "A timer's chime is not heard: the plugin libwharfside-sound.so is missing"}));
}

// The sound threads of the process.
int soundThreads() {
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "sound") ++count;
    }
    return count;
}

// The end of a run's plugins with a stream and a sound playing, then the process's end: the first
// check that fails, or none.
std::string endPluginsWhilePlaying() {
    PrivateSoundServer& server = PrivateSoundServer::ofThisProgram();
    SoundOutputs* outputs = soundPlugin(server);
    if (!outputs) return "no sound plugin";
    QTemporaryDir folder;
    const QString tone = writeTone(folder, "long.wav", 5);
    std::string error;
    std::unique_ptr<SoundStream> stream = outputs->openStream(
        44100, 0.1, [](float*, std::size_t, std::uint64_t, double) {}, error);
    if (!stream) return "no stream: " + error;
    outputs->playFile(QUrl::fromLocalFile(tone), {});
    if (!spinUntil([&] { return server.streams() == 2; }, 5000))
        return "playing: " + std::to_string(server.streams()) + " streams";
    if (soundThreads() != 1) return "no sound thread while playing";

    platform::Plugins::releaseAll();
    // Ended and joined; the system forgets the thread a moment later.
    if (!spinUntil([] { return soundThreads() == 0; }, 2000)) return "the sound thread outlived the plugin";
    if (!spinUntil([&] { return server.streams() == 0; }, 5000))
        return "after the end: " + std::to_string(server.streams()) + " streams";
    stream->play();
    stream.reset();
    if (platform::loadPlugin<SoundOutputs>(kSoundPluginName, error) ||
        error != "the plugin libwharfside-sound.so is not loaded as the program ends")
        return "loaded after the end: " + error;
    return {};
}

// At the end of a run, a playing stream and a playing sound stop and leave the server while the
// application still exists, the sound thread ends, a stream handle let go of afterwards does nothing,
// and the process then ends cleanly (the sanitizers see what it leaves). In a process of its own, as
// no plugin loads after it.
TEST(SoundOutputs, TheEndOfTheRunStopsAndReleasesEveryStreamAndSoundBeforeTheApplicationGoes) {
    if (!PrivateSoundServer::ofThisProgram().isReady()) GTEST_SKIP() << "no PulseAudio server to play into";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failed = endPluginsWhilePlaying();
            if (!failed.empty()) std::fprintf(stderr, "%s\n", failed.c_str());
            std::exit(failed.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace wharfside
