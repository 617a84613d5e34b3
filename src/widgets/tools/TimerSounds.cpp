/*
 * Plays a timer's chime by name: the name is looked up in a fixed table, the output is obtained
 * from a plugin unless another source was given, and the file is played from the application's
 * resources. Failures end in failed(), which keeps the latest reason and logs it.
 */
#include "widgets/tools/TimerSounds.h"

#include <QUrl>

#include "platform/Log.h"
#include "platform/Plugins.h"
#include "widgets/tools/SoundOutputs.h"

namespace wharfside {

namespace {

const platform::Log timerLog{"Timer"};

}  // namespace

// The match is exact and case-sensitive: "Glass" gives ":/wharfside/timer/glass.wav", "glass"
// gives nothing.
std::optional<QString> timerSoundResource(std::string_view name) {
    static constexpr std::pair<std::string_view, const char*> files[] = {
        {"Glass", "glass.wav"},         {"Ping", "ping.wav"}, {"Hero", "hero.wav"},
        {"Submarine", "submarine.wav"}, {"Funk", "funk.wav"}, {"Blow", "blow.wav"},
    };
    for (const auto& [chime, file] : files)
        if (chime == name) return QStringLiteral(":/wharfside/timer/") + QLatin1String(file);
    return std::nullopt;
}

TimerSoundEffects& TimerSoundEffects::shared() {
    // Never deleted, so it stays valid for callbacks that arrive late, even during exit.
    static auto* const effects = new TimerSoundEffects;
    return *effects;
}

TimerSoundEffects::TimerSoundEffects(Outputs outputs) : outputs_(std::move(outputs)) {
    if (!outputs_)
        outputs_ = [](std::string& error) {
            return platform::loadPlugin<SoundOutputs>(kSoundPluginName, error);
        };
}

void TimerSoundEffects::play(const std::string& name) {
    const auto resource = timerSoundResource(name);
    if (!resource) return;
    std::string error;
    SoundOutputs* outputs = outputs_(error);
    if (!outputs) return failed(error);
    // Cleared before playing, so that a failure reported during the call is not wiped.
    error_.clear();
    // The player lives for the process.
    outputs->playFile(QUrl(QStringLiteral("qrc") + *resource),
                      [this](const std::string& reason) { failed(reason); });
}

void TimerSoundEffects::failed(const std::string& reason) {
    // The latest reason is kept even when the log skips it; after 16 different reasons nothing
    // more is logged.
    error_ = reason;
    // A repeating chime asks again every two seconds; the log hears of each reason once.
    if (logged_.size() < 16 && logged_.insert(reason).second)
        timerLog.error("A timer's chime is not heard: " + reason);
}

}  // namespace wharfside
