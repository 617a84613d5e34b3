#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/prctl.h>

#include "../../support/Spin.h"
#include "../../support/PrivateSoundServer.h"
#include "platform/Plugins.h"
#include "widgets/tools/MetronomeSound.h"
#include "widgets/tools/MetronomeTicker.h"
#include "widgets/tools/MetronomeWidgetEngine.h"

namespace wharfside {
namespace {

using testing::PrivateSoundServer;
using testing::spinUntil;

// Whether the module at `file` is mapped into this process.
bool isMapped(const QString& file) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(file.toUtf8());
}

// Where each click begins: the first sample above 0.02 after at least 0.15 s below it (a woodblock
// click dies away below that in 0.18 s).
std::vector<double> metronomeOnsets(const std::vector<float>& samples) {
    std::vector<double> onsets;
    std::size_t quiet = std::size_t(kMetronomeSampleRate);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) < 0.02f) {
            ++quiet;
            continue;
        }
        if (quiet >= std::size_t(0.15 * kMetronomeSampleRate))
            onsets.push_back(double(i) / kMetronomeSampleRate);
        quiet = 0;
    }
    return onsets;
}

// Through the sound plugin, loaded by the start, into a private server: each click starts at its own sample,
// so every onset lies within a millisecond of its beat (clicks placed on the feeder's blocks missed it by up
// to 11 ms).
TEST(MetronomeAudioOutput, PlaysEachClickOnItsBeatIntoTheDesktopsSoundServer) {
    PrivateSoundServer& server = PrivateSoundServer::ofThisProgram();
    if (!server.isReady()) GTEST_SKIP() << "no PulseAudio server to play into";
    // The sound output connects to the server on its first use, which is this one.
    qputenv("PULSE_SERVER", server.address().toUtf8());

    // A copy of the sound plugin of its own, so that what loads it is this test and nothing before it.
    QTemporaryDir plugins;
    const QString plugin = plugins.filePath(QStringLiteral("lib%1.so").arg(kSoundPluginName));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(
            (platform::Plugins::folder() / ("lib" + std::string(kSoundPluginName) + ".so")).string()),
        plugin));
    struct PluginFolder {
        QByteArray saved = qgetenv("WHARFSIDE_PLUGIN_DIR");
        ~PluginFolder() { qputenv("WHARFSIDE_PLUGIN_DIR", saved); }
    } restored;
    qputenv("WHARFSIDE_PLUGIN_DIR", plugins.path().toUtf8());

    MetronomeConfiguration c;
    c.volume = 1.0;
    MetronomeWidgetEngine engine(c, Uuid::generate(), Uuid::generate(), SteadyMetronomeClock::shared(),
                                 std::make_unique<MetronomeAudioOutput>());
    engine.prepareSound();
    ASSERT_EQ(engine.soundError(), "");
    // A metronome on screen that has not been started has not loaded the sound libraries.
    EXPECT_FALSE(isMapped(plugin));
    QProcess recorder;
    recorder.start(
        QStringLiteral("parec"),
        {QStringLiteral("-s"), server.address(), QStringLiteral("-d"), server.monitor(),
         QStringLiteral("--raw"), QStringLiteral("--format=float32le"), QStringLiteral("--channels=1"),
         QStringLiteral("--rate=44100"), QStringLiteral("--latency-msec=20")});
    ASSERT_TRUE(recorder.waitForStarted(5000));
    engine.start();
    EXPECT_EQ(engine.soundError(), "");
    EXPECT_TRUE(isMapped(plugin));
    EXPECT_EQ(server.streams(), 1);

    // 3.1 s of what the sink played: seven clicks at least.
    QByteArray recorded;
    const qsizetype wanted = qsizetype(3.1 * kMetronomeSampleRate) * qsizetype(sizeof(float));
    ASSERT_TRUE(spinUntil(
        [&] {
            recorded += recorder.readAllStandardOutput();
            return recorded.size() >= wanted;
        },
        20000));
    const std::uint64_t written = engine.renderedFrames();
    engine.stop();
    recorder.kill();
    recorder.waitForFinished(5000);
    EXPECT_TRUE(spinUntil([&] { return server.streams() == 0; }, 10000));

    std::vector<float> samples(std::size_t(recorded.size()) / sizeof(float));
    std::memcpy(samples.data(), recorded.constData(), samples.size() * sizeof(float));
    const std::vector<double> onsets = metronomeOnsets(samples);
    EXPECT_GT(written, std::uint64_t(2 * kMetronomeSampleRate));
    ASSERT_GE(onsets.size(), 6u) << "clicks heard";
    // On a loaded machine the server may run dry before a late feed and play on later; such a gap
    // may shift one beat, never more, and no click goes missing or doubles.
    int offBeat = 0;
    for (std::size_t i = 1; i < onsets.size(); ++i) {
        const double gap = onsets[i] - onsets[i - 1];
        EXPECT_NEAR(gap, 0.5, 0.2) << i;
        if (std::abs(gap - 0.5) > 0.001) ++offBeat;
    }
    EXPECT_LE(offBeat, 1);

    // A stream is fed when the server has played about half of its buffer, not in small blocks, and
    // each block says how far ahead of what is heard it starts: at once for the first, after what
    // the server still holds for the others (a click is shown that much later).
    struct Feed {
        std::size_t frames;
        std::uint64_t position;
        double ahead;
    };
    std::mutex fed;
    std::vector<Feed> feeds;
    MetronomeAudioOutput output;
    std::string error;
    ASSERT_TRUE(output.start(
        [&](float*, std::size_t frames, std::uint64_t position, double ahead) {
            const std::lock_guard lock(fed);
            feeds.push_back({frames, position, ahead});
        },
        error))
        << error;
    QElapsedTimer playing;
    playing.start();
    spinUntil([&] { return playing.elapsed() >= 1500; }, 3000);
    const double seconds = double(playing.elapsed()) / 1000;
    output.stop();
    const std::lock_guard lock(fed);
    const double buffer = MetronomeAudioOutput::kBufferSeconds;
    ASSERT_GE(feeds.size(), 3u);
    EXPECT_EQ(feeds[0].position, 0u);
    EXPECT_LT(feeds[0].ahead, 0.02);
    for (std::size_t i = 1; i < feeds.size(); ++i) {
        EXPECT_EQ(feeds[i].position, feeds[i - 1].position + feeds[i - 1].frames) << i;
        EXPECT_GT(feeds[i].ahead, 0.25 * buffer) << i;
        EXPECT_LT(feeds[i].ahead, 1.1 * buffer) << i;
    }
    EXPECT_LE(double(feeds.size()), seconds / (buffer / 2) + 3);
}

// Opened ahead of its start (a press on the metronome), a stream waits at the server with nothing
// written, so that the start only writes its first block; the server plays that at once.
TEST(MetronomeAudioOutput, AStreamOpenedAheadWaitsAtTheServerUntilItsStartPlaysIt) {
    PrivateSoundServer& server = PrivateSoundServer::ofThisProgram();
    if (!server.isReady()) GTEST_SKIP() << "no PulseAudio server to play into";
    qputenv("PULSE_SERVER", server.address().toUtf8());

    std::mutex fed;
    std::vector<std::uint64_t> positions;
    // A burst at the stream's first frames, silence after.
    const SoundRender render = [&](float* samples, std::size_t frames, std::uint64_t position, double) {
        if (position == 0) std::fill(samples, samples + std::min<std::size_t>(frames, 441), 0.5f);
        const std::lock_guard lock(fed);
        positions.push_back(position);
    };
    MetronomeAudioOutput output;
    std::string lost;
    output.openAhead(render, [&](const std::string& error) { lost = error; });
    ASSERT_TRUE(spinUntil([&] { return server.streams() == 1; }, 10000)) << "open without a start";
    testing::spinFor(200);
    {
        const std::lock_guard lock(fed);
        EXPECT_TRUE(positions.empty()) << "nothing rendered before the start";
    }
    QProcess recorder;
    recorder.start(
        QStringLiteral("parec"),
        {QStringLiteral("-s"), server.address(), QStringLiteral("-d"), server.monitor(),
         QStringLiteral("--raw"), QStringLiteral("--format=float32le"), QStringLiteral("--channels=1"),
         QStringLiteral("--rate=44100"), QStringLiteral("--latency-msec=20")});
    ASSERT_TRUE(recorder.waitForStarted(5000));
    testing::spinFor(200);

    std::string error;
    ASSERT_TRUE(output.start(render, error)) << error;
    QByteArray recorded;
    const auto heard = [&] {
        recorded += recorder.readAllStandardOutput();
        const auto* samples = reinterpret_cast<const float*>(recorded.constData());
        const std::size_t count = std::size_t(recorded.size()) / sizeof(float);
        return std::any_of(samples, samples + count, [](float v) { return v > 0.25f; });
    };
    EXPECT_TRUE(spinUntil(heard, 10000)) << "the burst is played";
    EXPECT_EQ(server.streams(), 1) << "the stream opened ahead, no other";
    output.stop();
    recorder.kill();
    recorder.waitForFinished(5000);
    EXPECT_TRUE(spinUntil([&] { return server.streams() == 0; }, 10000));
    const std::lock_guard lock(fed);
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.front(), 0u);
    EXPECT_EQ(lost, "");
}

}  // namespace
}  // namespace wharfside
